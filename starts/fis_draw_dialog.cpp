/*
 * Runs the FIS draw dialog for one class at a time. Showing a class fills the competitor column at
 * random inside draw groups; the operator may replace that with the points order, has bibs put in
 * the second column, and then accepts. Until Accept the draw lives only in the list boxes and in
 * FisDrawState(), and Accept reads the pairs back from the rows of the two lists, so row texts and
 * item data are part of the logic. The options in the state last for the program run, while the
 * order and bibs are made anew for each class.
 */
#include "starts/fis_draw_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/work_folder.h"
#include "services/class_selection.h"
#include "services/operator_boxes.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "registration/bib_check.h"
#include "results/placings.h"
#include "starts/class_caption.h"
#include "starts/class_draw.h"
#include "starts/draw_dialogs.h"
#include "starts/draw_hooks.h"
#include "starts/fis_draw.h"
#include "starts/start_order_assign.h"
#include "starts/start_parameter_edits.h"

namespace tikora {

using namespace platform;
using namespace fis_draw_ids;
using namespace start_edit_ids;

namespace {

constexpr int kStatic = -1;
constexpr int kComboFilter = kNoTeamResult | kNoHeader | kNoAuxiliary;
// Item data of a group header row. Competitor rows carry a competitor index and bib rows a
// position, both zero or more, so -1 cannot be mistaken for either.
constexpr int kHeaderRow = -1;
constexpr uint32_t kPlainList = LBS_NOTIFY | WS_VSCROLL | WS_BORDER;

ControlTemplate Text(std::string text, int x, int y, int cx) { return Label(kStatic, std::move(text), x, y + 2, cx, 10); }
ControlTemplate Edit(int id, int x, int y, int cx, uint32_t extra = 0) {
  return EditBox(id, x, y, cx, 12, ES_AUTOHSCROLL | extra);
}

DialogTemplate MakeTemplate() {
  DialogTemplate t{"FISARVONTA", "FIS Draw", 0, 0, 520, 320, {}};
  auto& c = t.controls;
  c.push_back(CheckBox(kSavePrevious, "Save previous results", 5, 5, 120, 10));
  c.push_back(CheckBox(kClearPenalties, "Clear penalties/bonus", 5, 17, 120, 10));
  c.push_back(CheckBox(kKeepSameBibs, "Keep same BIB's", 5, 29, 120, 10));
  c.push_back(CheckBox(kDrawn, "Class is drawn", 5, 41, 120, 10, WS_DISABLED));
  c.push_back(Edit(kClassNumber, 130, 5, 25, ES_READONLY));
  c.push_back(ComboBox(kClassCombo, 160, 5, 60, 12));
  c.push_back(Button(kPrevious, "&Previous Class", 130, 21, 65, 14));
  c.push_back(Button(kNext, "&Next Class", 200, 21, 60, 14));
  c.push_back(Edit(kMessage, 130, 39, 130, ES_READONLY));

  c.push_back(Text("Last BIB and starttime of prev Class", 270, 5, 140));
  c.push_back(Edit(kPreviousBib, 415, 5, 40, ES_READONLY));
  c.push_back(Edit(kPreviousLatest, 460, 5, 55, ES_READONLY));
  c.push_back(Text("Free BIB between Classes", 270, 20, 140));
  c.push_back(Edit(kSpareBibs, 415, 20, 40));
  c.push_back(Button(kUpdate, "Update BIB and start time", 270, 35, 140, 14));
  c.push_back(Text("First BIB and starttime of this Class", 270, 52, 140));
  c.push_back(Edit(kFirstBib, 415, 52, 40));
  c.push_back(Edit(kFirstStart, 460, 52, 55));
  c.push_back(Text("Interval (s) and parallel starters", 270, 67, 140));
  c.push_back(Edit(kInterval, 415, 67, 40));
  c.push_back(Edit(kParallel, 460, 67, 55));
  c.push_back(Text("Number of competitors", 270, 82, 140));
  c.push_back(Edit(kAthletes, 415, 82, 40, ES_READONLY));
  c.push_back(Text("Duration of start, in minutes", 270, 97, 140));
  c.push_back(Edit(kDuration, 415, 97, 55, ES_READONLY));

  c.push_back(Text("Group size", 5, 56, 50));
  c.push_back(Edit(kGroupSize, 60, 56, 30));
  c.push_back(CheckBox(kMixing, "Use mixing with groups 3 and 4", 5, 72, 160, 10));
  c.push_back(CheckBox(kReverseGroup3, "Reverse sequence for group 3", 5, 84, 160, 10));
  c.push_back(CheckBox(kSmallestFirst, "Smallest first", 5, 96, 100, 10));
  c.push_back(Button(kFetchPoints, "&Fetch FIS-points", 170, 56, 90, 14));
  c.push_back(Button(kUsePoints, "&Use FIS-points", 170, 74, 90, 14));

  c.push_back(Text("Drawgroup, name, club", 5, 112, 200));
  c.push_back(ListBox(kCompetitorColumn, 5, 125, 200, 170, kPlainList));
  c.push_back(Text("BIB", 210, 112, 50));
  c.push_back(ListBox(kBibColumn, 210, 125, 50, 170, kPlainList));
  c.push_back(Text("Start order", 270, 112, 200));
  c.push_back(ListBox(kAccepted, 270, 125, 245, 170, kPlainList));
  // This button and the accept button start disabled: the first waits for a competitor column, the
  // second for a bib column.
  c.push_back(DefaultButton(kBibs, "&BIB's", 5, 300, 60, 14, WS_DISABLED));
  c.push_back(Button(kAccept, "&Accept starting times", 70, 300, 100, 14, WS_DISABLED));
  c.push_back(Button(kDone, "&Done", 455, 300, 60, 14));
  return t;
}

std::string Ini() { return WorkFilePath("Tikora.ini"); }

// Anything but unchecked counts as ticked, the indeterminate state included.
bool Checked(Hwnd dialog, int id) { return IsDlgButtonChecked(dialog, id) != BST_UNCHECKED; }

// Calls `header` before the first row and whenever the draw group changes.
template <typename Header, typename Row>
void WalkGroups(const std::vector<uint16_t>& list, Header header, Row row) {
  // Only neighbours are compared, so a list with groups 0, 0, 2, 0 gets three headers, the last
  // one for group 0 again. An empty list calls neither function.
  int previous = -1;
  for (size_t position = 0; position < list.size(); ++position) {
    const int group = DrawGroup(CompetitorAt(list[position]));
    if (group != previous) header(group);
    previous = group;
    row(position);
  }
}

void AddRow(Hwnd list, const std::string& text, int data) {
  // The data goes to the index that adding the string returned, so it lands on the right row
  // wherever the list put it.
  ListBoxSetItemData(list, ListBoxAddString(list, text), data);
}

std::string GroupHeader(int group) {
  char text[40];
  // Groups count from 0 in the data and from 1 on screen, so group 0 is headed 1.
  std::snprintf(text, sizeof text, "%d--------------------", group + 1);
  return text;
}

void EnableColumns(Hwnd dialog, bool bibs, bool accept) {
  EnableDlgItem(dialog, kBibs, bibs);
  EnableDlgItem(dialog, kAccept, accept);
}

// The competitor column at random, as every class selection starts.
void RandomColumn(Hwnd dialog, int cls) {
  FisDrawStateData& s = FisDrawState();
  OrderByDrawGroupRandom(cls, &s.order);
  FillFisCompetitorList(dialog, kCompetitorColumn, s.order);
  EnableDlgItem(dialog, kBibs, true);
}

// Brings the dialog to a class, from Init, the combo and the step buttons alike. Mode, bibs, lists
// and buttons are cleared first, so that nothing drawn for the class before can be accepted for
// this one. A class number out of range changes nothing.
void ShowClass(Hwnd dialog, int cls) {
  if (cls < 1 || cls > Event().ClassCount()) return;
  FisDrawStateData& s = FisDrawState();
  s.pointsMode = false;
  s.bibs.clear();
  ListBoxResetContent(GetDlgItem(dialog, kAccepted));
  ListBoxResetContent(GetDlgItem(dialog, kBibColumn));
  EnableColumns(dialog, false, false);
  SelectClassInCombo(GetDlgItem(dialog, kClassCombo), cls);
  SetClassCaption(dialog, cls, "Arvonta");
  ClassRecord& k = ClassAt(cls);
  // One slot more than there are competitors, all preset to the end mark, so that even a full list
  // stays terminated.
  std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
  const int found = CollectClassOrder(cls, order, kPlaceNone, kOrderDrawGroupBib);
  // The collected order serves only this comparison with the class's own count. A difference warns
  // the operator, and the class is shown all the same.
  if (found != k.athletes) MessageBox(0, "Sarjojen m\xe4\xe4r\xe4t ei t\xe4sm\xe4\xe4", "Varoitus", MB_OK | MB_ICONEXCLAMATION);
  ShowClassStartFields(dialog, cls, "competitors have result.", s.spareBibs);
  ShowStartDuration(dialog, cls);
  // Must come after EnableColumns above, because it enables the bib button again.
  RandomColumn(dialog, cls);
}

// An empty or non-numeric field gives 0, and the bibs then run from 0.
int FirstBibOf(Hwnd dialog) { return static_cast<int>(std::strtol(GetDlgItemText(dialog, kFirstBib).c_str(), nullptr, 10)); }

// Orders the class by points and numbers it in one step, so accepting is possible without pressing
// the bib button. Bibs first run consecutively from the first bib field, in the order just made,
// and mixing then rewrites the last of them in place.
void UsePoints(Hwnd dialog, int cls) {
  if (RefuseAuxiliaryDraw(dialog, cls)) return;
  FisDrawStateData& s = FisDrawState();
  int without = 0;
  const int count = OrderByFisPoints(cls, &s.order, !Checked(dialog, kSmallestFirst), &without);
  // The message field is written only when someone lacks points; otherwise it keeps its earlier
  // text.
  if (without > 0) {
    char text[64];
    std::snprintf(text, sizeof text, "%d competitors without points", without);
    SetDlgItemText(dialog, kMessage, text);
  }
  FillFisCompetitorList(dialog, kCompetitorColumn, s.order);
  EnableDlgItem(dialog, kBibs, true);
  // Makes Bibs() number straight down the order instead of shuffling, until ShowClass clears it.
  s.pointsMode = true;
  const int first = FirstBibOf(dialog);
  s.bibs.clear();
  for (int position = 0; position < count; ++position) s.bibs.push_back(first + position);
  // Limited to the number listed. With size 20 and 8 competitors it is 8, which MixLastFisGroups
  // lowers to 4 unless group 3 is reversed, since mixing needs two blocks.
  const int groupSize = std::min(GetDlgItemInt(dialog, kGroupSize), count);
  if (Checked(dialog, kMixing) && groupSize >= 1)
    MixLastFisGroups(s.bibs, count, groupSize, Checked(dialog, kReverseGroup3));
  FillFisBibList(dialog, kBibColumn, s.order, s.bibs);
  EnableDlgItem(dialog, kAccept, true);
}

// Makes a new bib column and leaves the competitor column as it is. The group headers come from
// the freshly drawn list, not from the order on screen, which is why PairColumns() matches rows by
// count and not by row number.
void Bibs(Hwnd dialog, int cls) {
  FisDrawStateData& s = FisDrawState();
  const DrawnOrder drawn = DrawRandomKeys(cls);
  const int first = FirstBibOf(dialog);
  s.bibs.clear();
  if (s.pointsMode) {
    for (int position = 0; position < drawn.Count(); ++position) s.bibs.push_back(first + position);
  } else {
    // The shuffle keeps bibs inside their group only if drawn.list runs in group order.
    ShuffleBibsInGroups(drawn.Count(), first, drawn.list, &s.bibs);
  }
  FillFisBibList(dialog, kBibColumn, drawn.list, s.bibs);
  EnableDlgItem(dialog, kAccept, true);
}

// The two columns paired by their competitor rows: the k-th competitor takes the k-th
// bib, group headers aside (after a points order and a new bib column the headers of
// the two columns need not stand on the same rows).
// The competitor column paired row by row with the bib column; nothing is written.
std::vector<std::pair<uint16_t, int>> PairColumns(Hwnd dialog) {
  const Hwnd competitors = GetDlgItem(dialog, kCompetitorColumn);
  const Hwnd bibs = GetDlgItem(dialog, kBibColumn);
  std::vector<int> bibValues;
  // The bib is parsed from the row's text, because the item data of a bib row is its position.
  // Header rows are left out by their data, as their text is no bib.
  for (int row = 0; row < ListBoxGetCount(bibs); ++row)
    if (static_cast<int>(ListBoxGetItemData(bibs, row)) != kHeaderRow)
      bibValues.push_back(std::atoi(ListBoxGetText(bibs, row).c_str()));
  std::vector<std::pair<uint16_t, int>> pairs;
  // Stops when the bibs run out, so competitors beyond the last bib are left out of the pairs.
  // Competitor rows header, A, B, header, C with bib rows header, 5, 7, header, 6 give A 5, B 7
  // and C 6.
  for (int row = 0; row < ListBoxGetCount(competitors) && pairs.size() < bibValues.size(); ++row) {
    const int competitor = static_cast<int>(ListBoxGetItemData(competitors, row));
    if (competitor == kHeaderRow || competitor < 0 || competitor >= Event().CompetitorCount()) continue;
    // The number of pairs made so far is also the index of the next unused bib, so skipped rows
    // use up none.
    pairs.emplace_back(static_cast<uint16_t>(competitor), bibValues[pairs.size()]);
  }
  return pairs;
}

// Turns the two columns into bibs and start times in the competitor records. Questions and
// refusals come first; then the bibs are written provisionally, the list is sorted by them, and
// AssignBibsAndStarts() works from that order. Each exit after the class record has been stored
// puts the old record back or comes before any bib is changed.
void Accept(Hwnd dialog, int cls) {
  if (!ConfirmRedraw(dialog, cls) || RefuseAuxiliaryDraw(dialog, cls)) return;
  // Refused parameters or a failed assignment leave the bibs and the class as they were.
  const ClassRecord before = ClassAt(cls);
  if (!StoreStartParameters(dialog, cls)) return;
  const std::vector<std::pair<uint16_t, int>> pairs = PairColumns(dialog);
  // Bibs that competitors of other classes wear are asked about before any is given.
  if (!Checked(dialog, kKeepSameBibs)) {
    const int classes[] = {cls};
    // Planned from the class's first number and the count of pairs, so the start parameters have
    // to be stored before this.
    const std::vector<int> bibs = PlannedBibs(ClassAt(cls).firstNumber, static_cast<int>(pairs.size()));
    if (!ConfirmBibClash(dialog, FindBibClash(bibs, classes))) {
      // No competitor has been changed yet, so restoring the class record is enough.
      ClassAt(cls) = before;
      return;
    }
  }
  std::vector<uint16_t> list;
  std::vector<int16_t> oldBibs;
  for (const auto& [competitor, bib] : pairs) {
    // Saved in the order of the pairs, so that the k-th old bib belongs to the k-th pair if the
    // assignment fails.
    oldBibs.push_back(CompetitorAt(competitor).bib);
    CompetitorAt(competitor).bib = static_cast<int16_t>(bib);
    list.push_back(competitor);
  }
  // CompareBib is given only competitor indices, so the bibs must be in the records before this
  // sort. Pairs A 12, B 10 and C 11 give the order B, C, A.
  std::stable_sort(list.begin(), list.end(), [](uint16_t a, uint16_t b) { return CompareBib(a, b) < 0; });
  FisDrawStateData& s = FisDrawState();
  s.keepSameBibs = Checked(dialog, kKeepSameBibs);
  s.clearPenalties = Checked(dialog, kClearPenalties) ? 1 : 0;
  const int count = static_cast<int>(list.size());
  // The list is handed over with an end mark. The count was taken before it, so the mark is not
  // counted as a competitor.
  list.push_back(kEndOfOrder);
  const int32_t latest = AssignBibsAndStarts(cls, list, false, s.keepSameBibs, s.clearPenalties, count, NoticeBox(dialog));
  if (latest < 0) {
    // A negative result means failure. The loop follows pairs and not the list, because the list
    // has been sorted since the old bibs were saved.
    for (size_t k = 0; k < pairs.size(); ++k) CompetitorAt(pairs[k].first).bib = oldBibs[k];
    ClassAt(cls) = before;
    return;
  }
  ClassAt(cls).latestStart = latest;
  ClassAt(cls).flags[0] |= kClassDrawn;
  CheckDlgButton(dialog, kDrawn, BST_CHECKED);
  // The end mark must go before WalkGroups(), which looks up every entry as a competitor.
  list.pop_back();
  const Hwnd accepted = GetDlgItem(dialog, kAccepted);
  ListBoxResetContent(accepted);
  WalkGroups(list, [&](int group) { AddRow(accepted, GroupHeader(group), kHeaderRow); },
             [&](size_t position) { AddRow(accepted, FormatDrawListRow(list[position], 1, false, false), list[position]); });
}

// The random generator is seeded and the spare bibs are read before ShowClass(), which uses both.
// The check boxes show what the last closing stored, while group size, mixing, reversal and
// direction start from fixed values at each opening.
void Init(Hwnd dialog) {
  SeedDrawRandom(DrawSeedAtOpening());
  FisDrawStateData& s = FisDrawState();
  // Read at every opening, with 2 when the setting is missing, so a count typed in an earlier
  // opening does not carry over.
  s.spareBibs = ProfileGetInt("Oletus", "Varanumerot", 2, Ini());
  CheckDlgButton(dialog, kSavePrevious, s.savePrevious ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kClearPenalties, s.clearPenalties ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kKeepSameBibs, s.keepSameBibs ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemInt(dialog, kGroupSize, 20);
  CheckDlgButton(dialog, kMixing, BST_UNCHECKED);
  CheckDlgButton(dialog, kReverseGroup3, BST_CHECKED);
  CheckDlgButton(dialog, kSmallestFirst, BST_UNCHECKED);
  // Class numbers start at 1, so a last listed class of 0 opens the first class.
  const int cls = std::max<int>(ListSummary().lastListedClass, 1);
  FillClassCombo(GetDlgItem(dialog, kClassCombo), cls, kComboFilter);
  ShowClass(dialog, cls);
}

// Reads the check boxes while the dialog still exists and keeps them for the next opening.
// Accepted draws are already in the records, so closing neither saves nor undoes one.
void Close(Hwnd dialog) {
  FisDrawStateData& s = FisDrawState();
  s.savePrevious = Checked(dialog, kSavePrevious);
  s.clearPenalties = Checked(dialog, kClearPenalties) ? 1 : 0;
  s.keepSameBibs = Checked(dialog, kKeepSameBibs);
  Sarjatarkistus();
  EndDialog(dialog, 0);
}

}  // namespace

FisDrawStateData& FisDrawState() {
  static FisDrawStateData state;
  return state;
}

// Each competitor row carries the competitor's index as item data, which PairColumns() reads back;
// the visible text, such as 2 name; club, may change freely.
void FillFisCompetitorList(Hwnd dialog, int listId, const std::vector<uint16_t>& list) {
  const Hwnd box = GetDlgItem(dialog, listId);
  ListBoxResetContent(box);
  WalkGroups(list, [&](int group) { AddRow(box, GroupHeader(group), kHeaderRow); },
             [&](size_t position) {
               const Competitor& c = CompetitorAt(list[position]);
               char head[16];
               std::snprintf(head, sizeof head, "%d ", DrawGroup(c) + 1);
               AddRow(box, head + TrimmedField(c.name.data(), 32) + "; " + TrimmedField(c.club.data(), 36), list[position]);
             });
}

void FillFisBibList(Hwnd dialog, int listId, const std::vector<uint16_t>& list, const std::vector<int>& bibs) {
  const Hwnd box = GetDlgItem(dialog, listId);
  ListBoxResetContent(box);
  WalkGroups(list,
             [&](int group) {
               char text[24];
               std::snprintf(text, sizeof text, "* %d *", group + 1);
               AddRow(box, text, kHeaderRow);
             },
             [&](size_t position) {
               // With fewer bibs than listed competitors the remaining rows are left out, though
               // their group headers are still added.
               if (position >= bibs.size()) return;
               char text[24];
               // The text must begin with the number, since PairColumns() parses it from there.
               std::snprintf(text, sizeof text, "%d ", bibs[position]);
               AddRow(box, text, static_cast<int>(position));
             });
}

const DialogTemplate& FisDrawTemplate() {
  static const DialogTemplate t = MakeTemplate();
  return t;
}

LResult FisDrawProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  // RunDrawDialog() recognises these four controls by its own constants. With a different id here
  // the control would fall through to the command table and do nothing it should.
  static_assert(kClassCombo == kDrawClassCombo && kPrevious == kDrawPrevious && kNext == kDrawNext && kDone == kDrawDone);
  // Static because the DrawDialog below keeps only a span over the table. The two EN_CHANGE
  // entries recompute the duration while the operator types.
  static constexpr DialogCommand kCommands[] = {
      {kInterval, ShowStartDuration, 1, EN_CHANGE, true},
      {kParallel, ShowStartDuration, 1, EN_CHANGE, true},
      {kUpdate,
       [](Hwnd d, int) {
         // Stored before chaining, so that the next class shown starts from the same count of
         // spare bibs.
         FisDrawState().spareBibs = GetDlgItemInt(d, kSpareBibs);
         ChainEditsAfterPrevious(d, FisDrawState().spareBibs);
       }},
      {kFetchPoints, [](Hwnd d, int) { DrawHooks().fisPointsLookup(d, 1); }},
      {kUsePoints, UsePoints, 1, DialogCommand::kAnyCode, true},
      {kBibs, Bibs, 1, DialogCommand::kAnyCode, true},
      {kAccept, Accept, 1, DialogCommand::kAnyCode, true},
  };
  // The null entry means that nothing has to be done before stepping to another class.
  static constexpr DrawDialog kDraw = {Init, Close, ShowClass, nullptr, kCommands};
  return RunDrawDialog(kDraw, dialog, message, wParam, lParam);
}

// Returns when the dialog ends, with the 0 that Close() gives to EndDialog.
LParam ShowFisDraw(Hwnd owner) { return DialogBox(owner, FisDrawTemplate(), FisDrawProc); }

}  // namespace tikora
