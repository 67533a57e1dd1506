// The operator's view of the network: the sheet of the main menu's "&Verkko" with a page
// for each role (receiving, sending, serial-port servers, tag readers).
#pragma once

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

// A send peer's connect ended (its outcome taken): the scan bound covers it when it
// connected, and the sending page, when open, shows it.
void SendPeerConnectEnded();

}  // namespace tikora
