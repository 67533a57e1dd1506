// What the benchmarks that run workstations as processes of their own share: loopback
// sockets for them and their bare baselines, and the rows two of them hold apart.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <algorithm>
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

// The settings lines that let a workstation open a competition of `competitors` (the
// program's table holds 1,200 unless told more, "Oletus" / "Maximi").
inline std::string CapacitySettings(int competitors) {
  return "[Oletus]\r\nMaximi=" + std::to_string(std::max(1200, competitors + 100)) + "\r\n";
}

// The competition the workstations start from, saved to `path`: `competitors` started
// competitors, 200 a class as in a mass event (20,000 in 100 classes): H21's bibs 1-200
// first, then N20's and further classes', each from 1. Nothing marked changed. The
// benchmarks' changes go to H21's 200. False when it could not be saved.
inline bool SaveStartingCompetition(const char* code, int competitors, const std::string& path) {
  constexpr int kPerClass = 200;
  const int classes = std::max(2, (competitors + kPerClass - 1) / kPerClass);
  Event().Reset(std::max(400, competitors + 100), std::max(16, classes + 4));
  Event().Header().seq = 2;
  FillField(Event().Header().code.data(), 6, code);
  for (int k = 1; k <= classes; ++k) {
    FillField(ClassAt(k).code.data(), 6, k == 1 ? "H21" : k == 2 ? "N20" : "K" + std::to_string(k));
    FillField(ClassAt(k).name.data(), 35, k == 1 ? "Miehet" : k == 2 ? "Naiset 20" : "Sarja " + std::to_string(k));
    ClassAt(k).seq = static_cast<decltype(ClassAt(k).seq)>(k);
  }
  for (int i = 0; i < competitors; ++i) {
    const int c = AddCompetitor(1 + i / kPerClass, i % kPerClass + 1, "Hiihtaja " + std::to_string(i), false);
    SetStartTime(c, 3600000, false, false);
  }
  Event().changedBitmap.ClearAll();
  for (int k = 0; k <= Event().ClassCount(); ++k) Event().classChangedBitmap.Clear(k);
  return SaveCompetitionFile(path) >= 0;
}

}  // namespace tikora::bench
