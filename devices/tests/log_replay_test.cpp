// Device log replay: lines of a stored reader log fed on the timer into the tag-read
// handling; the end of an ECB log stops, a Palkeo log is followed while it grows.
#include "devices/log_replay.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "devices/menu_commands.h"
#include "core/tag_id.h"
#include "devices/tests/device_test_support.h"
#include "services/settings.h"
#include "platform/clock.h"
#include "platform/window/controls.h"
#include "platform/window/headless.h"

namespace tikora::testing {
namespace {

using namespace platform;

// Replays stored reader logs through the replay dialog and checks the rows listed, the status
// shown and the times posted. SetUp enters one competitor whose tag is ABC123, so a log line with
// that tag becomes a competitor time. Each test writes its log, scripts the file dialog, presses
// the choose button and then moves the test clock forward, one line being read per Tick. Event
// data is global, so it is reset both before and after a test.
class LogReplayTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    Event().Reset();
    StartupSettings().Reset();
    const int cls = CreateClass(0, "H21", 0);
    runner_ = AddCompetitor(cls, 3, "Lokinen", false);
    PackTagId(CompetitorAt(runner_).tag.data(), "ABC123", 8);
    log_ = Ini() + ".log";
  }
  void TearDown() override {
    // A test may leave the dialog open; it is closed while the device state under it still stands.
    if (LogReplayWindow()) DestroyWindow(LogReplayWindow());
    DeviceTest::TearDown();
    Event().Reset();
  }
  void Write(const std::string& text, bool append = false) {
    std::ofstream(log_, append ? std::ios::binary | std::ios::app : std::ios::binary) << text;
  }
  std::vector<std::string> Rows() {
    std::vector<std::string> rows;
    const Hwnd list = GetDlgItem(LogReplayWindow(), kReplayList);
    for (int i = 0; i < ListBoxGetCount(list); ++i) rows.push_back(ListBoxGetText(list, i));
    return rows;
  }
  // The timer runs on the test clock, so nothing is read until the clock is moved and the messages
  // it causes are pumped.
  void Tick() {
    AdvanceTestClock(500);
    PumpMessages();
  }
  int runner_ = 0;
  std::string log_;
};

TEST_F(LogReplayTest, AnEcbLogReplaysIntoTheSameTimesAndStopsAtItsEnd) {
  Write("C12;NABC123;E10:30:00.000\nC12;N999;E10:31:00.000\n");
  EXPECT_EQ(DevicesCommand(main_, 40270, 40270, 0), 0);
  const Hwnd dialog = LogReplayWindow();
  ASSERT_NE(dialog, 0u);
  EXPECT_EQ(GetDlgItemText(dialog, kReplayInterval), "50");
  // Scripted before the click, since the click itself opens the file dialog.
  ScriptFileDialog(log_);
  UserClick(GetDlgItem(dialog, kReplayChoose));
  EXPECT_EQ(GetDlgItemText(dialog, kReplayStatus), "Lukeminen aloitettu");
  EXPECT_EQ(Rows().size(), 1u) << "the first line at once";
  // The first Tick reads the second line, and the next one finds the end and stops the replay.
  Tick();
  Tick();
  ASSERT_TRUE(WaitForTimes(2));
  // The factor 10 turns hundredths into the thousandths expected here. Tag 999 belongs to nobody,
  // so the second time comes as a plain MsgAddTime.
  EXPECT_EQ(times[0], (PostedTime{MsgAddCompetitorTime, 'E', runner_, T(10, 30, 0, 0) * 10}));
  EXPECT_EQ(times[1].message, MsgAddTime);
  EXPECT_EQ(GetDlgItemText(dialog, kReplayStatus), "Lukeminen pys\xe4ytetty");
  EXPECT_EQ(GetDlgItemText(dialog, kReplayPosition), "-1");
  UserClick(GetDlgItem(dialog, kReplayQuit));
  // The dialog asks the main window to end it, which comes back here as the command.
  EXPECT_EQ(DevicesCommand(main_, 40270, MakeWParam(40270, 777), 0), 0);
  EXPECT_EQ(LogReplayWindow(), 0u);
  EXPECT_EQ(ProfileGetString("LOKILUKU", "TIMER", "", Ini()), "50");
}

TEST_F(LogReplayTest, APalkeoLogIsFollowedAndTheListKeepsNine) {
  std::string rows;
  for (int i = 1; i <= 12; ++i) rows += std::to_string(i) + ";X;x;10:00:00.00;a;b;c;d;1\n";
  Write(rows + "13;ABC123;x;10:50:00.00;a;b;c;d;1");  // the last line not ended yet
  EXPECT_EQ(DevicesCommand(main_, 40271, 40271, 0), 0);
  const Hwnd dialog = LogReplayWindow();
  ScriptFileDialog(log_);
  UserClick(GetDlgItem(dialog, kReplayChoose));
  for (int i = 0; i < 14; ++i) Tick();
  EXPECT_EQ(Rows().size(), 9u);
  EXPECT_EQ(Rows().back().substr(0, 3), "12;");
  EXPECT_EQ(GetDlgItemText(dialog, kReplayStatus), "Lukeminen aloitettu") << "waiting at the end";
  // Ending the line is enough: the next Tick picks it up from where the reading stood.
  Write("\n", true);
  Tick();
  ASSERT_TRUE(WaitFor([&] {
    for (const PostedTime& t : times)
      if (t.message == MsgAddCompetitorTime && t.bib == runner_) return true;
    return false;
  }));
}

// The result is the offset to read from next: "ab" and its CR LF take 4 bytes, so 4. An unended
// line and a missing file both give -1.
TEST(ReadLogLineTest, OnlyEndedLines) {
  TempDir dir;
  const std::string path = dir.File("x.log");
  std::ofstream(path, std::ios::binary) << "ab\r\ncd";
  std::string line;
  EXPECT_EQ(ReadLogLine(&line, path, 0), 4);
  EXPECT_EQ(line, "ab");
  EXPECT_EQ(ReadLogLine(&line, path, 4), -1);
  EXPECT_EQ(ReadLogLine(&line, dir.File("none"), 0), -1);
}

}  // namespace
}  // namespace tikora::testing
