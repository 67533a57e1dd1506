#include "starts/start_shift_dialog.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/result_computation.h"
#include "core/time_value.h"
#include "services/class_selection.h"
#include "services/time_assign.h"
#include "services/time_list.h"
#include "services/window_placement.h"
#include "network/event_output.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"

namespace tikora {

using namespace platform;
using namespace shift_ids;

namespace {

constexpr int kGridColumns = 9;
constexpr int kStatic = -1;

DialogTemplate MakeTemplate() {
  DialogTemplate t{"SIIRTO", "L\xe4ht\xf6" "aikojen siirt\xe4minen", 0, 0, 340, 250, {}};
  auto& c = t.controls;
  c.push_back(GroupBox(kStatic, "N\xe4ytett\xe4v\xe4t sarjat", 5, 3, 200, 24));
  c.push_back(CheckBox(kIndividualBox, "Yksil\xf6sarjat/osuudet", 10, 13, 90, 10, BS_AUTOCHECKBOX));
  c.push_back(CheckBox(kTeamsBox, "Joukkueet", 110, 13, 60, 10, BS_AUTOCHECKBOX));
  c.push_back(GroupBox(kStatic, "Siirrett\xe4v\xe4t sarjat", 5, 30, 330, 150));
  c.push_back(CheckBox(kClassBoxBase, "XXXXXX", 10, 41, 34, 10, BS_AUTOCHECKBOX));
  c.push_back(GroupBox(kStatic, "Merkkaa", 5, 184, 100, 44));
  c.push_back(Button(kTickAll, "&Kaikki", 10, 194, 90, 14));
  c.push_back(Button(kTickUnfinished, "K&esken", 10, 210, 90, 14));
  c.push_back(GroupBox(kStatic, "Poista", 110, 184, 100, 44));
  c.push_back(Button(kUntickAll, "&Jokainen", 115, 194, 90, 14));
  c.push_back(Button(kUntickComplete, "&Valmiit", 115, 210, 90, 14));
  c.push_back(GroupBox(kStatic, "Muutos, plus tai miinus", 215, 184, 120, 44));
  c.push_back(EditBox(kAmount, 220, 195, 70, 12, ES_AUTOHSCROLL));
  c.push_back(Label(kStatic, "Aika muodossa +TT:MM:SS", 220, 212, 112, 10));
  c.push_back(DefaultButton(kApply, "&Muuta", 5, 232, 60, 14));
  c.push_back(Label(kStatic, "Muutettu", 75, 234, 40, 10));
  c.push_back(EditBox(kMoved, 118, 232, 40, 12, ES_READONLY));
  c.push_back(Button(kReturn, "&Paluu", 275, 232, 60, 14));
  return t;
}

constexpr const char* kCaption = "L\xe4ht\xf6" "aikojen siirt\xe4minen";

bool NotStarting(const Competitor& c) { return (c.flags & (kFlagDidNotStart | kFlagDoctorsNote)) != 0; }

// The competitors whose start is the time of a start row they took: a measured start,
// which the row and the competitor keep alike.
std::vector<uint8_t> StartsFromRows() {
  std::vector<uint8_t> measured(static_cast<size_t>(Event().CompetitorCount()), 0);
  for (const TimeEntry* row = Times().head; row; row = row->next)
    if (row->InUse() && row->Use() == kUseStart && row->competitor >= 0 &&
        row->competitor < Event().CompetitorCount() && GivenTimeHeld(row))
      measured[static_cast<size_t>(row->competitor)] = 1;
  return measured;
}

void Apply(Hwnd dialog) {
  std::vector<uint8_t> classes(static_cast<size_t>(Event().ClassCount()) + 1, 0);
  for (int cls = 1; cls <= Event().ClassCount(); ++cls) classes[static_cast<size_t>(cls)] = ClassBoxTicked(dialog, cls);
  // The hint asks for "+TT:MM:SS"; the plus only says the direction, and left in it
  // would read as no amount at all.
  std::string text = GetDlgItemText(dialog, kAmount).substr(0, 13);
  std::erase(text, '+');
  if (text.find_first_of("0123456789") == std::string::npos) {
    MessageBox(dialog, "Siirto puuttuu: kirjoita muutos muodossa +TT:MM:SS (esim. +00:05:00), mit\xe4\xe4n ei muutettu",
               kCaption, MB_OK | MB_ICONEXCLAMATION);
    SetFocus(GetDlgItem(dialog, kAmount));
    return;
  }
  const int64_t amount = static_cast<int64_t>(ParseSignedSeconds(text)) * 100;
  int measured = 0;
  const int moved =
      ShiftStartTimes(classes, static_cast<int32_t>(std::clamp<int64_t>(amount, -kDayHundredths, kDayHundredths)), &measured);
  SetDlgItemInt(dialog, kMoved, moved);
  if (measured > 0)
    MessageBox(dialog,
               std::to_string(moved) + " l\xe4ht\xf6" "aikaa siirretty. " + std::to_string(measured) +
                   " mitattua l\xe4ht\xf6\xe4 (l\xe4ht\xf6" "rivilt\xe4 otettu aika) j\xe4tettiin ennalleen.",
               kCaption, MB_OK | MB_ICONINFORMATION);
}

}  // namespace

int ShiftStartTimes(std::span<const uint8_t> classes, int32_t amount, int* measuredKept) {
  int moved = 0;
  int measured = 0;
  std::vector<int> shifted;
  const std::vector<uint8_t> fromRows = StartsFromRows();
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    const size_t cls = static_cast<size_t>(c.classIndex);
    if (c.classIndex < 0 || cls >= classes.size() || !classes[cls] || NotStarting(c)) continue;
    // A competitor without a start (a late entry not yet given one) has none to move: a
    // moved zero would be a start just after midnight, or one before it that no other
    // workstation takes, and a result from it.
    if (c.startTime == 0) continue;
    // A measured start is when the competitor went, whatever the plan: moved, it would
    // no longer be the time its row shows.
    if (fromRows[static_cast<size_t>(i)]) {
      ++measured;
      continue;
    }
    const bool thousandths = (c.flags & kFlagThousandths) != 0;
    const int64_t moved64 = static_cast<int64_t>(c.startTime) + static_cast<int64_t>(amount) * (thousandths ? 10 : 1);
    const int32_t start = static_cast<int32_t>(std::clamp<int64_t>(moved64, INT32_MIN, INT32_MAX));
    SetStartTime(i, start, thousandths, true);
    shifted.push_back(i);
    ++moved;
  }
  if (measuredKept) *measuredKept = measured;
  // A finished competitor's result (a relay team's with it) and the places follow the
  // start moved, here as at every workstation the start reaches.
  for (int i : shifted) RecomputeCompetitor(i);
  // A mass start hands its first start to its competitors whenever the classes are
  // checked (on every save): the class's own start moves with them, or the next save
  // would put the old start back.
  const bool pushed = !(Event().Header().flags[0] & kClassDrawn);
  for (int cls = 1; pushed && cls <= Event().ClassCount() && static_cast<size_t>(cls) < classes.size(); ++cls) {
    ClassRecord& c = ClassAt(cls);
    // A class without a first start has none to move (moved, it would give its late
    // entries a start before midnight).
    if (!classes[static_cast<size_t>(cls)] || (c.flags[0] & kClassDrawn) || c.interval != 0 || c.legs != 0 ||
        c.firstStart == NoTime || c.firstStart == 0)
      continue;
    c.firstStart = static_cast<TimeValue>(
        std::clamp<int64_t>(static_cast<int64_t>(c.firstStart) + amount, INT32_MIN, INT32_MAX));
  }
  return moved;
}

const DialogTemplate& StartShiftTemplate() {
  static const DialogTemplate t = MakeTemplate();
  return t;
}

LResult StartShiftDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  if (message == WM_INITDIALOG) {
    if (Hwnd owner = GetOwner(dialog)) CenterWindowOver(dialog, owner);
    InitClassCheckboxes(dialog, kGridColumns, kClassBoxLimit, false, kNoHeader);
    return 1;
  }
  if (message == WM_CLOSE) {
    EndDialog(dialog, 0);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  switch (static_cast<int>(LowWord(wParam))) {
    case kIndividualBox:
    case kTeamsBox: RefilterClassCheckboxes(dialog, kGridColumns, kClassBoxLimit, false); break;
    case kTickAll: TickClassBoxes(dialog, [](int) { return true; }); break;
    case kTickUnfinished: TickClassBoxes(dialog, [dialog](int cls) {
        return ClassBoxTicked(dialog, cls) || !(ClassAt(cls).flags[0] & kClassComplete);
      });
      break;
    case kUntickAll: TickClassBoxes(dialog, [](int) { return false; }); break;
    case kUntickComplete: TickClassBoxes(dialog, [dialog](int cls) {
        return ClassBoxTicked(dialog, cls) && !(ClassAt(cls).flags[0] & kClassComplete);
      });
      break;
    case kApply: Apply(dialog); break;
    case kReturn: EndDialog(dialog, 0); break;  // also Escape (IDCANCEL)
    default: return 0;
  }
  return 1;
}

LParam OpenStartShiftDialog(Hwnd owner) { return DialogBox(owner, StartShiftTemplate(), StartShiftDlgProc); }

}  // namespace tikora
