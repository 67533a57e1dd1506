// "Lähtöaikojen siirtäminen" (SIIRTO): moves the start times of the ticked classes by
// one signed amount, for example after a delayed start.
#pragma once

#include <cstdint>
#include <span>

#include "platform/window/dialog.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kCmdStartShiftDialog = 40056;  // "&Lähdön siirto"

namespace shift_ids {
enum : int {
  kTickAll = 1174, kTickUnfinished = 226, kUntickAll = 179, kUntickComplete = 223, kAmount = 902,
  kApply = 1, kMoved = 1197, kReturn = 2,
};
}  // namespace shift_ids

// Every competitor of the classes (nonzero at the class index) who has a start and no
// did-not-start mark gets its start moved by `amount` hundredths (ten times as many units when
// its times are in thousandths), stored, announced ('S', then its status 'P') and put in
// the history, even when the amount is 0. A start taken from a start row of the time list
// (a measured start) stays as its row shows it; `measuredKept` counts those. The number
// moved.
int ShiftStartTimes(std::span<const uint8_t> classes, int32_t amount, int* measuredKept = nullptr);

const platform::DialogTemplate& StartShiftTemplate();
platform::LResult StartShiftDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                    platform::LParam lParam);
platform::LParam OpenStartShiftDialog(platform::Hwnd owner);

}  // namespace tikora
