// The menu commands of import, export and federation formats that the main window hands on:
// delimited files, XML, FIS, federation and partner files.
#pragma once

#include "platform/window/messages.h"

namespace tikora {

// Runs the command `commandId` chosen in the main window. Returns what WM_COMMAND hands
// back; a command this subsystem does not serve yet returns platform::kCommandNotServed
// and does nothing.
platform::LResult FormatsCommand(platform::Hwnd window, int commandId, platform::WParam wParam,
                                 platform::LParam lParam);

}  // namespace tikora
