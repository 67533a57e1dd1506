// The dialog templates of the main window and time capture.
#pragma once

#include <vector>

#include "platform/window/dialog.h"

namespace tikora {
std::vector<const platform::DialogTemplate*> MainWindowDialogTemplates();
}  // namespace tikora
