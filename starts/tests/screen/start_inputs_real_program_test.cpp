// Inputs of the start dialogs in the real program: a count out of range in the sprint
// final dialog is told and the program goes on, and a draw that would give a bib another
// class wears asks first.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/tests/real_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "services/class_selection.h"
#include "platform/ini.h"
#include "platform/tests/temp_dir.h"
#include "results/tests/screen/real_program_steps.h"
#include "starts/draw_dialog.h"
#include "starts/heat_classes.h"
#include "starts/sprint_final_dialog.h"
#include "starts/start_dialogs.h"
#include "platform/tests/source_tree.h"

namespace tikora {
namespace {

using program::RealProgram;
using program::XWindow;
using platform::screen::XServer;

// Times are counted in hundredths of a second since midnight: 12 hours * 360000 = 4320000.
constexpr int32_t kNoon = 4320000;

// Each test fills the event tables of its own process, saves them as a competition file, runs the
// real program on that file and drives a dialog in it. The outcome is then loaded from the
// program's interim save into the same global tables, so the checks read what the program held.
class StartInputsRealProgramTest : public ::testing::Test {
 protected:
  // Skipping here keeps the test body from running at all when there is no X server to draw on.
  void SetUp() override {
    if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
  }
  // The event tables are global to the test process; emptied here, they carry nothing into the
  // next test.
  void TearDown() override { Event().Reset(); }

  // Returns an empty window when the program did not start or showed no main window. The failure
  // is already recorded by then, so callers only need to stop on it.
  XWindow StartOn(const std::function<void()>& fill) {
    Event().Reset();
    fill();
    Sarjatarkistus();
    const std::string file = (home_.path() / "kisa.dat").string();
    EXPECT_GE(SaveCompetitionFile(file), 0);
    // With the tables emptied again, later checks can't pass on leftovers of the setup; they need
    // the read-back first.
    Event().Reset();
    const std::filesystem::path ini = home_.path() / "Tikora.ini";
    std::error_code ec;
    std::filesystem::copy_file(std::filesystem::path(::tikora::test::SourceRoot()) / "share" / "Tikora.ini", ini,
                               std::filesystem::copy_options::overwrite_existing, ec);
    EXPECT_FALSE(ec) << ec.message();
    // Printed output is directed to a file in the temporary home, so the test needs no printer.
    platform::ProfileWriteString("Tulostus", "Tiedosto", (home_.path() / "tuloste.txt").string(), ini.string());
    std::string why;
    if (!program_.Start(home_.path(), {file}, {}, &why)) {
      ADD_FAILURE() << why;
      return {};
    }
    XWindow main = program_.WaitForWindow(file);
    if (!main) ADD_FAILURE() << program_.TitleList() << program_.Output();
    return main;
  }

  // Template captions are held in code page 1252, while window titles are matched as UTF-8. An
  // unknown template gives "?".
  static std::string Caption(std::string_view templateName) {
    const platform::DialogTemplate* t = platform::FindDialogTemplate(templateName);
    return t ? platform::Cp1252ToUtf8(t->caption) : std::string("?");
  }

  // The empty window stands for both failures: the menu command could not be clicked, or no dialog
  // with that title came up in time.
  XWindow Command(const XWindow& main, int commandId, std::string_view title) {
    if (!program_.MenuCommandByClick(main, commandId)) return {};
    XWindow dialog = program_.WaitForWindow(title, 250);
    if (!dialog) return dialog;
    program_.WaitUntilPainted(dialog);
    program_.Focus(dialog);
    return dialog;
  }

  // A failed ASSERT leaves only this helper, not the test that called it; the test goes on to its
  // next step with the failure recorded.
  void Press(const XWindow& dialog, std::string_view templateName, int id) {
    ASSERT_TRUE(program_.ClickControl(dialog, templateName, id)) << id;
    program_.WaitUntilPainted(dialog);
  }

  void Shoot(const XWindow& window, const std::string& name) {
    program_.WaitUntilPainted(window);
    program_.Screenshot(window, "start_inputs_" + name);
  }

  // Declared before the program, so destroyed after it: the directory outlives the program object
  // that works in it.
  tikora::testing::TempDir home_;
  RealProgram program_;
};

// "-1" more by time, then "Näytä ajalla jatkajat": the operator is told the range, the
// program stays, and nothing moves into the final.
TEST_F(StartInputsRealProgramTest, MinusOneMoreByTimeIsToldAndTheProgramGoesOn) {
  // Two semi-finals of four, with bibs 11 to 14 and 21 to 24 (10 * k + j). Place j has the time
  // 20000 + 100 * j in both heats, so the winners have 3 min 21 s each.
  XWindow main = StartOn([] {
    const int qualification = CreateClass(0, "H21", 0);
    ClassAt(qualification).flags[1] |= kClassSprint;
    std::string name;
    for (int k = 1; k <= 2; ++k) {
      const int semi = CreateHeatClass("H21_S" + std::to_string(k), &name, qualification, kStageSemis,
                                       kDefaultStageLetters, true, k, false);
      for (int j = 1; j <= 4; ++j) {
        Competitor& c =
            CompetitorAt(AddCompetitor(semi, 10 * k + j, "Semi " + std::to_string(k) + "-" + std::to_string(j), false));
        c.startTime = kNoon;
        c.totalTime = 20000 + 100 * j;
        c.finishTime = kNoon + c.totalTime;
        c.rank = static_cast<int16_t>(j);
      }
    }
  });
  ASSERT_TRUE(main);
  XWindow dialog = Command(main, kCmdSprintFinals, Caption("SPRINT_FINAL"));
  ASSERT_TRUE(dialog) << program_.TitleList();
  using namespace sprint_final_ids;
  ASSERT_TRUE(program_.FillControl(dialog, "SPRINT_FINAL", kPrefix, "H21"));
  ASSERT_TRUE(program_.FillControl(dialog, "SPRINT_FINAL", kByTime, "-1"));
  Press(dialog, "SPRINT_FINAL", kShowByTime);
  XWindow box = program_.WaitForWindow("Virhe", 500);
  ASSERT_TRUE(box) << "no message; the program " << (program_.Running() ? "runs" : "ended") << "\n"
                   << program_.Output();
  Shoot(box, "sprint_final_minus_one");
  ASSERT_TRUE(program_.AnswerBox("Virhe"));
  // Checked after the box is answered, since a program could show the message and still end on
  // going further.
  ASSERT_TRUE(program_.Running());
  Shoot(dialog, "sprint_final_after");
  Press(dialog, "SPRINT_FINAL", kDone);
  ASSERT_TRUE(program_.WaitForWindowGone(Caption("SPRINT_FINAL"))) << program_.TitleList();
  // Loads the program's own state into the tables, which have been empty since the start; the
  // class lookup below depends on it.
  ASSERT_TRUE(program::ReadBackInterimSave(program_, main, home_.path())) << program_.Output();
  EXPECT_LT(FindClassByCode("H21_F1"), 0) << "no final was made";
}

// "Arvonta" of H21 from bib 1 while N21 wears bib 2: the question names bib and holder;
// Enter (Ei) leaves H21 undrawn.
TEST_F(StartInputsRealProgramTest, ADrawOntoABibOfAnotherClassAsksFirst) {
  XWindow main = StartOn([] {
    const int h21 = CreateClass(0, "H21", 0);
    const int n21 = CreateClass(0, "N21", 0);
    // H21's three are added first and so take table rows 0 to 2, with N21's competitor in row 3.
    // The checks at the end rely on these rows.
    for (const char* name : {"Aho Antti", "Berg Bo", "Carlsson Carl"}) AddCompetitor(h21, 0, name, false);
    // Bibs 11 to 13 lie outside the range 1 to 3 that the draw would hand out, so a draw carried
    // out in spite of the answer would show.
    for (int i = 0; i < 3; ++i) CompetitorAt(i).bib = static_cast<int16_t>(11 + i);
    // Three competitors drawn from bib 1 need 1, 2 and 3, so bib 2 here is the one that collides.
    AddCompetitor(n21, 2, "Niemi Anna", false);
    ClassAt(h21).interval = 30;
    ClassAt(h21).parallel = 1;
  });
  ASSERT_TRUE(main);
  XWindow dialog = Command(main, kCmdDrawDialog, "Arvonta");
  ASSERT_TRUE(dialog) << program_.TitleList();
  using namespace draw_ids;
  ASSERT_TRUE(program_.FillControl(dialog, "ARVONTA", kFirstBib, "1"));
  Press(dialog, "ARVONTA", kDrawThis);
  XWindow ask = program_.WaitForWindow("Sama numero toisessa sarjassa", 500);
  ASSERT_TRUE(ask) << "the draw gave N21's bib without a word\n" << program_.TitleList();
  Shoot(ask, "draw_bib_question");
  ASSERT_TRUE(program_.AnswerBox("Sama numero toisessa sarjassa"));
  Press(dialog, "ARVONTA", kDone);
  ASSERT_TRUE(program_.WaitForWindowGone("Arvonta")) << program_.TitleList();
  ASSERT_TRUE(program::ReadBackInterimSave(program_, main, home_.path())) << program_.Output();
  // Classes count from 1, so this is H21, the first created; competitor rows count from 0.
  EXPECT_FALSE(ClassAt(1).flags[0] & kClassDrawn) << "Ei: not drawn";
  for (int i = 0; i < 3; ++i) EXPECT_EQ(CompetitorAt(i).bib, 11 + i);
  EXPECT_EQ(CompetitorAt(3).bib, 2);
}

}  // namespace
}  // namespace tikora
