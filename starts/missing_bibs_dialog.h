// "Puuttuvat numerolaput" (PuuttuvatNrot): edits the bibs that numbering skips.
#pragma once

#include "platform/window/dialog.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kCmdMissingBibsDialog = 40015;  // "&Puuttuvat numerot"

namespace missing_ids {
enum : int { kNumbers = 3075, kAdd = 1142, kList = 3078, kRemove = 1126, kClear = 1122, kSave = 1119, kReturn = 1120 };
}  // namespace missing_ids

const platform::DialogTemplate& MissingBibsTemplate();
platform::LResult MissingBibsDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                     platform::LParam lParam);
// Closing by any path reloads the left-out bibs, so a save counts at once.
platform::LParam OpenMissingBibsDialog(platform::Hwnd owner);

}  // namespace tikora
