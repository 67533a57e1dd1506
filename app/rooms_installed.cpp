// Linked into the test programs, the benchmarks and the fuzz targets: the rooms are
// installed as the program loads, as the real program does first thing in main().
#include "app/rooms.h"

namespace {
const bool kRoomsInstalled = (tikora::InstallRooms(), true);
}  // namespace
