#include <gtest/gtest.h>

#include "core/found_changes.h"
#include "core/text_utils.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/relay_teams.h"
#include "core/result_computation.h"
#include "core/service_hooks.h"
#include "core/time_value.h"
#include "devices/emit_options.h"
#include "devices/scoreboard_ring.h"
#include "results/moose_scoring.h"
#include "services/status_bar.h"
#include "network/event_output.h"

namespace tikora {
namespace {

constexpr TimeValue kTeamStart = 3600000;  // 10.00.00
constexpr int kTeam = 7;

class RelayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Event().Reset(40, 6);
    Services().Reset();
    EventOutput().Reset();
    EmitOptions().Reset();
    Clock().Reset();
    ResetScoreboardRing();
    EventOutput().observer = [this](const AnnouncedEvent& e) { announced.push_back(e); };
    Event().Header().seq = 2;
    ClassAt(1).legs = 3;
  }
  void TearDown() override { EventOutput().Reset(); }

  // The team record, then legs 1..legs, all with bib 30 in class 1.
  void MakeTeam(int legs = 3, int team = kTeam) {
    const int first = AddCompetitor(1, 30, "Team", false);
    record = first;
    for (int leg = 1; leg <= legs; ++leg) AddCompetitor(1, 30, "Leg " + std::to_string(leg), false);
    for (int i = first; i <= first + legs; ++i) {
      CompetitorAt(i).teamWord = static_cast<uint16_t>(team << 3);
      CompetitorAt(i).leg = static_cast<uint8_t>(i - first);
    }
    CompetitorAt(first).startTime = kTeamStart;
    CompetitorAt(first + 1).startTime = kTeamStart;
  }
  int Leg(int k) const { return record + k; }

  int record = 0;
  std::vector<AnnouncedEvent> announced;
};

TEST_F(RelayTest, TeamMembersAreCheckedAndFaultsTold) {
  MakeTeam();
  std::array<int16_t, 4> members{};
  EXPECT_EQ(CheckRelayTeam(Leg(2), members, 3), 1) << "leg 1 runs";
  EXPECT_EQ(members, (std::array<int16_t, 4>{0, 1, 2, 3}));
  CompetitorAt(Leg(1)).finishTime = 1;
  CompetitorAt(Leg(2)).finishTime = 1;
  EXPECT_EQ(CheckRelayTeam(Leg(1), members, 3), 3) << "legs 1 and 2 in: 3";

  std::vector<OperatorMessage> told;
  auto notice = [&](const OperatorMessage& m) { told.push_back(m); };
  CompetitorAt(Leg(3)).leg = 1;  // two on leg 1, none on leg 3
  EXPECT_EQ(CheckRelayTeam(Leg(0), members, 3, notice), -2);
  EXPECT_EQ(told.back().text, "Osuudella 1 numerot 30 ja 30");
  EXPECT_EQ(CheckRelayTeam(Leg(0), members, 3), -4) << "silent: the first stays";
  EXPECT_EQ(members[1], Leg(1));

  CompetitorAt(Leg(3)).leg = 200;  // a leg number from a broken record
  EXPECT_EQ(CheckRelayTeam(Leg(0), members, 3, notice), -2);
  EXPECT_EQ(CheckRelayTeam(Leg(0), members, 3), -4);

  CompetitorAt(Leg(3)).teamWord = 0;  // leg 3 missing
  told.clear();
  EXPECT_EQ(CheckRelayTeam(Leg(0), members, 3, notice), -3);
  EXPECT_EQ(told.back().text, "Joukkueen koko 2 poikkeaa sarjassa ilmoitetusta 3");
  EXPECT_EQ(CheckRelayTeam(Leg(0), members, 3), 2);
  CompetitorAt(Leg(2)).teamWord = 0;
  CompetitorAt(Leg(3)).teamWord = kTeam << 3;
  CompetitorAt(Leg(3)).leg = 3;
  EXPECT_EQ(CheckRelayTeam(Leg(0), members, 3, notice), -3);
  EXPECT_EQ(CheckRelayTeam(Leg(0), members, 3), -4) << "size taken from the records, leg 2 missing";

  CompetitorAt(Leg(2)).teamWord = 0;
  EXPECT_EQ(CheckRelayTeam(Leg(2), members, 3), 0) << "no team";
}

TEST_F(RelayTest, TeamLookupsAndCollections) {
  MakeTeam();
  EXPECT_EQ(FindTeamRecordByNumber(kTeam), Leg(0));
  EXPECT_EQ(FindTeamRecordByNumber(0), -1);
  EXPECT_EQ(FindTeamRecord(1, Leg(2)), Leg(2)) << "a relay class: the competitor itself";
  EXPECT_EQ(FindTeamRecord(2, Leg(2)), Leg(0));
  EXPECT_EQ(FindTeamRecord(2, -5), -5);
  EXPECT_EQ(GetTeamLegCount(2, Leg(2)), 3);
  EXPECT_EQ(GetMaxLegCount(), 3);

  std::array<uint16_t, 2> two{};
  EXPECT_EQ(CollectTeamMembers(Leg(1), two), 2) << "no terminator past the array";
  std::array<uint16_t, 6> six{};
  EXPECT_EQ(CollectTeamMembers(Leg(1), six), 4);
  EXPECT_EQ(six[4], kEndOfMembers);

  EXPECT_EQ(DissolveTeam(kTeam), 4);
  EXPECT_EQ(FindTeamRecordByNumber(kTeam), -1);
}

TEST_F(RelayTest, LegDistancesAddUp) {
  MakeTeam();
  ClassAt(2).distance = 5.0f;
  ClassAt(1).distance = 15.0f;
  CompetitorAt(Leg(1)).classIndex = 2;
  CompetitorAt(Leg(2)).classIndex = 2;
  CompetitorAt(Leg(3)).classIndex = 2;
  std::array<float, 4> out{};
  bool mismatch = true;
  EXPECT_EQ(GetCumulativeLegDistances(1, out, &mismatch), 3);
  EXPECT_EQ(out, (std::array<float, 4>{0, 5, 10, 15}));
  EXPECT_FALSE(mismatch);
  ClassAt(1).distance = 16.0f;
  GetCumulativeLegDistances(1, out, &mismatch);
  EXPECT_TRUE(mismatch);
  std::array<float, 2> shortArray{};
  EXPECT_EQ(GetCumulativeLegDistances(1, shortArray, nullptr), 3);
}

TEST_F(RelayTest, LegFinishesStartTheNextLegAndCompleteTheTeam) {
  MakeTeam();
  CompetitorAt(Leg(2)).penalty = 500;
  TakeAllAsKnown();  // the peers have the team
  EventOutputMask() = 0x80;
  EXPECT_EQ(SetRelayLegFinish(Leg(0), kTeamStart + 180000, true, false, 0), Leg(1));
  EXPECT_EQ(CompetitorAt(Leg(2)).startTime, kTeamStart + 180000);
  EXPECT_TRUE(CompetitorAt(Leg(2)).flags & kFlagOwnStartTime);
  EXPECT_EQ(SetRelayLegFinish(Leg(0), kTeamStart + 366000, true, false, 0), Leg(2));
  EXPECT_EQ(SetRelayLegFinish(Leg(3), kTeamStart + 543000, false, false, 0), Leg(3));

  EXPECT_EQ(CompetitorAt(Leg(1)).totalTime, 180000);
  EXPECT_EQ(CompetitorAt(Leg(2)).totalTime, 186000 + 500);
  EXPECT_EQ(CompetitorAt(Leg(3)).totalTime, 177000);
  const Competitor& team = CompetitorAt(Leg(0));
  EXPECT_EQ(team.totalTime, 543000 + 500);
  EXPECT_EQ(team.finishTime, kTeamStart + 543000);
  EXPECT_EQ(team.penalty, 500);
  FindChanges();  // as after every applied time
  bool penaltySent = false;
  for (const AnnouncedEvent& e : announced) penaltySent |= e.kind == 'H' && e.index == Leg(0) && e.value == 500;
  EXPECT_TRUE(penaltySent);
  float distance = -1;
  EXPECT_GE(GetScoreboardEvent(0, &distance), 0);
  EXPECT_EQ(distance, 0.0f);
}

TEST_F(RelayTest, AMassStartedLegKeepsItsStartAndTagsMoveOn) {
  MakeTeam(4);
  ClassAt(1).legs = 4;
  CompetitorAt(Leg(3)).flags |= kFlagMassStarted;
  CompetitorAt(Leg(3)).startTime = 4000000;
  CompetitorAt(Leg(2)).tag = {2, 0xAB, 0, 0, 0, 0, 0, 0};
  EmitOptions().options |= kEmitTeamTags;
  EmitOptions().nextLeg = 3;
  SetRelayLegFinish(Leg(1), kTeamStart + 100000, false, false, 0);
  EXPECT_EQ(SetRelayLegFinish(Leg(2), kTeamStart + 200000, false, false, 0), Leg(2));
  EXPECT_EQ(CompetitorAt(Leg(3)).startTime, 4000000) << "in the mass start";
  EXPECT_FALSE(CompetitorAt(Leg(3)).flags & kFlagOwnStartTime);
  EXPECT_EQ(CompetitorAt(Leg(4)).tag[1], 0xAB) << "leg 2 + 3 - 1";
  EXPECT_EQ(CompetitorAt(Leg(2)).tag[0], 0);

  int lamp = -1;
  Services().setLampState = [&](int slot, int state) { lamp = slot * 10 + state; };
  CompetitorAt(Leg(2)).teamWord = 0;
  EXPECT_EQ(SetRelayLegFinish(Leg(1), kTeamStart, false, false, 5), -1);
  EXPECT_EQ(lamp, 5 * 10 + kLampError);
}

// A leg sent off in the mass start before its team's exchange is timed from the mass
// start, and the team's legs, which overlap, are each counted in full.
TEST_F(RelayTest, AMassStartedLegIsTimedFromTheMassStart) {
  MakeTeam();
  CompetitorAt(Leg(3)).flags |= kFlagMassStarted;
  CompetitorAt(Leg(3)).startTime = kTeamStart + 350000;  // before leg 2 came in
  SetRelayLegFinish(Leg(1), kTeamStart + 180000, false, false, 0);
  SetRelayLegFinish(Leg(2), kTeamStart + 366000, false, false, 0);
  SetRelayLegFinish(Leg(3), kTeamStart + 530000, false, false, 0);
  EXPECT_EQ(CompetitorAt(Leg(2)).totalTime, 186000);
  EXPECT_EQ(CompetitorAt(Leg(3)).totalTime, 180000) << "from the mass start, not from leg 2's finish";
  EXPECT_EQ(CompetitorAt(Leg(0)).totalTime, 546000) << "the legs' times";
  EXPECT_EQ(CompetitorAt(Leg(0)).finishTime, kTeamStart + 546000);
}

TEST_F(RelayTest, MemberStatusPassesToTheTeam) {
  MakeTeam();
  for (int k = 1; k <= 3; ++k) {
    CompetitorAt(Leg(k)).startTime = kTeamStart;
    CompetitorAt(Leg(k)).finishTime = kTeamStart + k * 100000;
  }
  CompetitorAt(Leg(2)).flags |= kFlagDisqualified;
  CompetitorAt(Leg(3)).flags |= kFlagLapped;
  const std::array<int16_t, 4> members{0, 1, 2, 3};
  ComputeTeamResult(members, 3, 3);
  const Competitor& team = CompetitorAt(Leg(0));
  EXPECT_TRUE(team.flags & kFlagDisqualified);
  EXPECT_TRUE(team.flags & kFlagOutOfResults);
  EXPECT_TRUE(team.flags & kFlagLapped);
  CompetitorAt(Leg(2)).flags |= kFlagOutOfResults;
  EXPECT_EQ(SumTeamResults(members, 3), 0) << "a member out of the results";

  const std::array<int16_t, 4> missing{-1, 1, 2, 3};
  EXPECT_EQ(ComputeTeamResult(missing, 3, 3), -1);
  const std::array<int16_t, 4> bad{35, 1, 2, 3};
  EXPECT_EQ(ComputeTeamResult(bad, 3, 3), -2);

  // A team of two legs in: no result, the changes counted.
  CompetitorAt(Leg(0)).flags = 0;
  CompetitorAt(Leg(2)).flags = 0;
  CompetitorAt(Leg(3)).flags = 0;
  CompetitorAt(Leg(3)).finishTime = 0;
  EXPECT_EQ(ComputeTeamResult(members, 3, 3), 2);
  EXPECT_EQ(CompetitorAt(Leg(0)).totalTime, 0);
  EXPECT_EQ(SumTeamResults(members, 2), CompetitorAt(Leg(1)).totalTime + CompetitorAt(Leg(2)).totalTime);
}

// A team whose legs 2 and 3 run in leg classes of their own (each leg there is worked
// out by its own start and finish when alone): whichever record is worked out last,
// and in whatever order, the team and every leg end the same. A peer gets the records
// in an order of its own.
TEST_F(RelayTest, ATeamEndsTheSameWhicheverRecordIsWorkedOutLast) {
  ClassAt(2).legs = 0;
  ClassAt(3).legs = 0;
  ClassAt(3).precision = kPrecisionSeconds;
  MakeTeam();
  CompetitorAt(Leg(2)).classIndex = 2;
  CompetitorAt(Leg(3)).classIndex = 3;
  const TimeValue finishes[] = {0, kTeamStart + 180033, kTeamStart + 366066, kTeamStart + 543099};
  for (int k = 1; k <= 3; ++k) CompetitorAt(Leg(k)).finishTime = finishes[k];
  // Leg 3 never got its start from leg 2 (a finish moved by hand): its own result would
  // be the whole clock time.
  CompetitorAt(Leg(2)).startTime = finishes[1];
  CompetitorAt(Leg(2)).penalty = 500;
  auto state = [&] {
    std::string s;
    for (int k = 0; k <= 3; ++k) {
      const Competitor& c = CompetitorAt(Leg(k));
      s += std::to_string(c.finishTime) + "/" + std::to_string(c.totalTime) + "/" + std::to_string(c.penalty) + " ";
    }
    return s;
  };
  std::array<int, 4> order{0, 1, 2, 3};
  std::string first;
  do {
    // Results left over from earlier times, and no team finish yet.
    for (int k = 1; k <= 3; ++k) CompetitorAt(Leg(k)).totalTime = 12345;
    CompetitorAt(Leg(0)).finishTime = 0;
    CompetitorAt(Leg(0)).totalTime = 0;
    for (int k : order) RecomputeCompetitor(Leg(k));
    if (first.empty()) first = state();
    EXPECT_EQ(state(), first) << "worked out in the order " << order[0] << order[1] << order[2] << order[3];
  } while (std::next_permutation(order.begin(), order.end()));
  EXPECT_EQ(CompetitorAt(Leg(1)).totalTime, 180030);
  EXPECT_EQ(CompetitorAt(Leg(2)).totalTime, 186030 + 500);
  EXPECT_EQ(CompetitorAt(Leg(3)).totalTime, 177030) << "the gap from leg 2's finish, not the clock time";
  EXPECT_EQ(CompetitorAt(Leg(0)).finishTime, finishes[3]) << "the team finishes with its last leg";
  EXPECT_EQ(CompetitorAt(Leg(0)).totalTime, 543090 + 500);
  // Every result worked out afresh gives the same.
  for (int k = 1; k <= 3; ++k) CompetitorAt(Leg(k)).totalTime = 12345;
  RecomputeAllResults(false);
  EXPECT_EQ(state(), first);

  // A leg whose finish goes leaves no result behind, whichever record is worked out.
  CompetitorAt(Leg(3)).finishTime = 0;
  RecomputeCompetitor(Leg(1));
  EXPECT_EQ(CompetitorAt(Leg(3)).totalTime, 0);
  EXPECT_EQ(CompetitorAt(Leg(0)).finishTime, 0);
  EXPECT_EQ(CompetitorAt(Leg(0)).totalTime, 0);
}

// Times moved between the legs of a team (the finish-gap correction over a bib the legs
// share) can leave a leg finishing before the leg before it: its time is no gap below
// zero, it has no result, and the team none until the times are put right.
TEST_F(RelayTest, ALegFinishedBeforeTheLegBeforeItHasNoTime) {
  ClassAt(2).legs = 0;
  MakeTeam();
  CompetitorAt(Leg(2)).classIndex = 2;  // in a leg class, its start never set
  CompetitorAt(Leg(1)).finishTime = kTeamStart + 738329;
  CompetitorAt(Leg(2)).finishTime = kTeamStart + 179849;
  CompetitorAt(Leg(3)).startTime = kTeamStart + 179849;
  CompetitorAt(Leg(3)).finishTime = kTeamStart + 900000;
  for (int k : {2, 0, 1, 3}) {
    RecomputeCompetitor(Leg(k));
    for (int j = 0; j <= 3; ++j) EXPECT_GE(CompetitorAt(Leg(j)).totalTime, 0) << "leg " << j << " after " << k;
  }
  EXPECT_EQ(CompetitorAt(Leg(1)).totalTime, 738320);
  EXPECT_EQ(CompetitorAt(Leg(2)).totalTime, 0);
  EXPECT_EQ(CompetitorAt(Leg(3)).totalTime, 900000 - 738320) << "from the last finish before it";
  EXPECT_EQ(CompetitorAt(Leg(0)).totalTime, 0) << "a leg without a time: no team result";
  EXPECT_EQ(CompetitorAt(Leg(0)).finishTime, 0);

  CompetitorAt(Leg(2)).finishTime = kTeamStart + 800000;  // put right
  RecomputeCompetitor(Leg(2));
  EXPECT_EQ(CompetitorAt(Leg(2)).totalTime, 800000 - 738320);
  EXPECT_EQ(CompetitorAt(Leg(0)).totalTime, 900000);
}

TEST_F(RelayTest, TeamStartGoesToTheRecordTheFirstLegAndTheClass) {
  MakeTeam();
  CompetitorAt(Leg(1)).finishTime = kTeamStart + 5;
  const std::array<int16_t, 4> members{0, 1, 2, 3};
  EXPECT_EQ(SetTeamStartTime(members, 36000000 + 1234, true, true), Leg(1));
  EXPECT_EQ(CompetitorAt(Leg(1)).startTime, 36001234);
  EXPECT_EQ(CompetitorAt(Leg(1)).finishTime, 0);
  EXPECT_TRUE(CompetitorAt(Leg(0)).flags & kFlagThousandths);
  EXPECT_EQ(ClassAt(1).firstStart, 3600123);
  const std::array<int16_t, 2> none{0, -1};
  EXPECT_EQ(SetTeamStartTime(none, 1, false, false), -1);
}

class ResultTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Event().Reset(10, 4);
    Services().Reset();
    EventOutput().Reset();
    Clock().Reset();
    Event().Header().seq = 2;
    runner = AddCompetitor(1, 1, "Runner", false);
  }
  int runner = 0;
};

TEST_F(ResultTest, AThousandthsTimeSwitchesTheRecordForGood) {
  Competitor& c = CompetitorAt(runner);
  c.startTime = 3600000;
  EXPECT_EQ(SetFinishTime(runner, 36123456, true), 1);
  EXPECT_EQ(c.startTime, 36000000);
  EXPECT_EQ(c.finishTime, 36123456);
  EXPECT_EQ(SetStartTime(runner, 3600100, false, false), 1) << "never back to hundredths";
  EXPECT_EQ(c.startTime, 36001000);
  ClassAt(1).precision = kPrecisionHundredths;
  ComputeResult(runner);
  EXPECT_EQ(c.totalTime, 12245) << "the result stays in hundredths";

  // The start side too: a thousandths start scales the stored finish.
  const int other = AddCompetitor(1, 2, "Other", false);
  CompetitorAt(other).finishTime = 3700000;
  SetStartTime(other, 36000000, true, false);
  EXPECT_EQ(CompetitorAt(other).finishTime, 37000000);
}

TEST_F(ResultTest, ResultsTruncatePenaltiesAndPlacings) {
  Competitor& c = CompetitorAt(runner);
  c.startTime = 3600000;
  c.finishTime = 3612349;
  c.penalty = 1000;
  Services().penaltyTimeTotal = [](const Competitor&) { return int32_t{3000}; };
  Services().computeClassPlacings = [](int i) {
    CompetitorAt(i).rank = 4;
    return 1;
  };
  EXPECT_EQ(RecomputeCompetitor(runner), 4);
  EXPECT_EQ(c.totalTime, 13340 + 3000) << "tenths by default";
  float distance = 0;
  EXPECT_EQ(GetScoreboardEvent(0, &distance), runner);

  c.finishTime = c.startTime;
  EXPECT_EQ(RecomputeCompetitor(runner), 0);
  EXPECT_EQ(c.totalTime, 0);
  c.rank = 2;
  c.flags |= kFlagPlacingFixed;
  EXPECT_EQ(RecomputeCompetitor(runner), 2);

  c.finishTime = 3612349;
  EXPECT_TRUE(RecomputeAllResults(true));
  EXPECT_EQ(c.totalTime, 12349);
}

// The setters send and count nothing themselves: the sweep after the command sends the
// start before the finish, whatever order they were set in, and counts the record once.
TEST_F(ResultTest, SettersLeaveSendingAndCountingToTheSweep) {
  std::vector<AnnouncedEvent> sent;
  EventOutput().observer = [&](const AnnouncedEvent& e) { sent.push_back(e); };
  std::vector<int> history;
  Services().addHistoryLine = [&](int, int kind) { history.push_back(kind); };
  FillField(ClassAt(1).code.data(), 6, "H21");  // the peers know a class by its code
  TakeAllAsKnown();
  Event().changeCounter.Reset();
  EventOutputMask() = 0x04;
  SetFinishTime(runner, 200, false);
  SetStartTime(runner, 50, false, true);
  EXPECT_TRUE(sent.empty());
  EXPECT_EQ(history, (std::vector<int>{kHistoryStart}));
  FindChanges();
  std::string kinds;
  for (const AnnouncedEvent& e : sent) kinds += e.kind;
  EXPECT_EQ(kinds, "SPL");
  EXPECT_EQ(sent.front().value, 50);
  EXPECT_EQ(sent.back().value, 200);
  EXPECT_EQ(Event().changeCounter.Value(), 1) << "one record changed";
}

}  // namespace
// The time points follow a corrected result both ways; only an unchanged result keeps
// points that were typed in.
TEST_F(ResultTest, MooseTimePointsFollowACorrectedResult) {
  ClassRecord& cls = ClassAt(1);
  cls.flags[0] = kClassByPoints;
  cls.flags[2] = kMooseNormal << 5;
  cls.basePoints = 300;
  cls.orderValue = 360;  // class best 1.00.00 in ten-second units
  Competitor& c = CompetitorAt(runner);
  c.startTime = 3600000;
  struct Case {
    TimeValue finish;
    int timePoints;
  } cases[] = {
      {3600000 + 360000, 300},  // on the best
      {3600000 + 366000, 294},  // corrected one minute slower
      {3600000 + 363000, 297},  // and faster again
  };
  for (const Case& k : cases) {
    c.finishTime = k.finish;
    RecomputeCompetitor(runner);
    EXPECT_EQ(c.timePoints, k.timePoints) << k.finish;
    EXPECT_EQ(c.points, static_cast<float>(k.timePoints + c.firEstPoints));
  }
  // A recompute scores the result afresh, even over larger points typed in before.
  c.timePoints = 299;
  RecomputeCompetitor(runner);
  EXPECT_EQ(c.timePoints, 297);
}

// Moved to a class whose best is ten units faster, the same result scores ten points less.
TEST_F(ResultTest, MooseTimePointsFollowAMoveToAFasterClass) {
  for (int k = 1; k <= 2; ++k) {
    ClassRecord& cls = ClassAt(k);
    cls.flags[0] = kClassByPoints;
    cls.flags[2] = kMooseNormal << 5;
    cls.basePoints = 300;
  }
  Event().Header().seq = 2;
  ClassAt(1).orderValue = 360;
  ClassAt(2).orderValue = 350;
  Competitor& c = CompetitorAt(runner);
  c.classIndex = 1;
  c.startTime = 3600000;
  c.finishTime = 3600000 + 360000;
  RecomputeCompetitor(runner);
  ASSERT_EQ(c.timePoints, 300);
  c.classIndex = 2;
  RecomputeCompetitor(runner);
  EXPECT_EQ(c.timePoints, 290);
  EXPECT_EQ(c.points, static_cast<float>(290 + c.firEstPoints));
}

}  // namespace tikora
