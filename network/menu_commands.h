// The menu commands of workstation network and feeds that the main window hands on:
// the network settings sheet, the XML transfer sheet and the network copy.
#pragma once

#include "platform/window/messages.h"

namespace tikora {

// Runs the command `commandId` chosen in the main window. Returns what WM_COMMAND hands
// back; a command this subsystem does not serve yet returns 0 and does nothing.
platform::LResult NetworkCommand(platform::Hwnd window, int commandId, platform::WParam wParam,
                                 platform::LParam lParam);

}  // namespace tikora
