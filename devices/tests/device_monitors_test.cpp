// The device monitors: raw messages with their hex dumps, the Timy commands that reach
// the timer over a pseudo-terminal, replies into their boxes, and the toggling.
#include "devices/device_monitors.h"

#include <gtest/gtest.h>

#include "devices/menu_commands.h"
#include "devices/tests/device_test_support.h"
#include "platform/window/controls.h"
#include "platform/window/headless.h"

namespace tikora::testing {
namespace {

using namespace platform;

// Drives the monitor windows through their own controls: a menu command opens one, clicks and
// edits go in, and the tests read back its texts, its list rows and the bytes on the line. The
// command toggles, so a second one closes the window; the handle of an open monitor is found in
// Devices(). What a device says arrives as posted messages, so the queue is pumped before a result
// is read.
class DeviceMonitorTest : public DeviceTest {
 protected:
  // A monitor a test leaves open goes as the program's closing takes it, with its state.
  void TearDown() override {
    CloseDeviceWindows();
    // The base teardown resets Devices(), where the window handles are kept, so the closing has to
    // come before it.
    DeviceTest::TearDown();
  }
  std::vector<std::string> Rows(Hwnd dialog) {
    std::vector<std::string> rows;
    const Hwnd list = GetDlgItem(dialog, kMonitorList);
    for (int i = 0; i < ListBoxGetCount(list); ++i) rows.push_back(ListBoxGetText(list, i));
    return rows;
  }
  void Press(Hwnd dialog, int id) {
    UserClick(GetDlgItem(dialog, id));
    PumpMessages();
  }
};

TEST_F(DeviceMonitorTest, TagReaderMonitorDumpsWithOffsets) {
  EXPECT_EQ(DevicesCommand(main_, 40135, 40135, 0), 0);
  const Hwnd monitor = Devices().tagMonitorWindow.load();
  ASSERT_NE(monitor, 0u);
  EXPECT_EQ(GetDlgItemText(monitor, kMonitorDeviceName), "Tagien lukija");
  std::string message = "ABCDEFGHIJKLMNOPQRS";
  message += '\xe4';
  PostOwned(monitor, MsgForeignTag, message.size(), MakePayload(message));
  PumpMessages();
  // Twenty bytes make one line of 16 and one of 4; the second offset, 10, is hexadecimal for 16.
  // The byte \xe4 must come out as E4, which a sign-extended char would not.
  EXPECT_EQ(Rows(monitor), (std::vector<std::string>{message,
                                                     "00: 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 ",
                                                     "10: 51 52 53 E4 "}));
  Press(monitor, kMonitorKeyLock);
  EXPECT_EQ(GetDlgItemText(monitor, kMonitorStatus), "Ei tuettu toiminto Tagiluvussa");
  EXPECT_EQ(DevicesCommand(main_, 40135, 40135, 0), 0);
  EXPECT_EQ(Devices().tagMonitorWindow.load(), 0u) << "the same command closes it";
}

TEST_F(DeviceMonitorTest, TimyMonitorSendsCommandsAndFillsReplies) {
  PtyPair timy;
  BindPath(1, timy.path());
  PortSettings().channelColumn = 8;
  ASSERT_EQ(StartDevice(kDeviceTimy, 0, 1), 0);
  EXPECT_EQ(DevicesCommand(main_, 40143, 40143, kDeviceTimy), 0);
  const Hwnd monitor = Devices().clockMonitorWindow.load();
  ASSERT_NE(monitor, 0u);
  EXPECT_EQ(GetDlgItemText(monitor, kMonitorStatus), "Timyn kytkent\xe4 OK");
  EXPECT_EQ(GetDlgItemText(monitor, kMonitorPort), "COM1:");
  SetDlgItemText(monitor, kMonitorRangeFirst, "5");
  SetDlgItemText(monitor, kMonitorRangeLast, "120");
  Press(monitor, kMonitorRequestRange);
  // Both bounds are padded to five digits, 5 to 00005 and 120 to 00120. With RSS that is 13
  // characters, and CR LF makes the 15 bytes read below.
  EXPECT_EQ(GetDlgItemText(monitor, kMonitorCommand), "RSS0000500120");
  EXPECT_EQ(timy.Receive(15), "RSS0000500120\r\n");
  // Enter, the question's default, sends no CLR: the timer keeps its memory.
  ScriptMessageBox("Nollataan TIMYn muisti", "Varmastiko", kAnswerEnter);
  Press(monitor, kMonitorClearMemory);
  EXPECT_EQ(GetDlgItemText(monitor, kMonitorCommand), "RSS0000500120");
  Press(monitor, kMonitorVersion);
  // Getting exactly these seven bytes also shows that the declined clearing put nothing on the
  // line before them.
  EXPECT_EQ(timy.Receive(7), "PROG?\r\n");
  timy.Send("PROG 4.12\r");
  ASSERT_TRUE(WaitFor([&] { return !GetDlgItemText(monitor, kMonitorVersionBox).empty(); }));
  EXPECT_EQ(GetDlgItemText(monitor, kMonitorVersionBox), "4.12");
  // Ten bytes give twenty digits; the final 0D is the reply's carriage return, kept here though
  // the version box leaves it out.
  EXPECT_EQ(Rows(monitor)[1], "50524F4720342E31320D") << "Timy dumps without separators";

  // Closing the ATU-X monitor leaves this one working.
  EXPECT_EQ(DevicesCommand(main_, 40177, 40177, 0), 0);
  EXPECT_EQ(DevicesCommand(main_, 40177, 40177, 0), 0);
  EXPECT_EQ(Devices().clockMonitorWindow.load(), monitor);
}

TEST_F(DeviceMonitorTest, PowertimeMonitorOnlyListens) {
  EXPECT_EQ(DevicesCommand(main_, 40143, 40143, kDevicePowertime), 0);
  const Hwnd monitor = Devices().clockMonitorWindow.load();
  EXPECT_EQ(GetDlgItemText(monitor, kMonitorDeviceName), "Powertime from Omega");
  EXPECT_EQ(GetDlgItemText(monitor, kMonitorPort), "Vain kuuntelu");
  EXPECT_FALSE(IsWindowEnabled(GetDlgItem(monitor, kMonitorSend)));
}

TEST(MonitorDumpTest, SeventeenBytesALineWithoutOffsets) {
  // Twenty bytes split into 17 and 3, at two digits a byte 34 and 6 characters.
  const std::vector<std::string> lines = MonitorDump(std::string(20, 'A'), false);
  ASSERT_EQ(lines.size(), 2u);

  EXPECT_EQ(lines[0].size(), 34u);
  EXPECT_EQ(lines[1], "414141");
}

}  // namespace
}  // namespace tikora::testing
