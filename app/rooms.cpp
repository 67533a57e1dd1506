#include "app/rooms.h"

#include "core/service_hooks.h"
#include "devices/room.h"
#include "disciplines/room.h"
#include "formats/room.h"
#include "mainwindow/room.h"
#include "network/room.h"
#include "registration/room.h"
#include "results/room.h"
#include "services/room.h"
#include "services/shell_hooks.h"
#include "services/time_assign.h"
#include "starts/room.h"

namespace tikora {

void InstallRooms() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  InstallServicesRoom();
  InstallResultsRoom();
  InstallRegistrationRoom();
  InstallStartsRoom();
  InstallDevicesRoom();
  InstallNetworkRoom();
  InstallDisciplinesRoom();
  InstallFormatsRoom();
  InstallShellRoom();
  // The hooks in use start as the rooms installed them.
  Services().Reset();
  AssignServices().Reset();
  ShellHooks().Reset();
}

}  // namespace tikora
