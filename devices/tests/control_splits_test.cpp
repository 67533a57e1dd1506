// Control split times and their ranks in the class, from the competitors' punches.
#include "results/control_splits.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/result_computation.h"

namespace tikora {
namespace {

constexpr TimeValue kStart = 36000 * 100;  // 10.00.00

class ControlSplitsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Event().Reset();
    cls = CreateClass(0, "H21", 0);
    other = CreateClass(0, "D21", 0);
  }
  void TearDown() override { Event().Reset(); }

  // Punches in hundredths after the start by control ordinal; 0 leaves the control out.
  int Runner(int inClass, TimeValue start, const std::vector<TimeValue>& punches) {
    const int i = AddCompetitor(inClass, 10 + Event().CompetitorCount(), "Rastit", false);
    SetStartTime(i, start, false, false);
    for (size_t k = 0; k < punches.size(); ++k)
      if (punches[k]) SetPointNode(true, i, static_cast<float>(k + 1), static_cast<uint32_t>(start + punches[k]), 'R');
    return i;
  }

  int cls = 0;
  int other = 0;
};

TEST_F(ControlSplitsTest, PunchAndLegTimes) {
  const int a = Runner(cls, kStart, {30000, 0, 90000});
  EXPECT_EQ(GetControlPunchTime(a, 1), kStart + 30000);
  EXPECT_EQ(GetControlLegTime(a, 1), 30000) << "the first leg runs from the start";
  EXPECT_EQ(GetControlPunchTime(a, 2), 0);
  EXPECT_EQ(GetControlLegTime(a, 2), 0);
  EXPECT_EQ(GetControlLegTime(a, 3), 60000) << "from the punch before, past the missing one";
  EXPECT_EQ(GetControlLegTime(a, 4), 0);
}

TEST_F(ControlSplitsTest, RanksCountOnlyFasterPunchesOfTheClass) {
  // In seconds: control 1 splits 300, 200, 200, none, 100 (other class); legs to control 2:
  // 400, 100, 300, 50 (a runner who missed control 1: from his start), 10 (other class).
  Runner(cls, kStart, {30000, 70000});
  Runner(cls, kStart + 6000, {20000, 30000});
  Runner(cls, kStart, {20000, 50000});
  Runner(cls, kStart, {0, 5000});
  Runner(other, kStart, {10000, 11000});
  struct Case {
    const char* what;
    bool leg;
    TimeValue time;
    int control;
    int rank;
  } cases[] = {
      {"fastest split", false, 20000, 1, 1},
      {"ties share the rank", false, 20001, 1, 3},
      {"slowest split", false, 30000, 1, 3},
      {"behind everyone", false, 99999, 1, 4},
      {"a later start counts from its own start", false, 30001, 2, 3},
      {"fastest leg", true, 5000, 2, 1},
      {"leg behind three", true, 30001, 2, 4},
      {"a control nobody punched", true, 100, 7, 1},
  };
  for (const Case& c : cases) {
    const int rank = c.leg ? RankControlLegTime(cls, c.time, c.control) : RankControlSplitTime(cls, c.time, c.control);
    EXPECT_EQ(rank, c.rank) << c.what;
  }
}

TEST_F(ControlSplitsTest, APunchBeforeTheStartIsNoSplit) {
  Runner(cls, kStart, {-500});  // the card's clock was behind
  Runner(cls, kStart, {1000});
  EXPECT_EQ(RankControlSplitTime(cls, 2000, 1), 2);
}

}  // namespace
}  // namespace tikora
