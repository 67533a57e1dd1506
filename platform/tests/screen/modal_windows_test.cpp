// Boxes and choosers opened from a dialog of the real program, the tikora binary: each
// stands over the dialog it came from, has the keyboard at once, and the dialog under
// it takes no key until it closes. Run without a window manager and under openbox.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "formats/fis_cover.h"
#include "services/class_selection.h"
#include "platform/tests/screen/program_fixture.h"
#include "results/settings/csv_dialogs.h"

namespace tikora::program {
namespace {

namespace fs = std::filesystem;

class ModalWindowsTest : public ::testing::TestWithParam<bool>, public ProgramFixture {
 protected:
  void SetUp() override {
    if (!XServer::Get().Ready()) GTEST_SKIP() << XServer::Get().Why();
    std::string why;
    if (GetParam() && !XServer::Get().StartWindowManager(&why)) GTEST_SKIP() << why;
    XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
  }
  void TearDown() override {
    program_.Kill();
    if (GetParam()) XServer::Get().StopWindowManager();
    ExpectNoSanitizerReport();
  }

  // The newer window stands over the older one and has the keyboard.
  void ExpectOnTopWithTheKeyboard(const XWindow& newer, const XWindow& older, const std::string& shot) {
    EXPECT_TRUE(program_.WaitUntil([&] { return StackPlace(newer.id) > StackPlace(older.id); }, 200))
        << "\"" << newer.title << "\" is beneath \"" << older.title << "\"";
    EXPECT_TRUE(program_.WaitUntil([&] { return HasKeyboard(newer); }, 200))
        << "\"" << newer.title << "\" has not got the keyboard";
    program_.ScreenshotAll(shot + (GetParam() ? "_wm" : ""));
  }
};

// CSV-tulokset: the "Tilanne" box that tells how many rows were written comes over the
// dialog and one Enter answers it, without reaching the dialog's own default button
// (which would write the file again and bring a second box).
TEST_P(ModalWindowsTest, ABoxOpenedFromADialogStandsOverItAndTakesEnter) {
  XWindow main = StartOnCompetition();
  ASSERT_TRUE(main) << Titles() << program_.Output();
  XWindow dialog = OpenByMenu(main, kCmdCsvResults, "Kilpailun tulokset CSV");
  ASSERT_TRUE(dialog) << Titles();
  ASSERT_TRUE(program_.ClickControl(dialog, "CSV_HISTO", kClassBoxBase));
  const std::string out = (home_.path() / "tulokset.csv").string();
  ASSERT_TRUE(Fill(dialog, "CSV_HISTO", kCsvFileEdit, out));
  Settle();
  ASSERT_TRUE(program_.ClickControl(dialog, "CSV_HISTO", platform::IDOK));
  XWindow box = program_.WaitForWindow("Tilanne", 500);
  if (!box) program_.ScreenshotAll("modal_csv_no_box");
  ASSERT_TRUE(box) << Titles();
  ExpectOnTopWithTheKeyboard(box, dialog, "modal_csv_box");
  // The operator's Enter, with no click on the box first.
  program_.Key(XK_Return);
  EXPECT_TRUE(program_.WaitForWindowGone("Tilanne", 300)) << Titles();
  Settle();
  EXPECT_FALSE(program_.FindWindow("Tilanne")) << "the Enter reached the dialog too: " << Titles();
  EXPECT_TRUE(fs::exists(out));
  // The dialog has the keyboard again: Esc is its "Paluu".
  EXPECT_TRUE(program_.WaitUntil([&] { return HasKeyboard(dialog); }, 200)) << "the dialog did not get the keyboard back";
  program_.Key(XK_Escape);
  EXPECT_TRUE(program_.WaitForWindowGone("Kilpailun tulokset CSV", 300)) << Titles();
}

// FIS-Kansilehti, "Write XML": the path typed goes into the chooser's name field; none of
// its letters reaches the cover dialog's underlined-letter buttons ("&Exit", "&Save
// modifications", "&Write XML" ...).
TEST_P(ModalWindowsTest, APathTypedIntoAChooserOpenedFromADialogGoesOnlyToTheChooser) {
  XWindow main = StartOnCompetition();
  ASSERT_TRUE(main) << Titles() << program_.Output();
  XWindow cover = OpenByMenu(main, 40120, "FIS-FrontPage");
  ASSERT_TRUE(cover) << Titles();
  ASSERT_TRUE(program_.ClickControl(cover, "FIS_KANSI", kClassBoxBase));
  Settle();
  ASSERT_TRUE(program_.ClickControl(cover, "FIS_KANSI", kCoverWriteXml));
  XWindow chooser = program_.WaitForWindow("Minne", 500);
  ASSERT_TRUE(chooser) << Titles();
  ExpectOnTopWithTheKeyboard(chooser, cover, "modal_fis_chooser");
  // The name offered is selected in the field; what is typed replaces it.
  const std::string typed = (home_.path() / "press" / "web_results.xml").string();
  fs::create_directories(home_.path() / "press");
  program_.Key(XK_a, ControlMask);
  program_.Type(typed);
  program_.Screenshot(chooser, std::string("modal_fis_chooser_typed") + (GetParam() ? "_wm" : ""));
  program_.Key(XK_Return);
  ASSERT_TRUE(program_.WaitForWindowGone("Minne", 300)) << Titles();
  EXPECT_TRUE(program_.WaitUntil([&] { return fs::exists(typed); }, 300)) << "nothing written at " << typed;
  Settle();
  // The cover stays, and nothing else opened from it.
  EXPECT_TRUE(program_.FindWindow("FIS-FrontPage")) << "a typed letter closed the cover: " << Titles();
  int windows = 0;
  for (const auto& w : program_.Windows()) windows += w.title != "Openbox";
  EXPECT_EQ(windows, 2) << Titles();
}

INSTANTIATE_TEST_SUITE_P(Screen, ModalWindowsTest, ::testing::Values(false, true),
                         platform::screen::WindowManagerName);

}  // namespace
}  // namespace tikora::program
