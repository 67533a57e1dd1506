// The count of unsaved changes in the status bar rises only when a record really
// changed: viewing changes nothing, and every change counts once.
#include <string>
#include <vector>

#include "core/found_changes.h"
#include "core/result_computation.h"
#include "core/text_utils.h"
#include "mainwindow/captured_times.h"
#include "mainwindow/follow_windows.h"
#include "mainwindow/main_window.h"
#include "mainwindow/tests/fixture_competition.h"
#include "platform/window/property_sheet.h"
#include "registration/sheet_controls.h"
#include "results/list_dialogs.h"
#include "services/class_selection.h"
#include "services/app_state.h"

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

// Through the operator's own windows: the competitor sheet and the captured-times window,
// each a command of the main window, which looks for the changes after it.
TEST_F(ChangeCountTest, TheSheetAndTheTimesWindowCountWhatTheyChangeAndNothingMore) {
  Finish(0, H(9, 55, 0));
  CompetitorAt(1).gender = 0;  // shown with the class's sex, not written by showing it
  Saved();
  const auto sheet = [this](int competitor, const char* name, int button) {
    ScriptDialog("KILPAILIJA", [name, button](Hwnd sheet) {
      ASSERT_TRUE(PropSheetSetCurSel(sheet, 0));
      if (name) UserSetText(GetDlgItem(PropSheetGetPage(sheet, 0), sheet_ids::kName), name);
      EXPECT_TRUE(PropSheetPressButton(sheet, button));
    });
    Command(CmdEditCompetitor, competitor);
    PumpMessages();
  };
  sheet(1, nullptr, PSBTN_CANCEL);
  EXPECT_EQ(CompetitorAt(1).gender, 0);
  EXPECT_EQ(Count(), 0) << "the sheet opened and closed changed nothing";

  sheet(2, "Korjattu Nimi", PSBTN_OK);
  EXPECT_EQ(TrimmedField(CompetitorAt(2).name.data(), 32), "Korjattu Nimi");
  EXPECT_EQ(Count(), 1) << "one name edited";

  // The accepted finish of bib 11 taken back in the captured-times window.
  ScriptDialog("AIKA_IKKUNA", [](Hwnd d) {
    SetDlgItemInt(d, kTimesFirstBib, 11);
    SetDlgItemInt(d, kTimesLastBib, 11);
    UserClick(GetDlgItem(d, kTimesByBib));
    ASSERT_EQ(ListBoxGetCount(GetDlgItem(d, kTimesList)), 1);
    UserToggleItem(GetDlgItem(d, kTimesList), 0);
    UserClick(GetDlgItem(d, kTimesTakeBack));
    UserClick(GetDlgItem(d, kTimesDone));
  });
  Command(CmdTimeWindow);
  EXPECT_EQ(CompetitorAt(0).finishTime, 0);
  EXPECT_EQ(Count(), 2) << "an accepted time deleted";
  PumpMessages();  // the time goes back to the time list, which is no record
  EXPECT_EQ(Count(), 2);
}

// A result list shown marks a class complete for its own use; that is no change.
TEST_F(ChangeCountTest, AResultListShownChangesNothing) {
  Finish(0, H(9, 55, 0));
  Finish(1, H(9, 54, 0));
  Finish(2, H(9, 56, 0));
  Finish(3, H(9, 57, 0));
  Saved();
  std::vector<uint16_t> order(static_cast<size_t>(Event().MaxCompetitors()) + 1);
  CollectClassOrder(men, order, 7, kOrderPlacing);
  ASSERT_TRUE(ClassAt(men).flags[0] & kClassComplete);
  Command(CmdFinishFollow);
  Command(CmdFinishFollow);
  EXPECT_EQ(Count(), 0);
}

// Printing a class's results marks the class as printed for the list dialogs; that is
// no change of the operator's, and the count stays.
TEST_F(ChangeCountTest, PrintedResultsCountNothing) {
  Finish(0, H(9, 55, 0));
  Finish(1, H(9, 54, 0));
  Finish(4, H(9, 56, 0));
  Saved();
  for (int cls : {men, women}) {
    SCOPED_TRACE(cls);
    ScriptDialog("TULOKSET", [cls](Hwnd d) {
      UserClick(GetDlgItem(d, kClassBoxBase + cls));
      UserClick(GetDlgItem(d, kSlipsPrint));
      UserClick(GetDlgItem(d, IDCANCEL));
    });
    Command(40001);  // "Tulosliuskat rastimalla"
    PumpMessages();
    EXPECT_TRUE(ClassAt(cls).flags[1] & kClassResultPrinted) << "the list was printed";
  }
  EXPECT_EQ(Count(), 0);
  // A real change still counts.
  FillField(CompetitorAt(2).name.data(), 32, "Korjattu Nimi");
  Command(CmdFinishFollow);
  Command(CmdFinishFollow);
  EXPECT_EQ(Count(), 1);
}

}  // namespace
}  // namespace tikora

