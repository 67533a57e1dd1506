// The program started as an operator starts it: its main window comes up on its own, no
// box stands in its way, and closing it ends the process.
#include <gtest/gtest.h>

#include "app/tests/real_program.h"
#include "platform/ini.h"
#include "platform/tests/temp_dir.h"
#include "platform/tests/source_tree.h"

namespace tikora::program {
namespace {

std::vector<std::string> Titles(RealProgram& program) {
  std::vector<std::string> titles;
  for (const auto& w : program.Windows()) titles.push_back(w.title);
  return titles;
}

constexpr int kCmdExit = 1014;  // Tiedosto > Lopetus, the menu's last own item

// How the operator ends the program, and the competitions the settings name as opened
// and saved last (the start appends them to the Tiedosto menu, under Lopetus).
struct Ending {
  const char* name;
  bool byMenu;
  const char* opened;
  const char* saved;
  int recentItems;  // what the start appends: the saved one only when it is another
};

void PrintTo(const Ending& ending, std::ostream* out) { *out << ending.name; }

class ProgramStartTest : public ::testing::TestWithParam<Ending> {};

TEST_P(ProgramStartTest, MainWindowComesUpAloneAndClosingEndsTheProgram) {
  if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
  const Ending& ending = GetParam();
  tikora::testing::TempDir home;
  if (*ending.opened || *ending.saved) {
    std::filesystem::copy_file(std::filesystem::path(::tikora::test::SourceRoot()) / "share" / "Tikora.ini",
                               home.path() / "Tikora.ini");
    ASSERT_TRUE(platform::ProfileWriteString("Oletus", "FILE", home.File(ending.opened), home.File("Tikora.ini")));
    ASSERT_TRUE(platform::ProfileWriteString("Oletus", "SAVE", home.File(ending.saved), home.File("Tikora.ini")));
  }
  RealProgram program;
  std::string why;
  ASSERT_TRUE(program.Start(home.path(), {}, {}, &why)) << why;
  EXPECT_EQ(program.RecentFileItems(), ending.recentItems);

  // The main window's title is the working folder.
  XWindow main = program.WaitForWindow(home.path().string());
  if (!main) program.ScreenshotAll("program_start_no_main_window");
  ASSERT_TRUE(main) << "no main window; windows: " << ::testing::PrintToString(Titles(program))
                    << "\nthe program wrote:\n" << program.Output();
  program.Screenshot(main, std::string("program_start_main_") + ending.name);

  // Only the main window: a box at start would stand between the crew and the race.
  EXPECT_EQ(Titles(program).size(), 1u) << ::testing::PrintToString(Titles(program));

  if (ending.byMenu) {
    // The click is aimed at Lopetus, the row right above the recent competitions: a
    // walk that missed them would open one of those instead.
    Image menu;
    ASSERT_TRUE(program.MenuItemShot(main, kCmdExit, &menu)) << program.WalkFailure();
    platform::screen::WritePng(std::string("screenshots/program_start_file_menu_") + ending.name + ".png",
                               menu.width, menu.height, menu.rgb);
    ASSERT_TRUE(program.MenuCommandByClick(main, kCmdExit)) << program.WalkFailure();
  } else {
    program.Close(main);
  }
  // Nothing unsaved and no device bound: the program ends without a question.
  ASSERT_TRUE(program.WaitForExit()) << "the program did not end; windows: "
                                     << ::testing::PrintToString(Titles(program));
  ASSERT_TRUE(program.ExitStatus().has_value());
  EXPECT_TRUE(WIFEXITED(*program.ExitStatus())) << program.Output();
}

INSTANTIATE_TEST_SUITE_P(
    Endings, ProgramStartTest,
    ::testing::Values(Ending{"TitleBar", false, "", "", 0},
                      Ending{"MenuUnderOneRecentCompetition", true, "kisa.dat", "kisa.dat", 1},
                      Ending{"MenuUnderTwoRecentCompetitions", true, "kisa.dat", "kisa2.dat", 2}),
    [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tikora::program
