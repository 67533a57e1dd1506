// The end of the session. Windows asked the program with WM_QUERYENDSESSION; here the
// session's end is SIGTERM or SIGHUP (what a desktop session, a logout or a service
// manager sends). The signal only wakes a watcher, which posts MsgSessionEnd to the main
// window; the GUI thread then makes the emergency save and closes without questions.
#pragma once

#include <optional>
#include <string>

#include "platform/window/window.h"
#include "services/session_marker.h"

namespace tikora {

inline constexpr uint32_t MsgSessionEnd = platform::WM_APP + 0x60;

// Catches SIGTERM and SIGHUP until RemoveSessionEndSignals, for `mainWindow` (0: not yet
// made; a signal then waits for SetSessionEndWindow). False when the watcher cannot be
// set up (the signals then keep their default action).
bool InstallSessionEndSignals(platform::Hwnd mainWindow = 0);
void SetSessionEndWindow(platform::Hwnd mainWindow);
// The default actions again; the watcher is joined.
void RemoveSessionEndSignals();

// The display has gone under the program (the X server ended before the program was
// asked to close): the same emergency save as at the session's end, logged, with no
// window touched, since the process ends right after.
void SaveWhenDisplayLost();

// MsgSessionEnd: "recovery.tmp" is written and made the last competition
// (OnQueryEndSession), then the program closes as OnClose does, asking nothing.
platform::LResult OnSessionEnd(platform::Hwnd window, uint32_t message, platform::WParam wParam,
                               platform::LParam lParam);

}  // namespace tikora
