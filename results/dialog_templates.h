// The dialog templates of results, lists and web output.
#pragma once

#include <vector>

#include "platform/window/dialog.h"

namespace tikora {
std::vector<const platform::DialogTemplate*> ResultsDialogTemplates();
}  // namespace tikora
