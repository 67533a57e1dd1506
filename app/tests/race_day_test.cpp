// One small race day in the real program from an empty working folder, step by step as a
// timing crew goes: a new competition, classes, entries, a draw, start lists, finish
// times, results, a quick save, a close and a reopen. Each step shoots its windows into
// screenshots/race_day_NN_<step>.png for a person to look at.
#include <gtest/gtest.h>

#include "app/tests/real_program.h"
#include "platform/ini.h"
#include "platform/tests/temp_dir.h"

namespace tikora::program {
namespace {

TEST(RaceDayExplore, Menus) {
  if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
  tikora::testing::TempDir home;
  RealProgram program;
  std::string why;
  ASSERT_TRUE(program.Start(home.path(), {}, {}, &why)) << why;
  XWindow main = program.WaitForWindow(home.path().string());
  ASSERT_TRUE(main) << program.TitleList();
  program.Focus(main);
  program.Key(XK_t, Mod1Mask);
  for (int i = 0; i < 50; ++i) PollPause();
  program.ScreenshotAll("explore_01_alt_t");
  program.Key(XK_Down);
  for (int i = 0; i < 20; ++i) PollPause();
  program.ScreenshotAll("explore_02_down");
  program.Key(XK_Return);
  for (int i = 0; i < 100; ++i) PollPause();
  program.ScreenshotAll("explore_03_return");
  fprintf(stderr, "windows: %s\n", program.TitleList().c_str());
}

}  // namespace
}  // namespace tikora::program
