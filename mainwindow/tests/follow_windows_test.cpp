// The follow windows opened from their menu commands over a small competition: what
// each lists, how a stored finish reaches them, and the searches and rows they share.
#include <string>
#include <vector>

#include "mainwindow/follow_windows.h"
#include "mainwindow/main_window.h"
#include "mainwindow/tests/fixture_competition.h"
#include "platform/window/menu.h"

namespace tikora {
namespace {

using namespace platform;

// Uses the fixture's started competition, where men are indexes 0-3 (bibs 11-14) and women 4-5.
// The tests open windows with the same WM_COMMAND a menu sends and read the result from the list
// box or the painted surface.
class FollowWindowsTest : public CompetitionWindowTest {
 protected:
  Hwnd ClassWindow(int cls) { return ClassAt(cls).followWindow; }
  // Invalidating and then updating forces the repaint before the texts are read, so the result
  // shows the present data and not an earlier picture. The order of the texts is the order of
  // drawing, which the tests take as the row order from the top.
  std::vector<std::string> Painted(Hwnd window) {
    InvalidateWindow(window);
    UpdateWindow(window);
    std::vector<std::string> texts;
    for (const DrawnText& t : GetWindowSurface(window).Texts()) texts.push_back(t.text);
    return texts;
  }
};

// Bib 11 is stored first with 5.00 and bib 12 second with 4.00, so the expected order can only
// come from ranking by result. The command carries no class, which is why
// ClassSelection().lastClass must be set before it is sent.
TEST_F(FollowWindowsTest, FinishWindowListsTheBestOfItsClassAndFollowsANewFinish) {
  Finish(0, H(9, 50 + 5, 0));
  Finish(1, H(9, 50 + 4, 0));
  ClassSelection().lastClass = men;
  Command(CmdFinishFollow);
  const Hwnd window = FollowWindows().finish.window;
  ASSERT_TRUE(IsWindow(window));
  PumpMessages();
  std::vector<std::string> rows = Rows(window, kFollowList);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], "    4.00,0 0.00,0    1    12 Kilpailija 12, Seura");
  EXPECT_EQ(rows[1], "    5.00,0 1.00,0    2    11 Kilpailija 11, Seura");

  // Stored while the window is open: 9.53.30 less the start at 9.50 is 3.30, a new best. Nothing
  // tells the window directly here; one second of the test clock is enough for the new row to show
  // at the top.
  Finish(2, H(9, 50 + 3, 30));
  Run(1000);
  rows = Rows(window, kFollowList);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_NE(rows[0].find("Kilpailija 13"), std::string::npos);

  // The same command closes it; lParam 3 (the closing program) never opens it.
  Command(CmdFinishFollow);
  EXPECT_FALSE(IsWindow(window));
  Command(CmdFinishFollow, 3);
  EXPECT_EQ(FollowWindows().finish.window, 0u);
}

// The ini is rewritten after the program has started, so the limit has to be picked up later than
// startup. The four results are 5.00, 5.01, 5.02 and 5.03, and a limit of 2 leaves bibs 11 and 12.
TEST_F(FollowWindowsTest, FinishWindowKeepsItsNumberOfRows) {
  ini = "[Maali]\r\nParhaat=2\r\n";
  WriteIni(ini);
  for (int i = 0; i < 4; ++i) Finish(i, H(9, 50 + 5, i));
  ClassSelection().lastClass = men;
  Command(CmdFinishFollow);
  PumpMessages();
  const std::vector<std::string> rows = Rows(FollowWindows().finish.window, kFollowList);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(rows[1].find("Kilpailija 12"), std::string::npos);
}

// The followed runner is index 2, bib 13, and the clock stands at 10.00. Bib 11 has the result
// 9.00, already beaten by the 10.00 run so far, and is left out of the short list; bib 12 has
// 12.00, which the runner can still reach.
TEST_F(FollowWindowsTest, CompetitorWindowShowsTheRunnerAgainstTheFinishedAndEmptiesWhenHeFinishes) {
  Finish(0, H(9, 50 + 9, 0));
  Finish(1, H(9, 50 + 12, 0));  // after the clock: a result ahead of the runner
  Command(CmdCompetitorFollow, 2);
  const Hwnd window = FollowWindows().competitor.window;
  ASSERT_TRUE(IsWindow(window));
  std::vector<std::string> rows = Rows(window, kFollowList);
  ASSERT_EQ(rows.size(), 2u);
  // 10 minutes running; the next result is 2 minutes ahead.
  EXPECT_NE(rows[0].find("   10.00,0 2.00,0 <----   13 Kilpailija 13, Seura"), std::string::npos) << rows[0];
  EXPECT_NE(rows[1].find("Kilpailija 12"), std::string::npos);

  // With the box checked, IDOK rebuilds the list with four rows, as many as the class has
  // competitors. The box is cleared again so that the later check starts from the short list.
  CheckDlgButton(window, kFollowAllBox, BST_CHECKED);
  SendMessage(window, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(Rows(window, kFollowList).size(), 4u);
  CheckDlgButton(window, kFollowAllBox, BST_UNCHECKED);

  Finish(2, H(9, 50 + 10, 0));
  Run(2000);
  EXPECT_TRUE(Rows(window, kFollowList).empty());
  Command(CmdCompetitorFollow, -1);
  EXPECT_FALSE(IsWindow(window));
}

// The pair of clock steps pins the period: at 999 ms the finished runner is still listed, and one
// millisecond later the refresh has emptied the list. A zero period must therefore end up as 1000
// ms and not as a timer that is missing or fires at once.
TEST_F(FollowWindowsTest, ASettingOfZeroSecondsStillRefreshesOncePerSecond) {
  WriteIni("[Maali]\r\nSeuranta=0\r\n");
  Command(CmdCompetitorFollow, 2);
  const Hwnd window = FollowWindows().competitor.window;
  EXPECT_TRUE(TimerActive(window, kCompetitorFollowTimer));
  PumpMessages();
  Finish(2, H(9, 50 + 8, 0));
  AdvanceTestClock(999);
  PumpMessages();
  EXPECT_FALSE(Rows(window, kFollowList).empty());
  Run(1);
  EXPECT_TRUE(Rows(window, kFollowList).empty());
}

TEST_F(FollowWindowsTest, SplitWindowForecastsTheNextSplitPoint) {
  SetClassPointNode(men, 2.5f, 0, 'V', 'V', 'G');
  SetPointNode(true, 0, 2.5f, H(9, 50 + 6, 0), 'V');
  SetPointNode(true, 1, 2.5f, H(9, 50 + 7, 0), 'V');
  SetPointNode(true, 2, 2.5f, 0, 'V');  // listed, no time yet
  // The forecast looks at the distances of the current selection, so the split point is listed
  // there as well as in the class. 2.5 has an exact float value, so the distance compares equal
  // wherever it is written.
  CurrentSelection().splitCount = 1;
  CurrentSelection().splitDistances[0] = 2.5f;
  Command(CmdSplitForecast, 2);
  const Hwnd window = FollowWindows().split.window;
  ASSERT_TRUE(IsWindow(window));
  // rfind with start position 0 can match only at the beginning, so this tests that the title
  // starts with the text, whatever follows it.
  EXPECT_EQ(GetWindowText(window).rfind("V\xe4liaikaseuranta", 0), 0u);
  // 10 minutes run at 10.00 and nobody was slower at 2.5 km: the runner is last.
  const std::vector<std::string> rows = Rows(window, kFollowList);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_NE(rows[0].find("Viim. ) <---  Kilpailija 13"), std::string::npos) << rows[0];

  // A competitor with no split node at any listed distance opens nothing.
  Command(CmdSplitForecast, -1);
  Command(CmdSplitForecast, 3);
  EXPECT_EQ(FollowWindows().split.window, 0u);
}

// No one has finished: the ranking uses the split times alone. From the start at 9.50, bib 12 has
// 5.00 and bib 11 has 6.00, so bib 11 is second with a gap of 1.00 although its split was stored
// first.
TEST_F(FollowWindowsTest, BestSplitsWindowRanksTheTimesAtThePoint) {
  SetClassPointNode(men, 2.5f, 0, 'V', 'V', 'G');
  SetPointNode(true, 0, 2.5f, H(9, 50 + 6, 0), 'V');
  SetPointNode(true, 1, 2.5f, H(9, 50 + 5, 0), 'V');
  ClassSelection().lastClass = men;
  Command(CmdBestSplits);
  const Hwnd window = FollowWindows().bestSplits.window;
  ASSERT_TRUE(IsWindow(window));
  PumpMessages();
  const std::vector<std::string> rows = Rows(window, kFollowList);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_NE(rows[0].find("    1    12 Kilpailija 12"), std::string::npos) << rows[0];
  EXPECT_NE(rows[1].find("1.00,0    2    11"), std::string::npos) << rows[1];
}

// Here the rows are painted and not held in a list box, so the texts come from the window surface.
// One finished and three running competitors give four texts, with the finished one first.
TEST_F(FollowWindowsTest, ClassWindowPaintsEveryCompetitorAndMarksTheNewest) {
  Finish(0, H(9, 50 + 5, 0));
  Command(CmdClassFollow, men);
  const Hwnd window = ClassWindow(men);
  ASSERT_TRUE(IsWindow(window));
  PumpMessages();
  EXPECT_EQ(GetWindowText(window), "1: H21    " + TrimmedField(ClassAt(men).name.data(), 35));
  std::vector<std::string> texts = Painted(window);
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_NE(texts[0].find("   1    11 Kilpailija 11"), std::string::npos) << texts[0];
  for (size_t i = 1; i < 4; ++i) EXPECT_NE(texts[i].find(" ----"), std::string::npos) << texts[i];

  // A stored finish tells the window who is newest.
  Finish(1, H(9, 50 + 4, 0));
  PumpMessages();
  EXPECT_EQ(FollowWindows().classStates[static_cast<size_t>(men)].newest, 1);
  // Read without calling Painted, so the repaint has to come from the stored finish itself once
  // the messages are pumped. Bib 12 with 4.00 now leads bib 11 with 5.00 and carries the colour
  // for the newest.
  const auto& drawn = GetWindowSurface(window).Texts();
  ASSERT_FALSE(drawn.empty());
  EXPECT_NE(drawn[0].text.find("Kilpailija 12"), std::string::npos);
  EXPECT_EQ(drawn[0].textColour, ClassAt(men).followColours[kFollowNewest]);

  // Scrolled one row down the leader is hidden.
  const int rowHeight = FollowWindows().classStates[static_cast<size_t>(men)].rowHeight;
  // WM_SIZE carries the client width in the low word of lParam and the height in the high word.
  // Room for two of the four rows leaves something to scroll, so one line down makes firstRow 1.
  SendMessage(window, WM_SIZE, 0, static_cast<LParam>(MakeWParam(400, static_cast<uint32_t>(2 * rowHeight))));
  SendMessage(window, WM_VSCROLL, SB_LINEDOWN, 0);
  EXPECT_EQ(FollowWindows().classStates[static_cast<size_t>(men)].firstRow, 1) << rowHeight;
  texts = Painted(window);
  // Three texts, not two: the rows from firstRow to the last are drawn, also past the two-row
  // height given above.
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_NE(texts[0].find("Kilpailija 11"), std::string::npos);

  // A class past the last does nothing; the high word 3 only closes. (Without a class the
  // command is the menu item that moves empty classes last: see the menu commands.)
  Command(CmdClassFollow, 9);
  Command(CmdClassFollow, men, 3);
  EXPECT_FALSE(IsWindow(window));
  Command(CmdClassFollow, men, 3);
  EXPECT_EQ(ClassAt(men).followWindow, 0u);
}

// Three equal results of 5.00 are stored in the order 2, 0, 1 and must be listed as 0, 1, 2. The
// order of storing must not show, or equal rows could change places between refreshes.
TEST_F(FollowWindowsTest, ClassWindowTiesAreListedInIndexOrder) {
  Finish(2, H(9, 50 + 5, 0));
  Finish(0, H(9, 50 + 5, 0));
  Finish(1, H(9, 50 + 5, 0));
  Command(CmdClassFollow, men);
  const std::vector<std::string> texts = Painted(ClassWindow(men));
  ASSERT_GE(texts.size(), 3u);
  EXPECT_NE(texts[0].find("Kilpailija 11"), std::string::npos);
  EXPECT_NE(texts[1].find("Kilpailija 12"), std::string::npos);
  EXPECT_NE(texts[2].find("Kilpailija 13"), std::string::npos);
}

// The refresh rate is kept in word0 of the event header, and the timer id is the base plus the
// class number, so windows of different classes do not share a timer. Going faster than one second
// stops the timer; going slower again restarts it and leaves word0 at 5.
TEST_F(FollowWindowsTest, ClassWindowRateMenuAndMovingToTheNextClass) {
  Event().Header().word0 = 1;
  Command(CmdClassFollow, women);
  const Hwnd window = ClassWindow(women);
  const uint32_t timer = kClassFollowTimerBase + static_cast<uint32_t>(women);
  EXPECT_TRUE(TimerActive(window, timer));
  SendMessage(window, WM_COMMAND, 40064, 0);  // "Tihennä" at one second
  EXPECT_FALSE(TimerActive(window, timer));
  EXPECT_EQ(GetMenuString(GetMenu(window), 40064, MF_BYCOMMAND), "Tihenn\xe4 (2) p\xe4ivityst\xe4");
  SendMessage(window, WM_COMMAND, 40065, 0);  // "Harvenna"
  EXPECT_TRUE(TimerActive(window, timer));
  EXPECT_EQ(Event().Header().word0, 5u);

  // The women's class is the last, so the next one wraps round to the first. The old window is
  // gone and the men's window is open in its place.
  SendMessage(window, WM_COMMAND, 40113, 0);  // "Seuraavaan" from the last class
  PumpMessages();
  EXPECT_FALSE(IsWindow(window));
  EXPECT_TRUE(IsWindow(ClassWindow(men)));
}

TEST_F(FollowWindowsTest, FollowRowsTable) {
  Finish(0, H(9, 50 + 5, 0));
  ComputeClassPlacings(0);
  // The lambdas capture nothing, which lets them convert to the plain function pointer in make; a
  // row that needs a local variable or the fixture would not compile.
  struct Case {
    const char* what;
    std::string (*make)();
    const char* expected;
  } cases[] = {
      {"a placed result against the best", [] { std::string t; FormatFollowLine(0, t, H(0, 6, 0), 0, 2, H(0, 5, 0), 0); return t; },
       "    6.00,0 1.00,0    2    11 Kilpailija 11, Seura"},
      {"a runner behind everybody", [] { std::string t; FormatFollowLine(0, t, H(0, 6, 0), -100, 0, 0, 0); return t; },
       "    6.00,0 Viim. <----   11 Kilpailija 11, Seura"},
      {"finished in the class window", [] { std::string t; FormatClassFollowLine(7, 0, t, H(0, 5, 0), 0, 1, 0); return t; },
       "    5.00,0  0.00,0    1    11 Kilpailija 11, Seura"},
      {"running in the class window", [] { std::string t; FormatClassFollowLine(15, 0, t, H(0, 7, 0), H(0, 2, 0), 0, 0); return t; },
       "    7.00,0  2.00,0 ----    11 Kilpailija 11, Seura"},
      {"competitor follow row", [] { std::string t; FormatCompetitorFollowLine(0, t, H(0, 7, 0), 0, H(0, 5, 0), 0); return t; },
       "    7.00    2.00 ----   11 Kilpailija 11, Seura"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.make(), c.expected) << c.what;
}

// The flag is set after both finishes, so bib 12 still has its better 4.00 stored and the searches
// themselves have to pass over it. That is why the best is 5.00 at index 0.
TEST_F(FollowWindowsTest, SearchesSkipCompetitorsOutOfTheResults) {
  Finish(0, H(9, 50 + 5, 0));
  Finish(1, H(9, 50 + 4, 0));
  CompetitorAt(1).flags |= kFlagOutOfResults;
  int index;
  EXPECT_EQ(FindBestResultInClass(men, &index, 0), H(0, 5, 0));
  EXPECT_EQ(index, 0);
  // With the clock the runners compete: all started at 9.50, 10 minutes ago.
  EXPECT_EQ(FindBestResultInClass(men, &index, H(9, 50 + 3, 0)), H(0, 3, 0));
  TimeValue value;
  int rank;
  // At 10.00 the indexes 2 and 3 have both run 10 minutes, and the lower index is returned. The
  // rank is 0 because that competitor is still running and has no placing.
  EXPECT_EQ(FindNextByResult(H(0, 5, 0), men, 1, H(9, 50 + 10, 0), &value, &rank), 2);
  EXPECT_EQ(value, H(0, 10, 0));
  EXPECT_EQ(rank, 0);
}

}  // namespace
}  // namespace tikora
