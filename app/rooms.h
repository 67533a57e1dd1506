// Every room's start-up, in the order of the layers: the services, the features, the
// shell. The program calls it first thing; a test program has it called as it loads
// (rooms_installed.cpp).
#pragma once

namespace tikora {
void InstallRooms();
}  // namespace tikora
