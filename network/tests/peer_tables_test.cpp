/*
 * Checks how the Network section of an ini file becomes the tables of send peers, tag readers and
 * serial-server devices, and how those tables are written back. Single entries go through the row
 * parsers and are judged by result code and parsed values; whole sections go through InitNetwork
 * and WriteNetworkSettings. The cases work on the one shared Network() state, so the fixture
 * resets it before and after each case. Where a case reads its own output back, it resets once
 * more in between, so the values can only come from the file.
 */
#include "network/peer_tables.h"

#include <gtest/gtest.h>

#include "core/work_folder.h"
#include "network/tests/loopback.h"
#include "platform/ini.h"
#include "platform/tests/temp_dir.h"

namespace tikora {
namespace {

class PeerTablesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetWorkFolder(temp_.path().string());
    Network().Reset();
  }
  void TearDown() override {
    Network().Reset();
    SetWorkFolder("");
  }
  // Keys count from 1 and table rows from 0: Send_IP_1 fills sendPeers[0]. The file lies in the
  // work folder set above, which is where the readers look for it.
  void Set(const std::string& key, const std::string& value) {
    platform::ProfileWriteString("Network", key, value, Ini());
  }
  std::string Get(const std::string& key) {
    return platform::ProfileGetString("Network", key, "<none>", Ini());
  }
  std::string Ini() { return temp_.File("Tikora.ini"); }
  testing::TempDir temp_;
};

TEST_F(PeerTablesTest, SendPeerEntries) {
  struct Case {
    const char* entry;
    int port;
    const char* address;
    bool all;
    bool open;
  };
  // The port column is also the result code: -1 for an entry that cannot be parsed, 0 for a host
  // name that does not resolve. An entry without a port gets 1440, and both " : " and "/" separate
  // address and port.
  const Case cases[] = {
      {"192.168.1.20 All Open", 1440, "192.168.1.20", true, true},
      {"localhost : 1500 Own Free", 1500, "127.0.0.1", false, false},
      {"10.0.0.7/1600", 1600, "10.0.0.7", false, false},
      {"10.0.0.7 : 1441 Open Own", 1441, "10.0.0.7", false, true},
      {"x", -1, nullptr, false, false},       // absent
      {"1.2", -1, nullptr, false, false},     // too short
      {"300.1.1.1 All", -1, nullptr, false, false},
      {"no-such-host.invalid : 1500", 0, nullptr, false, false},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    Set("Send_IP_1", c.entry);
    // The all flag is kept in the peer row, so without this the "All" of the first case could
    // still stand in the next ones.
    Network().Reset();
    uint32_t address = 0;
    bool open = false;
    EXPECT_EQ(ReadSendPeer(0, &address, nullptr, &open), c.port) << c.entry;
    // The refused cases have a null address, which must not reach the string comparison below.
    if (c.port < 1) continue;
    EXPECT_EQ(platform::FormatIPv4(address), c.address) << c.entry;
    EXPECT_EQ(Network().sendPeers[0].all, c.all ? 1 : 0) << c.entry;
    EXPECT_EQ(open, c.open) << c.entry;
  }
  // From the settings page the words are not looked at.
  uint32_t address = 0;
  // Starts as true so that the check below proves the call cleared it.
  bool open = true;
  EXPECT_EQ(ReadSendPeer(3, &address, "10.1.1.1 All Open", &open), 1440);
  EXPECT_FALSE(open);
  EXPECT_EQ(Network().sendPeers[3].all, 0);
}

TEST_F(PeerTablesTest, TagReaderEntries) {
  struct Case {
    const char* entry;
    int result;
    char code;
    int flag;
    char model;
  };
  // The results tell the faults apart: -1 empty, -2 a mere fragment of an address, -3 no colon, -4
  // no comma after the letter, -5 an incomplete address. A blank code letter becomes T, and a
  // missing model gives 0.
  const Case cases[] = {
      {"10.0.0.5 :L, Yes, C ", 0, 'L', 3, 'C'},
      {"10.0.0.5 :, No, I", 0, 'T', 0, 'I'},
      {"10.0.0.5 :M, yes", 0, 'M', 3, 0},
      {"", -1, 0, 0, 0},
      {"10.", -2, 0, 0, 0},
      {"10.0.0.5 L, Yes", -3, 0, 0, 0},
      {"10.0.0.5 :L Yes", -4, 0, 0, 0},
      {"10.0.5 :L, Yes, C", -5, 0, 0, 0},
  };
  for (const Case& c : cases) {
    uint32_t address = 0;
    char code = 0, model = 0;
    // Starts at -1, so the 0 expected for "No" must have been written by the call.
    int flag = -1;
    EXPECT_EQ(ReadTagReaderEntry(0, &address, c.entry, &code, &flag, &model), c.result) << c.entry;
    if (c.result != 0) continue;
    EXPECT_EQ(platform::FormatIPv4(address), "10.0.0.5");
    EXPECT_EQ(code, c.code) << c.entry;
    EXPECT_EQ(flag, c.flag) << c.entry;
    EXPECT_EQ(model, c.model) << c.entry;
  }
}

TEST_F(PeerTablesTest, SerialServerEntriesAndDeviceNames) {
  // The result is the polling value taken into use, or -1 for a bad entry. A missing third number
  // counts as 0.
  EXPECT_EQ(ReadSerialServerEntry(0, "10.0.0.9:4001, 144, 3"), 3);
  EXPECT_EQ(Network().netDevices[0].port, 4001);
  EXPECT_EQ(Network().netDevices[0].deviceType, 144);
  EXPECT_EQ(ReadSerialServerEntry(1, "10.0.0.9 :4002, 158, 5"), 0);  // a board never polls
  EXPECT_EQ(ReadSerialServerEntry(2, "10.0.0.9 :4003, 150"), 0);
  EXPECT_EQ(ReadSerialServerEntry(3, "10.0.0.9"), -1);
  EXPECT_EQ(ReadSerialServerEntry(4, "nothing :4003, 150"), -1);

  std::string name;
  EXPECT_EQ(GetNetDeviceName(139, &name), 2);
  EXPECT_EQ(name, "Omega Powertime");
  // An unknown type is refused with -1, yet the name is still filled in.
  EXPECT_EQ(GetNetDeviceName(1, &name), -1);
  EXPECT_EQ(name, "Outo laite");
  // The address and port come from row 0 as the first call above left it; the type is the one
  // passed here.
  EXPECT_EQ(FormatNetDeviceLine(0, 144), "10.0.0.9:4001 Free 0 kpl (Timy, Alge)");
}

TEST_F(PeerTablesTest, SettingsAreReadAndWrittenBack) {
  Set("Portti", "1500");
  Set("Jatko", "1");
  Set("Tapahtumat", "1");
  Set("Send_IP_1", "10.0.0.1 : 1440 Open Own");
  Set("Send_IP_3", "10.0.0.3/1441");
  Set("Send_IP_4", "bad");
  Set("Tag_IP_2", "10.0.0.5 :, No, I");
  Set("Ser_IP_1", "10.0.0.9:4001, 158, 5");
  Set("Ser_IP_2", "10.0.0.9:4002, 144, 2");
  EXPECT_EQ(InitNetwork(), 0);
  const NetworkState& net = Network();
  EXPECT_EQ(net.settings.port, 1500);
  EXPECT_TRUE(net.settings.ackForward);
  EXPECT_EQ(net.settings.tagPort, 20001);
  EXPECT_EQ(net.settings.clock, 1);
  EXPECT_EQ(net.sendPeers[0].blocksSent, 0);   // Open
  EXPECT_EQ(net.sendPeers[0].all, 1);          // no "All" word keeps the default
  EXPECT_EQ(net.sendPeers[2].blocksSent, -1);  // Free
  EXPECT_EQ(net.sendPeers[2].all, 1);          // the default All
  EXPECT_EQ(net.sendPeers[3].port, 0);
  EXPECT_EQ(net.tagReaders[1].codeLetter, 'T');
  EXPECT_EQ(net.tagReaders[1].modelCode, 1580);
  EXPECT_EQ(net.tagReaders[0].address, kNoAddress);
  EXPECT_EQ(net.netDevices[0].state, 0);   // defined, never started
  EXPECT_EQ(net.netDevices[1].state, 1);
  EXPECT_EQ(net.netDevices[1].polling, 2);
  EXPECT_EQ(net.netDevices[2].state, -1);

  int32_t time = -1;
  unsigned char packet[8] = {10, 0, 0, 5, 'x', 'x', 'x', 'x'};
  EXPECT_EQ(FindTagReaderCode(packet, &time), 'T');
  EXPECT_EQ(time, 0);  // no time flag
  packet[3] = 6;
  EXPECT_EQ(FindTagReaderCode(packet, &time), 'E');
  EXPECT_GT(time, 0);

  EXPECT_EQ(WriteNetworkSettings(), 0);
  EXPECT_EQ(Get("Send_IP_1"), "10.0.0.1 : 1440 Free All");
  EXPECT_EQ(Get("Send_IP_2"), "<none>");
  EXPECT_EQ(Get("Send_IP_3"), "10.0.0.3 : 1441 Free All");
  // The key held "bad" before the write, so the writer removes the entry of an unusable row
  // instead of leaving the old text.
  EXPECT_EQ(Get("Send_IP_4"), "<none>");
  // The default letter is now spelled out, where the entry read had a blank.
  EXPECT_EQ(Get("Tag_IP_2"), "10.0.0.5 :T, No, I");
  EXPECT_EQ(Get("Ser_IP_1"), "10.0.0.9 :4001, 158, 0");
  EXPECT_EQ(Get("Ser_IP_2"), "10.0.0.9 :4002, 144, 2");
  EXPECT_EQ(Get("Active"), "0");
  EXPECT_EQ(Get("Listening"), "0");
  EXPECT_EQ(Get("Portti"), "1500");

  // What was written reads back the same.
  Network().Reset();
  InitNetwork();
  EXPECT_EQ(Network().sendPeers[2].port, 1441);
  EXPECT_EQ(Network().sendPeers[2].all, 1);
  EXPECT_EQ(Network().tagReaders[1].modelCode, 1580);
}

// A serial-server device that could not be reached this session keeps its entry and the role,
// so it is tried again at the next start-up; a reached one counts as before.
TEST_F(PeerTablesTest, SerialServerRoleSurvivesAnOfflineSession) {
  Set("SerPolling", "1");
  Set("Ser_IP_1", "10.0.0.9:4001, 144, 1");
  Set("Ser_IP_2", "10.0.0.9:4002, 150, 0");
  EXPECT_EQ(InitNetwork(), 0);
  // What the device start and a failed connection leave behind.
  NetDeviceEntry& offline = Network().netDevices[0];
  offline.polling = 0;
  offline.state = -1;
  EXPECT_EQ(WriteNetworkSettings(), 0);
  EXPECT_EQ(Get("SerPolling"), "1");
  // The polling value 1 is kept although the live field is 0, so the live field alone must not
  // decide what is written for an unreached device.
  EXPECT_EQ(Get("Ser_IP_1"), "10.0.0.9 :4001, 144, 1");
  EXPECT_EQ(Get("Ser_IP_2"), "10.0.0.9 :4002, 150, 0");

  Network().Reset();
  InitNetwork();
  EXPECT_EQ(Network().netDevices[0].state, 1);  // starts again

  // A removed entry is gone for good.
  SetNetDeviceEntry(0, 129, kNoAddress, 0);
  // The same state as the offline device had above, so it is the missing address that makes the
  // writer drop the entry.
  Network().netDevices[0].state = -1;
  WriteNetworkSettings();
  EXPECT_EQ(Get("Ser_IP_1"), "<none>");
}

TEST_F(PeerTablesTest, ConnectedSerialServerDevicesAreCounted) {
  Set("SerPolling", "1");
  Set("Ser_IP_1", "127.0.0.1:4001, 144, 1");
  Set("Ser_IP_2", "127.0.0.1:4002, 144, 1");
  EXPECT_EQ(InitNetwork(), 0);
  testing::SocketPair a, b;
  Network().netDevices[0].socket = a.client;
  Network().netDevices[0].polling = 7;
  Network().netDevices[1].socket = b.client;
  EXPECT_EQ(WriteNetworkSettings(), 0);
  // The file said 1; the two rows with a socket make it 2. The first row's live polling value of 7
  // is written as 8, in place of the 1 read from the file.
  EXPECT_EQ(Get("SerPolling"), "2");
  EXPECT_EQ(Get("Ser_IP_1"), "127.0.0.1 :4001, 144, 8");
  // The pairs a and b end with this test body, before TearDown resets the network, so no row may
  // still hold one of their handles by then.
  Network().netDevices[0].socket = platform::kNoSocket;
  Network().netDevices[1].socket = platform::kNoSocket;
}

}  // namespace
}  // namespace tikora
