// The status bar's count of unsaved changes ("Muutoksia:") on a real X server: a view
// opened and closed leaves it as it was, one name edited makes it one more. Written to
// screenshots/ for a person to look at.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "core/class_table.h"
#include "core/found_changes.h"
#include "core/result_computation.h"
#include "core/text_utils.h"
#include "mainwindow/follow_windows.h"
#include "mainwindow/tests/screen/program_screen_fixture.h"
#include "platform/window/backend.h"
#include "platform/window/bars.h"
#include "services/app_state.h"
#include "services/class_selection.h"

namespace tikora {
namespace {

using namespace platform;

class ChangeCountScreenTest : public ProgramScreenTest {
 protected:
  void SetUp() override {
    ProgramScreenTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    men = CreateClass(0, "H21", 0);
    const char* names[] = {"Virtanen Ville", "Laine Lauri", "M\xe4kinen Matti"};
    for (int i = 0; i < 3; ++i) {
      const int index = AddCompetitor(men, 11 + i, names[i], false);
      FillField(CompetitorAt(index).club.data(), 36, "Lahden Hiihtoseura");
      SetStartTime(index, 3600000, false, false);
    }
    RecountClass(men);
    ClassSelection().lastClass = men;
    // As a competition just opened: everything known, nothing unsaved.
    TakeAllAsKnown();
    Event().changeCounter.Reset();
    Command(CmdFinishFollow);
    Command(CmdFinishFollow);
    Event().changeCounter.Reset();
    Settle();
  }

  LResult Command(int id, LParam lParam = 0) { return SendMessage(MainWindow(), WM_COMMAND, static_cast<WParam>(id), lParam); }
  // The status bar is written on the main window's second timer: until its clock part
  // has moved on, so that the count shown is the one after the last command.
  void Settle() {
    const std::string clock = StatusBarGetText(AppState().statusBar, 3);
    for (int i = 0; i < 5000 && StatusBarGetText(AppState().statusBar, 3) == clock; ++i) {
      PumpMessages();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    PumpMessages();
  }
  std::string Count() { return StatusBarGetText(AppState().statusBar, 2); }

  int men = 0;
};

TEST_F(ChangeCountScreenTest, AViewLeavesTheCountAndANameEditedAddsOne) {
  const std::string before = Count();
  EXPECT_EQ(before, "0");
  Shoot(MainWindow(), "mainwindow_change_count_opened");

  Command(CmdFinishFollow);
  ASSERT_TRUE(IsWindow(FollowWindows().finish.window));
  Settle();
  Shoot(FollowWindows().finish.window, "mainwindow_change_count_view_open");
  Command(CmdFinishFollow);
  Settle();
  EXPECT_EQ(Event().changeCounter.Value(), 0) << "viewing changed nothing";
  EXPECT_EQ(Count(), before);
  Shoot(MainWindow(), "mainwindow_change_count_view_closed");

  // One name edited; the next command finds it.
  FillField(CompetitorAt(1).name.data(), 32, "Laine Lasse");
  Command(CmdFinishFollow);
  Command(CmdFinishFollow);
  Settle();
  EXPECT_EQ(Event().changeCounter.Value(), 1);
  EXPECT_EQ(Count(), "1");
  Shoot(MainWindow(), "mainwindow_change_count_one_name");
}

}  // namespace
}  // namespace tikora
