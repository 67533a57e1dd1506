// Several workstations on 127.0.0.1, each with its own data: this test process is
// workstation A (127.0.0.1), the others run as processes of their own. The fault tests
// put a proxy that cuts, splits, delays and resets between a sender and A.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/result_computation.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "core/xml_records.h"
#include "network/change_distribution.h"
#include "network/connection_threads.h"
#include "network/event_apply.h"
#include "network/event_output.h"
#include "network/message_block.h"
#include "network/peer_outbox.h"
#include "network/peer_tables.h"
#include "network/tests/fault_proxy.h"
#include "network/tests/loopback.h"
#include "network/tests/workstation_process.h"
#include "network/tests/workstation_setup.h"
#include "platform/files.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/message_box.h"
#include "platform/window/tests/window_test_support.h"

namespace tikora {
namespace {

using platform::SocketHandle;
using testing::DescribeCompetitors;
using testing::ConnectSendPeersAndWait;
using testing::LoopbackAddress;
using testing::PumpUntil;
using testing::WorkstationProcess;

std::string Block(const std::string& body, int sequence = 0) {
  return FormatBlockHeader(static_cast<int>(body.size()), sequence, false) + body;
}

class ReplicationTest : public platform::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetWorkFolder(temp_.path().string());
    EventApply().Reset();
    main_ = testing::SetUpWorkstation(2000, 1);
    NetworkState& net = Network();
    net.applyReceivedBlock = [this](std::string& body) {
      applied.push_back(body);
      ApplyReceivedBlock(body);
    };
    EventOutput().observer = [this](const AnnouncedEvent& e) { announced.push_back(e.record); };
  }

  void TearDown() override {
    Network().Reset();
    EventOutput().Reset();
    SetWorkFolder("");
    WindowTest::TearDown();
  }

  bool RowsIdle() {
    for (const ReceivePeer& r : Network().receivePeers)
      if (r.running) return false;
    return platform::PendingMessages() == 0;
  }

  std::unique_ptr<WorkstationProcess> Start(int last) {
    auto w = std::make_unique<WorkstationProcess>(temp_.path().string(), last);
    EXPECT_TRUE(w->running());
    return w;
  }
  static uint16_t Listen(WorkstationProcess& w) {
    const uint16_t port = w.Listen();
    EXPECT_NE(port, 0);
    return port;
  }
  void AddSendPeer(int row, int last, uint16_t port, bool all) {
    SendPeer& p = Network().sendPeers[static_cast<size_t>(row)];
    p.address = LoopbackAddress(last);
    p.port = port;
    p.all = all ? 1 : 0;
    p.blocksSent = 0;
  }
  // Waits until the workstation's data is A's.
  std::string SameAsHere(WorkstationProcess& w) {
    const std::string here = DescribeCompetitors();
    return w.CommandUntil("state", [&](const std::string& r) {
      platform::PumpMessages();
      return r == DescribeCompetitors();
    }) == DescribeCompetitors() ? here : "";
  }
  void Finish(int cls, int bib, int32_t time) {
    const int index = FindCompetitorByClassBib(cls, bib);
    ASSERT_GE(index, 0);
    SetFinishTime(index, time, false);
    RecomputeCompetitor(index);
    FindChanges();  // as the window thread does after a command
  }

  testing::TempDir temp_;
  platform::Hwnd main_ = 0;
  std::vector<std::string> applied;
  std::vector<std::string> announced;
};

// The records of `log` (split at '|', the reply word first) in order.
std::vector<std::string> Records(const std::string& reply) {
  std::vector<std::string> out;
  size_t at = reply.find('|');
  while (at != std::string::npos) {
    const size_t next = reply.find('|', at + 1);
    out.push_back(reply.substr(at + 1, next == std::string::npos ? std::string::npos : next - at - 1));
    at = next;
  }
  return out;
}

bool IsSubsequence(const std::vector<std::string>& part, const std::vector<std::string>& whole) {
  size_t i = 0;
  for (const std::string& w : whole)
    if (i < part.size() && w == part[i]) ++i;
  return i == part.size();
}

TEST_F(ReplicationTest, TwoWayPairRegisteringEndsEqualWithQuietWires) {
  auto b = Start(2);
  ASSERT_EQ(StartReceiving(main_), 0);
  AddSendPeer(0, 2, Listen(*b), true);
  EXPECT_EQ(b->Command("peer 0 1 " + std::to_string(Network().listener.port) + " 1"), "ok");
  Network().sendBound = ConnectSendPeersAndWait(main_);
  EXPECT_EQ(b->Command("connect"), "bound 1");

  EXPECT_GE(AddCompetitor(1, 12, "Virtanen Matti", false), 0);
  FindChanges();
  EXPECT_EQ(b->Command("add 2 14 Nieminen Liisa").rfind("index ", 0), 0u);
  ASSERT_TRUE(PumpUntil([&] { return Event().CompetitorCount() == 2; }));
  ASSERT_NE(SameAsHere(*b), "");
  // Each creation reached the other side as its records (the name, the whole record, the
  // status, then its class, which the receiver recounts as it applies them), a received
  // change is not sent back, and nothing went round again: A's finish is its fifth
  // block, B sent four.
  Finish(1, 12, 3712345);
  ASSERT_NE(SameAsHere(*b), "");
  ASSERT_TRUE(PumpUntil([&] { return applied.size() == 4; }));
  EXPECT_EQ(b->CommandUntil("count", [](const std::string& r) { return r == "count 5 4"; }), "count 5 4");
  ASSERT_TRUE(PumpUntil([] { return PendingBlockCount(0) == 0; }));
  EXPECT_EQ(Network().sendPeers[0].blocksSent, 5);
  EXPECT_EQ(applied.size(), 4u);
  EXPECT_EQ(b->Command("count"), "count 5 4");
  EXPECT_EQ(Event().CompetitorCount(), 2);
}

TEST_F(ReplicationTest, ThreeWorkstationsSeeEveryChangeInOrder) {
  // A is the hub: it passes B's changes on to C and C's to B.
  auto b = Start(2);
  auto c = Start(3);
  ASSERT_EQ(StartReceiving(main_), 0);
  const std::string hub = std::to_string(Network().listener.port);
  AddSendPeer(0, 2, Listen(*b), true);
  AddSendPeer(1, 3, Listen(*c), true);
  for (auto* w : {b.get(), c.get()}) {
    EXPECT_EQ(w->Command("peer 0 1 " + hub + " 0"), "ok");
    EXPECT_EQ(w->Command("connect"), "bound 1");
  }
  Network().sendBound = ConnectSendPeersAndWait(main_);
  EventOutputMask() |= kNetworkOutputBit;

  AddCompetitor(1, 12, "Virtanen Matti", false);
  FindChanges();
  AddCompetitor(1, 15, "Koski Antti", false);
  for (int i = 0; i < 10; ++i) Finish(1, i % 2 ? 15 : 12, 3700000 + i * 100);
  ASSERT_TRUE(PumpUntil([] { return platform::PendingMessages() == 0; }));
  ASSERT_NE(SameAsHere(*b), "");
  ASSERT_NE(SameAsHere(*c), "");
  for (auto* w : {b.get(), c.get()}) {
    EXPECT_TRUE(IsSubsequence(announced, Records(w->Command("applied")))) << "in A's order";
  }

  EXPECT_EQ(b->Command("finish 1 15 3800000"), "ok");
  ASSERT_TRUE(PumpUntil([&] { return CompetitorAt(1).finishTime == 3800000; }));
  EXPECT_EQ(c->Command("add 2 20 Laine Kaisa").rfind("index ", 0), 0u);
  ASSERT_TRUE(PumpUntil([&] { return Event().CompetitorCount() == 3; }));
  ASSERT_NE(SameAsHere(*b), "");
  ASSERT_NE(SameAsHere(*c), "");
  EXPECT_EQ(CompetitorAt(1).finishTime, 3800000);
}

TEST_F(ReplicationTest, KilledPeerIsReportedAndTheOthersGoOn) {
  auto b = Start(2);
  auto c = Start(3);
  Network().settings.monitor = true;
  ASSERT_EQ(StartReceiving(main_), 0);
  const std::string hub = std::to_string(Network().listener.port);
  AddSendPeer(0, 2, Listen(*b), false);
  AddSendPeer(1, 3, Listen(*c), false);
  for (auto* w : {b.get(), c.get()}) {
    EXPECT_EQ(w->Command("peer 0 1 " + hub + " 0"), "ok");
    EXPECT_EQ(w->Command("connect"), "bound 1");
  }
  // Which boxes come depends on when the connects and the kill are seen.
  expectFailures = true;
  Network().sendBound = ConnectSendPeersAndWait(main_);
  EventOutputMask() |= kNetworkOutputBit;

  AddCompetitor(1, 12, "Virtanen Matti", false);
  FindChanges();
  for (int i = 0; i < 20; ++i) {
    if (i == 10) b->Kill();
    Finish(1, 12, 3700000 + i);
    platform::PumpMessages();
  }
  EXPECT_EQ(c->Command("add 2 14 Nieminen Liisa").rfind("index ", 0), 0u);
  ASSERT_TRUE(PumpUntil([&] { return Event().CompetitorCount() == 2; }));
  ASSERT_NE(SameAsHere(*c), "");
  ASSERT_TRUE(PumpUntil([] { return Network().sendPeers[0].socket == platform::kNoSocket; }));
  bool sendingSide = false, receivingSide = false;
  PumpUntil([&] {
    // A send that fails is told quietly (log and status bar); a connection seen closed
    // first is told by the monitor's box.
    std::string log;
    platform::ReadWholeFile(WorkFilePath("Tikora.log"), &log);
    sendingSide |= log.find("Verkkoyhteys poikki") != std::string::npos;
    for (const auto& box : platform::ShownMessageBoxes()) {
      sendingSide |= box.caption == "Tikora-yhteys suljettu" || box.caption == "Tikora-yhteys katkaistu";
      receivingSide |= box.text.rfind("L\xE4hett\xE4j\xE4 ", 0) == 0 &&
                       box.text.find("lopettaa, IP=127.0.0.2,") != std::string::npos;
    }
    return sendingSide && receivingSide;
  });
  EXPECT_TRUE(sendingSide) << "the lost send peer is reported";
  EXPECT_TRUE(receivingSide) << "the lost sender is reported";
  EXPECT_NE(Network().sendPeers[1].socket, platform::kNoSocket);
}

// Streams through the proxy into A: only whole blocks change A's data.
TEST_F(ReplicationTest, FaultsOnTheWireChangeNothingPartially) {
  const std::string create12 = Block("UH21   0012 NVirtanen Matti");
  const std::string finish12 = Block("LH21   0012 10.18.43,45");
  const std::string create14 = Block("UH21   0014 NNieminen Pekka");
  std::string fifty;
  std::string fiftyState = "state 50";
  for (int i = 1; i <= 50; ++i) {
    char body[40];
    snprintf(body, sizeof body, "UN20   %04d NHiihtaja %d", 100 + i, i);
    fifty += Block(body, i);
    fiftyState += "|2/" + std::to_string(100 + i) + "/Hiihtaja " + std::to_string(i) + "/0";
  }
  // A competitor record as XML, padded out past the 1024 bytes a block once had to fit.
  std::string xml;
  {
    AddCompetitor(1, 16, "Pitk\xE4 Tietue", false);
    XmlFieldSet fields;
    AddXmlFieldCodes("a b c e f", &fields);  // the bib and the default fields
    BuildCompetitorXml(0, &xml, fields);
    DeleteCompetitor(0, true);
    const size_t inner = xml.find('>') + 1;
    xml.insert(inner, 3000 - xml.size(), '\n');
  }
  ASSERT_EQ(xml.size(), 3000u);
  const std::string withXml = "state 1|1/16/Pitk\xE4 Tietue/3712345";

  struct Case {
    const char* name;
    std::string stream;
    testing::ProxyPlan plan;
    std::string expected;
    bool refused;  // A closes the connection itself
  };
  const Case cases[] = {
      {"cut mid-body", create12 + finish12, {0, 0, static_cast<long>(create12.size() + 15), false},
       "state 1|1/12/Virtanen Matti/0", false},
      {"reset mid-body", create12 + finish12, {0, 0, static_cast<long>(create12.size() + 15), true},
       "state 1|1/12/Virtanen Matti/0", false},
      {"fifty, split and delayed, then a close", fifty, {7, 1, -1, false}, fiftyState, false},
      {"long XML, then a finish", Block(xml) + Block("LH21   0016 10.18.43,45"), {1000, 0, -1, false},
       withXml, false},
      {"garbage header", create12 + "garbage!!!" + create14, {}, "state 1|1/12/Virtanen Matti/0", true},
      {"the same blocks twice", create12 + finish12 + create12 + finish12, {5, 0, -1, false},
       "state 1|1/12/Virtanen Matti/3712345", false},
  };
  ASSERT_EQ(StartReceiving(main_), 0);
  for (const Case& c : cases) {
    while (Event().CompetitorCount() > 0) DeleteCompetitor(0, true);
    testing::FaultProxy proxy(Network().listener.port, 2, c.plan);
    int error = 0;
    SocketHandle sender = platform::ConnectTcp(LoopbackAddress(), proxy.port(), 5000, &error);
    ASSERT_NE(sender, platform::kNoSocket) << c.name;
    testing::SendRaw(sender, c.stream);
    if (c.refused) {
      EXPECT_TRUE(testing::SeesClose(sender)) << c.name;
    }
    platform::CloseSocket(sender);
    // Once the whole blocks are in, what is left of the stream must change nothing.
    ASSERT_TRUE(PumpUntil([&] { return DescribeCompetitors() == c.expected && RowsIdle(); })) << c.name;
    platform::PumpMessages();
    EXPECT_EQ(DescribeCompetitors(), c.expected) << c.name;
  }
}

}  // namespace
}  // namespace tikora
