// What the tests' resets install and the running program must install itself: one fresh
// process starts with every hook, table and setting of the other rooms as its
// default-constructed state, not as their resets leave them.
#pragma once

#include "platform/window/window.h"

namespace tikora {

// Start-up, before the settings load: the network's hook that applies received blocks,
// its tables of no peer and the "Aika" judgement of received clock records, the device slots, the event-data and received-record hooks
// that reach the main window's boxes, lamps and journal, and the journal's state.
void InstallProgramHooks(platform::Hwnd mainWindow);

}  // namespace tikora
