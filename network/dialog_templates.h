// The dialog templates of the workstation network.
#pragma once

#include <vector>

#include "platform/window/dialog.h"

namespace tikora {
std::vector<const platform::DialogTemplate*> NetworkDialogTemplates();
const platform::DialogTemplate& NetCopyProgressTemplate();  // ETENEMINEN
}  // namespace tikora
