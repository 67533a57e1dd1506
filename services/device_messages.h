// What device threads hand to the main window, and what the device code needs of the
// main window that it cannot reach from a thread. Threads only post: captured times,
// lamp states, status-bar texts and notices all arrive on the GUI thread as messages.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/window/messages.h"

namespace tikora {

// A tag reader's line or a station's block for the tag monitor window (the link and the
// devices post it).
inline constexpr uint32_t MsgForeignTag = 0x807F;

// Captured times (handled by the main window's capture funnel): wParam bits 16-23 the
// channel character, bit 26 thousandths, lParam the time. MsgAddNumberTime carries the
// bib in the low word, MsgAddCompetitorTime the competitor index.
inline constexpr uint32_t MsgAddNumberTime = 0x807B;
inline constexpr uint32_t MsgAddCompetitorTime = 0x807C;
inline constexpr uint32_t MsgAddTime = 0x807D;
inline constexpr uint64_t kTimeInThousandths = 1ull << 26;

// A status lamp changed: wParam the lamp (0..15), lParam the state (0 grey, 1 red,
// 2 green, 3 yellow; -1 frees the lamp). Main window: SetLampState / FreeLamp.
inline constexpr uint32_t MsgDeviceLamp = platform::WM_APP + 0xA0;
// A text for the last status-bar part; payload DeviceStatusText.
inline constexpr uint32_t MsgDeviceStatus = platform::WM_APP + 0xA1;
// A box for the operator; payload DeviceNotice, shown by OnDeviceNotice.
inline constexpr uint32_t MsgDeviceNotice = platform::WM_APP + 0xA2;

enum class StatusColour { Default, Red, Green, Highlight };

struct DeviceStatusText {
  std::string text;  // UTF-8
  StatusColour colour = StatusColour::Default;
};

struct DeviceNotice {
  std::string text;  // UTF-8
  std::string caption;
  uint32_t icon = 0;  // MB_ICON*
  // Cleared once the operator has closed the box; a thread posts no second notice of
  // the same kind while the first is still open.
  std::shared_ptr<std::atomic<bool>> open;
};

// Shows the notice's box owned by `window` and clears its open mark.
void OnDeviceNotice(platform::Hwnd window, platform::LParam lParam);

// The main window's side: each starts as the least that keeps devices working and is
// replaced by the main window at start-up; tests may put stand-ins in their place.
struct DeviceServices {
  // Takes the first free lamp at or after `first` in `state`; -1: run without a lamp.
  std::function<int(int first, int state)> allocLamp;
  // The source character of start-gate times (timers send no bib for it); 0 none.
  std::function<char()> startGateSource;
  // The capture option "times that carry a bib are assigned at once".
  std::function<bool()> assignBibTimes;
  std::function<void(bool)> setAssignBibTimes;
  // Opens an announcer (130) or graphics (131) output on the slot; 0 or -1. By default
  // OpenAnnouncerPort / OpenGraphicsPort.
  std::function<int(int slot, int code)> openOutputPort;
  // An output slot was stopped: the graphics slot is forgotten (OutputPortStopped).
  std::function<void(int slot, int code)> outputPortStopped;
  // Plays a sound file without waiting (the start clock). By default a beep: this
  // machine's layer plays no sound files yet.
  std::function<void(const std::string& path)> playSound;

  void Reset();
};

DeviceServices& DeviceHooks();

}  // namespace tikora
