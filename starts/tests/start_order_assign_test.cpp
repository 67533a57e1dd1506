/*
 * Checks how a start order is turned into bib numbers and start times. The fixture builds a fresh
 * event with one class; a test adds competitors, lists their table indexes in start order closed
 * by kEndOfOrder, and hands the list to the assignment. Bibs, starts and cleared results land in
 * the shared competitor table, which is read back through the same indexes. Event, services and
 * left-out bibs are global state, so they are reset before each test, and left-out bibs must be
 * loaded before the assignment runs.
 */
#include "starts/start_order_assign.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/point_nodes.h"
#include "core/result_computation.h"
#include "core/service_hooks.h"
#include "core/work_folder.h"
#include "network/event_output.h"
#include "platform/ini.h"
#include "platform/tests/temp_dir.h"
#include "registration/relay_team_records.h"
#include "results/placings.h"
#include "starts/start_times.h"

namespace tikora {
namespace {

// Times count hundredths of a second: 10 * 3600 * 100 = 3600000.
constexpr int32_t kTen = 3600000;  // 10.00.00

class AssignTest : public ::testing::Test {
 protected:
  // Also called again inside a test to give each case an empty event. It does not clear notices,
  // and the temporary folder with its ini file stays the same.
  void SetUp() override {
    SetWorkFolder(temp.path().string());
    Event().Reset(60, 8);
    Services().Reset();
    EventOutput().Reset();
    MissingBibs().Reset();
    cls = CreateClass(0, "H21", 0);
    ClassRecord& c = ClassAt(cls);
    c.firstNumber = 101;
    c.firstStart = kTen;
    // In seconds, unlike the times: 60 makes start slots 6000 hundredths apart.
    c.interval = 60;
    c.parallel = 1;
  }
  // Goes through the ini file in the work folder set by SetUp, and the reload makes the new list
  // take effect.
  void LeaveOut(const char* bibs) {
    ASSERT_TRUE(platform::ProfileWriteString("Arvonta", "Puuttuvat", bibs, WorkFilePath("Tikora.ini")));
    LoadMissingBibs(0, true);
  }
  // The bibs run from 500, well away from the class's first number 101, so a kept bib can be told
  // from an assigned one. The returned list is one longer than n because of the end mark.
  std::vector<uint16_t> Add(int n, int toClass = 0) {
    std::vector<uint16_t> list;
    for (int k = 0; k < n; ++k)
      list.push_back(static_cast<uint16_t>(AddCompetitor(toClass ? toClass : cls, 500 + k, "Kilpailija", false)));
    list.push_back(kEndOfOrder);
    return list;
  }
  // The returned function holds this fixture and appends to notices, so a test that compares
  // several rounds has to clear the list between them.
  OperatorNotice Notice() {
    return [this](const OperatorMessage& m) { notices.push_back(m.text + " / " + m.caption); };
  }

  testing::TempDir temp;
  int cls = 0;
  std::vector<std::string> notices;
};

TEST_F(AssignTest, LeftOutBibsLeaveTheirStartSlotsEmpty) {
  LeaveOut("103");
  const std::vector<uint16_t> list = Add(3);
  // The start follows the bib's distance from the first number, not the place in the list: the
  // third competitor gets 104, so (104 - 101) * 6000 = 18000 after the first start. The return
  // value is the last start given.
  EXPECT_EQ(AssignBibsAndStarts(cls, list, false, false, 0, 3), kTen + 18000);
  FindChanges();  // as the main window does after the command
  const int bibs[] = {101, 102, 104};
  const int32_t starts[] = {kTen, kTen + 6000, kTen + 18000};
  for (int p = 0; p < 3; ++p) {
    EXPECT_EQ(CompetitorAt(list[p]).bib, bibs[p]);
    EXPECT_EQ(CompetitorAt(list[p]).startTime, starts[p]);
    EXPECT_TRUE(Event().changedBitmap.Test(list[p]));
  }
}

TEST_F(AssignTest, ParallelStartersAndMassStarts) {
  struct Case {
    int parallel, interval;
    const char* leftOut;
    int16_t classParallel;
    int32_t lastStart;
  } cases[] = {
      {0, 60, "", 11, kTen},                // all together; the class keeps count + 1
      {0, 60, "105 106", 11, kTen + 6000},  // the counter passes first bib + 11
      {1, 0, "", 1, kTen},                  // interval 0: a mass start
      {2, 30, "", 2, kTen + 4 * 3000},
  };
  for (const Case& k : cases) {
    SetUp();
    LeaveOut(k.leftOut);
    ClassAt(cls).parallel = static_cast<int16_t>(k.parallel);
    ClassAt(cls).interval = static_cast<int16_t>(k.interval);
    const std::vector<uint16_t> list = Add(10);
    EXPECT_EQ(AssignBibsAndStarts(cls, list, false, false, 0, 10), k.lastStart) << k.parallel << k.leftOut;
    EXPECT_EQ(ClassAt(cls).parallel, k.classParallel);
  }
}

TEST_F(AssignTest, KeptBibsKeptResultsAndWhatIsCleared) {
  const std::vector<uint16_t> list = Add(2);
  Competitor& c = CompetitorAt(list[1]);
  c.totalTime = 151800;  // 25.18,0
  c.finishTime = kTen + 151800;
  c.penalty = 500;
  c.flags = kFlagDidNotFinish | kFlagOutOfResults | kFlagChecked | kFlagLateEntry | kFlagThousandths;
  c.rounds = 3;
  SetPointNode(true, list[1], 2.0f, 50000, 'V');
  // The first true keeps the old result as the penalty, the second keeps the bibs.
  EXPECT_EQ(AssignBibsAndStarts(cls, list, true, true, 0, 2), kTen + 6000);
  // A reference into the table, so these checks see what the assignment wrote.
  const Competitor& after = CompetitorAt(list[1]);
  EXPECT_EQ(after.bib, 501) << "kept";
  EXPECT_EQ(after.startTime, kTen + 6000) << "from the position, not the kept bib";
  // The old result replaces the earlier penalty of 500; it is not added to it.
  EXPECT_EQ(after.penalty, 151800);
  EXPECT_EQ(after.totalTime, 0);
  EXPECT_EQ(after.finishTime, 0);
  EXPECT_EQ(after.flags, static_cast<uint32_t>(kFlagLateEntry));
  EXPECT_EQ(after.rounds, 0);
  EXPECT_EQ(after.pointList, kNoNode);

  CompetitorAt(list[0]).penalty = 700;
  // The 1 after the two false arguments clears old penalties too; with 0 there, as the next test
  // shows, a penalty already present stays.
  EXPECT_GE(AssignBibsAndStarts(cls, list, false, false, 1, 2), 0);
  EXPECT_EQ(CompetitorAt(list[0]).penalty, 0);
  EXPECT_EQ(CompetitorAt(list[0]).bib, 101);
}

// A kept result goes to the other workstations as a penalty, which none of them takes
// beyond a day. A result that long (from a start never given, carried through an earlier
// draw) is not kept but told; one as long as a time of day is still kept.
TEST_F(AssignTest, AResultBeyondADayIsNotKeptAsThePenaltyButTold) {
  const std::vector<uint16_t> list = Add(2);
  for (const int reset : {1, 0}) {
    SCOPED_TRACE(reset);
    notices.clear();
    // Set again in each round, because the assignment clears the total times. A day is 8640000
    // hundredths, so 8916360 is over the limit and 4695540 under it.
    Competitor& tooLong = CompetitorAt(list[0]);
    tooLong.penalty = 4695540;
    tooLong.totalTime = 8916360;  // 24.46.03,60
    CompetitorAt(list[1]).totalTime = 4695540;  // 13.02.35,40
    ASSERT_GE(AssignBibsAndStarts(cls, list, true, false, reset, 2, Notice()), 0);
    EXPECT_EQ(CompetitorAt(list[0]).penalty, reset ? 0 : 4695540) << "as without keeping the result";
    EXPECT_EQ(CompetitorAt(list[1]).penalty, 4695540);
    EXPECT_EQ(notices, std::vector<std::string>{"Tulos yli vuorokauden, sit\xC3\xA4 ei siirretty yhteistulokseen:\n101 "
                                                "Kilpailija / Arvonta"});
  }
  EXPECT_TRUE(BuildEventRecord('H', list[0], 8916360, 0.0f).empty()) << "not sent for the peers to refuse";
  EXPECT_FALSE(BuildEventRecord('H', list[1], 4695540, 0.0f).empty());
}

TEST_F(AssignTest, APositionWithoutACompetitorChangesNothing) {
  std::vector<uint16_t> list = Add(3);
  list[2] = 59;  // beyond the competitors
  const Competitor before = CompetitorAt(list[0]);
  // The bad index stands last, yet the first competitor must come out unchanged: the whole list
  // has to be checked before anything is written.
  EXPECT_EQ(AssignBibsAndStarts(cls, list, false, false, 0, 3, Notice()), -1);
  EXPECT_EQ(AssignBibsAndStartsFrom(3, list, 1, kTen, 1, 30, Notice()), -1);
  EXPECT_EQ(CompetitorAt(list[0]), before);
  EXPECT_EQ(ClassAt(cls).parallel, 1);
  EXPECT_EQ(notices, (std::vector<std::string>{"Joukkuetiedoissa virhe / Soita Kalmolle",
                                               "Ohjelmassa virhe / Soita Kalmolle"}));
}

TEST_F(AssignTest, RelayTeamsTakeTheirLegsAlong) {
  const int relay = CreateClass(0, "VIESTI", 0);
  ClassAt(relay).legs = 2;
  const int a = AddRelayTeam(relay, 7, "Seura", "A", 0);
  const int b = AddRelayTeam(relay, 8, "Seura", "B", 0);
  ClassAt(relay).firstNumber = 1;  // after the recounts of the adds
  ClassAt(relay).firstStart = kTen;
  ClassAt(relay).interval = 0;
  ClassAt(relay).parallel = 1;
  // A start and finish on the second leg, to show that a draw clears them; only the first leg
  // shares the team's start.
  CompetitorAt(a + 2).startTime = kTen + 100000;
  CompetitorAt(a + 2).finishTime = kTen + 200000;
  const std::vector<uint16_t> list = {static_cast<uint16_t>(b), static_cast<uint16_t>(a), kEndOfOrder};
  EXPECT_EQ(AssignBibsAndStarts(relay, list, false, false, 0, 2), kTen);
  EXPECT_EQ(CompetitorAt(b).bib, 1);
  // A leg's bib is the team's bib plus 100 times the leg number, and the legs follow their team in
  // the table.
  EXPECT_EQ(CompetitorAt(b + 1).bib, 101);
  EXPECT_EQ(CompetitorAt(b + 2).bib, 201);
  EXPECT_EQ(CompetitorAt(a + 1).bib, 102);
  EXPECT_EQ(CompetitorAt(a + 1).startTime, kTen);
  EXPECT_EQ(CompetitorAt(a + 2).startTime, 0);
  EXPECT_EQ(CompetitorAt(a + 2).finishTime, 0);

  // A list of any classes with the caller's numbering: legs always renumbered.
  EXPECT_EQ(AssignBibsAndStartsFrom(2, list, 20, kTen + 3000, 1, 60), 0);
  EXPECT_EQ(CompetitorAt(a).bib, 21);
  EXPECT_EQ(CompetitorAt(a + 2).bib, 221);
  EXPECT_EQ(CompetitorAt(a).startTime, kTen + 3000 + 6000);
  EXPECT_EQ(CompetitorAt(a + 1).startTime, kTen + 3000 + 6000);
}

TEST_F(AssignTest, RankingPointsOrderTheClass) {
  std::vector<uint16_t> list = Add(4);
  const float points[] = {50.0f, 1.0f, 120.5f, 0.0f};
  for (int p = 0; p < 4; ++p) CompetitorAt(list[p]).points = points[p];
  // The ordering rearranges list in place, so the copy is needed to say who moved where.
  const std::vector<uint16_t> original = list;
  // Returns how many competitors have ranking points, here those with 120.5 and 50; they take the
  // first places, largest first, and bibs and starts follow the new order.
  EXPECT_EQ(OrderByRankingPoints(cls, list, false, false, 0, true), 2) << "1.0 counts as no points";
  EXPECT_EQ(list[0], original[2]);
  EXPECT_EQ(list[1], original[0]);
  EXPECT_EQ(CompetitorAt(original[2]).bib, 101);
  EXPECT_EQ(CompetitorAt(original[2]).startTime, kTen);
  EXPECT_EQ(CompetitorAt(original[0]).startTime, kTen + 6000);

  EXPECT_EQ(OrderByRankingPoints(cls, list, false, false, 0, false), 2);
  EXPECT_EQ(list[3], original[2]) << "smallest first puts the most points last";
}

// A draw over a class scored by points clears the old results and what follows from
// them: the time points go with the result, so the record holds the points that any
// workstation given the new start and finish works out for it.
TEST_F(AssignTest, ADrawOverAClassScoredByPointsKeepsNoTimePointsOfTheClearedResult) {
  ClassRecord& c = ClassAt(cls);
  c.flags[0] |= kClassByPoints;
  c.flags[2] = static_cast<uint8_t>((c.flags[2] & ~kClassPointsMethodMask) | (2 << 5));  // double estimates
  c.basePoints = 600;
  const std::vector<uint16_t> list = Add(2);
  for (int k = 0; k < 2; ++k) {
    SetStartTime(list[k], kTen, false, false);
    SetFinishTime(list[k], kTen + 150000 + 1000 * k, false);
    RecomputeCompetitor(list[k]);
    ASSERT_GT(CompetitorAt(list[k]).timePoints, 0) << "the fixture scores the results";
  }
  ASSERT_GE(AssignBibsAndStarts(cls, list, false, false, 1, 2, Notice()), 0);
  for (int k = 0; k < 2; ++k) {
    // A copy, not a reference: the recomputation below rewrites the table entry, and the two
    // states are then compared.
    const Competitor drawn = CompetitorAt(list[k]);
    EXPECT_EQ(drawn.totalTime, 0);
    EXPECT_EQ(drawn.timePoints, 0) << k;
    // As a peer that applies the new start and finish scores it.
    RecomputeCompetitor(list[k]);
    EXPECT_EQ(CompetitorAt(list[k]).timePoints, drawn.timePoints) << k;
    EXPECT_FLOAT_EQ(CompetitorAt(list[k]).points, drawn.points) << k;
  }
}

}  // namespace
}  // namespace tikora
