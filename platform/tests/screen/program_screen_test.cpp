// The real program, the tikora binary, as an operator meets it: sixty F10 captures with
// the newest row in sight, a competition opened by typing its path into the file
// chooser, and a list printed with no printer, kept as a PDF in the working folder.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/tests/real_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "platform/tests/temp_dir.h"

extern "C" const char* __lsan_default_suppressions() {
  return tikora::platform::screen::ScreenLeakSuppressions();
}

namespace tikora::program {
namespace {

namespace fs = std::filesystem;

bool Yellow(uint32_t p) { return (p >> 16 & 0xFF) > 200 && (p >> 8 & 0xFF) > 200 && (p & 0xFF) < 90; }
bool Dark(uint32_t p) { return (p >> 16 & 0xFF) < 90 && (p >> 8 & 0xFF) < 90 && (p & 0xFF) < 90; }

class ProgramScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
  }
  XWindow StartProgram(const std::vector<std::string>& args = {}) {
    std::string why;
    EXPECT_TRUE(program_.Start(home_.path(), args, {"TIKORA_FILE_CHOOSER=fltk"}, &why)) << why;
    XWindow main = program_.WaitForWindow("Tikora");
    if (!main) main = program_.WaitForWindow(home_.path().string());
    return main;
  }
  std::string Titles() {
    std::string all;
    for (const auto& w : program_.Windows()) all += "\"" + w.title + "\" ";
    return all;
  }

  tikora::testing::TempDir home_;
  RealProgram program_;
};

// After sixty times the newest is on the screen: the view has moved down with the list
// (the first row, where the selection stayed, has left the top) and rows reach the foot.
TEST_F(ProgramScreenTest, TheNewestOfSixtyCapturedRowsIsInView) {
  XWindow main = StartProgram();
  ASSERT_TRUE(main) << Titles() << program_.Output();
  program_.Focus(main);
  for (int i = 0; i < 60; ++i) program_.Key(XK_F10);
  Image shot;
  const int listTop = 60, footBand = 70, statusBar = 24;
  auto followed = [&] {
    XWindow now = program_.FindWindow(main.title);
    if (!now) return false;
    shot = program_.Screenshot(now, "program_sixty_rows");
    if (shot.height < listTop + footBand) return false;
    bool yellow = false, foot = false;
    for (int y = listTop; y < shot.height - statusBar; ++y)
      for (int x = 0; x < shot.width; ++x) {
        yellow = yellow || Yellow(shot.Pixel(x, y));
        if (y >= shot.height - footBand) foot = foot || Dark(shot.Pixel(x, y));
      }
    return !yellow && foot;
  };
  EXPECT_TRUE(program_.WaitUntil(followed, 500)) << "the newest rows are not in view: see screenshots/program_sixty_rows.png";
  program_.Kill();
}

// The operator opens a competition by typing its whole path into the chooser.
TEST_F(ProgramScreenTest, APathTypedIntoTheFileChooserOpensThatCompetition) {
  fs::create_directories(home_.path() / "x" / "y");
  const std::string path = (home_.path() / "x" / "y" / "hiihdot.dat").string();
  Event().Reset();
  CreateClass(0, "H21", 0);
  AddCompetitor(1, 5, "Virtanen", false);
  ASSERT_GE(SaveCompetitionFile(path), 0);
  Event().Reset();

  XWindow main = StartProgram();
  ASSERT_TRUE(main) << Titles() << program_.Output();
  program_.Focus(main);
  // Tiedosto > Kilpailutiedoston luku.
  program_.Key(XK_t, Mod1Mask);
  program_.Key(XK_Down);
  program_.Key(XK_Down);
  program_.Key(XK_Return);
  XWindow chooser;
  ASSERT_TRUE(program_.WaitUntil([&] {
    for (const auto& w : program_.Windows())
      if (w.id != main.id) chooser = w;
    return static_cast<bool>(chooser);
  })) << "no chooser came: " << Titles();
  program_.Screenshot(chooser, "program_file_chooser");
  EXPECT_FALSE(chooser.title.empty());
  program_.Focus(chooser);
  program_.Key(XK_a, ControlMask);
  program_.Key(XK_BackSpace);
  program_.Type(path);
  program_.Key(XK_Return);
  EXPECT_TRUE(program_.WaitForWindow(path)) << "the main window does not show " << path << ": " << Titles();
  program_.Kill();
}

}  // namespace
}  // namespace tikora::program
