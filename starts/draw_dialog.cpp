/*
 * Draws start orders and gives bibs and start times to one class, to several as one order, or to
 * all classes in turn. ShowClass puts a class into the fields and the caption, and the class
 * commands work on the class named there. Such a command stores the edits in the class record,
 * asks about bibs worn in other classes unless the same-bibs option is set, assigns along the
 * order and shows the class in start order. The option boxes pass through DrawSettings, which
 * outlives the dialog and has to be refreshed by ReadOptions before it is used.
 */
#include "starts/draw_dialog.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/time_value.h"
#include "core/work_folder.h"
#include "services/class_selection.h"
#include "services/operator_boxes.h"
#include "platform/clock.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "registration/bib_check.h"
#include "registration/competitor_sheet.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/relay_lists.h"
#include "results/start_lists.h"
#include "starts/class_caption.h"
#include "starts/class_draw.h"
#include "starts/draw_dialogs.h"
#include "starts/start_order_assign.h"
#include "starts/start_parameter_edits.h"
#include "starts/start_times.h"

namespace tikora {

using namespace platform;
using namespace draw_ids;

namespace {

constexpr int kComboFilter = kNoTeamResult | kNoHeader | kNoAuxiliary;

std::string Ini() { return WorkFilePath("Tikora.ini"); }

bool Checked(Hwnd dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// One element more than there are competitors, all preset to kEndOfOrder, so an end mark still
// stands after the last entry when the whole event is in one class.
std::vector<uint16_t> ClassOrder(int cls, int orderCode, int* count) {
  std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
  *count = CollectClassOrder(cls, order, kPlaceNone, orderCode);
  return order;
}

void ShowOrder(Hwnd dialog, int listId, std::span<const uint16_t> order, int count, int mode) {
  const Hwnd list = GetDlgItem(dialog, listId);
  ListBoxResetContent(list);
  for (int p = 0; p < count; ++p) {
    const int competitor = order[static_cast<size_t>(p)];
    const int row = ListBoxAddString(list, FormatDrawListRow(competitor, mode, false, false));
    // EditRow gets the competitor back from this item data. The row is the one the add returned,
    // since a sorted list box need not put it last.
    ListBoxSetItemData(list, row, competitor);
  }
}

void FillList(Hwnd dialog, int listId, int cls, int mode, int orderCode) {
  int count = 0;
  const std::vector<uint16_t> order = ClassOrder(cls, orderCode, &count);
  ShowOrder(dialog, listId, order, count, mode);
}

// The new order is the class in start order once bibs and start times are given.
void ShowNewOrder(Hwnd dialog, int cls) { FillList(dialog, kNewList, cls, 1, kOrderStart); }

void ShowDuration(Hwnd dialog, int cls) { ShowStartDuration(dialog, cls); }

// Empties the new order, so a ShowNewOrder meant to stay has to come after it. The caption set
// here is what later tells EditRow which class is shown. A number outside the table changes
// nothing.
void ShowClass(Hwnd dialog, int cls) {
  const int classes = Event().ClassCount();
  if (cls < 1 || cls > classes) return;
  ListBoxResetContent(GetDlgItem(dialog, kNewList));
  SelectClassInCombo(GetDlgItem(dialog, kClassCombo), cls);
  SetClassCaption(dialog, cls, "Arvonta");
  ShowClassStartFields(dialog, cls, "kilpailijalla on jo tulos", DrawSettings().spareBibs);
  ShowDuration(dialog, cls);
  FillList(dialog, kPresentList, cls, 0, kOrderDrawGroupBib);
}

void ReadOptions(Hwnd dialog) {
  DrawSettingsState& s = DrawSettings();
  s.keepResult = Checked(dialog, kKeepResult);
  s.resetPenalty = Checked(dialog, kResetPenalty) ? 1 : 0;
  s.sameBibs = Checked(dialog, kSameBibs);
  s.separateClubs = Checked(dialog, kSeparateClubs);
}

// The edits into the class record; nothing is stored when one is refused.
bool StoreClassParameters(Hwnd dialog, int cls) {
  // The options are read only after the edits are accepted, so a refusal leaves both the class
  // record and DrawSettings as they were.
  if (!StoreStartParameters(dialog, cls)) return false;
  ReadOptions(dialog);
  return true;
}

// A numbering from `firstBib` over `count` places that would give bibs competitors of
// other classes wear is asked about first; true to go on.
bool BibsFreeOrConfirmed(Hwnd dialog, std::span<const int> classes, int firstBib, int count) {
  return ConfirmBibClash(dialog, FindBibClash(PlannedBibs(firstBib, count), classes));
}

// Takes the first bib from the class record, so StoreClassParameters must have run, or the old
// first bib would be checked.
bool ClassBibsFreeOrConfirmed(Hwnd dialog, int cls, int count) {
  const int classes[] = {cls};
  return BibsFreeOrConfirmed(dialog, classes, ClassAt(cls).firstNumber, count);
}

int ClassRecordCount(int cls) {
  int count = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) count += CompetitorAt(i).classIndex == cls;
  return count;
}

// The default start times leave the numbers of a class with this flag alone in their kChainFree
// mode. The box is set along with it to match.
void MarkDrawn(Hwnd dialog, int cls) {
  ClassAt(cls).flags[0] |= kClassDrawn;
  CheckDlgButton(dialog, kDrawn, BST_CHECKED);
}

// `storedSameBibs` is the setting "&Kaikki kerralla" passes; without it the box decides.
void DrawOne(Hwnd dialog, int cls, bool storedSameBibs) {
  // These refusals come before the edits are stored, so they leave the class record as it was. The
  // bib question can only come later, as it needs the first bib just stored.
  if (RefuseAuxiliaryDraw(dialog, cls) || !ConfirmRedraw(dialog, cls)) return;
  if (!StoreClassParameters(dialog, cls)) return;
  const DrawSettingsState& s = DrawSettings();
  DrawOptions options;
  options.keepResult = s.keepResult;
  options.sameBibs = storedSameBibs || Checked(dialog, kSameBibs);
  options.resetPenalty = s.resetPenalty;
  options.separateClubs = s.separateClubs;
  if (!options.sameBibs && !ClassBibsFreeOrConfirmed(dialog, cls, ClassRecordCount(cls))) return;
  if (DrawClass(cls, options, NoticeBox(dialog)) < 0) return;
  ShowDuration(dialog, cls);
  CheckDlgButton(dialog, kDrawn, BST_CHECKED);
  ShowNewOrder(dialog, cls);
}

void DrawAll(Hwnd dialog) {
  ReadOptions(dialog);
  // Taken once before the loop, because each DrawOne reads the boxes again. A box ticked meanwhile
  // can turn same bibs on for a class, but clearing it cannot undo this value.
  const bool sameBibs = DrawSettings().sameBibs;
  for (int cls = 1; cls <= Event().ClassCount(); ++cls) {
    // Fills the edits from this class before DrawOne stores them; without it the previous class's
    // first bib and start would go into this record.
    ShowClass(dialog, cls);
    DrawOne(dialog, cls, sameBibs);
    ShowNewOrder(dialog, cls);
    SleepMs(400);
  }
  ShowClass(dialog, 1);
  ShowNewOrder(dialog, 1);
}

// The chosen classes as one order numbered from the edits; no class record takes the
// edits. The new order shows every chosen class in start order.
void DrawSeveral(Hwnd dialog) {
  std::vector<uint16_t> chosen(static_cast<size_t>(Event().ClassCount()) + 2, 0);
  const int count = ChooseClassesForDraw(dialog, chosen);
  if (count < 1) return;
  StartParameters p;
  if (!ReadStartParameters(dialog, &p)) return;
  const std::vector<int> classes(chosen.begin(), chosen.begin() + count);
  int records = 0;
  // The bibs run on through all chosen classes, so the clash check needs their sum: classes of 12
  // and 8 records from bib 101 take 101 to 120.
  for (int cls : classes) records += ClassRecordCount(cls);
  if (!BibsFreeOrConfirmed(dialog, classes, p.firstBib, records)) return;
  if (DrawClassesTogether(classes, p.firstBib, p.firstStart, p.parallel, p.interval, NoticeBox(dialog)) < 0) return;
  std::vector<int16_t> numbers(classes.begin(), classes.end());
  // CollectClassListOrder gets a bare pointer without a length, so the list of classes is closed
  // with a 0, which is no class number.
  numbers.push_back(0);
  std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
  const int listed = CollectClassListOrder(numbers.data(), order, kPlaceNone, kOrderStart);
  ShowOrder(dialog, kNewList, order, listed, 3);
}

void Recalculate(Hwnd dialog, int cls) {
  if (RefuseAuxiliaryDraw(dialog, cls)) return;
  int count = 0;
  // The order has to be taken before AssignBibsAndStarts gives new bibs and starts, since it is
  // the present bibs or start times that decide it.
  const std::vector<uint16_t> order = ClassOrder(cls, Checked(dialog, kByTime) ? kOrderStart : kOrderBib, &count);
  if (!StoreClassParameters(dialog, cls)) return;
  const DrawSettingsState& s = DrawSettings();
  if (!s.sameBibs && !ClassBibsFreeOrConfirmed(dialog, cls, count)) return;
  const int32_t latest = AssignBibsAndStarts(cls, order, false, s.sameBibs, s.resetPenalty, count, NoticeBox(dialog));
  if (latest < 0) return;
  ClassAt(cls).latestStart = latest;
  MarkDrawn(dialog, cls);
  ShowNewOrder(dialog, cls);
}

void OrderByRanking(Hwnd dialog, int cls) {
  if (RefuseAuxiliaryDraw(dialog, cls) || !ConfirmRedraw(dialog, cls)) return;
  if (!StoreClassParameters(dialog, cls)) return;
  int count = 0;
  std::vector<uint16_t> order = ClassOrder(cls, kOrderDrawGroupBib, &count);
  const DrawSettingsState& s = DrawSettings();
  if (!s.sameBibs && !ClassBibsFreeOrConfirmed(dialog, cls, count)) return;
  const int missing = OrderByRankingPoints(cls, order, false, s.sameBibs, s.resetPenalty,
                                           !Checked(dialog, kSmallestFirst), NoticeBox(dialog));
  // A negative result ends the command before the class is marked as drawn. Otherwise it is the
  // number of competitors without points, and the class is marked even when some lack them.
  if (missing < 0) return;
  MarkDrawn(dialog, cls);
  if (missing > 0) {
    char text[64];
    snprintf(text, sizeof text, " %d kilpailijalta pisteet puuttuu", missing);
    SetDlgItemText(dialog, kMessage, text);
  }
  ShowNewOrder(dialog, cls);
}

// The edits into the class, then bibs and start times along the order.
bool NumberOrder(Hwnd dialog, int cls, std::span<const uint16_t> order, int count) {
  // ReadOptions runs inside this call, so the settings used below are those of the boxes now.
  // Unlike Recalculate, which passes false, the numbering here follows the keep-result option.
  if (!StoreClassParameters(dialog, cls)) return false;
  const DrawSettingsState& s = DrawSettings();
  if (!s.sameBibs && !ClassBibsFreeOrConfirmed(dialog, cls, count)) return false;
  return AssignBibsAndStarts(cls, order, s.keepResult, s.sameBibs, s.resetPenalty, count, NoticeBox(dialog)) >= 0;
}

std::vector<int> CheckedGroups(Hwnd dialog) {
  std::vector<int> groups;
  // The four boxes must have consecutive ids from kGroupBox1. Groups come out in rising order, so
  // Interleave passes the lower one first.
  for (int group = 0; group < 4; ++group)
    if (Checked(dialog, kGroupBox1 + group)) groups.push_back(group);
  return groups;
}

void Interleave(Hwnd dialog, int cls) {
  const std::vector<int> groups = CheckedGroups(dialog);
  if (groups.size() != 2) {
    MessageBox(dialog, "Valitse tasan kaksi arvontaryhm\xe4\xe4", "Virhe", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  std::vector<uint16_t> order;
  const int count = InterleaveDrawGroups(cls, &order, groups[0], groups[1]);
  if (!NumberOrder(dialog, cls, order, count)) return;
  ShowDuration(dialog, cls);
  ShowNewOrder(dialog, cls);
}

void RedrawGroup(Hwnd dialog, int cls) {
  const std::vector<int> groups = CheckedGroups(dialog);
  if (groups.size() != 1) {
    MessageBox(dialog, "Valitse vain yksi arvontaryhm\xe4", "Virhe", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  std::vector<uint16_t> order;
  const int count = RedrawDrawGroup(cls, &order, groups[0]);
  // The edits give the group's own first bib and first start.
  if (!NumberOrder(dialog, cls, order, count)) return;
  // ShowClass empties the new list, so the new order is filled in after it and not before.
  ShowClass(dialog, cls);
  ShowNewOrder(dialog, cls);
}

// Only the edits change; the class takes them when an operation reads them.
void ChainAfterPrevious(Hwnd dialog) {
  const int spare = GetDlgItemInt(dialog, kSpareBibs);
  // Kept in the settings because ShowClass passes it on with the next class shown. It is not
  // written to the ini, from which Init reads the number again.
  DrawSettings().spareBibs = spare;
  ChainEditsAfterPrevious(dialog, spare);
}

void PrintStartList(Hwnd dialog, int cls) {
  int count = 0;
  const std::vector<uint16_t> order = ClassOrder(cls, kOrderStart, &count);
  if (ClassAt(cls).legs > 0)
    PrintRelayList(-1, cls, order);
  else
    PrintClassStartList(-1, 1, cls, order, kAnyStartPlace, count);
  // Steps on to the next class, so repeated presses print class after class; of 12 classes, 12 is
  // followed by 1.
  ShowClass(dialog, cls >= Event().ClassCount() ? 1 : cls + 1);
}

// Without a selected row nothing happens. After the edit only the list that was clicked is filled
// again, in the order it was built by, and for the class in the caption rather than the
// competitor's own.
void EditRow(Hwnd dialog, int listId) {
  const Hwnd list = GetDlgItem(dialog, listId);
  const int row = ListBoxGetCurSel(list);
  if (row < 0) return;
  EditCompetitor(dialog, static_cast<int>(ListBoxGetItemData(list, row)));
  Sarjatarkistus();
  const int cls = ClassInCaption(dialog);
  if (cls >= 1 && cls <= Event().ClassCount())
    FillList(dialog, listId, cls, 1, listId == kNewList ? kOrderStart : kOrderDrawGroupBib);
}

void Init(Hwnd dialog) {
  SeedDrawRandom(DrawSeedAtOpening());
  DrawSettingsState& s = DrawSettings();
  // These two options are read from the ini once in a run, so a choice made in the dialog still
  // holds at the next opening. When the ini has no entry, same bibs is off and separating clubs is
  // on. The spare bibs are read at each opening.
  if (!s.sameBibsLoaded) {
    s.sameBibs = ProfileGetInt("Oletus", "Samatnumerot", 0, Ini()) != 0;
    s.sameBibsLoaded = true;
  }
  if (!s.separateClubsLoaded) {
    s.separateClubs = ProfileGetInt("Oletus", "Seurahajotus", 1, Ini()) != 0;
    s.separateClubsLoaded = true;
  }
  s.spareBibs = ProfileGetInt("Oletus", "Varanumerot", 2, Ini());
  ListBoxResetContent(GetDlgItem(dialog, kNewList));
  CheckDlgButton(dialog, kKeepResult, s.keepResult ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kResetPenalty, s.resetPenalty ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kSameBibs, s.sameBibs ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kSeparateClubs, s.separateClubs ? BST_CHECKED : BST_UNCHECKED);
  CheckRadioButton(dialog, kSmallestFirst, kGreatestFirst, kGreatestFirst);
  CheckRadioButton(dialog, kByBib, kByTime, kByBib);
  const int cls = std::max<int>(ListSummary().lastListedClass, 1);
  FillClassCombo(GetDlgItem(dialog, kClassCombo), cls, kComboFilter);
  LoadMissingBibs(0, true);
  ShowClass(dialog, cls);
}

void Close(Hwnd dialog) {
  // Read first, so that the ini gets the box as it stands at closing. Same bibs is the only option
  // written; the others last as long as the program runs.
  ReadOptions(dialog);
  ProfileWriteString("Oletus", "Samatnumerot", DrawSettings().sameBibs ? "1" : "0", Ini());
  Sarjatarkistus();
  EndPrintPage(0);
  PrintState().printLineNo = PrintLine(kPrintEnd);
  EndDialog(dialog, 0);
}

}  // namespace

DrawSettingsState& DrawSettings() {
  static DrawSettingsState state;
  return state;
}

LResult DrawDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  // This dialog's own control ids have to equal the shared kDraw ids; a change on one side alone
  // stops the build here.
  static_assert(kClassCombo == kDrawClassCombo && kPrevious == kDrawPrevious && kNext == kDrawNext && kDone == kDrawDone);
  // Functions that take the class stand in the table directly, with the last field true. The
  // wrapped ones get a place in the row, which they ignore.
  static constexpr DialogCommand kCommands[] = {
      {kInterval, ShowDuration, 1, EN_CHANGE, true},
      {kParallel, ShowDuration, 1, EN_CHANGE, true},
      {kPresentList, [](Hwnd d, int) { EditRow(d, kPresentList); }, 1, LBN_DBLCLK},
      {kNewList, [](Hwnd d, int) { EditRow(d, kNewList); }, 1, LBN_DBLCLK},
      {kChain, [](Hwnd d, int) { ChainAfterPrevious(d); }},
      {kDrawAll, [](Hwnd d, int) { DrawAll(d); }},
      {kDrawSeveral, [](Hwnd d, int) { DrawSeveral(d); }},
      {kDrawThis, [](Hwnd d, int cls) { DrawOne(d, cls, false); }, 1, DialogCommand::kAnyCode, true},
      {kRecalculate, Recalculate, 1, DialogCommand::kAnyCode, true},
      {kRanking, OrderByRanking, 1, DialogCommand::kAnyCode, true},
      {kInterleave, Interleave, 1, DialogCommand::kAnyCode, true},
      {kRedrawGroup, RedrawGroup, 1, DialogCommand::kAnyCode, true},
      {kStartList, PrintStartList, 1, DialogCommand::kAnyCode, true},
  };
  static constexpr DrawDialog kDraw = {Init, Close, ShowClass, nullptr, kCommands};
  return RunDrawDialog(kDraw, dialog, message, wParam, lParam);
}

LParam OpenDrawDialog(Hwnd owner) { return DialogBox(owner, DrawDialogTemplate(), DrawDlgProc); }

}  // namespace tikora
