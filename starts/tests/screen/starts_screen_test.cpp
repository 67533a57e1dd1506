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
#include "platform/window/controls.h"
#include "platform/window/fltk/tests/screen_test_support.h"
#include "results/placings.h"
#include "results/tests/screen/dialog_shot_fixture.h"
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

// LeakSanitizer finds this hook by its unmangled name, hence the C linkage and the place outside
// the namespaces. Below it a fixture builds the competition and one test walks through the
// dialogs. Each shot names a command or an opener, the picture, the dialog and, where needed, a
// callback that fills the dialog in before the picture. The shots share one competition, so their
// order matters: flags and the last listed class change between them, and classes made in one
// dialog are still there for the next.
extern "C" const char* __lsan_default_suppressions() {
  return tikora::platform::screen::ScreenLeakSuppressions();
}

namespace tikora {
namespace {

using namespace platform;
using namespace platform::screen;

class StartsScreenTest : public DialogShotTest {
 protected:
  StartsScreenTest() : DialogShotTest("starts_") {}

  // A fatal failure or a skip in the base SetUp only leaves that function, so it is checked for
  // here before the competition is touched.
  void SetUp() override {
    ListSummary().Reset();
    DialogShotTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    competition_.Build();
    heat_ = CreateClass(competition_.h21, "H21_Q1", 0);
    ClassAt(heat_).flags[1] |= kClassSprint;
    // The phase bits are cleared before 2 is put in: OR alone would turn a phase of 1 into 3. The
    // other bits of the byte stay.
    ClassAt(heat_).flags[2] = static_cast<uint8_t>((ClassAt(heat_).flags[2] & ~kClassSprintPhaseMask) | 2);
    for (int bib : {201, 202, 203}) AddCompetitor(heat_, bib, "Sprintteri " + std::to_string(bib), false);
    Sarjatarkistus();
    CurrentSelection().cls = competition_.h21;
  }

  // Also drops the last listed class that the test sets, so that it does not reach the next test
  // of the process.
  void TearDown() override {
    ListSummary().Reset();
    DialogShotTest::TearDown();
  }

  // A dialog that asks before it goes is ended directly.
  void CloseShotDialog(Hwnd dialog) override { EndDialog(dialog, IDCANCEL); }
  // The dialog was ended without its own closing command, so a window handle it left in the
  // capture state is cleared here.
  void AfterShot() override { CaptureState().startDialogWindow = 0; }

  // With a zero high word and no control handle the message reads as a plain button click, handled
  // before the call returns.
  static void Press(Hwnd dialog, int id) { SendMessage(dialog, WM_COMMAND, static_cast<WParam>(id), 0); }

  int heat_ = 0;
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
  // A class's check box has the id kClassBoxBase plus the class index; the boxes must be ticked
  // before the fetch reads them.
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
    // The temporary stream closes at the end of the statement, so the whole file is on disk before
    // the search reads it.
    std::ofstream(path, std::ios::binary) << "1;x;3420001;VIRTANEN;Ville;M;1995;FIN;;Lahden Hiihtoseura;\r\n"
                                             "1;x;3420002;KORHONEN;Kaisa;L;1990;FIN;;Vuokatti Ski Team;\r\n";
    SetDlgItemText(d, fis_list_ids::kFileName, path);
    Press(d, fis_list_ids::kSearch);
    // Index 1 is the second row. Selecting from code sends no notification, so LBN_SELCHANGE is
    // sent by hand after it.
    ListBoxSetCurSel(GetDlgItem(d, fis_list_ids::kList), 1);
    SendMessage(d, WM_COMMAND, MakeWParam(fis_list_ids::kList, LBN_SELCHANGE), 0);
  });
  ShootOpened([] { OpenFisPointsLookup(MainWindow(), 1); }, "fis_points_lookup", "PISTEHAKU");
  ShootCommand(1114, "pursuit", "TAKAAAJO");
  // The sprint heat as the source: complete, so no question comes before its list.
  ClassAt(heat_).flags[0] |= kClassComplete;
  ListSummary().lastListedClass = static_cast<uint16_t>(heat_);
  ShootCommand(40308, "sprint_scheme", "SPRINTTI", [](Hwnd d) {
    SetDlgItemText(d, sprint_ids::kHeatId, "H21_Q1");
    Press(d, sprint_ids::kFind);
  });
  ClassAt(competition_.h21).flags[1] |= kClassSprint;
  // Replaces the whole byte, unlike the masked change in SetUp. H21 is now a sprint class in phase
  // 1 and the source for the FIS stages below.
  ClassAt(competition_.h21).flags[2] = 1;
  ListSummary().lastListedClass = static_cast<uint16_t>(competition_.h21);
  ShootCommand(40085, "fis_sprint_quarters", "FISSPRINTTI", [](Hwnd d) { Press(d, quarter_ids::kCreate); });
  ShootCommand(40086, "fis_sprint_semis", "FISSPRINSEMI", [](Hwnd d) { Press(d, semi_ids::kCreate); });
  ShootCommand(40087, "fis_sprint_finals", "FISSPRINFIN", [](Hwnd d) {
    Press(d, final_ids::kCreateA);
    Press(d, final_ids::kCreateB);
  });
  // The code is typed first because the create button makes its classes from it; the finals dialog
  // below is given the same "SP".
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
