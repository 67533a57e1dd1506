// The dialog templates of timing devices, e-cards and tags.
#pragma once

#include <vector>

#include "platform/window/dialog.h"

namespace tikora {
std::vector<const platform::DialogTemplate*> DevicesDialogTemplates();
}  // namespace tikora
