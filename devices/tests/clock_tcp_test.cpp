// Alge Timy and Omega Powertime behind a serial-port server: played over a loopback
// socket.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "devices/tests/device_test_support.h"
#include "devices/timy_powertime.h"
#include "network/peer_tables.h"

namespace tikora::testing {
namespace {

// Plays the serial-port server: the test listens on a loopback port, the device reader connects to
// it from its own thread, and the test feeds it bytes.
class ClockTcpTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    Network().Reset();
    int error = 0;
    listener_ = platform::ListenTcp(0, &error);
    ASSERT_NE(listener_, platform::kNoSocket);
    ASSERT_TRUE(platform::ParseIPv4("127.0.0.1", &entry_.address));
    entry_.port = platform::LocalPort(listener_);
    entry_.shutdown = std::make_unique<platform::StopSignal>();
    entry_.window = main_;
    entry_.lamp = 4;
    entry_.deviceType = kDeviceTimy;
  }

  void TearDown() override {
    // The thread is joined before the sockets and the network tables go, since it uses them. This
    // also covers a test that failed early, because destroying a joinable std::thread ends the
    // program.
    Stop();
    if (server_ != platform::kNoSocket) platform::CloseSocket(server_);
    platform::CloseSocket(listener_);
    Network().Reset();
    DeviceTest::TearDown();
  }

  void Run(bool timy, const DeviceSettings& settings) {
    // The settings are copied into the thread, as the caller's object may be gone before the
    // reader ends.
    thread_ = std::thread([this, timy, settings] {
      result_ = timy ? ReadTimyTcp(entry_, settings) : ReadOmegaTcp(entry_, settings);
    });
    ASSERT_EQ(platform::WaitSocket(listener_, nullptr, 5000), platform::WaitResult::Ready);
    int error = 0;
    uint32_t from = 0;
    server_ = platform::AcceptTcp(listener_, &from, &error);
    ASSERT_NE(server_, platform::kNoSocket);
  }

  void Send(const std::string& bytes) {
    ASSERT_EQ(platform::SendAll(server_, bytes.data(), bytes.size(), nullptr, 5000), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // a chance to split reads
  }

  void Stop() {
    // Lets a test stop the reader itself and TearDown call this again without harm.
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

TEST_F(ClockTcpTest, TimyLinesArriveAndStoppingEndsTheThread) {
  DeviceSettings s;
  s.channelIndex = 7;
  s.bibMode = 1;
  // The offset is in hundredths, so 6000 adds a minute: 12:34:56.7890 arrives as 12:35:56.78, with
  // the digits past hundredths cut.
  s.offset = 6000;
  Run(true, s);
  // The sends break one line inside its time and the next before its CR, so the reader must join
  // the pieces.
  Send(" 0012 C1  12:3");
  Send("4:56.7890 00\r 0013 C4  12:34:57.0000 00");
  Send("\r");
  ASSERT_TRUE(WaitForTimes(2));
  const std::vector<PostedTime> expected = {{MsgAddNumberTime, '1', 12, T(12, 35, 56, 78)},
                                            {MsgAddNumberTime, '4', 13, T(12, 35, 57, 0)}};
  EXPECT_EQ(times, expected);
  // Read atomically because the reader thread is still running; after Stop has joined it, plain
  // reads will do.
  EXPECT_EQ(std::atomic_ref<int>(entry_.state).load(), 3);
  Stop();
  EXPECT_EQ(result_, -777);
  EXPECT_EQ(entry_.state, 0);
  EXPECT_EQ(entry_.polling, 2);
  EXPECT_EQ(entry_.lamp, -1);
  EXPECT_EQ(entry_.socket, platform::kNoSocket);
  // Lamp changes come as window messages, so they must be pumped before the list is checked.
  platform::PumpMessages();
  EXPECT_EQ(lamps.front(), std::make_pair(4, static_cast<int>(kLampData)));
  EXPECT_EQ(lamps.back(), std::make_pair(4, -1));
}

TEST_F(ClockTcpTest, PowertimeFramesAndTheServersClose) {
  Network().settings.serMonitor = true;
  entry_.deviceType = kDevicePowertime;
  DeviceSettings s;
  s.channelIndex = 17;
  Run(false, s);
  // The literal is split because F would be read as part of the hex escape. The two frames open
  // with different bytes, 0x02 and 0x01, and both must be accepted; 12345678 in the first is
  // 12:34:56.78.
  Send("\x02" "F012123");
  Send("45678  1\r\n\x01" "F01312345679  3\r");
  Send("\n");
  ASSERT_TRUE(WaitForTimes(2));
  const std::vector<PostedTime> expected = {{MsgAddTime, '1', 0, T(12, 34, 56, 78)},
                                            {MsgAddTime, '3', 0, T(12, 34, 56, 79)}};
  EXPECT_EQ(times, expected);

  // The server goes away: the operator hears of it, and the thread waits to be stopped.
  platform::CloseSocket(server_);
  // Keeps TearDown from closing the same socket twice.
  server_ = platform::kNoSocket;
  ASSERT_TRUE(WaitFor([&] { return !notices.empty(); }));
  EXPECT_EQ(notices[0].caption, "Muutos verkkoyhteyksiin");
  std::string name;
  GetNetDeviceName(kDevicePowertime, &name);
  // The notice counts the times received, here the two above.
  EXPECT_EQ(notices[0].text, name + " lopetti, IP=127.0.0.1, tapahtumia 2");
  EXPECT_EQ(std::atomic_ref<int>(entry_.state).load(), 3);
  Stop();
  EXPECT_EQ(result_, -777);
  EXPECT_EQ(entry_.state, 0);
}

TEST_F(ClockTcpTest, ConnectionRefusedEndsAtOnce) {
  // With the listener closed nothing answers on the port, so the reader returns at once and can be
  // called without a thread.
  platform::CloseSocket(listener_);
  listener_ = platform::kNoSocket;
  DeviceSettings s;
  EXPECT_EQ(ReadTimyTcp(entry_, s), -1);
  EXPECT_EQ(entry_.state, -1);
  platform::PumpMessages();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].caption, "MakeConnection");
}

}  // namespace
}  // namespace tikora::testing
