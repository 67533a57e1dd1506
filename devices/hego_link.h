// The serial link to a start clock (models 0 "EMIT, esd2", 1 "Hego, uusi malli (2005)",
// 2 "Hego, vanha malli"): opening its port, the reader thread that turns the clock's
// replies into commands for the programming dialog, the Hego check character and slow
// writes; and the Hego clock as a timing device on a port (device 132).
#pragma once

#include <string>
#include <string_view>

#include "platform/serial_port.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int CmdHegoAck = 4871;      // lParam 6: the clock acknowledged
inline constexpr int CmdHegoFrame = 4872;    // esd2 message, length in the high word
inline constexpr int CmdHegoReply = 3843;    // a reply line (heap string)
inline constexpr int CmdHegoSilent = 3863;   // nothing from the clock for "Timeout" ms

// The command with its check character (0x80 minus the byte sum, +0x80 below 0x20) and CR.
std::string AppendHegoChecksum(std::string_view command);
// One byte at a time with "waitfactor" ms after each; a failed byte is tried again, six
// failures end the write. The bytes written.
long WriteHegoSlowly(platform::SerialHandle port, std::string_view bytes);

// Opens the clock's port ("baud=9600 ..." or "baud=115200 ...") and starts the reader
// that posts to `dialog`: lines for the Hego models, STX/ETX frames for esd2. The port
// handle, or -1 after the error box.
platform::SerialHandle OpenHegoPortLines(const std::string& lineText, int comNumber, platform::Hwnd dialog);
platform::SerialHandle OpenHegoPortFrames(const std::string& lineText, int comNumber, platform::Hwnd dialog);
// Stops the reader and closes the port. -1.
int CloseHegoPort();

}  // namespace tikora
