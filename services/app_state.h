// What start-up set up for the rest of the program (the main window, its status bar and
// toolbar), and the numbers of the messages and commands other windows and threads send
// to the main window.
#pragma once

#include <cstdint>

#include "platform/window/messages.h"

namespace tikora {

struct AppStateData {
  platform::Hwnd mainWindow = 0;
  platform::Hwnd statusBar = 0;
  platform::Hwnd toolbar = 0;
  int relayLamp = -1;  // the lamp taken while the competition has relay classes

  void Reset() { *this = AppStateData(); }
};
AppStateData& AppState();
platform::Hwnd MainWindow();

// Messages posted to the main window; the captured times' and the devices' own are in
// services/device_messages.h.
inline constexpr uint32_t MsgOnlineUpdate = 0x8080;

// Commands sent as messages.
inline constexpr int CmdApplyEventRecord = 898;
inline constexpr int CmdSaveAs = 1015;
inline constexpr int CmdEditCompetitor = 1092;
inline constexpr int CmdClassFollow = 1295;
inline constexpr int CmdMoveTimeSelection = 2074;
inline constexpr int CmdShowClassStatus = 2075;
inline constexpr int CmdSplitForecast = 3355;
inline constexpr int CmdCompetitorFollow = 22355;
inline constexpr int CmdRecentOpened = 3010;
inline constexpr int CmdRecentSaved = 3012;
inline constexpr int CmdReadCompetition = 1018;

inline constexpr uint32_t kMainTimer = 701;
inline constexpr int kHotKeyF10 = 0xF10;
inline constexpr int kHotKeyF02 = 0xF02;

}  // namespace tikora
