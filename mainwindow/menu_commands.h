// The entry points of the main window's own menu commands and time-list messages. The
// command table and the message table hand these on; a command or message not served
// yet does nothing and returns 0 (a message gets the default procedure).
#pragma once

#include <cstdint>
#include <string>

#include "formats/csv_import.h"
#include "platform/window/messages.h"

namespace tikora {

// Menu commands of the time capture, its windows and settings; the dialogs of other
// subsystems are opened through their entry points.
platform::LResult MainWindowCommand(platform::Hwnd window, int commandId, platform::WParam wParam,
                                    platform::LParam lParam);

// The competition file commands: new, open, save, save as, recent files, restart,
// interim-save recovery, merging.
platform::LResult CompetitionFileCommand(platform::Hwnd window, int commandId, platform::WParam wParam,
                                         platform::LParam lParam);

// Painting, keys, mouse, scrolling, hot keys, joystick buttons and captured times of
// the time list.
platform::LResult TimeListMessage(platform::Hwnd window, uint32_t message, platform::WParam wParam,
                                  platform::LParam lParam);

}  // namespace tikora
