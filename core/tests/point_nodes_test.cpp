/*
 * Checks the point lists of competitors and classes: chains of nodes in one shared pool, each
 * chain starting from a handle in its owner and kept in ascending key order. The tests store nodes
 * through the set functions, then compare either the whole chain, copied out by List, or the
 * answers of the query functions. Splits have positive keys and lap n has the key -n, so the
 * newest lap comes first. The last test stands apart from the lists and checks the ranking of
 * plain values.
 */
#include "core/point_nodes.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/event_data.h"

namespace tikora {
namespace {

// A copy of what the tests compare of a node. Keys are compared exactly, which works because the
// keys used in the expected lists, such as 2.5 and 7.5, have exact float values.
struct Node {
  char kind;
  float key;
  uint32_t value;
  bool operator==(const Node&) const = default;
};

// GoogleTest finds this by argument lookup, so a failed comparison shows nodes as V@5=2000 instead
// of raw bytes.
void PrintTo(const Node& n, std::ostream* os) { *os << n.kind << '@' << n.key << '=' << n.value; }

// Follows the next handles until kNoNode and copies each node, so the result does not change when
// the pool does. An empty list gives an empty vector.
std::vector<Node> List(NodeHandle head) {
  std::vector<Node> out;
  for (NodeHandle h = head; h != kNoNode; h = Event().pointNodes[h].next) {
    const PointNode& n = Event().pointNodes[h];
    out.push_back({static_cast<char>(n.kind), n.key, n.value});
  }
  return out;
}

class PointNodesTest : public ::testing::Test {
 protected:
  static constexpr int kRunner = 0;
  static constexpr int kClass = 1;
  void SetUp() override {
    Event().Reset(8, 4);
    CompetitorAt(kRunner).classIndex = kClass;
    // The laps and elapsed times below are counted from this start: a first lap at 2000 lasts
    // 1000.
    CompetitorAt(kRunner).startTime = 1000;
  }
  std::vector<Node> Runner() { return List(CompetitorAt(kRunner).pointList); }
  std::vector<Node> Class() { return List(ClassAt(kClass).pointList); }
};

TEST_F(PointNodesTest, NodesKeepKeyOrderAndEqualKeysOfOtherKinds) {
  // In this test the result is 0 when the new node becomes the head of the list and 1 when it
  // lands, or is found, further on.
  EXPECT_EQ(SetPointNode(true, kRunner, 10.0f, 3000, 'V'), 0);
  EXPECT_EQ(SetPointNode(true, kRunner, 99999.0f, 9000, 'V'), 1);
  EXPECT_EQ(SetPointNode(true, kRunner, 5.0f, 2, 'B'), 0);
  EXPECT_EQ(SetPointNode(true, kRunner, 5.0f, 2000, 'V'), 1);  // stops at 10.0
  EXPECT_EQ(SetPointNode(true, kRunner, -1.0f, 1500, 'C'), 0);
  EXPECT_EQ(Runner(), (std::vector<Node>{{'C', -1, 1500},
                                         {'B', 5, 2},
                                         {'V', 5, 2000},
                                         {'V', 10, 3000},
                                         {'V', 99999, 9000}}));
  // The same kind at the same key: only the value changes.
  EXPECT_EQ(SetPointNode(true, kRunner, 5.0f, 2100, 'V'), 1);
  EXPECT_EQ(Runner()[2], (Node{'V', 5, 2100}));
  EXPECT_EQ(Runner().size(), 5u);
}

TEST_F(PointNodesTest, ClassNodesCarryTheirReaders) {
  SetPointNode(false, kClass, 5.0f, 100, 'V');
  uint8_t kind = 0, channel = 0;
  uint16_t reader = 0;
  // A class node made by the plain setter gets 'V' as its channel and 'G' as its reader until
  // SetClassPointNode gives others.
  EXPECT_EQ(GetPointNodeAt(false, kClass, 5.0f, &kind, &reader, &channel), 100);
  EXPECT_EQ(kind, 'V');
  EXPECT_EQ(channel, 'V');
  EXPECT_EQ(reader, 'G');
  SetClassPointNode(kClass, 5.0f, 200, 'V', 'x', 7);
  EXPECT_EQ(GetClassPointChannel(kClass, 5.0f, 'V'), 'x');
  EXPECT_EQ(GetClassPointReaderNumber(kClass, 5.0f, 'V'), 7);
  SetPointNode(false, kClass, 5.0f, 300, 'V');  // keeps the readers
  EXPECT_EQ(GetClassPointChannel(kClass, 5.0f, 'V'), 'x');
  EXPECT_EQ(GetClassPointValue(kClass, 5.0f, 'V'), 300);
  // The two misses differ: -1 when a node with a larger key follows (4.0 before 5.0), -2 when the
  // list ends first (6.0). FindClassPointValue keeps these codes, while GetClassPointValue turns
  // the miss into 0, which cannot be told from a stored 0.
  EXPECT_EQ(GetPointNodeAt(false, kClass, 4.0f, &kind, &reader, &channel), -1);
  EXPECT_EQ(GetPointNodeAt(false, kClass, 6.0f, &kind, &reader, &channel), -2);
  EXPECT_EQ(kind, 0);
  EXPECT_EQ(FindClassPointValue(kClass, 4.0f, 'V'), -1);
  EXPECT_EQ(FindClassPointValue(kClass, 6.0f, 'V'), -2);
  EXPECT_EQ(GetClassPointValue(kClass, 6.0f, 'V'), 0);
}

TEST_F(PointNodesTest, RemovalAndReuseOfNodes) {
  SetPointNode(true, kRunner, -2.0f, 3000, 'C');
  SetPointNode(true, kRunner, -1.0f, 2000, 'C');
  SetPointNode(true, kRunner, 0.0f, 1100, 'V');
  SetPointNode(true, kRunner, 5.0f, 1, 'B');
  SetPointNode(true, kRunner, 5.0f, 1500, 'V');
  SetPointNode(true, kRunner, 7.5f, 1800, 'V');
  EXPECT_EQ(RemovePointNodes(true, kRunner, 0.0f, 'V'), 3);  // every non-negative 'V'
  EXPECT_EQ(Runner(), (std::vector<Node>{{'C', -2, 3000}, {'C', -1, 2000}, {'B', 5, 1}}));
  EXPECT_EQ(RemovePointNodes(true, kRunner, -1.0f, 0), 1);  // any kind at the key
  EXPECT_EQ(RemovePointNodes(true, kRunner, 6.0f, 'B'), 0);
  // Six nodes were stored; 3 and then 1 were removed, which leaves 2. The four added below bring
  // the count back to 6.
  EXPECT_EQ(Event().pointNodes.LiveCount(), 2);
  // Removed nodes wait on the free list and are taken first.
  SetPointNode(true, kRunner, 1.0f, 1, 'V');
  SetPointNode(true, kRunner, 2.0f, 1, 'V');
  SetPointNode(true, kRunner, 3.0f, 1, 'V');
  SetPointNode(true, kRunner, 4.0f, 1, 'V');
  EXPECT_EQ(Event().pointNodes.LiveCount(), 6);
  // The result is not the number of nodes freed: 6 are live here, and the call gives back 7, the
  // count it was passed.
  EXPECT_EQ(FreePointLists(7, false), 7);
  EXPECT_EQ(CompetitorAt(kRunner).pointList, kNoNode);
  EXPECT_EQ(Event().pointNodes.LiveCount(), 0);
}

TEST_F(PointNodesTest, FreeingWithTheSeriesFlagClearsTheSeriesResults) {
  // Ensure makes as many entries as this count says, so it has to be set first.
  Event().series.subCompetitionCount = 2;
  Event().series.Ensure(kRunner)[0].result = 5;
  SetPointNode(true, kRunner, 1.0f, 1, 'V');
  SetPointNode(false, kClass, 1.0f, 1, 'V');
  FreePointLists(4, true);
  EXPECT_TRUE(Event().series.Of(kRunner).empty());
  EXPECT_EQ(CompetitorAt(kRunner).pointList, kNoNode);
  // Only the competitors' lists are freed; the class keeps its points.
  EXPECT_NE(ClassAt(kClass).pointList, kNoNode);
}

// The count of laps goes with the laps, as when one lap is taken away (and as a peer sent
// the laps' removal counts them); a count without laps stays.
TEST_F(PointNodesTest, FreedLapsTakeTheirCountWithThem) {
  SetPointNode(true, kRunner, -1.0f, 2000, 'C');
  SetPointNode(true, kRunner, -2.0f, 3000, 'C');
  // Storing a lap moves the count along with it, so nothing here assigns it.
  ASSERT_EQ(CompetitorAt(kRunner).rounds, 2);
  CompetitorAt(kRunner + 1).rounds = 3;  // typed on the sheet, no laps
  FreePointLists(4, true);
  EXPECT_EQ(CompetitorAt(kRunner).rounds, 0);
  EXPECT_EQ(CompetitorAt(kRunner + 1).rounds, 3);
}

TEST_F(PointNodesTest, LapsAndLapLimits) {
  int32_t lower = 0, upper = 0;
  EXPECT_EQ(GetLapTimeLimits(kClass, &lower, &upper), 0);
  // Without limits both ends are set to -1 and the result is 0. With limits the result is the last
  // number given to SetLapTimeLimits, here 4.
  EXPECT_EQ(lower, -1);
  EXPECT_EQ(upper, -1);
  SetLapTimeLimits(kClass, 6000, 30000, 3);
  SetLapTimeLimits(kClass, 5000, 40000, 4);  // replaces the earlier limits
  EXPECT_EQ(GetLapTimeLimits(kClass, &lower, &upper), 4);
  EXPECT_EQ(lower, 5000);
  EXPECT_EQ(upper, 40000);

  // Starts at 1 to show that a runner without laps gets the key set to 0.
  float key = 1;
  EXPECT_EQ(GetLastLapTime(kRunner, &key), 0);
  EXPECT_EQ(key, 0.0f);
  SetPointNode(true, kRunner, -1.0f, 2000, 'C');
  EXPECT_EQ(GetLastLapTime(kRunner, &key), 1000);  // one lap: from the start
  SetPointNode(true, kRunner, -2.0f, 3500, 'C');
  // The newest lap less the one before it: 3500 - 2000 = 1500.
  EXPECT_EQ(GetLastLapTime(kRunner, &key), 1500);
  EXPECT_EQ(key, -2.0f);
}

// A lap taken away (on the lap page, a time taken back, a peer's lap record without a
// time) leaves the count of laps at the laps left; taking away anything else, or a lap
// that is not there, leaves the count as it was.
TEST_F(PointNodesTest, TakingALapAwayCountsTheLapsLeft) {
  // The laps are stored at 2500, 4000 and 5500.
  for (int lap = 1; lap <= 3; ++lap) SetPointNode(true, kRunner, static_cast<float>(-lap), 1000u + 1500u * lap, 'C');
  SetPointNode(true, kRunner, 2.5f, 2500, 'V');
  CompetitorAt(kRunner).rounds = 3;
  EXPECT_EQ(CountLaps(kRunner), 3);
  // The steps work on the same list one after another, so each count builds on the step before.
  // Taking lap 2 away does not renumber the others: lap 3 is still found under -3.
  const struct {
    float key;
    uint8_t kind;
    int rounds;
  } steps[] = {
      {2.5f, 'V', 3},   // a split: the laps stay
      {-5.0f, 'C', 3},  // no such lap
      {-2.0f, 'C', 2},  // a lap in the middle
      {-3.0f, 0, 1},    // any kind at the key takes the lap
      {-1.0f, 'C', 0},  // the last lap
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(::testing::Message() << step.key << " " << static_cast<char>(step.kind ? step.kind : '*'));
    RemovePointNodes(true, kRunner, step.key, step.kind);
    EXPECT_EQ(CompetitorAt(kRunner).rounds, step.rounds);
    EXPECT_EQ(CountLaps(kRunner), step.rounds);
  }
  // A count given without passings (an import) stays until a lap is taken away.
  CompetitorAt(kRunner).rounds = 4;
  RemovePointNodes(true, kRunner, -1.0f, 'C');
  EXPECT_EQ(CompetitorAt(kRunner).rounds, 4);
}

TEST_F(PointNodesTest, SplitQueries) {
  float key = 0;
  EXPECT_EQ(GetLastSplit(kRunner, &key), -1);  // the class has no points
  SetPointNode(false, kClass, 5.0f, 0, 'V');
  SetPointNode(false, kClass, 10.0f, 0, 'V');
  SetPointNode(false, kClass, 12.0f, 0, 'B');
  EXPECT_EQ(GetLastSplit(kRunner, &key), -1);  // the runner has none
  // Counts the class points of the kind that the runner lacks: 5.0 and 10.0. The 'B' point at 12.0
  // is left out, and a kind the class does not have gives 0 further down.
  EXPECT_EQ(CountMissingPoints(kRunner, 'V'), 2);
  SetPointNode(true, kRunner, 5.0f, 2000, 'V');
  SetPointNode(true, kRunner, 10.0f, 3500, 'V');
  SetPointNode(true, kRunner, 12.0f, 2, 'B');
  EXPECT_EQ(CountMissingPoints(kRunner, 'V'), 0);
  EXPECT_EQ(CountMissingPoints(kRunner, 'R'), 0);
  // The 'B' node at 12.0 lies further on but is no split, so 10.0 is the last one.
  EXPECT_EQ(GetLastSplit(kRunner, &key), 3500);
  EXPECT_EQ(key, 10.0f);

  int32_t elapsed = 0;
  EXPECT_EQ(GetElapsedAtPoint(kRunner, 10.0f, 'V', &elapsed), 2);
  // The stored time less the start: 3500 - 1000. A point the runner lacks sets the time to 0.
  EXPECT_EQ(elapsed, 2500);
  EXPECT_EQ(GetElapsedAtPoint(kRunner, 7.0f, 'V', &elapsed), 0);
  EXPECT_EQ(elapsed, 0);

  int32_t misses = 0;
  EXPECT_EQ(GetPenaltyCountAt(CompetitorAt(kRunner), 12.0f, &misses), 0);
  EXPECT_EQ(misses, 2);
  // The runner has a node at 5.0, but a 'V' one; only the 'B' node at 12.0 answers this query.
  EXPECT_EQ(GetPenaltyCountAt(CompetitorAt(kRunner), 5.0f, &misses), -1);
  EXPECT_EQ(misses, -1);

  uint32_t value = 9;
  EXPECT_EQ(GetCompetitorPointValue(CompetitorAt(kRunner), 5.0f, 'V', &value), 0);
  EXPECT_EQ(value, 2000u);
  // Here 0 means found and 1 means missing, and a miss also clears the value.
  EXPECT_EQ(GetCompetitorPointValue(CompetitorAt(kRunner), 7.0f, 'V', &value), 1);
  EXPECT_EQ(value, 0u);

  EXPECT_EQ(FindPointByValue(kRunner, 3500, &key, 'V'), 0);
  EXPECT_EQ(key, 10.0f);
  EXPECT_EQ(FindPointByValue(kRunner, 3501, &key, 'V'), -1);

  // Keys match within a small tolerance, so 10.0005 finds 10.0. With kind 0 points of every kind
  // are counted, which makes the 'B' point at 12.0 the third.
  EXPECT_EQ(GetPointOrdinal(kClass, 10.0005f, 'V'), 2);
  EXPECT_EQ(GetPointOrdinal(kClass, 12.0f, 0), 3);
  EXPECT_EQ(GetPointOrdinal(kClass, 11.0f, 0), 0);
  std::array<float, 64> keys;
  keys.fill(-1);
  EXPECT_EQ(GetClassPointDistances(kClass, keys, 'V'), 2);
  EXPECT_EQ(keys[1], 10.0f);
  // A 0 stands after the last distance; the fill of -1 shows that the call wrote it.
  EXPECT_EQ(keys[2], 0.0f);
}

TEST_F(PointNodesTest, ClassPointCopiesAndValues) {
  SetClassPointNode(kClass, 5.0f, 100, 'V', 'a', 1);
  SetClassPointNode(kClass, 8.0f, 200, 'V', 'b', 2);
  SetClassPointNode(kClass, 8.0f, 60, 'B', 0, 0);
  EXPECT_EQ(CopyClassPoints(2, kClass, 'V'), 2);
  // The 'B' node at 8.0 is not copied, and neither the new value nor the removal below touches it.
  EXPECT_EQ(List(ClassAt(2).pointList), (std::vector<Node>{{'V', 5, 100}, {'V', 8, 200}}));
  EXPECT_EQ(GetClassPointChannel(2, 8.0f, 'V'), 'b');
  EXPECT_EQ(SetClassPointValues(kClass, 'V', 7), 2);
  EXPECT_EQ(GetClassPointValue(kClass, 8.0f, 'V'), 7);
  EXPECT_EQ(RemoveClassPointsOfKind(kClass, 'V'), 2);
  EXPECT_EQ(Class(), (std::vector<Node>{{'B', 8, 60}}));
}

TEST_F(PointNodesTest, MergingDistancesIntoAnArray) {
  SetClassPointNode(kClass, 2.5f, 0, 'V', 'a', 1);
  SetClassPointNode(kClass, 5.0f, 0, 'V', 'b', 2);
  SetClassPointNode(kClass, 7.5f, 0, 'V', 'c', 3);
  float d[4] = {5.0f, kFinishKey, kFinishKey, kFinishKey};
  // The result is 2 though three distances stand in the array: 5.0 was there already, and 2.5 and
  // 7.5 are put in around it.
  EXPECT_EQ(MergeClassPointDistances(kClass, d, 4, 'V'), 2);
  EXPECT_EQ((std::vector<float>(d, d + 4)), (std::vector<float>{2.5f, 5.0f, 7.5f, kFinishKey}));

  float small[2] = {5.0f, kFinishKey};
  MergeClassPointDistances(kClass, small, 2, 'V');  // what does not fit is dropped
  // 2.5 pushes the end mark out, so a full array has none and must be read by its size.
  EXPECT_EQ((std::vector<float>(small, small + 2)), (std::vector<float>{2.5f, 5.0f}));

  float w[5] = {5.0f, kFinishKey, kFinishKey, kFinishKey, kFinishKey};
  uint8_t channels[5] = {'z', 0, 0, 0, 0};
  uint16_t readers[5] = {9, 0, 0, 0, 0};
  // The same points give 3 here, not 2, so the two results cannot be used alike. The entry already
  // at 5.0 keeps its own channel 'z' and reader 9 instead of taking 'b' and 2.
  EXPECT_EQ(MergeSplitPointsWithReaders(kClass, w, channels, readers, 5), 3);
  EXPECT_EQ((std::vector<uint8_t>(channels, channels + 3)), (std::vector<uint8_t>{'a', 'z', 'c'}));
  EXPECT_EQ((std::vector<uint16_t>(readers, readers + 3)), (std::vector<uint16_t>{1, 9, 3}));
}

TEST(RankByValueTest, TiesShareARankAndNonPositiveValuesGetNone) {
  struct Case {
    std::vector<int32_t> values;
    std::vector<int32_t> sorted;
    std::vector<uint16_t> ranks;
  } cases[] = {
      {{450, 300, 0, 300}, {0, 300, 300, 450}, {0, 1, 1, 3}},
      {{5, -3, 0, 5, 5, 9}, {-3, 0, 5, 5, 5, 9}, {0, 0, 1, 1, 1, 4}},
      {{7}, {7}, {1}},
      {{}, {}, {}},
  };
  for (const Case& c : cases) {
    // The call sorts the values in place, so it gets a copy and the case keeps the original order
    // for the index check below.
    std::vector<int32_t> values = c.values;
    std::vector<int16_t> indexes;
    for (size_t i = 0; i < values.size(); ++i) indexes.push_back(static_cast<int16_t>(i));
    std::vector<uint16_t> ranks(values.size());
    RankByValue(indexes.data(), static_cast<int>(values.size()), values.data(), ranks.data());
    EXPECT_EQ(values, c.sorted);
    EXPECT_EQ(ranks, c.ranks);
    for (size_t i = 0; i < values.size(); ++i)
      EXPECT_EQ(c.values[static_cast<size_t>(indexes[i])], values[i]);  // indexes moved along
  }
}

}  // namespace
}  // namespace tikora
