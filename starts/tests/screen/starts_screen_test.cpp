// Screenshots of the start-planning dialogs on a real X server (an Xvfb of the test's
// own), each opened from its menu command in the running program over a small
// competition with a sprint heat, filled the way an operator would, and written to
// screenshots/ for a person to look at.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "mainwindow/tests/screen/program_screen_fixture.h"
#include "platform/window/backend.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/fltk/tests/screen_test_support.h"
#include "results/placings.h"
#include "results/tests/list_competition.h"
#include "formats/fis_list.h"
#include "starts/default_start_times.h"
#include "starts/fis_draw_dialog.h"
#include "starts/fis_sprint_finals_dialog.h"
#include "starts/fis_sprint_quarters_dialog.h"
#include "starts/fis_sprint_semis_dialog.h"
#include "starts/missing_bibs_dialog.h"
#include "starts/start_dialogs.h"
#include "starts/sprint_final_dialog.h"
#include "starts/sprint_scheme_dialog.h"
#include "starts/start_shift_dialog.h"
#include "starts/three_round_finals_dialog.h"
#include "starts/three_round_points_dialog.h"
#include "starts/three_round_semis_dialog.h"
#include "starts/time_corrections.h"

extern "C" const char* __lsan_default_suppressions() {
  return tikora::platform::screen::ScreenLeakSuppressions();
}

namespace tikora {
namespace {

using namespace platform;
using namespace platform::screen;

constexpr uint32_t kShootMessage = WM_APP + 1;
constexpr uint32_t kEndMessage = WM_APP + 2;

class StartsScreenTest : public ProgramScreenTest {
 protected:
  void SetUp() override {
    ListSummary().Reset();
    ProgramScreenTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    competition_.Build();
    heat_ = CreateClass(competition_.h21, "H21_Q1", 0);
    ClassAt(heat_).flags[1] |= kClassSprint;
    ClassAt(heat_).flags[2] = static_cast<uint8_t>((ClassAt(heat_).flags[2] & ~kClassSprintPhaseMask) | 2);
    for (int bib : {201, 202, 203}) AddCompetitor(heat_, bib, "Sprintteri " + std::to_string(bib), false);
    Sarjatarkistus();
    CurrentSelection().cls = competition_.h21;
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
    ListSummary().Reset();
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
    shot_ = ShootWindow(display_, dialog, "starts_" + name_, oldFolder_);
    // A dialog that asks before it goes is ended directly.
    EndDialog(dialog, IDCANCEL);
    PostMessage(shooter_, kEndMessage, static_cast<WParam>(dialog), 0);
  }

  void ShootCommand(int command, const std::string& name, const std::string& templateName,
                    std::function<void(Hwnd)> prepare = {}) {
    Shoot([command] { SendMessage(MainWindow(), WM_COMMAND, static_cast<WParam>(command), 0); }, name, templateName,
          std::move(prepare));
  }

  void Shoot(const std::function<void()>& open, const std::string& name, const std::string& templateName,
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
    CaptureState().startDialogWindow = 0;
    PumpMessages();
  }

  static void Press(Hwnd dialog, int id) { SendMessage(dialog, WM_COMMAND, static_cast<WParam>(id), 0); }

  Hwnd shooter_ = 0;
  tikora::testing::ListCompetition competition_;
  int heat_ = 0;
  std::string name_;
  std::string shotTemplate_;
  std::function<void(Hwnd)> prepare_;
  bool shot_ = false;
  int tries_ = 0;
};

TEST_F(StartsScreenTest, EveryStartPlanningDialogOnTheScreen) {
  ShootCommand(1076, "default_start_times", "OLETUS_AJAT", [](Hwnd d) {
    SetDlgItemText(d, default_times_ids::kPresentTime, "10.00.00,00");
    Press(d, default_times_ids::kCount);
  });
  ShootCommand(40056, "start_shift", "SIIRTO", [](Hwnd d) {
    Press(d, shift_ids::kTickAll);
    SetDlgItemText(d, shift_ids::kAmount, "+0:05:00");
  });
  ShootCommand(40017, "time_gaps", "OLVAR_KORJAUS", [](Hwnd d) {
    SetDlgItemText(d, correction_ids::kFirstBib, "1");
    SetDlgItemText(d, correction_ids::kLastBib, "999");
    Press(d, correction_ids::kByBibs);
  });
  ShootCommand(40209, "starter_error", "OLVAR_KORJAUS", [](Hwnd d) {
    SetDlgItemText(d, correction_ids::kFirstBib, "1");
    SetDlgItemText(d, correction_ids::kLastBib, "999");
    Press(d, correction_ids::kByBibs);
  });
  ShootCommand(40015, "missing_bibs", "PUUTTUVATNROT", [](Hwnd d) {
    SetDlgItemText(d, missing_ids::kNumbers, "5 7-9 12 104");
    Press(d, missing_ids::kAdd);
  });
  ShootCommand(40055, "sprint_start", "SPRINTTISTARTTI", [this](Hwnd d) {
    CheckDlgButton(d, kClassBoxBase + heat_, BST_CHECKED);
    Press(d, start_dialog_ids::kFetch);
    SetDlgItemText(d, start_dialog_ids::kStartTime, "10.02.03,456");
  });
  ShootCommand(40082, "mass_start", "YHTEISLAHTO", [this](Hwnd d) {
    CheckDlgButton(d, kClassBoxBase + competition_.h21, BST_CHECKED);
    Press(d, start_dialog_ids::kFetch);
    SetDlgItemText(d, start_dialog_ids::kStartTime, "11.00.00,00");
  });
  ShootCommand(40254, "fis_draw", "FISARVONTA", [](Hwnd d) {
    Press(d, fis_draw_ids::kBibs);
  });
  ShootCommand(40132, "fis_list", "FISLIST", [this](Hwnd d) {
    const std::string path = dir_.File("fislist.csv");
    std::ofstream(path, std::ios::binary) << "1;x;3420001;VIRTANEN;Ville;M;1995;FIN;;Lahden Hiihtoseura;\r\n"
                                             "1;x;3420002;KORHONEN;Kaisa;L;1990;FIN;;Vuokatti Ski Team;\r\n";
    SetDlgItemText(d, fis_list_ids::kFileName, path);
    Press(d, fis_list_ids::kSearch);
    ListBoxSetCurSel(GetDlgItem(d, fis_list_ids::kList), 1);
    SendMessage(d, WM_COMMAND, MakeWParam(fis_list_ids::kList, LBN_SELCHANGE), 0);
  });
  Shoot([] { OpenFisPointsLookup(MainWindow(), 1); }, "fis_points_lookup", "PISTEHAKU");
  ShootCommand(1114, "pursuit", "TAKAAAJO");
  // The sprint heat as the source: complete, so no question comes before its list.
  ClassAt(heat_).flags[0] |= kClassComplete;
  ListSummary().lastListedClass = static_cast<uint16_t>(heat_);
  ShootCommand(40308, "sprint_scheme", "SPRINTTI", [](Hwnd d) {
    SetDlgItemText(d, sprint_ids::kHeatId, "H21_Q1");
    Press(d, sprint_ids::kFind);
  });
  ClassAt(competition_.h21).flags[1] |= kClassSprint;
  ClassAt(competition_.h21).flags[2] = 1;
  ListSummary().lastListedClass = static_cast<uint16_t>(competition_.h21);
  ShootCommand(40085, "fis_sprint_quarters", "FISSPRINTTI", [](Hwnd d) { Press(d, quarter_ids::kCreate); });
  ShootCommand(40086, "fis_sprint_semis", "FISSPRINSEMI", [](Hwnd d) { Press(d, semi_ids::kCreate); });
  ShootCommand(40087, "fis_sprint_finals", "FISSPRINFIN", [](Hwnd d) {
    Press(d, final_ids::kCreateA);
    Press(d, final_ids::kCreateB);
  });
  ShootCommand(40301, "three_round_semis", "KEIMOLASPRINT", [](Hwnd d) {
    SetDlgItemText(d, three_round_ids::kSchemeCode, "SP");
    Press(d, three_round_ids::kCreate);
  });
  ShootCommand(40303, "three_round_finals", "KEIMOLAFINAALI", [](Hwnd d) {
    SetDlgItemText(d, three_final_ids::kSchemeCode, "SP");
    Press(d, three_final_ids::kCreate);
  });
  ShootCommand(40304, "three_round_points", "KEIMOLASARJAT",
               [](Hwnd d) { SetDlgItemText(d, points_ids::kSchemeCode, "SP"); });
  ShootCommand(40307, "sprint_final", "SPRINT_FINAL", [](Hwnd d) { SetDlgItemText(d, sprint_final_ids::kPrefix, "H21"); });
}

}  // namespace
}  // namespace tikora
