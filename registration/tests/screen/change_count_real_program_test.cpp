// The count of unsaved changes in the real program, the `tikora` binary on the test's own X
// server, seen where an operator meets it: closing the window. A view opened and closed
// (the finish follow window, the registration desk) leaves nothing unsaved, so the close
// goes straight to its last question; one name edited on the competitor sheet is unsaved
// work, so the close offers the save first and then asks before throwing it away.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "app/tests/real_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "platform/tests/temp_dir.h"
#include "registration/licence_registration.h"
#include "registration/menu_commands.h"
#include "registration/registration_ids.h"
#include "registration/sheet_controls.h"
#include "registration/tests/screen/desk_sheet.h"
#include "registration/tests/screen/registration_program.h"
#include "starts/draw_dialog.h"
#include "starts/start_parameter_edits.h"

namespace tikora::program {
namespace {

constexpr int kFinishFollow = 40009;  // "&Maalin seuranta"

class ChangeCountRealProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
    competition_ = dir_.File("kisa.dat");
    ASSERT_TRUE(SaveBuiltCompetition(
        [] {
          CreateClass(0, "H21", 0);
          const int i = AddCompetitor(1, 1, "Virta Aatu", false);
          FillField(CompetitorAt(i).club.data(), 36, "Vuokatti Ski");
          AddCompetitor(1, 2, "Koski Kalle", false);
        },
        competition_));
    std::ofstream(dir_.File("Tikora.ini"), std::ios::binary)
        << "[Tulostus]\r\nTiedosto=" << dir_.File("tuloste.txt") << "\r\n";
  }

  XWindow Start(RealProgram& program) {
    std::string why;
    if (!program.Start(dir_.path(), {competition_}, {}, &why)) {
      ADD_FAILURE() << why;
      return {};
    }
    if (!program.WaitForFile("Tikora.log", "Avaus: " + competition_)) {
      ADD_FAILURE() << "the competition was not opened\n" << program.Output();
      return {};
    }
    XWindow main = program.WaitForWindow(competition_);
    if (main) program.WaitUntilPainted(main);
    return main;
  }

  // The pixels of a band of the status bar, as fractions of the window's width: its
  // second and third parts ("Talletettu" or "Muutoksia:", and the count) or its clock.
  static std::vector<uint32_t> Band(const Image& shot, double from, double to) {
    std::vector<uint32_t> pixels;
    for (int y = shot.height - 19; y < shot.height - 3; ++y)
      for (int x = static_cast<int>(shot.width * from); x < static_cast<int>(shot.width * to); ++x)
        pixels.push_back(shot.Pixel(x, y));
    return pixels;
  }
  static std::vector<uint32_t> CountBand(const Image& shot) { return Band(shot, 0.54, 0.69); }
  static std::vector<uint32_t> ClockBand(const Image& shot) { return Band(shot, 0.69, 0.755); }
  // Until the status bar was written again (its clock moved on once the window was
  // painted), so that what it shows follows the last command.
  static bool StatusBarRewritten(RealProgram& program, const XWindow& main) {
    const std::vector<uint32_t> clock = ClockBand(program.ShotOf(main));
    return program.WaitUntil([&] { return ClockBand(program.ShotOf(main)) != clock; });
  }

  tikora::testing::TempDir dir_;
  std::string competition_;
};

TEST_F(ChangeCountRealProgramTest, AViewOpenedAndClosedLeavesNothingUnsaved) {
  const std::string before = RealProgram::ReadFile(competition_);
  RealProgram program;
  XWindow main = Start(program);
  ASSERT_TRUE(main) << program.TitleList();
  ASSERT_TRUE(StatusBarRewritten(program, main));
  const std::vector<uint32_t> opened = CountBand(program.Screenshot(main, "registration_real_change_count_opened"));

  // The finish follow window and the registration desk ("Ilmoittautumiset"), each opened
  // and closed without a change.
  const struct {
    int command;
    const char* caption;
    const char* shot;
  } views[] = {{kFinishFollow, "Maalin seuranta", "registration_real_change_count_after_view"},
               {kCmdRegistration, "Ilmoittautuminen", "registration_real_change_count_after_desk"}};
  for (const auto& v : views) {
    SCOPED_TRACE(v.caption);
    ASSERT_TRUE(program.MenuCommandByClick(main, v.command)) << program.TitleList();
    XWindow view = program.WaitForWindow(v.caption);
    ASSERT_TRUE(view) << program.TitleList();
    program.WaitUntilPainted(view);
    program.Close(view);
    ASSERT_TRUE(program.WaitForWindowGone(v.caption)) << program.TitleList();
    program.WaitUntilPainted(main);
    ASSERT_TRUE(StatusBarRewritten(program, main));
    EXPECT_EQ(CountBand(program.Screenshot(main, v.shot)), opened) << "the status bar's count moved for a view";
  }

  // Nothing unsaved and no device bound: no save is offered and nothing is asked; the
  // program ends.
  program.Close(main);
  ASSERT_TRUE(program.WaitForExit()) << "a save or a question held the close after a view; "
                                     << program.TitleList();
  EXPECT_EQ(RealProgram::ReadFile(competition_), before) << "nothing was to be saved";
}

// Paging through the classes of "Arvonta" writes nothing, though H21 has a result and
// counts as drawn; its redraw question still comes, and "Ei" keeps everything.
TEST_F(ChangeCountRealProgramTest, PagingTheDrawWindowLeavesNothingUnsaved) {
  ASSERT_TRUE(SaveBuiltCompetition(
      [] {
        CreateClass(0, "H21", 0);
        CreateClass(0, "N21", 0);
        const int virta = AddCompetitor(1, 1, "Virta Aatu", false);
        CompetitorAt(virta).startTime = 3600000;
        CompetitorAt(virta).finishTime = 3960000;
        CompetitorAt(virta).totalTime = 360000;
        AddCompetitor(1, 2, "Koski Kalle", false);
        AddCompetitor(2, 11, "Niemi Anna", false);
        Sarjatarkistus();
      },
      competition_));
  RealProgram program;
  XWindow main = Start(program);
  ASSERT_TRUE(main) << program.TitleList();
  ASSERT_TRUE(StatusBarRewritten(program, main));
  const std::vector<uint32_t> opened = CountBand(program.ShotOf(main));

  ASSERT_TRUE(program.MenuCommandByClick(main, kCmdDrawDialog)) << program.TitleList();
  XWindow draw = program.WaitForWindow("Arvonta");
  ASSERT_TRUE(draw) << program.TitleList();
  program.WaitUntilPainted(draw);
  for (int button : {draw_ids::kNext, draw_ids::kNext, draw_ids::kPrevious}) {
    ASSERT_TRUE(program.ClickControl(draw, "ARVONTA", button));
    program.WaitUntilPainted(draw);
  }
  ASSERT_TRUE(program.WaitForWindow("2: N21"));
  ASSERT_TRUE(program.ClickControl(draw, "ARVONTA", draw_ids::kPrevious));
  ASSERT_TRUE(program.WaitForWindow("1: H21"));
  program.WaitUntilPainted(draw);
  program.Screenshot(draw, "registration_real_change_count_draw_window");
  ASSERT_TRUE(program.ClickControl(draw, "ARVONTA", draw_ids::kDrawThis));
  XWindow ask = program.WaitForWindow("Sarja on arvottu");
  ASSERT_TRUE(ask) << "no redraw question for a class with a result; " << program.TitleList();
  program.WaitUntilPainted(ask);
  program.Screenshot(ask, "registration_real_change_count_redraw_question");
  ASSERT_TRUE(program.AnswerBox("Sarja on arvottu", XK_Return));  // its default: "Ei"
  ASSERT_TRUE(program.WaitForWindowGone("Sarja on arvottu")) << program.TitleList();
  ASSERT_TRUE(program.ClickControl(draw, "ARVONTA", draw_ids::kDone));
  ASSERT_TRUE(program.WaitForWindowGone("Arvonta")) << program.TitleList();
  program.WaitUntilPainted(main);
  ASSERT_TRUE(StatusBarRewritten(program, main));
  EXPECT_EQ(CountBand(program.Screenshot(main, "registration_real_change_count_after_draw_window")), opened)
      << "the status bar's count moved for paging";
}

TEST_F(ChangeCountRealProgramTest, ANameEditedOnTheSheetIsUnsavedWorkAtTheClose) {
  RealProgram program;
  XWindow main = Start(program);
  ASSERT_TRUE(main) << program.TitleList();
  ASSERT_TRUE(StatusBarRewritten(program, main));
  const std::vector<uint32_t> opened = CountBand(program.ShotOf(main));

  // The registration desk: Virta found by name, his sheet opened with "Korjaa", the name
  // typed anew, OK.
  XWindow desk, sheet;
  OpenSheetAtTheDesk(program, main, "Virta", "Virta Aatu", &desk, &sheet);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(program.FillControl(sheet, "Urheilijan_ID_tiedot", sheet_ids::kName, "Virta Veikko", true));
  program.WaitUntilPainted(sheet);
  ConfirmSheetAndCloseTheDesk(program, desk, sheet, "Virta Aatu");
  if (HasFatalFailure()) return;
  program.WaitUntilPainted(main);
  EXPECT_TRUE(program.WaitUntil([&] { return CountBand(program.ShotOf(main)) != opened; }))
      << "the status bar's count did not move for the edited name";
  program.Screenshot(main, "registration_real_change_count_after_edit");

  // Unsaved work: the close offers the save first; cancelled, it asks before the change
  // is thrown away, and its default ("Ei") keeps the program open with the change.
  program.Close(main);
  XWindow save = program.WaitForWindow("Tilanne talteen");
  ASSERT_TRUE(save) << "no save was offered for the edited name; " << program.TitleList();
  program.WaitUntilPainted(save);
  program.Focus(save);
  program.Key(XK_Escape);
  ASSERT_TRUE(program.WaitForWindowGone("Tilanne talteen")) << program.TitleList();
  XWindow ask = program.WaitForWindow("Varmistus");
  ASSERT_TRUE(ask) << program.TitleList();
  program.WaitUntilPainted(ask);
  program.Screenshot(ask, "registration_real_change_count_discard_question");
  ASSERT_TRUE(program.AnswerBox("Varmistus", XK_Return));
  EXPECT_TRUE(program.Running()) << "the default answer threw the change away";
  EXPECT_TRUE(program.FindWindow(competition_)) << program.TitleList();
}

}  // namespace
}  // namespace tikora::program
