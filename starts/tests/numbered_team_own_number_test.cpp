// A relay team that shares its team number with another (two desks each numbered a team,
// unaware of the other) is told apart from it by its bib alone. A draw or a numbering in
// start order that gives the teams new bibs gives such a team a number of its own first,
// with its legs, so that after it every team numbered carries a number no other carries;
// the log tells it. A team whose number is its own keeps it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "core/relay_teams.h"
#include "core/text_utils.h"
#include "registration/tests/sheet_fixture.h"
#include "results/placings.h"
#include "services/tests/two_teams_one_number.h"
#include "starts/class_draw.h"
#include "starts/start_order_assign.h"

namespace tikora {
namespace {

using namespace two_teams;

constexpr int32_t kStart = 10 * 3600 * 100;

class NumberedTeamOwnNumberTest : public SheetTest {
 protected:
  static std::string Name(int record) { return TrimmedField(CompetitorAt(record).name.data(), 32); }
  static std::vector<uint16_t> ListOf(std::initializer_list<int> teams) {
    std::vector<uint16_t> list(teams.begin(), teams.end());
    list.push_back(kEndOfOrder);
    return list;
  }
  // The team's four records carry one number, its legs the bibs its own bib gives them,
  // and the team check collects exactly them.
  static void ExpectWhole(const Team& team, int cls) {
    SCOPED_TRACE(Name(team.record));
    const Competitor& t = CompetitorAt(team.record);
    std::vector<int16_t> members(6, -1);
    ASSERT_GE(CheckRelayTeam(team.record, members, 3), 1);
    for (int leg = 1; leg <= 3; ++leg) {
      const Competitor& c = CompetitorAt(team.legs[static_cast<size_t>(leg)]);
      EXPECT_EQ(TeamNumber(c), TeamNumber(t)) << "leg " << leg;
      EXPECT_EQ(c.bib, LegBib(cls, t.bib, leg, 3)) << "leg " << leg;
      EXPECT_EQ(members[static_cast<size_t>(leg)], team.legs[static_cast<size_t>(leg)]) << "leg " << leg;
    }
  }
};

// The pair (Imatra and Kaleva, number 10) and Kuopio (9) of VIESTI; Lahti (number 8, its
// own) alone in relay class V2. Each command numbers teams with new bibs; the first of the
// pair it takes, in table order for the draw and in list order for the numberings, takes
// number 11 and the other keeps 10. A command that numbers neither of the pair leaves it
// sharing, and gives no team a number.
TEST_F(NumberedTeamOwnNumberTest, ATeamNumberedAnewWhereItsNumberIsSharedTakesOneOfItsOwn) {
  struct Case {
    const char* what;
    // Runs the command; returns the team of the pair expected to take 11, -1 none.
    std::function<int(const TwoTeams&, int v2, int lahti)> act;
  } cases[] = {
      {"draw of the class (Arvonta)",
       [](const TwoTeams& t, int, int) {
         EXPECT_GE(DrawClass(t.relay, DrawOptions{}), 0);
         return std::min(t.other.record, t.timed.record);
       }},
      {"numbering in the present order (Laske uudelleen)",
       [](const TwoTeams& t, int, int) {
         const std::vector<uint16_t> list = ListOf({t.timed.record, t.kuopio.record, t.other.record});
         EXPECT_GE(AssignBibsAndStarts(t.relay, list, false, false, 1, 3), 0);
         return t.timed.record;
       }},
      {"numbering by ranking points",
       [](const TwoTeams& t, int, int) {
         CompetitorAt(t.other.record).points = 50.0f;
         CompetitorAt(t.timed.record).points = 70.0f;
         std::vector<uint16_t> list = ListOf({t.other.record, t.kuopio.record, t.timed.record});
         EXPECT_EQ(OrderByRankingPoints(t.relay, list, false, false, 1, true), 1);
         return t.other.record;
       }},
      {"numbering of a list of classes from a first bib",
       [](const TwoTeams& t, int, int) {
         const std::vector<uint16_t> list = ListOf({t.kuopio.record, t.timed.record, t.other.record});
         EXPECT_EQ(AssignBibsAndStartsFrom(3, list, 31, kStart, 0, 60), 0);
         return t.timed.record;
       }},
      {"draw of another class: Lahti, its number its own, keeps it",
       [](const TwoTeams&, int v2, int lahti) {
         EXPECT_GE(DrawClass(v2, DrawOptions{}), 0);
         EXPECT_EQ(CompetitorAt(lahti).bib, 41);
         return -1;
       }},
  };
  for (const Layout& layout : kLayouts) {
    for (const Case& k : cases) {
      SCOPED_TRACE(std::string(layout.name) + ", " + k.what);
      Event().Reset(60, 20);
      const TwoTeams t = BuildTwoTeams(layout, kStart);
      ClassAt(t.relay).firstNumber = 1;
      ClassAt(t.relay).firstStart = kStart;
      const int v2 = CreateClass(0, "V2", 0);
      ClassAt(v2).legs = 3;
      ClassAt(v2).firstNumber = 41;
      ClassAt(v2).firstStart = kStart;
      const Team lahti = AddTeamOfThree(v2, "Lahti", 40, 8, kStart);
      const size_t logged = ReadBytes(WorkFilePath("Tikora.log")).size();

      const int renumbered = k.act(t, v2, lahti.record);

      EXPECT_EQ(TeamNumber(CompetitorAt(t.kuopio.record)), 9);
      EXPECT_EQ(TeamNumber(CompetitorAt(lahti.record)), 8);
      if (renumbered < 0) {
        EXPECT_EQ(TeamNumber(CompetitorAt(t.other.record)), kSharedNumber);
        EXPECT_EQ(TeamNumber(CompetitorAt(t.timed.record)), kSharedNumber);
        EXPECT_EQ(ReadBytes(WorkFilePath("Tikora.log")).substr(logged), "");
        ExpectWhole(lahti, v2);
        continue;
      }
      const int kept = renumbered == t.other.record ? t.timed.record : t.other.record;
      EXPECT_EQ(TeamNumber(CompetitorAt(renumbered)), kSharedNumber + 1);
      EXPECT_EQ(TeamNumber(CompetitorAt(kept)), kSharedNumber);
      for (const Team* team : {&t.other, &t.timed, &t.kuopio}) ExpectWhole(*team, t.relay);
      std::vector<int> bibs;
      for (const Team* team : {&t.other, &t.timed, &t.kuopio}) bibs.push_back(CompetitorAt(team->record).bib);
      std::sort(bibs.begin(), bibs.end());
      const int first = std::string(k.what).find("list of classes") != std::string::npos ? 31 : 1;
      EXPECT_EQ(bibs, (std::vector<int>{first, first + 1, first + 2})) << "the teams take the bibs handed out";
      EXPECT_EQ(ReadBytes(WorkFilePath("Tikora.log")).substr(logged),
                "Joukkuenumero Joukkueelle " + Name(renumbered) + " annettiin oma joukkuetunniste 11 (oli 10, " +
                    "yhteinen joukkueen " + Name(kept) + " kanssa)\n");
    }
  }
}

// With the bibs kept no team is numbered: the pair keeps sharing its number, as the
// start times alone change.
TEST_F(NumberedTeamOwnNumberTest, ADrawKeepingTheBibsLeavesTheNumbersAsTheyAre) {
  const TwoTeams t = BuildTwoTeams(kLayouts[0], kStart);
  ClassAt(t.relay).firstNumber = 1;
  DrawOptions options;
  options.sameBibs = true;
  ASSERT_GE(DrawClass(t.relay, options), 0);
  EXPECT_EQ(TeamNumber(CompetitorAt(t.other.record)), kSharedNumber);
  EXPECT_EQ(TeamNumber(CompetitorAt(t.timed.record)), kSharedNumber);
  EXPECT_EQ(CompetitorAt(t.other.record).bib, 5);
  EXPECT_EQ(CompetitorAt(t.timed.record).bib, -5);
}

}  // namespace
}  // namespace tikora
