// The menu commands of registration and event administration that the main window hands on:
// registration dialogs, competitor and class sheets, relay teams, clubs.
#pragma once

#include "platform/window/messages.h"

namespace tikora {

// Runs the command `commandId` chosen in the main window. Returns what WM_COMMAND hands
// back; a command this subsystem does not serve yet answers platform::kCommandNotServed.
platform::LResult RegistrationCommand(platform::Hwnd window, int commandId, platform::WParam wParam,
                                      platform::LParam lParam);

}  // namespace tikora
