// The status bar counts the time list's changes as unsaved: captured rows leave it at
// "Muutoksia:" with their number until the competition is saved, and a save gives
// "Talletettu" and 0 again.
#include <string>

#include "mainwindow/file_commands.h"
#include "mainwindow/tests/program_test_support.h"
#include "platform/window/bars.h"
#include "services/device_messages.h"
#include "services/time_list.h"

namespace tikora {
namespace {

using namespace platform;

class UnsavedTimeRowsTest : public ProgramTest {
 protected:
  std::string Part(int n) { return StatusBarGetText(AppState().statusBar, n); }
  void Tick() {
    AdvanceTestClock(1000);
    PumpMessages();
  }
  void DeviceRows(int count, char channel) {
    for (int k = 0; k < count; ++k)
      PostMessage(Main(), MsgAddTime, static_cast<WParam>(channel) << 16, (10 * 3600 + 60 + k) * 100);
    PumpMessages();
  }
};

TEST_F(UnsavedTimeRowsTest, CapturedRowsCountAsUnsavedUntilTheSave) {
  WriteIni();
  std::filesystem::current_path(dir.path());
  const std::string path = MakeCompetitionFile();
  ASSERT_TRUE(Start(path));
  Tick();
  ASSERT_EQ(Part(1), "Talletettu");
  ASSERT_EQ(Part(2), "0");

  DeviceRows(20, 'A');
  ASSERT_EQ(CountTimeListRows(), 20);
  Tick();
  EXPECT_EQ(Part(1), "Muutoksia:");
  EXPECT_EQ(Part(2), "20");

  // Saved: the list is as the file holds it.
  ASSERT_GE(SaveCompetitionAgain(Main()), 0);
  Tick();
  EXPECT_EQ(Part(1), "Talletettu");
  EXPECT_EQ(Part(2), "0");

  // One more row after the save counts one, not the rows before it.
  DeviceRows(1, 'A');
  Tick();
  EXPECT_EQ(Part(1), "Muutoksia:");
  EXPECT_EQ(Part(2), "1");
}

}  // namespace
}  // namespace tikora
