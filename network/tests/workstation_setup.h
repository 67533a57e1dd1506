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

#include <array>
#include <span>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/point_nodes.h"
#include "core/record_codec.h"
#include "core/result_computation.h"
#include "core/text_utils.h"
#include "core/xml_records.h"
#include "registration/aux_classes.h"
#include "network/change_distribution.h"
#include "network/connection_threads.h"
#include "network/event_output.h"
#include "network/peer_tables.h"
#include "platform/socket.h"
#include "platform/window/window.h"

namespace tikora::testing {

// The main window. The network is reset and waits for its roles to be started.
// `observe` (optional) sees every message of the main window first.
inline platform::Hwnd SetUpWorkstation(int competitors, int last,
                                       std::function<void(uint32_t, platform::WParam)> observe = {}) {
  Event().Reset(competitors, 8);
  Event().Header().seq = 2;
  FillField(ClassAt(1).code.data(), 6, "H21");
  FillField(ClassAt(2).code.data(), 6, "N20");
  TakeAllAsKnown();  // every workstation starts from this competition
  platform::WindowDescription description;
  description.text = "Tikora";
  description.proc = [observe](platform::Hwnd h, uint32_t m, platform::WParam w, platform::LParam l) -> platform::LResult {
    if (observe) observe(m, w);
    if (m == platform::WM_COMMAND && platform::LowWord(w) == CmdNetMessage) DistributeNetMessage(w, l);
    if (m == MsgPeerSocketEvent) OnPeerSocketEvent(w, l);
    if (m == MsgNetNotice) OnNetNotice(w, l);
    return platform::DefWindowProc(h, m, w, l);
  };
  const platform::Hwnd main = platform::CreateWindowFrom(description);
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

// Starts the send peers' connects and pumps until each has its outcome.
inline int ConnectSendPeersAndWait(platform::Hwnd main) {
  const int bound = ConnectSendPeers(main);
  PumpUntil([] { return !AnySendPeerConnecting(); });
  return bound;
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

// A competition worth copying: four classes and an auxiliary class, `competitors`
// competitors with clubs and finish times, memberships of the auxiliary class, and split
// points with times in two classes. The XML records carry the fields compared below,
// unless `chooseFields` is false (the settings file's choice stays).
inline void PopulateCompetition(int competitors, bool chooseFields = true) {
  FillField(Event().Header().code.data(), 6, "PM26");
  FillField(Event().Header().name.data(), 35, "Piirinmestaruushiihdot");
  FillField(ClassAt(1).name.data(), 35, "Miehet");
  FillField(ClassAt(2).name.data(), 35, "Naiset 20");
  CreateClass(-1, "H40", 0);
  CreateClass(-1, "D35", 0);
  const int aux = CreateClass(-1, "YL", 0);
  ClassAt(aux).flags[0] = static_cast<uint8_t>((ClassAt(aux).flags[0] & ~kClassKindMask) | (kKindAuxiliary << 3));
  for (int i = 0; i < competitors; ++i) {
    const int cls = 1 + i % 4;
    const std::string name = "Hiihtaja " + std::to_string(i) + (i % 5 == 0 ? " \xc4\xe4ri\xf6" : "");
    const int index = AddCompetitor(cls, 100 + i, name, false);
    if (index < 0) continue;
    FillField(CompetitorAt(index).club.data(), 36, "Seura " + std::to_string(i % 17));
    if (i % 3 != 0) SetFinishTime(index, 3600000 + i * 731, false);
    if (i % 7 == 0) AddAuxClassMember(aux, index);
  }
  for (int cls : {1, 3}) {
    for (float key : {2.5f, 5.0f}) {
      SetClassPointNode(cls, key, 0, 'A', 'V', 'G');
      SetClassPointNode(cls, key, 0, 'V', 'V', 'G');
    }
    for (int j = 0; j < Event().CompetitorCount(); ++j) {
      if (CompetitorAt(j).classIndex != cls || j % 2 != 0) continue;
      // Whole tenths: the records carry split times to a tenth.
      SetPointNode(true, j, 2.5f, static_cast<uint32_t>(3700000 + j * 130), 'V');
      SetPointNode(true, j, 5.0f, static_cast<uint32_t>(3800000 + j * 170), 'V');
    }
  }
  if (!chooseFields) return;
  XmlFields().fields.reset();
  for (int code : {65, 66, 69, 79, 97, 98, 99, 102, 104, 109}) XmlFields().fields.set(static_cast<size_t>(code));
}

// The class record's bytes as the file holds them, hex, but what a workstation keeps or
// counts for itself (window handles, list handles, the count of athletes, the latest
// start): what two workstations must hold alike.
inline std::string TravellingClassBytes(ClassRecord c) {
  c.word0 = 0;
  c.followWindow = 0;
  c.followColours = {};
  c.followBrush = 0;
  c.followFont = 0;
  c.pointList = kNoNode;
  c.auxMembers = 0;
  c.athletes = 0;
  c.latestStart = 0;
  uint8_t bytes[kClassRecordSize];
  EncodeClassRecord(c, bytes);
  std::string out;
  for (uint8_t b : bytes) {
    char two[3];
    snprintf(two, sizeof two, "%02x", b);
    out += two;
  }
  return out;
}

// Every competitor's record as the competition file holds it, in hex, one '|' after
// each: what a copy must hold byte for byte.
inline std::string DescribeRecords() {
  std::string hex;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    uint8_t record[kCompetitorSize];
    EncodeCompetitor(CompetitorAt(i), record);
    for (const uint8_t byte : record) {
      static const char kDigits[] = "0123456789abcdef";
      hex += kDigits[byte >> 4];
      hex += kDigits[byte & 15];
    }
    hex += '|';
  }
  return hex;
}

// Everything the copy carries, one line per class, competitor, membership and point, in
// a fixed order.
inline std::string DescribeCompetition() {
  auto field = [](const char* data, int width) {
    char text[48];
    return std::string(text, static_cast<size_t>(CopyField(text, data, width)));
  };
  std::vector<std::string> rows;
  std::array<float, 64> keys{};
  auto points = [&](bool ofCompetitor, int index, int cls, const std::string& prefix) {
    const int n = GetClassPointDistances(cls, std::span<float, 64>(keys), 0);
    for (int i = 0; i < n; ++i) {
      uint8_t kind = 0, channel = 0;
      uint16_t reader = 0;
      const float key = keys[static_cast<size_t>(i)];
      const int32_t value = GetPointNodeAt(ofCompetitor, index, key, &kind, &reader, &channel);
      if (kind == 0) continue;
      char text[64];
      snprintf(text, sizeof text, "/%.3f/%c/%d", static_cast<double>(key), kind, value);
      rows.push_back(prefix + text);
    }
  };
  const CompetitionHeader& header = Event().Header();
  rows.push_back("H" + field(header.code.data(), 6) + "/" + field(header.name.data(), 35));
  for (int cls = 1; cls <= Event().ClassCount(); ++cls) {
    const ClassRecord& k = ClassAt(cls);
    const std::string code = field(k.code.data(), 6);
    rows.push_back("C" + code + "/" + field(k.name.data(), 35) + "/" + std::to_string(ClassKindOf(k)));
    points(false, cls, cls, "P" + code);
  }
  for (int j = 0; j < Event().CompetitorCount(); ++j) {
    const Competitor& c = CompetitorAt(j);
    const std::string code = field(ClassAt(c.classIndex).code.data(), 6);
    char bib[8];
    snprintf(bib, sizeof bib, "%05d", c.bib);
    rows.push_back("K" + code + "/" + bib + "/" + field(c.name.data(), 32) + "/" + field(c.club.data(), 36) + "/" +
                   std::to_string(c.finishTime) + "/" + std::to_string(c.flags));
    for (int aux = 1; aux <= Event().ClassCount(); ++aux) {
      if (IsAuxClassMember(aux, j)) rows.push_back("M" + field(ClassAt(aux).code.data(), 6) + "/" + code + "/" + bib);
    }
    points(true, j, c.classIndex, "S" + code + "/" + bib);
  }
  std::sort(rows.begin(), rows.end());
  std::string out = "competition " + std::to_string(Event().ClassCount()) + " " +
                    std::to_string(Event().CompetitorCount());
  for (const std::string& row : rows) out += "|" + row;
  return out;
}

}  // namespace tikora::testing
