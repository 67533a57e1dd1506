// The dialog templates of registration and event administration.
#pragma once

#include <vector>

#include "platform/window/dialog.h"

namespace tikora {
std::vector<const platform::DialogTemplate*> RegistrationDialogTemplates();
const platform::DialogTemplate& RegistrationTemplate();  // LISENSSIT
const platform::DialogTemplate& AuxClassTemplate();      // SARJAEXTRA
}  // namespace tikora
