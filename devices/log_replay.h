// Device log replay LOKILUKU: the lines of a stored reader log fed, one at a time on a
// timer, into the tag-read handling of the ECB readers, so reads can be taken in again
// after the event. "&EMit/ECB loki" (40270) reads the day's ECB logs, "&Palkeon loki"
// (40271) a Palkeo log, following it while it is still being written.
#pragma once

#include <string>

#include "platform/window/dialog.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kReplayFileName = 1091;
inline constexpr int kReplayPosition = 1092;
inline constexpr int kReplayInterval = 1373;
inline constexpr int kReplayStatus = 1089;
inline constexpr int kReplayList = 1083;
inline constexpr int kReplayReadLine = 371;
inline constexpr int kReplayChoose = 372;
inline constexpr int kReplayStart = 373;
inline constexpr int kReplayStop = 374;
inline constexpr int kReplayQuit = 376;
inline constexpr uint32_t kReplayTimer = 5175;

const platform::DialogTemplate& LogReplayTemplate();

// Commands 40270 (ECB) and 40271 (Palkeo); 777 in the high word of wParam destroys the
// open dialog. Nonzero when no dialog was made.
platform::LResult ShowLogReplay(platform::Hwnd window, int command, platform::WParam wParam);
platform::Hwnd LogReplayWindow();
// Drops the handle without touching the window (a fresh device state).
void ForgetLogReplayWindow();

// One line of at most 259 characters from `offset`; the offset after it, or -1 when the
// file cannot be opened or holds no complete line there (a last line without its end
// of line is not taken yet).
long ReadLogLine(std::string* line, const std::string& fileName, long offset);

}  // namespace tikora
