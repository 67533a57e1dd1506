// ECB/ESM e-card and tag readers on a serial line or behind a serial-port server: STX ..
// ETX messages of ';'-separated fields led by a code letter, routed to the
// mass-registration window or to the tag-read handling and the day's log
// "ecb_%04d%02d%02d.log"; the same handling takes the rows of a replayed log.
#pragma once

#include <string>
#include <string_view>

#include "core/time_value.h"
#include "network/peer_tables.h"
#include "platform/window/messages.h"

namespace tikora {

// One message, on the GUI thread: the raw copy to the mass-registration window, else
// the tag read and the log; copies to the tag window and the ECB monitor. The length.
int DispatchEcbMessage(std::string_view message, platform::Hwnd window, int lamp);
// One tag read: 0 handled, 1 a tag nobody carries, -1 not a usable read. `row` takes
// the ';'-row format of a replayed log.
int HandleTagRead(platform::Hwnd window, std::string_view message, bool row);

struct EcbFields {
  std::string tag;        // 'N', hexadecimal
  std::string timeText;   // 'E'
  TimeValue eventTime = 0;  // 'F' in the open/close mode, thousandths
  char readerChar = 0;
  int readerCode = 0;     // 'C'
};
// The number of 'E' and 'N' fields found.
int ParseEcbFields(std::string_view message, EcbFields* fields);
// Row format: 4, or -1 when a field is missing.
int ParseEcbRow(std::string_view row, long* number, std::string* tag, TimeValue* time, int* reader);
// Appends the message to the day's log in the working folder.
void AppendEcbLog(std::string_view message);
// The day's log file name.
std::string EcbLogPath();

// The ECB over a serial-server entry; results as ReadTimyTcp.
int ReadEcbTcp(NetDeviceEntry& entry, int index, const struct DeviceSettings& settings);

}  // namespace tikora
