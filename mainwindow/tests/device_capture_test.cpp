// A timing device bound in Tikora.ini, played over a pseudo-terminal: its line reaches
// the time list through the main window's funnel, and closing stops its thread.
#include <chrono>
#include <pty.h>
#include <thread>
#include <unistd.h>

#include "mainwindow/device_wiring.h"
#include "mainwindow/tests/program_test_support.h"
#include "platform/window/bars.h"
#include "platform/window/message_box.h"

namespace tikora {
namespace {

using namespace platform;

class DeviceCaptureTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    char name[256];
    ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
    path = name;
  }
  void TearDown() override {
    ResetDeviceWiring();  // joins the thread before the device end goes
    if (master >= 0) close(master);
    if (slave >= 0) close(slave);
    ProgramTest::TearDown();
  }

  bool PumpUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      PumpMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  int master = -1;
  int slave = -1;
  std::string path;
};

// A time from a device or another workstation is a time of day: one at or past 24 hours
// (line noise, a clock text clamped to the largest value) is shown and dropped before
// any tolerance or offset is added to it.
TEST_F(DeviceCaptureTest, TimesOutsideTheDayAreShownAndDropped) {
  WriteIni("[L\xe4ht\xf6]\r\nPortti=S\r\n");
  std::filesystem::current_path(dir.path());
  ASSERT_TRUE(Start(""));
  struct Case {
    uint32_t message;
    WParam wParam;
    LParam time;
  } bad[] = {
      {MsgAddTime, TimeMessageWParam('S', false), 0x7FFFFFFF},
      {MsgAddTime, TimeMessageWParam('1', false), kDayHundredths},
      {MsgAddTime, TimeMessageWParam('1', true), 10LL * kDayHundredths},
      {MsgAddTime, TimeMessageWParam('1', false), -5},
      {MsgAddNumberTime, (static_cast<WParam>('1') << 16) | 12, kDayHundredths + 1},
      {MsgAddCompetitorTime, (static_cast<WParam>('1') << 16) | 0xFFFF, 0x7FFFFFFF},
  };
  for (const Case& c : bad) {
    SCOPED_TRACE(c.time);
    PostMessage(Main(), c.message, c.wParam, c.time);
    PumpMessages();
    EXPECT_EQ(Times().head, nullptr);
    EXPECT_NE(StatusBarGetText(AppState().statusBar, 0).find("Virheellinen aika"), std::string::npos);
  }
  EXPECT_NE(ReadFile("Tikora.log").find("Virheellinen aika 2147483647"), std::string::npos);

  // The last hundredth of the day is a time like any other.
  PostMessage(Main(), MsgAddTime, TimeMessageWParam('1', false), kDayHundredths - 1);
  PumpMessages();
  ASSERT_NE(Times().head, nullptr);
  EXPECT_EQ(Times().head->time, kDayHundredths - 1);
}

TEST_F(DeviceCaptureTest, ATimyLineBecomesARowOfTheTimeList) {
  WriteIni("[Oletus]\r\nCOM1=144\r\n[COM1]\r\nLaite=" + path + "\r\nKanavasarake=8\r\n");
  std::filesystem::current_path(dir.path());
  ASSERT_TRUE(Start(""));
  const std::string line = " 0012 C1  12:34:56.7890 00\r";
  ASSERT_EQ(write(master, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  ASSERT_TRUE(PumpUntil([] { return Times().head != nullptr; }));
  EXPECT_EQ(Times().head->time, ((12 * 60 + 34) * 60 + 56) * 100 + 78);
  EXPECT_EQ(Times().head->source, '1');
  EXPECT_TRUE(Times().head->flags & kEntryCaptured);

  // Closing writes the binding back and stops the thread before the window goes.
  ScriptMessageBox("Ruudun ajat saavat h\xe4vit\xe4 ?", "Varmistus", IDYES);
  ScriptMessageBox("Yhteys laitteisiin saa katketa ?", "Varmistus", IDYES);
  SendMessage(Main(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindow(Main()));
  EXPECT_EQ(Ini("Oletus", "COM1"), "144");
}

}  // namespace
}  // namespace tikora
