// The moose-skiing, lap, shooting, team, series and ranking windows on a real X server (an
// Xvfb of the test's own), each opened from its menu command in the running program over
// a small competition: each opens from its template under its caption and closes again
// on Cancel with nothing left over; its picture goes to screenshots/.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/point_nodes.h"
#include "disciplines/competitor_list_view.h"
#include "disciplines/lap_window.h"
#include "disciplines/moose_entry.h"
#include "disciplines/team_formation.h"
#include "disciplines/shooting_windows.h"
#include "services/class_selection.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/fltk/tests/screen_test_support.h"
#include "results/moose_scoring.h"
#include "results/placings.h"
#include "results/tests/screen/dialog_shot_fixture.h"

// LeakSanitizer looks this hook up by its plain C name, so it needs C linkage and has to stay
// outside the namespaces.
extern "C" const char* __lsan_default_suppressions() {
  return tikora::platform::screen::ScreenLeakSuppressions();
}

namespace tikora {
namespace {

using namespace platform;
using namespace platform::screen;

class DisciplinesScreenTest : public DialogShotTest {
 protected:
  DisciplinesScreenTest() : DialogShotTest("disciplines_") {}

  // The window states outlive a single test, so they are cleared before anything can open a
  // window. The competition is built only after the base set-up, and a skip or fatal failure there
  // does not stop this function by itself, hence the check.
  void SetUp() override {
    LapWindowState().Reset();
    ShootingWindowState().Reset();
    MooseEntryState().Reset();
    DialogShotTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    competition_.Build();
    // Shooting places and laps in H21, a moose class with its correct distances.
    for (float km : {2.5f, 5.0f, 7.5f}) SetClassPointNode(competition_.h21, km, 6000, 'B', 'V', 'G');
    SetLapTimeLimits(competition_.h21, 1, 99999999, 5);
    moose_ = competition_.Class("HH", "Hirvenhiihto", 8.0f, 'P');
    ClassRecord& c = ClassAt(moose_);
    c.flags[0] |= kClassByPoints;
    // The scoring method sits in the top three bits of this byte; plain assignment also clears the
    // five bits below it.
    c.flags[2] = static_cast<uint8_t>(kMooseNormal << 5);
    c.basePoints = 300;
    // Units of ten seconds: 360 is one hour. The hunter added below takes 361000 hundredths, or
    // 361 units, one behind the best.
    c.orderValue = 360;
    const int hunter = competition_.Add(moose_, 90, "Hirvonen Harri", "Er\xe4veikot", testing::kTen,
                                        testing::kTen + 361000);
    // Control 3 pairs with key "3" of HHARVIOT below, whose distances are 110 and 155, so
    // estimates of 120 and 150 are 10 and 5 off.
    CompetitorAt(hunter).firControl = 3;
    CompetitorAt(hunter).firEstimate1 = 120;
    CompetitorAt(hunter).firEstimate2 = 150;
    CompetitorAt(hunter).firShooting = 8;
    const std::string file = dir_.File("kisa.kil");
    SetWindowText(MainWindow(), file);
    ProfileWriteString("HHARVIOT", "3", "110, 155", dir_.File("kisa.txt"));
    ProfileWriteString("HHARVIOT", "4", "90, 210", dir_.File("kisa.txt"));
    SetPointNode(true, 0, 2.5f, 2, 'B');
    checkCaptions_ = true;
    // Keyed by the shot name given to ShootCommand, so the two strings must stay equal.
    captionOf_ = {{"moose_results", "Hirvenhiihto/-juoksu tulokset"}};
  }

  int moose_ = 0;
};

TEST_F(DisciplinesScreenTest, EveryDisciplinesWindowOnTheScreen) {
  // The range 1 to 99 takes in the hunter's bib 90.
  ShootCommand(40092, "correct_estimates", "HIRVIARVIOT", [](Hwnd d) {
    SetDlgItemText(d, kEstBibRange, "1, 99");
    SetDlgItemText(d, kEstFirstControl, "3");
    SendMessage(d, WM_COMMAND, kEstShowUse, 0);
  });
  const int moose = moose_;
  ShootCommand(40090, "moose_entry", "HIRVET", [moose](Hwnd d) {
    (void)moose;
    SetDlgItemText(d, kMooseBib, "90");
    // Enter is sent as a command, so the bib box is given the focus first. SendMessage returns
    // only after the window has handled it, so the estimates are typed after the bib has been
    // dealt with.
    SetFocus(GetDlgItem(d, kMooseBib));
    SendMessage(d, WM_COMMAND, kMooseEnter, 0);
    SetDlgItemText(d, kMooseEstimates1, "120, 150");
    SendMessage(d, WM_COMMAND, kMooseEnter, 0);
  });
  ShootCommand(40212, "moose_results", "TULOKSET");
  const int h21 = competition_.h21;
  ShootCommand(40034, "laps", "KIERROKSET", [h21](Hwnd d) {
    // A class's check box id is the grid's base plus the class index; the team window below counts
    // from another base.
    CheckDlgButton(d, kClassGridFirst + h21, BST_CHECKED);
    SendMessage(d, WM_COMMAND, kLapFetch, 0);
    SendMessage(d, WM_COMMAND, kLapCountLap, 0);
  });
  ShootCommand(40049, "shooting", "AMMUNTA", [h21](Hwnd d) {
    CheckDlgButton(d, kClassGridFirst + h21, BST_CHECKED);
    SendMessage(d, WM_COMMAND, kShootFetch, 0);
  });
  ShootCommand(40044, "penalties", "SAKOT", [](Hwnd d) {
    SetDlgItemText(d, kPenBib, "1");
    SendMessage(d, WM_COMMAND, kPenSearch, 0);
  });
  ShootCommand(40023, "team_formation", "JOUKKOSARJA", [h21](Hwnd d) {
    CheckDlgButton(d, kClassBoxBase + h21, BST_CHECKED);
    SendMessage(d, WM_COMMAND, team_formation_ids::kTeamListCompetitors, 0);
  });
  // Opened directly through DialogBox, without a menu command.
  ShootOpened([] { DialogBox(MainWindow(), PlacePointsTemplate(), PlacePointsDlgProc); }, "place_points",
              "SIJAPISTEET");
  ShootCommand(40272, "series", "SARJAKILPAILUT");
  ShootCommand(40051, "combined", "YHDISTETTY");
  ShootCommand(40002, "ranking", "RankiDialog");
  // This command switches the mode: the same 40002 then opens MASSARANKI instead of RankiDialog.
  // Sending it again at the end switches back.
  SendMessage(MainWindow(), WM_COMMAND, 40025, 0);  // mass ranking
  ShootCommand(40002, "mass_ranking", "MASSARANKI");
  SendMessage(MainWindow(), WM_COMMAND, 40025, 0);
}

}  // namespace
}  // namespace tikora
