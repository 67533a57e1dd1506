// The real program, the `tikora` binary on the test's own X server, ended by SIGTERM as a
// desktop session or a service manager ends it: with a time captured by F10 that the
// competition's files do not hold, it must leave "recovery.tmp" that opens to the same
// competition and its times, recorded as the last competition.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/tests/real_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "mainwindow/class_selection.h"
#include "mainwindow/time_list.h"
#include "platform/ini.h"
#include "platform/tests/temp_dir.h"

namespace tikora::program {
namespace {

TEST(SessionEndScreenTest, SigtermWithUnsavedTimesLeavesARecoveryThatOpensToTheSameCompetition) {
  if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
  tikora::testing::TempDir dir;
  Event().Reset();
  const int cls = CreateClass(0, "H21", 0);
  AddCompetitor(cls, 5, "Virtanen", false);
  AddCompetitor(cls, 6, "Laine", false);
  const std::string competition = dir.File("kisa.dat");
  ASSERT_GE(SaveCompetitionFile(competition), 0);
  Event().Reset();
  std::ofstream(dir.File("Tikora.ini"), std::ios::binary)
      << "[Tulostus]\r\nTiedosto=" << dir.File("tuloste.txt") << "\r\n";

  RealProgram program;
  std::string why;
  ASSERT_TRUE(program.Start(dir.path(), {competition}, {}, &why)) << why;
  ASSERT_TRUE(program.WaitForFile("Tikora.log", "Avaus: " + competition)) << program.Output();

  // F10 captures a time; F2 writes the interim save, whose time list shows when the time
  // is in the window's list. The competition's own files never see it.
  bool captured = false;
  for (int attempt = 0; attempt < 20 && !captured; ++attempt) {
    program.Key(XK_F10);
    program.Key(XK_F2);
    captured = program.WaitForFile("valitalletus.klo", ";", 50);
  }
  ASSERT_TRUE(captured) << "F10 and F2 did not reach the program\n" << program.Output();
  ASSERT_FALSE(std::filesystem::exists(dir.File("kisa.klo")));

  program.Signal(SIGTERM);
  ASSERT_TRUE(program.WaitForExit()) << "SIGTERM did not end the program";
  ASSERT_TRUE(program.ExitStatus().has_value());
  const int status = *program.ExitStatus();
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << program.Output();

  const std::string recovery = dir.File("recovery.tmp");
  ASSERT_TRUE(std::filesystem::exists(recovery)) << program.Output();
  EXPECT_EQ(platform::ProfileGetString("Oletus", "File", "", dir.File("Tikora.ini")), recovery);
  EXPECT_NE(RealProgram::ReadFile(dir.File("Tikora.log")).find("Tikora lopetus:"), std::string::npos);

  Event().Reset();
  Times().Reset();
  ASSERT_EQ(OpenCompetitionFile(recovery), 2);
  EXPECT_EQ(TrimmedField(CompetitorAt(0).name.data(), 32), "Virtanen");
  EXPECT_EQ(TrimmedField(CompetitorAt(1).name.data(), 32), "Laine");
  ASSERT_NE(Times().head, nullptr) << "the captured time was lost";
  EXPECT_EQ(Times().head->source, 'N');
  EXPECT_GT(Times().head->time, 0);
  Times().Reset();
  Event().Reset();
}

}  // namespace
}  // namespace tikora::program
