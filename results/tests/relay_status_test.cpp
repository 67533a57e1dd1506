// The printed result list of a relay class walks every team: disqualified, non-starting and
// other teams without a placing land in their status groups, after the placed teams.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "results/list_settings.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/relay_rows.h"
#include "results/tests/list_competition.h"
#include "results/tests/results_fixture.h"

namespace tikora {
namespace {

using testing::kTen;

// Prints a relay class to a text file and checks where the rows of its teams land. SetUp builds
// the fixture's competition, a test may add teams with AddTeam, and PrintRelayResults then
// collects the class order, prints it and returns the text that the tests search by position.
// Teams have to be added before that call, since the order is sized and filled from the records
// present then.
class RelayStatusTest : public testing::ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    competition.Build();
    LoadListSettings();
    ListSettings().resultDetailKind = kDetailRelay;
  }

  // A further team of the relay class; a leg time of 0 leaves that leg without a finish.
  void AddTeam(int team, int bib, const char* name, const TimeValue (&legs)[3], uint32_t teamFlags,
               const char* (&members)[3]) {
    const char* club = "Pohjoinen HS";
    TimeValue start = kTen + 2 * 360000;
    TimeValue total = 0;
    // The team gets a total and a finish only if each leg has a time: 47000, 47500 and 48000 give
    // 142500, while a single 0 leaves both at 0.
    bool whole = true;
    for (TimeValue v : legs) whole = whole && v > 0, total += v;
    int record = competition.Add(competition.relay, bib, name, club, start, whole ? start + total : 0, teamFlags,
                                 team, 0);
    CompetitorAt(record).totalTime = whole ? total : 0;
    TimeValue at = start;
    for (int k = 0; k < 3; ++k) {
      TimeValue finish = legs[k] ? at + legs[k] : 0;
      // The members carry no flags; the team's status is on its leg 0 record alone.
      competition.Add(competition.relay, bib, members[k], club, at, finish, 0, team, k + 1);
      // After a leg without a finish the next one still needs a start, so 45000 is assumed: legs
      // of 0, 0, 0 begin at start, start + 45000 and start + 90000.
      at = finish ? finish : at + 45000;
    }
  }
  void AddDisqualifiedTeam() {
    const char* members[3] = {"Dahl Dan", "Dufva Dick", "Dahlin Dag"};
    AddTeam(13, 34, "Hiihtoseura Hyl\xe4tty", {47000, 47500, 48000}, kFlagOutOfResults | kFlagDisqualified,
            members);
  }
  void AddNonStartingTeam() {
    const char* members[3] = {"Ek Erik", "Ekman Eero", "Engblom Esa"};
    AddTeam(14, 35, "Hiihtoseura Poissa", {0, 0, 0}, kFlagOutOfResults | kFlagDidNotStart, members);
  }

  std::string PrintRelayResults() {
    return PrintToTextFile([&] {
      // One slot more than there are competitors, prefilled with kEndOfOrder, so that a full order
      // still ends in a marker.
      std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
      CollectClassOrder(competition.relay, order, kPlaceByTime, kOrderPlacing);
      teamsListed = PrintRelayClassResults(competition.relay, order, false);
      EndPrintPage(0);
    });
  }

  static int Occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  testing::ListCompetition competition;
  int teamsListed = 0;
};

TEST_F(RelayStatusTest, DisqualifiedAndNonStartingTeamsAreListedInTheirGroups) {
  AddDisqualifiedTeam();
  AddNonStartingTeam();
  std::string text = PrintRelayResults();
  // With TIKORA_UPDATE_GOLDEN set this compares the text with itself; the checks below still hold
  // the order and the counts.
  ExpectGolden("results_relay_status.golden", text);
  // Two placed teams, one missing a leg and the two added here.
  EXPECT_EQ(teamsListed, 5);
  size_t placed = text.find("  2. Vuokatti Ski Team");
  size_t missing = text.find("Sarja on kesken, puuttuu   1");
  size_t dsq = text.find(" Hyl\xe4tyt   1");
  size_t dns = text.find(" Poisj\xe4\xe4neet   1");
  ASSERT_NE(placed, std::string::npos);
  ASSERT_NE(missing, std::string::npos) << "the team without its second leg still counts as missing";
  ASSERT_NE(dsq, std::string::npos);
  ASSERT_NE(dns, std::string::npos);
  EXPECT_LT(placed, missing);
  EXPECT_LT(missing, dsq);
  EXPECT_LT(dsq, dns) << "the groups in their order: DSQ before DNS";
  size_t dsqRow = text.find("Hiihtoseura Hyl\xe4tty");
  size_t dnsRow = text.find("Hiihtoseura Poissa");
  EXPECT_GT(dsqRow, dsq);
  EXPECT_LT(dsqRow, dns);
  // npos is the largest size_t, so a row that is not found would pass here; the count of 1 below
  // rules that out.
  EXPECT_GT(dnsRow, dns);
  EXPECT_NE(text.find("Dufva Dick", dsqRow), std::string::npos) << "the disqualified team's legs follow it";
  EXPECT_EQ(Occurrences(text, "Hiihtoseura Hyl\xe4tty  "), 1) << "no team row twice, none among the placed";
  EXPECT_EQ(Occurrences(text, "Hiihtoseura Poissa  "), 1);
  EXPECT_EQ(Occurrences(text, "Lahden Hiihtoseura 1"), 1);
  // Name and club are the same text, so the search spans both columns to count the row once.
  EXPECT_EQ(Occurrences(text, "Kainuun Hiihto           Kainuun Hiihto"), 1);
  // The non-starting team has no leg times either, but its status keeps it out of this count.
  EXPECT_EQ(ListSummary().listMissingCount, 1);

  ListSettings().listOptions |= kListOnlyResults;
  text = PrintRelayResults();
  EXPECT_EQ(text.find("Hyl\xe4tyt"), std::string::npos) << "only results: no DSQ group";
  EXPECT_EQ(text.find("Poisj\xe4\xe4neet"), std::string::npos) << "only results: no DNS group";
  EXPECT_NE(text.find("  1. Lahden Hiihtoseura 1"), std::string::npos);
}

// The fixture's second team has no second-leg result, so its running time starts again
// from 0 on the third leg. That restarted time is no standing: the winners stay first.
TEST_F(RelayStatusTest, ATeamMissingALegIsNotAheadOfWholeTeamsOnLaterLegs) {
  std::string text = PrintRelayResults();
  // Ranked by the restarted time, the second team would come first and push bib 31 to ( 2.) and
  // bib 33 to ( 3.).
  EXPECT_NE(text.find("       31 Anttila Aki              22.35,0  ( 1.)"), std::string::npos) << text;
  EXPECT_NE(text.find("       33 Collan Claes             23.00,0  ( 2.)"), std::string::npos);
  EXPECT_NE(text.find("       31 Aalto Arto               15.10,0  ( 1.)"), std::string::npos);
}

// One team of each status beside the fixture's teams: the group it lands in, and that it
// is never among the placed teams.
TEST_F(RelayStatusTest, EveryStatusGroupTakesItsTeam) {
  struct Case {
    uint32_t flags;
    const char* group;
  };
  // The last two carry no kFlagOutOfResults, yet must still land in a group; the doctor's note
  // shares the group of the non-starters.
  const Case cases[] = {
      {kFlagOutOfResults | kFlagDisqualified, " Hyl\xe4tyt   1"},
      {kFlagOutOfResults | kFlagDidNotStart, " Poisj\xe4\xe4neet   1"},
      {kFlagOutOfResults | kFlagDoctorsNote, " Poisj\xe4\xe4neet   1"},
      {kFlagOutOfResults | kFlagDidNotFinish, " Keskeytt\xe4neet   1"},
      {kFlagOutOfResults | kFlagStatusCsp, " Competition suspended   1"},
      {kFlagLapped, " Liputettu   1"},
      {kFlagStatusRal, " Sijoittu viimeiseksi   1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.group);
    // gtest has already run SetUp for this test and runs TearDown after it, so tearing down first
    // keeps the calls paired and starts each case without the team of the one before.
    TearDown();
    SetUp();
    const char* members[3] = {"Fors Frans", "Falk Fredrik", "Frisk Filip"};
    AddTeam(13, 34, "Tilaseura", {47000, 47500, 48000}, c.flags, members);
    std::string text = PrintRelayResults();
    size_t group = text.find(c.group);
    ASSERT_NE(group, std::string::npos) << text;
    EXPECT_EQ(Occurrences(text, "Tilaseura   "), 1);
    EXPECT_GT(text.find("Tilaseura   "), group);
    EXPECT_NE(text.find("Frisk Filip", group), std::string::npos);
    EXPECT_NE(text.find("  2. Vuokatti Ski Team"), std::string::npos) << "the placed teams keep their places";
  }
}

}  // namespace
}  // namespace tikora
