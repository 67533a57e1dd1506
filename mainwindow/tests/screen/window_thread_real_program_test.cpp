// The real program, the `tikora` binary on the test's own X server, where the window
// thread meets what an operator does: a menu left dropped down does not stop the clock,
// the rewrites of every name ask first, and a competition reopened from the interim save
// is saved under its own name. (A command that fails is caught on the window thread:
// command_failure_screen_test.cpp, with a failing handler of the test's own.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/tests/real_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "mainwindow/about_box.h"
#include "platform/tests/temp_dir.h"
#include "services/class_selection.h"

namespace tikora::program {
namespace {

constexpr int kUncapitalizeNames = 40139;
constexpr int kOpenInterimSave = 40253;
constexpr int kSaveAs = 1015;
constexpr int kHelpMenu = 11;  // "?", one item: dropped down it leaves the status bar in view

class WindowThreadRealProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
  }

  // H21 with bibs 5 and 6; the club of bib 6 has signs a rewrite would change.
  std::string Competition() {
    Event().Reset();
    const int men = CreateClass(0, "H21", 0);
    AddCompetitor(men, 5, "VIRTANEN MATTI", false);
    AddCompetitor(men, 6, "Laine Pekka", false);
    FillField(CompetitorAt(1).club.data(), 36, "Kipin\xe4 & <Co>");
    const std::string path = home_.File("kisa.dat");
    EXPECT_GE(SaveCompetitionFile(path), 0);
    Event().Reset();
    return path;
  }

  XWindow StartOn(const std::string& competition, const std::vector<std::string>& environment = {}) {
    std::ofstream(home_.File("Tikora.ini"), std::ios::binary)
        << "[Tulostus]\r\nTiedosto=" << home_.File("tuloste.txt") << "\r\n";
    std::string why;
    EXPECT_TRUE(program_.Start(home_.path(), {competition}, environment, &why)) << why;
    XWindow main = program_.WaitForWindow("kisa.dat");
    EXPECT_TRUE(main) << program_.TitleList() << program_.Output();
    EXPECT_TRUE(program_.WaitForFile("Tikora.log", "Avaus: " + competition)) << program_.Output();
    program_.WaitUntil([] { return false; }, 25);
    return main;
  }

  // The competition as F2 writes it to the interim save, read back here.
  bool InterimCompetition() {
    const std::filesystem::path tmp = home_.path() / "valitalletus.tmp";
    std::filesystem::remove(tmp);
    for (int attempt = 0; attempt < 5 && !std::filesystem::exists(tmp); ++attempt) {
      program_.Key(XK_F2);
      program_.WaitForFile("valitalletus.tmp", {}, 100);
    }
    program_.WaitUntil([] { return false; }, 10);
    Event().Reset();
    return OpenCompetitionFile(tmp.string()) >= 0;
  }

  std::string Club(int index) { return TrimmedField(CompetitorAt(index).club.data(), 36); }

  // The question whether to replace a file the save chooser was given: a box with the
  // chooser's title ("Tilanne talteen"), other than the chooser itself.
  XWindow ReplaceQuestion(const XWindow& chooser) {
    XWindow question;
    program_.WaitUntil([&] {
      for (const XWindow& w : program_.Windows()) {
        if (w.title.find("Tilanne talteen") != std::string::npos && w.id != chooser.id) {
          question = w;
          return true;
        }
      }
      return false;
    }, 500);
    return question;
  }

  void Shoot(const XWindow& window, const std::string& name) {
    program_.WaitUntilPainted(window, 100);
    program_.Screenshot(window, "mainwindow_real_" + name);
  }

  tikora::testing::TempDir home_;
  RealProgram program_;
};

// A menu left dropped down does not stop the window: the status bar's clock goes on
// while it is open, and the menu still answers afterwards.
TEST_F(WindowThreadRealProgramTest, TheClockGoesOnWhileAMenuIsLeftDown) {
  XWindow main = StartOn(Competition());
  ASSERT_TRUE(main);
  program_.Focus(main);
  program_.Move(main, RealProgram::kMenuTitleX[kHelpMenu], RealProgram::kMenuTitleY);
  program_.Click(main, RealProgram::kMenuTitleX[kHelpMenu], RealProgram::kMenuTitleY);
  ASSERT_TRUE(program_.WaitUntil([&] { return program_.OpenPopups() > 0; }, 500)) << program_.PopupList();
  // The status bar, the window's lowest rows, as it is now; then until it changes.
  const auto statusBar = [&] {
    const Image shot = program_.ShotOf(main);
    std::vector<uint32_t> row;
    for (int y = shot.height - 18; y < shot.height - 4; ++y)
      for (int x = 0; x < shot.width; ++x) row.push_back(shot.Pixel(x, y));
    return row;
  };
  const std::vector<uint32_t> before = statusBar();
  const bool ticked = program_.WaitUntil([&] { return statusBar() != before; }, 500);
  EXPECT_GT(program_.OpenPopups(), 0) << "the menu closed by itself";
  program_.ScreenshotAll("mainwindow_real_clock_with_menu_down");
  EXPECT_TRUE(ticked) << "the clock stood still while the menu was down";
  program_.Key(XK_Escape);
  ASSERT_TRUE(program_.WaitUntil([&] { return program_.OpenPopups() == 0; }, 500));
  // The menu's command still comes through.
  ASSERT_TRUE(program_.MenuCommandByClick(main, CmdAbout)) << program_.WalkFailure();
  ASSERT_TRUE(program_.WaitForWindow("Tulospalveluohjelman tietoja", 500)) << program_.TitleList();
  program_.Key(XK_Escape);
}

// "Isot kirjaimet nimistä pois" asks first; Enter keeps "Ei", and every name stays.
TEST_F(WindowThreadRealProgramTest, RewritingEveryNameAsksAndEnterKeepsThem) {
  XWindow main = StartOn(Competition());
  ASSERT_TRUE(main);
  ASSERT_TRUE(program_.MenuCommandByClick(main, kUncapitalizeNames)) << program_.WalkFailure();
  XWindow box = program_.WaitForWindow("Varmistus");
  ASSERT_TRUE(box) << "the names were rewritten without a question; " << program_.TitleList();
  Shoot(box, "uncapitalize_question");
  ASSERT_TRUE(program_.AnswerBox("Varmistus"));
  program_.Focus(main);
  ASSERT_TRUE(InterimCompetition());
  EXPECT_EQ(Club(1), "Kipin\xe4 & <Co>");
  EXPECT_EQ(TrimmedField(CompetitorAt(0).name.data(), 32), "VIRTANEN MATTI");

  // "Kyllä" rewrites them.
  ASSERT_TRUE(program_.MenuCommandByClick(main, kUncapitalizeNames)) << program_.WalkFailure();
  box = program_.WaitForWindow("Varmistus");
  ASSERT_TRUE(box);
  program_.ClickBoxButton(box, 0, 2);
  ASSERT_TRUE(program_.WaitForWindowGone("Varmistus"));
  program_.Focus(main);
  ASSERT_TRUE(InterimCompetition());
  EXPECT_EQ(TrimmedField(CompetitorAt(0).name.data(), 32), "Virtanen Matti");
}

// After "Hätä, avaa viimeinen välitalletus", "Siirrä talteen toiselle nimelle" proposes
// the competition's own file, not valitalletus.tmp.
TEST_F(WindowThreadRealProgramTest, SaveAsAfterTheInterimReopenProposesTheOwnName) {
  const std::string own = Competition();
  XWindow main = StartOn(own);
  ASSERT_TRUE(main);
  // A time taken is work the competition file does not hold: F2 keeps it for kisa.dat.
  bool taken = false;
  for (int attempt = 0; attempt < 10 && !taken; ++attempt) {
    program_.Focus(main);
    program_.Key(XK_F10);
    program_.WaitUntil([] { return false; }, 5);
    program_.Key(XK_F2);
    taken = program_.WaitForFile("valitalletus.klo", "N ", 100);
  }
  ASSERT_TRUE(taken) << program_.Output();
  program_.WaitUntil([] { return false; }, 10);
  ASSERT_TRUE(program_.MenuCommandByClick(main, kOpenInterimSave)) << program_.WalkFailure();
  XWindow box = program_.WaitForWindow("Varmistus");
  ASSERT_TRUE(box) << program_.TitleList();
  program_.ClickBoxButton(box, 0, 2);
  ASSERT_TRUE(program_.WaitForWindowGone("Varmistus"));
  main = program_.WaitForWindow("valitalletus.tmp");
  ASSERT_TRUE(main) << program_.TitleList();

  ASSERT_TRUE(program_.MenuCommandByClick(main, kSaveAs)) << program_.WalkFailure();
  XWindow chooser = program_.WaitForWindow("Tilanne talteen");
  ASSERT_TRUE(chooser) << program_.TitleList();
  Shoot(chooser, "save_as_after_interim_reopen");
  // Enter takes the proposed name; it is the competition's own file, which is there.
  program_.Focus(chooser);
  program_.Key(XK_Return);
  // The question whether to replace it has the chooser's title: "Kyll�".
  const XWindow question = ReplaceQuestion(chooser);
  ASSERT_TRUE(question) << "no question about replacing the own file; " << program_.TitleList();
  Shoot(question, "save_as_replace_own_file");
  program_.ClickBoxButton(question, 0, 2);
  main = program_.WaitForWindow("kisa.dat", 500);
  ASSERT_TRUE(main) << "saved under another name; " << program_.TitleList();
  EXPECT_EQ(main.title.find(".tmp"), std::string::npos) << main.title;
  Shoot(main, "saved_under_own_name");
}

}  // namespace
}  // namespace tikora::program
