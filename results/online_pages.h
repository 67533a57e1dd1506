// The on-line result pages "Seuranta 1" to "Seuranta 3": rewritten on the main window's
// one-second timer from their "ONLINE_%d" sections, each page replacing its target as a
// whole, then the page's command runs (in the background) or a companion program is told.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kOnlinePages = 3;

struct OnlineCommandRun;  // one command in the background

struct OnlinePage {
  int32_t interval = 0;   // seconds
  int32_t countdown = 0;  // seconds to the next page
  uint32_t active = 0;
  // The settings that were in force when a failure was last shown; the same failure
  // with the same settings only goes to the log.
  std::string reportedSettings;
  std::shared_ptr<OnlineCommandRun> command;
};

// One instance, OnlinePages(). Reset waits for running commands.
struct OnlinePagesData {
  std::array<OnlinePage, kOnlinePages> pages;

  void Reset();
};
OnlinePagesData& OnlinePages();

// Reads INTERVAL and ACTIVE of every page at start-up: an active page counts down from
// its interval.
void LoadOnlineSettings();
// The one-second tick: counts the active pages down and posts MsgOnlineUpdate (wParam the
// page 0..2) to the main window for each that is due.
void OnlineTimerTick(platform::Hwnd mainWindow);
// Handler of MsgOnlineUpdate: nothing while the competition has no competitors.
platform::LResult OnOnlineUpdate(platform::Hwnd window, uint32_t message, platform::WParam wParam,
                                 platform::LParam lParam);
// Writes page 0..2; the data rows written, 0 on any failure.
int WriteOnlinePages(int page);
// Starts the command line in the background; a page whose previous command still runs
// skips this one. 0, or -1 when it could not be started or is still running. A command
// that cannot start or ends with a status other than 0 is told in part 4 of the status
// bar and in the log, never in a box.
int RunOnlineCommand(int page, std::string_view commandLine);
// How long closing the program waits for a command still running (an upload) before
// stopping it.
inline constexpr int kOnlineCommandExitBoundMs = 5000;
// Waits for the commands started so far, each at most `boundMs`; one still running then
// is stopped with what it started, so a hung command never keeps the program open.
void WaitOnlineCommands(int boundMs = kOnlineCommandExitBoundMs);
// The list control gets "code name" of each code of the text that names a class (item
// data the class index). Returns the number of codes in the text (at most 40).
int FillOnlineClassList(std::string_view classes, platform::Hwnd list);

// The settings dialog "ON_LINE" and its command.
inline constexpr uint32_t kCmdOnlineSettings = 40145;
platform::LResult OnlineSettingsDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                        platform::LParam lParam);
void OpenOnlineSettingsDialog(platform::Hwnd owner);

}  // namespace tikora
