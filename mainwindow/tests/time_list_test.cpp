#include "services/time_list.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/competitor_index_stores.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/result_computation.h"
#include "platform/files.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/tests/window_test_support.h"

namespace tikora {
namespace {

using namespace platform;

constexpr TimeValue H(int h, int m, int s, int c = 0) { return ((h * 60 + m) * 60 + s) * 100 + c; }

class TimeListTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Event().Reset(100, 10);
    Times().Reset();
  }
  void TearDown() override {
    Times().Reset();
    Event().Reset();
    WindowTest::TearDown();
  }

  // Competitors 0..n-1 of class 1 with the given bibs.
  void AddCompetitors(std::initializer_list<int> bibs) {
    EventData& e = Event();
    int i = e.CompetitorCount();
    for (int bib : bibs) {
      e.competitorTable[static_cast<size_t>(i)].bib = static_cast<int16_t>(bib);
      e.competitorTable[static_cast<size_t>(i)].classIndex = 1;
      ++i;
    }
    e.Header().athletes = static_cast<uint16_t>(i);
    e.Header().seq = 1;
  }

  static std::vector<TimeValue> TimesInOrder() {
    std::vector<TimeValue> out;
    for (const TimeEntry* r = Times().head; r; r = r->next) out.push_back(r->time);
    return out;
  }

  // An empty row at the end of the list, as a typed bib leaves it.
  static TimeEntry* EmptyRow() { return GetFreeTimeEntry(1 << 30); }
};

// The position index answers as a walk of the list does, through every operation that
// links, unlinks or reorders rows: late times, typed bibs' empty rows, deletions,
// compaction and moves.
TEST_F(TimeListTest, PositionsAgreeWithTheListThroughEveryChange) {
  std::mt19937 random(7);
  auto check = [](const char* after) {
    SCOPED_TRACE(after);
    int n = 0;
    int lastInUse = 0;
    for (const TimeEntry* r = Times().head; r; r = r->next, ++n) {
      ASSERT_EQ(GetTimeEntryAt(n), r) << "position " << n;
      if (r->InUse()) lastInUse = n + 1;
    }
    EXPECT_EQ(GetTimeEntryAt(n), nullptr);
    EXPECT_EQ(GetTimeEntryAt(-1), nullptr);
    EXPECT_EQ(CountTimeListRows(), lastInUse);
  };
  TimeValue t = H(10, 0, 0);
  for (int round = 0; round < 4; ++round) {
    for (int i = 0; i < 500; ++i) {
      t += static_cast<TimeValue>(random() % 50);
      const int kind = static_cast<int>(random() % 20);
      if (kind == 0)
        EmptyRow();
      else if (kind == 1)
        InsertNewTimeEntry(t - static_cast<TimeValue>(random() % 3000), false);
      else
        InsertTimeEntry(kind == 2 ? t - static_cast<TimeValue>(random() % 3000) : t, false);
    }
    check("inserting");
    const int rows = CountTimeListRows();
    for (int i = 0; i < 40; ++i) DeleteTimeEntry(static_cast<int>(random() % static_cast<unsigned>(rows)), 0);
    check("deleting");
    for (int i = 0; i < 40; ++i)
      MoveTimeEntry(1 + static_cast<int>(random() % static_cast<unsigned>(rows - 2)), static_cast<int>(random() % 2));
    check("moving");
    CompactTimeList(round % 2);
    check("compacting");
  }
  // Rows out of use at the end do not count.
  const int last = CountTimeListRows();
  for (int n = last - 1; n >= last - 3; --n) DeleteTimeEntry(n, 0);
  EXPECT_LT(CountTimeListRows(), last);
  check("the last rows deleted");
  Times().Reset();
  check("reset");
}

TEST_F(TimeListTest, InsertKeepsTimeOrderAndFillsTheEmptyRowInPlace) {
  InsertTimeEntry(H(11, 0, 0), false);
  TimeEntry* empty = InsertTimeEntry(H(12, 30, 0), false);
  InsertTimeEntry(H(13, 0, 0), false);
  SetTimeEntryTime(empty, 0, false);  // a typed bib's row in the middle
  empty->competitor = 3;
  ASSERT_EQ(TimesInOrder(), (std::vector<TimeValue>{H(11, 0, 0), 0, H(13, 0, 0)}));

  TimeEntry* filled = InsertTimeEntry(H(12, 0, 0), false);
  EXPECT_EQ(filled, empty);
  EXPECT_EQ(filled->competitor, 3);  // the typed bib keeps its link
  EXPECT_EQ(TimesInOrder(), (std::vector<TimeValue>{H(11, 0, 0), H(12, 0, 0), H(13, 0, 0)}));

  // An equal time goes after the existing one; an earlier one to the head.
  TimeEntry* twin = InsertTimeEntry(H(12, 0, 0), false);
  EXPECT_EQ(GetTimeEntryAt(2), twin);
  EXPECT_EQ(InsertTimeEntry(H(10, 0, 0), false), Times().head);

  // The thousandths time 12.00.00,005 compares as 12.00.00,00.
  TimeEntry* fine = InsertTimeEntry(43200005, true);
  EXPECT_EQ(GetTimeEntryHundredths(fine), 4320000);
  EXPECT_EQ(GetTimeEntryAt(4), fine);

  // InsertNewTimeEntry never fills an empty row.
  TimeEntry* gap = EmptyRow();
  TimeEntry* fresh = InsertNewTimeEntry(H(14, 0, 0), false);
  EXPECT_NE(fresh, gap);
  EXPECT_EQ(fresh->prev, gap);
  EXPECT_EQ(fresh->sequence, 8u);
}

// The walk the arrival-order index stands for: the row an insert must fill, or the row
// a new one must follow (null: the head).
struct Expected {
  TimeEntry* fill = nullptr;
  TimeEntry* after = nullptr;
};

Expected WalkFromHead(TimeValue key, bool reuse) {
  Expected e;
  TimeEntry* anchor = Times().head;
  TimeValue best = 0;
  bool any = false;
  for (TimeEntry* r = Times().head; r && GetTimeEntryHundredths(r) <= key; r = r->next) {
    if (!any || GetTimeEntryHundredths(r) > best) {
      best = GetTimeEntryHundredths(r);
      anchor = r;
    }
    any = true;
    e.after = r;
  }
  if (!any || !reuse) return e;
  for (TimeEntry* r = anchor; r && GetTimeEntryHundredths(r) <= key; r = r->next)
    if (r->time < 1) {
      e.fill = r;
      break;
    }
  return e;
}

TEST_F(TimeListTest, IndexedInsertAgreesWithTheWalkThroughEveryOtherOperation) {
  std::mt19937 random(7);
  std::vector<TimeEntry*> seen;
  for (int step = 0; step < 4000; ++step) {
    const int op = static_cast<int>(random() % 20);
    const int rows = CountTimeListRows() + 2;
    if (op < 12) {
      const bool thousandths = random() % 4 == 0;
      TimeValue t = H(10, 0, 0) + static_cast<TimeValue>(random() % 3000) * 50;
      if (thousandths) t = t * 10 + static_cast<TimeValue>(random() % 10);
      const bool reuse = op < 9;
      const Expected want = WalkFromHead(thousandths ? t / 10 : t, reuse);
      TimeEntry* got = reuse ? InsertTimeEntry(t, thousandths) : InsertNewTimeEntry(t, thousandths);
      ASSERT_NE(got, nullptr);
      if (want.fill) {
        ASSERT_EQ(got, want.fill) << "step " << step;
      } else {
        ASSERT_EQ(got->prev, want.after) << "step " << step;
      }
      ASSERT_EQ(got->time, t);
      seen.push_back(got);
    } else if (op < 14) {
      EmptyRow();
    } else if (op < 16) {
      DeleteTimeEntry(static_cast<int>(random() % rows), 0);
    } else if (op < 18) {
      TimeEntry* r = GetTimeEntryAt(static_cast<int>(random() % rows));
      if (r) r->flags |= kEntryAssigned;
      MoveTimeEntry(static_cast<int>(random() % rows), static_cast<int>(random() % 2));
    } else if (op == 18) {
      TimeEntry* r = GetTimeEntryAt(static_cast<int>(random() % rows));
      if (r) SetTimeEntryTime(r, H(10, 0, 0) + static_cast<TimeValue>(random() % 3000) * 50, false);
    } else if (random() % 10 == 0) {
      CompactTimeList(static_cast<int>(random() % 2));
    }
  }
  // Rows never move: every row handed out still sits in the pool it came from.
  for (const TimeEntry* r : seen) {
    bool found = false;
    for (const TimeEntry& pooled : Times().rows) found = found || &pooled == r;
    ASSERT_TRUE(found);
  }
}

TEST_F(TimeListTest, DeleteUnlinksFirstThenAsksBeforeClearingTheTime) {
  TimeEntry* row = InsertTimeEntry(H(12, 0, 0), false);
  row->competitor = 4;
  EXPECT_EQ(DeleteTimeEntry(0, kDelKey), 0);
  EXPECT_EQ(row->competitor, -1);
  EXPECT_EQ(row->time, H(12, 0, 0));

  ScriptMessageBox(kDeleteTimeText, kDeleteTimeCaption, IDNO);
  EXPECT_EQ(DeleteTimeEntry(0, kDelKey), 0);
  EXPECT_EQ(row->time, H(12, 0, 0));

  ScriptMessageBox(kDeleteTimeText, kDeleteTimeCaption, IDYES);
  EXPECT_EQ(DeleteTimeEntry(0, kDelKey), 1);
  EXPECT_EQ(row->time, 0);
  EXPECT_FALSE(row->InUse());

  // A row given to a competitor is asked about too ("Ei" the default); its competitor's
  // times are another matter.
  AddCompetitors({10, 11, 12});
  TimeEntry* assigned = InsertTimeEntry(H(12, 5, 0), false);
  EXPECT_EQ(assigned, row);  // the cleared row lay in place
  assigned->competitor = 2;
  assigned->source = 'A';
  assigned->flags |= kEntryAssigned;
  assigned->SetUse(kUseFinish);
  SetFinishTime(2, H(12, 5, 0), false);  // the finish the row gave
  ScriptMessageBox(kDeleteGivenTimeText, kDeleteTimeCaption, IDNO);
  EXPECT_EQ(DeleteTimeEntry(0, kDelKey), 0);
  EXPECT_TRUE(assigned->Assigned());
  ScriptMessageBox(kDeleteGivenTimeText, kDeleteTimeCaption, IDYES);
  EXPECT_EQ(DeleteTimeEntry(0, kDelKey), 1);
  EXPECT_EQ(assigned->competitor, -1);
  EXPECT_EQ(assigned->flags & (kEntryAssigned | kEntryUseMask | kEntryInUse), 0);
  EXPECT_EQ(DeleteTimeEntry(5, 0), 0);
}

// Every cleared time is kept and comes back as it was, linked and given, in time order;
// the kept link follows the competitor table.
TEST_F(TimeListTest, ClearedTimesAreKeptAndRestoredAsTheyWere) {
  AddCompetitors({10, 11, 12});
  TimeEntry* given = InsertTimeEntry(H(12, 5, 0), false);
  given->competitor = 2;
  given->source = 'A';
  given->flags |= kEntryAssigned;
  given->SetUse(kUseFinish);
  SetFinishTime(2, H(12, 5, 0), false);  // the finish the row gave
  InsertTimeEntry(H(12, 6, 0), false)->source = 'B';
  ScriptMessageBox(kDeleteGivenTimeText, kDeleteTimeCaption, IDYES);
  ASSERT_EQ(DeleteTimeEntry(0, kDelKey), 1);
  ScriptMessageBox(kDeleteTimeText, kDeleteTimeCaption, IDYES);
  ASSERT_EQ(DeleteTimeEntry(1, kDelKey), 1);
  ASSERT_EQ(Times().removed.size(), 2u);
  const uint32_t first = Times().removed[0].id, second = Times().removed[1].id;

  ASSERT_GE(DeleteCompetitor(0, true), 0);  // the kept link moves with the table
  InsertTimeEntry(H(12, 7, 0), false);
  const TimeEntry* back = RestoreRemovedTime(second);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->source, 'B');
  EXPECT_EQ(back->competitor, -1);
  back = RestoreRemovedTime(first);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->time, H(12, 5, 0));
  EXPECT_EQ(back->competitor, 1);
  EXPECT_TRUE(back->Assigned());
  EXPECT_EQ(back->Use(), kUseFinish);
  EXPECT_EQ(back->source, 'A');
  EXPECT_EQ(RestoreRemovedTime(first), nullptr);  // once only
  std::vector<TimeValue> timed;
  for (TimeValue t : TimesInOrder())
    if (t > 0) timed.push_back(t);
  EXPECT_EQ(timed, (std::vector<TimeValue>{H(12, 5, 0), H(12, 6, 0), H(12, 7, 0)}));
}

// A corrected time takes its place in time order at once, and the positions agree.
TEST_F(TimeListTest, CorrectedTimeMovesToItsPlace) {
  struct Case {
    int row;  // of 12:00, 12:01, 12:02, empty, 12:03
    TimeValue corrected;
    std::vector<TimeValue> want;
  };
  const Case cases[] = {
      {0, H(12, 2, 30), {H(12, 1, 0), H(12, 2, 0), 0, H(12, 2, 30), H(12, 3, 0)}},
      {4, H(11, 0, 0), {H(11, 0, 0), H(12, 0, 0), H(12, 1, 0), H(12, 2, 0), 0}},
      {2, H(12, 1, 0), {H(12, 0, 0), H(12, 1, 0), 0, H(12, 1, 0), H(12, 3, 0)}},
      {1, H(13, 0, 0), {H(12, 0, 0), H(12, 2, 0), 0, H(12, 3, 0), H(13, 0, 0)}},
  };
  for (const Case& c : cases) {
    Times().Reset();
    for (int m : {0, 1, 2}) InsertTimeEntry(H(12, m, 0), false);
    EmptyRow();
    InsertNewTimeEntry(H(12, 3, 0), false);
    TimeEntry* row = GetTimeEntryAt(c.row);
    SetTimeEntryTime(row, c.corrected, false);
    PlaceTimeEntryByTime(row);
    EXPECT_EQ(TimesInOrder(), c.want) << c.row;
    for (int i = 0; i < 5; ++i) ASSERT_EQ(GetTimeEntryAt(i)->time, c.want[static_cast<size_t>(i)]) << c.row;
    // Later times still go where they belong.
    EXPECT_EQ(InsertNewTimeEntry(H(14, 0, 0), false), Times().tail);
  }
}

TEST_F(TimeListTest, MoveSwapsLinksUnlessARowIsAssigned) {
  TimeEntry* a = InsertTimeEntry(H(12, 0, 0), false);
  TimeEntry* b = InsertTimeEntry(H(12, 1, 0), false);
  a->competitor = 7;
  EXPECT_EQ(MoveTimeEntry(1, 0), 1);  // up: rows 0 and 1
  EXPECT_EQ(a->competitor, -1);
  EXPECT_EQ(b->competitor, 7);
  EXPECT_EQ(Times().head, a);  // the times stay in place

  b->flags |= kEntryAssigned;
  EXPECT_EQ(MoveTimeEntry(0, 1), 1);  // down: the rows themselves swap
  EXPECT_EQ(TimesInOrder(), (std::vector<TimeValue>{H(12, 1, 0), H(12, 0, 0)}));

  EXPECT_EQ(MoveTimeEntry(0, 0), -1);
  EXPECT_EQ(MoveTimeEntry(1, 1), 0);
  // Order broken by the move: a new time still goes before the first later row.
  TimeEntry* c = InsertTimeEntry(H(12, 0, 30), false);
  EXPECT_EQ(Times().head, c);
}

TEST_F(TimeListTest, CompactionRenumbersAndReusesRows) {
  for (int i = 0; i < 5; ++i) InsertTimeEntry(H(12, i, 0), false);
  GetTimeEntryAt(1)->flags &= static_cast<uint8_t>(~kEntryInUse);
  GetTimeEntryAt(3)->flags |= kEntryAssigned;
  TimeEntry* dropped = GetTimeEntryAt(1);
  EXPECT_EQ(CompactTimeList(0), 4);
  EXPECT_EQ(GetTimeEntryAt(3)->sequence, 4u);
  EXPECT_EQ(CompactTimeList(1), 3);
  EXPECT_EQ(Times().sequenceCounter, 3u);
  EXPECT_EQ(CountTimeListRows(), 3);

  const size_t pooled = Times().rows.size();
  TimeEntry* again = InsertTimeEntry(H(13, 0, 0), false);
  EXPECT_EQ(Times().rows.size(), pooled);  // came from the free list
  EXPECT_NE(again, dropped);  // the last row dropped is the first taken again
  EXPECT_EQ(again->sequence, 4u);
  EXPECT_EQ(again->competitor, -1);
  EXPECT_TRUE(again->InUse());
}

TEST_F(TimeListTest, ReservingRowsForBibsAndDetaching) {
  AddCompetitors({12, 15});
  EXPECT_EQ(ReserveTimeRowForBib(99), -1);
  // A row with a time and no competitor is taken before a new one is made.
  InsertTimeEntry(H(12, 0, 0), false);
  SetSelectedTimeRow(0);
  EXPECT_EQ(ReserveTimeRowForBib(15), 0);
  EXPECT_EQ(Times().head->competitor, 1);
  EXPECT_EQ(CountHeldTimes(1), 1);
  EXPECT_EQ(CountHeldTimes(0), 0);
  EXPECT_EQ(ReserveTimeRowForBib(12), 0);
  EXPECT_EQ(GetTimeEntryAt(1)->competitor, 0);
  EXPECT_EQ(GetTimeEntryAt(1)->time, 0);
  EXPECT_EQ(CountTimeListRows(), 2);

  ScriptMessageBox(kDeleteTimeText, kDeleteTimeCaption, IDNO);
  ScriptMessageBox(kDeleteTimeText, kDeleteTimeCaption, IDYES);
  EXPECT_EQ(DetachAllTimes(kDelKey), 2);
  EXPECT_EQ(GetTimeEntryAt(0)->competitor, 1);
  EXPECT_EQ(GetTimeEntryAt(1)->competitor, -1);
  DetachAllTimes(0);
  EXPECT_EQ(CountHeldTimes(1), 0);
}

TEST_F(TimeListTest, RowsFollowTheCompetitorTable) {
  AddCompetitors({12, 15, 20});
  TimeEntry* row = InsertTimeEntry(H(12, 0, 0), false);
  row->competitor = 2;
  EXPECT_EQ(DeleteCompetitor(2, true), -3);  // it has a time in the list
  EXPECT_GE(DeleteCompetitor(1, true), 0);
  EXPECT_EQ(row->competitor, 1);
  EXPECT_EQ(CompetitorAt(1).bib, 20);

  Event().Reset(100, 10);
  EXPECT_EQ(row->competitor, -1);
  EXPECT_EQ(row->time, H(12, 0, 0));
  AddCompetitors({12});
  row->competitor = 0;
  EXPECT_EQ(CountHeldTimes(0), 1);  // still registered after the reset
}

class TimeListFileTest : public TimeListTest {
 protected:
  std::string Competition() const { return (dir.path() / "kisa.dat").string(); }
  std::string Klo() const { return (dir.path() / "kisa.klo").string(); }
  std::string ReadKlo() const {
    std::string data;
    EXPECT_TRUE(ReadWholeFile(Klo(), &data));
    return data;
  }
  void WriteKlo(const std::string& data) const { ASSERT_TRUE(WriteFileAtomic(Klo(), data)); }

  testing::TempDir dir;
};

TEST_F(TimeListFileTest, RoundTripOfEveryKindOfRow) {
  AddCompetitors({12, 15, 40});
  TimeEntry* finish = InsertTimeEntry(H(12, 34, 56, 78), false);
  finish->source = 'A';
  finish->competitor = 1;
  finish->flags |= kEntryAssigned;
  finish->SetUse(kUseFinish);
  TimeEntry* fine = InsertTimeEntry(H(12, 40, 0) * 10 + 5, true);
  fine->source = '1';
  InsertTimeEntry(H(9, 5, 0), false)->source = 'B';  // one-digit hour
  TimeEntry* typedTime = InsertTimeEntry(H(13, 0, 0), false);  // typed row, no source
  typedTime->competitor = 2;
  typedTime->SetUse(kUseSplit);
  EmptyRow()->competitor = 0;  // bib 12, no time yet
  EmptyRow();                  // no link: not read back

  EXPECT_EQ(WriteTimeListFile(Competition()), 6);
  EXPECT_EQ(ReadKlo(),
            "B  9.05.00,00;0;0;0\r\n"
            "A 12.34.56,78;15;1;1;1;0\r\n"  // a linked row adds its record's class and leg
            "1 12.40.00,005;0;0;0\r\n"
            "  13.00.00,00;40;3;0;1;0\r\n"
            "              ;12; ; ;1;0\r\n"
            "              ;0; ; \r\n");

  Times().Reset();
  ASSERT_EQ(ReadTimeListFile(Competition()), 0);
  struct Row {
    TimeValue time;
    char source;
    int competitor;
    uint8_t flags;
  };
  const Row want[] = {
      {H(9, 5, 0), 'B', -1, kEntryInUse | kEntryCaptured},
      {H(12, 34, 56, 78), 'A', 1, kEntryInUse | kEntryCaptured | kEntryAssigned | (kUseFinish << 4)},
      {H(12, 40, 0) * 10 + 5, '1', -1, kEntryInUse | kEntryCaptured | kEntryThousandths},
      {H(13, 0, 0), ' ', 2, kEntryInUse | kEntryCaptured | (kUseSplit << 4)},
      {0, ' ', 0, kEntryInUse | kEntryCaptured},
  };
  const TimeEntry* row = Times().head;
  for (const Row& w : want) {
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->time, w.time);
    EXPECT_EQ(row->source, w.source);
    EXPECT_EQ(row->competitor, w.competitor);
    EXPECT_EQ(row->flags, w.flags) << w.time;
    row = row->next;
  }
  EXPECT_EQ(row, nullptr);
}

// A long list read into an empty list is linked in one go: the rows, their positions
// and the place a later time finds are as if each had been inserted; a line out of time
// order still goes to its place, and each line with a bib counts the rows the lines
// before it gave (two records share bib 12: the second line goes to the second record).
TEST_F(TimeListFileTest, ReadingALongListAgreesWithInsertingEachRow) {
  AddCompetitors({12, 12, 15});
  std::mt19937 random(3);
  std::string file;
  std::vector<TimeValue> want;
  TimeValue t = H(10, 0, 0);
  for (int i = 0; i < 3000; ++i) {
    t += static_cast<TimeValue>(random() % 30);
    char line[64];
    snprintf(line, sizeof line, "A %d.%02d.%02d,%02d;0;0;0\r\n", t / 360000, t / 6000 % 60, t / 100 % 60, t % 100);
    file += line;
    want.push_back(t);
  }
  file += "B 10.00.00,00;12;1;1\r\n";  // out of order: to the head
  file += "              ;12; ; \r\n";
  WriteKlo(file);
  ASSERT_EQ(ReadTimeListFile(Competition()), 0);
  want.insert(want.begin(), H(10, 0, 0));
  want.push_back(0);
  EXPECT_EQ(TimesInOrder(), want);
  int n = 0;
  for (const TimeEntry* r = Times().head; r; r = r->next, ++n) ASSERT_EQ(GetTimeEntryAt(n), r) << n;
  EXPECT_EQ(CountTimeListRows(), n);
  const TimeEntry* first = Times().head;
  EXPECT_EQ(first->source, 'B');
  EXPECT_EQ(first->competitor, 0);
  EXPECT_EQ(Times().tail->competitor, 1) << "the second record of the bib";
  // A time captured now finds its place.
  TimeEntry* later = InsertTimeEntry(want[1500], false);
  EXPECT_EQ(later->prev->time, want[1500]) << "after the rows of its time";
  EXPECT_GT(later->next->time, want[1500]);
  EXPECT_EQ(GetTimeEntryAt(n), Times().tail);
}

TEST_F(TimeListFileTest, LinesTheReaderSkipsOrCuts) {
  AddCompetitors({12});
  WriteKlo(
      "A 12.34.56,789;0;0;0\n"       // LF only; thousandths from three digits
      "short;1\n"                    // under 11 characters
      "              ;77; ; \n"      // unknown bib without a time
      "C 10.00.00,00;77;1;1\n"       // unknown bib with a time: unlinked
      "D 11.00.00,00\n"              // no fields: a plain row
      "E 11.30.00,00;12;1;1;0123456789012345678\n");  // 40 characters: cut at 39
  ASSERT_EQ(ReadTimeListFile(Competition()), 0);
  ASSERT_EQ(CountTimeListRows(), 4);
  const TimeEntry* r = Times().head;
  EXPECT_EQ(r->source, 'C');
  EXPECT_EQ(r->competitor, -1);
  EXPECT_TRUE(r->Assigned());
  r = r->next;
  EXPECT_EQ(r->source, 0);
  EXPECT_EQ(r->flags, kEntryInUse);
  r = r->next;
  EXPECT_EQ(r->competitor, 0);
  EXPECT_EQ(r->source, 'E');
  r = r->next;
  EXPECT_EQ(r->source, 'A');
  EXPECT_EQ(r->time, 45296789);
  EXPECT_TRUE(r->flags & kEntryThousandths);
}

// A list file that is there but cannot be read is refused as a whole and said to be,
// never taken for a competition without a time list; a missing one is no error.
TEST_F(TimeListFileTest, AListFileThatCannotBeReadIsRefusedNotTakenAsMissing) {
  int badLine = -1;
  EXPECT_EQ(ReadTimeListFile(Competition(), &badLine), 0);
  EXPECT_EQ(badLine, 0);
  std::filesystem::create_directory(Klo());
  EXPECT_EQ(ReadTimeListFile(Competition(), &badLine), -2);
  EXPECT_EQ(badLine, 1);
  EXPECT_EQ(CountTimeListRows(), 0);
}

// Reopening a saved list (the emergency reopening of the interim save) while the list still
// holds the times nobody was given: each such time is listed once, and times captured after
// the save stay.
TEST_F(TimeListFileTest, ReopeningKeepsEachUnassignedTimeOnce) {
  AddCompetitors({12, 15});
  TimeEntry* given = InsertTimeEntry(H(12, 0, 0), false);
  given->source = 'A';
  given->competitor = 0;
  given->flags |= kEntryAssigned;
  given->SetUse(kUseFinish);
  InsertTimeEntry(H(12, 1, 0), false)->source = 'A';
  InsertTimeEntry(H(12, 1, 0), false)->source = 'A';  // two reads of the same hundredth
  TimeEntry* linked = InsertTimeEntry(H(12, 2, 0) * 10 + 7, true);
  linked->source = '1';
  linked->competitor = 1;
  ASSERT_EQ(WriteTimeListFile(Competition()), 4);
  InsertTimeEntry(H(12, 3, 0), false)->source = 'B';  // after the save

  CompactTimeList(1);
  ASSERT_EQ(ReadTimeListFile(Competition()), 0);
  EXPECT_EQ(TimesInOrder(), (std::vector<TimeValue>{H(12, 0, 0), H(12, 1, 0), H(12, 1, 0), H(12, 2, 0) * 10 + 7,
                                                    H(12, 3, 0)}));
  const TimeEntry* first = Times().head;
  EXPECT_TRUE(first->Assigned());
  EXPECT_EQ(first->competitor, 0);
  EXPECT_EQ(first->next->next->next->competitor, 1);
}

TEST_F(TimeListFileTest, EmptyListLeavesNoFileAndAFailedWriteKeepsTheOldOne) {
  WriteKlo("A 12.00.00,00;0;0;0\r\n");
  EXPECT_EQ(WriteTimeListFile(Competition()), -1);
  EXPECT_FALSE(FileExists(Klo()));
  EXPECT_EQ(ReadTimeListFile(Competition()), 0);
  EXPECT_EQ(Times().head, nullptr);

  // A ".klo" that cannot be replaced (here a folder in its place) stays as it was.
  std::filesystem::create_directory(Klo());
  InsertTimeEntry(H(12, 0, 0), false);
  EXPECT_EQ(WriteTimeListFile(Competition()), -2);
  EXPECT_TRUE(std::filesystem::is_directory(Klo()));
}

}  // namespace
}  // namespace tikora
