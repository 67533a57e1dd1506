// Serial ports over termios: a device path opened exclusively in raw mode with the line
// settings of a port, reads and writes that never block, and a wait that a thread's
// stop signal ends. Errors are errno values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/socket.h"

namespace tikora::platform {

using SerialHandle = int;  // -1 = none
inline constexpr SerialHandle kNoSerial = -1;

// The system's serial-line codes: parity 0 none, 1 odd, 2 even; stop bits 0 one,
// 1 one and a half, 2 two.
struct SerialLine {
  uint32_t baud = 9600;
  uint8_t dataBits = 8;
  uint8_t parity = 0;
  uint8_t stopBits = 0;
};

// Opens `path` for reading and writing, exclusively (a port that another program or
// another open of ours holds is refused with EBUSY), in raw mode with `line`. A baud
// rate the system has no speed for gives EINVAL. kNoSerial with *error on failure.
SerialHandle OpenSerialPort(const std::string& path, const SerialLine& line, int* error);
void CloseSerialPort(SerialHandle handle);

// Raises RTS, and DTR when asked. A line that has no modem lines (a pseudo-terminal)
// ignores the call. 0 or an errno value.
int RaiseModemLines(SerialHandle handle, bool dtr);

// The line settings the port has now (tcgetattr), for checks.
bool ReadSerialLine(SerialHandle handle, SerialLine* line);

// Waits until bytes can be read, `stop` is raised (may be null) or timeoutMs ends.
// A hung-up line counts as readable: the read then reports the failure.
WaitResult WaitSerial(SerialHandle handle, const StopSignal* stop, int timeoutMs);

// Reads what is there now: the count, 0 when nothing is waiting, -1 with *error set
// when the line failed (an unplugged adapter, a closed far end).
long ReadSerial(SerialHandle handle, void* data, size_t capacity, int* error);

// Writes all bytes, waiting at most timeoutMs while the line is full. Returns the
// number written, negated (0 when nothing went) when the write failed or timed out;
// *error tells why.
long WriteSerial(SerialHandle handle, const void* data, size_t length, int timeoutMs,
                 int* error);

}  // namespace tikora::platform
