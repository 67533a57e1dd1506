// The real program, the `tikora` binary on the test's own X server, ended by SIGTERM as a
// desktop session or a service manager ends it: with a time captured by F10 that the
// competition's files do not hold, it must leave "recovery.tmp" that opens to the same
// competition and its times, recorded as the last competition.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "mainwindow/class_selection.h"
#include "mainwindow/time_list.h"
#include "platform/ini.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/fltk/tests/screen_test_support.h"

namespace tikora {
namespace {

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Waits for `done`; the bound only keeps a broken program from hanging the test.
bool WaitFor(const std::function<bool()>& done, int tries = 3000) {
  for (int i = 0; i < tries; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

class RealProgram : public ::testing::Test {
 protected:
  void TearDown() override {
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
    if (display) XCloseDisplay(display);
  }

  // A key pressed and released on the server: F10 and F2 are the program's hot keys.
  void Press(KeySym key) {
    const KeyCode code = XKeysymToKeycode(display, key);
    XTestFakeKeyEvent(display, code, True, 0);
    XTestFakeKeyEvent(display, code, False, 0);
    XFlush(display);
  }

  tikora::testing::TempDir dir;
  pid_t pid = -1;
  Display* display = nullptr;
};

TEST_F(RealProgram, SigtermWithUnsavedTimesLeavesARecoveryThatOpensToTheSameCompetition) {
  using namespace platform::screen;
  if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "tikora";
  ASSERT_TRUE(std::filesystem::exists(program)) << program << " is built with the tests";

  Event().Reset();
  const int cls = CreateClass(0, "H21", 0);
  AddCompetitor(cls, 5, "Virtanen", false);
  AddCompetitor(cls, 6, "Laine", false);
  const std::string competition = dir.File("kisa.dat");
  ASSERT_GE(SaveCompetitionFile(competition), 0);
  Event().Reset();

  std::ofstream(dir.File("Tikora.ini"), std::ios::binary)
      << "[Tulostus]\r\nTiedosto=" << dir.File("tuloste.txt") << "\r\n";
  display = XOpenDisplay(nullptr);
  ASSERT_NE(display, nullptr);

  const std::string home = "TIKORA_HOME=" + dir.path().string();
  const std::string output = dir.File("ohjelma.txt");
  pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    putenv(const_cast<char*>(home.c_str()));
    const int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(out, 2);
    execl(program.c_str(), "tikora", competition.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  const std::string log = dir.File("Tikora.log");
  ASSERT_TRUE(WaitFor([&] { return ReadText(log).find("Avaus: " + competition) != std::string::npos; }))
      << ReadText(output);

  // F10 captures a time; F2 writes the interim save, whose time list shows when the time
  // is in the window's list. The competition's own files never see it.
  const std::string interimTimes = dir.File("valitalletus.klo");
  bool captured = false;
  for (int attempt = 0; attempt < 20 && !captured; ++attempt) {
    Press(XK_F10);
    Press(XK_F2);
    captured = WaitFor([&] { return ReadText(interimTimes).find(";") != std::string::npos; }, 100);
  }
  ASSERT_TRUE(captured) << "F10 and F2 did not reach the program\n" << ReadText(output);
  ASSERT_FALSE(std::filesystem::exists(dir.File("kisa.klo")));

  ASSERT_EQ(kill(pid, SIGTERM), 0);
  int status = 0;
  ASSERT_TRUE(WaitFor([&] { return waitpid(pid, &status, WNOHANG) == pid; })) << "SIGTERM did not end the program";
  pid = -1;
  EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
  EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 0) << ReadText(output);

  const std::string recovery = dir.File("recovery.tmp");
  ASSERT_TRUE(std::filesystem::exists(recovery)) << ReadText(output);
  EXPECT_EQ(platform::ProfileGetString("Oletus", "File", "", dir.File("Tikora.ini")), recovery);
  EXPECT_NE(ReadText(log).find("Tikora lopetus:"), std::string::npos);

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
}  // namespace tikora
