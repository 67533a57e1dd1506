// Printers beside the main lists: the team composition list, one relay leg's results, the
// lap, control, compact split and sub-competition detail rows, the start list by slots and
// the club heading of the registered list.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/event_data.h"
#include "core/point_nodes.h"
#include "results/list_line.h"
#include "results/list_settings.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/relay_lists.h"
#include "results/relay_rows.h"
#include "results/result_rows.h"
#include "results/start_lists.h"
#include "results/team_results.h"
#include "results/tests/list_competition.h"
#include "results/tests/printed_lines.h"
#include "results/tests/results_fixture.h"

namespace tikora {
namespace {

using testing::kTen;
using testing::ListCompetition;
using testing::PrintedLines;

class MorePrintersTest : public testing::ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    LoadListSettings();
  }
  std::vector<uint16_t> Order(int cls, int placing, int code) {
    std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
    CollectClassOrder(cls, order, placing, code);
    return order;
  }
  std::vector<std::string> Printed(const std::function<void()>& print) {
    return PrintedLines(PrintToTextFile(print));
  }
  // Rows printed on a page already open, so that no page heading comes before them.
  std::vector<std::string> Rows(const std::function<void()>& print) {
    std::string path = UseTextFile("rows.txt");
    PrintState().printLineNo = 0;
    print();
    return PrintedLines(CloseTextFile(path));
  }
  // The lines from the first one that starts with `head` up to the next empty line.
  static std::vector<std::string> Block(const std::vector<std::string>& lines, const std::string& head) {
    auto at = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(head, 0) == 0; });
    auto end = std::find(at, lines.end(), std::string());
    return {at, end};
  }
  int Named(int cls, int bib, const char* name, TimeValue start, TimeValue result) {
    int i = AddCompetitor(cls, bib, result);
    ListCompetition::Text(CompetitorAt(i).name.data(), CompetitorAt(i).name.size(), name);
    CompetitorAt(i).startTime = start;
    CompetitorAt(i).finishTime = result ? start + result : 0;
    return i;
  }
};

TEST_F(MorePrintersTest, TeamListCountsTheOtherMembersOfEachTeam) {
  ListCompetition competition;
  competition.Build();
  std::vector<uint16_t> order = Order(competition.team, kPlaceNone, kOrderBib);
  std::vector<std::string> lines = Printed([&] { EXPECT_EQ(PrintTeamList(-1, competition.team, order), 7); });
  // The team record and three more records: its members by bib, then their count.
  const std::vector<std::string> four = {
      "JOUK     52  Joukkue Ounasvaara         Ounasvaaran Hiihtoseura ry",
      "H21     2    M\xe4kinen Matti                  H21                     10.00.30,0",
      "H21     7    Koskinen Kari                  H21                     10.03.00,0",
      "H21     11   Salminen Simo                  H21                     10.05.00,0",
      "  Joukkueessa 3 j\xe4sent\xe4",
  };
  EXPECT_EQ(Block(lines, "JOUK     52"), four);
  std::vector<std::string> three = Block(lines, "JOUK     51");
  ASSERT_EQ(three.size(), 4u);
  EXPECT_EQ(three[3], "  Joukkueessa 2 j\xe4sent\xe4");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "            Joukkuekilpailu    Joukkue"), lines.end());

  ListSettings().ownClubRows = true;
  lines = Printed([&] { PrintTeamList(-1, competition.team, order); });
  EXPECT_EQ(Block(lines, "JOUK     52")[1],
            "H21       2    M\xe4kinen Matti              Ounasvaaran Hiihtoseura ry")
      << "member rows with their own club";
}

TEST_F(MorePrintersTest, LegResultsRankTheTeamsByTheirTimeAfterTheLeg) {
  ListCompetition competition;
  competition.Build();
  std::vector<uint16_t> order = Order(competition.relay, kPlaceByTime, kOrderBib);
  KeepTeamRecords(order);
  // The second team has no second-leg result: it drops out from the second leg on.
  struct Case {
    int leg;
    int rows;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {1, 3,
       {"  1  Lahden Hiihtoseura 1     7.30,0 V3    Aho Antti                7.30,0 2.",
        "  2  Kainuun Hiihto           7.35,0 V3    Berg Bo                  7.35,0 4.",
        "  3  Vuokatti Ski Team        7.45,0 V3    Carlsson Cai             7.45,0 8."}},
      {2, 2,
       {"  1  Lahden Hiihtoseura 1    15.10,0 V3    Aalto Arto               7.40,0 6.",
        "  2  Vuokatti Ski Team       15.20,0 V3    Castren Carl             7.35,0 4."}},
      {3, 2,
       {"  1  Lahden Hiihtoseura 1    22.35,0 V3    Anttila Aki              7.25,0 1.",
        "  2  Vuokatti Ski Team       23.00,0 V3    Collan Claes             7.40,0 6."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.leg);
    int rows = 0;
    std::vector<std::string> lines = Printed([&] { rows = PrintLegResults(competition.relay, order, c.leg); });
    EXPECT_EQ(rows, c.rows);
    auto heading = std::find(lines.begin(), lines.end(),
                             "     Viesti 3 x 5 km 15 km V  Osuus " + std::to_string(c.leg) + "  V3");
    ASSERT_NE(heading, lines.end());
    std::vector<std::string> printed = Block(lines, "  1  ");
    EXPECT_EQ(printed, c.expected);
  }
  EXPECT_EQ(PrintLegResults(competition.relay, order, 0), 0) << "no leg 0";

  // A team record without a name of its own shows its club.
  ListCompetition::Text(CompetitorAt(order[0]).name.data(), CompetitorAt(order[0]).name.size(), "X");
  ListLine line;
  EXPECT_GT(FormatLegResultRow(competition.relay, &line, order[0], 45000, 1, 1), 0);
  EXPECT_EQ(line.Text().substr(0, 25), "  1  Lahden Hiihtoseura  ");
}

// Detail rows under the result rows of a class with four split points, laps and punches;
// the second skier lacks the two last split times and the second lap.
TEST_F(MorePrintersTest, DetailRowsUnderEachResult) {
  int cls = AddClass("H21");
  const float kms[] = {2.5f, 5.0f, 7.5f, 10.0f};
  for (float km : kms) SetClassPointNode(cls, km, 0, 'V', 'V', 'G');
  int a = Named(cls, 1, "Aalto Antti", kTen, 300000);
  int b = Named(cls, 2, "Berg Bo", kTen + 3000, 310000);
  const TimeValue splitsA[] = {60000, 125000, 190000, 250000};
  const TimeValue splitsB[] = {61000, 124000, 0, 0};
  for (int k = 0; k < 4; ++k) {
    SetPointNode(true, a, kms[k], static_cast<uint32_t>(kTen + splitsA[k]), 'V');
    if (splitsB[k]) SetPointNode(true, b, kms[k], static_cast<uint32_t>(kTen + 3000 + splitsB[k]), 'V');
  }
  SetPointNode(true, a, -1.0f, kTen + 100000, 'C');
  SetPointNode(true, a, -2.0f, kTen + 201000, 'C');
  CompetitorAt(a).rounds = 2;
  SetPointNode(true, b, -1.0f, kTen + 3000 + 99000, 'C');
  CompetitorAt(b).rounds = 1;
  SetPointNode(true, a, 1.0f, kTen + 20000, 'R');
  SetPointNode(true, a, 2.0f, kTen + 50000, 'R');
  SetPointNode(true, b, 1.0f, kTen + 3000 + 19000, 'R');
  SetPointNode(true, b, 2.0f, kTen + 3000 + 52000, 'R');

  struct Case {
    int kind;
    std::vector<std::string> first, second;
  };
  const Case cases[] = {
      {kDetailCompactSplits,
       {"  2.5 km (1.)   10.00,0;    5.0 km (2.)   20.50,0;    7.5 km (1.)   31.40,0;   ",
        " 10.0 km (1.)   41.40,0;   "},
       {"  2.5 km (2.)   10.10,0;    5.0 km (1.)   20.40,0;   "}},
      {kDetailLaps,  // the last lap first
       {"                   2                     16.50,00( 1.)     33.30,0 ( 1.)",
        "                   1                     16.40,00( 2.)     16.40,0 ( 2.)"},
       {"                   1                     16.30,00( 1.)     16.30,0 ( 1.)"}},
      {kDetailControls,
       {"                1        10.03.20         3.20   ( 2.)      3.20   ( 2.)",
        "                2        10.08.20         8.20   ( 1.)      5.00   ( 1.)"},
       {"                1        10.03.40         3.10   ( 1.)      3.10   ( 1.)",
        "                2        10.09.10         8.40   ( 2.)      5.30   ( 2.)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ListSettings().resultDetailKind = static_cast<uint8_t>(c.kind);
    std::vector<std::string> lines = Printed([&] {
      std::vector<uint16_t> order = Order(cls, kPlaceByTime, kOrderPlacing);
      EXPECT_EQ(PrintClassResults(cls, order, 2, 21), 2);
    });
    std::vector<std::string> first = Block(lines, "  1. Aalto Antti");
    std::vector<std::string> second = Block(lines, "  2. Berg Bo");
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(std::vector<std::string>(first.begin() + 1, first.end()), c.first);
    EXPECT_EQ(std::vector<std::string>(second.begin() + 1, second.end()), c.second);
  }
}

// A series of eight sub-competitions, the third without a result: the values by each
// scoring, and the line broken after the entry that takes it past 72 characters, without
// that line's last character. The placing points are those of the settings' default
// table (30 for the first, 29 for the second, ...), as a series computed now takes them.
TEST_F(MorePrintersTest, SubCompetitionRowsByScoring) {
  int cls = AddClass("H21");
  int a = Named(cls, 1, "Aalto Antti", kTen, 300000);
  Event().series.subCompetitionCount = 8;
  std::span<SeriesEntry> entries = Event().series.Ensure(a);
  for (int k = 0; k < 8; ++k)
    entries[static_cast<size_t>(k)] = SeriesEntry{k == 2 ? 0 : 300000 + k * 100, static_cast<int16_t>(k + 1), 1};
  PlacePoints().Reset();
  LoadPlacePoints();
  struct Case {
    int16_t method;
    std::vector<std::string> lines;
  };
  const Case cases[] = {
      {1547,
       {" 1:    50.00,0 (1); 2:    50.01,0 (2); 3: - (-); 4:    50.03,0 (4); 5:    50.04,0 (5)",
        " 6:    50.05,0 (6); 7:    50.06,0 (7); 8:    50.07,0 (8);"}},
      {1548,
       {" 1:  30 (1); 2:  29 (2); 3: - (-); 4:  27 (4); 5:  26 (5); 6:  25 (6); 7:  24 (7)",
        " 8:  23 (8);"}},
      {1549,
       {" 1:  100 (1); 2:  80 (2); 3: - (-); 4:  50 (4); 5:  45 (5); 6:  40 (6); 7:  36 (7)",
        " 8:  32 (8);"}},
  };
  ListSettings().resultDetailKind = kDetailSubCompetitions;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    UseSeriesScoring(c.method);
    std::vector<std::string> lines = Printed([&] {
      std::vector<uint16_t> order = Order(cls, kPlaceByTime, kOrderPlacing);
      PrintClassResults(cls, order, 1, 21);
    });
    std::vector<std::string> rows = Block(lines, "  1. Aalto Antti");
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 1, rows.end()), c.lines);
  }

  Event().series.subCompetitionCount = 0;
  std::vector<std::string> lines = Printed([&] {
    std::vector<uint16_t> order = Order(cls, kPlaceByTime, kOrderPlacing);
    PrintClassResults(cls, order, 1, 21);
  });
  EXPECT_EQ(Block(lines, "  1. Aalto Antti").size(), 1u) << "no series loaded: no rows";
}

// Slots of 30 s from 10.00.00 to 10.02.00: a slot without a competitor prints the next bib
// after the last printed one; a slot of two is sorted and followed by an empty line.
TEST_F(MorePrintersTest, StartListBySlots) {
  int cls = AddClass("H21");
  Named(cls, 1, "Aalto Antti", kTen, 0);
  Named(cls, 3, "Berg Bo", kTen + 6000, 0);
  Named(cls, 5, "Dahl Dan", kTen + 9200, 0);  // two seconds after its slot
  Named(cls, 4, "Carlsson Cai", kTen + 9000, 0);
  int rows = 0;
  std::vector<std::string> lines = Printed([&] { rows = PrintStartListBySlots(kTen, kTen + 12000, 30, kAnyStartPlace); });
  EXPECT_EQ(rows, 6);
  auto first = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("10.00.00", 0) == 0; });
  ASSERT_NE(first, lines.end());
  const std::vector<std::string> expected = {
      "10.00.00  H21                    1  Aalto Antti",
      "10.00.30                         2",
      "10.01.00  H21                    3  Berg Bo",
      "10.01.30  H21                    4  Carlsson Cai",
      "10.01.32  H21                    5  Dahl Dan",
      "",
      "10.02.00                         6",
  };
  ASSERT_GE(lines.end() - first, static_cast<long>(expected.size()));
  EXPECT_EQ(std::vector<std::string>(first, first + static_cast<long>(expected.size())), expected);
}

TEST_F(MorePrintersTest, RegisteredListClubHeading) {
  const std::string club = "Lahden Hiihtoseura                      I L M O I T E T U T";
  // On an open page: the club line and an empty line, no page heading.
  EXPECT_EQ(Rows([] { EXPECT_FALSE(PrintRegisteredList(-1, "Lahden Hiihtoseura", 0)); }),
            (std::vector<std::string>{club, ""}));
  // Forced, or near the page end: the page heading of the club list first.
  for (int lineNo : {0, 60}) {
    SCOPED_TRACE(lineNo);
    std::string path = UseTextFile("club.txt");
    PrintState().printLineNo = lineNo;
    PrintRegisteredList(-1, "Lahden Hiihtoseura", lineNo == 0 ? 31 : 0);
    std::vector<std::string> lines = PrintedLines(CloseTextFile(path));
    auto heading = std::find_if(lines.begin(), lines.end(), [](const std::string& l) {
      return l.find("S E U R A L I S T A") != std::string::npos;
    });
    auto clubLine = std::find(lines.begin(), lines.end(), club);
    ASSERT_NE(clubLine, lines.end());
    EXPECT_LT(heading, clubLine);
  }
  // An output file: the line ended with CR LF and nothing more.
  std::string name = dir_.File("club.htm");
  int file = OpenOutputFile(name);
  ASSERT_GE(file, 0);
  EXPECT_FALSE(PrintRegisteredList(file, "Lahden Hiihtoseura", 0));
  ASSERT_TRUE(CloseOutputFile(file, nullptr));
  std::string written = ReadFile(name);
  ASSERT_GE(written.size(), club.size() + 2);
  EXPECT_EQ(written.substr(written.size() - club.size() - 2), club + "\r\n");
}

}  // namespace
}  // namespace tikora
