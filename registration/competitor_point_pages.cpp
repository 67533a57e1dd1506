// The split and lap pages of the competitor sheet. They edit the competitor's point list
// itself: every change is made at once, counted, and announced at once; Apply and Cancel
// leave these changes as they are.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "services/history_window.h"
#include "services/app_state.h"
#include "network/event_output.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/property_sheet.h"
#include "registration/competitor_sheet.h"
#include "registration/competitor_sheet_internal.h"
#include "registration/sheet_controls.h"
#include "results/split_lists.h"
#include "results/split_values.h"

namespace tikora {

using namespace platform;
using namespace sheet_ids;

namespace {

Hwnd List(Hwnd page) { return GetDlgItem(page, kPointListBoxId); }

int Edited() { return CompetitorSheet().editedIndex; }

// Skips n tabs and returns what stands before the next one, so fields count from 0. A row with
// fewer than n tabs gives an empty string.
std::string Field(const std::string& row, int n) {
  size_t at = 0;
  for (int k = 0; k < n; ++k) {
    at = row.find('\t', at);
    if (at == std::string::npos) return {};
    ++at;
  }
  const size_t end = row.find('\t', at);
  return row.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// The distance is read back from the row's text up to its first tab, so the key given to the point
// functions is only as fine as what the list shows.
float RowDistance(const std::string& row) {
  std::string head = row.substr(0, row.find('\t'));
  return static_cast<float>(ParseDecimal(head.data()));
}

std::string Shown(TimeValue t) { return SheetTimeText(t, Clock().defaultPrecision); }

// A passing is a time of day: typed without a fraction it is read from the hour.
TimeValue Typed(Hwnd page, int id) { return ParseTimeOfDay(GetDlgItemText(page, id), Clock().defaultPrecision); }

// Every edit here goes to the timing history.
void Historise(char kind, int32_t value, float key) { AddHistorySplitLine(Edited(), kind, value, key); }

// fillingDone is 0 while the page code writes its own boxes; the page procedures drop button
// clicks during that time.
bool Filling(Hwnd) { return !CompetitorSheet().fillingDone; }

// ---- splits ----

int32_t PenaltyPerMiss() {
  const Competitor* c = EditedRecord();
  if (!c) return 0;
  return std::max<int32_t>(0, GetClassPenaltyUnit(c->classIndex));
}

void RefillSplits(Hwnd page, int select) {
  FillCompetitorSplitsList(page, kPointListBoxId, Edited(), std::max(select, 0), PenaltyPerMiss());
}

void FillSplits(Hwnd page) {
  CompetitorSheetState& s = CompetitorSheet();
  s.pageFilled[kPageSplits] = 7;
  if (!EditedRecord()) return;
  s.fillingDone = 0;
  // The passing time offered is the one kept from the last change or deletion; the clock is read
  // only while the kept time is 0.
  if (s.splitKeptTime == 0) s.splitKeptTime = GetClockTime(kPrecisionHundredths);
  RefillSplits(page, 0);
  SetSheetTitleToName(page);
  SetDlgItemText(page, kSplitPassing, Shown(s.splitKeptTime));
  CheckDlgButton(page, kSplitReturn, BST_CHECKED);
  SetDlgItemText(page, kSplitMisses, "0");
  PropSheetUnchanged(GetParent(page), page);
  s.fillingDone = 1;
}

void ShowSplitRow(Hwnd page) {
  const int row = ListBoxGetCurSel(List(page));
  if (row < 0) return;
  const std::string text = ListBoxGetText(List(page), row);
  CompetitorSheetState& s = CompetitorSheet();
  s.fillingDone = 0;
  // A B row has its miss count in field 2, other rows their time in field 1. The box that does not
  // apply is blanked, which also makes SpinMisses ignore the arrows on a time row.
  if (ListBoxGetItemData(List(page), row) == 'B') {
    SetDlgItemText(page, kSplitMisses, Field(text, 2));
    SetDlgItemText(page, kSplitPassing, "");
  } else {
    SetDlgItemText(page, kSplitPassing, Shown(ParseTime(Field(text, 1), Clock().defaultPrecision)));
    SetDlgItemText(page, kSplitMisses, "");
  }
  s.fillingDone = 1;
}

void ChangeSplit(Hwnd page) {
  const int row = ListBoxGetCurSel(List(page));
  if (row < 0 || !EditedRecord()) return RefillSplits(page, 0);
  const float km = RowDistance(ListBoxGetText(List(page), row));
  // The distance is the key of the node, and rows at 0.1 or less are left alone; DeleteSplit draws
  // the same line.
  if (km <= 0.1f) return;
  if (ListBoxGetItemData(List(page), row) == 'B') {
    const int misses = std::atoi(GetDlgItemText(page, kSplitMisses).c_str());
    // Two misses are stored as 2 under kind B and logged as 200. Text that is no number counts as
    // 0, and a negative count is stored as 0.
    SetPointNode(true, Edited(), km, static_cast<uint32_t>(std::max(misses, 0)), 'B');
    Historise('B', misses * 100, km);
  } else {
    const TimeValue t = Typed(page, kSplitPassing);
    SetPointNode(true, Edited(), km, static_cast<uint32_t>(t), 'V');
    Historise('V', t, km);
    CompetitorSheet().splitKeptTime = t;
  }
  RefillSplits(page, row);
}

void DeleteSplit(Hwnd page) {
  const int row = ListBoxGetCurSel(List(page));
  const Competitor* c = EditedRecord();
  if (row < 0 || !c) return RefillSplits(page, 0);
  const float km = RowDistance(ListBoxGetText(List(page), row));
  if (km <= 0.1f) return;
  const uint8_t kind = ListBoxGetItemData(List(page), row) == 'B' ? 'B' : 'V';
  uint32_t old = 0;
  // The old value must be read before RemovePointNodes. It goes into the box, and a time also into
  // splitKeptTime, so the operator still has it once the row is gone.
  GetCompetitorPointValue(*c, km, kind, &old);
  if (kind == 'B') {
    SetDlgItemInt(page, kSplitMisses, static_cast<int>(old));
  } else {
    SetDlgItemText(page, kSplitPassing, Shown(static_cast<TimeValue>(old)));
    CompetitorSheet().splitKeptTime = static_cast<TimeValue>(old);
    // The time goes back into the time list as a free time.
    if (IsDlgButtonChecked(page, kSplitReturn) && old > 0 && MainWindow())
      PostMessage(MainWindow(), kMsgAddTime, static_cast<WParam>('X') << 16, static_cast<LParam>(old));
  }
  RemovePointNodes(true, Edited(), km, kind);
  Historise(static_cast<char>(kind), 0, km);
  RefillSplits(page, row);
}

void SpinMisses(Hwnd page, int delta) {
  const std::string text = GetDlgItemText(page, kSplitMisses);
  if (text.empty() || text[0] == ' ') return;
  SetDlgItemInt(page, kSplitMisses, std::atoi(text.c_str()) - delta);
}

// ---- laps ----

int MaxLaps(Hwnd page) { return GetDlgItemInt(page, kLapMax); }

// Finds the row by the lap number that begins its text, without assuming that rows and lap numbers
// run in step. -1 means no such row; used as a selection it clears the highlight.
int LapRow(Hwnd page, int lap) {
  for (int row = 0; row < ListBoxGetCount(List(page)); ++row)
    if (std::atoi(ListBoxGetText(List(page), row).c_str()) == lap) return row;
  return -1;
}

// The fill also returns the lap count, which goes into the record's rounds at once. So each add,
// change, delete or sort, and even showing the page, writes rounds anew.
void RefillLaps(Hwnd page, int row) {
  const int laps = FillCompetitorLapsList(page, Edited(), row);
  if (Competitor* c = EditedRecord()) c->rounds = static_cast<int16_t>(laps);
}

void FillLaps(Hwnd page) {
  CompetitorSheetState& s = CompetitorSheet();
  s.pageFilled[kPageLaps] = 7;
  const Competitor* c = EditedRecord();
  if (!c) return;
  s.fillingDone = 0;
  if (s.lapKeptTime == 0) s.lapKeptTime = GetClockTime(kPrecisionHundredths);
  // The count starts afresh with each fill, so it covers the lap edits made since the page was
  // last filled.
  s.lapChanges = 0;
  RefillLaps(page, 0);
  SetSheetTitleToName(page);
  SetDlgItemText(page, kLapPassing, Shown(s.lapKeptTime));
  int32_t lower = -1, upper = -1;
  const int laps = GetLapTimeLimits(c->classIndex, &lower, &upper);
  // This box is more than display: MaxLaps reads it back as the upper bound in AddLap and SpinLap.
  // A negative count from GetLapTimeLimits is shown as 0.
  SetDlgItemInt(page, kLapMax, std::max(laps, 0));
  SetDlgItemText(page, kLapFastest, lower > 0 ? Shown(lower) : std::string());
  SetDlgItemText(page, kLapSlowest, upper > 0 ? Shown(upper) : std::string());
  PropSheetUnchanged(GetParent(page), page);
  s.fillingDone = 1;
}

void ShowLapRow(Hwnd page) {
  const int row = ListBoxGetCurSel(List(page));
  if (row < 0) return;
  const std::string text = ListBoxGetText(List(page), row);
  CompetitorSheetState& s = CompetitorSheet();
  s.fillingDone = 0;
  SetDlgItemInt(page, kLapNumber, std::atoi(text.c_str()));
  SetDlgItemText(page, kLapPassing, Shown(ParseTime(Field(text, 1), Clock().defaultPrecision)));
  s.fillingDone = 1;
}

void StoreLap(Hwnd page, int lap) {
  const TimeValue t = Typed(page, kLapPassing);
  // Laps share the key that splits use for distance: lap 3 is filed under -3 with kind C. The
  // minus sign keeps lap keys apart from the split distances edited here, which are above 0.1.
  SetPointNode(true, Edited(), static_cast<float>(-lap), static_cast<uint32_t>(t), 'C');
  Historise('C', t, static_cast<float>(-lap));
  CompetitorSheet().lapKeptTime = t;
}

void LapCounted() {
  ++CompetitorSheet().lapChanges;
}

void AddLap(Hwnd page) {
  if (!EditedRecord()) return;
  int lap = GetDlgItemInt(page, kLapNumber);
  if (lap < 1) {
    MessageBox(page, "Anna kierroksen numero (1 tai enemm\xe4n)", "Kierrokset", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  // With a maximum of 5 a typed 8 is recorded as lap 5. With a maximum of 0 the lap becomes 0,
  // which the next test turns away.
  lap = std::min(lap, MaxLaps(page));
  if (lap < 1) {
    // A class without lap limits has no lap count: nothing can be recorded against it.
    MessageBox(page, "Sarjalle ei ole annettu kierrosaikarajoja, kierrosta ei lis\xe4tty", "Kierrokset",
               MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  StoreLap(page, lap);
  RefillLaps(page, 0);
  ListBoxSetCurSel(List(page), LapRow(page, lap));
  LapCounted();
}

void ChangeLap(Hwnd page) {
  const int row = ListBoxGetCurSel(List(page));
  if (row < 0 || !EditedRecord()) return;
  const int rowLap = std::atoi(ListBoxGetText(List(page), row).c_str());
  // The typed number serves only for this question: Yes changes the lap of the selected row, not
  // the lap typed. Any other answer, No being the default button, puts the row's number back and
  // stores nothing.
  if (rowLap != GetDlgItemInt(page, kLapNumber) &&
      MessageBox(page, "Jatketaanko..", "Kierros eri kuin valitulla rivill\xe4", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) {
    SetDlgItemInt(page, kLapNumber, rowLap);
    return;
  }
  StoreLap(page, rowLap);
  RefillLaps(page, row);
  SetDlgItemInt(page, kLapNumber, row + 1);
  LapCounted();
}

void DeleteLap(Hwnd page) {
  const int row = ListBoxGetCurSel(List(page));
  const Competitor* c = EditedRecord();
  if (row < 0 || !c) return;
  const int lap = std::atoi(ListBoxGetText(List(page), row).c_str());
  uint32_t old = 0;
  // Read before the node is removed: the time returns to the passing box, so AddLap can store it
  // again, under this lap or another.
  GetCompetitorPointValue(*c, static_cast<float>(-lap), 'C', &old);
  CompetitorSheet().lapKeptTime = static_cast<TimeValue>(old);
  SetDlgItemText(page, kLapPassing, Shown(static_cast<TimeValue>(old)));
  RemovePointNodes(true, Edited(), static_cast<float>(-lap), 'C');
  Historise('C', 0, static_cast<float>(-lap));
  LapCounted();
  RefillLaps(page, 0);
  // The highlight stays at its position or moves to the new last row: deleting row 4 of rows 0 to
  // 4 selects row 3. An empty list gives -1, no selection.
  ListBoxSetCurSel(List(page), std::min(row, ListBoxGetCount(List(page)) - 1));
}

void SortLaps(Hwnd page) {
  if (!EditedRecord()) return;
  RenumberLaps(Edited());
  RefillLaps(page, 0);
  // The laps may have new numbers by now, so the highlight goes to the row that bears the number
  // in the box, which may be another passing than before.
  ListBoxSetCurSel(List(page), LapRow(page, GetDlgItemInt(page, kLapNumber)));
  LapCounted();
}

void SpinLap(Hwnd page, int delta) {
  const int lap = GetDlgItemInt(page, kLapNumber);
  // The result stays between 1 and the maximum: with a maximum of 4, lap 3 and delta -1 give 4,
  // while lap 1 and delta 1 give 1. With a maximum of 0 the lap is 1.
  int next = lap > delta ? lap - delta : 1;
  next = std::min(next, std::max(MaxLaps(page), 1));
  SetDlgItemInt(page, kLapNumber, next);
}

// Apply stores nothing here; the page fills itself again when next shown.
void ApplyNothing(Hwnd) {}

bool HandleSpin(Hwnd page, LParam lParam, int spinId, void (*spin)(Hwnd, int)) {
  const auto* header = NotifyHeader(lParam);
  // Code and sender are checked before lParam is read as NmUpDown, as other notifications carry
  // other structures behind the same header.
  if (header->code != UDN_DELTAPOS || GetDlgCtrlID(header->from) != spinId) return false;
  spin(page, reinterpret_cast<const NmUpDown*>(lParam)->delta);
  SetDlgMsgResult(page, 1);  // the box holds the value, not the spin's position
  return true;
}

}  // namespace

LResult CompetitorSplitPageProc(Hwnd page, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: ListBoxSetTabStops(List(page), {45, 100, 145, 165}); return 1;
    case WM_NOTIFY:
      if (HandleSpin(page, lParam, kSplitMissesSpin, SpinMisses)) return 1;
      return HandleCompetitorPageNotify(page, lParam, kPageSplits, FillSplits, ApplyNothing, false) ? 1 : 0;
    case WM_COMMAND: {
      const int id = static_cast<int>(LowWord(wParam));
      const uint32_t code = HighWord(wParam);
      if (id == kPointListBoxId && code == LBN_SELCHANGE) {
        ShowSplitRow(page);
        return 1;
      }
      if (code != BN_CLICKED || Filling(page)) return 0;
      if (id == kSplitChange) ChangeSplit(page);
      if (id == kSplitDelete) DeleteSplit(page);
      if (id == kSplitSort && EditedRecord()) {
        SortCompetitorSplitTimes(Edited());
        RefillSplits(page, 0);
      }
      return 1;
    }
  }
  return 0;
}

LResult CompetitorLapPageProc(Hwnd page, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: ListBoxSetTabStops(List(page), {35, 80, 125, 145, 165}); return 1;
    case WM_NOTIFY: {
      if (HandleSpin(page, lParam, kLapSpin, SpinLap)) return 1;
      // The laps stay: a Cancel cannot take them back, and the operator is told so.
      if (CancelRefused(page, lParam, kPageLaps, CompetitorSheet().lapChanges)) {
        // The count is cleared once CancelRefused has answered true, so a further Cancel is tested
        // against 0 unless another lap is edited first.
        CompetitorSheet().lapChanges = 0;
        return 1;
      }
      return HandleCompetitorPageNotify(page, lParam, kPageLaps, FillLaps, ApplyNothing, false) ? 1 : 0;
    }
    case WM_COMMAND: {
      const int id = static_cast<int>(LowWord(wParam));
      const uint32_t code = HighWord(wParam);
      if (id == kPointListBoxId && code == LBN_SELCHANGE) {
        ShowLapRow(page);
        return 1;
      }
      if (code != BN_CLICKED || Filling(page)) return 0;
      if (id == kLapAdd) AddLap(page);
      if (id == kLapChange) ChangeLap(page);
      if (id == kLapDelete) DeleteLap(page);
      if (id == kLapSort) SortLaps(page);
      return 1;
    }
  }
  return 0;
}

}  // namespace tikora
