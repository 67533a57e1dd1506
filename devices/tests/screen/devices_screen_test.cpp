// Screenshots of the device dialogs on a real X server (an Xvfb of the test's own), each
// opened the way the operator opens it in the running program, written to screenshots/
// for a person to look at.
#include <gtest/gtest.h>

#include <functional>
#include <pty.h>
#include <string>
#include <unistd.h>

#include "devices/device_monitors.h"
#include "devices/ecb_monitor.h"
#include "platform/window/controls.h"
#include "devices/external_devices.h"
#include "devices/reader_points.h"
#include "devices/start_clock.h"
#include "devices/tag_reading_window.h"
#include "devices/hego_clock.h"
#include "devices/course_planning.h"
#include "devices/punch_check.h"
#include "devices/split_history.h"
#include "devices/scoreboard.h"
#include "devices/log_replay.h"
#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/result_computation.h"
#include "services/time_list.h"
#include "services/device_messages.h"
#include "devices/port_settings.h"
#include "devices/port_slots.h"
#include "mainwindow/tests/screen/program_screen_fixture.h"
#include "platform/window/dialog.h"
#include "platform/window/fltk/tests/screen_test_support.h"

// LeakSanitizer looks this hook up by its exact C name, so it stays extern "C" and outside the
// namespaces; renamed or made static, its suppressions would silently stop applying.
extern "C" const char* __lsan_default_suppressions() {
  return tikora::platform::screen::ScreenLeakSuppressions();
}

namespace tikora {
namespace {

using namespace platform;
using namespace platform::screen;

// The number comes from the range from WM_APP up, which Windows leaves to programs, so it cannot
// clash with a system message that reaches the shooter window.
constexpr uint32_t kShootMessage = WM_APP + 1;

// A modal dialog keeps its caller waiting until it ends, so the test cannot photograph it from the
// line after the call. The fixture therefore posts a message to a helper window before opening the
// dialog; the dialog's own message loop delivers it, and the handler takes the picture and ends
// the dialog, which lets the test go on.
class DevicesScreenTest : public ProgramScreenTest {
 protected:
  // The pseudo-terminal is opened and its path stored before the base set-up runs, so that MoreIni
  // can already name it whenever the base asks for the ini text.
  void SetUp() override {
    char name[256];
    ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, nullptr), 0);
    ptyPath_ = name;
    ProgramScreenTest::SetUp();
    // With the test skipped or already failed there is nothing to build a window on; shooter_
    // stays 0, which TearDown checks for.
    if (IsSkipped() || HasFatalFailure()) return;
    WindowDescription windowDescription;
    windowDescription.style = 0;
    // The procedure captures this, so the window must not outlive the fixture; TearDown destroys
    // it first.
    windowDescription.proc = [this](Hwnd window, uint32_t message, WParam wParam, LParam lParam) -> LResult {
      if (message == kShootMessage) ShootActiveDialog();
      else return DefWindowProc(window, message, wParam, lParam);
      return 0;
    };
    shooter_ = CreateWindowFrom(windowDescription);
  }

  // The terminal's two ends are closed last, after the device state has been reset and the base
  // torn down, so their descriptors stay valid through both. A descriptor still at -1 was not
  // opened and is passed over.
  void TearDown() override {
    if (IsWindow(shooter_)) DestroyWindow(shooter_);
    Devices().Reset();
    ProgramScreenTest::TearDown();
    if (master_ >= 0) ::close(master_);
    if (slave_ >= 0) ::close(slave_);
  }

  // COM1 is a pseudo-terminal; the other ports point nowhere, whatever this machine has.
  std::string MoreIni() const override {
    std::string ini = "[COM1]\r\nLaite=" + ptyPath_ + "\r\n";
    for (int n = 2; n <= 30; ++n) ini += "[COM" + std::to_string(n) + "]\r\nLaite=/nonexistent/tty\r\n";
    return ini;
  }

  // Runs from inside the modal loop. The message may arrive before the dialog is active and
  // visible; then it posts itself again and lets the loop work in between.
  void ShootActiveDialog() {
    const Hwnd dialog = GetActiveWindow();
    if (!IsModalDialog(dialog) || !IsWindowVisible(dialog)) {
      // The count bounds the waiting: looks 1 to 199 post another message, the 200th does not, and
      // shot_ then stays false.
      if (++tries_ < 200) PostMessage(shooter_, kShootMessage, 0, 0);
      return;
    }
    // The template name is read while the dialog still exists; EndDialog comes last because it is
    // what lets the blocked open() return.
    shotTemplate_ = GetDialogTemplateName(dialog);
    shot_ = ShootWindow(display_, dialog, "devices_" + name_, oldFolder_);
    EndDialog(dialog, 0);
  }

  // Clears the results of the previous dialog, posts the shooting message and then calls open(),
  // which must not return before its dialog has ended. The post has to come first, since nothing
  // after open() runs while the dialog is up. Comparing the template name catches a different
  // dialog having opened under the expected picture's name.
  void ShootModal(const std::function<void()>& open, const std::string& name, const std::string& templateName) {
    name_ = name;
    shot_ = false;
    shotTemplate_.clear();
    tries_ = 0;
    PostMessage(shooter_, kShootMessage, 0, 0);
    open();
    EXPECT_TRUE(shot_) << name;
    EXPECT_EQ(shotTemplate_, templateName) << name;
    // Empties the queue of what the closed dialog left, so that the next picture does not start
    // with old messages.
    PumpMessages();
  }

  Hwnd shooter_ = 0;
  int master_ = -1, slave_ = -1;
  std::string ptyPath_;
  std::string name_;
  std::string shotTemplate_;
  bool shot_ = false;
  int tries_ = 0;
};

// One test walks through all the windows, and the data builds up on the way: the class, runner and
// reader points made early are still there for the later windows. Moving a step can change what
// the pictures after it show.
TEST_F(DevicesScreenTest, EveryDeviceDialogOnTheScreen) {
  // A Timy chosen for COM1, not bound yet: its parameters are shown.
  PortSlot& slot = Devices().slots[0];
  slot.comNumber = 1;
  slot.deviceCode = kDeviceTimy;
  // The command is sent, not posted: SendMessage returns when the handler has finished, which for
  // a modal dialog is after it was shot and ended. Posted, it would leave ShootModal checking
  // shot_ too early.
  ShootModal([] { SendMessage(MainWindow(), WM_COMMAND, 1043, 0); }, "external_devices", "SARJA_PORTTI");
  ShootModal([] { EditDeviceParams(MainWindow(), kDevicePowertime); }, "device_params", "KELLOLAITE_PARAMETRIT");
  ShootModal(
      [] {
        // The dialog gets a pointer to this local; that holds because EditLineSettings runs
        // modally within the lambda.
        SerialLine line{2400, 7, 2, 2};
        EditLineSettings(MainWindow(), &line);
      },
      "line_settings", "SARJA_ASETUKSET");

  // A class with two split points and a reader on each, for the split dialogs.
  const int cls = CreateClass(0, "H21", 0);
  ClassAt(cls).distance = 10.0f;
  const int runner = AddCompetitor(cls, 7, "Virtanen Ville", false);
  // Times are in hundredths of a second, 360000 to the hour, so 3600000 is 10:00:00.
  SetStartTime(runner, 3600000, false, false);
  // The pairs 'K' with 12 and 'L' with 13 in these nodes are the ones given to the reader points
  // below; the two nodes at 2.5 differ by 'A' and 'V'.
  SetClassPointNode(cls, 2.5f, 45000, 'A', 'K', 12);
  SetClassPointNode(cls, 2.5f, 75000, 'V', 'K', 12);
  SetClassPointNode(cls, 5.0f, 0, 'V', 'L', 13);
  ReaderPoints().points[0].code = 3;
  ReaderPoints().points[0].channel = 'F';
  ReaderPoints().points[1].code = 12;
  ReaderPoints().points[1].channel = 'K';
  ReaderPoints().points[2].code = 13;
  ReaderPoints().points[2].channel = 'L';
  ReaderPoints().points[2].times = 'N';
  ShootModal([] { SendMessage(MainWindow(), WM_COMMAND, 40261, 0); }, "reader_placement", "LUKIJASIJOITTELU");
  // 120000 hundredths are 20 minutes, so the row's time is 10:20:00. It is tied to the runner
  // before the dialog is asked to place it at one of the two distances.
  TimeEntry* row = InsertNewTimeEntry(3600000 + 120000, false);
  row->competitor = static_cast<int16_t>(runner);
  const float distances[] = {2.5f, 5.0f};
  ShootModal([&] { ChooseSplitPoint(MainWindow(), row, distances); }, "split_fit", "VAIKASOVITUS");
  // Two auxiliary classes: TAGI_ILMO shows a box for each.
  for (const char* code : {"SM", "Piiri"}) {
    const int aux = CreateClass(0, code, 0);
    // The class kind is stored in flags[0] from bit 3 up: the mask clears the old kind, the shift
    // puts the new one in its place, and the remaining bits are kept.
    ClassAt(aux).flags[0] = static_cast<uint8_t>((ClassAt(aux).flags[0] & ~kClassKindMask) | (kKindAuxiliary << 3));
  }
  ShootModal([] { SendMessage(MainWindow(), WM_COMMAND, 40151, 0); }, "tag_registration", "TAGI_ILMO");

  // The on-screen start clock at the size of this window, 42 seconds before a start.
  StartClockState& clock = StartClock();
  clock.settings.digits = {20, 20};
  clock.settings.digitWidth = 90;
  clock.settings.digitHeight = 260;
  clock.settings.thickness = 24;
  clock.settings.number = {420, 60};
  clock.settings.name = {420, 170};
  clock.settings.fontHeight = 48;
  clock.settings.face = "DejaVu Sans Mono";
  // The layout takes its measures as arguments, so these numbers must agree with the settings
  // above.
  SetupClockLayout(20, 20, 90, 260, 24, 1.0);
  // Starter and running state are set by hand, which goes past the question that the menu command
  // asks.
  clock.starter = runner;
  clock.running = true;
  PumpMessages();  // what the window had to paint first
  // Ticked with a given time, 9:59:18, so the picture does not depend on when the test runs.
  TickStartClock(MainWindow(), 3600000 - 4200);
  Shoot(MainWindow(), "devices_start_clock");
  // Stops the clock before the settings dialog of the same clock is opened.
  clock.Reset();

  ShootModal([] { SendMessage(MainWindow(), WM_COMMAND, 40079, 0); }, "start_clock_settings", "LAHTIS");
  ShootModal([] { SendMessage(MainWindow(), WM_COMMAND, 1116, 0); }, "start_clock_programming", "HEGOKELLO");
  ShootModal([] { SendMessage(MainWindow(), WM_COMMAND, 40075, 0); }, "course_planning", "EMITIT");
  ShootModal([] { SendMessage(MainWindow(), WM_COMMAND, 40033, 0); }, "punch_check", "EMITPURKU");
  ShootModal([] { SendMessage(MainWindow(), WM_COMMAND, 40076, 0); }, "split_history", "EMIT_HISTO");
  ShootModal([] { DialogBox(MainWindow(), ScoreboardConnectionTemplate(), ScoreboardConnectionProc, kDeviceScoreboard); },
             "scoreboard_connection", "YHTEYS");

  // Modeless windows: the scoreboard, the start follow window and the log replay.
  SendMessage(MainWindow(), WM_COMMAND, 40216, 0);
  // A modeless window is still open when SendMessage returns, so from here on the test pumps the
  // messages and takes the pictures itself, without the shooter.
  ASSERT_TRUE(IsWindow(Scoreboard().window));
  SetDlgItemText(Scoreboard().window, kBoardPreview, "H21     7  30.00,0  1.\r\nH21    12  31.05,2  2.\r\n");
  PumpMessages();
  Shoot(Scoreboard().window, "devices_scoreboard");
  SendMessage(MainWindow(), WM_COMMAND, 40216, 0);
  SendMessage(MainWindow(), WM_COMMAND, 40008, 0);
  PumpMessages();
  Shoot(StartClock().followWindow, "devices_start_follow");
  // With 3 as its lParam the command closes the follow window instead of opening it.
  SendMessage(MainWindow(), WM_COMMAND, 40008, 3);
  SendMessage(MainWindow(), WM_COMMAND, 40270, 0);
  PumpMessages();
  Shoot(LogReplayWindow(), "devices_log_replay");
  SendMessage(MainWindow(), WM_COMMAND, MakeWParam(40270, 777), 0);

  SendMessage(MainWindow(), WM_COMMAND, 40074, 0);
  ASSERT_TRUE(IsWindow(TokenWindow()));
  PumpMessages();
  Shoot(TokenWindow(), "devices_tag_reading");
  DestroyWindow(TokenWindow());

  // The Timy monitor, modeless, with a message and its dump.
  SendMessage(MainWindow(), WM_COMMAND, 40143, kDeviceTimy);
  const Hwnd monitor = Devices().clockMonitorWindow.load();
  ASSERT_TRUE(IsWindow(monitor));
  const std::string line = " 0012 C1  12:34:56.7890 00\r";
  // The text travels as the payload of a posted message, so the monitor has it only after
  // PumpMessages; a picture taken before that would lack the line.
  PostOwned(monitor, MsgForeignTag, line.size(), MakePayload(line));
  PumpMessages();
  Shoot(monitor, "devices_timy_monitor");
  SendMessage(MainWindow(), WM_COMMAND, 40143, kDeviceTimy);

  // The ECB monitor without readers, a message listed and read into its fields.
  SendMessage(MainWindow(), WM_COMMAND, 40123, 0);
  const Hwnd ecb = Devices().ecbMonitorWindow.load();
  ASSERT_TRUE(IsWindow(ecb));
  const std::string ecbLine = "C12;NA1B2C3;E10:30:00.123;M17;V2.31;Q1-2-90061001";
  ListBoxAddString(GetDlgItem(ecb, kEcbMessages), ecbLine);
  // Selected as a user would do it, so that the window is notified and reads the line into its
  // fields; setting a list box's selection by message sends no such notice.
  UserSelectItem(GetDlgItem(ecb, kEcbMessages), 0);
  PumpMessages();
  Shoot(ecb, "devices_ecb_monitor");
  SendMessage(MainWindow(), WM_COMMAND, 40123, 0);
}

}  // namespace
}  // namespace tikora
