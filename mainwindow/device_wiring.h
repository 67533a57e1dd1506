// The main window's side of the device slots: where the threads post, the hooks they
// ask (lamps, the start gate, assigning times that carry a bib), binding the configured
// ports at start-up and stopping every device thread at closing.
#pragma once

#include "platform/window/messages.h"

namespace tikora {

// Sets the slots' window and the hooks, then binds the ports of "Oletus" / "COM%d".
// Returns the number of slots left running.
int ConnectDevices(platform::Hwnd mainWindow);
// Writes the bindings back and stops and joins every device thread.
void DisconnectDevices();
// A port, a network device, the tag readers' listener or a joystick is bound: closing
// lets its link go.
bool AnyDeviceBound();
// Fresh device state and hooks (tests).
void ResetDeviceWiring();

}  // namespace tikora
