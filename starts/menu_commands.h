// The menu commands of start management that the main window hands on:
// draws, start times, pursuits, sprints and heats.
#pragma once

#include "platform/window/messages.h"

namespace tikora {

// Runs the command `commandId` chosen in the main window. Returns what WM_COMMAND hands
// back; a command this subsystem does not serve yet answers
// platform::kCommandNotServed and does nothing.
platform::LResult StartsCommand(platform::Hwnd window, int commandId, platform::WParam wParam,
                                platform::LParam lParam);

}  // namespace tikora
