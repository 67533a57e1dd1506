// Screenshots of the list dialogs, standings windows and result settings on a real X
// server (an Xvfb of the test's own), each opened from its menu command in the running
// program over a small competition, written to screenshots/ for a person to look at.
#include <gtest/gtest.h>

#include <string>

#include "mainwindow/tests/screen/program_screen_fixture.h"
#include "platform/window/backend.h"
#include "platform/window/dialog.h"
#include "platform/window/fltk/tests/screen_test_support.h"
#include "registration/competitor_list_view.h"
#include "results/placings.h"
#include "results/situation/class_situation.h"
#include "results/situation/leg_standings.h"
#include "results/situation/split_situation.h"
#include "results/tests/list_competition.h"

extern "C" const char* __lsan_default_suppressions() {
  return tikora::platform::screen::ScreenLeakSuppressions();
}

namespace tikora {
namespace {

using namespace platform;
using namespace platform::screen;

constexpr uint32_t kShootMessage = WM_APP + 1;
constexpr uint32_t kEndMessage = WM_APP + 2;

void ResetResultsWindows() {
  CompetitorListView().Reset();
  ClassSituation().Reset();
  SplitSituation().Reset();
  LegStandings().Reset();
  ListSummary().Reset();
}

class ResultsScreenTest : public ProgramScreenTest {
 protected:
  void SetUp() override {
    ResetResultsWindows();
    ProgramScreenTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    competition_.Build();
    CurrentSelection().cls = competition_.h21;
    ClassSelection().lastClass = competition_.h21;
    // A window of the test's own hears the message posted before each command, so the
    // picture is taken from inside the dialog's own loop.
    WindowDescription windowDescription;
    windowDescription.style = 0;
    windowDescription.proc = [this](Hwnd window, uint32_t message, WParam wParam, LParam lParam) -> LResult {
      if (message == kShootMessage) ShootActiveDialog();
      else if (message == kEndMessage && IsWindow(static_cast<Hwnd>(wParam))) EndDialog(static_cast<Hwnd>(wParam), IDCANCEL);
      else return DefWindowProc(window, message, wParam, lParam);
      return 0;
    };
    shooter_ = CreateWindowFrom(windowDescription);
    ASSERT_TRUE(IsWindow(shooter_));
  }

  void TearDown() override {
    if (IsWindow(shooter_)) DestroyWindow(shooter_);
    ResetResultsWindows();
    ProgramScreenTest::TearDown();
  }

  // Leg pages go to the test's folder.
  std::string MoreIni() const override { return "WWWKansio=" + dir_.path().string() + "\r\n"; }

  // The dialog may still be initialising when the message comes (an init that pumps):
  // then the message waits for the next turn of the loop, a bounded number of times.
  void ShootActiveDialog() {
    const Hwnd dialog = GetActiveWindow();
    if (!IsModalDialog(dialog) || !IsWindowVisible(dialog)) {
      if (++tries_ < 200) PostMessage(shooter_, kShootMessage, 0, 0);
      return;
    }
    shotTemplate_ = GetDialogTemplateName(dialog);
    shot_ = ShootWindow(display_, dialog, "results_" + name_, oldFolder_);
    // Closed the way the operator closes it, so the dialog frees what it holds; one
    // that does not end on a cancel is ended when the next message comes.
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    PostMessage(shooter_, kEndMessage, static_cast<WParam>(dialog), 0);
  }

  // Opens a modal window by its menu command, photographs it and closes it again.
  void ShootCommand(int command, const std::string& name, const std::string& templateName, LParam lParam = 0) {
    name_ = name;
    shot_ = false;
    shotTemplate_.clear();
    tries_ = 0;
    PostMessage(shooter_, kShootMessage, 0, 0);
    SendMessage(MainWindow(), WM_COMMAND, static_cast<WParam>(command), lParam);
    EXPECT_TRUE(shot_) << name;
    EXPECT_EQ(shotTemplate_, templateName) << name;
    PumpMessages();
  }

  Hwnd shooter_ = 0;
  tikora::testing::ListCompetition competition_;
  std::string name_;
  std::string shotTemplate_;
  bool shot_ = false;
  int tries_ = 0;
};

TEST_F(ResultsScreenTest, EveryResultsWindowOnTheScreen) {
  ShootCommand(1063, "class_situation", "SARJATILANNE");
  ShootCommand(40016, "split_situation", "SARJATILANNE");
  ShootCommand(40160, "split_prints", "VALIAIKATULOSTEET", competition_.h21);
  CurrentSelection().cls = competition_.relay;
  ShootCommand(40037, "leg_standings", "OSUUDET");
  CurrentSelection().cls = competition_.h21;

  ShootCommand(1073, "start_lists", "LAHTO_LISTAT");
  ShootCommand(40030, "large_lists", "LAAJAT_TULOSTEET");
  ShootCommand(40001, "result_slips", "TULOKSET");
  ShootCommand(40054, "ticked_start_lists", "TULOKSET");
  ShootCommand(40045, "overall_situation", "KISAHALLINTA");
  ShootCommand(40047, "stt_results", "STT_TULOKSET");
  ShootCommand(1048, "club_groups", "SEURA_TULOKSET");

  ShootCommand(40041, "row_params", "RIVIN_PARAMETRIT");
  ShootCommand(40127, "html_row_params", "HTMLRIVIN_PARAMETRIT");
  ShootCommand(40145, "online_settings", "ON_LINE");
  ShootCommand(40077, "csv_results", "CSV_HISTO");
}

}  // namespace
}  // namespace tikora
