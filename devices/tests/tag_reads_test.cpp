// Tag reads to times: text tag readers behind a serial-port server on a loopback socket,
// tag reader packets, the channel letters that make a read a start, finish, lap or split,
// double reads of two-tag athletes, and the Timy that the "SerPolling" role starts.
#include "devices/tag_reads.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "core/class_table.h"
#include "core/found_changes.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/result_computation.h"
#include "devices/emit_options.h"
#include "devices/gui_relay.h"
#include "devices/net_devices.h"
#include "devices/tests/device_test_support.h"
#include "services/settings.h"
#include "services/time_list.h"
#include "network/peer_tables.h"
#include "platform/window/headless.h"

namespace tikora::testing {
namespace {

using platform::SocketHandle;

class TagReadsTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    Event().Reset();
    Times().Reset();
    StartupSettings().Reset();
    EmitOptions().Reset();
    FreeTagReads();
    Network().Reset();
    PrepareGuiRelay();
    StartupSettings().finishSources = "F";
    StartupSettings().splitSources = "V";
    StartupSettings().lapSources = "K";
    StartupSettings().startGateSource = 'S';
    men_ = CreateClass(0, "H21", 0);
    for (int bib : {11, 12, 13}) {
      const int i = AddCompetitor(men_, bib, "Hiihtaja " + std::to_string(bib), false);
      SetStartTime(i, T(10, 0, 0, 0), false, false);
      PackTagId(CompetitorAt(i).tag.data(), "1000" + std::to_string(bib), 8);
      PackTagId(CompetitorAt(i).tag2.data(), "2000" + std::to_string(bib), 8);
    }
  }
  void TearDown() override {
    Network().Reset();
    for (SocketHandle s : sockets_) platform::CloseSocket(s);
    DeviceTest::TearDown();
    FreeTagReads();
    Times().Reset();
    Event().Reset();
    EmitOptions().Reset();
    StartupSettings().Reset();
  }

  int RowsWithUse(int use) {
    int n = 0;
    for (TimeEntry* row = Times().head; row; row = row->next) n += row->InUse() && row->Use() == use;
    return n;
  }

  // A serial-port server on 127.0.0.1 for entry `index` of the given type.
  SocketHandle Server(int index, int type) {
    int error = 0;
    const SocketHandle listener = platform::ListenTcp(0, &error);
    sockets_.push_back(listener);
    char entry[64];
    std::snprintf(entry, sizeof entry, "127.0.0.1 :%u, %d, 1", platform::LocalPort(listener), type);
    platform::ProfileWriteString("Network", "Ser_IP_" + std::to_string(index + 1), entry, Ini());
    return listener;
  }
  SocketHandle Accept(SocketHandle listener) {
    EXPECT_EQ(platform::WaitSocket(listener, nullptr, 5000), platform::WaitResult::Ready);
    uint32_t from = 0;
    int error = 0;
    const SocketHandle s = platform::AcceptTcp(listener, &from, &error);
    sockets_.push_back(s);
    return s;
  }
  void Send(SocketHandle s, const std::string& bytes) {
    ASSERT_EQ(platform::SendAll(s, bytes.data(), bytes.size(), nullptr, 5000), 0);
  }

  int men_ = 0;
  std::vector<SocketHandle> sockets_;
};

TEST_F(TagReadsTest, SerPollingStartsATimyBehindASerialServer) {
  platform::ProfileWriteString("Network", "SerPolling", "1", Ini());
  const SocketHandle listener = Server(0, kDeviceTimy);
  std::thread accept([&] { Accept(listener); });
  EXPECT_EQ(StartSerialServerRole(main_), 1);
  accept.join();
  // Its notice waits for the start-up's end (once the competition is open).
  platform::ScriptMessageBox("K\xe4ynnistetty", "SerialServer", platform::IDOK);
  ShowStartedNotices(main_);
  Send(sockets_.back(), " 0012 C1  12:34:56.7890 00\r");
  ASSERT_TRUE(WaitForTimes(1));
  EXPECT_EQ(times[0], (PostedTime{MsgAddTime, '1', 0, T(12, 34, 56, 78)}));
  int count = 0;
  EXPECT_NE(FindNetDeviceByType(kDeviceTimy, &count), platform::kNoSocket);
  EXPECT_EQ(count, 1);
}

TEST_F(TagReadsTest, ASecondDeviceOnTheSameServerIsRefused) {
  // Two entries for one server: the second would read every time the server sends again.
  platform::ProfileWriteString("Network", "SerPolling", "1", Ini());
  const SocketHandle listener = Server(0, kDeviceTimy);
  const std::string port = std::to_string(platform::LocalPort(listener));
  platform::ProfileWriteString("Network", "Ser_IP_2", "127.0.0.1 :" + port + ", 139, 1", Ini());
  platform::ScriptMessageBox("Osoite 127.0.0.1:" + port + " on jo k\xe4yt\xf6ss\xe4: Alge, Timy",
                             "Sarjaporttiserverin kuuntelu", platform::IDOK);
  std::thread accept([&] { Accept(listener); });
  EXPECT_EQ(StartSerialServerRole(main_), 1);
  accept.join();
  // Its notice waits for the start-up's end (once the competition is open).
  platform::ScriptMessageBox("K\xe4ynnistetty", "SerialServer", platform::IDOK);
  ShowStartedNotices(main_);
  EXPECT_FALSE(Network().netDevices[1].thread.joinable()) << "the second never started";
  Send(sockets_.back(), " 0012 C1  12:34:56.7890 00\r");
  ASSERT_TRUE(WaitForTimes(1));
  for (int i = 0; i < 20; ++i) platform::PumpMessages();
  EXPECT_EQ(times.size(), 1u) << "one time, stored once";
  // Restarting the running entry itself is no clash; once it is stopped the other may read.
  std::thread again([&] { Accept(listener); });
  EXPECT_EQ(StartNetDeviceThread(0), 0);
  again.join();
  StopNetDeviceThread(0);
  std::thread other([&] { Accept(listener); });
  EXPECT_EQ(StartNetDeviceThread(1), 0);
  other.join();
}

TEST_F(TagReadsTest, WithoutSerPollingNothingStarts) { EXPECT_EQ(StartSerialServerRole(main_), 0); }

TEST_F(TagReadsTest, TextTagReaderLinesGoToTheirCarriers) {
  const SocketHandle listener = Server(2, kNetDeviceTagReader);
  platform::ProfileWriteString("Tagilukija", "127.0.0.1:" + std::to_string(platform::LocalPort(listener)), "K,5,6", Ini());
  InitNetwork();
  std::thread accept([&] { Accept(listener); });
  EXPECT_EQ(StartNetDevices(main_), 1);
  accept.join();
  // The tag is the six characters from the fifth on; short lines are dropped.
  Send(sockets_.back(), "abc\r\nxxxx100012yy\r\nxxxx999999\n");
  ASSERT_TRUE(WaitForTimes(2));
  const TimeValue now = GetClockTime(kPrecisionHundredths);
  EXPECT_EQ(times[0], (PostedTime{MsgAddCompetitorTime, 'K', 1, now}));
  EXPECT_EQ(times[1], (PostedTime{MsgAddTime, 'K', 0, now})) << "a tag nobody carries";
  EXPECT_TRUE(WaitFor([] { return Network().netDevices[2].polling == 2; }));
}

TEST(TagLineFormatTest, ChannelPositionAndLength) {
  const TagLineFormat k = ParseTagLineFormat("K,5,12");
  EXPECT_EQ(k.channel, 'K');
  EXPECT_EQ(k.position, 4u);
  EXPECT_EQ(k.length, 12u);
  const TagLineFormat e = ParseTagLineFormat("E");
  EXPECT_EQ(e.position, 0u);
  EXPECT_EQ(e.length, 8u);
}

TEST_F(TagReadsTest, AutomaticAssignmentByChannel) {
  EmitOptions().options = kTagAutoAssign;
  EXPECT_EQ(HandleReceivedTag(main_, "100011", T(10, 30, 0, 0), 'F'), 0);
  EXPECT_EQ(CompetitorAt(0).finishTime, T(10, 30, 0, 0));
  EXPECT_EQ(RowsWithUse(1), 1);
  EXPECT_EQ(HandleReceivedTag(main_, "200012", T(10, 1, 0, 0), 'S'), 0) << "the start gate";
  EXPECT_EQ(CompetitorAt(1).startTime, T(10, 1, 0, 0));
  EXPECT_EQ(RowsWithUse(2), 1);
  EXPECT_EQ(HandleReceivedTag(main_, "", T(10, 1, 0, 0), 'S'), -1);
  EXPECT_EQ(HandleReceivedTag(main_, "777777", T(10, 1, 0, 0), 'F'), 1);
}

TEST_F(TagReadsTest, SplitsByReaderChannelAndTimeWindow) {
  EmitOptions().options = kTagAutoAssign;
  SetClassPointNode(men_, 2.5f, 0, 'V', 'V', 'G');
  SetClassPointNode(men_, 5.0f, 0, 'V', 'V', 'G');
  // Upper limits: the first point until 20 minutes.
  SetClassPointNode(men_, 2.5f, 120000, 'V', 'V', 'G');
  EXPECT_EQ(HandleReceivedTag(main_, "100011", T(10, 10, 0, 0), 'V'), 0);
  uint32_t at = 0;
  EXPECT_EQ(GetCompetitorPointValue(CompetitorAt(0), 2.5f, 'V', &at), 0);
  EXPECT_EQ(at, static_cast<uint32_t>(T(10, 10, 0, 0)));
  // 30 minutes in: past the first point's limit, so the next point of the channel.
  EXPECT_EQ(HandleReceivedTag(main_, "100012", T(10, 30, 0, 0), 'V'), 0);
  EXPECT_NE(GetCompetitorPointValue(CompetitorAt(1), 2.5f, 'V', &at), 0);
  EXPECT_EQ(GetCompetitorPointValue(CompetitorAt(1), 5.0f, 'V', &at), 0);
  EXPECT_EQ(RowsWithUse(3), 2);
}

// A read that no split point takes is not lost: it comes to the operator as a time of
// its competitor; a point past the 64th of a class is found like any other.
TEST_F(TagReadsTest, SplitReadsThatNoPointTakesComeToTheOperator) {
  EmitOptions().options = kTagAutoAssign;
  StartupSettings().splitSources = "VW";
  // Points at 1..74 km, each taking reads until its kilometre in minutes; 70 on channel W.
  for (int k = 1; k <= 74; ++k)
    SetClassPointNode(men_, static_cast<float>(k), static_cast<uint32_t>(k * 6000), 'V', k == 70 ? 'W' : 'V', 'G');
  struct Case {
    const char* what;
    int competitor;
    const char* tag;
    TimeValue time;
    char channel;
    float point;  // the split stored, 0 none: the operator gets the read instead
  } cases[] = {
      {"within the first window", 0, "100011", T(10, 0, 30, 0), 'V', 1.0f},
      {"at the 70th point, beyond the first 64", 1, "100012", T(10, 30, 0, 0), 'W', 70.0f},
      {"later than every window of the channel", 2, "100013", T(12, 0, 0, 0), 'V', 0.0f},
      {"later than the one window of W", 0, "100011", T(12, 0, 0, 0), 'W', 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    times.clear();
    const int competitor = c.competitor;
    EXPECT_EQ(HandleReceivedTag(main_, c.tag, c.time, c.channel), 0);
    uint32_t at = 0;
    if (c.point > 0) {
      EXPECT_EQ(GetCompetitorPointValue(CompetitorAt(competitor), c.point, 'V', &at), 0);
      EXPECT_EQ(at, static_cast<uint32_t>(c.time));
      platform::PumpMessages();
      EXPECT_TRUE(times.empty());
    } else {
      ASSERT_TRUE(WaitForTimes(1));
      EXPECT_EQ(times[0], (PostedTime{MsgAddCompetitorTime, c.channel, competitor, c.time}));
    }
  }
  EXPECT_EQ(RowsWithUse(3), 2) << "a split row for each stored split";
}

// Lap tags read after the start, automatic assignment on, in a class of two laps whose
// laps take 4 to 8 minutes: a read is its competitor's next lap, measured from the lap
// before, and the read of the last lap is the finish. Each read is one row of its use,
// and none asks the operator anything.
TEST_F(TagReadsTest, LapReadsAfterTheStartAreTheLapsAndTheLastLapTheFinish) {
  EmitOptions().options = kTagAutoAssign;
  SetLapTimeLimits(men_, 4 * 6000, 8 * 6000, 2);
  const size_t boxes = platform::ShownMessageBoxes().size();
  struct Read {
    const char* what;
    const char* tag;
    TimeValue time;
    int competitor;
    int laps;           // the competitor's laps after the read
    TimeValue finish;   // his finish after it, 0 none
    int use;            // the read's row
  } reads[] = {
      {"the first lap of 11", "100011", T(10, 5, 0, 0), 0, 1, 0, kUseLap},
      {"the first lap of 12 by his second tag", "200012", T(10, 7, 30, 0), 1, 1, 0, kUseLap},
      {"the last lap of 11, 6 minutes after his first", "100011", T(10, 11, 0, 0), 0, 2, T(10, 11, 0, 0), kUseFinish},
      {"the last lap of 12", "100012", T(10, 15, 0, 50), 1, 2, T(10, 15, 0, 50), kUseFinish},
  };
  int rows = 0;
  for (const Read& r : reads) {
    SCOPED_TRACE(r.what);
    EXPECT_EQ(HandleReceivedTag(main_, r.tag, r.time, 'K'), 0);
    const Competitor& c = CompetitorAt(r.competitor);
    EXPECT_EQ(c.rounds, r.laps);
    uint32_t at = 0;
    EXPECT_EQ(GetCompetitorPointValue(c, static_cast<float>(-r.laps), 'C', &at), 0);
    EXPECT_EQ(at, static_cast<uint32_t>(r.time)) << "the lap's passing";
    EXPECT_EQ(c.finishTime, r.finish);
    EXPECT_EQ(RowsWithUse(kUseLap) + RowsWithUse(kUseFinish), ++rows) << "one row for the read";
    const TimeEntry* row = Times().head;
    while (row && !(row->InUse() && row->time == r.time)) row = row->next;
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->competitor, r.competitor);
    EXPECT_EQ(row->Use(), r.use);
    EXPECT_EQ(row->source, 'K');
  }
  EXPECT_EQ(RowsWithUse(kUseLap), 2);
  EXPECT_EQ(RowsWithUse(kUseFinish), 2);
  EXPECT_EQ(CompetitorAt(2).rounds, 0) << "13 read nothing";
  platform::PumpMessages();
  EXPECT_TRUE(times.empty()) << "no read went back to the operator";
  EXPECT_EQ(platform::ShownMessageBoxes().size(), boxes) << platform::ShownMessageBoxes().back().text;
}

// Athletes with two tags on the lap channel, in a class of three laps: a tag not read at
// one passing is read at the next one as a passing of its own, and the other tag a moment
// after the first is the same passing, never a lap of its own.
TEST_F(TagReadsTest, TwoTagLapsWhereOneTagWentUnread) {
  EmitOptions().options = kTagAutoAssign | kTagTwoPerAthlete;
  CreateTagReads(10);
  SetLapTimeLimits(men_, 4 * 6000, 8 * 6000, 3);
  const size_t boxes = platform::ShownMessageBoxes().size();
  struct Read {
    const char* what;
    const char* tag;
    TimeValue time;
    int competitor;
    int laps;           // the competitor's laps after the read
    TimeValue passing;  // the last lap's passing
  } reads[] = {
      {"11's first lap, his second tag unread", "100011", T(10, 5, 0, 0), 0, 1, T(10, 5, 0, 0)},
      {"11's second lap read by the tag missed before", "200011", T(10, 11, 0, 0), 0, 2, T(10, 11, 0, 0)},
      {"11's last lap", "100011", T(10, 17, 0, 0), 0, 3, T(10, 17, 0, 0)},
      {"11's other tag a moment later", "200011", T(10, 17, 0, 50), 0, 3, T(10, 17, 0, 0)},
      {"12's first lap, his second tag unread", "100012", T(10, 5, 0, 0), 1, 1, T(10, 5, 0, 0)},
      {"12's second lap by the same tag", "100012", T(10, 11, 0, 0), 1, 2, T(10, 11, 0, 0)},
      {"12's other tag a moment later", "200012", T(10, 11, 0, 50), 1, 2, T(10, 11, 0, 0)},
  };
  for (const Read& r : reads) {
    SCOPED_TRACE(r.what);
    HandleReceivedTag(main_, r.tag, r.time, 'K');
    const Competitor& c = CompetitorAt(r.competitor);
    EXPECT_EQ(c.rounds, r.laps);
    uint32_t at = 0;
    EXPECT_EQ(GetCompetitorPointValue(c, static_cast<float>(-r.laps), 'C', &at), 0);
    EXPECT_EQ(at, static_cast<uint32_t>(r.passing));
  }
  EXPECT_EQ(CompetitorAt(0).finishTime, T(10, 17, 0, 0)) << "the last lap is the finish";
  EXPECT_EQ(RowsWithUse(kUseLap) + RowsWithUse(kUseFinish), 5) << "a row for each passing";
  platform::PumpMessages();
  EXPECT_TRUE(times.empty()) << "no read went back to the operator";
  EXPECT_EQ(platform::ShownMessageBoxes().size(), boxes) << platform::ShownMessageBoxes().back().text;
}

TEST_F(TagReadsTest, SecondTagOfAnAthleteIsADoubleRead) {
  EmitOptions().options = kTagAutoAssign | kTagTwoPerAthlete;
  CreateTagReads(10);
  TagId other{};
  PackTagId(other.data(), "200011", 8);
  TimeValue read = 0;
  EXPECT_EQ(HandleReceivedTag(main_, "100011", T(10, 30, 0, 0), 'F'), 0);
  EXPECT_EQ(FindTagRead(other, &read), 0) << "the other tag is awaited";
  EXPECT_EQ(read, T(10, 30, 0, 0));
  EXPECT_EQ(HandleReceivedTag(main_, "200011", T(10, 30, 0, 50), 'F'), -1) << "the other tag a moment later";
  EXPECT_EQ(FindTagRead(other, &read), -1) << "and no longer once it came";
  EXPECT_EQ(CompetitorAt(0).finishTime, T(10, 30, 0, 0));
  // An earlier read of the other tag replaces the finish within the window.
  EXPECT_EQ(AssignTagFinishTime(0, T(10, 29, 59, 0), false), kTagFinishStored);
  EXPECT_EQ(CompetitorAt(0).finishTime, T(10, 29, 59, 0));
  EXPECT_EQ(AssignTagFinishTime(0, T(10, 29, 59, 50), false), kTagDoubleRead);
}

TEST_F(TagReadsTest, WithoutAutomaticAssignmentTheOperatorGetsTheRead) {
  EXPECT_EQ(HandleReceivedTag(main_, "100013", T(10, 30, 0, 0), 'F'), 0);
  ASSERT_TRUE(WaitForTimes(1));
  EXPECT_EQ(times[0], (PostedTime{MsgAddCompetitorTime, 'F', 2, T(10, 30, 0, 0)}));
  EXPECT_EQ(CompetitorAt(2).finishTime, 0);
}

// What a read stores reaches the other workstations through the sweep that follows the
// message, as the main window runs it, once and with the stored values.
TEST_F(TagReadsTest, StoredReadsReachThePeersThroughTheSweep) {
  EmitOptions().options = kTagAutoAssign;
  SetClassPointNode(men_, 2.5f, 0, 'V', 'V', 'G');
  TakeAllAsKnown();
  std::vector<AnnouncedEvent> sent;
  EventOutputMask() = kNetworkOutputBit;
  EventOutput().observer = [&](const AnnouncedEvent& e) { sent.push_back(e); };
  ASSERT_EQ(HandleReceivedTag(main_, "100011", T(10, 10, 0, 0), 'V'), 0);
  ASSERT_EQ(HandleReceivedTag(main_, "200012", T(10, 1, 0, 0), 'S'), 0);
  FindChanges();
  auto count = [&](char kind, int index) {
    return std::count_if(sent.begin(), sent.end(), [&](const AnnouncedEvent& e) { return e.kind == kind && e.index == index; });
  };
  ASSERT_EQ(count('V', 0), 1) << "the split, once";
  const auto split = std::find_if(sent.begin(), sent.end(), [](const AnnouncedEvent& e) { return e.kind == 'V'; });
  EXPECT_EQ(split->value, T(10, 10, 0, 0));
  EXPECT_FLOAT_EQ(static_cast<float>(split->distance), 2.5f);
  EXPECT_FALSE(split->record.empty());
  ASSERT_EQ(count('S', 1), 1) << "the start gate's start, once";
  EXPECT_EQ(std::find_if(sent.begin(), sent.end(), [](const AnnouncedEvent& e) { return e.kind == 'S'; })->value,
            T(10, 1, 0, 0));
  sent.clear();
  EXPECT_EQ(FindChanges(), 0);
  EXPECT_TRUE(sent.empty()) << "nothing goes twice";
}

// A tag reader packet: the reader's address, '"' at 6, flag bit 0 at 8, the record
// count at 9-10, then records with the identifier least significant byte first.
std::string Packet(std::initializer_list<std::vector<uint8_t>> ids) {
  std::string p = {127, 0, 0, 9, 0, 0, '"', 0, 1, 0, static_cast<char>(ids.size())};
  for (const std::vector<uint8_t>& id : ids) {
    const size_t length = 5 + id.size();
    std::string r = {0, static_cast<char>(length), 0, 0, static_cast<char>(id.size())};
    for (auto it = id.rbegin(); it != id.rend(); ++it) r.push_back(static_cast<char>(*it));
    p += r;
  }
  return p;
}

// A packet read that the channel does not make a start, finish, lap or split time, or
// that no split point takes, comes to the operator as a time of its competitor.
TEST_F(TagReadsTest, PacketReadsNotStoredComeToTheOperator) {
  // Reads on E are taken at 2.5 km until a minute after the start; the packet comes an
  // hour after it.
  SetClassPointNode(men_, 2.5f, 6000, 'V', 'E', 'G');
  SetStartTime(0, GetClockTime(kPrecisionHundredths) - 360000, false, false);
  for (const char* sources : {"", "E"}) {
    SCOPED_TRACE(sources);
    StartupSettings().splitSources = sources;
    times.clear();
    const std::string packet = Packet({{0x10, 0x00, 0x11}});
    DecodeTagPacket(main_, reinterpret_cast<const unsigned char*>(packet.data()), static_cast<int>(packet.size()));
    ASSERT_TRUE(WaitForTimes(1));
    EXPECT_EQ(times[0].message, MsgAddCompetitorTime);
    EXPECT_EQ(times[0].channel, 'E');
    EXPECT_EQ(times[0].bib, 0);
    EXPECT_GT(times[0].time, 0);
    uint32_t at = 0;
    EXPECT_NE(GetCompetitorPointValue(CompetitorAt(0), 2.5f, 'V', &at), 0);
  }
}

TEST_F(TagReadsTest, PacketsFromAnUnlistedReaderGiveChannelE) {
  StartupSettings().finishSources = "E";
  // 10 00 11 as packed bytes: the tag 100011.
  const std::string packet = Packet({{0x10, 0x00, 0x11}, {0x99, 0x99, 0x99}});
  DecodeTagPacket(main_, reinterpret_cast<const unsigned char*>(packet.data()), static_cast<int>(packet.size()));
  EXPECT_EQ(CompetitorAt(0).finishTime, GetClockTime(kPrecisionHundredths));
  ASSERT_TRUE(WaitForTimes(1));
  EXPECT_EQ(times[0].message, MsgAddTime);
  EXPECT_EQ(times[0].channel, 'E');
  EXPECT_EQ(FormatTagReport(reinterpret_cast<const unsigned char*>(packet.data()), static_cast<int>(packet.size()), 5),
            "127.0.0.9 100011 999999 ");
  std::string bad = packet;
  bad[6] = 'x';
  times.clear();
  DecodeTagPacket(main_, reinterpret_cast<const unsigned char*>(bad.data()), static_cast<int>(bad.size()));
  platform::PumpMessages();
  EXPECT_TRUE(times.empty());
}

}  // namespace
}  // namespace tikora::testing
