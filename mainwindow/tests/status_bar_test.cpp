/*
 * Drives the started program's main window and checks what its status bar, lamps and toolbar show
 * in return. Each test starts the program on a small competition file, changes the event data
 * directly, then sends a command or calls a status function and reads back bar texts, beeps, hot
 * keys or drawn shapes. The tests work on shared program state, so the changes must come before
 * the command that is to show them.
 */
#include <filesystem>
#include <set>
#include <string>

#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/found_changes.h"
#include "core/competitor_table.h"
#include "core/result_computation.h"
#include "mainwindow/tests/program_test_support.h"
#include "platform/window/bars.h"

namespace tikora {
namespace {

using namespace platform;

class StatusBarTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    const std::string path = MakeCompetitionFile();
    // The settings must be written before Start reads them: 77 is the beep value and 2 the
    // unsaved-change limit that the tests below expect.
    WriteIni("[Oletus]\r\nBeep=77\r\n[Maali]\r\nTalletusraja=2\r\n");
    ASSERT_TRUE(Start(path));
    // Installed after Start, this handler records hot keys in the fixture and answers WM_PAINT
    // itself; other messages get the default handling.
    CommandRoutes().timeListMessage = [this](Hwnd h, uint32_t m, WParam w, LParam l) -> LResult {
      if (m == WM_HOTKEY) hotKeys.push_back(w);
      return m == WM_PAINT ? 0 : DefWindowProc(h, m, w, l);
    };
    // Drops beeps made during start-up, so that a test counts its own alone.
    TakeBeeps();
  }
  std::string Part0() { return StatusBarGetText(AppState().statusBar, 0); }
  void Show(int competitor) {
    // The competitor index travels in lParam; the high word of wParam stays zero, as a value there
    // names a class instead.
    SendMessage(Main(), WM_COMMAND, CmdShowClassStatus, competitor);
    PumpMessages();
  }
  std::vector<WParam> hotKeys;
};

TEST_F(StatusBarTest, ClassCompletionBeepsOnceAndAgainAfterAMissingMember) {
  Show(0);
  EXPECT_EQ(Part0(), "H21    2 kpl,Puuttuu:2 H:0 ");
  EXPECT_EQ(CurrentSelection().bib, 5);
  EXPECT_EQ(CurrentSelection().classCode, "H21   ");
  CompetitorAt(0).totalTime = 100000;
  // Being out of the results settles a competitor without a time, so together with the time above
  // nobody is missing.
  CompetitorAt(1).flags |= kFlagOutOfResults;
  Show(0);
  EXPECT_EQ(Part0(), "H21    2 kpl, Valmis ");
  // The other member of the same completed class: a second showing must not beep again.
  Show(1);
  EXPECT_EQ(TakeBeeps(), std::vector<uint32_t>{77});
  CompetitorAt(0).totalTime = 0;
  Show(0);
  EXPECT_EQ(Part0(), "H21    2 kpl,Puuttuu:1 H:1 ");
  CompetitorAt(0).totalTime = 100000;
  Show(0);
  EXPECT_EQ(TakeBeeps(), std::vector<uint32_t>{77});
}

TEST_F(StatusBarTest, BadIndexesBlankTheLine) {
  Show(0);
  // With two competitors, 2 is the first index past the end.
  for (int bad : {-1, 2, 5000, 40000}) {
    Show(bad);
    EXPECT_EQ(Part0(), " ") << bad;
  }
  // A class named in the high word that does not exist.
  SendMessage(Main(), WM_COMMAND, MakeWParam(CmdShowClassStatus, 9), 0);
  EXPECT_EQ(Part0(), " ");
  CompetitorAt(0).classIndex = 0;
  Show(0);
  EXPECT_EQ(Part0(), " ");
}

TEST_F(StatusBarTest, TooManyUnsavedChangesAskForTheInterimSave) {
  // Each a record really changed, found as the window thread finds it after a command.
  TakeAllAsKnown();
  // The count must start at zero, or changes from start-up would use up the limit.
  Event().changeCounter.Reset();
  const auto rename = [](int i, const char* name) {
    FillField(CompetitorAt(i).name.data(), 32, name);
    // Searching after every rename makes each one count: two reach the limit of 2, and renaming
    // record 1 again makes three and asks for the save.
    FindChanges();
  };
  rename(0, "Uusi Nimi");
  rename(1, "Toinen Nimi");
  Show(0);
  EXPECT_TRUE(hotKeys.empty());  // at the limit exactly
  rename(1, "Kolmas Nimi");
  Show(0);
  EXPECT_EQ(hotKeys, std::vector<WParam>{static_cast<WParam>(kHotKeyF02)});
}

TEST_F(StatusBarTest, LampsAreTakenFreedAndPaintedOnTheToolbar) {
  EXPECT_EQ(AllocLamp(0, kLampError), 0);
  // Lamp 0 is taken, so the search moves up to 1; from 15 there is nothing higher, hence -1 below.
  EXPECT_EQ(AllocLamp(0, kLampData), 1);
  EXPECT_EQ(AllocLamp(7, kLampQuiet), 7);
  EXPECT_EQ(AllocLamp(15, kLampIdle), 15);
  EXPECT_EQ(AllocLamp(15, kLampIdle), -1);
  EXPECT_EQ(SetLampState(-1, kLampData), 1);
  EXPECT_EQ(FreeLamp(16), 0);
  // The event data's lamp hook reaches the table.
  Services().setLampState(1, kLampError);

  SetStatusText("x", 4);
  const auto& shapes = GetWindowSurface(AppState().toolbar).Shapes();
  ASSERT_EQ(shapes.size(), 4u);
  // Lamps stand 26 pixels apart from 504: lamp 1 at 530, lamp 15 at 504 + 15 * 26 = 894.
  EXPECT_EQ(shapes[0].rect, (Rect{504, 4, 522, 22}));
  EXPECT_EQ(shapes[0].colour, Rgb(255, 0, 0));
  EXPECT_EQ(shapes[1].rect.left, 530);
  EXPECT_EQ(shapes[2].colour, Rgb(255, 255, 0));
  EXPECT_EQ(shapes[3].rect.left, 894);
  EXPECT_EQ(shapes[3].colour, kInactiveBorderColour);

  FreeLamp(0);
  SetStatusText("y", 4);
  EXPECT_EQ(GetWindowSurface(AppState().toolbar).Shapes().size(), 3u);
}

// Every button of the toolbar has an image of its own in the bar's list, with its tooltip.
TEST_F(StatusBarTest, EveryToolbarButtonHasItsOwnImageAndTooltip) {
  const Hwnd bar = AppState().toolbar;
  std::set<std::string> seen;  // the images' pixels
  for (int i = 0; i < ToolbarButtonCount(bar); ++i) {
    const ToolbarButton b = ToolbarGetButton(bar, i);
    // Buttons without an image are left out of the comparison.
    if (b.image < 0) continue;
    SCOPED_TRACE(b.command);
    const Surface* image = ToolbarImage(bar, b.image);
    ASSERT_NE(image, nullptr);
    EXPECT_GT(image->Shapes().size(), 5u);
    std::string pixels;
    for (const DrawnShape& shape : image->Shapes()) {
      pixels += std::to_string(shape.rect.left) + "," + std::to_string(shape.rect.top) + "," +
                std::to_string(shape.rect.right) + ":" + std::to_string(shape.colour) + ";";
      EXPECT_GE(shape.rect.left, 0);
      EXPECT_LE(shape.rect.right, kToolbarImageSize);
      EXPECT_GE(shape.rect.top, 0);
      EXPECT_LE(shape.rect.bottom, kToolbarImageSize);
    }
    EXPECT_TRUE(seen.insert(pixels).second) << "two buttons share an image";
    EXPECT_FALSE(UserHoverToolbarButton(bar, i).empty());
  }
  EXPECT_EQ(seen.size(), 18u);
}

TEST_F(StatusBarTest, ClassErrorsAreReportedInTheStatusBar) {
  CompetitorAt(1).classIndex = 0;
  Sarjatarkistus();
  EXPECT_EQ(StatusBarGetText(AppState().statusBar, 1), "Sarjavirheit\xe4:");
  EXPECT_EQ(StatusBarGetText(AppState().statusBar, 2), "1");
}

TEST_F(StatusBarTest, TheSelectionFollowsADeletion) {
  Show(1);
  ASSERT_EQ(CurrentSelection().competitor, 1);
  ASSERT_GE(DeleteCompetitor(0, true), 0);
  // Removing row 0 shifts the selected competitor from 1 to 0, so the next deletion hits the
  // selection itself.
  EXPECT_EQ(CurrentSelection().competitor, 0) << "the same competitor, one place down";
  ASSERT_GE(DeleteCompetitor(0, true), 0);
  EXPECT_EQ(CurrentSelection().competitor, -1) << "a deleted competitor is selected no more";
}

}  // namespace
}  // namespace tikora
