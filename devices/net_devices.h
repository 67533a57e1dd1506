// Timing devices behind serial-port servers on the network ([Network] "Ser_IP_%d"):
// one thread per listed device by its type, and the text tag readers (type 159) whose
// lines carry tag identifiers. Started at start-up when the role "SerPolling" is on.
#pragma once

#include <atomic>
#include <string>

#include "core/time_value.h"
#include "platform/socket.h"
#include "network/peer_tables.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kNetDeviceTagReader = 159;

// Reads [Kello] "Offset", "Limit" and "Filter", then starts every entry that is to be
// started and not connected. The number started.
int StartNetDevices(platform::Hwnd window);
// Starts the thread of one entry: 0 running; -1 no shutdown signal; -2 no thread (an
// unsupported type, after "Ei ole vielä toteutettu"); -3 not running after its start;
// -4 another entry already reads the same address and port (told in a box).
int StartNetDeviceThread(int index);
// The connection of an entry's thread: as ConnectToAddress, but the entry's stop signal
// ends the wait for a server that does not answer.
platform::SocketHandle ConnectNetDevice(const NetDeviceEntry& entry, const ConnectNotice& notice);

// The entry's socket as its device thread last set it (kNoSocket while not connected).
inline platform::SocketHandle NetDeviceSocket(NetDeviceEntry& entry) {
  return std::atomic_ref<platform::SocketHandle>(entry.socket).load();
}
// Raises the entry's stop signal and joins its thread, which ends at once.
void StopNetDeviceThread(int index);
// The socket of the first connected entry of the type (-1 none); `count` how many.
platform::SocketHandle FindNetDeviceByType(int type, int* count);

// A text tag reader's [Tagilukija] value: channel letter, optional 1-based position and
// length of the tag in a line ("K,5,12"; default "E", 1, 8).
struct TagLineFormat {
  char channel = 'E';
  size_t position = 0;  // 0-based
  size_t length = 8;
};
TagLineFormat ParseTagLineFormat(const std::string& value);

// The start-up role: with [Network] "SerPolling" on, the serial-server devices start
// and the operator is told ("Käynnistetty", "SerialServer") once the start-up has
// opened the competition (ShowStartedNotices). The number started.
int StartSerialServerRole(platform::Hwnd mainWindow);

}  // namespace tikora
