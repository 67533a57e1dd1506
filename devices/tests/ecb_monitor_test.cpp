// The ECB monitor: a reader on a pseudo-terminal shown with its port and box, its
// messages listed and read field by field, commands written to the line, repeated
// queries paced by the replies, and the options written to [EMIT] on close.
#include "devices/ecb_monitor.h"

#include <gtest/gtest.h>

#include "devices/device_monitors.h"
#include "devices/emit_options.h"
#include "devices/port_settings.h"
#include "devices/menu_commands.h"
#include "devices/reader_points.h"
#include "devices/tests/device_test_support.h"
#include "services/settings.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/headless.h"

namespace tikora::testing {
namespace {

using namespace platform;

// Plays an operator at the ECB monitor and, where a line is needed, the reader at its other end.
// Settings and one reader point are put in place before the window opens; the window takes its
// first state from them and writes its options back to Tikora.ini when it closes. Messages from
// the reader pass through the device thread to the window's list, so the tests wait for a row or a
// time before they check what followed.
class EcbMonitorTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    StartupSettings().Reset();
    StartupSettings().emitOpenClose = '1';
    // The window shows this gap divided by 100: 300 appears as a filter limit of 3, and a 7 typed
    // there comes back as 700.
    StartupSettings().startFilterGap = 300;
    EmitOptions().Reset();
    ReaderPoints().Reset();
    // The entry has to be in the ini file before LoadReaderPoints reads it; it describes reader
    // 12, the number in the C12 messages below.
    ProfileWriteString("ecbcode", "Maalilukija_0", "12;KY", Ini());
    LoadReaderPoints("ecbcode");
  }
  void TearDown() override {
    // The devices are reset first, while the settings and reader points still stand.
    DeviceTest::TearDown();
    StartupSettings().Reset();
    EmitOptions().Reset();
    ReaderPoints().Reset();
  }
  Hwnd Open() {
    // The command toggles, so this is for use only while no ECB monitor is open; otherwise it
    // would close that one.
    EXPECT_EQ(DevicesCommand(main_, 40123, 40123, 0), 0);
    return Devices().ecbMonitorWindow.load();
  }
  void Press(Hwnd dialog, int id) {
    UserClick(GetDlgItem(dialog, id));
    PumpMessages();
  }
  // The default "?" tells a key that was never written from one written as 0.
  std::string Emit(const char* key) { return ProfileGetString("EMIT", key, "?", Ini()); }
};

TEST(EcbElapsedTextTest, DaysAndBelowADay) {
  // 90061001 ms is one day (86400000) and 3661001 ms, which is 1:01:01,001. With a day the hours
  // take two digits; below a day the day part goes and the hour has no leading zero.
  EXPECT_EQ(EcbElapsedText(90061001), " 1.01:01:01,001");
  EXPECT_EQ(EcbElapsedText(3723004), "  1:02:03,004");
  EXPECT_EQ(EcbElapsedText(0), "  0:00:00,000");
}

TEST_F(EcbMonitorTest, WithoutReadersItSaysSoAndWritesOptionsOnClose) {
  const Hwnd monitor = Open();
  ASSERT_NE(monitor, 0u);
  EXPECT_EQ(GetDlgItemText(monitor, kEcbStatusLine), "ECB-device not connected");
  EXPECT_EQ(GetDlgItemText(monitor, kEcbPortStatus), "Not OK");
  EXPECT_EQ(GetDlgItemText(monitor, kEcbFilterLimit), "3");
  EXPECT_TRUE(IsDlgButtonChecked(monitor, kEcbGateClosed));
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(monitor, kEcbNextLeg))) << "shown only with team tags";
  EXPECT_EQ(GetDlgItemText(monitor, kEcbCommand), "") << "Q All is chosen without a command";

  Press(monitor, kEcbTeamTags);
  EXPECT_TRUE(IsWindowVisible(GetDlgItem(monitor, kEcbNextLeg)));
  Press(monitor, kEcbFilterOn);
  // Checked before the exit: the ticks reach EmitOptions() at once, while the ini keys are checked
  // after the window has closed.
  EXPECT_EQ(EmitOptions().options, 0x41);
  // The box was ticked from emitOpenClose '1', so this click unticks it and ECBOPENCLOSE is
  // written as 0.
  Press(monitor, kEcbGateClosed);
  SetDlgItemText(monitor, kEcbNextLeg, "2");
  SetDlgItemText(monitor, kEcbFilterLimit, "7");
  Press(monitor, kEcbExit);
  EXPECT_EQ(Devices().ecbMonitorWindow.load(), 0u);
  EXPECT_EQ(Emit("ECBFILTERON"), "1");
  EXPECT_EQ(Emit("ECBTEAMUSE"), "1");
  EXPECT_EQ(Emit("ECBTRY"), "0");
  EXPECT_EQ(Emit("ECBOPENCLOSE"), "0");
  EXPECT_EQ(Emit("ECBNEXTLEG"), "2");
  EXPECT_EQ(Emit("ECBFILTERLIMIT"), "7");
  EXPECT_EQ(StartupSettings().startFilterGap, 700);
  EXPECT_EQ(EmitOptions().nextLeg, 2);
}

TEST_F(EcbMonitorTest, ReaderOnALine) {
  PtyPair ecb;
  BindPath(3, ecb.path());
  ASSERT_EQ(StartDevice(kDeviceEcb, 0, 3), 0);
  // The device thread connects the reader point in its own time; the monitor is opened only after
  // that, so that it finds the reader.
  ASSERT_TRUE(WaitFor([] { return ReaderPoints().points[0].connection >= 0; }));
  const Hwnd monitor = Open();
  ASSERT_NE(monitor, 0u);
  EXPECT_EQ(GetDlgItemText(monitor, kEcbStatusLine), "ECB-device found 1 pcs");
  EXPECT_EQ(GetDlgItemText(monitor, kEcbPortStatus), "COM3:");
  const Hwnd box = GetDlgItem(monitor, kEcbDeviceBoxFirst);
  ASSERT_NE(box, 0u);
  EXPECT_EQ(GetWindowText(box), "COM3:");
  EXPECT_EQ(ButtonGetCheck(box), 1);
  EXPECT_FALSE(IsWindowVisible(GetDlgItem(monitor, kEcbNoDevices)));

  // A message is listed; selecting it fills the fields.
  ecb.Send("\x02" "C12;NA1B2C3;E10:30:00.123;M17;Q1-2-90061001;Zrest\x03");
  const Hwnd list = GetDlgItem(monitor, kEcbMessages);
  ASSERT_TRUE(WaitFor([&] { return ListBoxGetCount(list) == 1; }));
  UserSelectItem(list, 0);
  PumpMessages();
  EXPECT_EQ(GetDlgItemText(monitor, kEcbPostcode), "12");
  EXPECT_EQ(GetDlgItemText(monitor, kEcbToken), "A1B2C3");
  EXPECT_EQ(GetDlgItemText(monitor, kEcbTime), "10:30:00.123");
  EXPECT_EQ(GetDlgItemText(monitor, kEcbTransaction), "17");
  // The last number of the Q field is in milliseconds, and its EcbElapsedText is appended to the
  // field.
  EXPECT_EQ(ListBoxGetText(GetDlgItem(monitor, kEcbFieldList), 0), "1-2-90061001 1.01:01:01,001");

  // Alive messages are dropped with the option; an unticked reader is not listed.
  Press(monitor, kEcbNoAlive);
  ecb.Send("\x02" "IET alive\x03");
  // The literal is split after \x02 because a hex escape takes every hex digit that follows, and
  // C12 would be drawn into it.
  ecb.Send("\x02" "C12;NFFFF01;E10:31:00.000\x03");
  ASSERT_TRUE(WaitFor([&] { return ListBoxGetCount(list) == 2; }));
  // The alive message was sent first, so had it been listed it would stand in this row.
  EXPECT_EQ(ListBoxGetText(list, 1).substr(0, 4), "C12;");

  // Commands go to the line.
  UserClick(GetDlgItem(monitor, kEcbQueryThis));
  PumpMessages();
  // The 17 is the transaction number filled in from the message selected above.
  EXPECT_EQ(GetDlgItemText(monitor, kEcbCommand), "/QC17");
  // Enter, the question's default, sends no /CL: the reader keeps its memory.
  ScriptMessageBox("Do you want clear the memory of ECB", "Are you sure", kAnswerEnter);
  Press(monitor, kEcbClearMemory);
  EXPECT_EQ(GetDlgItemText(monitor, kEcbCommand), "/QC17");
  Press(monitor, kEcbSend);
  // Had the declined clearing sent /CL, it would be read here ahead of the query.
  EXPECT_EQ(ecb.Receive(7), "/QC17\r\n");

  // Three repeated queries: the next one waits for the reply to the previous.
  SetDlgItemText(monitor, kEcbRepeatCount, "3");
  Press(monitor, kEcbRepeat);
  EXPECT_EQ(ecb.Receive(7), "/QC17\r\n");
  PumpMessages();
  // Sending the query for 17 already moved the box on to 18, the number the next query will carry.
  EXPECT_EQ(GetDlgItemText(monitor, kEcbTransaction), "18") << "no second query before the reply";
  for (int reply = 17; reply <= 19; ++reply) {
    ecb.Send("\x02" "M" + std::to_string(reply) + "\x03");
    // Two rows are listed before the loop, so reply 17 makes the third, 18 the fourth and 19 the
    // fifth: the count is the reply less 14.
    ASSERT_TRUE(WaitFor([&] { return ListBoxGetCount(list) == reply - 14; }));
    PumpMessages();
    // Replies 17 and 18 release the queries for 18 and 19; the third reply ends the run of three,
    // so no query is awaited after it.
    if (reply < 19) { EXPECT_EQ(ecb.Receive(7), "/QC" + std::to_string(reply + 1) + "\r\n"); }
  }
  EXPECT_EQ(GetDlgItemText(monitor, kEcbTransaction), "20");

  UserClick(box);  // unticked: its messages are no longer listed
  PumpMessages();
  const size_t timed = times.size();
  ecb.Send("\x02" "C12;NFFFF02;E10:32:00.000\x03");
  // Waiting for the time shows that the message was read, so the unchanged count of 5 below is not
  // just a message still on its way.
  ASSERT_TRUE(WaitFor([&] { return times.size() > timed; })) << "the read itself still goes on";
  PumpMessages();
  EXPECT_EQ(ListBoxGetCount(list), 5);

  EXPECT_EQ(DevicesCommand(main_, 40123, 40123, 0), 0);
  EXPECT_EQ(Devices().ecbMonitorWindow.load(), 0u) << "the same command closes it";
}

TEST_F(EcbMonitorTest, ProgramClosingClosesTheMonitors) {
  const Hwnd ecb = Open();
  ASSERT_NE(ecb, 0u);
  EXPECT_EQ(DevicesCommand(main_, 40143, 40143, kDeviceTimy), 0);
  // This closes the ECB monitor alone; the Timy monitor stays until CloseDeviceWindows.
  EXPECT_EQ(AskEcbMonitorToClose(), 0);
  EXPECT_FALSE(IsWindow(ecb));
  EXPECT_EQ(Emit("ECBOPENCLOSE"), "1") << "its options were written";
  const Hwnd clock = Devices().clockMonitorWindow.load();
  ASSERT_TRUE(IsWindow(clock));
  CloseDeviceWindows();
  EXPECT_FALSE(IsWindow(clock));
  EXPECT_EQ(Devices().clockMonitorWindow.load(), 0u);
  EXPECT_EQ(AskEcbMonitorToClose(), 0) << "nothing open, nothing refuses";
}

}  // namespace
}  // namespace tikora::testing
