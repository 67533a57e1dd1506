// What every workstation of the network tests starts with, in this process or in one
// of its own: the competition (classes H21 and N20), the main window that distributes
// blocks and shows the network's boxes, the network tables with the listener on any free
// port and outgoing connections from 127.0.0.<last>; and a line that tells their data.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "network/change_distribution.h"
#include "network/connection_threads.h"
#include "network/event_output.h"
#include "network/peer_tables.h"
#include "platform/socket.h"
#include "platform/window/window.h"

namespace tikora::testing {

// The main window. The network is reset and waits for its roles to be started.
inline platform::Hwnd SetUpWorkstation(int competitors, int last) {
  Event().Reset(competitors, 8);
  Event().Header().seq = 2;
  FillField(ClassAt(1).code.data(), 6, "H21");
  FillField(ClassAt(2).code.data(), 6, "N20");
  platform::WindowSpec spec;
  spec.text = "Tikora";
  spec.proc = [](platform::Hwnd h, uint32_t m, platform::WParam w, platform::LParam l) -> platform::LResult {
    if (m == platform::WM_COMMAND && platform::LowWord(w) == CmdNetMessage) DistributeNetMessage(w, l);
    if (m == MsgPeerSocketEvent) OnPeerSocketEvent(w, l);
    if (m == MsgNetNotice) OnNetNotice(w, l);
    return platform::DefWindowProc(h, m, w, l);
  };
  const platform::Hwnd main = platform::CreateWindowFrom(spec);
  NetworkState& net = Network();
  net.Reset();
  EventOutput().Reset();
  net.mainWindow = main;
  net.initResult = 0;
  net.settings.port = 0;
  platform::ParseIPv4("127.0.0." + std::to_string(last), &net.bindAddress);
  return main;
}

// Pumps the queue until `done`; the bound only guards against a hung test.
inline bool PumpUntil(const std::function<bool()>& done) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < end) {
    platform::PumpMessages();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

inline std::string DescribeCompetitors() {
  std::vector<std::string> rows;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    char name[40];
    const int n = CopyField(name, c.name.data(), 32);
    char key[16];
    snprintf(key, sizeof key, "%03d%05d", c.classIndex, c.bib);
    rows.push_back(std::string(key) + std::to_string(c.classIndex) + "/" + std::to_string(c.bib) +
                   "/" + std::string(name, static_cast<size_t>(n)) + "/" + std::to_string(c.finishTime));
  }
  std::sort(rows.begin(), rows.end());
  std::string out = "state " + std::to_string(rows.size());
  for (const std::string& row : rows) out += "|" + row.substr(8);
  return out;
}

}  // namespace tikora::testing
