/*
 * Checks the ring of latest scoreboard events, which is read by age with 0 as the newest. A push
 * overwrites the oldest event once 64 are held and calls the window's notice if one is set. The
 * ring also follows the competitor table: deletions renumber its events, and an event reset
 * empties it.
 */
#include "devices/scoreboard_ring.h"

#include <gtest/gtest.h>

#include "core/competitor_index_stores.h"
#include "core/event_data.h"

namespace tikora {
namespace {

class ScoreboardRingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Event().Reset(200, 4);
    ResetScoreboardRing();
  }
  // The notice set in a test refers to that test's local counter, so it must not outlive the test.
  void TearDown() override { SetScoreboardWindowNotice(nullptr); }
};

TEST_F(ScoreboardRingTest, LatestEventsFirstAndTheOldestOverwritten) {
  float distance = -1;
  for (int16_t n = 0; n < kScoreboardRingSize; ++n) EXPECT_EQ(GetScoreboardEvent(n, &distance), -1);
  EXPECT_EQ(PushScoreboardEvent(10, 2.5f), 0);
  EXPECT_EQ(GetScoreboardEvent(0, &distance), 10);
  EXPECT_EQ(distance, 2.5f);
  for (int16_t n = 1; n < kScoreboardRingSize; ++n) EXPECT_EQ(GetScoreboardEvent(n, &distance), -1);
  EXPECT_EQ(GetScoreboardEvent(-1, &distance), -1);
  EXPECT_EQ(GetScoreboardEvent(64, &distance), -1);

  // Indexes 11 to 74 fill all 64 places: the newest, 74, is at 0, the oldest, 11, at 63, and index
  // 10 has been overwritten.
  for (uint16_t i = 1; i <= 64; ++i) PushScoreboardEvent(static_cast<uint16_t>(10 + i), 0.0f);
  EXPECT_EQ(GetScoreboardEvent(0, &distance), 74);
  EXPECT_EQ(GetScoreboardEvent(63, &distance), 11) << "the first push is gone";
}

TEST_F(ScoreboardRingTest, TheWindowIsToldOnlyWhenOpen) {
  int notices = 0;
  PushScoreboardEvent(1, 0.0f);
  SetScoreboardWindowNotice([&] { ++notices; });
  PushScoreboardEvent(2, 0.0f);
  EXPECT_EQ(notices, 1);
}

TEST_F(ScoreboardRingTest, EventsFollowDeletedCompetitorsAndSurviveNoReset) {
  PushScoreboardEvent(5, 0.0f);
  PushScoreboardEvent(7, 1.0f);
  PushScoreboardEvent(3, 0.0f);
  // Deleting competitor 5 drops its event and moves 7 down to 6, while 3 lies below it and stays.
  ShiftCompetitorIndexes(5);
  float distance = 0;
  EXPECT_EQ(GetScoreboardEvent(0, &distance), 3);
  EXPECT_EQ(GetScoreboardEvent(1, &distance), 6);
  EXPECT_EQ(GetScoreboardEvent(2, &distance), -1) << "the deleted competitor's event is gone";

  Event().Reset(200, 4);
  EXPECT_EQ(GetScoreboardEvent(0, &distance), -1);
  PushScoreboardEvent(9, 0.0f);
  ShiftCompetitorIndexes(1);
  EXPECT_EQ(GetScoreboardEvent(0, &distance), 8) << "still registered after the reset";
}

}  // namespace
}  // namespace tikora
