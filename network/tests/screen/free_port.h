// A loopback port free now, for the listener of a workstation started next.
#pragma once

#include <cstdint>

#include "platform/socket.h"

namespace tikora::program {

inline uint16_t FreePort() {
  int error = 0;
  const platform::SocketHandle s = platform::ListenTcp(0, &error);
  const uint16_t port = platform::LocalPort(s);
  platform::CloseSocket(s);
  return port;
}

}  // namespace tikora::program
