// The program started as an operator starts it: its main window comes up on its own, no
// box stands in its way, and closing it ends the process.
#include <gtest/gtest.h>

#include "app/tests/real_program.h"
#include "platform/tests/temp_dir.h"

namespace tikora::program {
namespace {

std::vector<std::string> Titles(RealProgram& program) {
  std::vector<std::string> titles;
  for (const auto& w : program.Windows()) titles.push_back(w.title);
  return titles;
}

TEST(ProgramStartTest, MainWindowComesUpAloneAndClosingEndsTheProgram) {
  if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
  tikora::testing::TempDir home;
  RealProgram program;
  std::string why;
  ASSERT_TRUE(program.Start(home.path(), {}, {}, &why)) << why;

  // The main window's title is the working folder.
  XWindow main = program.WaitForWindow(home.path().string());
  if (!main) program.ScreenshotAll("program_start_no_main_window");
  ASSERT_TRUE(main) << "no main window; windows: " << ::testing::PrintToString(Titles(program))
                    << "\nthe program wrote:\n" << program.Output();
  program.Screenshot(main, "program_start_main");

  // Only the main window: a box at start would stand between the crew and the race.
  EXPECT_EQ(Titles(program).size(), 1u) << ::testing::PrintToString(Titles(program));

  // Closing asks whether the devices may be let go; Enter answers the default, Yes.
  program.Close(main);
  XWindow question = program.WaitForWindow("Varmistus");
  ASSERT_TRUE(question) << ::testing::PrintToString(Titles(program));
  program.Screenshot(question, "program_close_question");
  program.Focus(question);
  program.Key(XK_Return);
  ASSERT_TRUE(program.WaitForExit()) << "the program did not end; windows: "
                                     << ::testing::PrintToString(Titles(program));
  ASSERT_TRUE(program.ExitStatus().has_value());
  EXPECT_TRUE(WIFEXITED(*program.ExitStatus())) << program.Output();
}

}  // namespace
}  // namespace tikora::program
