// The on-screen start clock: the seven-segment layout, the countdown to the next
// starter on the virtual clock with its drawing and sounds, gates and parallel starts;
// the settings dialog and the start follow window.
#include "devices/start_clock.h"

#include <gtest/gtest.h>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/result_computation.h"
#include "devices/menu_commands.h"
#include "devices/tests/device_test_support.h"
#include "platform/window/menu.h"
#include "services/settings.h"
#include "platform/window/controls.h"
#include "platform/files.h"
#include "platform/window/headless.h"
#include "platform/window/input_state.h"

namespace tikora::testing {
namespace {

using namespace platform;

// Gives each test three starters thirty seconds apart and a clock that moves only when a test
// ticks it with a time of its choosing. What a tick did is read back from the shapes and texts
// recorded on the window's surface and from the list of sounds.
class StartClockTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    // The competition and the clock are shared by the whole process, so both are emptied before
    // the test's own data goes in.
    Event().Reset();
    StartClock().Reset();
    // Sounds are collected here instead of being played; SoundsPlayTheirFilesOrBeep resets the
    // hooks to reach the real playing.
    DeviceHooks().playSound = [this](const std::string& path) { sounds.push_back(path); };
    cls_ = CreateClass(0, "H21", 0);
    for (int bib : {1, 2, 3}) {
      const int i = AddCompetitor(cls_, bib, "Hiihtaja " + std::to_string(bib), false);
      // The seconds run past 59: bib 1 starts at 10:00:30, bib 2 at 10:01:00 and bib 3 at
      // 10:01:30. Their indexes are 0, 1 and 2, one below the bib.
      SetStartTime(i, T(10, 0, 30 * bib, 0), false, false);
    }
  }
  // The clock's starter is an index into the competitors, so the clock is reset before they are
  // cleared.
  void TearDown() override {
    StartClock().Reset();
    DeviceTest::TearDown();
    Event().Reset();
  }
  // The segments drawn by the last tick, and the texts.
  int Segments() {
    int n = 0;
    // Lit segments are the rounded rectangles on the surface; each comparison adds 1 or 0.
    for (const DrawnShape& s : GetWindowSurface(main_).Shapes()) n += s.kind == ShapeKind::RoundRect;
    return n;
  }
  // The texts come in drawing order, which the tests rely on: first the bib and start time, then
  // the name, then a partner who starts at the same moment.
  std::vector<std::string> Texts() {
    std::vector<std::string> texts;
    for (const DrawnText& t : GetWindowSurface(main_).Texts()) texts.push_back(t.text);
    return texts;
  }
  // The command asks its question in a modal box, so the answer has to be scripted before it is
  // sent. The scripted text also fixes the gate at 0.
  void Start() {
    ScriptMessageBox("L\xe4ht\xf6portti on 0, kaikki l\xe4ht\xe4j\xe4t n\xe4ytet\xe4\xe4n", "L\xe4ht\xf6kello", IDYES);
    EXPECT_EQ(DevicesCommand(main_, 40080, 40080, 0), 0);
  }
  // Clears the surface first, so that Segments and Texts see this tick alone. The result is 0
  // while the same starter is awaited, 1 when the clock has moved to the next one and -1 when
  // nobody is left.
  int Tick(TimeValue now) {
    GetWindowSurface(main_).Clear();
    return TickStartClock(main_, now);
  }

  int cls_ = 0;
  std::vector<std::string> sounds;
};

// Segment 0 is the top bar, 3 the middle bar, 2 and 5 the right-hand side, which is why a 1 lights
// the last two. Digit 10 stands for a blank place.
TEST(SevenSegmentTest, DigitsAndLayout) {
  for (int s = 0; s < 7; ++s) EXPECT_TRUE(SegmentLit(8, s));
  for (int s = 0; s < 7; ++s) EXPECT_FALSE(SegmentLit(10, s));
  EXPECT_EQ(std::vector<bool>({SegmentLit(1, 0), SegmentLit(1, 2), SegmentLit(1, 5)}), std::vector<bool>({false, true, true}));
  StartClock().Reset();
  // Thickness 30 insets the bars by half of it: the top bar runs from 15 to 100 - 15 = 85, and the
  // middle bar lies 15 either side of 400 / 2 = 200. The segments are measured from the digit's
  // own corner, while digitRects include the position given here.
  SetupClockLayout(10, 20, 100, 400, 30, 1.0);
  const auto& seg = StartClock().segments;
  EXPECT_EQ(seg[0], (Rect{15, 0, 85, 30})) << "top bar";
  EXPECT_EQ(seg[3], (Rect{15, 185, 85, 215})) << "middle bar";
  EXPECT_EQ(seg[5], (Rect{70, 200, 100, 400})) << "lower right";
  EXPECT_EQ(StartClock().digitRects[1], (Rect{170, 20, 330, 480}));
  // This test has no fixture to clean up after it, and the layout would otherwise stay for the
  // next one.
  StartClock().Reset();
}

TEST_F(StartClockTest, CountsDownToEachStarter) {
  // The hour and minute are the fifth and sixth numbers: 9:59:00, before the first start, so Start
  // finds bib 1.
  SetTestClock(LocalTime{2024, 3, 2, 6, 9, 59, 0, 0});
  Start();
  ASSERT_TRUE(StartClock().running);
  EXPECT_EQ(StartClock().starter, 0);
  // 65 seconds to go: "60" and blank in turn.
  EXPECT_EQ(Tick(T(9, 59, 25, 0)), 0);
  // The 6 is drawn with five segments and the 0 with six.
  EXPECT_EQ(Segments(), 5 + 6);
  Tick(T(9, 59, 26, 0));
  // One second later, at 64 to go, the digits are blank, which makes the display blink until the
  // countdown fits two digits.
  EXPECT_EQ(Segments(), 0);
  // 59 seconds: 5 and 9.
  Tick(T(9, 59, 31, 0));
  // The 9 has five segments too.
  EXPECT_EQ(Segments(), 5 + 5);
  EXPECT_EQ(Texts()[0], "  1   10.00.30");
  EXPECT_EQ(Texts()[1], "Hiihtaja 1");
  Tick(T(10, 0, 25, 0));
  EXPECT_EQ(sounds.size(), 1u) << "five seconds before";
  Tick(T(10, 0, 30, 0));
  EXPECT_EQ(sounds.size(), 2u) << "at the start";
  // The list grows over the ticks, so index 1 is the sound added at the start itself.
  EXPECT_EQ(sounds[1], StartClock().settings.goSound);
  // Once the start has passed, the next starter.
  EXPECT_EQ(Tick(T(10, 0, 31, 0)), 1);
  // Past the last one the clock stops.
  EXPECT_EQ(Tick(T(10, 2, 0, 0)), -1);
  // The last start was at 10:01:30, so at 10:02:00 no one remains, and the tick that returns -1
  // also turns the clock off.
  EXPECT_FALSE(StartClock().running);
}

TEST_F(StartClockTest, GatesParallelStartsAndWhoNeverStarts) {
  CompetitorAt(0).totalTime = 100;                 // has a result
  CompetitorAt(1).flags |= kFlagOutOfResults;      // out of the results
  // Gate 0 takes starters of any queue; with the first two ruled out, index 2 is left although it
  // starts last.
  EXPECT_EQ(FindNextGateStarter(T(9, 0, 0, 0), 0, -2), 2);
  CompetitorAt(2).flags |= 1u << 16;  // start queue 1
  // Queues count from 0 and gates from 1: queue 1 is found at gate 2 and not at gate 1.
  EXPECT_EQ(FindNextGateStarter(T(9, 0, 0, 0), 2, -2), 2);
  EXPECT_EQ(FindNextGateStarter(T(9, 0, 0, 0), 1, -2), -1);
  CompetitorAt(0).totalTime = 0;
  CompetitorAt(1).flags = 0;
  CompetitorAt(2).flags = 0;
  ClassAt(cls_).parallel = 2;
  // Moves bib 2 to bib 1's start time, so that with two parallel starts both belong to the same
  // moment; bib 3 keeps its own.
  SetStartTime(1, T(10, 0, 30, 0), false, false);
  Start();
  Tick(T(10, 0, 0, 0));
  const std::vector<std::string> texts = Texts();
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[2], "Hiihtaja 2") << "the partner of the same start";
}

TEST_F(StartClockTest, NoOneToStartKeepsTheClockOff) {
  // 11:00 is later than the last start, so the clock stays off even though the question is
  // answered with yes.
  SetTestClock(LocalTime{2024, 3, 2, 6, 11, 0, 0, 0});
  Start();
  EXPECT_FALSE(StartClock().running);
}

TEST_F(StartClockTest, SettingsDialogSavesAndPreviews) {
  // The script is registered first, because the command below does not return until the dialog has
  // ended. IDOK saves and IDCANCEL then ends it.
  ScriptDialog("LAHTIS", [](Hwnd dialog) {
    EXPECT_EQ(GetDlgItemText(dialog, 1407), "400");
    UserSetText(GetDlgItem(dialog, 1410), "20");  // at most 16
    UserSetText(GetDlgItem(dialog, 1401), "40");
    UserClick(GetDlgItem(dialog, IDOK));
    UserClick(GetDlgItem(dialog, IDCANCEL));
  });
  EXPECT_EQ(DevicesCommand(main_, 40079, 40079, 0), 0);
  EXPECT_EQ(ProfileGetString("L\xe4ht\xf6kello", "Portti", "", Ini()), "16");
  // Only the first box was edited; both coordinates are saved together as one value, so the
  // untouched 500 comes along.
  EXPECT_EQ(ProfileGetString("L\xe4ht\xf6kello", "Numero", "", Ini()), "40, 500");
}

// Escape and the window's close end LAHTIS as "&Paluu" does, without saving.
TEST_F(StartClockTest, SettingsDialogClosesByEscapeAndByItsCloseButton) {
  ScriptDialog("LAHTIS", [](Hwnd dialog) {
    UserSetText(GetDlgItem(dialog, 1410), "3");
    // The key goes to the focused control, so Escape is tried from within an edit box.
    SetFocus(GetDlgItem(dialog, 1410));
    UserPressKey(VK_ESCAPE);
  });
  EXPECT_EQ(DevicesCommand(main_, 40079, 40079, 0), 0);
  ScriptDialog("LAHTIS", [](Hwnd dialog) { SendMessage(dialog, WM_CLOSE, 0, 0); });
  EXPECT_EQ(DevicesCommand(main_, 40079, 40079, 0), 0);
  // The 3 typed before Escape would show here had it been saved; the default "none" proves the key
  // was not written by either way of closing.
  EXPECT_EQ(ProfileGetString("L\xe4ht\xf6kello", "Portti", "none", Ini()), "none");
}

// A position button holds the mouse until the next release of its left button: that
// point, in the main window's client area, goes into the button's boxes.
TEST_F(StartClockTest, PositionButtonsTakeThePointOfTheNextClick) {
  struct Case {
    int button, xBox, yBox;
  };
  const Case cases[] = {{kClockNumberPlace, kClockNumberX, kClockNumberY},
                        {kClockNamePlace, kClockNameX, kClockNameY},
                        {kClockDigitPlace, kClockDigitX, kClockDigitY}};
  ScriptDialog("LAHTIS", [&](Hwnd dialog) {
    // A release without a button pressed first changes nothing.
    SendMessage(dialog, WM_LBUTTONUP, 0, MakeLParam(5, 5));
    EXPECT_EQ(GetDlgItemText(dialog, kClockNameX), "10");
    int n = 0;
    for (const Case& c : cases) {
      UserClick(GetDlgItem(dialog, c.button));
      EXPECT_EQ(GetCapture(), dialog) << c.button;
      // A mere move must not be taken for the chosen point.
      SendMessage(dialog, WM_MOUSEMOVE, 0, MakeLParam(1, 1));
      // The points are (-40, 300), (-33, 301) and (-26, 302), different for each button, so a
      // value left from the previous one cannot pass.
      const Point atDialog{-40 + 7 * n, 300 + n};  // over the main window, left of the dialog
      // A message carries each coordinate in 16 bits: -40 goes as 65496 and must be read back as a
      // signed number. Lying outside the dialog, the point reaches it only because the dialog
      // holds the mouse.
      SendMessage(dialog, WM_LBUTTONUP, 0, MakeLParam(static_cast<uint16_t>(atDialog.x), static_cast<uint16_t>(atDialog.y)));
      const Point expected = ScreenToClient(main_, ClientToScreen(dialog, atDialog));
      EXPECT_EQ(GetDlgItemInt(dialog, c.xBox), expected.x) << c.button;
      EXPECT_EQ(GetDlgItemInt(dialog, c.yBox), expected.y) << c.button;
      EXPECT_EQ(GetCapture(), 0u) << "the mouse is free again";
      ++n;
    }
    // This button is left waiting for its click on purpose, so that closing has a held mouse to
    // free.
    UserClick(GetDlgItem(dialog, kClockNamePlace));
    UserClick(GetDlgItem(dialog, IDOK));
    UserClick(GetDlgItem(dialog, IDCANCEL));
  });
  EXPECT_EQ(DevicesCommand(main_, 40079, 40079, 0), 0);
  EXPECT_EQ(GetCapture(), 0u) << "closing the dialog frees a held mouse";
  EXPECT_EQ(StartClock().pointing, 0);
}

// The sounds are played from their files; one that cannot be played beeps instead.
TEST_F(StartClockTest, SoundsPlayTheirFilesOrBeep) {
  DeviceHooks().Reset();
  // Taking empties the records, so sounds and beeps from earlier tests are not counted here.
  TakePlayedSounds();
  TakeBeeps();
  Start();
  Tick(T(10, 0, 25, 0));  // five seconds before bib 1
  const std::vector<std::string> played = TakePlayedSounds();
  ASSERT_EQ(played.size(), 1u);
  // The settings may hold backslashes; the path that is played has the host's separators.
  EXPECT_EQ(played[0], NativePath(StartClock().settings.readySound));
  EXPECT_EQ(played[0].find('\\'), std::string::npos) << played[0];
  EXPECT_EQ(TakeBeeps().size(), 1u) << "no such file here: a beep says the moment";
  Tick(T(10, 0, 30, 0));
  EXPECT_EQ(TakePlayedSounds(), std::vector<std::string>{NativePath(StartClock().settings.goSound)});
}

TEST_F(StartClockTest, SettingsMenuChoosesColoursAndFont) {
  ScriptDialog("LAHTIS", [](Hwnd dialog) {
    ASSERT_NE(GetMenu(dialog), Hmenu{});
    EXPECT_EQ(GetMenuString(GetMenu(dialog), 40066, MF_BYCOMMAND), "&Font");
    // "&Digit" edits the colour kept under "Palkki", "Palkki" the one under "Teksti".
    ScriptColourChooser(true, Rgb(0, 255, 0));
    SendMessage(dialog, WM_COMMAND, 40063, 0);
    ScriptColourChooser(true, Rgb(255, 0, 0));
    SendMessage(dialog, WM_COMMAND, 40081, 0);
    ScriptColourChooser(false, Rgb(1, 2, 3));
    SendMessage(dialog, WM_COMMAND, 40062, 0);  // cancelled: nothing written
    Font font;
    font.face = "DejaVu Sans";
    font.height = 40;
    ScriptFontChooser(true, font);
    SendMessage(dialog, WM_COMMAND, 40066, 0);
    // Ending with IDCANCEL shows that the menu's choices are written at once, without IDOK.
    UserClick(GetDlgItem(dialog, IDCANCEL));
  });
  EXPECT_EQ(DevicesCommand(main_, 40079, 40079, 0), 0);
  EXPECT_EQ(ProfileGetString("Ruutu", "Palkki", "", Ini()), "0x00FF00");
  // Red is kept in the lowest byte, so Rgb(255, 0, 0) is written 0x0000FF; the green above reads
  // the same in either byte order.
  EXPECT_EQ(ProfileGetString("Ruutu", "Teksti", "", Ini()), "0x0000FF");
  EXPECT_EQ(ProfileGetString("Ruutu", "Tausta", "none", Ini()), "none");
  EXPECT_EQ(ProfileGetString("L\xe4ht\xf6kello", "Kirjasinlaji", "", Ini()), "DejaVu Sans");
  EXPECT_EQ(ProfileGetString("L\xe4ht\xf6kello", "Korkeus", "", Ini()), "40");
}

TEST_F(StartClockTest, FollowWindowListsTheNextStarters) {
  SetTestClock(LocalTime{2024, 3, 2, 6, 10, 0, 0, 0});
  // With the time at 10:00:00 and a wait of 60, bib 1 at 10:00:30 and bib 2 at exactly 10:01:00
  // are listed, and bib 3 at 10:01:30 is not.
  ProfileWriteString("L\xe4ht\xf6", "Odotus", "60", Ini());
  EXPECT_EQ(DevicesCommand(main_, 40008, 40008, 0), 0);
  PumpMessages();
  const Hwnd window = StartClock().followWindow;
  ASSERT_NE(window, 0u);
  const Hwnd list = GetDlgItem(window, kStartFollowList);
  ASSERT_EQ(ListBoxGetCount(list), 2);
  EXPECT_EQ(ListBoxGetText(list, 0), "10.00.30,    1, Hiihtaja 1, ");
  EXPECT_EQ(DevicesCommand(main_, 40008, 40008, 3), 0);
  EXPECT_EQ(StartClock().followWindow, 0u);
}

}  // namespace
}  // namespace tikora::testing
