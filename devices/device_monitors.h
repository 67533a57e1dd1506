// The device monitor windows on the template TIMY ("Kellolaitteen monitori"): the raw
// messages of the tag readers, of Timy/Powertime and of the ATU-X, and the commands
// the operator sends the timer. Each opening command toggles its window.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/dialog.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

namespace tikora {

inline constexpr int kMonitorRequestAll = 1479;
inline constexpr int kMonitorRequestRange = 1473;
inline constexpr int kMonitorRangeFirst = 1475;
inline constexpr int kMonitorRangeLast = 1477;
inline constexpr int kMonitorCommand = 1476;
inline constexpr int kMonitorSend = 1471;
inline constexpr int kMonitorClearMemory = 1466;
inline constexpr int kMonitorKeyLock = 1472;
inline constexpr int kMonitorSyncToPc = 1464;
inline constexpr int kMonitorSetTime = 757;
inline constexpr int kMonitorHour = 1197;
inline constexpr int kMonitorMinute = 1198;
inline constexpr int kMonitorSecond = 1199;
inline constexpr int kMonitorSerial = 755;
inline constexpr int kMonitorSerialBox = 1463;
inline constexpr int kMonitorVersion = 756;
inline constexpr int kMonitorVersionBox = 1474;
inline constexpr int kMonitorDeviceName = 1480;
inline constexpr int kMonitorPort = 1467;
inline constexpr int kMonitorStatus = 1478;
inline constexpr int kMonitorList = 1470;
inline constexpr int kMonitorClearList = 1469;
inline constexpr int kMonitorExit = 1468;

const platform::DialogTemplate& MonitorTemplate();

// Commands 40135 (tag readers), 40143 (Timy or Powertime by lParam 144/139) and 40177
// (ATU-X): an open monitor closes, a closed one opens. 0.
platform::LResult ToggleTagReaderMonitor(platform::Hwnd mainWindow, platform::LParam lParam);
platform::LResult ToggleClockMonitor(platform::Hwnd mainWindow, platform::LParam lParam);
platform::LResult ToggleAtuXMonitor(platform::Hwnd mainWindow);

// A monitor window's command: the window kept in `handle` closes when it is open, else
// one opens on the state `makeState` gives (its procedure deletes it as the window goes).
// 0, or -1 when the window could not be made.
template <class MakeState>
platform::LResult ToggleMonitorWindow(std::atomic<platform::Hwnd>& handle, platform::Hwnd owner,
                                      const platform::DialogTemplate& dialogTemplate, platform::DialogProc proc,
                                      MakeState makeState) {
  const platform::Hwnd open = handle.load();
  if (open && platform::IsWindow(open)) {
    platform::DestroyWindow(open);
    handle = 0;
    return 0;
  }
  auto state = makeState();
  const platform::Hwnd window =
      platform::CreateDialog(owner, dialogTemplate, std::move(proc), reinterpret_cast<platform::LParam>(state.get()));
  if (!window) return -1;
  state.release();
  handle = window;
  platform::ShowWindow(window, true);
  return 0;
}

// The program's closing: the open ECB monitor is asked to close (WM_COMMAND 725, which
// writes its options); nonzero when it refuses and the program stays open.
platform::LResult AskEcbMonitorToClose();
// The program's closing: the recent tag reads go and every open device monitor closes.
void CloseDeviceWindows();

// The hex dump lines of a message: "%02X: " offsets and 16 bytes a line (tag readers),
// or plain "%02X" pairs, a new line after 17 bytes (Timy and ATU-X).
std::vector<std::string> MonitorDump(std::string_view message, bool withOffsets);

}  // namespace tikora
