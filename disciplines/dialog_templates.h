// The dialog templates of disciplines and scoring.
#pragma once

#include <vector>

#include "platform/window/dialog.h"

namespace tikora {
std::vector<const platform::DialogTemplate*> DisciplinesDialogTemplates();
}  // namespace tikora
