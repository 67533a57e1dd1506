// The dialog templates of the web pages' dialogs.
#pragma once

#include <vector>

#include "platform/window/dialog.h"

namespace tikora {
std::vector<const platform::DialogTemplate*> WebDialogTemplates();
}  // namespace tikora
