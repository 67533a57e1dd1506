// The split page of the class sheet: the class's split points with the time window in
// which a passing is taken as a split there, and the number of laps with the lap-time
// limits. Split points are stored at once, the laps when the page is left; the other
// workstations get the split points from the changes found after the command.
#include <cstdio>
#include <string>

#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "services/class_selection.h"
#include "services/settings.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/property_sheet.h"
#include "registration/class_sheet.h"
#include "registration/class_sheet_internal.h"
#include "registration/competitor_sheet_internal.h"
#include "registration/sheet_controls.h"
#include "results/split_lists.h"
#include "results/split_values.h"

namespace tikora {

using namespace platform;
using namespace sheet_ids;

namespace {

constexpr int kCopyClassFilter = 24;  // no competition entry, no auxiliary classes
constexpr uint8_t kReaderE = 248;
constexpr uint8_t kReaderOther = 70;

// Read from the state at each use, since FollowClassMove can renumber the class while the page is
// open.
int Index() { return ClassSheet().sheetClassIndex; }

Hwnd List(Hwnd page) { return GetDlgItem(page, kPointList); }

std::string Seconds(int32_t hundredths) { return SheetTimeText(hundredths, kPrecisionSeconds); }

// At most 11 characters are read, and whole seconds are scaled up: 00:00:45 gives 4500.
int32_t HundredthsOf(Hwnd page, int id) {
  return ParseSignedSeconds(GetDlgItemText(page, id).substr(0, 11)) * 100;
}

float DistanceOf(Hwnd page, int id) {
  std::string text = GetDlgItemText(page, id).substr(0, 11);
  return static_cast<float>(ParseDecimal(text.data()));
}

// Setting an edit's text raises EN_CHANGE, which would enable Apply and the change-limits button;
// with the flag up StoringClassPageProc drops it. The earlier value is put back instead of false,
// because Fill gets here through Refill with the flag already raised and still has boxes to write.
void SetFilled(Hwnd page, int id, const std::string& text) {
  ClassSheetState& s = ClassSheet();
  const bool filling = s.pageFilling;
  s.pageFilling = true;
  SetDlgItemText(page, id, text);
  s.pageFilling = filling;
}

void ShowClassSplitPoint(Hwnd page) {
  const int line = ListBoxGetCurSel(List(page));
  if (line < 0) return;
  const int cls = Index();
  const float km = PointLineDistance(page, line);
  SetFilled(page, kSplitDistance, KmText(km));
  // Kind 'V' is the upper end of the window and 'A' the lower. A value below 1 leaves the box
  // empty.
  const int32_t slowest = FindClassPointValue(cls, km, 'V');
  SetFilled(page, kSlowest, slowest >= 1 ? Seconds(slowest) : std::string());
  const int32_t fastest = FindClassPointValue(cls, km, 'A');
  SetFilled(page, kFastest, fastest >= 1 ? Seconds(fastest) : std::string());
  const uint8_t channel = GetClassPointChannel(cls, km, 'V');
  SetFilled(page, kChannel, std::string(1, channel ? static_cast<char>(channel) : 'V'));
  // The boxes now show what is stored, so no change is pending.
  EnableDlgItem(page, kChangeLimits, false);
}

void Refill(Hwnd page, int line) {
  FillClassSplitPointList(page, Index());
  if (line >= ListBoxGetCount(List(page))) line = ListBoxGetCount(List(page)) - 1;
  if (line >= 0) {
    ListBoxSetCurSel(List(page), line);
    ShowClassSplitPoint(page);
  }
  EnableDlgItem(page, kChangeLimits, false);
}

// "&Uusi" and "&Muuta aikarajat": both nodes of the split point at the distance in "Matka".
void StoreSplitPoint(Hwnd page) {
  const float km = DistanceOf(page, kSplitDistance);
  if (km < 0.1f) return;
  const std::string channelText = GetDlgItemText(page, kChannel);
  uint8_t channel = channelText.empty() ? 'V' : static_cast<uint8_t>(channelText[0]);
  // An empty box, a blank or a control character all fall back to 'V', the same letter shown for a
  // point without a channel.
  if (channel <= ' ') channel = 'V';
  const uint8_t reader = channel == 'E' ? kReaderE : kReaderOther;
  const int32_t fastest = HundredthsOf(page, kFastest);
  const int32_t slowest = HundredthsOf(page, kSlowest);
  // The limits are in hundredths, so 1000 is ten seconds. With a fastest time of 45 s, 54 s is
  // refused (5400 < 5500) and 55 s passes. Limits entered the wrong way round are refused here
  // too.
  if (slowest < fastest + 1000) {
    MessageBox(page, "Liian pieni", "V\xe4liajan aikahaarukka alle 10 sek", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  const int cls = Index();
  // The two nodes form one split point and get the same distance, channel and reader.
  SetClassPointNode(cls, km, static_cast<uint32_t>(fastest), 'A', channel, reader);
  SetClassPointNode(cls, km, static_cast<uint32_t>(slowest), 'V', channel, reader);
  Refill(page, GetPointOrdinal(cls, km, 'V') - 1);
}

void SelectionChanged(Hwnd page) {
  const int line = ListBoxGetCurSel(List(page));
  // The button's enabled state is the record of unsaved limits: an edit switches it on, and
  // showing or storing a point switches it off. The boxes still belong to the line selected
  // before, so storing now writes that point and not the newly picked one.
  if (IsWindowEnabled(GetDlgItem(page, kChangeLimits)) &&
      MessageBox(page, "Muuttuneet aikarajat talteen", "Varmistus", MB_YESNO | MB_ICONQUESTION) == IDYES) {
    StoreSplitPoint(page);
    // The refill after a store selects the stored point, so the operator's own choice is set
    // again.
    ListBoxSetCurSel(List(page), line);
  }
  ShowClassSplitPoint(page);
  EnableDlgItem(page, kChangeLimits, false);
}

void DeleteSplitPoint(Hwnd page) {
  const int line = ListBoxGetCurSel(List(page));
  if (line < 0) return;
  const float km = PointLineDistance(page, line);
  if (km <= 0.1f) return;
  RemovePointNodes(false, Index(), km, 0);
  // The same line number now falls on the point that followed the deleted one.
  Refill(page, line);
  // Refill has shown the neighbour's distance; the removed one is written back over it, without
  // counting as an edit.
  SetFilled(page, kSplitDistance, KmText(km));
}

void FetchActual(Hwnd page) {
  const float km = DistanceOf(page, kSplitDistance);
  if (km < 0.1f) return;
  const TimeValue fastest = GetSplitTimeExtreme(Index(), km, 'A');
  const TimeValue slowest = GetSplitTimeExtreme(Index(), km, 'V');
  // Unlike SetFilled, the plain call lets EN_CHANGE through: the fetched times count as changed
  // limits and enable the button, and nothing is stored until the operator asks for it.
  SetDlgItemText(page, kFastest, fastest > 0 ? Seconds(fastest) : std::string());
  SetDlgItemText(page, kSlowest, slowest > 0 ? Seconds(slowest) : std::string());
}

void ComputeFromFinish(Hwnd page) {
  const int cls = Index();
  const float distance = ClassAt(cls).distance;
  // Written as a negation so that a NaN distance is refused along with a short one.
  if (!(distance >= 0.1f)) {
    MessageBox(page, "Sarjan matka puuttu", "Tarkistus", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (MessageBox(page, "Ovatko nopein ja hitain loppuajan ennusteita ?", "Tarkistus", MB_YESNO | MB_ICONQUESTION) !=
      IDYES)
    return;
  // Km per hundredth of a second; an empty box predicts nothing for its kind.
  const int32_t fastest = HundredthsOf(page, kFastest);
  const int32_t slowest = HundredthsOf(page, kSlowest);
  // Even speed is assumed. For 10 km in 30 minutes (180000 hundredths), a point at 5 km gets about
  // 90000, which is 15 minutes. A speed of 0 marks a kind without a prediction, whose stored
  // limits are left alone below.
  const float fastSpeed = fastest > 0 ? distance / static_cast<float>(fastest) : 0.0f;
  const float slowSpeed = slowest > 0 ? distance / static_cast<float>(slowest) : 0.0f;
  for (int line = 0; line < ListBoxGetCount(List(page)); ++line) {
    ListBoxSetCurSel(List(page), line);
    const float km = PointLineDistance(page, line);
    if (km <= 0.1f) continue;
    if (fastSpeed > 0) {
      const auto value = static_cast<int32_t>(km / fastSpeed);
      SetPointNode(false, cls, km, static_cast<uint32_t>(value), 'A');
    }
    if (slowSpeed > 0) {
      const auto value = static_cast<int32_t>(km / slowSpeed);
      SetPointNode(false, cls, km, static_cast<uint32_t>(value), 'V');
    }
  }
  Refill(page, 0);
}

void Fill(Hwnd page) {
  ClassSheetState& s = ClassSheet();
  s.lastPage = kClassPageSplit;
  // Raised before the first write and lowered by ClassPageFilled at the end, so the filling does
  // not enable Apply.
  s.pageFilling = true;
  const int cls = Index();
  Refill(page, 0);
  EnableDlgItem(page, kChangeLimits, false);
  int32_t lower = 0, upper = 0;
  const int laps = GetLapTimeLimits(cls, &lower, &upper);
  // Without stored laps the count shows 0, and the limits are proposals from the ini file, which
  // reach the class if a count is entered and the page stored.
  if (laps < 1) {
    const std::string ini = IniPath();
    lower = ParseSignedSeconds(ProfileGetString("Kierrokset", "NOPEIN", "00:00:45", ini)) * 100;
    upper = ParseSignedSeconds(ProfileGetString("Kierrokset", "HITAIN", "00:02:00", ini)) * 100;
  }
  SetDlgItemInt(page, kLapCount, laps < 1 ? 0 : laps);
  SetDlgItemText(page, kLapLower, Seconds(lower));
  SetDlgItemText(page, kLapUpper, Seconds(upper));
  ClassPageFilled(page);
}

bool Store(Hwnd page) {
  const int cls = Index();
  const int laps = GetDlgItemInt(page, kLapCount);
  // A count below 1 means no laps: both lap kinds are removed and the limit boxes are not read.
  if (laps < 1) {
    RemoveClassPointsOfKind(cls, 'c');
    RemoveClassPointsOfKind(cls, 'i');
    return true;
  }
  const int32_t lower = HundredthsOf(page, kLapLower);
  const int32_t upper = HundredthsOf(page, kLapUpper);
  SetLapTimeLimits(cls, static_cast<uint32_t>(lower), static_cast<uint32_t>(upper), laps);
  return true;
}

void CopyFromClass(Hwnd page) {
  ClassSheetState& s = ClassSheet();
  // The first proposal is the class currently selected in the program. After a copy it is the
  // class just filled, so copying 1 into 2 proposes 2 when class 3 is next.
  if (s.splitCopySource == 0) s.splitCopySource = static_cast<int16_t>(ClassSelection().currentClass);
  const int source = SelectClass(page, kCopyClassFilter, s.splitCopySource);
  if (source < 1) return;
  const int cls = Index();
  for (uint8_t kind : {uint8_t{'A'}, uint8_t{'V'}})
    if (CopyClassPoints(cls, source, kind) < 0) return;
  Refill(page, 0);
  s.splitCopySource = static_cast<int16_t>(cls);
}

}  // namespace

LResult ClassSplitPageProc(Hwnd page, uint32_t message, WParam wParam, LParam lParam) {
  return StoringClassPageProc(page, message, wParam, lParam, Fill, Store, [page](int id, uint32_t code) -> LResult {
    if (code == EN_CHANGE) {
      // A changed distance is left out: on its own it does not make the next selection ask about
      // saving limits.
      if (id == kFastest || id == kSlowest || id == kChannel) EnableDlgItem(page, kChangeLimits, true);
      return 0;
    }
    if (id == kPointList) {
      if (code == LBN_SELCHANGE) SelectionChanged(page);
      return 1;
    }
    if (code != BN_CLICKED) return 0;
    switch (id) {
      case kNewSplit: StoreSplitPoint(page); break;
      case kChangeLimits:
        EnableDlgItem(page, kChangeLimits, false);
        StoreSplitPoint(page);
        break;
      case kDeleteSplit: DeleteSplitPoint(page); break;
      case kFetchActual: FetchActual(page); break;
      case kCopySplits: CopyFromClass(page); break;
      case kComputeFromFinish: ComputeFromFinish(page); break;
      default: return 0;
    }
    return 1;
  });
}

}  // namespace tikora
