// The device table, the line and device settings of "COM%d" and "Kello", and where a
// COM port is.
#include <gtest/gtest.h>

#include "devices/device_thread.h"
#include "devices/tests/device_test_support.h"

namespace tikora::testing {
namespace {

using PortSettingsTest = DeviceTest;

// Checks the tables and settings that a device start relies on: names and default lines by device
// code, the defaults each device sets, and the port settings as they are loaded and saved. Most
// tests put unlike values in the global PortSettings first, so a value that was not written, or
// was wrongly overwritten, shows. The last tests need no device and take the time filters and the
// idle lamp alone.
TEST_F(PortSettingsTest, DeviceNamesAndDefaultLines) {
  std::string name;
  EXPECT_EQ(GetDeviceName(kDeviceNone, &name), 0);
  EXPECT_EQ(name, " -ei mitään-");
  EXPECT_EQ(GetDeviceName(kDeviceGraphics, &name), 21);
  EXPECT_EQ(name, "YLE:n grafiikka");
  EXPECT_EQ(GetDeviceName(151, &name), -1);
  EXPECT_EQ(name, "Outo laite");
  // The table ends with a row of code 0, one past the counted rows.
  EXPECT_EQ(DeviceTable()[kDeviceRows].code, 0);

  struct Case {
    int code;
    platform::SerialLine line;
  };
  const Case cases[] = {
      {kDeviceDataClockMx, {2400, 7, 2, 2}}, {kDeviceAlgeS3, {2400, 7, 0, 0}},
      {kDeviceAlgeComet, {2400, 8, 0, 2}},   {kDeviceAtuX, {57600, 8, 0, 0}},
      {kDeviceScoreboardNet, {4800, 8, 0, 0}}, {170, {9600, 8, 0, 0}},
  };
  for (const Case& c : cases) {
    // None of the expected lines holds a 1, so a field that is left unset fails the comparison.
    platform::SerialLine line{1, 1, 1, 1};
    SetDefaultLineSettings(c.code, &line);
    EXPECT_EQ(line.baud, c.line.baud) << c.code;
    EXPECT_EQ(line.dataBits, c.line.dataBits) << c.code;
    EXPECT_EQ(line.parity, c.line.parity) << c.code;
    EXPECT_EQ(line.stopBits, c.line.stopBits) << c.code;
  }
}

TEST_F(PortSettingsTest, DeviceDefaultsSetTheChannelColumn) {
  PortSettings().channelColumn = 3;
  PortSettings().netTimes = true;
  SetDeviceDefaults(kDevicePowertime);
  EXPECT_EQ(PortSettings().channelColumn, 18);
  EXPECT_FALSE(PortSettings().netTimes);
  EXPECT_TRUE(PortSettings().rtr);
  SetDeviceDefaults(kDeviceRaceTime);
  EXPECT_EQ(PortSettings().channelColumn, 18) << "other codes keep it";

  // The setting alone gives bib mode 1; when the hook says that bib times are assigned, the mode
  // becomes 2.
  platform::ProfileWriteString("Kello", "nronkuittaus", "1", Ini());
  SetDeviceDefaults(kDeviceTimy);
  EXPECT_EQ(PortSettings().channelColumn, 8);
  EXPECT_EQ(PortSettings().bibMode, 1);
  DeviceHooks().assignBibTimes = [] { return true; };
  SetDeviceDefaults(kDeviceTimy);
  EXPECT_EQ(PortSettings().bibMode, 2);
}

TEST_F(PortSettingsTest, LoadReadsTheConnectionTextAndKeepsWhatIsMissing) {
  // COM5 has no connection text, so the line falls back to 9600 8 0 0 over the values set below,
  // while a missing filter leaves the 40 already there.
  platform::ProfileWriteString("COM5", "Offset", "3", Ini());
  PortSettings().line = {1200, 7, 2, 2};
  PortSettings().filter = 40;
  LoadPortSettings(5);
  EXPECT_EQ(PortSettings().line.baud, 9600u);
  EXPECT_EQ(PortSettings().line.dataBits, 8);
  EXPECT_EQ(PortSettings().line.parity, 0);
  EXPECT_EQ(PortSettings().line.stopBits, 0);
  EXPECT_EQ(PortSettings().offset, 3);
  EXPECT_EQ(PortSettings().filter, 40);

  bool assigned = false;
  DeviceHooks().setAssignBibTimes = [&](bool on) { assigned = on; };
  // The value is quoted and its keys stand in an order of their own, parity before data bits.
  platform::ProfileWriteString("COM2", "YHTEYS", "\"baud=2400 parity=2 data=7 stop=2\"", Ini());
  // The value 2 also turns on the assigning of bib times through the hook.
  platform::ProfileWriteString("COM2", "nronkuittaus", "2", Ini());
  platform::ProfileWriteString("COM2", "RTR", "5", Ini());
  LoadPortSettings(2);
  EXPECT_EQ(PortSettings().line.baud, 2400u);
  EXPECT_EQ(PortSettings().line.dataBits, 7);
  EXPECT_EQ(PortSettings().line.parity, 2);
  EXPECT_EQ(PortSettings().line.stopBits, 2);
  EXPECT_TRUE(PortSettings().rtr);
  EXPECT_TRUE(assigned);

  PortSettingsState& s = PortSettings();
  s.line = {4800, 8, 1, 0};
  s.offset = -2;
  s.limit = 7;
  s.filter = 11;
  s.channelColumn = 26;
  s.runningTime = true;
  s.netTimes = false;
  s.rtr = true;
  s.bibMode = 1;
  // A copy, since s refers to the global state that is reset before loading.
  const PortSettingsState saved = s;
  // Port 0 is kept under "Kello", the others under "COM" and their number.
  SavePortSettings(0);
  EXPECT_EQ(platform::ProfileGetString("Kello", "YHTEYS", "", Ini()),
            "baud=4800 parity=1 data=8 stop=0");
  // Cleared so that the values compared below must come from the file.
  s.Reset();
  LoadPortSettings(0);
  EXPECT_EQ(s.line.baud, saved.line.baud);
  EXPECT_EQ(s.line.parity, saved.line.parity);
  EXPECT_EQ(s.offset, saved.offset);
  EXPECT_EQ(s.limit, saved.limit);
  EXPECT_EQ(s.filter, saved.filter);
  EXPECT_EQ(s.channelColumn, saved.channelColumn);
  EXPECT_EQ(s.runningTime, saved.runningTime);
  EXPECT_EQ(s.rtr, saved.rtr);
  EXPECT_EQ(s.bibMode, saved.bibMode);
}

// COM numbers start at 1 and device paths at 0, so COM9 is ttyS8. A bound path goes before this
// rule.
TEST_F(PortSettingsTest, ComPortPaths) {
  EXPECT_EQ(ComPortPath(1), "/dev/ttyS0");
  EXPECT_EQ(ComPortPath(9), "/dev/ttyS8");
  EXPECT_EQ(ComPortPath(10), "/dev/ttyS9");
  BindPath(10, "/dev/ttyUSB0");
  EXPECT_EQ(ComPortPath(10), "/dev/ttyUSB0");
}

// The filter compares with the last time it let through, not the last one seen. After 1000, both
// 1030 and 970 are duplicates and are not remembered; 1050 is exactly 50 from 1000 and passes,
// though it is only 20 from 1030.
TEST(DeviceFilters, DuplicateChannelTimeAndClockLimit) {
  ChannelFilter f{50};
  EXPECT_FALSE(IsDuplicateChannelTime(1000, 'A', &f));
  EXPECT_TRUE(IsDuplicateChannelTime(1030, 'A', &f));
  EXPECT_TRUE(IsDuplicateChannelTime(970, 'A', &f)) << "both ways";
  EXPECT_FALSE(IsDuplicateChannelTime(1050, 'A', &f));
  EXPECT_FALSE(IsDuplicateChannelTime(1060, 'B', &f));
  EXPECT_EQ(f.lastChannel, 'B');
  ChannelFilter off{0};
  EXPECT_FALSE(IsDuplicateChannelTime(1000, 'A', &off));
  EXPECT_FALSE(IsDuplicateChannelTime(1000, 'A', &off));
  EXPECT_EQ(off.lastChannel, -1) << "remembers nothing";

  // A limit of 0 switches the check off, so even a difference of 900000 passes. Otherwise the
  // limit itself is still within: 1100 against 1000 with 100 passes, 1101 does not.
  EXPECT_TRUE(IsWithinClockLimit(900000, 0, 0));
  EXPECT_TRUE(IsWithinClockLimit(1100, 1000, 100));
  EXPECT_FALSE(IsWithinClockLimit(1101, 1000, 100));
  EXPECT_FALSE(IsWithinClockLimit(899, 1000, 100));
}

// A sound line silent for as long as it likes: yellow after 10 empty reads, and never red.
TEST(DeviceFilters, IdleLampTurnsYellowAndStaysYellowWhileTheLineIsSilent) {
  // -1 means that the lamp is to be left as it is. The first ten empty reads give it, and the
  // eleventh gives kLampQuiet.
  IdleLamp lamp;
  std::vector<int> states;
  for (int i = 0; i < 500; ++i) states.push_back(lamp.OnEmptyRead());
  for (int i = 0; i < 10; ++i) EXPECT_EQ(states[static_cast<size_t>(i)], -1);
  EXPECT_EQ(states[10], kLampQuiet);
  for (size_t i = 10; i < states.size(); ++i)
    EXPECT_EQ(states[i], kLampQuiet) << "after " << i + 1 << " empty reads of a sound line";
  EXPECT_EQ(lamp.OnByte(), kLampData);
  EXPECT_EQ(lamp.OnEmptyRead(), -1) << "a byte starts the count again";
  // With the empty read above this makes ten, so the next is the eleventh since the byte.
  for (int i = 0; i < 9; ++i) lamp.OnEmptyRead();
  EXPECT_EQ(lamp.OnEmptyRead(), kLampQuiet);
}

}  // namespace
}  // namespace tikora::testing
