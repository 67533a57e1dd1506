// The templates of the settings dialogs of results, for the program's template list.
#pragma once

#include <vector>

#include "platform/window/dialog.h"

namespace tikora {
std::vector<const platform::DialogTemplate*> ResultsSettingsDialogTemplates();
}  // namespace tikora
