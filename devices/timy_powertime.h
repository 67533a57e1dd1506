// Alge Timy and Omega Powertime: one line parser per device serves the serial thread
// and the TCP thread that reads the timer behind a serial-port server.
#pragma once

#include <string_view>

#include "devices/device_thread.h"
#include "network/peer_tables.h"

namespace tikora {

// Parse one complete line, post its time to the io's window and copy the raw line to
// the clock monitor when it is open. Timy keeps its duplicate filter per thread in
// `filter`; Powertime keeps one for the whole program. Return 0 (Timy), 1 (Powertime).
int ParseTimyLine(std::string_view line, DeviceIo& io, ChannelFilter* filter);
int ParsePowertimeLine(std::string_view line, DeviceIo& io);

// The TCP threads over a serial-server entry (address, port, window, shutdown signal,
// state, lamp, lines handled in `polling`). They run until the entry's shutdown signal
// is raised or the connection cannot be made: -777 when told to stop, -1 when the
// connection failed, minus the error when the socket failed.
int ReadTimyTcp(NetDeviceEntry& entry, const DeviceSettings& settings);
int ReadOmegaTcp(NetDeviceEntry& entry, const DeviceSettings& settings);

}  // namespace tikora
