// The dialog templates of start management.
#pragma once

#include <vector>

#include "platform/window/dialog.h"

namespace tikora {
std::vector<const platform::DialogTemplate*> StartsDialogTemplates();
}  // namespace tikora
