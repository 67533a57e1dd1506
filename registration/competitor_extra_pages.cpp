// The control and extras pages of the competitor sheet: the e-card punches with their
// accepted flag and the tags, and the moose-skiing fields with the points recomputed on
// the spot and the auxiliary-class memberships.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "services/class_selection.h"
#include "results/class_best.h"
#include "network/event_output.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/property_sheet.h"
#include "registration/aux_classes.h"
#include "registration/competitor_sheet.h"
#include "registration/competitor_sheet_internal.h"
#include "registration/sheet_controls.h"
#include "results/control_splits.h"
#include "results/list_headings.h"
#include "results/list_line.h"
#include "results/list_page_header.h"
#include "results/moose_scoring.h"
#include "results/print_layer.h"
#include "results/result_rows.h"
#include "results/split_lists.h"
#include "results/split_values.h"

namespace tikora {

using namespace platform;
using namespace sheet_ids;

namespace {

constexpr int kAuxFilter = kNoTeamResult | kNoHeader | kNoRelay | kOnlyAuxiliary;

Hwnd List(Hwnd page) { return GetDlgItem(page, kPointListBoxId); }
int Edited() { return CompetitorSheet().editedIndex; }
std::string Shown(TimeValue t) { return SheetTimeText(t, Clock().defaultPrecision); }

// ---- punches ----

// "%3d:" and the punch time, the time from the start and its rank, the leg time and its
// rank; the last control listed.
int FillPunchList(Hwnd page, int select) {
  Hwnd list = List(page);
  ListBoxResetContent(list);
  const Competitor* c = EditedRecord();
  if (!c) return 0;
  std::vector<PointNode> punches;
  // Nodes of other kinds share the same list and are passed over; returning true keeps the walk
  // going to the end.
  WalkPointList(c->pointList, [&](const PointNode& n) {
    if (n.kind == 'R') punches.push_back(n);
    return true;
  });
  // Stays 0 for a competitor without punches, which FillPunches takes as the sign that there is no
  // row to show.
  int last = 0;
  for (const PointNode& n : punches) {
    const int control = static_cast<int>(n.key);
    const TimeValue punch = static_cast<TimeValue>(n.value);
    const TimeValue split = punch - GetStartTime(Edited());
    const TimeValue leg = GetControlLegTime(Edited(), control);
    char head[16];
    snprintf(head, sizeof head, "%3d:", control);
    std::string row = std::string(head) + "\t" + Shown(punch) + "\t" + Shown(split) + "\t" +
                      std::to_string(RankControlSplitTime(c->classIndex, split, control)) + "\t" + Shown(leg) + "\t" +
                      std::to_string(RankControlLegTime(c->classIndex, leg, control));
    ListBoxInsertString(list, -1, row);
    last = control;
  }
  // The wanted row is limited to the last one. After deleting row 2 of three rows, row 1 is
  // selected; with an empty list the result is -1, no selection. A negative request leaves the
  // selection alone.
  if (select >= 0) ListBoxSetCurSel(list, std::min(select, ListBoxGetCount(list) - 1));
  return last;
}

// Copies the selected row back into the edit boxes by reading the row's own text, so it depends on
// the layout that FillPunchList writes. The time comes back at the displayed precision, not from
// the node.
void ShowPunchRow(Hwnd page) {
  const int row = ListBoxGetCurSel(List(page));
  if (row < 0) return;
  const std::string text = ListBoxGetText(List(page), row);
  CompetitorSheetState& s = CompetitorSheet();
  // Lowered while the boxes are set by code, so that button clicks are ignored meanwhile; it is
  // raised again at the end whatever it was before, which callers in the middle of a filling must
  // allow for.
  s.fillingDone = 0;
  // atoi skips the padding blanks and stops at the colon, so " 31:" gives 31.
  SetDlgItemInt(page, kPunchControl, std::atoi(text.c_str()));
  // The first colon is the one after the control number; those inside the times come later. From "
  // 31:", a tab, "12:05:10" and a tab, the steps below drop the number and the first tab and keep
  // "12:05:10", up to the next tab or 13 characters.
  const size_t colon = text.find(':');
  TimeValue t = 0;
  if (colon != std::string::npos) {
    std::string rest = text.substr(colon + 1);
    rest.erase(0, rest.find_first_not_of("\t "));
    t = ParseTime(rest.substr(0, std::min(rest.find('\t'), size_t{13})), Clock().defaultPrecision);
  }
  s.punchKeptTime = t;
  SetDlgItemText(page, kPunchTime, Shown(t));
  s.fillingDone = 1;
}

// Adding, changing and deleting write to the record at once, without waiting for OK. The count
// tells the Cancel handling that there are changes it cannot take back.
void PunchCounted(Hwnd page) {
  ++CompetitorSheet().punchChanges;
  PropSheetChanged(GetParent(page), page);
}

// The control number is the node's key as a float, which holds such small whole numbers exactly,
// so a later store or removal finds the same key. The time travels as an unsigned value and
// FillPunchList casts it back.
void StorePunch(int control, TimeValue t) {
  SetPointNode(true, Edited(), static_cast<float>(control), static_cast<uint32_t>(t), 'R');
}

int RowOfControl(Hwnd page, int control) {
  for (int row = 0; row < ListBoxGetCount(List(page)); ++row)
    if (std::atoi(ListBoxGetText(List(page), row).c_str()) == control) return row;
  return -1;
}

void AddPunch(Hwnd page) {
  if (!EditedRecord()) return;
  // At most three characters are read, which matches the width of the number in the list rows.
  // Empty or non-numeric text gives 0 and is dropped by the next line.
  const int control = std::atoi(GetDlgItemText(page, kPunchControl).substr(0, 3).c_str());
  if (control < 1) return;
  StorePunch(control, ParseTime(GetDlgItemText(page, kPunchTime), Clock().defaultPrecision));
  FillPunchList(page, -1);
  // The refilled list has no selection, and the new punch need not be the last row, so its row is
  // searched by number. If it is not found, ShowPunchRow sees no selection and leaves the boxes as
  // they are.
  ListBoxSetCurSel(List(page), RowOfControl(page, control));
  ShowPunchRow(page);
  PunchCounted(page);
}

void ChangePunch(Hwnd page) {
  const int row = ListBoxGetCurSel(List(page));
  if (row < 0 || !EditedRecord()) return;
  // The control comes from the selected row, not from the edit box: a change replaces the time
  // only, and a number typed in the box is ignored.
  const int control = std::atoi(ListBoxGetText(List(page), row).c_str());
  StorePunch(control, ParseTime(GetDlgItemText(page, kPunchTime), Clock().defaultPrecision));
  FillPunchList(page, row);
  ShowPunchRow(page);
  PunchCounted(page);
}

void DeletePunch(Hwnd page) {
  const int row = ListBoxGetCurSel(List(page));
  if (row < 0 || !EditedRecord()) {
    // Without a selection nothing is deleted; the list is refreshed and its first row selected,
    // ready for another try.
    FillPunchList(page, 0);
    return;
  }
  const int control = std::atoi(ListBoxGetText(List(page), row).c_str());
  // Puts the punch into the boxes before it goes. If it was the only row, nothing overwrites them
  // below, and the Add button can store the same punch again.
  ShowPunchRow(page);
  RemovePointNodes(true, Edited(), static_cast<float>(control), 'R');
  PunchCounted(page);
  FillPunchList(page, row);
  if (ListBoxGetCount(List(page)) > 0) ShowPunchRow(page);
}

void FillPunches(Hwnd page) {
  CompetitorSheetState& s = CompetitorSheet();
  s.pageFilled[kPageControls] = 7;
  const Competitor* c = EditedRecord();
  if (!c) return;
  s.fillingDone = 0;
  // The clock time is only a first proposal for the time box. When the list has rows, ShowPunchRow
  // replaces it with the first row's time.
  if (s.punchKeptTime == 0) s.punchKeptTime = GetClockTime(kPrecisionHundredths);
  s.punchChanges = 0;
  if (FillPunchList(page, 0) > 0) ShowPunchRow(page);
  // ShowPunchRow has just raised the flag, and the filling is not finished yet.
  s.fillingDone = 0;
  CheckDlgButton(page, kPunchAccepted, (c->flags & kFlagChecked) ? BST_CHECKED : BST_UNCHECKED);
  SetSheetTitleToName(page);
  SetDlgItemText(page, kPunchTags, FormatTags(*c));
  // Read back from the box rather than kept from FormatTags, so that ApplyPunches compares like
  // with like even if the control altered the text.
  CompetitorSheet().punchTagsShown = GetDlgItemText(page, kPunchTags);
  SetDlgItemText(page, kPunchTime, Shown(s.punchKeptTime));
  // Comes after the last box is set, because setting text sends EN_CHANGE and the page would
  // otherwise stand as changed.
  PropSheetUnchanged(GetParent(page), page);
  s.fillingDone = 1;
}

// Counts runs of characters between separators, so "123; 456" gives 2 although two separators
// stand between them, and blanks alone give 0.
int CountTokens(std::string_view text) {
  int tokens = 0;
  bool inToken = false;
  for (char ch : text) {
    const bool separator = ch == ' ' || ch == '.' || ch == ';' || ch == ',' || ch == '\t';
    if (!separator && !inToken) ++tokens;
    inToken = !separator;
  }
  return tokens;
}

void ApplyPunches(Hwnd page) {
  Competitor* c = EditedRecord();
  if (!c) return;
  if (IsDlgButtonChecked(page, kPunchAccepted))
    c->flags |= kFlagChecked;
  else
    c->flags &= ~kFlagChecked;
  // One tag here is the first tag only: the second stays (the identity page clears it).
  const std::string text = GetDlgItemText(page, kPunchTags);
  // Tags the operator did not touch are not parsed and stored again. The accepted flag above is
  // stored in either case.
  if (text == CompetitorSheet().punchTagsShown) return;
  const TagId second = c->tag2;
  const std::string refused = StoreTags(*c, text);
  // The shown text is left as it was, so the next apply compares as changed and tries the tags
  // again.
  if (!refused.empty()) {
    MessageBox(page, refused, kTagTooLong, MB_OK | MB_ICONSTOP);
    return;
  }
  // Restores the tag saved before StoreTags ran. An emptied box counts 0 tokens, so there the
  // outcome of StoreTags stands for both tags.
  if (CountTokens(text) == 1) c->tag2 = second;
  CompetitorSheet().punchTagsShown = text;
}

// ---- moose skiing ----

int Method(const Competitor& c) {
  const int cls = c.classIndex;
  if (cls < 0 || cls > Event().ClassCount()) return kMooseNone;
  // The method sits in the class's third flag byte from bit 5 upwards; the mask drops the other
  // bits before the shift.
  return (ClassAt(cls).flags[2] & kClassPointsMethodMask) >> 5;
}

// The enabled state of the box is the page's memory of whether the class uses a second set, so
// this is meaningful only after EnableByMethod has run.
bool SecondSetOn(Hwnd page) { return IsWindowEnabled(GetDlgItem(page, kExtraPlace2)); }

// The normal method uses the first set and the time points. The double method uses everything. The
// walk method uses both estimate sets but neither the second shooting nor the time points. For
// other methods the boxes stay as they are.
void EnableByMethod(Hwnd page, int method) {
  if (method != kMooseNormal && method != kMooseDouble && method != kMooseWalk) return;
  for (int id : {kExtraPlace1, kExtraEstimate11, kExtraEstimate12, kExtraShooting1}) EnableDlgItem(page, id, true);
  const bool second = method != kMooseNormal;
  for (int id : {kExtraPlace2, kExtraEstimate21, kExtraEstimate22}) EnableDlgItem(page, id, second);
  EnableDlgItem(page, kExtraShooting2, method == kMooseDouble);
  EnableDlgItem(page, kExtraTimePoints, method == kMooseDouble || method == kMooseNormal);
}

void ShowCorrect(Hwnd page, int place, int first, int second) {
  // Place 50 can be typed and stored, but its correct pair is left blank here.
  const bool known = place >= 0 && place < kEstimateControls - 1;
  SetDlgItemText(page, first, known ? std::to_string(GetCorrectEstimate1(place)) : std::string());
  SetDlgItemText(page, second, known ? std::to_string(GetCorrectEstimate2(place)) : std::string());
}

// Every box of the page from the record (the correct pairs of places 0..49 only).
void ShowMoose(Hwnd page, const Competitor& c, bool second) {
  CompetitorSheetState& s = CompetitorSheet();
  // Saved and put back instead of simply raised: FillExtras calls this in the middle of its own
  // filling, Recompute after an apply.
  const int32_t filling = s.fillingDone;
  s.fillingDone = 0;
  SetDlgItemInt(page, kExtraPlace1, c.firControl);
  SetDlgItemInt(page, kExtraEstimate11, c.firEstimate1);
  SetDlgItemInt(page, kExtraEstimate12, c.firEstimate2);
  SetDlgItemInt(page, kExtraShooting1, c.firShooting);
  SetDlgItemInt(page, kExtraPlace2, c.secControl);
  SetDlgItemInt(page, kExtraEstimate21, c.secEstimate1);
  SetDlgItemInt(page, kExtraEstimate22, c.secEstimate2);
  SetDlgItemInt(page, kExtraShooting2, c.secShooting);
  SetDlgItemInt(page, kExtraTimePoints, c.timePoints);
  ShowCorrect(page, c.firControl, kExtraCorrect11, kExtraCorrect12);
  ShowCorrect(page, c.secControl, kExtraCorrect21, kExtraCorrect22);
  SetDlgItemInt(page, kExtraEstPoints1, c.firEstPoints);
  SetDlgItemInt(page, kExtraEstPoints2, c.secEstPoints);
  SetDlgItemInt(page, kExtraEstSum, c.firEstPoints + (second ? c.secEstPoints : 0));
  // Six points for each unit of shooting, the second only while its box is enabled: 8 and 7 give
  // 90 with both, 48 with the first alone.
  int shootPoints = 6 * c.firShooting;
  if (IsWindowEnabled(GetDlgItem(page, kExtraShooting2))) shootPoints += 6 * c.secShooting;
  SetDlgItemInt(page, kExtraShootPoints, shootPoints);
  SetDlgItemText(page, kExtraSkiTime, Shown(c.totalTime));
  SetDlgItemInt(page, kExtraTotal, static_cast<int>(c.points));
  s.fillingDone = filling;
}

bool ClassOfRecord(const Competitor& c) { return c.classIndex >= 1 && c.classIndex <= Event().ClassCount(); }

// The class best in ten-second units as the recomputation leaves it: it follows a better
// result of the class.
int16_t BestUnitsAfter(const Competitor& c) {
  int16_t units = ClassOfRecord(c) ? ClassAt(c.classIndex).orderValue : int16_t{0};
  int best = -1;
  const TimeValue classBest = FindBestResultInClass(c.classIndex, &best, 0);
  if (classBest > 0 && classBest != NoTime && ClassOfRecord(c)) {
    // Only a lower value replaces the stored one, unless none is stored yet. With 190 stored, a
    // best result of 185400 gives 185, while 195000 leaves 190.
    const int32_t newUnits = classBest / 1000;
    if (units < 1 || units > newUnits) units = static_cast<int16_t>(newUnits);
  }
  return units;
}

// Stores what the recomputation gives (on apply): the class best, the time points (never
// lowered), the estimate points and the total; with display, fills the page from it.
void Recompute(Hwnd page, bool second, bool display) {
  Competitor* c = EditedRecord();
  if (!c) return;
  const int index = Edited();
  const int method = Method(*c);
  // Stored before any points are worked out; FiguresShown keeps the same order with its local
  // best.
  if (ClassOfRecord(*c)) ClassAt(c->classIndex).orderValue = BestUnitsAfter(*c);
  c = EditedRecord();
  const int timePoints = MooseTimePoints(index);
  // Fetched again after the call, so the writes below go to the record where it is now.
  c = EditedRecord();
  // With 120 stored, a computed 110 changes nothing and 130 replaces it. A typed value below the
  // computed one is therefore raised again, and a typed 0 asks for the computed one.
  if (c->timePoints == 0 || c->timePoints < timePoints) c->timePoints = static_cast<int16_t>(timePoints);
  c->firEstPoints = static_cast<int16_t>(MooseEstimatePoints(index, 0));
  if (second) c->secEstPoints = static_cast<int16_t>(MooseEstimatePoints(index, 1));
  // Must come after the figures above, because it gets only an index and sums what the record
  // holds.
  c->points = SumMoosePoints(index, method);
  if (display) ShowMoose(page, *c, second);
}

// What the recomputation would store, worked out on a copy: filling the page only shows
// it, for viewing a competitor changes nothing (neither the record nor its class's best).
Competitor FiguresShown(bool second) {
  const int index = Edited();
  Competitor& live = CompetitorAt(index);
  Competitor c = live;
  int timePoints = 0;
  // Without a usable class or a total time the computed time points stay 0, and those already in
  // the record stand.
  if (ClassOfRecord(c) && c.totalTime >= 1) {
    const ClassRecord& k = ClassAt(c.classIndex);
    int32_t best = BestUnitsAfter(c);
    const int32_t units = DivideBy1000(c.totalTime);
    if (units >= 1) {
      // A result better than the class best would lower the best first.
      if (best > units) best = units;
      timePoints = TimePointsAgainst(units, best, k.basePoints);
    }
  }
  if (c.timePoints == 0 || c.timePoints < timePoints) c.timePoints = static_cast<int16_t>(timePoints);
  c.firEstPoints = static_cast<int16_t>(MooseEstimatePoints(index, 0));
  if (second) c.secEstPoints = static_cast<int16_t>(MooseEstimatePoints(index, 1));
  // The total by the class's method from these figures: the record holds them only while
  // they are summed, and is given back byte for byte.
  Competitor kept;
  std::memcpy(&kept, &live, sizeof(Competitor));
  // The sum takes an index, so the copy has to stand in the table during the call. No return may
  // be added before the record is put back, or viewing would change it.
  std::memcpy(&live, &c, sizeof(Competitor));
  c.points = SumMoosePoints(index, Method(c));
  std::memcpy(&live, &kept, sizeof(Competitor));
  return c;
}

void FillExtras(Hwnd page) {
  CompetitorSheetState& s = CompetitorSheet();
  s.pageFilled[kPageExtras] = 7;
  const Competitor* c = EditedRecord();
  if (!c) return;
  s.fillingDone = 0;
  const int method = Method(*c);
  EnableByMethod(page, method);
  if (method == kMooseNormal || method == kMooseDouble || method == kMooseWalk)
    ShowMoose(page, FiguresShown(method != kMooseNormal), method != kMooseNormal);
  // A box's id is the base plus the class number. Classes without a box are skipped, and so is the
  // base id itself, as classes start at 1.
  for (int cls = 1; cls <= Event().ClassCount(); ++cls)
    if (GetDlgItem(page, kExtraAuxBoxes + cls))
      CheckDlgButton(page, kExtraAuxBoxes + cls, IsAuxClassMember(cls, Edited()) ? BST_CHECKED : BST_UNCHECKED);
  SetSheetTitleToName(page);
  PropSheetUnchanged(GetParent(page), page);
  s.fillingDone = 1;
}

// A value outside the range becomes 0, not the nearest limit: with 50 as the highest, "51", "-3"
// and empty text all give 0.
int16_t Bounded(Hwnd page, int id, int high) {
  const long value = std::strtol(GetDlgItemText(page, id).c_str(), nullptr, 10);
  return static_cast<int16_t>(value >= 0 && value <= high ? value : 0);
}

// Here too large a value is held at the limit instead: "40000" gives 32767. A minus sign wraps to
// a huge number in strtoul, so "-1" gives 32767 too.
int16_t Unsigned(Hwnd page, int id) {
  const unsigned long value = std::strtoul(GetDlgItemText(page, id).c_str(), nullptr, 10);
  return static_cast<int16_t>(std::min<unsigned long>(value, INT16_MAX));
}

void ApplyExtras(Hwnd page) {
  Competitor* c = EditedRecord();
  if (!c) return;
  const int index = Edited();
  for (int cls = 1; cls <= Event().ClassCount(); ++cls) {
    if (!GetDlgItem(page, kExtraAuxBoxes + cls)) continue;
    const bool wanted = IsDlgButtonChecked(page, kExtraAuxBoxes + cls) != 0;
    // Only memberships that differ from the box are touched, so applying an unchanged page adds
    // nobody twice.
    if (wanted == (IsAuxClassMember(cls, index) != 0)) continue;
    if (wanted)
      AddAuxClassMember(cls, index);
    else
      RemoveAuxClassMember(cls, index);
  }
  // Fetched again, because the membership calls above ran since the first fetch.
  c = EditedRecord();
  c->firControl = Bounded(page, kExtraPlace1, 50);
  c->firEstimate1 = Unsigned(page, kExtraEstimate11);
  c->firEstimate2 = Unsigned(page, kExtraEstimate12);
  c->firShooting = Bounded(page, kExtraShooting1, 100);
  const bool second = SecondSetOn(page);
  // Boxes that the method does not use are not read, so what the record holds in those fields
  // survives.
  if (second) {
    c->secControl = Bounded(page, kExtraPlace2, 50);
    c->secEstimate1 = Unsigned(page, kExtraEstimate21);
    c->secEstimate2 = Unsigned(page, kExtraEstimate22);
  }
  if (IsWindowEnabled(GetDlgItem(page, kExtraShooting2))) c->secShooting = Bounded(page, kExtraShooting2, 100);
  c->timePoints = Unsigned(page, kExtraTimePoints);
  // Comes last, since it works from the inputs just stored. It also refills the page, so a typed
  // value that was cut to a limit or to 0 is shown as stored.
  Recompute(page, second, true);
}

// The competitor's control split page to the printer: title, column heading, name, rows.
void PrintPunches(Hwnd page) {
  // With an empty list nothing is printed, not even the page header.
  if (ListBoxGetCount(List(page)) < 1 || !EditedRecord()) return;
  PrintListPageHeader(-1, 32, GetHeaderText("RASTIOT"));
  ListLine heading;
  heading.Blank();
  constexpr std::pair<int, const char*> kHeading[] = {{10, "Rasti"}, {25, "Leimausaika"}, {38, "K\xe4ytetty"},
                                                      {49, "Sija"},  {56, "Rastiv\xe4li"}, {67, "Sija"}};
  for (const auto& [column, caption] : kHeading) heading.Put(column, caption);
  OutputListLine(-1, heading);
  OutputListText(-1, "");
  ListLine name;
  name.Blank();
  // Column 10 places the name under the first caption of the heading.
  name.Put(10, FieldText(EditedRecord()->name));
  OutputListLine(-1, name);
  OutputListText(-1, "");
  PrintControlRows(-1, Edited());
  EndPrintPage(0);
  PrintState().printLineNo = PrintLine(kPrintEnd);
}

}  // namespace

// The add, change and delete buttons take effect at once, while the tags and the accepted box only
// mark the page as changed and are stored by ApplyPunches.
LResult CompetitorControlPageProc(Hwnd page, uint32_t message, WParam wParam, LParam lParam) {
  CompetitorSheetState& s = CompetitorSheet();
  switch (message) {
    case WM_INITDIALOG:
      ListBoxSetTabStops(List(page), {35, 90, 135, 160, 210});
      EditSetLimit(GetDlgItem(page, kPunchTags), 21);
      return 1;
    case WM_NOTIFY:
      // The punches stay whatever the Cancel; the operator is told so.
      if (CancelRefused(page, lParam, kPageControls, s.punchChanges)) {
        // With the count back at zero, the next Cancel is judged as if no punch had changed.
        s.punchChanges = 0;
        return 1;
      }
      return HandleCompetitorPageNotify(page, lParam, kPageControls, FillPunches, ApplyPunches, false) ? 1 : 0;
    case WM_COMMAND: {
      const int id = static_cast<int>(LowWord(wParam));
      const uint32_t code = HighWord(wParam);
      if (id == kPointListBoxId && code == LBN_SELCHANGE) {
        ShowPunchRow(page);
        return 1;
      }
      // Tested before the line below, which returns for everything but button clicks.
      if (code == EN_CHANGE && id == kPunchTags) NoteUserChange(page);
      // Clicks that arrive while the page is being filled are dropped.
      if (code != BN_CLICKED || !s.fillingDone) return 0;
      if (id == kPunchAdd) AddPunch(page);
      if (id == kPunchChange) ChangePunch(page);
      if (id == kPunchDelete) DeletePunch(page);
      if (id == kPunchPrint) PrintPunches(page);
      if (id == kPunchAccepted) NoteUserChange(page);
      return 1;
    }
  }
  return 0;
}

LResult CompetitorExtrasPageProc(Hwnd page, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // The boxes must exist before the page is first filled, because FillExtras and ApplyExtras
      // find the auxiliary classes by looking for them.
      CreateClassCheckboxes(page, kExtraAuxBoxes, -1, 6, 0, false);
      CreateClassCheckboxes(page, kExtraAuxBoxes, kAuxFilter, 6, Event().MaxClasses(), false);
      return 1;
    case WM_NOTIFY:
      return HandleCompetitorPageNotify(page, lParam, kPageExtras, FillExtras, ApplyExtras, true) ? 1 : 0;
    case WM_COMMAND: {
      const int id = static_cast<int>(LowWord(wParam));
      const uint32_t code = HighWord(wParam);
      // Relies on the ids of the input boxes running without foreign controls between the first
      // place and the time points.
      const bool mooseBox = id >= kExtraPlace1 && id <= kExtraTimePoints;
      // The base id plus a class number is always above the base, hence the strict comparison. The
      // clicks only mark the page; ApplyExtras changes the memberships.
      if ((code == EN_CHANGE && mooseBox) || (code == BN_CLICKED && id > kExtraAuxBoxes)) NoteUserChange(page);
      return 0;
    }
  }
  return 0;
}

}  // namespace tikora
