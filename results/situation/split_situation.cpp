/*
 * Runs a dialog that shows one class in a list, with a value column per split point or, in a class
 * with legs, per leg. ShowClass collects the class order and Refresh has FillSplitStatusList
 * rebuild columns and rows, whose items carry competitor indexes. Texts from column 1 on are
 * callbacks, worked out by FormatSplitStatusCell when the list asks for them. Sorting and
 * formatting both take their times from CellValue, so they agree. All of this shares
 * SplitSituation(), and the fill must have set its distances, penalty unit and team table before a
 * cell is read.
 */
#include "results/situation/split_situation.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/relay_teams.h"
#include "core/text_utils.h"
#include "services/class_selection.h"
#include "services/app_state.h"
#include "services/settings.h"
#include "services/status_bar.h"
#include "platform/window/controls.h"
#include "platform/window/list_view.h"
#include "platform/window/message_box.h"
#include "results/list_hooks.h"
#include "results/list_kinds.h"
#include "results/list_line.h"
#include "results/own_teams.h"
#include "results/placings.h"
#include "results/situation/class_situation.h"
#include "results/situation/competitor_list_view.h"
#include "results/situation/situation_layout.h"
#include "results/situation/situation_templates.h"
#include "results/split_values.h"

namespace tikora {

using namespace platform;

namespace {

constexpr int kButtons[] = {kSituationSlip, kSituationRenew, kSituationEdit, kSituationDone};
// Hidden at opening: OnCommand has no case for these buttons.
constexpr int kHiddenButtons[] = {kSituationNameSwap, kSituationTrim, kSituationDelete, kSituationTeamResult,
                                  kSituationFollow};

bool ClassHasLegs(int competitor) { return ClassAt(CompetitorAt(competitor).classIndex).legs > 0; }

// Leading blanks cut.
std::string Time(int32_t t) {
  std::string s = TimeText(t, Clock().defaultPrecision);
  // For an all-blank text the search gives npos; min turns it into the length, so substr returns
  // an empty string instead of throwing.
  return s.substr(std::min(s.find_first_not_of(' '), s.size()));
}

int32_t SplitAt(int competitor, size_t split) {
  const auto& d = SplitSituation().columnDistances;
  // A column beyond the known points reads as 0, the same as a point without a time.
  return split < d.size() ? GetSplitElapsedWithPenalty(competitor, d[split]) : 0;
}

// The cell's value without differences; `present` false for an empty cell.
int32_t CellValue(int competitor, int column, bool* present) {
  const Competitor& c = CompetitorAt(competitor);
  *present = true;
  if (ClassHasLegs(competitor)) {
    // Column 2 is the first value column, so column 2 reads leg 1, column 3 leg 2 and so on. The
    // time runs from this row's own start.
    int32_t finish = GetTeamLegFinishTime(competitor, column - 1);
    if (finish <= 0) {
      *present = column > 2;
      return 0;
    }
    return finish - GetStartTime(competitor);
  }
  // Legs 0 and 1 have their first split in column 2. From leg 2 on column 2 is taken by the time
  // from the leg-1 start to the runner's own start, and the splits move one column right: column 3
  // is split 0. FillSplitStatusList adds its headings by the same rule.
  if (c.leg < 2) return SplitAt(competitor, static_cast<size_t>(column - 2));
  if (column == 2) {
    TimeValue start = 0;
    return GetSplitReferenceStart(c.classIndex, competitor, &start) == 2 ? GetStartTime(competitor) - start : 0;
  }
  return SplitAt(competitor, static_cast<size_t>(column - 3));
}

// Must run while the list still has its value columns: the fill deletes everything from column 2
// on. The width of column 2 stands for all value columns.
void SaveWidths() {
  SplitSituationData& s = SplitSituation();
  if (!s.listView || ListViewColumnCount(s.listView) < 2) return;
  s.widths[0] = ListViewGetColumnWidth(s.listView, 0);
  s.widths[1] = ListViewGetColumnWidth(s.listView, 1);
  if (ListViewColumnCount(s.listView) > 2) s.widths[2] = ListViewGetColumnWidth(s.listView, 2);
}

// The callback gets the items' parameters, which are competitor indexes and not row numbers, so
// the comparison holds while rows move.
void SortRows(Hwnd list) {
  ListViewSortItems(
      list, [](LParam a, LParam b, LParam column) {
        return CompareSplitStatusRows(static_cast<int>(a), static_cast<int>(b), static_cast<int>(column));
      },
      SplitSituation().sortColumn);
}

void Highlight(Hwnd list, int competitor) { SplitSituation().selectedItem = HighlightListCompetitor(list, competitor); }

int SelectedCompetitor() {
  SplitSituationData& s = SplitSituation();
  bool ok = false;
  LParam data = ListViewGetItemParam(s.listView, s.selectedItem, &ok);
  // The index stored in the row is checked against the table, which may have become shorter since
  // the list was filled.
  return ok && data >= 0 && data < Event().CompetitorCount() ? static_cast<int>(data) : -1;
}

// Rebuilds the list from the stored order without collecting it again; ShowClass is the way to a
// new order. A competitor of -1, from SelectedCompetitor, means that no row was selected.
void Refresh(Hwnd dialog, int competitor) {
  SplitSituationData& s = SplitSituation();
  SetSituationTitle(dialog, s.windowClass);
  SelectClassInCombo(GetDlgItem(dialog, kSituationCombo), s.windowClass);
  SaveWidths();
  if (!FillSplitStatusList(s.listView, s.windowClass, s.order, s.widths[2])) {
    // The fill destroys the list when a row cannot be inserted, so the handle is dropped before
    // anything else can use it.
    s.listView = 0;
    EndDialog(dialog, 1);
    return;
  }
  InvalidateWindow(dialog);
  Highlight(s.listView, competitor);
}

void ShowClass(Hwnd dialog, int cls) {
  SplitSituationData& s = SplitSituation();
  cls = WrapClass(cls);
  // Collected into a local first: when the class has nobody to show, the function returns with the
  // window's class, order and rows as they were.
  std::vector<uint16_t> order;
  if (CollectSituationOrder(cls, order, 7) < 1) return;
  s.order = std::move(order);
  s.windowClass = static_cast<int16_t>(cls);
  // Posted rather than sent, so the main window handles it after this call, with the class in the
  // high word and the first competitor as lParam.
  if (MainWindow()) PostMessage(MainWindow(), WM_COMMAND, MakeWParam(CmdShowClassStatus, cls), s.order[0]);
  Refresh(dialog, s.order[0]);
}

// Reads the reference's times once, at the click, so that each cell only subtracts a stored
// number. referenceTimes runs parallel to columnDistances: entry 0 belongs to split 0.
void SetReference(int competitor) {
  SplitSituationData& s = SplitSituation();
  s.reference = static_cast<int16_t>(competitor);
  s.referenceTimes.clear();
  for (float km : s.columnDistances) {
    if (km <= 0) break;
    s.referenceTimes.push_back(GetSplitElapsedWithPenalty(competitor, km));
  }
  const Competitor& c = CompetitorAt(competitor);
  if (ClassHasLegs(competitor) || (TeamNumber(c) && c.leg > 0))
    s.referenceFirstLeg = GetTeamLegFinishTime(competitor, 1) - GetStartTime(competitor);
}

LResult OnNotify(Hwnd dialog, LParam lParam) {
  SplitSituationData& s = SplitSituation();
  const NmHdr* header = NotifyHeader(lParam);
  switch (header->code) {
    case LVN_GETDISPINFO: {
      auto* info = reinterpret_cast<NmListViewDispInfo*>(lParam);
      info->text = FormatSplitStatusCell(static_cast<int>(info->param), info->subItem, s.sortColumn);
      return 1;
    }
    case LVN_COLUMNCLICK:
      s.selectedItem = ResortOnColumnClick(s.listView, lParam, s.selectedItem, &s.sortColumn, &s.sortSign, SortRows);
      return 1;
    case NM_CLICK: {
      const int item = reinterpret_cast<const NmItemActivate*>(lParam)->item;
      const int competitor = OpenListViewCompetitor(item, s.listView);
      if (competitor < 0) return 1;
      // The reference must be set before the refresh, as the redrawn cells subtract it.
      SetReference(competitor);
      Refresh(dialog, competitor);
      return 1;
    }
    case NM_DBLCLK: SendMessage(dialog, WM_COMMAND, kSituationEdit, 0); return 1;
    default: return 0;
  }
}

LResult OnCommand(Hwnd dialog, WParam wParam, LParam lParam) {
  SplitSituationData& s = SplitSituation();
  if (HandleClassStepCommand(dialog, wParam, lParam, [dialog](int cls) { ShowClass(dialog, cls); },
                             [dialog](int competitor) { Refresh(dialog, competitor); }))
    return 1;
  switch (static_cast<int>(LowWord(wParam))) {
    case kSituationSlip:
      if (MainWindow()) PostMessage(MainWindow(), WM_COMMAND, kCmdSplitPrints, s.windowClass);
      break;
    case kSituationRenew: Refresh(dialog, SelectedCompetitor()); break;
    case kSituationEdit: {
      const int competitor = SelectedCompetitor();
      if (competitor < 0) break;
      const int before = CompetitorAt(competitor).classIndex;
      ListHooks().editCompetitor(dialog, competitor);
      // The edit may have removed the record, so the index is tested before it is used. With the
      // class unchanged the stored order will do; otherwise the order is out of date and ShowClass
      // collects it anew.
      if (competitor < Event().CompetitorCount() && CompetitorAt(competitor).classIndex == before)
        Refresh(dialog, competitor);
      else
        ShowClass(dialog, s.windowClass);
      break;
    }
    case kSituationDifferences:
      s.showDifferences = IsDlgButtonChecked(dialog, kSituationDifferences) ? 1 : 0;
      Refresh(dialog, SelectedCompetitor());
      break;
    case kSituationDone:
      // The widths can only be read while the list exists, so they are saved before falling
      // through to the shared closing steps.
      SaveWidths();
      [[fallthrough]];
    case IDCANCEL:
      if (s.listView) DestroyWindow(s.listView);
      s.listView = 0;
      // With the table empty, TeamLegMember goes back to OwnTeamLegOf, so the functions used
      // outside this window do not read old indexes.
      s.teamLegs.clear();
      s.teamKeys.clear();
      EndDialog(dialog, 1);
      break;
    default: break;
  }
  return 1;
}

}  // namespace

SplitSituationData& SplitSituation() {
  // The one state lives on after the window closes, which is how the column widths and the choice
  // of differences carry over to the next opening.
  static SplitSituationData data;
  return data;
}

namespace {

// The record of the leg of the competitor's own team, -1 none; from the window's table
// while it is built.
int TeamLegMember(int competitor, int leg) {
  if (competitor < 0 || competitor >= Event().CompetitorCount() || leg < 0) return -1;
  if (TeamNumber(CompetitorAt(competitor)) == 0) return -1;
  const SplitSituationData& s = SplitSituation();
  // A competitor beyond teamKeys was added after the table was built and is looked up with
  // OwnTeamLegOf instead.
  if (!s.teamLegs.empty() && static_cast<size_t>(competitor) < s.teamKeys.size()) {
    auto found = s.teamLegs.find(s.teamKeys[static_cast<size_t>(competitor)]);
    if (found == s.teamLegs.end() || leg >= static_cast<int>(found->second.size())) return -1;
    return found->second[static_cast<size_t>(leg)];
  }
  return OwnTeamLegOf(competitor, leg);
}

// Rebuilt from nothing at each fill, because it holds indexes into the competitor table, and those
// move when a record is deleted.
void BuildTeamLegs() {
  SplitSituationData& s = SplitSituation();
  auto& legs = s.teamLegs;
  legs.clear();
  s.teamKeys = OwnTeamKeys();
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    const int key = s.teamKeys[static_cast<size_t>(i)];
    if (key < 0) continue;
    std::vector<int16_t>& team = legs[key];
    // The vector is indexed by leg, with -1 for a leg without a record. A team with records for
    // legs 0 and 3 only gets four slots: a record, -1, -1, a record.
    if (team.size() <= c.leg) team.resize(static_cast<size_t>(c.leg) + 1, -1);
    // The first record of a leg counts, as in a walk of the table.
    if (team[c.leg] < 0) team[c.leg] = static_cast<int16_t>(i);
  }
}

}  // namespace

// Gives 0 when the team has no record for the leg; CellValue treats that like a leg not yet
// finished.
int GetTeamLegFinishTime(int competitor, int leg) {
  if (competitor < 0) return 0;
  const int member = TeamLegMember(competitor, leg);
  return member >= 0 ? GetFinishTime(member) : 0;
}

// Kind 1 a class with legs, 0 leg 0, 3 a leg without a team, 2 a team's leg (from the
// leg-1 runner's start), -1 no leg-1 runner.
int GetSplitReferenceStart(int cls, int competitor, TimeValue* start) {
  const Competitor& c = CompetitorAt(competitor);
  *start = GetStartTime(competitor);
  if (ClassAt(cls).legs > 0) return 1;
  if (c.leg == 0) return 0;
  if (TeamNumber(c) == 0) return 3;
  if (c.leg == 1) return 2;
  const int first = TeamLegMember(competitor, 1);
  *start = first >= 0 ? GetStartTime(first) : 0;
  return first >= 0 ? 2 : -1;
}

// Gives 0 when there is no passing time. The penalty uses the unit that the last fill took from
// the class.
int32_t GetSplitElapsedWithPenalty(int competitor, float km) {
  TimeValue passing = 0;
  int misses = GetTimeAtPoint(competitor, km, &passing);
  if (passing <= 0) return 0;
  TimeValue start = 0;
  int kind = GetSplitReferenceStart(CompetitorAt(competitor).classIndex, competitor, &start);
  // Only a team's leg counts from another runner's start. This also covers kind -1, whose start is
  // 0: the runner then counts from his own start. With a leg-1 start of 100, an own start of 400
  // and a passing at 700, kind 2 gives 600 before penalties and the other kinds 300.
  if (kind != 2) start = GetStartTime(competitor);
  return passing + PenaltyTime(misses, SplitSituation().penaltyUnit) - start;
}

std::string FormatSplitStatusCell(int competitor, int column, int sortColumn) {
  (void)sortColumn;
  const SplitSituationData& s = SplitSituation();
  const Competitor& c = CompetitorAt(competitor);
  char text[64];
  if (column == 0) {
    snprintf(text, sizeof text, "%4d", c.bib);
    return std::string(text).substr(std::string(text).find_first_not_of(' '));
  }
  if (column == 1) return TrimmedField(c.name.data(), 32);
  bool present = true;
  int32_t value = CellValue(competitor, column, &present);
  if (!present) return {};
  // The test is on the time itself, before the subtraction, so a difference of zero or below is
  // still shown. Against a reference of 600, a time of 590 gives -10 and the reference's own cell
  // 0.
  if (s.showDifferences == 1 && s.reference >= 0 && value > 0) {
    bool referencePresent = true;
    if (ClassHasLegs(competitor)) {
      if (column == 2) value -= s.referenceFirstLeg;
      else if (ClassHasLegs(s.reference)) value -= CellValue(s.reference, column, &referencePresent);
    } else {
      // In column 2 of leg 2 and later this wraps round to a huge number, so that column has to be
      // taken by the branch below before the index is used.
      const size_t split = static_cast<size_t>(column - (c.leg < 2 ? 2 : 3));
      if (c.leg >= 2 && column == 2) value -= CellValue(s.reference, column, &referencePresent);
      else value -= split < s.referenceTimes.size() ? s.referenceTimes[split] : 0;
    }
    return Time(value);
  }
  return value > 0 ? Time(value) : std::string();
}

int CompareSplitStatusRows(int a, int b, int column) {
  const Competitor& x = CompetitorAt(a);
  const Competitor& y = CompetitorAt(b);
  int64_t d = 0;
  if (column == 0) {
    d = x.bib - y.bib;
  } else if (column == 1) {
    d = memcmp(x.name.data(), y.name.data(), 32);
  } else {
    // Each row by what its own cell shows: reading both rows by the first one's leg
    // would make the comparison depend on the order of its arguments.
    bool present = true;
    // Widened to 64 bits before subtracting, so that the difference cannot overflow. An empty cell
    // counts as 0 and comes before the times when sortSign is 1.
    d = static_cast<int64_t>(CellValue(a, column, &present)) - CellValue(b, column, &present);
  }
  // Equal keys fall back to the bib, so that the order is strict.
  if (d == 0) d = x.bib - y.bib;
  if (d == 0) d = a - b;
  // The sign turns the whole result, so rows with equal keys are reversed too.
  return (d < 0 ? -1 : 1) * SplitSituation().sortSign;
}

int FillSplitStatusList(Hwnd list, int cls, std::span<const uint16_t> order, int columnWidth) {
  SplitSituationData& s = SplitSituation();
  if (order.empty() || order[0] == kEndOfOrder) return 0;
  // Comes before the rows and the sorting, since both cell values and comparisons look up team
  // members in this table.
  BuildTeamLegs();
  ListViewDeleteAllItems(list);
  ListViewSetTextBkColour(list, StartupSettings().listBackground);
  while (ListViewColumnCount(list) > 2) ListViewDeleteColumn(list, 2);
  // The first competitor in the order decides the column layout for the whole list: his leg and
  // team choose the headings.
  const int first = order[0];
  const int team = FindTeamRecord(cls, first);
  const int leg = CompetitorAt(first).leg;
  s.penaltyUnit = std::max<int32_t>(0, GetClassPenaltyUnit(cls));
  s.columnDistances.clear();
  s.legDistances.assign(1, 0.0f);
  int count = 0;
  const bool relay = ClassAt(cls).legs > 0;
  if (team >= 0 && TeamNumber(CompetitorAt(first))) {
    int teamClass = CompetitorAt(team).classIndex;
    std::vector<float> legs(static_cast<size_t>(GetMaxLegCount()) + 2, 0.0f);
    bool mismatch = false;
    count = GetCumulativeLegDistances(teamClass, legs, &mismatch);
    // One more than the number of legs, for the leading 0.0; a negative count leaves just that
    // element.
    legs.resize(static_cast<size_t>(std::max(count, 0)) + 1);
    s.legDistances = legs;
    // Told once per class while the window is open, not at every refresh.
    if (mismatch && s.warnedClass != teamClass) {
      s.warnedClass = static_cast<int16_t>(teamClass);
      MessageBox(GetParent(list), "Osuuspituuksissa heittoa", "Varmista", MB_OK | MB_ICONEXCLAMATION);
    }
  }
  if (!relay) {
    std::array<float, 64> points{};
    int n = GetClassPointDistances(cls, std::span<float, 64>(points), 'V');
    s.columnDistances.assign(points.begin(), points.begin() + std::max(n, 0));
    count = n;
  }
  std::vector<std::string> headings;
  auto km = [](double value) {
    std::string text;
    FormatDistanceKm(&text, value, 12);
    return text;
  };
  auto legKm = [&](int k) { return k < static_cast<int>(s.legDistances.size()) ? s.legDistances[static_cast<size_t>(k)] : 0.0f; };
  // The extra column from leg 2 on is headed by the distance at the end of the previous leg. With
  // leg distances 0, 5 and 10 and a split at 2 km, leg 2 gets the headings 5 and 7.
  if (!relay && leg > 1) headings.push_back(km(legKm(leg - 1)));
  if (relay) {
    for (int k = 1; k < static_cast<int>(s.legDistances.size()); ++k) headings.push_back(km(s.legDistances[static_cast<size_t>(k)]));
  } else {
    for (float d : s.columnDistances) headings.push_back(km(TeamNumber(CompetitorAt(first)) && leg > 0 ? d + legKm(leg - 1) : d));
  }
  for (size_t h = 0; h < headings.size(); ++h) {
    ListViewInsertColumn(list, static_cast<int>(h) + 2, headings[h], columnWidth);
    ListViewSetColumnWidth(list, static_cast<int>(h) + 2, LVSCW_AUTOSIZE_USEHEADER);
  }
  s.columnCount = static_cast<int>(headings.size());
  const int columns = ListViewColumnCount(list);
  int rows = 0;
  for (size_t p = 0; p < order.size() && order[p] != kEndOfOrder; ++p) {
    if (CompetitorAt(order[p]).flags & kFlagDidNotStart) continue;
    // Rows are counted apart from the order, because those who did not start are skipped. The
    // competitor index goes in as the item's parameter, which drawing, sorting and selection all
    // rely on.
    int row = ListViewInsertItem(list, rows, ListViewText{ListRowLabel(order[p])}, order[p]);
    if (row < 0) {
      DestroyWindow(list);
      return 0;
    }
    for (int c = 1; c < columns; ++c) ListViewSetItemText(list, row, c, CallbackText());
    ++rows;
  }
  SortRows(list);
  // Sized again now that there are rows: this mode fits the column to its contents as well as its
  // heading.
  for (int c = 2; c < columns; ++c) ListViewSetColumnWidth(list, c, LVSCW_AUTOSIZE_USEHEADER);
  // 0 means failure to Refresh, so a class without value columns still gives 1.
  return std::max(s.columnCount, 1);
}

// Makes only the two fixed columns, bib and name; FillSplitStatusList keeps these and replaces the
// rest.
Hwnd CreateSplitStatusListView(Hwnd dialog, int cls) {
  (void)cls;
  SplitSituationData& s = SplitSituation();
  Rect client = GetClientRect(dialog);
  Hwnd list = CreateControl(dialog, WindowKind::ListView, 0, "KILPAILIJAT",
                            WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SHOWSELALWAYS,
                            Rect{3, 30, client.Width() - 3, client.Height() - 30});
  if (!list) return 0;
  if (ListViewInsertColumn(list, 0, "Nro", s.widths[0]) < 0 || ListViewInsertColumn(list, 1, "Nimi", s.widths[1]) < 0) {
    DestroyWindow(list);
    return 0;
  }
  return list;
}

LResult SplitStatusDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  SplitSituationData& s = SplitSituation();
  switch (message) {
    case WM_INITDIALOG: {
      s.warnedClass = 0;
      s.reference = -1;
      s.selectedItem = -1;
      s.sortColumn = 0;
      s.sortSign = 1;
      // Opens on the class of the competitor last found, if that index is still in the table,
      // otherwise on the current selection, at least class 1.
      int found = CompetitorListView().lastFound;
      int cls = found >= 0 && found < Event().CompetitorCount() ? CompetitorAt(found).classIndex
                                                                : std::max(CurrentSelection().cls, 1);
      if (Event().ClassCount() < 1 || cls > Event().ClassCount()) {
        EndDialog(dialog, 0);
        return 1;
      }
      s.listView = CreateSplitStatusListView(dialog, cls);
      if (!s.listView) {
        EndDialog(dialog, 0);
        return 1;
      }
      for (int id : kHiddenButtons) ShowDlgItem(dialog, id, false);
      LayOutSituation(dialog, s.listView, kButtons);
      FillClassCombo(GetDlgItem(dialog, kSituationCombo), cls, kNoHeader);
      ShowDlgItem(dialog, kSituationDifferences, true);
      CheckDlgButton(dialog, kSituationDifferences, s.showDifferences ? BST_CHECKED : BST_UNCHECKED);
      // Comes last, as it fills the list and selects the class in the combo, both of which must
      // exist by now.
      ShowClass(dialog, cls);
      return 1;
    }
    case WM_COMMAND: return OnCommand(dialog, wParam, lParam);
    case WM_NOTIFY:
      if (NotifyHeader(lParam)->from != s.listView) return 0;
      // A dialog procedure's return value only tells that the message was handled; the answer to
      // the notification itself has to be set separately.
      SetDlgMsgResult(dialog, OnNotify(dialog, lParam));
      return 1;
    case WM_SIZE:
      // A size message can arrive before the list has been created.
      if (s.listView) LayOutSituation(dialog, s.listView, kButtons);
      return 1;
    case WM_CLOSE: return OnCommand(dialog, IDCANCEL, 0);
    default: return 0;
  }
}

LParam OpenSplitStandingDialog(Hwnd owner) { return DialogBox(owner, SituationTemplate(), SplitStatusDlgProc, 0); }

}  // namespace tikora
