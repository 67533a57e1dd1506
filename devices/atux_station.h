// The ATU-X ICcontrol unit (framed TRIGGER and START messages, on a serial line or
// behind a serial-port server) and the station link that receives another workstation's
// event records over a serial cable.
#pragma once

#include <string_view>

#include "devices/device_thread.h"
#include "network/peer_tables.h"

namespace tikora {

// The version request sent once after connecting: SOH "VERSION" STX EOT.
inline constexpr char kAtuXVersionRequest[] = "\x01VERSION\x02\x04";

// One stored ATU-X message (STX already turned to '@'): shown, and a TRIGGER or START
// time posted with its channel unless the program-wide filter drops it. The time
// posted, or 0.
TimeValue ParseAtuXMessage(std::string_view message, DeviceIo& io);

// The ATU-X over a serial-server entry; results as ReadTimyTcp.
int ReadAtuXTcp(NetDeviceEntry& entry, const DeviceSettings& settings);

}  // namespace tikora
