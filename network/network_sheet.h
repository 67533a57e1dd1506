// The operator's view of the network: the sheet of the main menu's "&Verkko" with a page
// for each role (receiving, sending, serial-port servers, tag readers).
#pragma once

#include <functional>
#include <string>

#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kNetworkMenuCommand = 40036;

// Runs the sheet (the network is initialised first if it was not). The sheet's result,
// or -1 when the network could not be initialised.
int ShowNetworkSettings(platform::Hwnd owner);

// Fills the list `listId` of `page` with this computer's IPv4 addresses ("%s") and
// returns its name in `name`. 0, or -1 when the name could not be had.
int ListLocalAddresses(std::string* name, platform::Hwnd page, int listId);

// The network device names into a combo (item data the code), `deviceType` selected (the
// first row when absent). The number of rows.
int FillNetDeviceTypeCombo(platform::Hwnd combo, int deviceType);
// One line per defined serial-server entry (item data row | type << 16). The number of
// connected entries.
int FillNetDeviceList(platform::Hwnd list);

// What the serial-server page asks of the devices room, filled when it is installed.
// Before that an entry cannot be started or its parameters edited (the operator is told),
// and a running entry's thread is stopped and joined here.
struct NetDeviceControlData {
  // Starts the thread of the entry: 0 running, below 0 not (the device room tells why).
  std::function<int(int row)> startThread;
  // Stops and joins the entry's thread.
  std::function<void(int row)> stopThread;
  // Makes `deviceType` the current device with its defaults.
  std::function<void(int deviceType)> setDefaults;
  // The code of the current device.
  std::function<int()> currentDeviceCode;
  // The device's parameter dialog; 1 when the operator accepted.
  std::function<int(platform::Hwnd owner, int deviceType)> editParams;

  // What the devices room installed (tests put stand-ins in its place and reset back).
  void Reset();
};
NetDeviceControlData& NetDeviceControl();
// The devices room's own: Reset() returns to these.
NetDeviceControlData& InstalledNetDeviceControl();

// A send peer's connect ended (its outcome taken): the scan bound covers it when it
// connected, and the sending page, when open, shows it.
void SendPeerConnectEnded();

}  // namespace tikora
