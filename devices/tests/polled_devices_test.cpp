// The timers that are asked for their times, played over a pseudo-terminal: Regnly RTR,
// MicroTime and ChampionChip. What the program sends, what it acknowledges, and the
// times that reach the main window.
#include "devices/polled_devices.h"

#include <gtest/gtest.h>

#include <cstring>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/tag_id.h"
#include "devices/tests/device_test_support.h"
#include "platform/window/headless.h"

namespace tikora::testing {
namespace {

using platform::IDNO;
using platform::IDYES;

// Plays the timer's side of a dialogue: each test reads what the program sends, answers with a
// message and reads the reply, then checks the posted times. Regnly messages are acknowledged one
// by one, MicroTime is signed on, polled and signed off, and ChampionChip passings are matched to
// competitors by their tag. The exact byte counts given to Receive keep the two sides in step, so
// a change in what the program sends shifts every later read. Event data is reset around each test
// because competitors are global.
class PolledDeviceTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    BindPath(1, pty_.path());
    PortSettings().limit = 100000;  // no clock-difference notices unless asked
    Event().Reset();
  }
  void TearDown() override {
    DeviceTest::TearDown();
    Event().Reset();
  }
  bool HasNotice(const std::string& caption) {
    for (const DeviceNotice& n : notices)
      if (n.caption == caption) return true;
    return false;
  }

  PtyPair pty_;
};

// A Regnly message: kind, channel, the bib at 4-8, the clock text at 9-17, and on an
// RTR-2 the checksum character before the CR.
std::string Regnly(char kind, char channel, const char* bib, const char* clock, bool rtr, int damage = 0) {
  // Two blanks bring the bib to index 4. The bib must be five characters and the clock nine, as in
  // "1:34:56.7", for the fields to stay in place.
  std::string m{kind, channel, ' ', ' '};
  m += bib;
  m += clock;
  if (rtr) {
    unsigned sum = 0;
    // Taken as unsigned, since a signed char above 127 would lower the sum.
    for (char c : m) sum += static_cast<unsigned char>(c);
    int check = static_cast<int>(sum % 128);
    // The lift keeps the checksum out of the control characters, so it cannot be mistaken for the
    // CR that ends the message.
    if (check < 32) check += 32;
    // A damage of 1 makes the character wrong by one and leaves the rest of the message intact.
    m.push_back(static_cast<char>(check + damage));
  }
  return m + "\r";
}

TEST(RegnlyChecksumTest, SumModulo128LiftedAbove31) {
  std::string m(2, '\0');
  // 200 + 'H' check: sum of the bytes before the checksum is 200 → 72.
  m = std::string(1, static_cast<char>(100)) + std::string(1, static_cast<char>(100)) + "H\r";
  EXPECT_EQ(CheckRtrChecksum(m, m.size()), 0);
  m = std::string(1, static_cast<char>(20)) + "4\r";  // 20 + 32 = 52 = '4'
  EXPECT_EQ(CheckRtrChecksum(m, m.size()), 0);
  // The sum 20 is lifted to 52, which is '4'; '5' is one too many.
  m = std::string(1, static_cast<char>(20)) + "5\r";
  EXPECT_NE(CheckRtrChecksum(m, m.size()), 0);
}

// Without the RTR setting the dialogue opens with a poll and messages carry no checksum. Each
// reply must be read before the next message is sent, as Receive takes just the next bytes.
TEST_F(PolledDeviceTest, RegnlyIsPolledAndEveryMessageAcknowledged) {
  PortSettings().rtr = false;
  PortSettings().bibMode = 1;
  DeviceHooks().startGateSource = [] { return '0'; };
  ASSERT_EQ(StartDevice(kDeviceRegnly, 0, 1), 0);
  EXPECT_EQ(pty_.Receive(2), "?\r");
  pty_.Send("0\r");  // nothing new
  EXPECT_EQ(pty_.Receive(4), "+\r?\r") << "acknowledged, then polled again";
  pty_.Send(Regnly('F', '1', "00123", "1:34:56.7", false));
  EXPECT_EQ(pty_.Receive(4), "+\r?\r");
  pty_.Send(Regnly('A', '0', "00077", "1:34:50.0", false));  // the start gate reads no bib
  EXPECT_EQ(pty_.Receive(4), "+\r?\r");
  ASSERT_TRUE(WaitForTimes(2));
  EXPECT_EQ(times[0], (PostedTime{MsgAddNumberTime, '1', 123, T(1, 34, 56, 70)}));
  // The line held bib 00077, but channel '0' is the start gate here, so the time comes with bib 0.
  EXPECT_EQ(times[1], (PostedTime{MsgAddNumberTime, '0', 0, T(1, 34, 50, 0)}));
}

TEST_F(PolledDeviceTest, RegnlyRtr2ChecksumsRefuseDamagedMessages) {
  PortSettings().rtr = true;
  PortSettings().offset = 60;
  ASSERT_EQ(StartDevice(kDeviceRegnly, 0, 1), 0);
  EXPECT_EQ(pty_.Receive(2), "T\r") << "an RTR-2 is started with T";
  // The same message is sent first damaged, then whole. The damaged one is answered with '-' and
  // leaves no time, so the list below holds just one, moved an hour by the offset.
  pty_.Send(Regnly('F', '2', "00005", "1:34:56.7", true, 1));
  EXPECT_EQ(pty_.Receive(4), "-\r?\r");
  pty_.Send(Regnly('F', '2', "00005", "1:34:56.7", true));
  EXPECT_EQ(pty_.Receive(4), "+\r?\r");
  ASSERT_TRUE(WaitForTimes(1));
  EXPECT_EQ(times, (std::vector<PostedTime>{{MsgAddTime, '2', 0, T(2, 34, 56, 70)}}));
  EXPECT_TRUE(HasNotice("Tarkiste-ero"));
  // The checksum is right, so a message of unknown kind is still acknowledged, or the timer would
  // have no reason to go on to the next; it only raises a notice.
  pty_.Send(Regnly('Q', '2', "00005", "1:34:56.7", true));
  EXPECT_EQ(pty_.Receive(4), "+\r?\r");
  EXPECT_TRUE(WaitFor([&] { return HasNotice("Regnlyltä outo sanoma"); }));
}

TEST_F(PolledDeviceTest, SilentRegnlyIsPolledThenRestarted) {
  // A short silence step, so that the three steps pass quickly.
  Devices().regnlySilenceMs = 30;
  PortSettings().rtr = true;
  ASSERT_EQ(StartDevice(kDeviceRegnly, 0, 1), 0);
  // Two silence steps poll again; the third starts the dialogue anew.
  EXPECT_EQ(pty_.Receive(8), "T\r?\r?\rT\r");
  EXPECT_TRUE(WaitFor([&] {
    for (const DeviceStatusText& s : statuses)
      if (s.text.rfind("Regnly vaiti", 0) == 0 && s.colour == StatusColour::Red) return true;
    return false;
  }));
}

// 14 bytes, as the Receive calls expect; kPoll is 8.
constexpr char kSignOn[] = "#1Tikora\r\nfv\r\n";
constexpr char kPoll[] = "#1\r\n@q\r\n";

TEST_F(PolledDeviceTest, MicroTimeFetchesStoredTimesWhenAskedThenPolls) {
  // The question is put when the device starts, so the answer must be waiting by then.
  platform::ScriptMessageBox("Pyydet\xe4\xe4nk\xf6 vanhat ajat", "MicroTime", IDYES);
  PortSettings().offset = 60;
  ASSERT_EQ(StartDevice(kDeviceMicroTime, 0, 1), 0);
  EXPECT_EQ(pty_.Receive(14), kSignOn);
  EXPECT_EQ(pty_.Receive(8), "#1\r\n@s\r\n");
  pty_.Send("01 0001/12:34:56.78hx\r\n");
  EXPECT_EQ(pty_.Receive(8), kPoll);
  pty_.Send("01 0002/12:34:57.00hz\r\n");
  EXPECT_EQ(pty_.Receive(8), kPoll);
  // With no slash there is no clock text, so the value is 0 and the offset alone makes it
  // 1:00:00.00. The channel still comes from the end of the line.
  pty_.Send("no slash hi\r\n");
  ASSERT_TRUE(WaitForTimes(3));
  EXPECT_EQ(times, (std::vector<PostedTime>{{MsgAddTime, '1', 0, T(13, 34, 56, 78)},
                                            {MsgAddTime, '2', 0, T(13, 34, 57, 0)},
                                            {MsgAddTime, '2', 0, T(1, 0, 0, 0)}}));
  StopDevice(0);
  // The poll that answered the third line has not been read yet and must be taken out before the
  // sign-off.
  EXPECT_EQ(pty_.Receive(8), kPoll);
  EXPECT_EQ(pty_.Receive(22), std::string("#1Poikki\r\nfv\r\n") + "#1\r\n@t\r\n") << "signed off before closing";
}

TEST_F(PolledDeviceTest, MicroTimePollsAtItsIntervalAndReadsBibs) {
  platform::ProfileWriteString("YHTEYS", "Pollaus", "20", Ini());
  platform::ScriptMessageBox("Pyydet\xe4\xe4nk\xf6 vanhat ajat", "MicroTime", IDNO);
  PortSettings().bibMode = 1;
  ASSERT_EQ(StartDevice(kDeviceMicroTime, 0, 1), 0);
  EXPECT_EQ(pty_.Receive(14), kSignOn);
  // Nothing is sent between the two polls, so the second comes from the interval alone, 20 in the
  // settings.
  EXPECT_EQ(pty_.Receive(16), std::string(kPoll) + kPoll) << "a silent timer is polled again";
  pty_.Send("  123@P\r");
  ASSERT_TRUE(WaitForTimes(1));
  // An '@P' line carries a bib and no clock, so it is posted with time 0.
  EXPECT_EQ(times[0], (PostedTime{MsgAddNumberTime, '3', 123, 0}));
}

// The length passed leaves out the last character. A result of 1 means that the line gave a value,
// 0 that it is not used.
TEST(MicroTimeLineTest, KindsAndValues) {
  long value = -1;
  const std::string time = "01/12:34:56.78hx";
  EXPECT_EQ(ParseMicroTimeLine(time, time.size() - 1, &value), 1);
  EXPECT_EQ(value, T(12, 34, 56, 78));
  const std::string bib = "  42@x";
  EXPECT_EQ(ParseMicroTimeLine(bib, bib.size() - 1, &value), 0) << "'@' without 'P' is not used";
  const std::string other = "hello";
  EXPECT_EQ(ParseMicroTimeLine(other, other.size() - 1, &value), 0);
}

// A ChampionChip passing: the chip at 0-5, the time at 7-18, padded to 37 characters,
// then the checksum in hexadecimal and CR.
std::string Chip(const std::string& code, const char* clock, int damage = 0) {
  std::string line = code + " " + clock;
  line.resize(37, ' ');
  unsigned sum = 0;
  for (char c : line) sum += static_cast<unsigned char>(c);
  char hex[4];
  // The sum is kept to one byte, so it always prints as two digits and the line has the same
  // length each time.
  std::snprintf(hex, sizeof hex, "%02x", (sum + static_cast<unsigned>(damage)) % 256);
  return line + hex + "\r";
}

// One runner is found by text in tag2, the other by the packed number in tag, so both ways of
// matching are tried. A chip that matches neither goes to the tag window and not to the times.
TEST_F(PolledDeviceTest, ChampionChipPassingsGoToTheirCompetitorOrTheTagWindow) {
  const int cls = CreateClass(0, "H21", 0);
  AddCompetitor(cls, 1, "Aalto Aki", false);
  const int runner = AddCompetitor(cls, 2, "Berg Bo", false);
  std::memcpy(CompetitorAt(runner).tag2.data(), "CHIP01", 6);  // a text tag
  const int second = AddCompetitor(cls, 3, "Cedergren Carl", false);
  PackTagId(CompetitorAt(second).tag.data(), "123456", 8);

  ASSERT_EQ(StartDevice(kDeviceChampionChip, 0, 1), 0);
  EXPECT_EQ(pty_.Receive(4), "I49\r");
  pty_.Send(Chip("CHIP01", "12:34:56.78 ", 1));  // damaged: shown, not used
  pty_.Send("IO status line\r");
  pty_.Send(Chip("CHIP01", "12:34:56.78 "));
  pty_.Send(Chip("123456", "12:35:00.00 "));
  pty_.Send(Chip("ZZZ999", "12:36:00.00 "));
  ASSERT_TRUE(WaitForTimes(2));
  ASSERT_TRUE(WaitFor([&] { return !foreign.empty(); }));
  EXPECT_EQ(times, (std::vector<PostedTime>{{MsgAddCompetitorTime, 'C', runner, T(12, 34, 56, 78)},
                                            {MsgAddCompetitorTime, 'C', second, T(12, 35, 0, 0)}}));
  // The text has a fixed layout: the chip at 0-5, a null, "; " at 7-8 and the time from 9. Because
  // of the nulls inside, the time is compared as a C string from its own start.
  ASSERT_EQ(foreign[0].size(), 24u);
  EXPECT_EQ(foreign[0].substr(0, 6), "ZZZ999");
  EXPECT_EQ(foreign[0][6], '\0');
  EXPECT_EQ(foreign[0].substr(7, 2), "; ");
  EXPECT_EQ(std::string(foreign[0].c_str() + 9), "12.36.00,00");
  EXPECT_TRUE(HasNotice("Tarkiste-ero"));
}

TEST_F(PolledDeviceTest, SilentChampionChipIsAskedForItsClock) {
  PortSettings().limit = 0;  // ask at once when silent
  ASSERT_EQ(StartDevice(kDeviceChampionChip, 0, 1), 0);
  // The clock request follows the start command with nothing sent in between.
  EXPECT_EQ(pty_.Receive(6), "I49\r9\r");
}

}  // namespace
}  // namespace tikora::testing
