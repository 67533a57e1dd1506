// Each line device played over a pseudo-terminal: what it sends, and the times that
// reach the main window with their channel, bib and offset.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include <limits>

#include "core/work_folder.h"
#include "devices/tests/device_test_support.h"

namespace tikora::testing {
namespace {

// Plays a table of cases through each line device and checks the times posted to the main window.
// A case's settings are put in place before the device is started on one end of a pseudo-terminal;
// its chunks are then written to the other end, and the posted times are compared as a whole list
// with the expected ones. The fixture is shared by the whole loop, so each round ends by stopping
// the device and resetting the device state. Two further tests follow a refused line or time to
// the status text, the notice and the log. The last one checks the offset arithmetic by itself at
// the edges of the day and of the number type.
constexpr uint32_t kAdd = MsgAddTime;
// Expected when the device runs in bib mode, even if no bib could be read: the bib is then 0.
constexpr uint32_t kNum = MsgAddNumberTime;
// Every field differs, so digits read from the wrong place or in the wrong order give another
// time.
constexpr TimeValue kT = T(12, 34, 56, 78);
constexpr TimeValue kHour = T(1, 0, 0, 0);

// The defaults suit a device that needs nothing set, so a case names just what it changes. Cases
// use designated initializers, which must follow the order of declaration here: a new field has to
// be placed with that in mind.
struct CaseSettings {
  // Counted from 1: the Rei channel at index 25 is column 26, and the Timy one at index 7 is
  // column 8. Powertime counts as if the payload began at index 3. In "F01212345678  1" the
  // channel is payload index 14, so 14 + 3 = 17, which is column 18.
  int column = 1;
  // In minutes: 60 moves 12:34:56.78 to 13:34:56.78. The Polarpro and ELTRIP cases set it too and
  // expect the time unchanged.
  int offset = 0;
  // In hundredths of a second, per channel. With 50, a time of 12:34:57.08 is dropped after
  // 12:34:56.78 on the same channel, being 30 later, but is posted on another channel.
  int filter = 0;
  // With 0 the times are expected as kAdd and bib 0, with 1 as kNum and the bib read from the
  // line.
  int bibMode = 0;
  // For Powertime this swaps the kind of line used: F lines are ignored and G lines are read, with
  // the clock three places further on.
  bool netTimes = false;
  bool runningTime = false;
  // The null character matches none of the channels in the table. With '0', a time on channel '0'
  // is still posted as kNum, but with bib 0 whatever the line holds.
  char startGate = 0;
  // Coarser settings cut and do not round: 56.78 becomes 56.70 in tenths and 56.00 in whole
  // seconds.
  char precision = kPrecisionHundredths;
};

// One device run. A line that must be dropped leaves nothing to wait for, so such a case goes on
// with a line that is posted; had the dropped one been posted too, the list would have an extra
// entry.
struct LineCase {
  const char* name;
  int code;
  CaseSettings settings;
  std::vector<std::string> chunks;  // written one after another, so lines split across reads
  std::vector<PostedTime> expected;  // the last one is a sentinel: all before it was read
};

// Built byte by byte so that zero bytes stay in the string; a plain literal would end at the first
// of them. The cast takes values above 127, such as 0xE2, which a signed char cannot hold in a
// braced list.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

// A Rei line: DLE, the bib at 12-16, the channel at 25, the clock digits at 30-37.
std::string Rei(char channel, const char* bib, const char* digits) {
  // Forty blanks put the clock at 30-37 and leave two blanks before the line end.
  std::string line(40, ' ');
  line[0] = '\x10';
  // The bib must be exactly five characters, padded on the left as in "  123", or the line changes
  // length. The channel and the digits are put in afterwards by index, so they land in their
  // places in any case.
  line.replace(12, 5, bib);
  line[25] = channel;
  line.replace(30, 8, digits);
  return line + "\r\n";
}

// A RaceTime 2 line: the channel number at 11-13, hhmmss and thousandths at 20-28.
std::string RaceTime(const char* channel, const char* digits) {
  std::string line(30, ' ');
  line.replace(0, 4, "0001");
  // Three digits that are not always the channel itself: the cases expect 000 as 'L', 254 as 'A',
  // 255 as 'M', and 007 as plain '7'.
  line.replace(11, 3, channel);
  // Nine digits, the last three being thousandths. "123456789" is 12:34:56.789 and is expected as
  // 12:34:56.78, so the last digit is cut, not rounded.
  line.replace(20, 9, digits);
  return line + "\r\n";
}

// A Powertime frame: STX, the payload from position 3, CR LF.
std::string Powertime(const std::string& payload) { return "\x02" + payload + "\r\n"; }

// A Polarpro frame with the channel byte and BCD clock bytes.
std::string Polar(int channel, std::string clock) {
  // The channel is at index 4 and the clock follows it, two decimal digits to a byte: 0x12 0x34
  // 0x56 0x78 is 12:34:56.78. Nothing is escaped here, so a caller must pass escapes itself. The
  // pair 0x1F 0x28 is expected to be read as the single byte 0x09, which gives hour 9.
  return Bytes({0x02, 0x00, 0x00, 0x00, channel}) + clock + Bytes({0x03});
}

// Cases run in this order on one fixture and must not lean on each other. The Powertime filter
// cases show what the filter measures from. After 12:34:56.78 the time 12:34:50.00 is far enough
// away to be posted and becomes the new reference; 50.05 and 49.98 lie within 10 hundredths of it
// and are dropped, while 51.00 is posted.
const std::vector<LineCase>& Cases() {
  // Built once, at the first call, so the reference handed out stays valid for the rest of the
  // run.
  static const std::vector<LineCase> cases = {
      // Alge S3
      {"S3 channel S", kDeviceAlgeS3, {}, {"0001 S   12:34:56.78\r"}, {{kAdd, 'S', 0, kT}}},
      {"S3 only z gives Z", kDeviceAlgeS3, {}, {"0001 z   12:34:56.78\r"}, {{kAdd, 'Z', 0, kT}}},
      {"S3 z then s gives S", kDeviceAlgeS3, {}, {"0001 z s 12:34:56.78\r"}, {{kAdd, 'S', 0, kT}}},
      {"S3 the last of S and W wins", kDeviceAlgeS3, {}, {"0001 s w 12:34:56.78\r"},
       {{kAdd, 'W', 0, kT}}},
      {"S3 short, channel-less and overlong lines are ignored; a split line is whole",
       kDeviceAlgeS3,
       {},
       {"S 1:2\r", "0001 X   12:34:56.78\r", std::string(70, 'S') + "\r", "0001 S   12:3",
        "4:56.78\r"},
       {{kAdd, 'S', 0, kT}}},
      {"S3 offset 60 adds an hour", kDeviceAlgeS3, {.offset = 60}, {"0001 S   12:34:56.78\r"},
       {{kAdd, 'S', 0, kT + kHour}}},
      // A time that is no time of day is shown and dropped, never posted.
      {"S3 garbled clock text", kDeviceAlgeS3, {}, {"0001 S   99999999999:34:56.78\r", "0001 S   12:34:56.78\r"},
       {{kAdd, 'S', 0, kT}}},
      {"S3 offset past midnight", kDeviceAlgeS3, {.offset = 60},
       {"0001 S   23:34:56.78\r", "0001 S   12:34:56.78\r"}, {{kAdd, 'S', 0, kT + kHour}}},
      {"ELTRIP 99 hours", kDeviceEltrip, {}, {"A,99595999\r", "B,12345678\r"}, {{kAdd, 'B', 0, kT}}},
      {"Rei 99 hours", kDeviceRei, {.column = 26}, {Rei('1', "  123", "99345678"), Rei('2', "  123", "12345678")},
       {{kAdd, '2', 0, kT}}},
      {"MX offset before midnight", kDeviceDataClockMx, {.offset = -60},
       {"A    00.30.00.00", "B    12.34.56.78"}, {{kAdd, 'B', 0, kT - kHour}}},
      {"Timy garbled clock", kDeviceTimy, {.column = 8},
       {" 0012 C1  99999999999999 00\r", " 0013 C2  12:34:56.7890 00\r"}, {{kAdd, '2', 0, kT}}},
      // Alge S4
      {"S4 K and 03 give C", kDeviceAlgeS4, {.column = 6}, {"0001 K03 12:34:56.78  \r"},
       {{kAdd, 'C', 0, kT}}},
      {"S4 S", kDeviceAlgeS4, {.column = 6}, {"0001 S   12:34:56.78  \r"}, {{kAdd, 'S', 0, kT}}},
      {"S4 N at 7, short and overlong lines are passed over", kDeviceAlgeS4, {.column = 6},
       {"0001 X0N 12:34:56.78  \r", "0001 K01 12:34\r", std::string(80, 'K') + "\r",
        "0001 K01 12:3", "4:56.78  \r"},
       {{kAdd, 'A', 0, kT}}},
      {"S4 offset", kDeviceAlgeS4, {.column = 6, .offset = 60}, {"0001 K01 12:34:56.78  \r"},
       {{kAdd, 'A', 0, kT + kHour}}},
      // Alge Comet
      {"Comet", kDeviceAlgeComet, {.column = 5}, {"0012A  1 12:34:56.78\r"}, {{kAdd, 'A', 0, kT}}},
      {"Comet drops an early control byte; split lines", kDeviceAlgeComet, {.column = 5},
       {"\n0012B  1 12:3", "4:56.78\r"}, {{kAdd, 'B', 0, kT}}},
      {"Comet offset", kDeviceAlgeComet, {.column = 5, .offset = 60}, {"0012A  1 12:34:56.78\r"},
       {{kAdd, 'A', 0, kT + kHour}}},
      // Polarpro
      {"Polarpro E2 gives M", kDevicePolarpro, {}, {Polar(0xE2, Bytes({0x12, 0x34, 0x56, 0x78}))},
       {{kAdd, 'M', 0, kT}}},
      {"Polarpro escaped byte, E0 gives S", kDevicePolarpro, {},
       {Polar(0xE0, Bytes({0x1F, 0x28, 0x34, 0x56, 0x78}))}, {{kAdd, 'S', 0, T(9, 34, 56, 78)}}},
      {"Polarpro: frames with a bad BCD digit or too short carry no time; no offset",
       kDevicePolarpro,
       {.offset = 60},
       {Polar(0xE2, Bytes({0x12, 0x34, 0x5A, 0x78})), Bytes({0x02, 0x01, 0x03}),
        Polar(0x11, Bytes({0x12, 0x34, 0x56, 0x78}))},
       {{kAdd, 'Q', 0, kT}}},
      {"Polarpro tenths cut the hundredths", kDevicePolarpro, {.precision = kPrecisionTenths},
       {Polar(0xE2, Bytes({0x12, 0x34, 0x56, 0x78}))}, {{kAdd, 'M', 0, T(12, 34, 56, 70)}}},
      {"Polarpro seconds drop them", kDevicePolarpro, {.precision = kPrecisionSeconds},
       {Polar(0xE2, Bytes({0x12, 0x34, 0x56, 0x78}))}, {{kAdd, 'M', 0, T(12, 34, 56, 0)}}},
      // Rei
      {"Rei with bibs", kDeviceRei, {.column = 26, .bibMode = 1}, {Rei('1', "  123", "12345678")},
       {{kNum, '1', 123, kT}}},
      {"Rei without bibs", kDeviceRei, {.column = 26}, {Rei('1', "  123", "12345678")},
       {{kAdd, '1', 0, kT}}},
      {"Rei start gate reads no bib", kDeviceRei, {.column = 26, .bibMode = 1, .startGate = '0'},
       {Rei('0', "  123", "12345678")}, {{kNum, '0', 0, kT}}},
      {"Rei bib too large for the low word goes without", kDeviceRei,
       {.column = 26, .bibMode = 1}, {Rei('1', "99999", "12345678")}, {{kNum, '1', 0, kT}}},
      {"Rei short lines and bad digits are passed over; offset", kDeviceRei,
       {.column = 26, .offset = 60},
       {"\x10 0001 short\r\n", Rei('1', "  123", "12x45678"), Rei('2', "  123", "12345678")},
       {{kAdd, '2', 0, kT + kHour}}},
      // RaceTime 2
      {"RaceTime channel numbers", kDeviceRaceTime, {},
       {RaceTime("000", "123456789"), RaceTime("254", "123456789"), RaceTime("255", "123456789"),
        RaceTime("007", "123456789")},
       {{kAdd, 'L', 0, kT}, {kAdd, 'A', 0, kT}, {kAdd, 'M', 0, kT}, {kAdd, '7', 0, kT}}},
      {"RaceTime filter: same channel within it once, another channel again", kDeviceRaceTime,
       {.filter = 50},
       {RaceTime("001", "123456789"), RaceTime("001", "123457089"), RaceTime("002", "123457089")},
       {{kAdd, '1', 0, kT}, {kAdd, '2', 0, T(12, 34, 57, 8)}}},
      {"RaceTime short line, split line, offset", kDeviceRaceTime, {.offset = 60},
       {"0001 too short\r\n", RaceTime("003", "123456789").substr(0, 17),
        RaceTime("003", "123456789").substr(17)},
       {{kAdd, '3', 0, kT + kHour}}},
      // DataClock-MX
      {"MX", kDeviceDataClockMx, {}, {"A    12.34.56.78"}, {{kAdd, 'A', 0, kT}}},
      {"MX duplicate dropped, next line read", kDeviceDataClockMx, {.filter = 50},
       {"A    12.34.56.78", "A    12.34.56.80", "B    12.34.56.80"},
       {{kAdd, 'A', 0, kT}, {kAdd, 'B', 0, T(12, 34, 56, 80)}}},
      {"MX malformed line, then a good one; offset; top bits cleared", kDeviceDataClockMx,
       {.offset = 60}, {"ABCDE12.34.56.78", "\xC1    12.34.56.78"}, {{kAdd, 'A', 0, kT + kHour}}},
      {"MX early dot: what it skips is blank, not the last line's", kDeviceDataClockMx, {},
       {"A    11.11.11.11", "A 12.34.56.78"}, {{kAdd, 'A', 0, T(11, 11, 11, 11)},
                                              {kAdd, 'A', 0, T(0, 34, 56, 78)}}},
      // ELTRIP-C2
      {"ELTRIP, no offset", kDeviceEltrip, {.offset = 60}, {"A,12345678\r"}, {{kAdd, 'A', 0, kT}}},
      {"ELTRIP lines without a channel, short, overlong or with letters are passed over",
       kDeviceEltrip,
       {},
       {",12345678\r", "A,1234\r", "B,12345678901234567890123\r", "C,12x45678\r", "D,1234",
        "5678\r"},
       {{kAdd, 'D', 0, kT}}},
      // Alge Timy
      {"Timy with bibs", kDeviceTimy, {.column = 8, .bibMode = 1},
       {" 0012 C1  12:34:56.7890 00\r"}, {{kNum, '1', 12, kT}}},
      {"Timy start gate has no bib", kDeviceTimy, {.column = 8, .bibMode = 1, .startGate = '0'},
       {" 0012 C0  12:34:56.7890 00\r"}, {{kNum, '0', 0, kT}}},
      {"Timy without bibs; offset", kDeviceTimy, {.column = 8, .offset = 60},
       {" 0012 C1  12:34:56.7890 00\r"}, {{kAdd, '1', 0, kT + kHour}}},
      {"Timy running time is never posted; short and split lines", kDeviceTimy,
       {.column = 8, .runningTime = true},
       {"12:34:56.7 \r", " 0012 C1  12:3\r", " 0013 C4  12:3", "4:56.7890 00\r"},
       {{kAdd, '4', 0, kT}}},
      {"Timy clock with letters: the line refused whole, the next one read", kDeviceTimy, {.column = 8, .bibMode = 1},
       {" 0106 C1  1x:yy:zz.qq 00\r", " 0013 C2  12:34:56.7890 00\r"}, {{kNum, '2', 13, kT}}},
      {"Timy line straight after 300 bytes of noise", kDeviceTimy, {.column = 8},
       {std::string(300, '#'), " 0013 C2  12:34:56.7890 00\r"}, {{kAdd, '2', 0, kT}}},
      {"Timy noise ended by CR, then a line", kDeviceTimy, {.column = 8},
       {std::string(300, 'x') + "\r", " 0013 C2  12:34:56.7890 00\r"}, {{kAdd, '2', 0, kT}}},
      {"Timy time an offset pushes past 24:00 is refused", kDeviceTimy, {.column = 8, .offset = 60},
       {" 0012 C1  23:34:56.7890 00\r", " 0013 C2  12:34:56.7890 00\r"}, {{kAdd, '2', 0, kT + kHour}}},
      {"Timy filter per channel", kDeviceTimy, {.column = 8, .filter = 10},
       {" 0012 C1  12:34:56.7890 00\r", " 0013 C1  12:34:56.8290 00\r",
        " 0014 C2  12:34:56.8290 00\r"},
       {{kAdd, '1', 0, kT}, {kAdd, '2', 0, T(12, 34, 56, 82)}}},
      // Omega Powertime
      {"Powertime F line", kDevicePowertime, {.column = 18}, {Powertime("F01212345678  1")},
       {{kAdd, '1', 0, kT}}},
      {"Powertime bib mode", kDevicePowertime, {.column = 18, .bibMode = 1},
       {Powertime("F01212345678  1")}, {{kNum, '1', 12, kT}}},
      {"Powertime net times: F ignored, G blanks read as zeros, blank channel N", kDevicePowertime,
       {.column = 20, .netTimes = true},
       {Powertime("F01212345678    1"), Powertime("Gxxx012 2345678   ")},
       {{kAdd, 'N', 0, T(2, 34, 56, 78)}}},
      {"Powertime filter: 5 later dropped, 1 s earlier kept, other channel posted",
       kDevicePowertime,
       {.column = 18, .filter = 10},
       {Powertime("F01212345678  1"), Powertime("F01212345683  1"), Powertime("F01212345578  1"),
        Powertime("F01212345683  2")},
       {{kAdd, '1', 0, kT}, {kAdd, '1', 0, T(12, 34, 55, 78)}, {kAdd, '2', 0, T(12, 34, 56, 83)}}},
      {"Powertime filter: after a late time the earlier ones go on, only their repeats dropped",
       kDevicePowertime,
       {.column = 18, .filter = 10},
       {Powertime("F01212345678  1"), Powertime("F01212345000  1"), Powertime("F01212345005  1"),
        Powertime("F01212344998  1"), Powertime("F01212345100  1")},
       {{kAdd, '1', 0, kT}, {kAdd, '1', 0, T(12, 34, 50, 0)}, {kAdd, '1', 0, T(12, 34, 51, 0)}}},
      {"Powertime time an offset pushes past 24:00 is dropped; the filter keeps the last good time",
       kDevicePowertime,
       {.column = 18, .offset = 60, .filter = 10},
       {Powertime("F01211345678  1"), Powertime("F01223345678  1"), Powertime("F01211345683  1"),
        Powertime("F01211345800  1")},
       {{kAdd, '1', 0, kT}, {kAdd, '1', 0, T(12, 34, 58, 0)}}},
      {"Powertime clock digits with a letter refused", kDevicePowertime, {.column = 18},
       {Powertime("F0121234x678  1"), Powertime("F01212345678  2")}, {{kAdd, '2', 0, kT}}},
      {"Powertime filter below 1 filters nothing", kDevicePowertime, {.column = 18, .filter = 0},
       {Powertime("F01212345678  1"), Powertime("F01212345678  1")},
       {{kAdd, '1', 0, kT}, {kAdd, '1', 0, kT}}},
      {"Powertime takes a line only when LF follows CR; split lines", kDevicePowertime,
       {.column = 18},
       {"\x02" "F01212345678  1\n\r", "\x02" "F01312345", "679  3\r\n"},
       {{kAdd, '3', 0, T(12, 34, 56, 79)}}},
  };
  return cases;
}

// Adds the pseudo-terminal and the setting-up of one case to the common device fixture.
class LineDeviceTest : public DeviceTest {
 protected:
  // Everything is set before StartDevice, so the device does not begin on the settings of the case
  // before. A test that sends its lines by hand passes a case with empty chunks and expected
  // times.
  void Start(const LineCase& c) {
    BindPath(1, pty_.path());
    PortSettingsState& s = PortSettings();
    s.channelColumn = c.settings.column;
    s.offset = c.settings.offset;
    s.filter = c.settings.filter;
    s.bibMode = c.settings.bibMode;
    s.netTimes = c.settings.netTimes;
    s.runningTime = c.settings.runningTime;
    s.limit = 100000;  // no clock-difference notices here
    // The precision belongs to the clock settings, not to the port settings like the rest.
    Clock().defaultPrecision = c.settings.precision;
    // Copied out of the case because the hook outlives this call: some tests pass a temporary
    // LineCase, and a reference into it would dangle once Start returns.
    const char gate = c.settings.startGate;
    DeviceHooks().startGateSource = [gate] { return gate; };
    // The device goes into slot 0, which StopDevice(0) later stops, and opens port 1, bound above
    // to the pseudo-terminal.
    ASSERT_EQ(StartDevice(c.code, 0, 1), 0);
  }

  PtyPair pty_;
};

// A failure is reported with the case's name, and the loop then goes on to the next case.
TEST_F(LineDeviceTest, EachDeviceLineReachesTheMainWindow) {
  for (const LineCase& c : Cases()) {
    SCOPED_TRACE(c.name);
    // The list belongs to the fixture and would otherwise still hold the times of the case before.
    times.clear();
    Start(c);
    for (const std::string& chunk : c.chunks) {
      pty_.Send(chunk);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));  // a chance to split reads
    }
    // EXPECT and not ASSERT: leaving the test here would skip the stopping and resetting below and
    // all the cases that remain.
    EXPECT_TRUE(WaitForTimes(c.expected.size()));
    EXPECT_EQ(times, c.expected);
    // The device is stopped before the state it works on is reset.
    StopDevice(0);
    Devices().Reset();
    // Set again after the reset, so that the next device has a window to post its times to.
    Devices().mainWindow = main_;
    Devices().mxErrorPauseMs = 0;
  }
}

// ELTRIP takes any eight digits as a clock, so 99595999 parses as 99:59:59.99 and is refused only
// as a time of day. No later line is sent: the red status is the sign that the line was handled,
// and only then can an empty time list mean anything.
TEST_F(LineDeviceTest, ATimeThatIsNoTimeOfDayIsShownAndDropped) {
  Start({"", kDeviceEltrip, {}, {}, {}});
  pty_.Send("A,99595999\r");
  ASSERT_TRUE(WaitFor([&] { return !statuses.empty() && statuses.back().colour == StatusColour::Red; }));
  EXPECT_NE(statuses.back().text.find("Virheellinen aika laitteelta: 99:59:59,99"), std::string::npos)
      << statuses.back().text;
  EXPECT_TRUE(times.empty());
}

// Two refusals that end differently. A clock with letters cannot be read at all, so its bytes go
// to the log. The second clock reads well, but 23:34:56.78 plus 60 minutes is 24:34:56.78, past
// the end of the day, which raises a notice.
TEST_F(LineDeviceTest, ARefusedLineIsLoggedWithItsBytesAndARefusedTimeIsTold) {
  Start({"", kDeviceTimy, {.column = 8, .offset = 60}, {}, {}});
  pty_.Send(" 0106 C1  1x:yy:zz.qq 00\r");
  pty_.Send(" 0012 C1  23:34:56.7890 00\r");
  // The notice comes from the second line. Lines are handled in order, so the first one has been
  // dealt with by then, and notices[0] being about 24:34:56,78 shows that the first raised none.
  ASSERT_TRUE(WaitFor([&] { return !notices.empty(); }));
  EXPECT_NE(notices[0].text.find("Virheellinen aika laitteelta: 24:34:56,78"), std::string::npos) << notices[0].text;
  EXPECT_TRUE(times.empty());
  // Stopped before the log is read, so the device is not still writing to it.
  StopDevice(0);
  std::ifstream in(WorkFilePath("Tikora.log"), std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The bytes of the refused line, so nothing the device sent is lost.
  EXPECT_NE(log.find("20 30 31 30 36 20 43 31 20 20 31 78 3A 79 79 3A 7A 7A 2E 71 71 20 30 30"), std::string::npos) << log;
  EXPECT_NE(log.find("24:34:56,78"), std::string::npos) << log;
}

// A sum that wrapped round could land inside the day and pass for a real time, so the extremes of
// TimeValue are tried with an hour, 360000 hundredths, in each direction.
TEST(DeviceTimeTest, OffsetsNeverWrapRound) {
  constexpr TimeValue kMax = std::numeric_limits<TimeValue>::max();
  EXPECT_FALSE(IsDeviceTimeOfDay(AddDeviceOffset(kMax, 360000)));
  EXPECT_FALSE(IsDeviceTimeOfDay(AddDeviceOffset(std::numeric_limits<TimeValue>::min(), -360000)));
  // The day is half open: a sum of exactly kDayHundredths is refused, and one hundredth less,
  // 23:59:59.99, is accepted.
  EXPECT_FALSE(IsDeviceTimeOfDay(AddDeviceOffset(kDayHundredths - 100, 100)));
  EXPECT_TRUE(IsDeviceTimeOfDay(AddDeviceOffset(kDayHundredths - 100, 99)));
  // Zero, midnight itself, is a valid time; -1 is not.
  EXPECT_TRUE(IsDeviceTimeOfDay(AddDeviceOffset(100, -100)));
  EXPECT_FALSE(IsDeviceTimeOfDay(AddDeviceOffset(100, -101)));
}

}  // namespace
}  // namespace tikora::testing
