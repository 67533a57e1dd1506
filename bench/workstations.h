// What the benchmarks that run workstations as processes of their own share: loopback
// sockets for them and their bare baselines, and the rows two of them hold apart.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <set>
#include <sstream>
#include <string>

namespace tikora::bench {

// A socket bound to a free port of the loopback; `address` tells where.
inline int BoundLoopbackSocket(sockaddr_in* address) {
  const int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  *address = sockaddr_in{};
  address->sin_family = AF_INET;
  address->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof *address;
  bind(s, reinterpret_cast<sockaddr*>(address), sizeof *address);
  getsockname(s, reinterpret_cast<sockaddr*>(address), &length);
  return s;
}

// A port free now on the loopback, for a listener of a workstation to come.
inline uint16_t FreePort() {
  sockaddr_in address;
  close(BoundLoopbackSocket(&address));
  return ntohs(address.sin_port);
}

// The rows (competitors, classes) of two described competitions that only one holds.
inline double UnequalRows(const std::string& a, const std::string& b) {
  const auto rows = [](const std::string& text) {
    std::set<std::string> out;
    std::stringstream in(text);
    for (std::string row; std::getline(in, row, '|');) out.insert(row);
    return out;
  };
  const std::set<std::string> ra = rows(a), rb = rows(b);
  double only = 0;
  for (const std::string& row : ra) only += !rb.count(row);
  for (const std::string& row : rb) only += !ra.count(row);
  return only;
}

}  // namespace tikora::bench
