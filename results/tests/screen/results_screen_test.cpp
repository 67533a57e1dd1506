// Screenshots of the list dialogs, standings windows and result settings on a real X
// server (an Xvfb of the test's own), each opened from its menu command in the running
// program over a small competition, written to screenshots/ for a person to look at.
#include <gtest/gtest.h>

#include <string>

#include "platform/print_surface.h"
#include "platform/window/controls.h"
#include "platform/window/fltk/tests/screen_test_support.h"
#include "results/list_dialogs.h"
#include "results/placings.h"
#include "results/situation/class_situation.h"
#include "results/situation/competitor_list_view.h"
#include "results/situation/leg_standings.h"
#include "results/situation/split_situation.h"
#include "results/print_layer.h"
#include "results/tests/results_fixture.h"
#include "results/tests/screen/dialog_shot_fixture.h"

extern "C" const char* __lsan_default_suppressions() {
  return tikora::platform::screen::ScreenLeakSuppressions();
}

namespace tikora {
namespace {

using namespace platform;
using namespace platform::screen;

void ResetResultsWindows() {
  CompetitorListView().Reset();
  ClassSituation().Reset();
  SplitSituation().Reset();
  LegStandings().Reset();
  ListSummary().Reset();
}

class ResultsScreenTest : public DialogShotTest {
 protected:
  ResultsScreenTest() : DialogShotTest("results_") {}

  void SetUp() override {
    ResetResultsWindows();
    DialogShotTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    competition_.Build();
    CurrentSelection().cls = competition_.h21;
    ClassSelection().lastClass = competition_.h21;
    // The situation windows name their class; the shared templates take their command's
    // caption.
    checkCaptions_ = true;
    captionOf_ = {{"class_situation", "1: H21    Miehet 21"},
                  {"split_situation", "1: H21    Miehet 21"},
                  {"ticked_start_lists", "L\xe4ht\xf6listat"},
                  {"html_row_params", "Tulosrivin sarakem\xe4\xe4ritykset"}};
  }

  void TearDown() override {
    ResetResultsWindows();
    DialogShotTest::TearDown();
  }

  // Leg pages go to the test's folder.
  std::string MoreIni() const override { return "WWWKansio=" + dir_.path().string() + "\r\n"; }
};

TEST_F(ResultsScreenTest, EveryResultsWindowOnTheScreen) {
  ShootCommand(1063, "class_situation", "SARJATILANNE");
  ShootCommand(40016, "split_situation", "SARJATILANNE");
  ShootCommand(40160, "split_prints", "VALIAIKATULOSTEET", {}, competition_.h21);
  CurrentSelection().cls = competition_.relay;
  ShootCommand(40037, "leg_standings", "OSUUDET");
  CurrentSelection().cls = competition_.h21;

  ShootCommand(1073, "start_lists", "LAHTO_LISTAT");
  // Printed to a printer, the extended printouts' sheet goes out when the window closes,
  // and the count says so.
  testing::RecordingPrinter::Log printed;
  SetPrintDialogChooser([](PrintDialogRequest& request) {
    request.choice.printer = "recorder";
    return true;
  });
  SetPrintSurfaceFactory([&printed](const PrinterChoice&) {
    return std::make_unique<testing::RecordingPrinter>(&printed, 3508);
  });
  ASSERT_EQ(SelectPrinter(true), 1);
  std::string status;
  ShootCommand(40030, "large_lists", "LAAJAT_TULOSTEET", [&](Hwnd dialog) {
    SendMessage(dialog, WM_COMMAND, kLargePrint, 0);
    status = GetDlgItemText(dialog, kListStatus);
  });
  EXPECT_NE(status.find(", tulostuu kun ikkuna suljetaan"), std::string::npos) << status;
  EXPECT_EQ(printed.calls.back(), "EndDoc") << "the sheet went out as the window closed";
  ReleasePrinter();
  ResetPrinting();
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
