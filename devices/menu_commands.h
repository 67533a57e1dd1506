// The menu commands of timing devices, e-cards and tags that the main window hands on:
// device dialogs and windows.
#pragma once

#include "platform/window/messages.h"

namespace tikora {

// Runs the command `commandId` chosen in the main window. Returns what WM_COMMAND hands
// back; a command this subsystem does not serve yet returns platform::kCommandNotServed.
platform::LResult DevicesCommand(platform::Hwnd window, int commandId, platform::WParam wParam,
                                 platform::LParam lParam);

}  // namespace tikora
