/*
 * Drives the split standings, leg standings and split print dialogs with scripted clicks, and
 * checks their rows, pages and printed lists. A test registers its script under the dialog's
 * caption first and then calls the opening function, during which the script runs. The script
 * copies what it needs into captured variables, because the cells can only be read while the
 * window is up, and many checks follow after the call returns. The windows keep their state in
 * global objects, so the fixture resets these around each test. Times are in hundredths of a
 * second: 45000 is 7.30,0.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "core/event_data.h"
#include "core/point_nodes.h"
#include "services/class_selection.h"
#include "services/status_bar.h"
#include "platform/window/controls.h"
#include "platform/window/headless.h"
#include "platform/window/input_state.h"
#include "platform/window/list_view.h"
#include "results/html_pages.h"
#include "results/placings.h"
#include "results/relay_lists.h"
#include "results/result_rows.h"
#include "results/situation/competitor_list_view.h"
#include "results/situation/leg_standings.h"
#include "results/situation/situation_templates.h"
#include "results/situation/split_situation.h"
#include "results/tests/html_check.h"
#include "results/tests/list_competition.h"
#include "results/tests/results_fixture.h"

namespace tikora::testing {
namespace {

using namespace platform;

class StandingsTest : public ResultsTest {
 protected:
  // The base fixture goes first. The window states and the class selection are global, so
  // leftovers from an earlier test would otherwise show here. The competition is built last, on
  // cleared state.
  void SetUp() override {
    ResultsTest::SetUp();
    CompetitorListView().Reset();
    SplitSituation().Reset();
    LegStandings().Reset();
    CurrentSelection().Reset();
    competition.Build();
  }
  // Clears the window states before the base class takes down the rest. The class selection is not
  // cleared here; the next SetUp does that.
  void TearDown() override {
    SplitSituation().Reset();
    LegStandings().Reset();
    CompetitorListView().Reset();
    ResultsTest::TearDown();
  }
  // Takes the index of a competitor record, not a bib number: relay callers pass Team(31), not 31.
  // The row is looked up anew at each call, so the result stays right after a sort has moved the
  // rows. Cells come back with any padding they have.
  static std::vector<std::string> Row(Hwnd list, int competitor) {
    std::vector<std::string> cells;
    int row = FindListViewBib(competitor, list);
    for (int c = 0; c < ListViewColumnCount(list); ++c) cells.push_back(ListViewGetItemText(list, row, c));
    return cells;
  }
  // Formats an expected time with the program's own formatter and default precision, so the
  // expectations follow that setting. Leading blanks are cut off. The text must hold something
  // other than blanks, since substr throws when the search finds nothing.
  static std::string Time(TimeValue t) {
    char text[kTimeTextSize];
    FormatTime(text, t, Clock().defaultPrecision);
    std::string s = text;
    return s.substr(s.find_first_not_of(' '));
  }
  // The team record of a relay team by its bib.
  int Team(int bib) const {
    // A team and its runners share a bib, so the bib alone is not enough: leg 0 marks the team's
    // own record and the runners have legs from 1 up. The result is -1 when there is no such team.
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      if (CompetitorAt(i).classIndex == competition.relay && CompetitorAt(i).bib == bib && CompetitorAt(i).leg == 0)
        return i;
    return -1;
  }
  static std::vector<std::string> Headings(Hwnd list) {
    std::vector<std::string> texts;
    for (int c = 0; c < ListViewColumnCount(list); ++c) texts.push_back(ListViewGetColumnHeading(list, c));
    return texts;
  }
  ListCompetition competition;
};

TEST_F(StandingsTest, SplitWindowShowsEverySplitAndDifferencesToTheClickedCompetitor) {
  CurrentSelection().cls = competition.h21;
  std::vector<std::string> headings, second, secondDiff, names;
  ScriptDialog("SARJATILANNE", [&](Hwnd dialog) {
    Hwnd list = SplitSituation().listView;
    headings = Headings(list);
    // Competitor 1: splits 0.60.00 and 1.21.00 after the start; with differences on but
    // no reference the elapsed times show.
    second = Row(list, 1);
    // Clicking record 0 makes it the reference for the differences. Row 1 is read before and after
    // the click, so the same two cells are seen first as elapsed times and then as differences.
    ASSERT_TRUE(UserClickRow(list, FindListViewBib(0, list)));
    secondDiff = Row(list, 1);
    std::vector<std::string> own = Row(list, 0);
    EXPECT_EQ(own[2], own[3]);  // zero in every column where the reference has a time
    // Sorting by the first split: a strict order, equal values by bib.
    ASSERT_TRUE(UserClickColumn(list, 2));
    ASSERT_TRUE(UserClickColumn(list, 2));
    for (int r = 0; r < ListViewGetItemCount(list); ++r) names.push_back(ListViewGetItemText(list, r, 0));
    UserClick(GetDlgItem(dialog, kSituationDone));
  });
  EXPECT_EQ(OpenSplitStandingDialog(0), 1);
  // A failed ASSERT inside the script leaves only the script, and the test goes on from here. The
  // sizes are therefore checked before the vectors are indexed.
  ASSERT_EQ(headings.size(), 4u);
  EXPECT_EQ(headings[0], "Nro");
  EXPECT_EQ(headings[2].find("3.3"), headings[2].find_first_not_of(' '));
  ASSERT_EQ(second.size(), 4u);
  EXPECT_EQ(second[2], Time(61000));
  EXPECT_EQ(second[3], Time(120000));
  // The reference has 60000 at 3.3 km and 121000 at 6.6 km: 61000 - 60000 = 1000 and 120000 -
  // 121000 = -1000. A positive difference means behind the reference.
  EXPECT_EQ(secondDiff[2], Time(1000));   // 10 s behind Virtanen at 3.3 km
  EXPECT_EQ(secondDiff[3], Time(-1000));  // and 10 s ahead at 6.6 km
  // No DNS rows; descending by the first split.
  EXPECT_EQ(std::find(names.begin(), names.end(), "9 *"), names.end());
}

TEST_F(StandingsTest, SplitSortingIsAStrictOrderWithTiesByBibInTheActiveDirection) {
  CurrentSelection().cls = competition.h21;
  std::vector<std::string> up, down;
  ScriptDialog("SARJATILANNE", [&](Hwnd dialog) {
    Hwnd list = SplitSituation().listView;
    // Reads the first column from top to bottom. The labels are bibs, some with a star after them,
    // and the expected lists must include the star.
    auto labels = [list] {
      std::vector<std::string> l;
      for (int r = 0; r < ListViewGetItemCount(list); ++r) l.push_back(ListViewGetItemText(list, r, 0));
      return l;
    };
    ASSERT_TRUE(UserClickColumn(list, 2));
    up = labels();
    ASSERT_TRUE(UserClickColumn(list, 2));
    down = labels();
    UserClick(GetDlgItem(dialog, kSituationDone));
  });
  OpenSplitStandingDialog(0);
  // Without a time at 3.3 km the value is 0: those come first, by bib.
  EXPECT_EQ(up, (std::vector<std::string>{"4", "5", "6 *", "7 *", "8 *", "10", "1", "2", "3", "11"}));
  // The exact reverse of the ascending list: ties turn round with the direction too, so the rows
  // without a time run from 10 down to 4.
  EXPECT_EQ(down, (std::vector<std::string>{"11", "3", "2", "1", "10", "8 *", "7 *", "6 *", "5", "4"}));
}

TEST_F(StandingsTest, SplitWindowOfARelayShowsTheLegEnds) {
  CurrentSelection().cls = competition.relay;
  std::vector<std::string> whole, broken;
  int columns = 0;
  // The fixture's legs run in the 15 km relay class itself: 45 km of legs.
  ScriptMessageBox("Osuuspituuksissa heittoa", "Varmista", IDOK);
  ScriptDialog("SARJATILANNE", [&](Hwnd dialog) {
    Hwnd list = SplitSituation().listView;
    columns = ListViewColumnCount(list);
    whole = Row(list, Team(31));
    broken = Row(list, Team(32));
    UserClick(GetDlgItem(dialog, kSituationDone));
  });
  OpenSplitStandingDialog(0);
  // Number and name, then one column for the end of each of the three legs.
  EXPECT_EQ(columns, 2 + 3);
  // The times add up along the relay: 7.30,0 after the first leg, 15.10,0 after the second and
  // 22.35,0 after the third.
  EXPECT_EQ(whole[2], Time(45000));
  EXPECT_EQ(whole[3], Time(91000));
  EXPECT_EQ(whole[4], Time(135500));
  EXPECT_EQ(broken[2], Time(45500));
  EXPECT_EQ(broken[3], "");  // the second leg has not finished
}

// Legs whose distances do not add up to the relay's are told once when the window shows
// the class, not at each refresh; legs that add up are not.
TEST_F(StandingsTest, SplitWindowTellsLegDistancesThatDoNotAddUp) {
  // The legs run in a 5 km leg class: 15 km add up, 16 km do not, and a relay without
  // a distance of its own has nothing to check against.
  const int legClass = AddClass("V3-O");
  ClassAt(legClass).distance = 5.0f;
  // Moves only the runners to the leg class. The team records, with leg 0, stay in the relay
  // class, whose distance is the one checked against the sum of 3 x 5 km.
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (CompetitorAt(i).classIndex == competition.relay && CompetitorAt(i).leg > 0)
      CompetitorAt(i).classIndex = static_cast<int16_t>(legClass);
  struct Case {
    float relayKm;
    size_t boxes;
  } cases[] = {{15.0f, 0}, {16.0f, 1}, {0.0f, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relayKm);
    ClassAt(competition.relay).distance = c.relayKm;
    CurrentSelection().cls = competition.relay;
    // The list of shown boxes keeps growing over the cases, so each case counts only what it adds.
    const size_t before = ShownMessageBoxes().size();
    if (c.boxes) ScriptMessageBox("Osuuspituuksissa heittoa", "Varmista", IDOK);
    ScriptDialog("SARJATILANNE", [&](Hwnd dialog) {
      // The refresh is what would bring a second box if the check ran each time; with 16 km the
      // count must still be 1.
      UserClick(GetDlgItem(dialog, kSituationRenew));
      UserClick(GetDlgItem(dialog, kSituationDone));
    });
    OpenSplitStandingDialog(0);
    EXPECT_EQ(ShownMessageBoxes().size() - before, c.boxes);
  }
}

TEST_F(StandingsTest, ALaterLegRunnerFirstGetsTheExchangeColumn) {
  // Replaces the event built in SetUp, so the indexes kept in the competition member do not apply
  // in this test.
  Event().Reset(64, 11);
  int relay = AddClass("V2");
  ClassAt(relay).legs = 2;
  int second = AddClass("V2-2");
  SetClassPointNode(second, 2.5f, 0, 'V', 'V', 'G');
  int team = AddCompetitor(relay, 7);
  int first = AddCompetitor(relay, 7);
  int runner = AddCompetitor(second, 7);
  // The team, its first runner and the second-leg runner get the same bib and the same team word,
  // though the second-leg runner is in a class of its own. The expected times below need the first
  // runner's start, which has to be found across the two classes.
  CompetitorAt(team).teamWord = CompetitorAt(first).teamWord = CompetitorAt(runner).teamWord = 5 << 3;
  CompetitorAt(first).leg = 1;
  CompetitorAt(runner).leg = 2;
  CompetitorAt(first).startTime = kTen;
  CompetitorAt(runner).startTime = kTen + 60000;
  // The split is stored as a time of day: 15 minutes after the first leg's start, and only 5
  // minutes after this runner's own.
  SetPointNode(true, runner, 2.5f, static_cast<uint32_t>(kTen + 90000), 'V');
  CurrentSelection().cls = second;
  std::vector<std::string> cells;
  ScriptDialog("SARJATILANNE", [&](Hwnd dialog) {
    cells = Row(SplitSituation().listView, runner);
    UserClick(GetDlgItem(dialog, kSituationDone));
  });
  OpenSplitStandingDialog(0);
  ASSERT_EQ(cells.size(), 4u);    // number, name, the exchange, the split
  // Both columns count from the first runner's start at kTen: the exchange is 60000 and the split
  // 90000. Counted from the runner's own start the split would be 30000.
  EXPECT_EQ(cells[2], Time(60000));  // own start after the first leg's start
  EXPECT_EQ(cells[3], Time(90000));  // the split from the team's start
}

TEST_F(StandingsTest, SplitComparisonDoesNotDependOnTheOrderOfItsArguments) {
  Event().Reset(64, 11);
  int relay = AddClass("V2");
  ClassAt(relay).legs = 2;
  int second = AddClass("V2-2");
  SetClassPointNode(second, 2.5f, 0, 'V', 'V', 'G');
  int team = AddCompetitor(relay, 7);
  int first = AddCompetitor(relay, 7);
  int runner = AddCompetitor(second, 7);
  int alone = AddCompetitor(second, 8);
  int other = AddCompetitor(second, 9);
  CompetitorAt(team).teamWord = CompetitorAt(first).teamWord = CompetitorAt(runner).teamWord = 5 << 3;
  CompetitorAt(first).leg = 1;
  CompetitorAt(runner).leg = 2;
  CompetitorAt(first).startTime = CompetitorAt(alone).startTime = CompetitorAt(other).startTime = kTen;
  // The numbers are chosen so that the starting point matters. From the team's start the runner
  // has 90000, behind the 70000 of the competitor with bib 8; from the own start it would be
  // 30000, ahead of 70000 and level with bib 9.
  CompetitorAt(runner).startTime = kTen + 60000;
  SetPointNode(true, runner, 2.5f, static_cast<uint32_t>(kTen + 90000), 'V');
  SetPointNode(true, alone, 2.5f, static_cast<uint32_t>(kTen + 70000), 'V');
  SetPointNode(true, other, 2.5f, static_cast<uint32_t>(kTen + 30000), 'V');
  CurrentSelection().cls = second;
  ScriptDialog("SARJATILANNE", [&](Hwnd dialog) {
    const int rows[] = {runner, alone, other};
    // The comparisons run while the window is open, over the columns it has for this class. They
    // take record indexes, not row numbers.
    for (int column = 0; column < ListViewColumnCount(SplitSituation().listView); ++column)
      for (int a : rows) {
        for (int b : rows) {
          if (a == b) continue;
          // Swapping the arguments must swap the sign. A comparison that measured its two
          // arguments from different starts would fail here, and a sort needs this rule to give a
          // defined order.
          EXPECT_EQ(CompareSplitStatusRows(a, b, column) > 0, CompareSplitStatusRows(b, a, column) < 0)
              << column << ": " << a << " " << b;
        }
      }
    UserClick(GetDlgItem(dialog, kSituationDone));
  });
  OpenSplitStandingDialog(0);
}

TEST_F(StandingsTest, LegWindowShowsTheStandingsAfterEveryLegAndWritesTheirPages) {
  CurrentSelection().cls = competition.relay;
  std::vector<std::vector<std::string>> legRows;
  std::vector<std::string> fileNames;
  std::vector<std::string> pages;
  ScriptDialog("OSUUDET", [&](Hwnd dialog) {
    Hwnd list = LegStandings().listView;
    ASSERT_EQ(ListViewGetItemCount(list), 3);  // one row per team
    // The window opens at leg 1, and the scroll at the end of each round moves it one leg on. The
    // scroll in the third round asks for a leg past the last one.
    for (int leg = 1; leg <= 3; ++leg) {
      legRows.push_back(Row(list, Team(31)));  // Lahden Hiihtoseura 1
      legRows.push_back(Row(list, Team(32)));  // without a second-leg result
      fileNames.push_back(GetDlgItemText(dialog, kLegFileName));
      ASSERT_TRUE(UserClickRow(list, FindListViewBib(Team(31), list)));
      ASSERT_TRUE(UserClick(GetDlgItem(dialog, kLegWeb)));
      // Reads the page under the name the window itself proposes for the leg; the script never
      // sets one.
      pages.push_back(ReadFile(GetDlgItemText(dialog, kLegFileName)));
      SendMessage(dialog, WM_HSCROLL, SB_LINEDOWN, 0);
    }
    // Beyond the last leg it stays at the last.
    EXPECT_EQ(LegStandings().legShown, 3);
    UserClick(GetDlgItem(dialog, kLegDone));
  });
  // Set before the window opens, since the script writes its pages under the names the window
  // proposes.
  Setting("Tulostus", "WWWKansio", dir_.path().string());
  EXPECT_EQ(OpenLegStandings(0), 1);
  // Two rows for each leg, team 31 first: leg n has team 31 at index 2(n - 1) and team 32 right
  // after it.
  ASSERT_EQ(legRows.size(), 6u);
  // Leg 1: Aho's 7.30,0, best team time so Ero zero; Berg's team 5 s behind.
  EXPECT_EQ(legRows[0][3], "Aho Antti");
  EXPECT_NE(legRows[0][4].find("7.30,0"), std::string::npos);
  // The last column holds the runner's own leg time with its placing. The padding is skipped and
  // exactly the 11 characters of the expected text are compared, so whatever follows them does not
  // matter.
  EXPECT_EQ(legRows[0][6].substr(legRows[0][6].find_first_not_of(' '), 11), "7.30,0 (2.)");  // among the legs of its class
  EXPECT_NE(legRows[1][5].find("-"), std::string::npos);
  // Leg 2: the team without a second leg has no team time.
  EXPECT_EQ(legRows[3][3], "Blom Benny");
  // The runner is still named on the leg, but the time after the leg stays empty, not zero, when a
  // result is missing.
  EXPECT_EQ(legRows[3][4], "");
  EXPECT_NE(legRows[2][4].find("15.10,0"), std::string::npos);
  // Leg 3: the whole relay.
  EXPECT_EQ(legRows[4][3], "Anttila Aki");
  EXPECT_NE(legRows[4][4].find("22.35,0"), std::string::npos);
  for (int leg = 1; leg <= 3; ++leg) {
    EXPECT_NE(fileNames[static_cast<size_t>(leg - 1)].find("osuus_" + std::to_string(leg) + ".htm"), std::string::npos);
    const std::string& page = pages[static_cast<size_t>(leg - 1)];
    EXPECT_NE(page.find("<PRE>"), std::string::npos) << leg;
    EXPECT_NE(page.find("Osuus " + std::to_string(leg) + "  V3"), std::string::npos) << leg;
    EXPECT_NE(page.find("Lahden Hiihtoseura 1"), std::string::npos) << leg;
  }
}

TEST_F(StandingsTest, LegWindowSortsTeamsWithoutATimeFirstAndKeepsTheLegInRange) {
  int fitness = competition.Class("KUNTO", "Kuntohiihto", 5, 'V');
  ClassAt(fitness).flags[0] |= kKindFitness << 3;
  int walker = competition.Add(fitness, 61, "Kuntoilija Kalle", "Kuntoseura", 0, 0);
  CurrentSelection().cls = competition.relay;
  std::vector<std::string> walkerRow, byTime;
  std::vector<int> legs;
  ScriptDialog("OSUUDET", [&](Hwnd dialog) {
    Hwnd list = LegStandings().listView;
    // The class boxes are numbered from a base by class index. Ticking this one adds the fitness
    // class to the relay already shown: three teams and one walker make four rows.
    ASSERT_TRUE(UserClick(GetDlgItem(dialog, kClassBoxBase + fitness)));
    ASSERT_EQ(ListViewGetItemCount(list), 4);
    // A thumb message carries the scroll code in the low word and the position in the high word;
    // the position is the leg number itself, so this jumps straight to leg 2.
    SendMessage(dialog, WM_HSCROLL, MakeWParam(SB_THUMBPOSITION, 2), 0);
    legs.push_back(LegStandings().legShown);
    walkerRow = Row(list, walker);
    ASSERT_TRUE(UserClickColumn(list, 4));
    for (int r = 0; r < ListViewGetItemCount(list); ++r) byTime.push_back(ListViewGetItemText(list, r, 0));
    // Three steps up from leg 2 would pass below the first leg; the shown leg must stop at 1.
    for (int k = 0; k < 3; ++k) SendMessage(dialog, WM_HSCROLL, SB_LINEUP, 0);
    legs.push_back(LegStandings().legShown);
    // Two pages down from leg 1 must end at 3, the last leg, and the proposed file name must
    // follow.
    SendMessage(dialog, WM_HSCROLL, SB_PAGEDOWN, 0);
    SendMessage(dialog, WM_HSCROLL, SB_PAGEDOWN, 0);
    legs.push_back(LegStandings().legShown);
    EXPECT_NE(GetDlgItemText(dialog, kLegFileName).find("osuus_3.htm"), std::string::npos);
    UserClick(GetDlgItem(dialog, kLegDone));
  });
  OpenLegStandings(0);
  EXPECT_EQ(legs, (std::vector<int>{2, 1, 3}));
  ASSERT_EQ(walkerRow.size(), 7u);
  EXPECT_EQ(walkerRow[3], "Kuntoilija Kalle");  // a class with fewer legs shows its own name
  EXPECT_EQ(walkerRow[4], "");
  EXPECT_EQ(walkerRow[6], "");
  // No time after leg 2 first (by start time), then the teams by their time.
  EXPECT_EQ(byTime, (std::vector<std::string>{"61", "32", "31", "33"}));
}

TEST_F(StandingsTest, LegSlipIsTheLegResultList) {
  CurrentSelection().cls = competition.relay;
  std::string path = UseTextFile("leg.txt");
  ScriptDialog("OSUUDET", [&](Hwnd dialog) {
    // Moves on to leg 2 before printing, to match the leg number given to the direct call below.
    SendMessage(dialog, WM_HSCROLL, SB_LINEDOWN, 0);
    ASSERT_TRUE(UserClickRow(LegStandings().listView, 0));
    ASSERT_TRUE(UserClick(GetDlgItem(dialog, kLegPrint)));
    UserClick(GetDlgItem(dialog, kLegDone));
  });
  OpenLegStandings(0);
  const std::string slip = CloseTextFile(path);

  path = UseTextFile("direct.txt");
  // The direct call takes record indexes, and the list must end with kEndOfOrder.
  std::vector<uint16_t> teams{static_cast<uint16_t>(Team(31)), static_cast<uint16_t>(Team(32)),
                              static_cast<uint16_t>(Team(33)), kEndOfOrder};
  PrintLegResults(competition.relay, teams, 2);
  // The page end and the print end belong to the output being compared; without them the direct
  // text could not match what the window's print leaves in its file.
  EndPrintPage(0);
  PrintLine(kPrintEnd);
  const std::string direct = CloseTextFile(path);
  // Checked apart from the comparison, since two empty outputs would also be equal.
  EXPECT_NE(slip.find("Osuus 2  V3"), std::string::npos);
  EXPECT_EQ(slip, direct);
}

TEST_F(StandingsTest, SplitPrintsWriteTheIntervalPage) {
  std::string status;
  const std::string page = dir_.File("valiajat.htm");
  ScriptDialog("VALIAIKATULOSTEET", [&](Hwnd dialog) {
    Hwnd from = GetDlgItem(dialog, kSplitPrintFrom);
    ASSERT_EQ(ComboGetCount(from), 3);  // 0.0, 3.3 and 6.6 km
    ASSERT_TRUE(UserSelectItem(from, 1));
    SetDlgItemText(dialog, kSplitPrintFileName, page);
    ASSERT_TRUE(UserClick(GetDlgItem(dialog, kSplitPrintHtml)));
    status = GetDlgItemText(dialog, kSplitPrintStatus);
    UserClick(GetDlgItem(dialog, kSplitPrintBack));
  });
  OpenSplitPrintsDialog(0, competition.h21);
  // With no end point chosen the upper limit stays at 99999 km, which the page heading calls the
  // finish. The status text is in Latin-1, with one byte for the a with dots, while the page is in
  // UTF-8 with two.
  EXPECT_EQ(status, "V\xe4lin 3.300 - 99999.000 tulostus 3 kilpailijalla");
  std::string html = ReadFile(page);
  EXPECT_NE(html.find("<HR>"), std::string::npos);
  EXPECT_NE(html.find("<PRE>"), std::string::npos);
  EXPECT_NE(html.find("V\xc3\xa4li 3.3 - Maali"), std::string::npos);
  testing::ExpectSoundPages({page}, {"V\xc3\xa4li 3.3 - Maali"});
}

// A page that cannot be made is told, and nothing is left behind.
TEST_F(StandingsTest, SplitPrintsTellAPageThatCannotBeMade) {
  // Neither of the two folders in this path exists, so the file cannot be opened.
  const std::string bad = dir_.File("no/such/valiajat.htm");
  ScriptMessageBox("Tiedostoa " + bad + " ei voi kirjoittaa", "HTML-tuloste", IDOK);
  ScriptDialog("VALIAIKATULOSTEET", [&](Hwnd dialog) {
    ASSERT_TRUE(UserSelectItem(GetDlgItem(dialog, kSplitPrintFrom), 1));
    SetDlgItemText(dialog, kSplitPrintFileName, bad);
    ASSERT_TRUE(UserClick(GetDlgItem(dialog, kSplitPrintHtml)));
    UserClick(GetDlgItem(dialog, kSplitPrintBack));
  });
  OpenSplitPrintsDialog(0, competition.h21);
  ASSERT_EQ(ShownMessageBoxes().size(), 1u);
  EXPECT_EQ(ShownMessageBoxes().back().caption, "HTML-tuloste");
  // Looks for the outermost folder, so a folder made on the way to the failed write would be
  // noticed too.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("no")));
}

// In frame mode the page is a frame set, its "_o" top frame with the class index and its
// "_t" frame with the results: all three written, and no box about a write that did not fail.
TEST_F(StandingsTest, SplitPrintsInFrameModeWriteTheTrio) {
  Setting("Tulostus", "HTMLKehys", "1");
  ListSettings().htmlOptions |= kHtmlFrames;
  const std::string page = dir_.File("valiajat.htm");
  ScriptDialog("VALIAIKATULOSTEET", [&](Hwnd dialog) {
    ASSERT_TRUE(UserSelectItem(GetDlgItem(dialog, kSplitPrintFrom), 1));
    SetDlgItemText(dialog, kSplitPrintFileName, page);
    ListSettings().htmlOptions |= kHtmlFrames;
    ASSERT_TRUE(UserClick(GetDlgItem(dialog, kSplitPrintHtml)));
    UserClick(GetDlgItem(dialog, kSplitPrintBack));
  });
  OpenSplitPrintsDialog(0, competition.h21);
  EXPECT_TRUE(ShownMessageBoxes().empty());
  EXPECT_NE(ReadFile(page).find("<FRAMESET"), std::string::npos);
  const std::string top = ReadFile(dir_.File("valiajat_o.htm"));
  const std::string tables = ReadFile(dir_.File("valiajat_t.htm"));
  // The class index in the top frame must link into the results frame, to the place named after
  // the class.
  EXPECT_NE(top.find("valiajat_t.htm#H21"), std::string::npos) << top;
  EXPECT_NE(tables.find("V\xc3\xa4li 3.3 - Maali"), std::string::npos) << tables;
  // The closing tag shows that the results frame was written to its end.
  EXPECT_NE(tables.find("</HTML>"), std::string::npos);
}

TEST_F(StandingsTest, TheLegPageInFrameModeIsWrittenAndAFailedWriteTold) {
  CurrentSelection().cls = competition.relay;
  std::string top, tables;
  ScriptDialog("OSUUDET", [&](Hwnd dialog) {
    Hwnd list = LegStandings().listView;
    ASSERT_TRUE(UserClickRow(list, FindListViewBib(Team(31), list)));
    ListSettings().htmlOptions |= kHtmlFrames;
    SetDlgItemText(dialog, kLegFileName, dir_.File("osuus.htm"));
    ASSERT_TRUE(UserClick(GetDlgItem(dialog, kLegWeb)));
    // Reads the two frames while the script still runs; the next page written here has another
    // name and does not touch them.
    top = ReadFile(dir_.File("osuus_o.htm"));
    tables = ReadFile(dir_.File("osuus_t.htm"));
    // A page that cannot take the place of what is there (a folder of that name).
    ListSettings().htmlOptions &= static_cast<uint16_t>(~kHtmlFrames);
    const std::string blocked = dir_.File("varattu.htm");
    // The folder gets a subfolder because an empty folder could be removed like a file, while one
    // with something in it cannot.
    std::filesystem::create_directories(blocked + "/sisalla");
    SetDlgItemText(dialog, kLegFileName, blocked);
    ScriptMessageBox("", blocked, IDOK);
    ASSERT_TRUE(UserClick(GetDlgItem(dialog, kLegWeb)));
    UserClick(GetDlgItem(dialog, kLegDone));
  });
  OpenLegStandings(0);
  EXPECT_NE(ReadFile(dir_.File("osuus.htm")).find("<FRAMESET"), std::string::npos);
  // The top frame holds the page's heading; the rows are in the frame below it.
  EXPECT_EQ(top.find("Lahden Hiihtoseura 1"), std::string::npos) << top;
  EXPECT_NE(tables.find("Lahden Hiihtoseura 1"), std::string::npos) << tables;
  testing::ExpectSoundPages({dir_.File("osuus.htm"), dir_.File("osuus_o.htm"), dir_.File("osuus_t.htm")},
                            {"Lahden Hiihtoseura 1"});
}

TEST_F(StandingsTest, SplitPrintsPrintTheIntervalList) {
  std::string path = UseTextFile("interval.txt");
  ScriptDialog("VALIAIKATULOSTEET", [&](Hwnd dialog) {
    ASSERT_TRUE(UserSelectItem(GetDlgItem(dialog, kSplitPrintFrom), 1));
    Hwnd to = GetDlgItem(dialog, kSplitPrintTo);
    // The two boxes do not start at the same point: item 1 is 3.3 km in the first box and 6.6 km
    // in this one.
    ASSERT_TRUE(UserSelectItem(to, 1));  // 6.6 km
    ASSERT_TRUE(UserClick(GetDlgItem(dialog, kSplitPrintNormal)));
    // Two competitors here, against three when the interval from 3.3 km runs to the finish.
    EXPECT_EQ(GetDlgItemText(dialog, kSplitPrintStatus), "V\xe4lin   3.30 -   6.60 tulostus 2 kilpailijalla");
    UserClick(GetDlgItem(dialog, kSplitPrintBack));
  });
  OpenSplitPrintsDialog(0, competition.h21);
  const std::string printed = CloseTextFile(path);
  path = UseTextFile("direct.txt");
  // Prints the same interval without the window, and the two texts must be equal to the last
  // character. The heading check at the end rules out two empty outputs.
  PrintIntervalResults(-1, competition.h21, 3.3f, 6.6f);
  EndPrintPage(0);
  PrintLine(kPrintEnd);
  EXPECT_EQ(printed, CloseTextFile(path));
  EXPECT_NE(printed.find("V\xe4li 3.3 - 6.6 km"), std::string::npos);
}

}  // namespace
}  // namespace tikora::testing
