// The dialog templates of the event data's own commands.
#pragma once

#include <vector>

#include "platform/window/dialog.h"

namespace tikora {
std::vector<const platform::DialogTemplate*> CoreDialogTemplates();
}  // namespace tikora
