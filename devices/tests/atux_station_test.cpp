// The ATU-X unit on a pseudo-terminal and behind a serial-port server on a loopback
// socket, and the station link that receives event records over a serial cable.
#include "devices/atux_station.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <thread>

#include "devices/tests/device_test_support.h"
#include "network/peer_tables.h"

namespace tikora::testing {
namespace {

// Frames a message as the unit sends it, between bytes 0x01 and 0x04. An '@' in the body stands
// for the separator byte 0x02, so a body cannot carry a real '@'.
std::string AtuX(const std::string& body) {
  std::string framed = "\x01" + body + "\x04";
  for (char& c : framed)
    if (c == '@') c = '\x02';
  return framed;
}

class AtuXTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    BindPath(1, pty_.path());
  }
  PtyPair pty_;
};

TEST_F(AtuXTest, VersionRequestOnceThenTriggersAndStartsWithTheirChannels) {
  // The filter is in hundredths: 56.80 comes 2 after 56.78 on channel 3, which is under 5, so it
  // is dropped.
  PortSettings().filter = 5;
  PortSettings().offset = 60;  // never added to ATU-X times
  ASSERT_EQ(StartDevice(kDeviceAtuX, 0, 1), 0);
  EXPECT_EQ(pty_.Receive(10), std::string("\x01VERSION\x02\x04", 10));
  EXPECT_EQ(Devices().slots[0].scoreboardFlag, 1);
  pty_.Send(AtuX("TRIGGER@12:34:56.78;3"));
  pty_.Send(AtuX("TRIGGER@12:34:56.80;3"));  // 0.02 s later on the same channel: filtered
  // The same 56.80 that was just dropped gets through here, because the filter compares times
  // within one channel.
  pty_.Send(AtuX("TRIGGER@12:34:56.80"));    // no ';': channel '@'
  pty_.Send(AtuX("XYZ"));                    // too short
  pty_.Send(std::string(1100, 'A'));         // no end: dropped, the next SOH starts afresh
  pty_.Send(AtuX("START@12:35:00.00;1"));
  pty_.Send(AtuX("VERSION@ATU-X 2.1"));
  // Three of the messages yield times: the first trigger, the one without a channel, and the
  // start.
  ASSERT_TRUE(WaitForTimes(3));
  EXPECT_EQ(times, (std::vector<PostedTime>{{MsgAddTime, '3', 0, T(12, 34, 56, 78)},
                                            {MsgAddTime, '@', 0, T(12, 34, 56, 80)},
                                            {MsgAddTime, '1', 0, T(12, 35, 0, 0)}}));
  bool filtered = false;
  // The dropped trigger is reported to the operator with its distance, 80 - 78 = 2 hundredths.
  for (const DeviceStatusText& s : statuses) filtered = filtered || s.text == "ero 2 sadasosaa";
  EXPECT_TRUE(filtered);
}

TEST_F(AtuXTest, AnEarlierTimeOnTheChannelIsATimeOfItsOwn) {
  // Each case sends its triggers on channel 3, one run of the device per case.
  struct Case {
    int filter;
    std::vector<std::string> triggers;
    std::vector<TimeValue> kept;
  };
  // With filter 0 even a repeated time is kept. With filter 5, 50.00 is kept though earlier than
  // 56.78, 50.03 and 49.98 fall within 5 hundredths of it on either side and are dropped, and
  // 51.00 is 100 later and kept.
  const Case cases[] = {
      {0, {"12:34:56.78", "12:34:50.00", "12:34:50.00", "12:34:56.79"},
       {T(12, 34, 56, 78), T(12, 34, 50, 0), T(12, 34, 50, 0), T(12, 34, 56, 79)}},
      {5, {"12:34:56.78", "12:34:50.00", "12:34:50.03", "12:34:49.98", "12:34:51.00"},
       {T(12, 34, 56, 78), T(12, 34, 50, 0), T(12, 34, 51, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.filter);
    times.clear();
    {
      // The device code shares this field across threads, hence the lock. Resetting it keeps one
      // case's channel from carrying over into the next.
      std::lock_guard<std::mutex> lock(Devices().atuxMutex);
      Devices().atuxChannel = -1;
    }
    PortSettings().filter = c.filter;
    ASSERT_EQ(StartDevice(kDeviceAtuX, 0, 1), 0);
    for (const std::string& t : c.triggers) pty_.Send(AtuX("TRIGGER@" + t + ";3"));
    // Messages are handled in order, so once channel 9's time is last in the list, the triggers
    // before it have been dealt with. A dropped trigger gives no time to wait for.
    pty_.Send(AtuX("START@23:00:00.00;9"));  // the end of the case
    ASSERT_TRUE(WaitFor([&] { return !times.empty() && times.back().channel == '9'; }));
    std::vector<TimeValue> kept;
    for (const PostedTime& p : times)
      if (p.channel == '3') kept.push_back(p.time);
    EXPECT_EQ(kept, c.kept);
    StopDevice(0);
  }
}

TEST_F(AtuXTest, MonitorGetsEveryMessage) {
  std::vector<std::string> seen;
  platform::WindowDescription description;
  description.proc = [&](platform::Hwnd h, uint32_t m, platform::WParam w, platform::LParam l) -> platform::LResult {
    if (m == MsgForeignTag)
      if (auto* text = platform::PayloadValue<std::string>(l)) seen.push_back(*text);
    return platform::DefWindowProc(h, m, w, l);
  };
  // Set before the device starts, so that no message can arrive ahead of the monitor.
  Devices().atuxMonitorWindow = platform::CreateWindowFrom(description);
  ASSERT_EQ(StartDevice(kDeviceAtuX, 0, 1), 0);
  pty_.Send(AtuX("VERSION@ATU-X 2.1"));
  ASSERT_TRUE(WaitFor([&] { return !seen.empty(); }));
  // The monitor gets the body without its frame bytes, and with the 0x02 separator shown as '@'.
  EXPECT_EQ(seen[0], "VERSION@ATU-X 2.1");
}

TEST_F(AtuXTest, AtuXBehindASerialServer) {
  Network().Reset();
  int error = 0;
  // Port 0 lets the system pick a free port, which LocalPort reads back for the entry.
  const platform::SocketHandle listener = platform::ListenTcp(0, &error);
  ASSERT_NE(listener, platform::kNoSocket);
  NetDeviceEntry entry;
  ASSERT_TRUE(platform::ParseIPv4("127.0.0.1", &entry.address));
  entry.port = platform::LocalPort(listener);
  entry.shutdown = std::make_unique<platform::StopSignal>();
  entry.window = main_;
  entry.lamp = 4;
  entry.deviceType = kDeviceAtuX;
  int result = 0;
  // The reader blocks until it is stopped, so it runs on its own thread while the test plays the
  // server. It uses entry and result by reference, so both must outlive the join.
  std::thread thread([&] { result = ReadAtuXTcp(entry, DeviceSettings{}); });
  ASSERT_EQ(platform::WaitSocket(listener, nullptr, 5000), platform::WaitResult::Ready);
  uint32_t from = 0;
  const platform::SocketHandle server = platform::AcceptTcp(listener, &from, &error);
  ASSERT_NE(server, platform::kNoSocket);
  char request[10];
  ASSERT_EQ(platform::ReceiveExact(server, request, sizeof request, nullptr, 5000), 0);
  EXPECT_EQ(std::string(request, 10), std::string("\x01VERSION\x02\x04", 10));
  const std::string trigger = AtuX("TRIGGER@09:00:00.00;2");
  ASSERT_EQ(platform::SendAll(server, trigger.data(), trigger.size(), nullptr, 5000), 0);
  EXPECT_TRUE(WaitForTimes(1));
  EXPECT_EQ(times, (std::vector<PostedTime>{{MsgAddTime, '2', 0, T(9, 0, 0, 0)}}));
  // The reader must be told to stop before the join, or the join would wait on a live connection.
  // The result is read only after the join.
  entry.shutdown->Raise();
  thread.join();
  EXPECT_EQ(result, -777);
  platform::CloseSocket(server);
  platform::CloseSocket(listener);
  Network().Reset();
}

TEST_F(AtuXTest, StationLinkHandsEachRecordToTheMainWindow) {
  BindPath(2, pty_.path());
  ASSERT_EQ(StartDevice(kDeviceStationLink, 0, 2), 0);
  // The literal is split because A is a hex digit and would otherwise be taken into the \x02
  // escape. The bytes before 0x02 are ignored.
  pty_.Send("junk\x02" "A 1 12345\x03");
  pty_.Send("\x02" "abcd\x03");  // four bytes: not passed on
  pty_.Send("\x02" "B 2 0\x03");
  // Had the four-byte record been passed on, it would be records[1], and the last check would
  // fail.
  ASSERT_TRUE(WaitFor([&] { return records.size() >= 2; }));
  EXPECT_EQ(records[0].second, "A 1 12345");
  // The message pairs 898 with the character '2', for the port the link was started on.
  EXPECT_EQ(records[0].first, platform::MakeWParam(898, '2'));
  EXPECT_EQ(records[1].second, "B 2 0");
}

}  // namespace
}  // namespace tikora::testing
