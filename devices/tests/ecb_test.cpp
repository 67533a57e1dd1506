// ECB/ESM readers played over a pseudo-terminal: framed messages, reader points giving
// the channel, tag reads to the carrier in thousandths, unknown tags, the unit's own
// events, the day's log, and the row format of a replayed log.
#include "devices/ecb.h"

#include <gtest/gtest.h>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/result_computation.h"
#include "devices/emit_options.h"
#include "devices/gui_relay.h"
#include "devices/reader_points.h"
#include "core/tag_id.h"
#include "devices/tag_reads.h"
#include "devices/tests/device_test_support.h"
#include "services/settings.h"
#include "services/time_list.h"
#include "platform/files.h"

namespace tikora::testing {
namespace {

// Checks how reader messages turn into times. Most tests send framed messages down a
// pseudo-terminal to a started device, whose thread resolves the reader's channel and the tag's
// carrier and posts to the main window, where the fixture records the times; the last test calls
// HandleTagRead directly. The setup gives both ways the same event: reader 12 on channel K and one
// runner with a tag. Accepted messages also go to the reader log, refused ones to Tikora.log.
class EcbTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    Event().Reset();
    Times().Reset();
    StartupSettings().Reset();
    StartupSettings().emitOpenClose = '1';
    EmitOptions().Reset();
    ReaderPoints().Reset();
    platform::ProfileWriteString("ecbcode", "Maalilukija_0", "12;KY", Ini());
    LoadReaderPoints("ecbcode");
    const int cls = CreateClass(0, "H21", 0);
    AddCompetitor(cls, 1, "Aalto", false);
    // The runner is the second competitor added and the first has no tag, so a read that fell back
    // on the first one would show.
    runner_ = AddCompetitor(cls, 2, "Berg", false);
    SetStartTime(runner_, T(10, 0, 0, 0), false, false);
    PackTagId(CompetitorAt(runner_).tag2.data(), "A1B2C3", 8);
    BindPath(1, pty_.path());
  }
  void TearDown() override {
    DeviceTest::TearDown();
    Times().Reset();
    Event().Reset();
    StartupSettings().Reset();
    ReaderPoints().Reset();
  }
  std::string Log() {
    std::string data;
    platform::ReadWholeFile(EcbLogPath(), &data);
    return data;
  }
  PtyPair pty_;
  int runner_ = 0;
};

TEST_F(EcbTest, TagReadsOverTheLine) {
  ASSERT_EQ(StartDevice(kDeviceEcb, 0, 1), 0);
  EXPECT_EQ(Devices().slots[0].deviceCode, kDeviceEcb) << "written back by the thread";
  pty_.Send("\x02" "C12;NA1B2C3;E10:30:00.123\r\n\x03");
  pty_.Send("\x02" "IET alive\x03");  // an alive message: neither timed nor logged
  // A tab may stand for a semicolon between fields; the log expected below has the semicolon.
  pty_.Send("\x02" "C12\tN999999;E10:31:00.000\x03");
  pty_.Send("\x02" "F1x110:00:00.500\x03");  // the unit's own gate event
  ASSERT_TRUE(WaitForTimes(3));
  // T counts hundredths, so 10:30:00.12 is 3780012; times ten plus 3 gives 37800123 thousandths.
  EXPECT_EQ(times[0], (PostedTime{MsgAddCompetitorTime, 'K', runner_, T(10, 30, 0, 12) * 10 + 3}));
  EXPECT_EQ(times[1], (PostedTime{MsgAddTime, 'K', 0, T(10, 31, 0, 0) * 10})) << "a tag nobody carries";
  EXPECT_EQ(times[2], (PostedTime{MsgAddTime, '1', 0, T(10, 0, 0, 50) * 10}));
  // The frame bytes and the CR LF inside the first message are gone, and each message ends in one
  // newline.
  EXPECT_EQ(Log(), "C12;NA1B2C3;E10:30:00.123\nC12;N999999;E10:31:00.000\nF1x110:00:00.500\n");
  EXPECT_EQ(ReaderPoints().points[0].connection, 0) << "the slot took a reader connection";
}

TEST_F(EcbTest, AGarbledMessageMakesNoRowAndIsTold) {
  ASSERT_EQ(StartDevice(kDeviceEcb, 0, 1), 0);
  // In turn: tag and clock both bad, only the clock, only the tag, and a single letter within the
  // clock.
  const char* const garbled[] = {"C12;Nzz;Exx:yy", "C12;NA1B2C3;Exx:yy", "C12;Nzz;E10:30:00.000",
                                 "C12;NA1B2C3;E10:3x:00.000"};
  for (const char* message : garbled) pty_.Send(std::string("\x02") + message + "\x03");
  // Sent last on the same line, so once its time has arrived the four garbled messages before it
  // have been read.
  pty_.Send("\x02" "C12;NA1B2C3;E10:31:00.000\x03");
  ASSERT_TRUE(WaitForTimes(1));
  platform::PumpMessages();
  EXPECT_EQ(times, (std::vector<PostedTime>{{MsgAddCompetitorTime, 'K', runner_, T(10, 31, 0, 0) * 10}}))
      << "only the readable message gives a time";
  std::string log;
  platform::ReadWholeFile(WorkFilePath("Tikora.log"), &log);
  for (const char* message : garbled)
    EXPECT_NE(log.find(std::string("Virheellinen viesti lukijalta hyl\xe4tty: ") + message), std::string::npos) << message;
}

TEST_F(EcbTest, DoubleTagsAndRowsOfAReplayedLog) {
  PrepareGuiRelay();
  EmitOptions().options = kTagTwoPerAthlete;
  CreateTagReads(10);
  // The runner now carries two tags, D4E5F6 here and A1B2C3 in tag2 from the setup.
  PackTagId(CompetitorAt(runner_).tag.data(), "D4E5F6", 8);
  EXPECT_EQ(HandleTagRead(main_, "C12;ND4E5F6;E10:40:00.000", false), 0);
  // It comes 0.4 seconds after the first tag of the same runner, so it is refused and gives no
  // second time.
  EXPECT_EQ(HandleTagRead(main_, "C12;NA1B2C3;E10:40:00.400", false), -1) << "the partner tag a moment later";
  EXPECT_EQ(HandleTagRead(main_, "C12;E10:40:00.400", false), -1) << "no tag";
  EXPECT_EQ(HandleTagRead(main_, "C12;NA1B2C3;E99999:40:00.400", false), -1) << "a garbled clock";
  EXPECT_EQ(HandleTagRead(main_, "F1x199999:00:00.500", false), -1) << "a garbled gate event";
  // Row format: field 1 the tag, 3 the time, 8 the reader (12 gives 'C').
  EXPECT_EQ(HandleTagRead(main_, "7;A1B2C3;x;10:45:00.00;a;b;c;d;12", true), 0);
  // The row ends at field 2, counting from 0, so it has neither time nor reader.
  EXPECT_EQ(HandleTagRead(main_, "7;A1B2C3;x", true), -1);
  ASSERT_TRUE(WaitForTimes(2));
  // No reader is connected here, so reader 12 has no point: channel 'E'.
  EXPECT_EQ(times[0], (PostedTime{MsgAddCompetitorTime, 'E', runner_, T(10, 40, 0, 0) * 10}));
  // The row's time is in plain hundredths, 3870000, without the factor of ten of the framed
  // message above.
  EXPECT_EQ(times[1], (PostedTime{MsgAddCompetitorTime, 'C', runner_, T(10, 45, 0, 0)}));
}

}  // namespace
}  // namespace tikora::testing
