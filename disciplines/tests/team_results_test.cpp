/*
 * Checks scoring by placing, club points, and team results summed from members in another class.
 * Each test fills the shared event through the fixture, passes record indexes in a list closed by
 * kEndOfOrder, and reads results back from the records or the club table. The event and the place
 * points are global, so SetUp resets both before a class is added.
 */
#include "results/team_results.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/event_data.h"
#include "core/found_changes.h"
#include "results/placings.h"
#include "results/series_points.h"

namespace tikora {
namespace {

class TeamResultsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Event().Reset(40, 5);
    PlacePoints().Reset();
    ParsePlacePoints("30,29,28,27,26,25,24,23,22,21,20", &PlacePoints().placePoints);
    cls = AddClass(0);
  }
  int AddClass(int kind) {
    int index = Event().ClassCount() + 1;
    ClassAt(index).flags[0] = static_cast<uint8_t>(kind << 3);
    Event().Header().seq = static_cast<uint8_t>(index);
    return index;
  }
  // Returns the record's index, which List and the checks use. The class must already exist, since
  // its athlete count is raised along with the event's.
  int Add(int klass, const char* club, int placing, int32_t result, int team = 0, uint32_t flags = 0) {
    int i = Event().CompetitorCount();
    Competitor& c = CompetitorAt(i);
    c = Competitor{};
    c.classIndex = static_cast<int16_t>(klass);
    // The field is padded with blanks and the name copied without its terminating zero, so a club
    // name must fit the field.
    memset(c.club.data(), ' ', c.club.size());
    memcpy(c.club.data(), club, strlen(club));
    c.rank = static_cast<int16_t>(placing);
    c.totalTime = result;
    // The team number sits above the low three bits: team 2 is stored as 16.
    c.teamWord = static_cast<uint16_t>(team << 3);
    c.flags = flags;
    ++Event().Header().athletes;
    ++ClassAt(klass).athletes;
    return i;
  }
  std::vector<uint16_t> List(std::initializer_list<int> members) {
    std::vector<uint16_t> list;
    for (int m : members) list.push_back(static_cast<uint16_t>(m));
    list.push_back(kEndOfOrder);
    return list;
  }
  int cls = 0;
};

TEST_F(TeamResultsTest, CupPointsByPlacing) {
  // Pairs of placing and points; 0 and 31 lie just outside the scoring places, and 30 still earns
  // 1.
  const int expected[][2] = {{0, 0}, {1, 100}, {2, 80}, {9, 29}, {10, 26}, {14, 18}, {15, 16}, {30, 1}, {31, 0}};
  for (const auto& e : expected) EXPECT_EQ(McPlacementPoints(e[0]), e[1]) << e[0];
}

TEST_F(TeamResultsTest, ClubPointsWithTheMemberLimitAndSharedPlaces) {
  int a1 = Add(cls, "Lahti", 1, 100);
  int a2 = Add(cls, "LAHTI", 2, 110);
  int b3 = Add(cls, "Kainuu", 3, 120);
  int b3b = Add(cls, "Kainuu", 3, 120);
  int a5 = Add(cls, "Lahti", 5, 130);
  int none = Add(cls, "Vuokatti", 0, 0);
  CompetitorAt(a1).points = 618;  // the class's own points, a moose race's say
  // Taken after the last setup change, so that FindChanges below could only find what
  // ComputeClubPoints altered.
  TakeAllAsKnown();  // what the other workstations hold
  const uint16_t changes = Event().changeCounter.Value();
  ClubPointsTable table;
  // Two clubs: Lahti and LAHTI count as one, with 30 + 29 = 59, and Vuokatti has no placing. Fifth
  // place would be worth 26, but Lahti's two scorers are already used.
  EXPECT_EQ(ComputeClubPoints(List({a1, a2, b3, b3b, a5, none}), &table), 2);
  EXPECT_EQ(table.PointsOf(a5), 0) << "a club's third finisher scores nothing";
  EXPECT_EQ(table.PointsOf(b3), 28);
  EXPECT_EQ(table.PointsOf(b3b), 28) << "a shared place gives its own points to both";
  EXPECT_FLOAT_EQ(table[0].points, 59);
  EXPECT_EQ(table[0].members, 2);
  // Club points live in their own store: the competitors keep their points.
  EXPECT_FLOAT_EQ(CompetitorAt(a1).points, 618);
  EXPECT_FLOAT_EQ(CompetitorAt(a5).points, 0);
  EXPECT_EQ(FindChanges(), 0);
  EXPECT_EQ(Event().changeCounter.Value(), changes);

  ParsePlacePoints("10,8,0,5", &PlacePoints().placePoints);
  EXPECT_EQ(PlacePoints().placePoints[2], 0);
  ComputeClubPoints(List({a1, a2, b3}), &table);
  EXPECT_EQ(table.PointsOf(b3), 0) << "the table ends at its first place without points";
  EXPECT_FLOAT_EQ(table.PointsOf(a1), 10);
  // The 120 becomes 0 yet keeps its position, so 7 still belongs to third place.
  ParsePlacePoints("5.120 7", &PlacePoints().placePoints);
  EXPECT_EQ(PlacePoints().placePoints[1], 0) << "numbers outside 1..99 are 0";
  EXPECT_EQ(PlacePoints().placePoints[2], 7);
}

TEST_F(TeamResultsTest, TeamResultsFromMembersOfOtherClasses) {
  int teamClass = AddClass(kKindTeamResult);
  int t1 = Add(teamClass, "Lahti", 0, 0, 1);
  int t2 = Add(teamClass, "Kainuu", 0, 0, 2);
  // A time set beforehand shows at the end whether the team's result was left alone.
  CompetitorAt(t2).totalTime = 5000;
  Add(cls, "Lahti", 1, 1000, 1);
  Add(cls, "Lahti", 2, 1200, 1);
  Add(cls, "Kainuu", 3, 1300, 2);
  Add(cls, "Kainuu", 0, 0, 2, kFlagOutOfResults | kFlagDidNotFinish);
  std::vector<uint16_t> list(10, kEndOfOrder);
  int maxMembers = 0;
  // An ordinary class is refused with -2.
  EXPECT_EQ(CollectClassMembers(cls, list, &maxMembers), -2);
  EXPECT_EQ(CollectClassMembers(teamClass, list, &maxMembers), 2);
  EXPECT_EQ(maxMembers, 2);
  // The members are in another class and joined by team number: 1000 + 1200.
  EXPECT_EQ(CompetitorAt(t1).totalTime, 2200);
  EXPECT_EQ(CompetitorAt(t1).finishTime, 2200);
  EXPECT_EQ(CompetitorAt(t1).rank, 1);
  EXPECT_EQ(CompetitorAt(t2).flags, kFlagOutOfResults | kFlagDidNotFinish) << "the member's status passes to the team";
  EXPECT_EQ(CompetitorAt(t2).totalTime, 5000) << "a team out of the results keeps its result";
}

}  // namespace
}  // namespace tikora
