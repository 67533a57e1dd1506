// The real program, the `tikora` binary on the test's own X server, ended by SIGTERM as a
// desktop session or a service manager ends it: with a time captured by F10 that the
// competition's files do not hold, it must leave "recovery.tmp" that opens to the same
// competition and its times, recorded as the last competition.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <vector>
#include <string>

#include "app/tests/real_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/work_folder.h"
#include "services/class_selection.h"
#include "services/session_marker.h"
#include "services/time_list.h"
#include "platform/ini.h"
#include "platform/tests/temp_dir.h"
#include "platform/tests/source_tree.h"

namespace tikora::program {
namespace {

// The offer's default is "Ei": Kyllä is the button before it.
bool AnswerYes(RealProgram& program, std::string_view title) {
  XWindow box = program.WaitForWindow(title);
  if (!box) return false;
  program.Focus(box);
  program.Key(XK_Tab, ShiftMask);
  program.Key(XK_space);
  return program.WaitForWindowGone(title, 500);
}

// F10 and F2 until there is an interim save to offer: its record in Tikora.ini, a time
// in its time list and the competition file itself.
bool TimeAndInterimSave(RealProgram& program, const tikora::testing::TempDir& dir, const std::string& competition) {
  SetWorkFolder(dir.path().string());
  bool captured = false;
  for (int attempt = 0; attempt < 20 && !captured; ++attempt) {
    program.Key(XK_F10);
    program.Key(XK_F2);
    captured = program.WaitUntil([&] {
      return RealProgram::ReadFile(dir.File("valitalletus.klo")).find(';') != std::string::npos &&
             UnsavedInterimSave() == competition && std::filesystem::exists(dir.File("valitalletus.tmp"));
    }, 50);
  }
  SetWorkFolder("");
  return captured;
}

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

  // The next start offers the rescued competition before anything else. Enter takes the
  // default "Ei": the rescue stays, and is offered again at the start after that.
  const auto startAndDecline = [&dir](RealProgram& program, const char* shot) {
    std::string why;
    if (!program.Start(dir.path(), {}, {}, &why)) return why;
    XWindow offer = program.WaitForWindow("Pelastettu kilpailu");
    if (!offer) return "the rescue was not offered; " + program.TitleList();
    program.WaitUntilPainted(offer, 100);
    program.Screenshot(offer, shot);
    if (!program.AnswerBox("Pelastettu kilpailu")) return "Enter did not answer; " + program.TitleList();
    return std::string();
  };
  {
    RealProgram declined;
    const std::string failed = startAndDecline(declined, "mainwindow_real_rescue_offered");
    ASSERT_TRUE(failed.empty()) << failed;
    ASSERT_TRUE(declined.WaitForFile("Tikora.ini", "Avaamatta recovery.tmp")) << declined.Output();
    declined.Kill();
  }
  RealProgram again;
  const std::string failed = startAndDecline(again, "mainwindow_real_rescue_offered_again");
  ASSERT_TRUE(failed.empty()) << "offered again: " << failed;
  // Declined twice, Tiedosto > "H\xe4t\xe4, avaa viimeinen v\xe4litalletus" still reaches
  // it, and Kyll\xe4 opens it under the competition's own name.
  XWindow empty = again.WaitForWindow(dir.path().filename().string());
  ASSERT_TRUE(empty) << again.TitleList();
  ASSERT_TRUE(again.MenuCommandByClick(empty, 40253)) << again.WalkFailure();
  XWindow asked = again.WaitForWindow("Pelastettu kilpailu");
  ASSERT_TRUE(asked) << "the file menu did not offer the rescue; " << again.TitleList();
  again.WaitUntilPainted(asked, 100);
  again.Screenshot(asked, "mainwindow_real_rescue_from_the_menu");
  ASSERT_TRUE(AnswerYes(again, "Pelastettu kilpailu"));
  XWindow main = again.WaitForWindow(competition);
  ASSERT_TRUE(main) << again.TitleList();
  again.WaitUntilPainted(main, 100);
  again.Screenshot(main, "mainwindow_real_rescue_opened");
  EXPECT_EQ(platform::ProfileGetString("Oletus", "File", "", dir.File("Tikora.ini")), competition);
  EXPECT_EQ(platform::ProfileGetString("Oletus", "Avaamatta recovery.tmp", "", dir.File("Tikora.ini")), "");
}

// SIGKILL (or a crash) writes nothing: the interim save F2 made is what the next start
// offers, and Kyllä shows the time the competition file never got, under its own name.
TEST(SessionEndScreenTest, AKillAfterF2OffersTheInterimSaveAtTheNextStart) {
  if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
  tikora::testing::TempDir dir;
  Event().Reset();
  AddCompetitor(CreateClass(0, "H21", 0), 5, "Virtanen", false);
  const std::string competition = dir.File("kisa.dat");
  ASSERT_GE(SaveCompetitionFile(competition), 0);
  Event().Reset();
  std::ofstream(dir.File("Tikora.ini"), std::ios::binary)
      << "[Tulostus]\r\nTiedosto=" << dir.File("tuloste.txt") << "\r\n";

  std::string why;
  {
    RealProgram program;
    ASSERT_TRUE(program.Start(dir.path(), {competition}, {}, &why)) << why;
    ASSERT_TRUE(program.WaitForFile("Tikora.log", "Avaus: " + competition)) << program.Output();
    // The kill comes once there is an interim save to offer: the record in Tikora.ini that
    // it holds work the competition file lacks (written first), the time list beside it
    // and, written last, the competition file itself. The first F2's time list alone is
    // no interim save yet: a kill before its competition file follows leaves nothing.
    const bool captured = TimeAndInterimSave(program, dir, competition);
    ASSERT_TRUE(captured) << "F10 and F2 did not reach the program\n" << program.Output();
    program.Kill();
  }
  ASSERT_FALSE(std::filesystem::exists(dir.File("recovery.tmp")));

  RealProgram again;
  ASSERT_TRUE(again.Start(dir.path(), {competition}, {}, &why)) << why;
  XWindow offer = again.WaitForWindow("Pelastettu kilpailu");
  ASSERT_TRUE(offer) << "nothing was offered after the kill; " << again.TitleList();
  again.WaitUntilPainted(offer, 100);
  again.Screenshot(offer, "mainwindow_real_kill_offered");
  ASSERT_TRUE(AnswerYes(again, "Pelastettu kilpailu"));
  XWindow main = again.WaitForWindow(competition);
  ASSERT_TRUE(main) << again.TitleList();
  again.WaitUntilPainted(main, 100);
  again.Screenshot(main, "mainwindow_real_kill_rescue_opened");
  EXPECT_EQ(platform::ProfileGetString("Oletus", "File", "", dir.File("Tikora.ini")), competition);
  // The interim save stays where it was.
  EXPECT_TRUE(std::filesystem::exists(dir.File("valitalletus.tmp")));
}

// An interim save declined at a start holds the killed run's work: the next F2 moves it
// aside, as the emergency save moves a declined rescue, and writes its own. After the
// next kill the second run's is offered, and Tiedosto > "H\xe4t\xe4, avaa viimeinen
// v\xe4litalletus" offers the first run's under its new name and opens it.
TEST(SessionEndScreenTest, TheNextF2KeepsADeclinedInterimSaveAside) {
  if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
  tikora::testing::TempDir dir;
  Event().Reset();
  AddCompetitor(CreateClass(0, "H21", 0), 5, "Virtanen", false);
  const std::string competition = dir.File("kisa.dat");
  ASSERT_GE(SaveCompetitionFile(competition), 0);
  Event().Reset();
  std::ofstream(dir.File("Tikora.ini"), std::ios::binary)
      << "[Tulostus]\r\nTiedosto=" << dir.File("tuloste.txt") << "\r\n";
  std::string why;
  {
    RealProgram program;
    ASSERT_TRUE(program.Start(dir.path(), {competition}, {}, &why)) << why;
    ASSERT_TRUE(program.WaitForFile("Tikora.log", "Avaus: " + competition)) << program.Output();
    ASSERT_TRUE(TimeAndInterimSave(program, dir, competition)) << program.Output();
    program.Kill();
  }
  const std::string firstList = RealProgram::ReadFile(dir.File("valitalletus.klo"));
  {
    RealProgram program;
    ASSERT_TRUE(program.Start(dir.path(), {competition}, {}, &why)) << why;
    ASSERT_TRUE(program.WaitForWindow("Pelastettu kilpailu")) << program.TitleList();
    ASSERT_TRUE(program.AnswerBox("Pelastettu kilpailu"));  // Enter: Ei
    const XWindow main = program.WaitForWindow(competition);
    ASSERT_TRUE(main) << program.TitleList();
    program.Focus(main);
    ASSERT_TRUE(TimeAndInterimSave(program, dir, competition)) << program.Output();
    program.Kill();
  }
  std::filesystem::path kept;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path()))
    if (entry.path().filename().string().rfind("valitalletus-", 0) == 0 && entry.path().extension() == ".tmp")
      kept = entry.path();
  ASSERT_FALSE(kept.empty()) << "the declined interim save was written over";
  EXPECT_EQ(RealProgram::ReadFile(std::filesystem::path(kept).replace_extension(".klo")), firstList);

  RealProgram again;
  ASSERT_TRUE(again.Start(dir.path(), {competition}, {}, &why)) << why;
  ASSERT_TRUE(again.WaitForWindow("Pelastettu kilpailu")) << again.TitleList();
  ASSERT_TRUE(again.AnswerBox("Pelastettu kilpailu"));
  XWindow main = again.WaitForWindow(competition);
  ASSERT_TRUE(main) << again.TitleList();
  ASSERT_TRUE(again.MenuCommandByClick(main, 40253)) << again.WalkFailure();
  ASSERT_TRUE(AnswerYes(again, "Varmistus")) << again.TitleList();
  XWindow offer = again.WaitForWindow("Pelastettu kilpailu");
  ASSERT_TRUE(offer) << "the first run's interim save was not offered; " << again.TitleList();
  again.WaitUntilPainted(offer, 100);
  again.Screenshot(offer, "mainwindow_real_declined_interim_save_offered");
  ASSERT_TRUE(AnswerYes(again, "Pelastettu kilpailu"));
  EXPECT_TRUE(again.WaitForFile("Tikora.log", "Avaus: " + kept.string()))
      << RealProgram::ReadFile(dir.path() / "Tikora.log");
  main = again.WaitForWindow(competition);
  ASSERT_TRUE(main) << again.TitleList();
  again.WaitUntilPainted(main, 100);
  again.Screenshot(main, "mainwindow_real_declined_interim_save_opened");
}

// The X server ends under the program (a logout that stops it first): the work since
// the last save is kept as at the session's end.
TEST(SessionEndScreenTest, TheDisplayEndingUnderTheProgramLeavesARecovery) {
  if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
  tikora::testing::TempDir dir;
  Event().Reset();
  AddCompetitor(CreateClass(0, "H21", 0), 5, "Virtanen", false);
  const std::string competition = dir.File("kisa.dat");
  ASSERT_GE(SaveCompetitionFile(competition), 0);
  Event().Reset();
  std::ofstream(dir.File("Tikora.ini"), std::ios::binary)
      << "[Tulostus]\r\nTiedosto=" << dir.File("tuloste.txt") << "\r\n";

  // A server of this test's own, which the test stops.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string fd = std::to_string(fds[1]);
  const char* xvfb[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", nullptr};
  pid_t server = 0;
  ASSERT_EQ(posix_spawnp(&server, "Xvfb", nullptr, nullptr, const_cast<char**>(xvfb), environ), 0);
  close(fds[1]);
  std::string number;
  for (char c; read(fds[0], &c, 1) == 1 && c != '\n';) number += c;
  close(fds[0]);
  ASSERT_FALSE(number.empty()) << "Xvfb did not start";
  const std::string display = ":" + number;

  // The program on that server, in the competition's folder.
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string_view entry(*e);
    if (entry.rfind("DISPLAY=", 0) != 0 && entry.rfind("TIKORA_HOME=", 0) != 0) env.emplace_back(entry);
  }
  env.push_back("DISPLAY=" + display);
  env.push_back("TIKORA_HOME=" + dir.path().string());
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string script = "cd \"$0\" && exec \"$@\" > program-output.txt 2>&1";
  std::string binary = ::tikora::test::BuildFile("tikora");
  std::string home = dir.path().string();
  std::string file = competition;
  char* argv[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), script.data(), home.data(), binary.data(),
                  file.data(), nullptr};
  pid_t program = 0;
  ASSERT_EQ(posix_spawn(&program, "/bin/sh", nullptr, nullptr, argv, envp.data()), 0);
  const auto readFile = [&](const char* name) { return RealProgram::ReadFile(dir.path() / name); };
  const auto waitFor = [](const std::function<bool()>& done) {
    for (int i = 0; i < 1500 && !done(); ++i) PollPause();
    return done();
  };
  EXPECT_TRUE(waitFor([&] { return readFile("Tikora.log").find("Avaus: " + competition) != std::string::npos; }))
      << readFile("program-output.txt");

  // F10 and F2 through that server; the test's own connection goes before the server.
  Display* keys = XOpenDisplay(display.c_str());
  ASSERT_NE(keys, nullptr);
  bool captured = false;
  for (int attempt = 0; attempt < 20 && !captured; ++attempt) {
    for (KeySym key : {XK_F10, XK_F2}) {
      const KeyCode code = XKeysymToKeycode(keys, key);
      XTestFakeKeyEvent(keys, code, True, 0);
      XTestFakeKeyEvent(keys, code, False, 0);
      XSync(keys, False);
    }
    captured = waitFor([&] { return readFile("valitalletus.klo").find(';') != std::string::npos; });
  }
  XCloseDisplay(keys);
  ASSERT_TRUE(captured) << readFile("program-output.txt");
  // A change after the interim save: only the rescue can hold it.
  keys = XOpenDisplay(display.c_str());
  ASSERT_NE(keys, nullptr);
  const KeyCode f10 = XKeysymToKeycode(keys, XK_F10);
  XTestFakeKeyEvent(keys, f10, True, 0);
  XTestFakeKeyEvent(keys, f10, False, 0);
  XSync(keys, False);
  XCloseDisplay(keys);
  for (int i = 0; i < 50; ++i) PollPause();
  // The times the interim save holds (retried keys may have taken more than one).
  int interimTimes = 0;
  {
    std::istringstream klo(readFile("valitalletus.klo"));
    for (std::string line; std::getline(klo, line);) interimTimes += line.size() > 2 && line[2] != ' ';
  }
  ASSERT_GE(interimTimes, 1);

  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  int status = 0;
  bool ended = false;
  for (int i = 0; i < 1500 && !ended; ++i) {
    ended = waitpid(program, &status, WNOHANG) == program;
    if (!ended) PollPause();
  }
  if (!ended) {
    kill(program, SIGKILL);
    waitpid(program, &status, 0);
  }
  ASSERT_TRUE(ended) << "the program outlived its display";
  const std::string recovery = dir.File("recovery.tmp");
  ASSERT_TRUE(std::filesystem::exists(recovery)) << readFile("program-output.txt") << readFile("Tikora.log");
  EXPECT_EQ(platform::ProfileGetString("Oletus", "File", "", dir.File("Tikora.ini")), recovery);
  Event().Reset();
  Times().Reset();
  ASSERT_EQ(OpenCompetitionFile(recovery), 1);
  int times = 0;
  for (const TimeEntry* row = Times().head; row; row = row->next) times += row->HasTime();
  EXPECT_GT(times, interimTimes) << "the time taken after the interim save was lost";
  Times().Reset();
  Event().Reset();
}

}  // namespace
}  // namespace tikora::program
