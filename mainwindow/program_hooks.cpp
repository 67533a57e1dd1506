#include "mainwindow/program_hooks.h"

#include "core/service_hooks.h"
#include "devices/port_slots.h"
#include "services/history_window.h"
#include "services/operator_boxes.h"
#include "services/settings.h"
#include "services/status_bar.h"
#include "network/event_apply.h"
#include "network/peer_tables.h"
#include "platform/ini.h"

namespace tikora {

using namespace platform;

void InstallProgramHooks(Hwnd mainWindow) {
  Network().Reset();
  // Received clock records are judged by "Aika" on every workstation, also one that takes
  // records only over a station link and never starts a network role.
  Network().settings.clock = ProfileGetInt("Network", "Aika", 1, IniPath());
  Devices().Reset();
  HistoryWindow().Reset();
  Services().addHistoryLine = AddHistoryLine;
  Services().setLampState = [](int slot, int state) { SetLampState(slot, state); };
  Services().showClassErrors = ShowClassErrors;
  EventApplyHooks& apply = EventApply();
  apply.historySplitLine = [](int competitor, char kind, int32_t time, float key) {
    AddHistorySplitLine(competitor, kind, time, key);
  };
  apply.showTestMessage = NoticeBox(mainWindow);
}


}  // namespace tikora
