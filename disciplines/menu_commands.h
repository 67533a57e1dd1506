// The menu commands of disciplines and scoring that the main window hands on:
// moose-skiing, shooting, laps, series, teams, rankings.
#pragma once

#include "platform/window/messages.h"

namespace tikora {

// Runs the command `commandId` chosen in the main window. Returns what WM_COMMAND hands
// back; a command this subsystem does not serve yet returns kCommandNotServed.
platform::LResult DisciplinesCommand(platform::Hwnd window, int commandId, platform::WParam wParam,
                                     platform::LParam lParam);

}  // namespace tikora
