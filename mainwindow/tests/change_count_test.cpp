// The count of unsaved changes in the status bar rises only when a record really
// changed: viewing changes nothing, and every change counts once.
#include <string>

#include "core/found_changes.h"
#include "core/result_computation.h"
#include "core/text_utils.h"
#include "mainwindow/follow_windows.h"
#include "mainwindow/main_window.h"
#include "mainwindow/tests/fixture_competition.h"

namespace tikora {
namespace {

using namespace platform;

class ChangeCountTest : public CompetitionWindowTest {
 protected:
  // As after a save: everything sent and counted, nothing unsaved.
  void Saved() {
    FindChanges();
    Event().changeCounter.Reset();
  }
  int Count() const { return Event().changeCounter.Value(); }
};

TEST_F(ChangeCountTest, TheFinishWindowOpenedAndClosedCountsNothingAndEachChangeCountsOnce) {
  Finish(0, H(9, 55, 0));
  Finish(1, H(9, 54, 0));
  Saved();
  ClassSelection().lastClass = men;
  Command(CmdFinishFollow);
  ASSERT_TRUE(IsWindow(FollowWindows().finish.window));
  PumpMessages();
  Run(2000);
  Command(CmdFinishFollow);
  EXPECT_EQ(Count(), 0) << "viewing changed nothing";

  // One name edited, then the next command: one change.
  FillField(CompetitorAt(2).name.data(), 32, "Korjattu Nimi");
  Command(CmdFinishFollow);
  Command(CmdFinishFollow);
  EXPECT_EQ(Count(), 1);

  // An accepted time taken away is a change too.
  SetFinishTime(1, 0, false);
  RecomputeCompetitor(1);
  Command(CmdFinishFollow);
  Command(CmdFinishFollow);
  EXPECT_EQ(Count(), 2);
}

}  // namespace
}  // namespace tikora
