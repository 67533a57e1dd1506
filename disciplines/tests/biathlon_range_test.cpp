/*
 * Checks how lines from a biathlon range become miss counts on a competitor's shooting places,
 * from a single line up to the readers for a serial line and a socket. A lane first gets a bib,
 * and each shooting line for that lane then fills the next empty place of the bib's class. The
 * fixture sets up one class with three such places and one with none. Tests that run a reader let
 * the test's main window handle the posted results and wait for the outcome, because the reader
 * works beside the test. The socket tests play the server and let the reader connect to them.
 */
#include "devices/biathlon_range.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "core/event_data.h"
#include "core/point_nodes.h"
#include "devices/tests/device_test_support.h"
#include "mainwindow/startup.h"
#include "services/status_bar.h"
#include "network/peer_tables.h"
#include "platform/socket.h"
#include "platform/window/bars.h"
#include "results/split_values.h"

namespace tikora {
namespace {

// A class with shooting places at 2.5, 5.0 and 7.5 km, and bib 45 in it.
class BiathlonRangeTest : public testing::DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    Event().Reset(20, 5);
    LaneBibTable().Reset();
    Event().Header().seq = 2;
    for (float km : {2.5f, 5.0f, 7.5f}) SetClassPointNode(1, km, 6000, 'B', 'V', 'G');
    runner_ = Add(1, 45);
    Add(2, 50);  // a class without shooting places
    Event().Header().athletes = 2;
  }
  // The status bar handle is global and would otherwise outlive the window made for this test.
  void TearDown() override {
    AppState().statusBar = 0;
    DeviceTest::TearDown();
  }
  // Writes the record at the index one past the last competitor and then raises the count to take
  // it in. The index returned is what CompetitorAt needs.
  int Add(int cls, int bib) {
    const int i = Event().CompetitorCount();
    Competitor& c = CompetitorAt(i);
    c.classIndex = static_cast<int16_t>(cls);
    c.bib = static_cast<int16_t>(bib);
    Event().Header().athletes = static_cast<uint16_t>(i + 1);
    return i;
  }
  // Starts from -1 so that a place with nothing stored can be told from a clean shooting, which is
  // 0.
  int32_t MissesAt(float km) {
    int32_t misses = -1;
    GetPenaltyCountAt(CompetitorAt(runner_), km, &misses);
    return misses;
  }
  // The second argument, the penalty sink, is left empty; the misses then land in the competitor's
  // record, where MissesAt finds them. The messages are collected for comparison.
  int Apply(const std::string& line) {
    return ApplyShootingResult(line, {}, [this](const std::string& text) { messages.push_back(text); });
  }

  // The main window's side: posted results and messages handled as the program does,
  // shown in a status bar of its own.
  void ServeShootingMessages() {
    ASSERT_EQ(CreateStatusBar(main_), 1);
    platform::SetWindowProc(main_, [this](platform::Hwnd h, uint32_t m, platform::WParam w, platform::LParam l) {
      if (m == kMsgShootingPenalty) return static_cast<platform::LResult>(OnPostedShootingResult(l));
      if (m == MsgDeviceNotice)
        if (auto* n = platform::PayloadValue<DeviceNotice>(l)) notices.push_back(*n);
      return platform::DefWindowProc(h, m, w, l);
    });
  }
  // Waits until part 4 of the status bar shows `text`, raised on red.
  bool ShownInPart4(const std::string& text) {
    const platform::Hwnd bar = AppState().statusBar;
    return WaitFor([&] { return platform::StatusBarGetText(bar, 4) == text; }) &&
           platform::StatusBarGetStyle(bar, 4) == platform::SBT_POPOUT &&
           platform::StatusBarGetBkColour(bar) == platform::Rgb(255, 0, 0);
  }

  int runner_ = 0;
  std::vector<std::string> messages;
};

// The steps build on each other, so their order matters. In "50300000010110" the 5 is the kind, 03
// the lane and the last five digits the targets, where 1 is a hit: 10110 has three hits and so two
// misses. The return value is the lane, or -1 for a line that cannot be read.
TEST_F(BiathlonRangeTest, RangeLinesFillTheShootingPlacesInTurn) {
  struct Step {
    const char* line;
    int result;
    const char* message;  // "" none
  } steps[] = {
      {"203045", 3, ""},                                   // bib 45 on lane 03
      {"50300000010110", 3, ""},                           // 1+0+1+1+0 down: 2 misses
      {"50399999911111", 3, ""},                           // all down: 0 misses
      {"50300000000000", 3, ""},                           // none down: 5 misses
      {"50300000011111", 3, "Nron 45 kaikki sakot jo saatu"},
      {"603", 3, ""},                                      // lane cleared
      {"50300000011111", 3, "Radalla 3 ei ole ampujan numeroa"},
      {"211046", 11, ""},
      {"51100000011111", 11, "Nroa 46 ei ole kisassa"},
      {"212050", 12, ""},
      {"51200000011111", 12, "Nron 50 sarjassa ei sakkokohtia"},
      {"h-heartbeat", -1, ""},
      {"2x3045", -1, ""},                                  // no lane
      {"899", 99, ""},                                     // another kind: nothing
  };
  for (const Step& s : steps) {
    messages.clear();
    EXPECT_EQ(Apply(s.line), s.result) << s.line;
    if (*s.message)
      EXPECT_EQ(messages, (std::vector<std::string>{s.message})) << s.line;
    else
      EXPECT_TRUE(messages.empty()) << s.line << ": " << (messages.empty() ? "" : messages[0]);
  }
  EXPECT_EQ(MissesAt(2.5f), 2);
  EXPECT_EQ(MissesAt(5.0f), 0) << "a clean shooting is a count of 0";
  // The fourth and fifth shootings on lane 3 were all hits. The count still being 5 shows that the
  // refused lines did not overwrite the last place.
  EXPECT_EQ(MissesAt(7.5f), 5);
  EXPECT_EQ(LaneBibTable().lanes[3], -1);
}

// The first piece ends inside a shooting line. Its "5030000001" is held back and joined with
// "0110" from the second piece, giving two misses for bib 45. Feed returns 1 each time, as the
// empty gap and "12" are not counted.
TEST_F(BiathlonRangeTest, LinesAreCutAtLineEndsAndShortOnesDropped) {
  std::vector<std::pair<int, int>> penalties;
  const ShootingPenaltySink sink = [&](int bib, int misses) {
    penalties.emplace_back(bib, misses);
    return 0;
  };
  RangeLineReader reader(253);
  const std::string bytes = "203045\r\n5030000001";
  EXPECT_EQ(reader.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), sink, {}), 1);
  const std::string rest = "0110\r\n\r\n12\n";  // the CR LF gap and "12" are too short
  EXPECT_EQ(reader.Feed(reinterpret_cast<const uint8_t*>(rest.data()), rest.size(), sink, {}), 1);
  EXPECT_EQ(penalties, (std::vector<std::pair<int, int>>{{45, 2}}));
}

TEST_F(BiathlonRangeTest, TheSerialReaderOfCode147StoresMissesAndShowsItsMessagesInPart4) {
  ServeShootingMessages();
  testing::PtyPair range;
  BindPath(1, range.path());
  ASSERT_EQ(StartDevice(kDeviceBiathlon, 0, 1), 0);
  range.Send("203045\r\n50300000010110\r\n50300000011111\r\n");
  // The lines are handled in the order sent, so once the second place shows 0 the first one must
  // be filled too and can be checked without waiting.
  EXPECT_TRUE(WaitFor([&] { return MissesAt(5.0f) == 0; }));
  EXPECT_EQ(MissesAt(2.5f), 2);
  range.Send("1070\r\n50700000011111\r\n");
  EXPECT_TRUE(ShownInPart4("Radalla 7 ei ole ampujan numeroa"));
  range.Send("50300000000000\r\n50300000000000\r\n");  // the third place, then none left
  // Each message waited for differs from the one before it, so text left over in the status bar
  // cannot pass for the new one.
  EXPECT_TRUE(ShownInPart4("Nron 45 kaikki sakot jo saatu"));
  EXPECT_EQ(MissesAt(7.5f), 5);
  range.Send("212050\r\n51200000011111\r\n");
  EXPECT_TRUE(ShownInPart4("Nron 50 sarjassa ei sakkokohtia"));
  StopDevice(0);
  EXPECT_EQ(Devices().slots[0].state, -1);
}

// The reader behind a serial-port server, played over a loopback socket.
class BiathlonTcpTest : public BiathlonRangeTest {
 protected:
  void SetUp() override {
    BiathlonRangeTest::SetUp();
    Network().Reset();
    int error = 0;
    // Port 0 lets the system pick a free port, which is then read back for the reader's entry. No
    // fixed port has to be free on the machine.
    listener_ = platform::ListenTcp(0, &error);
    ASSERT_NE(listener_, platform::kNoSocket);
    ASSERT_TRUE(platform::ParseIPv4("127.0.0.1", &entry_.address));
    entry_.port = platform::LocalPort(listener_);
    entry_.shutdown = std::make_unique<platform::StopSignal>();
    entry_.window = main_;
    entry_.lamp = 4;
    entry_.deviceType = kDeviceBiathlon;
  }
  // The reader is stopped first, because its thread uses the entry and must be finished before the
  // sockets are closed and the tables reset.
  void TearDown() override {
    Stop();
    if (server_ != platform::kNoSocket) platform::CloseSocket(server_);
    if (listener_ != platform::kNoSocket) platform::CloseSocket(listener_);
    Network().Reset();
    BiathlonRangeTest::TearDown();
  }
  void Run() {
    // The reader makes the connection, so it runs in a thread while the test accepts. Its result
    // is written there and may be read after Stop has joined the thread.
    thread_ = std::thread([this] { result_ = ReadBiathlonTcp(entry_, DeviceSettings{}); });
    ASSERT_EQ(platform::WaitSocket(listener_, nullptr, 5000), platform::WaitResult::Ready);
    int error = 0;
    uint32_t from = 0;
    server_ = platform::AcceptTcp(listener_, &from, &error);
    ASSERT_NE(server_, platform::kNoSocket);
  }
  void Send(const std::string& bytes) {
    ASSERT_EQ(platform::SendAll(server_, bytes.data(), bytes.size(), nullptr, 5000), 0);
  }
  void Stop() {
    // After a join the thread is no longer joinable, so TearDown can call this again after a test
    // that has already stopped the reader.
    if (!thread_.joinable()) return;
    entry_.shutdown->Raise();
    thread_.join();
  }

  platform::SocketHandle listener_ = platform::kNoSocket;
  platform::SocketHandle server_ = platform::kNoSocket;
  NetDeviceEntry entry_;
  std::thread thread_;
  int result_ = 0;
};

TEST_F(BiathlonTcpTest, RangeLinesOverTheSocketFillTheShootingPlacesAndAreCounted) {
  ServeShootingMessages();
  Network().settings.serMonitor = true;
  Run();
  // Lines split across reads, CR LF pairs and short lines among them.
  Send("2030");
  Send("45\r\n503000000101");
  Send("10\r\n\r\n12\n50300000011111\r");
  EXPECT_TRUE(WaitFor([&] { return MissesAt(5.0f) == 0; }));
  EXPECT_EQ(MissesAt(2.5f), 2);
  Send("6030\r50300000011111\r");  // a kind-6 line clears the lane
  EXPECT_TRUE(ShownInPart4("Radalla 3 ei ole ampujan numeroa"));
  EXPECT_EQ(entry_.state, 3);
  // Five lines count: the bib, two shootings, the clearing of the lane and the last shooting,
  // although that one was refused with a message. The empty gap and "12" do not.
  EXPECT_EQ(entry_.polling, 5) << "applied lines are the entry's events";

  // The range system goes away: the operator hears of it and the thread waits for its stop.
  platform::CloseSocket(server_);
  server_ = platform::kNoSocket;
  ASSERT_TRUE(WaitFor([&] { return !notices.empty(); }));
  EXPECT_EQ(notices[0].caption, "Muutos verkkoyhteyksiin");
  EXPECT_EQ(notices[0].text, "KES, Biathlon lopetti, IP=127.0.0.1, tapahtumia 5");
  Stop();
  // These values are read after the join, when the reader can no longer change them.
  EXPECT_EQ(result_, -777);
  EXPECT_EQ(entry_.state, 0);
  EXPECT_EQ(entry_.lamp, -1);
  EXPECT_EQ(entry_.socket, platform::kNoSocket);
}

// With the listener closed nobody answers on its port. The reader can be called directly, without
// a thread or a stop signal being raised, because it returns by itself.
TEST_F(BiathlonTcpTest, ARefusedConnectionEndsTheReaderAtOnce) {
  platform::CloseSocket(listener_);
  listener_ = platform::kNoSocket;
  EXPECT_EQ(ReadBiathlonTcp(entry_, DeviceSettings{}), -1);
  EXPECT_EQ(entry_.state, -1);
}

}  // namespace
}  // namespace tikora
