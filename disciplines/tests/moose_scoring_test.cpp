/*
 * Checks the moose scoring rules directly on the global event state, with no windows involved. One
 * class of three runners is enough: a test writes raw values into the records, calls a scoring
 * function and looks at both the return value and what was stored. Time points depend on the class
 * best, which scoring one runner can lower and so change the others. The later tests cover how
 * stored points survive a computation and how correct distances are read from and written to the
 * companion file.
 */
#include "results/moose_scoring.h"

#include <gtest/gtest.h>

#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/result_computation.h"
#include "core/service_hooks.h"
#include "core/time_value.h"
#include "platform/ini.h"
#include "platform/tests/temp_dir.h"

namespace tikora {
namespace {

constexpr int kClass = 1;

class MooseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Event().Reset(10, 3);
    Event().Header().seq = 1;
    Event().Header().athletes = 3;
    Services().Reset();
    CorrectEstimates().Reset();
    ClassRecord& c = ClassAt(kClass);
    c.flags[0] = kClassByPoints;
    c.flags[2] = kMooseNormal << 5;
    c.basePoints = 300;
    c.orderValue = 360;  // class best 1.00.00 in 10-second units
    for (int i = 0; i < 3; ++i) CompetitorAt(i).classIndex = kClass;
  }
  Competitor& Runner(int i) { return CompetitorAt(i); }
};

TEST_F(MooseTest, TimePointsCountTenSecondUnitsBehindTheBest) {
  struct Case {
    int32_t result;
    int points;
  } cases[] = {
      {360000, 300},  // on the class best
      {360999, 300},  // 1.00.09,99: the same units
      {361000, 299},  // one unit behind
      {540000, 120},
      {720000, 0},    // 300 units behind
      {900000, 0},
      {0, 0},         // no result
  };
  // Results are cut to whole ten-second units before comparing, so 360999 still counts as 360. A
  // loss larger than the base stops at zero: 720000 is 720 units, 360 over the best, and gives 0
  // rather than -60.
  for (const Case& k : cases) {
    Runner(0).totalTime = k.result;
    EXPECT_EQ(MooseTimePoints(0), k.points) << k.result;
  }
  EXPECT_EQ(MooseTimePoints(-1), -1);
  // 500 hundredths cut down to 0 units, which must not be taken for a new class best.
  Runner(0).totalTime = 500;  // under ten seconds: no units, the best stays
  EXPECT_EQ(MooseTimePoints(0), 0);
  EXPECT_EQ(ClassAt(kClass).orderValue, 360);
}

// Scoring runner 0 also rewrites runner 1: 400 units against the new best of 350 is 50 behind, so
// 300 - 50 = 250. The total becomes 250 + 270 + 60 = 580 from the estimate points already stored.
TEST_F(MooseTest, AFasterResultLowersTheBestAndRescoresTheClass) {
  Runner(1).totalTime = 400000;  // 400 units
  Runner(1).timePoints = 260;
  Runner(1).firEstPoints = 270;
  Runner(1).firShooting = 10;
  Runner(0).totalTime = 350000;  // 350 units, below the best of 360
  TakeAllAsKnown();  // what the other workstations hold
  EXPECT_EQ(MooseTimePoints(0), 300);
  EXPECT_EQ(ClassAt(kClass).orderValue, 350);
  EXPECT_EQ(Runner(1).timePoints, 250) << "ten points lower with the new best";
  EXPECT_EQ(Runner(1).points, 250 + 270 + 60);
  FindChanges();  // as the main window does after the command
  // Runner 1 was never named in the call, yet its change has to be found so that it reaches the
  // other workstations.
  EXPECT_TRUE(Event().changedBitmap.Test(1));
}

TEST_F(MooseTest, EstimatePointsAgainstTheCorrectDistances) {
  CorrectEstimates().pairs[5] = {110, 155};
  Competitor& r = Runner(0);
  r.firControl = 5;
  r.firEstimate1 = 120;
  r.firEstimate2 = 150;
  EXPECT_EQ(MooseEstimatePoints(0, 0), 270);  // 2 x 10 + 2 x 5
  r.firEstimate1 = 261;                       // error 2 x 151 + 10 = 312
  EXPECT_EQ(MooseEstimatePoints(0, 0), 0);
  // Control 0 uses the class's own pairs; a control beyond the table scores against 0.
  ClassAt(kClass).correctEstimates = {100, 200, 120, 220};
  r.secControl = 0;
  r.secEstimate1 = 200;
  r.secEstimate2 = 220;
  EXPECT_EQ(MooseEstimatePoints(0, 1), 300);
  // Against distances of 0 the estimates themselves are the errors: 300 - 2 x (10 + 20) = 240.
  r.secControl = 77;
  r.secEstimate1 = 10;
  r.secEstimate2 = 20;
  EXPECT_EQ(MooseEstimatePoints(0, 1), 240);
  EXPECT_EQ(MooseEstimatePoints(-1, 0), 0);
}

// The same record is scored by each method in turn. The double race counts both shootings, 5 + 7 =
// 12 at 6 points, while the walk counts the first alone, 5 x 6 = 30. Each call also rewrites the
// stored parts, so the checks on them must directly follow the call they belong to.
TEST_F(MooseTest, TotalsByMethod) {
  Competitor& r = Runner(0);
  r.totalTime = 361000;
  r.firControl = 0;
  r.secControl = 0;
  ClassAt(kClass).correctEstimates = {100, 200, 150, 250};
  r.firEstimate1 = 100;
  r.firEstimate2 = 150;  // exact: 300
  r.secEstimate1 = 210;
  r.secEstimate2 = 250;  // off by 10: 280
  r.firShooting = 5;
  r.secShooting = 7;
  EXPECT_DOUBLE_EQ(MooseTotalPoints(0, kMooseNormal), 299 + 300 + 30);
  EXPECT_EQ(r.secEstPoints, 0) << "method 1 ignores the second control";
  EXPECT_DOUBLE_EQ(MooseTotalPoints(0, kMooseDouble), 299 + 300 + 280 + 6 * 12);
  EXPECT_DOUBLE_EQ(MooseTotalPoints(0, kMooseWalk), 300 + 280 + 30);
  EXPECT_EQ(r.timePoints, 0) << "no time points in a walk";
  // A method with no scoring rule gives 0, while an index below zero gives -1.
  EXPECT_DOUBLE_EQ(MooseTotalPoints(0, 4), 0);
  EXPECT_DOUBLE_EQ(MooseTotalPoints(-1, kMooseNormal), -1.0);
}

TEST_F(MooseTest, AStoredLargerTimePointsSurvivesComputeResultButNotRecompute) {
  Competitor& r = Runner(0);
  r.startTime = 3600000;
  r.finishTime = 3600000 + 361000;
  ComputeResult(0);
  const int16_t computed = r.timePoints;
  ASSERT_LT(computed, 310);
  // Typed over the computed points of the same result: a larger value stays.
  r.timePoints = 310;
  ComputeResult(0);
  EXPECT_EQ(r.timePoints, 310);
  EXPECT_EQ(r.points, 310 + r.firEstPoints);
  // A recompute scores the same finished result afresh: the larger stored value goes.
  RecomputeCompetitor(0);
  EXPECT_EQ(r.timePoints, computed);
  EXPECT_EQ(r.points, computed + r.firEstPoints);
  // Without a finish there are no time points, whatever was stored.
  r.timePoints = 310;
  // A finish equal to the start leaves no elapsed time, which counts as not finished.
  r.finishTime = r.startTime;
  RecomputeCompetitor(0);
  EXPECT_EQ(r.timePoints, 0);
}

TEST_F(MooseTest, CorrectDistancesFromTheCompanionFile) {
  testing::TempDir temp;
  const std::string competition = temp.File("kisa.dat");
  const std::string companion = temp.File("kisa.txt");
  struct Line {
    const char* key;
    const char* value;
  } lines[] = {{"1", "120 150"}, {"2", "120, 340"}, {"3", "150"}, {"4", "60;70"}, {"50", "100 100"}};
  for (const Line& l : lines) ASSERT_TRUE(platform::ProfileWriteString("HHARVIOT", l.key, l.value, companion));
  EXPECT_EQ(LoadCorrectEstimates(competition), 2);
  EXPECT_EQ(GetCorrectEstimate1(1), 120);
  EXPECT_EQ(GetCorrectEstimate2(1), 150);
  EXPECT_EQ(GetCorrectEstimate1(2), 0) << "340 is over 300";
  EXPECT_EQ(GetCorrectEstimate1(3), 0) << "one number";
  EXPECT_EQ(GetCorrectEstimate2(4), 70);
  EXPECT_EQ(GetCorrectEstimate1(50), 0);

  // A pair of zeros means no distances, so saving leaves control 4 out. The refused keys 2, 3 and
  // 50 also go, because the saved section holds the table as it stands in memory.
  CorrectEstimates().pairs[4] = {0, 0};
  ASSERT_TRUE(SaveCorrectEstimates(competition));
  EXPECT_EQ(platform::ProfileKeys("HHARVIOT", companion), (std::vector<std::string>{"1"}));
  EXPECT_EQ(platform::ProfileGetString("HHARVIOT", "1", "", companion), "120, 150");

  int warned = 0;
  // Without an extension the name cannot be turned into a companion name; the callback counts the
  // warning, which must come once.
  LoadCorrectEstimates(temp.File("noextension"), [&](const OperatorMessage& m) {
    warned += m.caption == "Nimi puuttuu";
  });
  EXPECT_EQ(warned, 1);
}

TEST_F(MooseTest, NumberPairsCountOnlyPiecesWithDigits) {
  struct Case {
    const char* text;
    int found;
    int a;
    int b;
  } cases[] = {
      {" 12.\t34;", 2, 12, 34},
      {"120, 150", 2, 120, 150},
      {"0 0", 2, 0, 0},
      {"150", 1, 150, 0},
      {"x, 150", 1, 150, 0},  // "x" is no number and must not count as 0
      {"120 - 150", 2, 120, 150},
      {"abc", 0, 0, 0},
      {"", 0, 0, 0},
      {"1 2 3", 2, 1, 2},
  };
  for (const Case& k : cases) {
    // Starting from -1 shows that a number not found is written as 0 and not left untouched. A
    // lone "-" has no digits and is skipped, and a third number is ignored.
    int a = -1, b = -1;
    EXPECT_EQ(ParseNumberPair(k.text, &a, &b), k.found) << k.text;
    EXPECT_EQ(a, k.a) << k.text;
    EXPECT_EQ(b, k.b) << k.text;
  }
}

}  // namespace
}  // namespace tikora
