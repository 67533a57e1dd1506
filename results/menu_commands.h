// The menu commands of results, lists and web output that the main window hands on:
// list dialogs, situation windows, pages.
#pragma once

#include "platform/window/messages.h"

namespace tikora {

// Runs the command `commandId` chosen in the main window. Returns what WM_COMMAND hands
// back; a command this subsystem does not serve yet returns 0 and does nothing.
platform::LResult ResultsCommand(platform::Hwnd window, int commandId, platform::WParam wParam,
                                 platform::LParam lParam);

}  // namespace tikora
