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

#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/result_computation.h"
#include "core/text_utils.h"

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

// The competition the workstations start from, saved to `path`: H21 of `competitors`,
// all started, and N20, nothing marked changed. False when it could not be saved.
inline bool SaveStartingCompetition(const char* code, int competitors, const std::string& path) {
  Event().Reset(400, 16);
  Event().Header().seq = 2;
  FillField(Event().Header().code.data(), 6, code);
  FillField(ClassAt(1).code.data(), 6, "H21");
  FillField(ClassAt(1).name.data(), 35, "Miehet");
  FillField(ClassAt(2).code.data(), 6, "N20");
  FillField(ClassAt(2).name.data(), 35, "Naiset 20");
  ClassAt(1).seq = 1;
  ClassAt(2).seq = 2;
  for (int i = 0; i < competitors; ++i) {
    const int c = AddCompetitor(1, i + 1, "Hiihtaja " + std::to_string(i), false);
    SetStartTime(c, 3600000, false, false);
  }
  Event().changedBitmap.ClearAll();
  for (int k = 0; k <= Event().ClassCount(); ++k) Event().classChangedBitmap.Clear(k);
  return SaveCompetitionFile(path) >= 0;
}

}  // namespace tikora::bench
