// What the services and the features ask of the shell above them: the main window's view
// of the time list and a new competition. The shell fills these when its room is
// installed; before that each does nothing.
#pragma once

#include <functional>
#include <string>

#include "platform/window/messages.h"

namespace tikora {

struct ShellHooksData {
  // The time list's view follows a change of its rows (scroll range, selection, paint).
  std::function<void(platform::Hwnd window)> refreshTimeView;
  // The scroll range over the rows in use; returns the rows it covers.
  std::function<int()> updateTimeScrollRange;
  // The file menu's new competition; 1 set up, 0 declined, below 0 failed.
  std::function<int(platform::Hwnd window, bool withSetup)> newCompetition;
  // The file menu's open of this file (title, menus, journal): the file's result, below
  // 0 when it was not opened.
  std::function<int(platform::Hwnd window, const std::string& path)> openCompetition;
  // The time list differs from what the competition file holds.
  std::function<bool()> timeListUnsaved;

  // What the shell installed (tests put stand-ins in its place and reset back).
  void Reset();
};
ShellHooksData& ShellHooks();
// The shell's own: Reset() returns to these.
ShellHooksData& InstalledShellHooks();

// Through the hooks above.
void RefreshTimeView(platform::Hwnd window);
int UpdateTimeScrollRange();
bool TimeListUnsaved();

// The time list's command of the joystick menu item, checked while joysticks are read.
inline constexpr int CmdJoysticks = 1003;

}  // namespace tikora
