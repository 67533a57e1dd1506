// The dialog templates of the import, export and federation formats.
#pragma once

#include <vector>

#include "platform/window/dialog.h"

namespace tikora {
std::vector<const platform::DialogTemplate*> FormatsDialogTemplates();
}  // namespace tikora
