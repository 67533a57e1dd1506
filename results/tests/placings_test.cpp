/*
 * Builds small classes in a fixture event and checks the placings, list orders and counts computed
 * from them. Records are added with times in hundredths, and a collect call then fills a list of
 * record indexes and, depending on its placing mode, writes ranks into the records. Ranks are
 * therefore read back from the event, and totals from the shared list summary, which describes the
 * latest collection. Single queries and the placing pass run at a finish are checked against the
 * same records. Expected lists hold record indexes counted from 0, not bibs, so bib 1 is usually
 * record 0.
 */
#include "results/placings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/found_changes.h"
#include "core/competition_file.h"
#include "core/competition_merge.h"
#include "core/competitor_table.h"
#include "services/bit_sets.h"
#include "platform/window/window.h"
#include "registration/aux_classes.h"
#include "results/tests/results_fixture.h"

namespace tikora {
namespace {

using testing::ResultsTest;

// One hour in hundredths of a second: 60 * 60 * 100 = 360000. An offset of 7 is thus 0.07 s, and
// 100 is a full second.
constexpr TimeValue kHour = 360000;

// Gives each test one class in tenths while the clock default is hundredths, so a test can tell
// which precision was used. Setting the class precision to 0 makes the class fall back to the
// clock's.
class PlacingsTest : public ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    cls = AddClass("H21", static_cast<uint8_t>(kPrecisionTenths));
    Clock().defaultPrecision = kPrecisionHundredths;
  }
  // Ranks come in record order, not list order, so position i belongs to the i-th competitor
  // added, whatever order code was collected.
  std::vector<int> Ranks() {
    std::vector<int> ranks;
    for (int i = 0; i < Event().CompetitorCount(); ++i) ranks.push_back(CompetitorAt(i).rank);
    return ranks;
  }
  // The buffer has one slot more than the event can hold competitors, because the end mark needs a
  // place after the last entry. The mark is checked at position n before the list is cut to the n
  // real entries.
  std::vector<uint16_t> Collect(int placingMode, int orderCode) {
    std::vector<uint16_t> list(static_cast<size_t>(Event().MaxCompetitors()) + 1);
    int n = CollectClassOrder(cls, list, placingMode, orderCode);
    EXPECT_EQ(list[static_cast<size_t>(n)], kEndOfOrder);
    list.resize(static_cast<size_t>(n));
    return list;
  }
  int cls = 0;
};

// In tenths, 360007 and 360004 both become 360000 and share placing 1, so the next two get 3 and
// the last 5. The list still sorts the tied pair by the full result, which puts record 1 before
// record 0. The best time is the shortened 360000, not 360004.
TEST_F(PlacingsTest, PlacingByTimeUsesTheClassPrecision) {
  AddCompetitor(cls, 1, kHour + 7);   // 1:00:00,07
  AddCompetitor(cls, 2, kHour + 4);   // 1:00:00,04
  AddCompetitor(cls, 3, kHour + 10);  // 1:00:00,1
  AddCompetitor(cls, 4, kHour + 10);
  AddCompetitor(cls, 5, kHour + 200);
  std::vector<uint16_t> order = Collect(kPlaceByTime, kOrderPlacing);
  EXPECT_EQ(Ranks(), (std::vector<int>{1, 1, 3, 3, 5}));
  EXPECT_EQ(order, (std::vector<uint16_t>{1, 0, 2, 3, 4})) << "ties by result, then bib";
  EXPECT_EQ(ListSummary().listBestTime, kHour);

  // With the class in hundredths the two no longer tie.
  ClassAt(cls).precision = 0;
  // Now 360004 beats 360007, so records 0 and 1 get 2 and 1. Records 2 and 3 have identical times
  // and go on sharing placing 3.
  Collect(kPlaceByTime, kOrderPlacing);
  EXPECT_EQ(Ranks(), (std::vector<int>{2, 1, 3, 3, 5}));
}

// Six records cover the cases the placing pass treats apart. The order matters: the fixed placing
// 5 lies between two normal ones, so the count jumps from 1 to 5 and goes on with 6, and the RAL
// record without a time gets 7.
TEST_F(PlacingsTest, OutOfResultsFixedAndRal) {
  int dnf = AddCompetitor(cls, 1, kHour, kFlagDidNotFinish);        // a time, but out
  AddCompetitor(cls, 2, kHour + 100);
  int fixed = AddCompetitor(cls, 3, kHour + 200, kFlagPlacingFixed);
  CompetitorAt(fixed).rank = 5;
  AddCompetitor(cls, 4, kHour + 300);
  int ral = AddCompetitor(cls, 5, 0, kFlagStatusRal);
  int none = AddCompetitor(cls, 6, 0);
  // A stale placing on a record without a time; the pass has to clear it to 0, not leave the 9
  // standing.
  CompetitorAt(none).rank = 9;
  Collect(kPlaceByTime, kOrderPlacing);
  EXPECT_TRUE(CompetitorAt(dnf).flags & kFlagOutOfResults);
  EXPECT_EQ(CompetitorAt(dnf).rank, 0);
  EXPECT_EQ(CompetitorAt(1).rank, 1);
  EXPECT_EQ(CompetitorAt(fixed).rank, 5) << "a fixed placing is kept";
  EXPECT_EQ(CompetitorAt(3).rank, 6) << "the next one follows the fixed placing";
  EXPECT_EQ(CompetitorAt(ral).rank, 7) << "placed after the last placing given";
  EXPECT_EQ(CompetitorAt(none).rank, 0);
  EXPECT_EQ(ListSummary().listOutCount, 0) << "counted before the placing pass marks it";
  // A second collection, without placing, counts the out-of-results flag that the first one set on
  // the record with the did-not-finish flag.
  Collect(kPlaceNone, kOrderPlacing);
  EXPECT_EQ(ListSummary().listOutCount, 1);
}

// Ten placed records give the RAL record 11. The class pass stores that number and the single
// query has to arrive at the same one.
TEST_F(PlacingsTest, RalAfterTenPlaced) {
  for (int b = 1; b <= 10; ++b) AddCompetitor(cls, b, kHour + b * 100);
  int ral = AddCompetitor(cls, 11, 0, kFlagStatusRal);
  Collect(kPlaceByTime, kOrderPlacing);
  EXPECT_EQ(CompetitorAt(ral).rank, 11);
  EXPECT_EQ(GetCompetitorPlacing(ral), 11);
}

// With equal points the higher shooting sum wins, and time does not help: record 0 is five seconds
// faster than records 1 and 2 but has 17 against 18, so it comes third. The other two are equal in
// points, sum and time and share placing 1.
TEST_F(PlacingsTest, PlacingByPointsBreaksTiesByShootingSum) {
  ClassAt(cls).flags[0] |= kClassByPoints;
  struct Row {
    float points;
    int shooting;
    TimeValue result;
    int rank;
  };
  const Row rows[] = {
      {95.5f, 17, kHour, 3},       // same points, lower shooting sum: after
      {95.5f, 18, kHour + 500, 1},
      {95.5f, 18, kHour + 500, 1}, // all three tie: shared
      {90.0f, 20, kHour, 4},
      {0.0f, 0, 0, 5},             // every one not out is placed
  };
  for (const Row& r : rows) {
    // The bib is taken from the count before the record is added, so record i gets bib i + 1 and
    // the rows match the records by index.
    int i = AddCompetitor(cls, Event().CompetitorCount() + 1, r.result);
    CompetitorAt(i).points = r.points;
    CompetitorAt(i).firShooting = static_cast<int16_t>(r.shooting);
  }
  std::vector<uint16_t> order = Collect(kPlaceByPoints, kOrderPoints);
  for (size_t i = 0; i < std::size(rows); ++i) EXPECT_EQ(CompetitorAt(static_cast<int>(i)).rank, rows[i].rank) << i;
  EXPECT_EQ(order, (std::vector<uint16_t>{1, 2, 0, 3, 4}));
  EXPECT_EQ(GetPointsPlacing(95.5f, cls, 0), 3);
  EXPECT_EQ(GetCompetitorPlacing(1), 1);
  // The argument is a competitor's index and names the class to place. The return value is 4
  // because the record with 0 points is left out of it, although the collection above gave that
  // record placing 5.
  EXPECT_EQ(ComputeClassPlacings(0), 4) << "only those with points";
}

// A finish places its class from the class's own members, found without walking the
// table: the members stay right when records change class (with the class counts
// recounted or not yet), are added, deleted, merged in or read again from the file.
TEST_F(PlacingsTest, FinishPlacesTheClassAsItStandsNow) {
  const int other = AddClass("D21");
  for (const int c : {cls, other}) ClassAt(c).seq = static_cast<uint8_t>(c);  // as the file keeps them
  Clock().defaultPrecision = kPrecisionHundredths;
  ClassAt(cls).precision = 0;
  const auto named = [&](int c, int bib, TimeValue result) {
    const int i = AddCompetitor(c, bib, result);
    const std::string name = "Hiihtaja " + std::to_string(bib);
    std::copy(name.begin(), name.end(), CompetitorAt(i).name.begin());
    return i;
  };
  named(cls, 1, kHour + 300);
  named(cls, 2, kHour + 100);
  named(other, 3, kHour + 200);
  named(other, 4, kHour + 50);
  // The ranks a walk of the whole table gives each class.
  const auto expected = [&] {
    std::vector<int> ranks;
    for (int i = 0; i < Event().CompetitorCount(); ++i) ranks.push_back(CompetitorAt(i).totalTime >= 1 ? 1 : 0);
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      for (int j = 0; j < Event().CompetitorCount(); ++j)
        if (CompetitorAt(j).classIndex == CompetitorAt(i).classIndex && CompetitorAt(j).totalTime >= 1 &&
            CompetitorAt(j).totalTime < CompetitorAt(i).totalTime)
          ++ranks[static_cast<size_t>(i)];
    return ranks;
  };
  // Ranks are cleared first so that old values cannot pass for new ones. Each class is then placed
  // through its first record alone, as one call has to place all the members.
  const auto placeBoth = [&] {
    for (int i = 0; i < Event().CompetitorCount(); ++i) CompetitorAt(i).rank = 0;
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      if (CompetitorAt(i).classIndex == cls) {
        ComputeClassPlacings(i);
        break;
      }
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      if (CompetitorAt(i).classIndex == other) {
        ComputeClassPlacings(i);
        break;
      }
  };
  placeBoth();
  EXPECT_EQ(Ranks(), expected()) << "first placing";

  // Moved with the counts recounted, as every class change ends.
  CompetitorAt(2).classIndex = static_cast<int16_t>(cls);
  RecountClass(cls);
  RecountClass(other);
  placeBoth();
  EXPECT_EQ(Ranks(), expected()) << "moved and recounted";

  // Moved before the recount: the member that left shows it.
  CompetitorAt(1).classIndex = static_cast<int16_t>(other);
  placeBoth();
  EXPECT_EQ(Ranks(), expected()) << "moved, not yet recounted";

  // Added at the end of the table.
  named(other, 5, kHour + 10);
  named(cls, 6, kHour + 1);
  placeBoth();
  EXPECT_EQ(Ranks(), expected()) << "added";

  // Deleted: every later record moves down one place.
  ASSERT_GE(DeleteCompetitor(0, true), 0);
  placeBoth();
  EXPECT_EQ(Ranks(), expected()) << "deleted";

  // Saved, opened again and the same file merged in as new names.
  const std::string path = dir_.File("kisa.dat");
  ASSERT_GE(SaveCompetitionFile(path), 0);
  ASSERT_GE(OpenCompetitionFile(path), 0);
  placeBoth();
  EXPECT_EQ(Ranks(), expected()) << "opened again";
  // Renamed and renumbered here, so that the file's records are new ones (a record
  // under a class and bib worn here is not appended).
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    CompetitorAt(i).name[0] = 'X';
    CompetitorAt(i).bib = static_cast<int16_t>(CompetitorAt(i).bib + 100);
  }
  ASSERT_EQ(MergeCompetitionFile(path, {}), 0);
  // Five records here and five from the file. Each time now occurs twice in its class, so pairs
  // share a rank: +1 gives 1 and 1, and +200 gives 3 and 3.
  ASSERT_EQ(Event().CompetitorCount(), 10);
  placeBoth();
  EXPECT_EQ(Ranks(), expected()) << "merged";
}

// The class counts as complete once no member is missing. The first collection finds the record
// without a time; after that record is marked as not started, two collections in a row give a
// single beep with the configured value 64.
TEST_F(PlacingsTest, CompleteClassBeepsOnce) {
  Setting("Oletus", "Beep", "64");
  AddCompetitor(cls, 1, kHour);
  int open = AddCompetitor(cls, 2, 0);
  Collect(kPlaceNone, kOrderBib);
  EXPECT_EQ(ListSummary().listMissingCount, 1);
  EXPECT_FALSE(ClassAt(cls).flags[0] & kClassComplete);
  CompetitorAt(open).flags |= kFlagDidNotStart | kFlagOutOfResults;
  Collect(kPlaceNone, kOrderBib);
  Collect(kPlaceNone, kOrderBib);
  EXPECT_TRUE(ClassAt(cls).flags[0] & kClassComplete);
  EXPECT_EQ(platform::TakeBeeps(), (std::vector<uint32_t>{64}));
}

// Collecting without placing still lowers the class's mark from 30000 to the best result divided
// by 1000: 361234 / 1000 = 361 in whole numbers.
TEST_F(PlacingsTest, BestResultMarkIsLoweredAndCounted) {
  ClassAt(cls).orderValue = 30000;
  AddCompetitor(cls, 1, kHour + 1234);
  // Adding the competitor is itself a change. Taking it as known before the counter is read leaves
  // the lowered mark as the one change that can raise the counter.
  TakeAllAsKnown();  // what the other workstations hold
  uint16_t before = Event().changeCounter.Value();
  Collect(kPlaceNone, kOrderBib);
  EXPECT_EQ(ClassAt(cls).orderValue, (kHour + 1234) / 1000);
  FindChanges();  // as the window thread does after the command
  EXPECT_EQ(Event().changeCounter.Value(), before + 1);
  EXPECT_TRUE(Event().classChangedBitmap.Test(cls));
}

// The ranks are set by hand and collected with kPlaceNone, which leaves them alone. Bib, name and
// rank each give a different arrangement of the three records or confirm one, so a wrong sort key
// shows up in the list.
TEST_F(PlacingsTest, OrderCodes) {
  auto add = [&](int bib, const char* name, int rank) {
    int i = AddCompetitor(cls, bib, kHour + bib);
    memcpy(CompetitorAt(i).name.data(), name, strlen(name));
    CompetitorAt(i).rank = static_cast<int16_t>(rank);
    return i;
  };
  add(3, "Virtanen Matti", 1);
  add(1, "Aho", 0);
  add(2, "Matti Aalto", 2);
  EXPECT_EQ(Collect(kPlaceNone, kOrderPlacing), (std::vector<uint16_t>{1, 0, 2})) << "placing 0 first";
  EXPECT_EQ(Collect(kPlaceNone, kOrderBib), (std::vector<uint16_t>{1, 2, 0}));
  EXPECT_EQ(Collect(kPlaceNone, kOrderName), (std::vector<uint16_t>{1, 2, 0}));
  // Surname first: "Aalto Matti", "Aho", "Matti Virtanen".
  EXPECT_EQ(Collect(kPlaceNone, kOrderNameParts), (std::vector<uint16_t>{2, 1, 0}));

  uint8_t classes[32] = {};
  SetBit(classes, cls);
  std::vector<uint16_t> list(8);
  EXPECT_EQ(CollectClassSetOrder(classes, list, kPlaceNone, kOrderNameParts), 3);
  EXPECT_EQ(std::vector<uint16_t>(list.begin(), list.begin() + 4), (std::vector<uint16_t>{0, 1, 2, kEndOfOrder}))
      << "set collections sort only for codes 11 to 17";
  // Unlike the class-set collection above, this one does sort by bib: record 1, which wears bib 1,
  // comes first.
  const int16_t numbers[] = {static_cast<int16_t>(cls), 0};
  EXPECT_EQ(CollectClassListOrder(numbers, list, kPlaceNone, kOrderBib), 3);
  EXPECT_EQ(list[0], 1);
}

// Five competitors meet a list of four slots: three are stored and the last slot is kept for the
// end mark. Positions outside 0 to 2 give -1, including position 3, where the mark itself stands.
TEST_F(PlacingsTest, ListCapacityIsKept) {
  for (int b = 1; b <= 5; ++b) AddCompetitor(cls, b, kHour);
  std::vector<uint16_t> list(4, 0);
  EXPECT_EQ(CollectClassOrder(cls, list, kPlaceByTime, kOrderPlacing), 3);
  EXPECT_EQ(list[3], kEndOfOrder);
  EXPECT_EQ(GetListedCompetitor(list, 3, 3), -1);
  EXPECT_EQ(GetListedCompetitor(list, -1, 3), -1);
}

// Equal keys everywhere: a comparator that is not a strict weak order shows here as
// an inconsistent answer for a pair and its reverse.
TEST_F(PlacingsTest, ComparatorsAreStrictWeakOrders) {
  // Same bib and no time, so the records differ in little but their index. Two different records
  // must still never compare as 0, and exactly one of the two directions must be negative.
  for (int b = 0; b < 4; ++b) AddCompetitor(cls, 7, 0);
  const OrderComparator all[] = {CompareStartLane, CompareDrawGroupBib, CompareStartOrder,
                                 CompareFinishOrder, CompareResultTime, CompareResultOrPoints,
                                 ComparePoints, CompareClub, CompareNameParts, CompareName,
                                 CompareBib, CompareLicence, ComparePlacing};
  for (OrderComparator compare : all) {
    for (uint16_t a = 0; a < 4; ++a) {
      EXPECT_EQ(compare(a, a), 0);
      for (uint16_t b = 0; b < 4; ++b)
        if (a != b) {
          EXPECT_NE(compare(a, b), 0);
          EXPECT_EQ(compare(a, b) < 0, !(compare(b, a) < 0));
        }
    }
  }
}

// A queried time is placed after the faster records that count. The records at +100 that are
// outside the competition or out of results do not count, so +9000 gets 3, after records 0 and 1.
// The query for +1 gets 2 even though the class is in tenths, so it is not shortened first.
TEST_F(PlacingsTest, SinglePlacingQueries) {
  AddCompetitor(cls, 1, kHour);
  int penalised = AddCompetitor(cls, 2, kHour + 5000);
  CompetitorAt(penalised).penalty = 6000;
  AddCompetitor(cls, 3, kHour + 100, kFlagOutsideCompetition);
  AddCompetitor(cls, 4, kHour + 100, kFlagOutOfResults);
  EXPECT_EQ(GetTimePlacing(kHour + 1, cls), 2);
  EXPECT_EQ(GetTimePlacing(kHour + 9000, cls), 3);
  // Record 1 without its penalty is 365000 - 6000 = 359000, faster than the queried 360000.
  EXPECT_EQ(GetPlacingWithoutPenalty(kHour, cls), 2) << "5000 - 6000 is below an hour";
  int out = 0, missing = 0;
  // All four are counted as members, but just the record with the out-of-results flag goes into
  // out; being outside the competition does not add to it.
  EXPECT_EQ(CountClassCompetitors(cls, &out, &missing), 4);
  EXPECT_EQ(out, 1);
  EXPECT_EQ(missing, 0);
}

}  // namespace
}  // namespace tikora

namespace tikora {
namespace {

// The auxiliary class takes one member from H21 and two from D21. Record 1 is the fastest of all
// at +100 but was not added as a member, so it must not push the others down: c at +300 is first
// and a at +500 second.
TEST_F(PlacingsTest, AnAuxiliaryClassHoldsItsMembersFromOtherClasses) {
  const int other = AddClass("D21");
  const int aux = AddClass("SM");
  // The kind is a bit field starting at bit 3 of the first flag byte. Its old bits are cleared
  // before the new kind is put in, and the other flags stay as they were.
  ClassAt(aux).flags[0] = static_cast<char>((ClassAt(aux).flags[0] & ~kClassKindMask) | (kKindAuxiliary << 3));
  const int a = AddCompetitor(cls, 1, kHour + 500);
  AddCompetitor(cls, 2, kHour + 100);
  const int c = AddCompetitor(other, 3, kHour + 300);
  const int d = AddCompetitor(other, 4, 0);
  for (int member : {a, c, d}) ASSERT_GE(AddAuxClassMember(aux, member), 0);

  // Starting from -1 shows that the call writes both counters, even the one that ends at 0. The
  // missing one is d, which has no time.
  int out = -1, missing = -1;
  EXPECT_EQ(CountClassCompetitors(aux, &out, &missing), 3);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(missing, 1);

  std::vector<uint16_t> list(static_cast<size_t>(Event().MaxCompetitors()) + 1);
  const int n = CollectClassOrder(aux, list, kPlaceByTime, kOrderPlacing);
  ASSERT_EQ(n, 3);
  list.resize(3);
  // Sorted by record index, since this check is about who is in the list; the placings below cover
  // the order.
  std::sort(list.begin(), list.end());
  EXPECT_EQ(list, (std::vector<uint16_t>{static_cast<uint16_t>(a), static_cast<uint16_t>(c),
                                         static_cast<uint16_t>(d)}));
  EXPECT_EQ(CompetitorAt(c).rank, 1) << "placed among the auxiliary class's members";
  EXPECT_EQ(CompetitorAt(a).rank, 2);
}

}  // namespace
}  // namespace tikora
