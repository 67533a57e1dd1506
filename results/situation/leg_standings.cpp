/*
 * Shows one row per relay team of the checked classes, with times after a chosen leg. Update turns
 * the check boxes into the order list. Refill then drops the cached teams, finds the best time and
 * has the rows built and sorted. Cells right of the first hold no text of their own: the list asks
 * for it through OnNotify. The cell filler and the comparison read the shown leg, the best time
 * and the cached teams from the one LegStandings object, so a change of leg or results has to pass
 * through Refill before the rows agree with it.
 */
#include "results/situation/leg_standings.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "core/event_data.h"
#include "core/relay_teams.h"
#include "core/result_computation.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "core/work_folder.h"
#include "services/bit_sets.h"
#include "services/class_selection.h"
#include "services/file_dialog.h"
#include "services/settings.h"
#include "services/status_bar.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/input_state.h"
#include "platform/window/list_view.h"
#include "results/list_hooks.h"
#include "results/list_line.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/relay_rows.h"
#include "results/result_rows.h"
#include "results/situation/competitor_list_view.h"
#include "results/situation/situation_templates.h"

namespace tikora {

using namespace platform;

namespace {

constexpr int kLegGridFilter = kNoHeader | kNoTeamResult | kNoAuxiliary | kNoIndividual;

using Team = LegTeam;

// Builds one team for the cache. In a class without legs CheckRelayTeam is not called, so running
// stays 0 and every member stays -1, which the callers treat as no team.
Team MakeTeam(int competitor) {
  Team team;
  team.legs = ClassAt(CompetitorAt(competitor).classIndex).legs;
  // Sized by the larger of the class's legs and the shown leg, so the shown leg can be indexed in
  // shorter classes too. With 3 legs and leg 5 shown there are 7 slots, 0 to 6, and CheckRelayTeam
  // gets 6 as the last one.
  team.members.assign(static_cast<size_t>(std::max<int>(team.legs, LegStandings().legShown)) + 2, -1);
  if (team.legs > 0)
    team.running = CheckRelayTeam(competitor, team.members, static_cast<int>(team.members.size()) - 1);
  return team;
}

// Makes the team at the first request. References into an unordered_map survive later insertions,
// so a comparison can hold two teams at once, but none may be kept past the clear in Refill or
// Close.
const Team& TeamOf(int competitor) {
  auto& cache = LegStandings().teams;
  auto found = cache.find(competitor);
  if (found == cache.end()) found = cache.emplace(competitor, MakeTeam(competitor)).first;
  return found->second;
}

// The team time after the shown leg; 0 when the team has fewer members.
int32_t TeamTime(const Team& team) {
  const int leg = LegStandings().legShown;
  // Callers take 0 as "no time" and leave the cell blank, so a class with fewer legs than the
  // shown one gets no team time.
  if (team.running < 1 || team.legs < leg) return 0;
  for (int k = 1; k <= leg; ++k)
    if (team.Member(k) < 0) return 0;
  return SumTeamResults(team.members, leg);
}

// The time in the leg runner's own record, not a sum over the team. It is above 0 only when a
// runner exists, and the placing column relies on that.
int32_t RunnerResult(const Team& team) {
  int16_t runner = team.running >= 1 && team.legs >= LegStandings().legShown ? team.Member(LegStandings().legShown) : -1;
  return runner >= 0 ? CompetitorAt(runner).totalTime : 0;
}

std::string Time(int32_t t) { return TimeText(t, Clock().defaultPrecision); }

// Where the class has fewer legs than the shown one, as with 0 legs and leg 1, the listed
// competitor's own name is used. A relay team without a runner on the leg gives an empty name.
std::string RunnerName(int competitor, const Team& team) {
  const int leg = LegStandings().legShown;
  if (team.legs < leg) return TrimmedField(CompetitorAt(competitor).name.data(), 32);
  int16_t runner = team.running >= 1 ? team.Member(leg) : -1;
  return runner >= 0 ? TrimmedField(CompetitorAt(runner).name.data(), 32) : std::string();
}

// Columns 0 to 3 keep a width each. The fifth slot takes the width of column 6 and is later handed
// to all three leg columns.
void SaveWidths() {
  LegStandingsData& s = LegStandings();
  if (!s.listView) return;
  for (int c = 0; c < 4; ++c) s.widths[static_cast<size_t>(c)] = ListViewGetColumnWidth(s.listView, c);
  // The first refill comes when the list has just its four fixed columns, so column 6 may not
  // exist yet.
  if (ListViewColumnCount(s.listView) > 6) s.widths[4] = ListViewGetColumnWidth(s.listView, 6);
}

// The highest leg count among the listed classes, at least 1, so the clamp in Scroll has a valid
// range even when nothing is listed.
int LegCount() {
  const LegStandingsData& s = LegStandings();
  int legs = 1;
  for (size_t p = 0; p < s.order.size() && s.order[p] != kEndOfOrder; ++p)
    legs = std::max<int>(legs, ClassAt(CompetitorAt(s.order[p]).classIndex).legs);
  return legs;
}

// Stores a row number, not a competitor, so it has to run again whenever the rows are rebuilt. A
// negative row means the competitor is not listed, and nothing gets selected.
void Highlight(Hwnd list, int competitor) {
  LegStandingsData& s = LegStandings();
  s.selectedItem = HighlightListCompetitor(list, competitor);
  if (s.selectedItem >= 0) ListViewSetItemState(list, s.selectedItem, LVIS_SELECTED, LVIS_SELECTED);
}

// Goes from the remembered row to the competitor index stored as the item's parameter. Gives -1
// when there is no such row or the index is outside the event, so callers must test for a negative
// value.
int SelectedCompetitor() {
  LegStandingsData& s = LegStandings();
  bool ok = false;
  LParam data = ListViewGetItemParam(s.listView, s.selectedItem, &ok);
  return ok && data >= 0 && data < Event().CompetitorCount() ? static_cast<int>(data) : -1;
}

// Just the column travels through the sort parameter; the direction is read from sortSign inside
// the comparison.
void SortRows(Hwnd list) {
  ListViewSortItems(
      list, [](LParam a, LParam b, LParam column) {
        return CompareLegStandingRows(static_cast<int>(a), static_cast<int>(b), static_cast<int>(column));
      },
      LegStandings().sortColumn);
}

// Rebuilds the rows for the current order and leg, then selects the given competitor again; -1
// selects nothing. The order list itself is left as it is.
void Refill(Hwnd dialog, int competitor) {
  LegStandingsData& s = LegStandings();
  if (!s.listView) return;
  // Has to come before the leg columns are deleted, or the width the user gave them would be lost.
  SaveWidths();
  // Cached teams are sized for the leg shown when they were made and may predate an edit, so they
  // are made anew.
  LegStandings().teams.clear();
  const int legs = LegCount();
  std::vector<int16_t> teams;
  for (size_t p = 0; p < s.order.size() && s.order[p] != kEndOfOrder; ++p) teams.push_back(static_cast<int16_t>(s.order[p]));
  // This copy ends with -1, while order ends with kEndOfOrder.
  teams.push_back(-1);
  // Set before the rows are added, because sorting by the difference column reads it.
  s.bestTime = BestLegTime(teams, legs, s.legShown);
  if (!AddLegStandingsColumns(s.listView, s.order, s.widths[4])) return;
  InvalidateWindow(dialog);
  Highlight(s.listView, competitor);
  // The range starts at 1, so a scroll position is the leg number itself.
  SetScrollRange(dialog, 1, legs);
  SetScrollPos(dialog, s.legShown);
}

// Collects the competitors of the checked classes, leaving out those without a class or flagged
// out of the results. Afterwards windowClass is the class of the last one listed, and the first
// one listed becomes the selection.
void Update(Hwnd dialog) {
  LegStandingsData& s = LegStandings();
  std::fill(s.classBits.begin(), s.classBits.end(), 0);
  s.order.clear();
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (c.classIndex < 1 || (c.flags & kFlagOutOfResults)) continue;
    if (!IsDlgButtonChecked(dialog, kClassBoxBase + c.classIndex)) continue;
    // A relay's legs are shown on its team's row.
    if (ClassAt(c.classIndex).legs > 0 && c.leg > 0) continue;
    s.order.push_back(static_cast<uint16_t>(i));
    SetBit(s.classBits.data(), c.classIndex);
    s.windowClass = c.classIndex;
  }
  // Added even when nobody is listed, so order[0] can be read on the next line.
  s.order.push_back(kEndOfOrder);
  Refill(dialog, s.order[0] != kEndOfOrder ? s.order[0] : -1);
}

// Takes the leg from the shared state, so it must run after legShown has changed: leg 3 gives the
// base name osuus_3.
void NewFileName(Hwnd dialog) {
  char base[24];
  snprintf(base, sizeof base, "osuus_%d", LegStandings().legShown);
  std::string renamed;
  MakeSiblingFileName(GetDlgItemText(dialog, kLegFileName), &renamed, std::string_view(base), std::nullopt);
  SetDlgItemText(dialog, kLegFileName, renamed);
}

// A page step is two legs. The result is clamped to the listed classes' legs, so page up from leg
// 2 gives 0 and ends at 1.
void Scroll(Hwnd dialog, WParam wParam) {
  LegStandingsData& s = LegStandings();
  int leg = s.legShown;
  switch (LowWord(wParam)) {
    case SB_LINEUP: leg -= 1; break;
    case SB_LINEDOWN: leg += 1; break;
    case SB_PAGEUP: leg -= 2; break;
    case SB_PAGEDOWN: leg += 2; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: leg = static_cast<int>(HighWord(wParam)); break;
    // Other scroll codes leave the leg alone and spare a needless refill.
    default: return;
  }
  s.legShown = static_cast<int16_t>(std::clamp(leg, 1, LegCount()));
  SetDlgItemInt(dialog, kLegField, s.legShown);
  // The selected competitor is read before Refill deletes the rows, so the selection follows the
  // competitor to its new row.
  Refill(dialog, SelectedCompetitor());
  NewFileName(dialog);
}

// The listed competitors of one class.
std::vector<uint16_t> ClassRows(int cls) {
  std::vector<uint16_t> rows;
  for (uint16_t i : LegStandings().order)
    if (i != kEndOfOrder && CompetitorAt(i).classIndex == cls) rows.push_back(i);
  // Same end marker as in order, present even when no row belongs to the class.
  rows.push_back(kEndOfOrder);
  return rows;
}

// Drops what belongs to the open window. The shown leg, window class and column widths stay for
// the next opening.
void Close(Hwnd dialog) {
  LegStandingsData& s = LegStandings();
  if (s.listView) DestroyWindow(s.listView);
  // SaveWidths and Refill test this handle, so a zero keeps them off the destroyed control.
  s.listView = 0;
  s.classBits.clear();
  LegStandings().teams.clear();
  EndDialog(dialog, 1);
}

// The return value is the answer to the notification; the dialog procedure passes it on as the
// message result.
LResult OnNotify(Hwnd dialog, LParam lParam) {
  LegStandingsData& s = LegStandings();
  const NmHdr* header = NotifyHeader(lParam);
  switch (header->code) {
    case LVN_GETDISPINFO: {
      auto* info = reinterpret_cast<NmListViewDispInfo*>(lParam);
      info->text = FillLegStandingsRow(static_cast<int>(info->param), info->subItem, s.sortColumn);
      return 1;
    }
    case LVN_COLUMNCLICK:
      // Sort column and direction go in by address so that they can be updated here, and the
      // returned row becomes the selected one.
      s.selectedItem = ResortOnColumnClick(s.listView, lParam, s.selectedItem, &s.sortColumn, &s.sortSign, SortRows);
      return 1;
    case NM_CLICK: {
      const int item = reinterpret_cast<const NmItemActivate*>(lParam)->item;
      Highlight(s.listView, OpenListViewCompetitor(item, s.listView));
      return 1;
    }
    // The window has no edit button in its template; a double click is turned into the edit
    // command instead.
    case NM_DBLCLK: SendMessage(dialog, WM_COMMAND, kLegEdit, 0); return 1;
    default: return 0;
  }
}

LResult OnCommand(Hwnd dialog, WParam wParam) {
  LegStandingsData& s = LegStandings();
  const int id = static_cast<int>(LowWord(wParam));
  // Class boxes take a whole id range, so they are sorted out before the switch; a click on one
  // rebuilds the list.
  if (id >= kClassBoxBase && id < kClassBoxBase + kClassBoxLimit) {
    Update(dialog);
    return 1;
  }
  switch (id) {
    case kLegRefresh: Update(dialog); break;
    case kSituationRefresh: Refill(dialog, SelectedCompetitor()); break;
    case kLegBrowse: {
      std::string name = GetDlgItemText(dialog, kLegFileName);
      if (AskFileName(dialog, 1, "htm", "Minne HTML tuloste", name, "HTML-files(*.htm;*.html)|*.htm;*.html|"))
        SetDlgItemText(dialog, kLegFileName, name);
      break;
    }
    case kLegPrint: {
      const int competitor = SelectedCompetitor();
      if (competitor >= 0) {
        // Just the selected row's class is printed, even when several classes are listed.
        s.windowClass = CompetitorAt(competitor).classIndex;
        PrintLegResults(s.windowClass, ClassRows(s.windowClass), s.legShown);
      }
      EndPrintPage(0);
      PrintLine(kPrintEnd);
      break;
    }
    case kLegWeb: {
      const int competitor = SelectedCompetitor();
      // Tested before the file is opened, so without a selection no file is touched.
      if (competitor < 0) break;
      int file = OpenOutputFile(GetDlgItemText(dialog, kLegFileName));
      if (file == -1) break;
      s.windowClass = CompetitorAt(competitor).classIndex;
      WriteLegResultsHtml(file, s.windowClass, ClassRows(s.windowClass), s.legShown);
      break;
    }
    case kLegEdit: {
      const int competitor = SelectedCompetitor();
      if (competitor < 0) break;
      s.windowClass = CompetitorAt(competitor).classIndex;
      ListHooks().editCompetitor(dialog, competitor);
      // The edit may have changed names, times or team members, so the teams are built again and
      // the same competitor is selected.
      Refill(dialog, competitor);
      break;
    }
    // Done stores the present column widths for the next opening; cancel skips that step.
    case kLegDone: SaveWidths(); Close(dialog); break;
    case IDCANCEL: Close(dialog); break;
    default: break;
  }
  return 1;
}

}  // namespace

// One object for the life of the program, which is why leg and widths survive closing the window.
LegStandingsData& LegStandings() {
  static LegStandingsData data;
  return data;
}

std::string WebFolder() {
  std::string folder = ProfileGetString("Tulostus", "WWWKansio", WorkFolder(), IniPath());
  // Callers append a file name directly, so the folder must end in a separator. The empty test
  // comes first because back() needs at least one character.
  if (folder.empty() || (folder.back() != '\\' && folder.back() != '/')) folder += '\\';
  return folder;
}

bool HtmlFrameMode() { return ProfileGetInt("Tulostus", "HTMLKehys", 0, IniPath()) != 0; }

// Text for one cell; an empty string stands for whatever is missing. It runs for each cell drawn,
// so it leans on the cached teams.
std::string FillLegStandingsRow(int competitor, int column, int sortColumn) {
  (void)sortColumn;
  const Competitor& c = CompetitorAt(competitor);
  const Team& team = TeamOf(competitor);
  // A relay team that CheckRelayTeam answered with less than 1 stays blank in all the cells asked
  // for here.
  if (team.legs > 0 && team.running < 1) return {};
  char text[64];
  switch (column) {
    case 0: snprintf(text, sizeof text, "%4d", c.bib); return text;
    case 1: {
      // The class is taken from the team record when one is found, otherwise from the listed
      // competitor. The comparison does the same lookup, so order and text agree.
      int record = FindTeamRecord(c.classIndex, competitor);
      return std::string(ClassAt(CompetitorAt(record >= 0 ? record : competitor).classIndex).code.data(), 6);
    }
    case 2: {
      bool noClub = TrimmedLength(c.club.data(), 3) == 0;
      return noClub ? TrimmedField(c.name.data(), 32) : TrimmedField(c.club.data(), 36);
    }
    case 3: return RunnerName(competitor, team);
    case 4:
    case 5: {
      int32_t time = TeamTime(team);
      if (time < 1) return {};
      // The difference is best minus own: with a best time of 36000, a team at 36500 gets -500 and
      // the leader 0.
      return Time(column == 4 ? time : LegStandings().bestTime - time);
    }
    case 6: {
      int32_t result = RunnerResult(team);
      if (result < 1) return {};
      // A result of at least 1 proves that the leg has a runner, so the index can be used without
      // another test.
      int16_t runner = team.Member(LegStandings().legShown);
      snprintf(text, sizeof text, " (%d.)", GetTimePlacing(result, CompetitorAt(runner).classIndex));
      return Time(result) + text;
    }
    default: return {};
  }
}

// Three-way comparison behind every column. Equal rows fall back to start time, and sortSign is
// applied last, so a reversed sort reverses the ties too.
int CompareLegStandingRows(int a, int b, int column) {
  const Competitor& x = CompetitorAt(a);
  const Competitor& y = CompetitorAt(b);
  // Falls back to the listed competitor when the leg has no runner, so there is a record to
  // compare in each case.
  auto name = [](int i) {
    const Team& team = TeamOf(i);
    int16_t runner = team.legs >= LegStandings().legShown && team.running >= 1 ? team.Member(LegStandings().legShown) : -1;
    return CompetitorAt(runner >= 0 ? runner : i).name.data();
  };
  auto code = [](int i) {
    int record = FindTeamRecord(CompetitorAt(i).classIndex, i);
    return ClassAt(CompetitorAt(record >= 0 ? record : i).classIndex).code.data();
  };
  // Wide enough that subtracting two 32-bit times cannot overflow.
  int64_t d = 0;
  switch (column) {
    case 0: d = x.bib - y.bib; break;
    case 1: d = memcmp(code(a), code(b), 6); break;
    case 2: d = memcmp(x.club.data(), y.club.data(), 36); break;
    case 3: d = memcmp(name(a), name(b), 32); break;
    case 4: d = static_cast<int64_t>(TeamTime(TeamOf(a))) - TeamTime(TeamOf(b)); break;
    case 5: {
      int32_t ta = TeamTime(TeamOf(a)), tb = TeamTime(TeamOf(b));
      // A team without a time counts as 0, the same value as the leader's.
      d = static_cast<int64_t>(ta ? LegStandings().bestTime - ta : 0) - (tb ? LegStandings().bestTime - tb : 0);
      break;
    }
    case 6: d = static_cast<int64_t>(RunnerResult(TeamOf(a))) - RunnerResult(TeamOf(b)); break;
    default: break;
  }
  if (d == 0) d = static_cast<int64_t>(GetStartTime(a)) - GetStartTime(b);
  // Reduced to a sign because a 64-bit difference might not fit the int result.
  int sign = d < 0 ? -1 : d > 0 ? 1 : 0;
  return sign * LegStandings().sortSign;
}

// Puts a list in place of the template's placeholder, with the same id and rectangle. Returns 0 on
// failure, leaving no half-built list behind. Each opening starts sorted by name, ascending.
Hwnd CreateLegStandingsListView(Hwnd dialog, int cls) {
  (void)cls;
  LegStandingsData& s = LegStandings();
  s.sortColumn = 3;
  s.sortSign = 1;
  Hwnd placeholder = GetDlgItem(dialog, kLegPlaceholder);
  // Must be read before the placeholder is destroyed on the next line.
  Rect at = GetWindowRect(placeholder);
  DestroyWindow(placeholder);
  Hwnd list = CreateControl(dialog, WindowKind::ListView, kLegPlaceholder, "Osuudet",
                            WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS, at);
  if (!list) return 0;
  // The fixed columns; those that depend on the leg are added at each refill, since one heading
  // carries the leg number.
  const char* headings[] = {"Nro", "Sarja", "Seura", "Nimi"};
  for (int c = 0; c < 4; ++c) {
    if (ListViewInsertColumn(list, c, headings[c], s.widths[static_cast<size_t>(c)]) < 0) {
      DestroyWindow(list);
      return 0;
    }
  }
  return list;
}

// Replaces the rows and leg columns and returns the number of rows. A return of 0 means either an
// empty order or a failed insertion.
int AddLegStandingsColumns(Hwnd list, std::span<const uint16_t> order, int legColumnWidth) {
  LegStandingsData& s = LegStandings();
  // Columns beyond the first four are removed by deleting number 4 repeatedly, as those to its
  // right move down each time.
  ListViewDeleteAllItems(list);
  while (ListViewColumnCount(list) > 4) ListViewDeleteColumn(list, 4);
  char legHeading[32];
  snprintf(legHeading, sizeof legHeading, "%d. osuusaika", s.legShown);
  ListViewInsertColumn(list, 4, "Vaihto", legColumnWidth);
  ListViewInsertColumn(list, 5, "Ero", legColumnWidth);
  ListViewInsertColumn(list, 6, legHeading, legColumnWidth);
  int rows = 0;
  for (size_t p = 0; p < order.size() && order[p] != kEndOfOrder; ++p) {
    // The competitor index becomes the item's parameter; sorting, cell text and selection all find
    // the competitor through it.
    int row = ListViewInsertItem(list, rows, ListViewText{ListRowLabel(order[p])}, order[p]);
    if (row < 0) {
      // The list is given up completely, and the zeroed handle makes later refills return at once.
      DestroyWindow(list);
      s.listView = 0;
      return 0;
    }
    for (int c = 1; c <= 6; ++c) ListViewSetItemText(list, row, c, CallbackText());
    ++rows;
  }
  SortRows(list);
  // Done after the rows are in, since automatic sizing measures their text.
  ListViewSetColumnWidth(list, 3, LVSCW_AUTOSIZE_USEHEADER);
  ListViewSetColumnWidth(list, 6, LVSCW_AUTOSIZE_USEHEADER);
  ListViewSetColumnWidth(list, 4, LVSCW_AUTOSIZE);
  ListViewSetColumnWidth(list, 5, LVSCW_AUTOSIZE);
  return rows;
}

LResult LegStandingsDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  LegStandingsData& s = LegStandings();
  switch (message) {
    case WM_INITDIALOG: {
      int current = CurrentSelection().cls > 0 ? CurrentSelection().cls : 1;
      if (Event().ClassCount() < 1 || current > Event().ClassCount()) {
        EndDialog(dialog, 0);
        return 1;
      }
      // One bit per class: 100 classes give 14 bytes. Update sets bits here, so the storage must
      // exist before it runs.
      s.classBits.assign(static_cast<size_t>(Event().MaxClasses() / 8 + 2), 0);
      CreateClassCheckboxes(dialog, kClassBoxBase, -1, 8, 0, false);
      CreateClassCheckboxes(dialog, kClassBoxBase, kLegGridFilter, 8, 16, false);
      // Negative just until a class has been set; later openings keep the previous one.
      if (s.windowClass < 0) s.windowClass = static_cast<int16_t>(current);
      // A class without legs is not checked, so the window then opens with an empty list.
      if (ClassAt(s.windowClass).legs > 0) CheckDlgButton(dialog, kClassBoxBase + s.windowClass, BST_CHECKED);
      s.listView = CreateLegStandingsListView(dialog, s.windowClass);
      if (!s.listView) {
        EndDialog(dialog, 0);
        return 1;
      }
      s.bestTime = 0;
      SetDlgItemInt(dialog, kLegField, s.legShown);
      char name[24];
      snprintf(name, sizeof name, "osuus_%d.htm", s.legShown);
      SetDlgItemText(dialog, kLegFileName, WebFolder() + name);
      // Comes last because it needs the check boxes, the bit set and the list to exist.
      Update(dialog);
      return 1;
    }
    case WM_COMMAND: return OnCommand(dialog, wParam);
    case WM_NOTIFY:
      if (NotifyHeader(lParam)->from != s.listView) return 0;
      // A dialog procedure's own return value merely says that the message was handled; the real
      // answer has to be stored separately.
      SetDlgMsgResult(dialog, OnNotify(dialog, lParam));
      return 1;
    case WM_HSCROLL: Scroll(dialog, wParam); return 1;
    case WM_CLOSE: Close(dialog); return 1;
    default: return 0;
  }
}

LParam OpenLegStandings(Hwnd owner) { return DialogBox(owner, LegStandingsTemplate(), LegStandingsDlgProc, 0); }

}  // namespace tikora
