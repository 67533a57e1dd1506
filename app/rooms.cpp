#include "app/rooms.h"

#include "core/service_hooks.h"
#include "devices/room.h"
#include "disciplines/room.h"
#include "formats/room.h"
#include "mainwindow/room.h"
#include "network/network_sheet.h"
#include "network/output_ports.h"
#include "network/room.h"
#include "registration/competitor_sheet.h"
#include "registration/room.h"
#include "results/list_hooks.h"
#include "results/room.h"
#include "services/room.h"
#include "services/shell_hooks.h"
#include "services/time_assign.h"
#include "starts/draw_hooks.h"
#include "starts/room.h"

namespace tikora {

void InstallRooms() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  // In the order of the layers: a room fills the hooks of the rooms below it.
  InstallServicesRoom();
  InstallResultsRoom();
  InstallNetworkRoom();
  InstallRegistrationRoom();
  InstallStartsRoom();
  InstallDevicesRoom();
  InstallFormatsRoom();
  InstallDisciplinesRoom();
  InstallShellRoom();
  // The hooks in use start as the rooms installed them.
  Services().Reset();
  AssignServices().Reset();
  ShellHooks().Reset();
  ListHooks().Reset();
  OutputPorts().Reset();
  NetDeviceControl().Reset();
  Links().Reset();
  DrawHooks().Reset();
}

}  // namespace tikora
