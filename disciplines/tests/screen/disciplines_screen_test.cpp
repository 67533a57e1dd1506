// Screenshots of the moose-skiing, lap and shooting windows on a real X server (an Xvfb
// of the test's own), each opened from its menu command in the running program over a
// small competition, written to screenshots/ for a person to look at.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/point_nodes.h"
#include "disciplines/competitor_list_view.h"
#include "disciplines/lap_window.h"
#include "disciplines/moose_entry.h"
#include "disciplines/moose_scoring.h"
#include "disciplines/team_formation.h"
#include "disciplines/shooting_windows.h"
#include "mainwindow/class_selection.h"
#include "mainwindow/tests/screen/program_screen_fixture.h"
#include "platform/ini.h"
#include "platform/window/backend.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/fltk/tests/screen_test_support.h"
#include "results/placings.h"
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

class DisciplinesScreenTest : public ProgramScreenTest {
 protected:
  void SetUp() override {
    LapWindowState().Reset();
    ShootingWindowState().Reset();
    MooseEntryState().Reset();
    ProgramScreenTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    competition_.Build();
    // Shooting places and laps in H21, a moose class with its correct distances.
    for (float km : {2.5f, 5.0f, 7.5f}) SetClassPointNode(competition_.h21, km, 6000, 'B', 'V', 'G');
    SetLapTimeLimits(competition_.h21, 1, 99999999, 5);
    moose_ = competition_.Class("HH", "Hirvenhiihto", 8.0f, 'P');
    ClassRecord& c = ClassAt(moose_);
    c.flags[0] |= kClassByPoints;
    c.flags[2] = static_cast<uint8_t>(kMooseNormal << 5);
    c.basePoints = 300;
    c.orderValue = 360;
    const int hunter = competition_.Add(moose_, 90, "Hirvonen Harri", "Er\xe4veikot", testing::kTen,
                                        testing::kTen + 361000);
    CompetitorAt(hunter).firControl = 3;
    CompetitorAt(hunter).firEstimate1 = 120;
    CompetitorAt(hunter).firEstimate2 = 150;
    CompetitorAt(hunter).firShooting = 8;
    const std::string file = dir_.File("kisa.kil");
    SetWindowText(MainWindow(), file);
    ProfileWriteString("HHARVIOT", "3", "110, 155", dir_.File("kisa.txt"));
    ProfileWriteString("HHARVIOT", "4", "90, 210", dir_.File("kisa.txt"));
    SetPointNode(true, 0, 2.5f, 2, 'B');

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
    ProgramScreenTest::TearDown();
  }

  void ShootActiveDialog() {
    const Hwnd dialog = GetActiveWindow();
    if (!IsModalDialog(dialog) || !IsWindowVisible(dialog)) {
      if (++tries_ < 200) PostMessage(shooter_, kShootMessage, 0, 0);
      return;
    }
    shotTemplate_ = GetDialogTemplateName(dialog);
    if (prepare_) prepare_(dialog);
    PumpMessages();
    shot_ = ShootWindow(display_, dialog, "disciplines_" + name_, oldFolder_);
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    PostMessage(shooter_, kEndMessage, static_cast<WParam>(dialog), 0);
  }

  // Opens a window by its menu command, lets `prepare` fill it, photographs and closes it.
  void ShootCommand(int command, const std::string& name, const std::string& templateName,
                    std::function<void(Hwnd)> prepare = {}) {
    ShootOpened([command] { SendMessage(MainWindow(), WM_COMMAND, static_cast<WParam>(command), 0); }, name,
                templateName, std::move(prepare));
  }
  void ShootOpened(const std::function<void()>& open, const std::string& name, const std::string& templateName,
                   std::function<void(Hwnd)> prepare = {}) {
    name_ = name;
    prepare_ = std::move(prepare);
    shot_ = false;
    shotTemplate_.clear();
    tries_ = 0;
    PostMessage(shooter_, kShootMessage, 0, 0);
    open();
    EXPECT_TRUE(shot_) << name;
    EXPECT_EQ(shotTemplate_, templateName) << name;
    PumpMessages();
  }

  Hwnd shooter_ = 0;
  tikora::testing::ListCompetition competition_;
  int moose_ = 0;
  std::string name_;
  std::string shotTemplate_;
  std::function<void(Hwnd)> prepare_;
  bool shot_ = false;
  int tries_ = 0;
};

TEST_F(DisciplinesScreenTest, EveryDisciplinesWindowOnTheScreen) {
  ShootCommand(40092, "correct_estimates", "HIRVIARVIOT", [](Hwnd d) {
    SetDlgItemText(d, kEstBibRange, "1, 99");
    SetDlgItemText(d, kEstFirstControl, "3");
    SendMessage(d, WM_COMMAND, kEstShowUse, 0);
  });
  const int moose = moose_;
  ShootCommand(40090, "moose_entry", "HIRVET", [moose](Hwnd d) {
    (void)moose;
    SetDlgItemText(d, kMooseBib, "90");
    SetFocus(GetDlgItem(d, kMooseBib));
    SendMessage(d, WM_COMMAND, kMooseEnter, 0);
    SetDlgItemText(d, kMooseEstimates1, "120, 150");
    SendMessage(d, WM_COMMAND, kMooseEnter, 0);
  });
  ShootCommand(40212, "moose_results", "TULOKSET");
  const int h21 = competition_.h21;
  ShootCommand(40034, "laps", "KIERROKSET", [h21](Hwnd d) {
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
    SendMessage(d, WM_COMMAND, kTeamListCompetitors, 0);
  });
  ShootOpened([] { DialogBox(MainWindow(), PlacePointsTemplate(), PlacePointsDlgProc); }, "place_points",
              "SIJAPISTEET");
  ShootCommand(40272, "series", "SARJAKILPAILUT");
  ShootCommand(40051, "combined", "YHDISTETTY");
  ShootCommand(40002, "ranking", "RankiDialog");
  SendMessage(MainWindow(), WM_COMMAND, 40025, 0);  // mass ranking
  ShootCommand(40002, "mass_ranking", "MASSARANKI");
  SendMessage(MainWindow(), WM_COMMAND, 40025, 0);
}

}  // namespace
}  // namespace tikora
