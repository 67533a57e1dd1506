/*
 * Checks the values computed from point nodes: penalty breakdowns and sums, split and lap times
 * with their ranks, the sorting of misplaced passings, and the entry of shooting results. Runners
 * get nodes under a distance for splits and shootings, or under a negative lap number for laps,
 * and the functions read those nodes together with the class's own points. Shooting results come
 * in by bib and fill the class's shootings in distance order, either directly or through a message
 * to the GUI thread. The last tests feed in out-of-range values and check that results are capped
 * or refused.
 */
#include "results/split_values.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/field_catalogue.h"
#include "core/found_changes.h"
#include "core/point_nodes.h"
#include "services/history_window.h"
#include "network/event_apply.h"
#include "network/event_output.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "results/tests/results_fixture.h"

namespace tikora {
namespace {

using testing::ResultsTest;

constexpr TimeValue kStart = 10 * 360000;

class SplitValuesTest : public ResultsTest {
 protected:
  // Three shootings at 30 s a miss, with one split point at 4.0 between the first two: a penalised
  // split time there takes in the misses at 2.5 but not the later ones.
  void SetUp() override {
    ResultsTest::SetUp();
    SplitOptions().Reset();
    cls = AddClass("H21");
    for (float d : {2.5f, 5.0f, 7.5f}) SetClassPointNode(cls, d, 3000, 'B', 'V', 'G');
    SetClassPointNode(cls, 4.0f, 0, 'V', 'V', 'G');
  }
  // Returns the competitor's index, not the bib; the first runner added has index 0. A finish of 0
  // means no finish time yet.
  int Runner(int bib, TimeValue finish = 0) {
    int i = AddCompetitor(cls, bib);
    CompetitorAt(i).startTime = kStart;
    CompetitorAt(i).finishTime = finish;
    return i;
  }
  int cls = 0;
};

TEST_F(SplitValuesTest, PenaltyBreakdownTexts) {
  struct Case {
    std::vector<std::pair<float, int>> misses;
    float limit;
    const char* text;
  };
  // A shooting without a node shows as N and adds nothing to the sum, while a recorded zero shows
  // as 0. A limit of 6.0 stops before the shooting at 7.5 and drops the sum as well.
  const Case cases[] = {
      {{{2.5f, 1}, {5.0f, 0}, {7.5f, 2}}, 0, "1+0+2=3"},
      {{{2.5f, 1}, {5.0f, 0}}, 0, "1+0+N=1"},
      {{{2.5f, 1}, {5.0f, 0}, {7.5f, 2}}, 6.0f, "1+0"},
      {{}, 0, "N+N+N=0"},
  };
  int bib = 1;
  for (const Case& c : cases) {
    int i = Runner(bib++);
    for (auto [d, m] : c.misses) SetPointNode(true, i, d, static_cast<uint32_t>(m), 'B');
    std::string text;
    EXPECT_EQ(FormatPenaltyDetails(CompetitorAt(i), &text, c.limit), static_cast<int>(strlen(c.text)));
    EXPECT_EQ(text, c.text);
  }
  // Indexes 0 and 1 are the runners of the first two cases: 1+0+2 misses at 3000 each make 9000.
  EXPECT_EQ(GetPenaltyTimeTotal(CompetitorAt(0)), 3 * 3000);
  EXPECT_GT(ComparePenaltyDetails(CompetitorAt(1), CompetitorAt(0)), 0) << "N sorts after a digit";
  int other = AddClass("D21");
  int plain = AddCompetitor(other, 99);
  std::string text = "old";
  // A class without shootings clears the caller's old text, and its competitor compares as equal
  // to the others.
  EXPECT_EQ(FormatPenaltyDetails(CompetitorAt(plain), &text, 0), 0);
  EXPECT_EQ(text, "");
  EXPECT_EQ(ComparePenaltyDetails(CompetitorAt(plain), CompetitorAt(0)), 0);
  // Shootings are numbered from 1 by distance; 4.0 is a split point without shooting, hence -1.
  EXPECT_EQ(GetShootingNumber(cls, 5.0f), 2);
  EXPECT_EQ(GetShootingNumber(cls, 4.0f), -1);
}

TEST_F(SplitValuesTest, TimesAndRanksAtSplitPoints) {
  int a = Runner(1, kStart + 90000);
  int b = Runner(2);
  SetPointNode(true, a, 2.5f, 2, 'B');
  SetPointNode(true, a, 4.0f, kStart + 20000, 'V');
  SetPointNode(true, b, 4.0f, kStart + 25000, 'V');
  TimeValue passing;
  EXPECT_EQ(GetTimeAtPoint(a, 4.0f, &passing), 2);
  EXPECT_EQ(passing, kStart + 20000);
  EXPECT_EQ(GetTimeAtPoint(a, kFinishKey, &passing), 2);
  EXPECT_EQ(passing, kStart + 90000) << "no finish node: the finish time";

  TimeValue best;
  // 22000 falls between a's 20000 and b's 25000. With penalties counted a has 26000, so the same
  // time ranks first and b's 25000 becomes the best.
  EXPECT_EQ(RankAtPoint(cls, 22000, 4.0f, &best), 2);
  EXPECT_EQ(best, 20000);
  SplitOptions().penaltyInSplits = 1;  // two misses of 30 s: 20000 + 6000
  EXPECT_EQ(RankAtPoint(cls, 22000, 4.0f, &best), 1);
  EXPECT_EQ(best, 25000);
  // The extremes leave penalties out even with the option on: a still counts as 20000, not 26000.
  // A gives the fastest time and V the slowest.
  EXPECT_EQ(GetSplitTimeExtreme(cls, 4.0f, 'A'), 20000);
  EXPECT_EQ(GetSplitTimeExtreme(cls, 4.0f, 'V'), 25000);
  EXPECT_EQ(GetSplitTimeExtreme(cls, 3.0f, 'A'), NoTime);
}

TEST_F(SplitValuesTest, LapValues) {
  int a = Runner(1, kStart + 40000);
  // Laps recorded out of order: renumbering puts the earliest passing on lap 1.
  SetPointNode(true, a, -1.0f, kStart + 30000, 'C');
  SetPointNode(true, a, -2.0f, kStart + 10000, 'C');
  SetPointNode(true, a, -3.0f, kStart + 21000, 'C');
  RenumberLaps(a);
  EXPECT_EQ(CompetitorAt(a).rounds, 3);
  EXPECT_EQ(GetLapNodeTime(a, -1), kStart + 10000);
  EXPECT_EQ(GetLapNodeTime(a, -2), kStart + 21000);
  EXPECT_EQ(GetLapNodeTime(a, -3), kStart + 30000);
  // A lap that has no node reads as 0, not as an error code.
  EXPECT_EQ(GetLapNodeTime(a, -4), 0);

  TimeValue end;
  // Lap 0 stands for the start, so this is lap 1 itself. The next call gives its laps in reverse
  // and still gets 21000 - 10000 = 11000, with the later passing as the end.
  EXPECT_EQ(GetLapSplitTime(a, 0, 1, &end), 10000);
  EXPECT_EQ(GetLapSplitTime(a, 2, 1, &end), 11000) << "either order of laps";
  EXPECT_EQ(end, kStart + 21000);
  EXPECT_EQ(GetLapSplitTime(a, 3, 4, &end), 10000) << "the last lap ends at the finish";
  EXPECT_EQ(end, kStart + 40000);

  int b = Runner(2);
  SetPointNode(true, b, -1.0f, kStart + 12000, 'C');
  CompetitorAt(b).rounds = 1;
  // Lap 1 took a 10000 and b 12000, so 11000 ranks between them and 13000 behind both.
  EXPECT_EQ(RankAtLap(cls, 11000, 1), 2);
  EXPECT_EQ(RankAtLap(cls, 13000, 1), 3);
  EXPECT_EQ(RankAtLapSplit(cls, 11500, 0, 1), 2);
}

// Sorting hands the same three times out again by distance: 10000 moves from 7.5 to 2.5, 21000
// from 2.5 to 5.0 and 30000 from 5.0 to 7.5. The lap at 5000 is earlier than them all and would
// take 2.5 if laps were sorted along.
TEST_F(SplitValuesTest, SplitTimesSortedIntoDistanceOrder) {
  int a = Runner(1, kStart + 40000);
  EXPECT_EQ(SortCompetitorSplitTimes(a), 0) << "no split nodes: left alone";
  // Times given to the wrong points: the earliest belongs to the shortest distance.
  SetPointNode(true, a, 5.0f, kStart + 30000, 'V');
  SetPointNode(true, a, 2.5f, kStart + 21000, 'V');
  SetPointNode(true, a, 7.5f, kStart + 10000, 'V');
  SetPointNode(true, a, -1.0f, kStart + 5000, 'C');  // laps stay as they are
  EXPECT_EQ(SortCompetitorSplitTimes(a), 3);
  const struct {
    float distance;
    TimeValue passing;
  } points[] = {{2.5f, kStart + 10000}, {5.0f, kStart + 21000}, {7.5f, kStart + 30000}};
  for (const auto& p : points) {
    TimeValue at = 0;
    GetTimeAtPoint(a, p.distance, &at);
    EXPECT_EQ(at, p.passing) << p.distance;
  }
  EXPECT_EQ(GetLapNodeTime(a, -1), kStart + 5000);
}

TEST_F(SplitValuesTest, ShootingResultsFillTheNextShooting) {
  int a = Runner(7);
  EXPECT_EQ(SetNextShootingPenalty(7, 1), a);
  // Zero misses is a result too and uses up the second shooting; otherwise the 3 below would land
  // at 5.0 instead of 7.5.
  EXPECT_EQ(SetNextShootingPenalty(7, 0), a);
  EXPECT_EQ(SetNextShootingPenalty(7, 3), a);
  EXPECT_EQ(SetNextShootingPenalty(7, 2), -3) << "every shooting filled";
  // The refusals differ: -3 when no shooting is left, -2 for a bib nobody has, and -1 below for a
  // class without shootings.
  EXPECT_EQ(SetNextShootingPenalty(8, 2), -2);
  std::string text;
  FormatPenaltyDetails(CompetitorAt(a), &text, 0);
  EXPECT_EQ(text, "1+0+3=4");
  FindChanges();  // as the window thread does after the command
  EXPECT_TRUE(Event().changedBitmap.Test(a));
  int other = AddClass("D21");
  AddCompetitor(other, 9);
  EXPECT_EQ(SetNextShootingPenalty(9, 1), -1);
}

TEST_F(SplitValuesTest, ShootingResultFromAnotherThreadIsAppliedOnTheGuiThread) {
  int a = Runner(7);
  std::vector<Received> log;
  platform::Hwnd main = MakeRecordingWindow(&log);
  platform::SetWindowProc(main, [](platform::Hwnd h, uint32_t m, platform::WParam w, platform::LParam l) {
    if (m == kMsgShootingPenalty) return static_cast<platform::LResult>(OnShootingPenaltyMessage(l));
    return platform::DefWindowProc(h, m, w, l);
  });
  std::thread reader([main] { EXPECT_TRUE(PostShootingPenalty(main, 7, 2)); });
  // Joining first means the message is already posted when the misses are checked, so the -1 shows
  // that posting alone stores nothing.
  reader.join();
  int32_t misses = -1;
  GetPenaltyCountAt(CompetitorAt(a), 2.5f, &misses);
  EXPECT_EQ(misses, -1) << "nothing changes before the GUI thread takes the message";
  platform::PumpMessages();
  GetPenaltyCountAt(CompetitorAt(a), 2.5f, &misses);
  EXPECT_EQ(misses, 2);
}

}  // namespace
}  // namespace tikora

namespace tikora {
namespace {

// The penalty breakdown field shows a relay team's sum of its legs' misses.
TEST_F(SplitValuesTest, PenaltyBreakdownFieldOfARelayTeam) {
  ClassAt(cls).legs = 2;
  const int team = AddCompetitor(cls, 10);
  const int first = AddCompetitor(cls, 10);
  const int second = AddCompetitor(cls, 10);
  // Leg 0 is the team's own entry and 1 and 2 its runners; they belong together by the shared
  // teamWord. team + leg relies on the three having been added one after another.
  for (int leg = 0; leg <= 2; ++leg) {
    Competitor& c = CompetitorAt(team + leg);
    c.teamWord = static_cast<uint16_t>(7 << 3);
    c.leg = static_cast<int8_t>(leg);
  }
  SetPointNode(true, first, 2.5f, 1, 'B');
  SetPointNode(true, second, 2.5f, 2, 'B');
  SetPointNode(true, second, 5.0f, 1, 'B');
  std::string expected;
  ASSERT_GT(FormatTeamPenaltyDetails(CompetitorAt(team), &expected, 0), 0);
  char text[kFieldTextSize];
  FormatFieldValue(kFieldDetails, text, CompetitorAt(team), cls, kPrecisionSeconds, 0, false);
  EXPECT_EQ(text, expected);
  // At 2.5 the legs sum to 1 + 2 = 3. At 5.0 the second leg's 1 stands alone, as the first has no
  // result there.
  EXPECT_EQ(expected.substr(0, 4), "3+1+");
}

// Shooting values from a damaged split-point file or another workstation's records can be
// anything a node holds: no penalty sum or product may wrap round.
TEST_F(SplitValuesTest, DamagedShootingValuesCannotWrapThePenaltyRound) {
  constexpr int32_t kMost = kMaxMisses * kMaxPenaltyUnit;
  struct Case {
    const char* what;
    uint32_t unit;
    std::vector<uint32_t> misses;  // at 2.5, 5.0 and 7.5 km
    int32_t penalty;
  };
  // The third case sums to 4294967299, which in 32 bits would wrap to a believable 3 misses. The
  // expected values show that the total of misses is capped at kMaxMisses and the unit at
  // kMaxPenaltyUnit, so the largest product is kMost.
  const Case cases[] = {
      {"sound values", 3000, {1, 0, 2}, 9000},
      {"misses beyond any shooting", 3000, {4000000000u, 1, 1}, kMaxMisses * 3000},
      {"misses that sum past 32 bits", 3000, {2147483647u, 2147483647u, 5}, kMaxMisses * 3000},
      {"a unit past 32 bits signed", 4000000000u, {2, 0, 0}, 2 * kMaxPenaltyUnit},
      {"both damaged", 2147483647u, {2147483647u, 0, 0}, kMost},
  };
  int bib = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int k = AddClass(("K" + std::to_string(bib)).c_str());
    for (float d : {2.5f, 5.0f, 7.5f}) SetClassPointNode(k, d, c.unit, 'B', 'V', 'G');
    SetClassPointNode(k, 4.0f, 0, 'V', 'V', 'G');
    const int i = AddCompetitor(k, bib++);
    CompetitorAt(i).startTime = kStart;
    const float at[] = {2.5f, 5.0f, 7.5f};
    for (size_t n = 0; n < c.misses.size(); ++n) SetPointNode(true, i, at[n], c.misses[n], 'B');
    EXPECT_EQ(GetPenaltyTimeTotal(CompetitorAt(i)), c.penalty);
    // A penalised split time stays a time: ranked behind a clean one, never before it.
    SetPointNode(true, i, 4.0f, kStart + 20000, 'V');
    const int clean = AddCompetitor(k, 500 + bib);
    CompetitorAt(clean).startTime = kStart;
    SetPointNode(true, clean, 4.0f, kStart + 30000, 'V');
    SplitOptions().penaltyInSplits = 1;
    TimeValue best;
    // Sound values give 20000 + 3000 = 23000, ahead of 30000, so the rank is 2. The damaged ones
    // push the time past 30000 and the rank is 1, as an equal time does not count as ahead; a
    // penalty wrapped below zero would show up as 2.
    EXPECT_EQ(RankAtPoint(k, 30000, 4.0f, &best), c.penalty > 10000 ? 1 : 2);
    SplitOptions().penaltyInSplits = 0;
  }
  // A peer's record of 20 million misses (a shooting "time" of 2e9 hundredths).
  const int i = Runner(900);
  // The record is accepted as it comes, and the cap takes effect when the penalty is summed.
  EXPECT_GE(EventResultIndex(ApplyEventRecord(BuildEventRecord('B', i, 2000000000, 2.5f))), 0);
  EXPECT_EQ(GetPenaltyTimeTotal(CompetitorAt(i)), kMaxMisses * 3000);
  // A shooting system's garbled result is refused, and nothing is stored.
  EXPECT_EQ(SetNextShootingPenalty(900, 50000000), -4);
  EXPECT_EQ(SetNextShootingPenalty(900, -3), -4);
  int32_t misses = 0;
  // The peer's record already fills 2.5, so 5.0 is where a refused result would have gone.
  EXPECT_EQ(GetPenaltyCountAt(CompetitorAt(i), 5.0f, &misses), -1);
}

TEST_F(SplitValuesTest, AShootingResultAddsItsJournalLine) {
  ToggleJournalWindow(0, 0);
  const platform::Hwnd journal = HistoryWindow().window.load();
  ASSERT_NE(journal, 0u);
  const platform::Hwnd lines = platform::GetDlgItem(journal, kHistoryList);
  Runner(7);
  EXPECT_EQ(SetNextShootingPenalty(7, 2), 0);
  // The journal's list box gets its line through the message queue, so the count is taken after
  // pumping.
  platform::PumpMessages();
  EXPECT_EQ(platform::ListBoxGetCount(lines), 1);
  ToggleJournalWindow(0, 0);
  HistoryWindow().Reset();
}

}  // namespace
}  // namespace tikora
