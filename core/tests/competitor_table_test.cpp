#include "core/competitor_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/competitor_index_stores.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/service_hooks.h"
#include "core/text_utils.h"
#include "network/event_output.h"
#include "network/found_change_output.h"
#include "registration/aux_classes.h"
#include "core/tests/change_marks_for_tests.h"

namespace tikora {
namespace {

std::string Name(const Competitor& c) {
  return std::string(c.name.data(), static_cast<size_t>(TrimmedLength(c.name.data(), 32)));
}

// A time list stand-in: rows linked to competitor indexes.
class FakeTimeRows final : public CompetitorIndexStore {
 public:
  std::vector<int> rows;
  void Link(int index) {
    rows.push_back(index);
    RegisterIndexStore(this);
  }
  int HeldTimes(int index) const override {
    int n = 0;
    for (int r : rows) n += r == index;
    return n;
  }
  void OnCompetitorDeleted(int index) override {
    for (int& r : rows)
      if (r > index) --r;
  }
  void OnEventReset() override { rows.clear(); }
  ~FakeTimeRows() override { UnregisterIndexStore(this); }
};

class CompetitorTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Event().Reset(12, 6);
    Services().Reset();
    EventOutput().Reset();
    EventOutput().observer = [this](const AnnouncedEvent& e) { announced.push_back(e); };
    Event().Header().seq = 3;
    ClassAt(2).firstNumber = 1;
  }
  void TearDown() override { EventOutput().Reset(); }

  // Ten competitors in class 2, bibs 1..10, names "R0".."R9".
  void AddTen() {
    for (int i = 0; i < 10; ++i) ASSERT_EQ(AddCompetitor(2, i + 1, "R" + std::to_string(i), false), i);
  }

  std::vector<AnnouncedEvent> announced;
};

TEST_F(CompetitorTableTest, AddingFillsAndBlanksTheRecord) {
  ClassAt(2).legs = 0;
  const int index = AddCompetitor(2, 7, "Virtanen\tMatti", false);
  ASSERT_EQ(index, 0);
  const Competitor& c = CompetitorAt(0);
  EXPECT_EQ(c.classIndex, 2);
  EXPECT_EQ(c.bib, 7);
  EXPECT_EQ(Name(c), "Virtanen Matti");  // the tab became a blank
  EXPECT_EQ(std::string(c.club.data(), 36), std::string(36, ' '));
  EXPECT_EQ(Event().CompetitorCount(), 1);
  FindChanges();  // as the window thread does after the command
  EXPECT_TRUE(Event().changedBitmap.Test(0));
  EXPECT_TRUE(announced.empty()) << "nothing is announced while the mask is 0";

  // The sweep after the command makes it at the peers by its name record.
  TakeAllAsKnown();
  EventOutputMask() = 0x80;
  const int second = AddCompetitor(2, 8, "B", false);
  EXPECT_TRUE(announced.empty()) << "the operation sends nothing itself";
  FindChanges();
  ASSERT_GE(announced.size(), 1u);
  EXPECT_EQ(announced[0].kind, 'U');
  EXPECT_EQ(announced[0].index, second);
  EXPECT_EQ(announced[0].value, 0);
}

TEST_F(CompetitorTableTest, RefusalsAreToldAndAddNothing) {
  std::vector<OperatorMessage> told;
  auto notice = [&](const OperatorMessage& m) { told.push_back(m); };
  ClassAt(3).legs = 3;
  EXPECT_EQ(AddCompetitor(3, 0, "Team", true, notice), -1);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].text, "Ei lisätty");
  EXPECT_EQ(told[0].caption, "Viestijoukkue");

  // The table holds at most capacity - 1 competitors.
  for (int i = 0; i < 11; ++i) ASSERT_GE(AddCompetitor(2, i + 1, "X", false), 0);
  EXPECT_EQ(AddCompetitor(2, 99, "Y", false, notice), -1);
  EXPECT_EQ(told.back().text, "Lisäysvirhe");
  EXPECT_EQ(Event().CompetitorCount(), 11);
  EXPECT_EQ(AllocateCompetitorRecords(2, 1), -1);
}

TEST_F(CompetitorTableTest, LateEntryToADrawnClassTakesTheStartOfItsBib) {
  ClassRecord& c = ClassAt(2);
  c.flags[0] |= kClassDrawn;
  c.firstNumber = 101;
  c.firstStart = 3600000;
  c.interval = 30;
  c.parallel = 1;
  TakeAllAsKnown();
  EventOutputMask() = 1;
  const int index = AddCompetitor(2, 105, "Late", false);
  const Competitor& r = CompetitorAt(index);
  EXPECT_EQ(r.startTime, 3600000 + 4 * 3000);
  EXPECT_TRUE(r.flags & kFlagLateEntry);
  EXPECT_FALSE(r.flags & kFlagThousandths);
  EXPECT_EQ(c.athletes, 1) << "the class was recounted";
  // Made at the peers by the sweep: its name record, then its start.
  EXPECT_TRUE(announced.empty()) << "the operation sends nothing itself";
  FindChanges();
  ASSERT_GE(announced.size(), 2u);
  EXPECT_EQ(announced[0].kind, 'U');
  EXPECT_EQ(announced[1].kind, 'S');
  EXPECT_EQ(announced[1].value, 3600000 + 4 * 3000);
  // A bib far below the first of a class started just after midnight: no start before it.
  c.firstStart = 60000;
  EXPECT_EQ(CompetitorAt(AddCompetitor(2, 50, "Early", false)).startTime, 0);
}

TEST_F(CompetitorTableTest, NextBibGoesBelowTheLowestOrAboveTheHighest) {
  struct Case {
    int firstBib;
    int expected;
  } cases[] = {{1, 6}, {11, 10}};
  for (const Case& k : cases) {
    Event().Reset(12, 6);
    Event().Header().seq = 3;
    for (int b = k.firstBib; b < k.firstBib + 5; ++b) AddCompetitor(2, b, "X", false);
    const int index = AddCompetitor(2, 0, "New", true);
    EXPECT_EQ(CompetitorAt(index).bib, k.expected) << "bibs from " << k.firstBib;
  }
  EXPECT_EQ(LowestBibInClass(4, -1), ClassAt(4).firstNumber);
  EXPECT_EQ(IsBibUsedInClass(0, 12), 12);
  EXPECT_EQ(IsBibUsedInClass(3, 12), 0);
}

TEST_F(CompetitorTableTest, DeletingInTheMiddleMovesEveryIndexStoreAlong) {
  AddTen();
  ClassAt(4).flags[0] = kKindAuxiliary << 3;
  // Later competitors hold memberships, change bits, a series block and time rows.
  ASSERT_EQ(AddAuxClassMember(4, 4), 4);
  ASSERT_EQ(AddAuxClassMember(4, 9), 9);
  Event().changedBitmap.ClearAll();
  ChangeMarksForTests::Competitor(4);
  Event().series.subCompetitionCount = 1;
  Event().series.Ensure(4)[0].result = 4444;
  FakeTimeRows timeRows;
  timeRows.Link(5);
  timeRows.Link(9);
  TakeAllAsKnown();  // the peers have the ten

  EventOutputMask() = 0x80;
  EXPECT_EQ(DeleteCompetitor(3, true), 9);

  EXPECT_EQ(Event().CompetitorCount(), 9);
  EXPECT_EQ(Name(CompetitorAt(3)), "R4");
  EXPECT_EQ(Name(CompetitorAt(8)), "R9");
  EXPECT_EQ(CompetitorAt(9).classIndex, 0) << "the deleted record is the spare";
  EXPECT_EQ(Name(CompetitorAt(9)), "R3");
  EXPECT_TRUE(Event().changedBitmap.Test(3));
  EXPECT_FALSE(Event().changedBitmap.Test(4));
  EXPECT_EQ(Event().series.Of(3)[0].result, 4444);
  EXPECT_TRUE(Event().series.Of(9).empty());
  EXPECT_TRUE(IsAuxClassMember(4, 3));
  EXPECT_TRUE(IsAuxClassMember(4, 8));
  EXPECT_FALSE(IsAuxClassMember(4, 4));
  EXPECT_FALSE(IsAuxClassMember(4, 9));
  EXPECT_EQ(timeRows.rows, (std::vector<int>{4, 8}));
  EXPECT_EQ(ClassAt(2).athletes, 9);
  // The sweep after the command tells the peers, by the class and bib they know.
  std::vector<FoundChange> found;
  SetFoundChangeSink([&](const std::vector<FoundChange>& f) { found = f; });
  FindChanges();
  SetFoundChangeSink(SendFoundChanges);
  // (The recount changed the class record too: it goes as well.)
  std::vector<int> deletedBibs;
  for (const FoundChange& f : found)
    if (f.kind == FoundChange::CompetitorDeleted) deletedBibs.push_back(f.oldBib);
  EXPECT_EQ(deletedBibs, (std::vector<int>{4}));
}

TEST_F(CompetitorTableTest, DeletionIsRefusedWithTimesAndAsksUnlessSilent) {
  AddTen();
  FakeTimeRows timeRows;
  timeRows.Link(2);
  std::vector<OperatorMessage> told;
  EXPECT_EQ(DeleteCompetitor(2, true, {}, [&](const OperatorMessage& m) { told.push_back(m); }), -3);
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].text, "Nron 3 poistaminen ei onnistu: hänellä on aikarivi aikaluettelossa");
  EXPECT_EQ(DeleteCompetitor(10, true), -1);
  EXPECT_EQ(DeleteCompetitor(-1, true), -1);

  std::string asked;
  EXPECT_EQ(DeleteCompetitor(5, false, [&](const OperatorMessage& m) {
              asked = m.text;
              return false;
            }),
            -4);
  EXPECT_EQ(asked, "Nro 6 (karsina=5)  R5");
  EXPECT_EQ(DeleteCompetitor(5, false), -4) << "no one to answer means No";
  EXPECT_EQ(Event().CompetitorCount(), 10);
  EXPECT_EQ(DeleteCompetitor(5, false, [](const OperatorMessage&) { return true; }), 9);
}

TEST_F(CompetitorTableTest, DeletingAMemberOfATeamResultClassDissolvesTheTeam) {
  ClassAt(3).flags[0] = kKindTeamResult << 3;
  for (int i = 0; i < 3; ++i) {
    AddCompetitor(3, 20 + i, "T", false);
    CompetitorAt(i).teamWord = static_cast<uint16_t>((5 << 3) | 2);
  }
  DeleteCompetitor(1, true);
  EXPECT_EQ(CompetitorAt(0).teamWord, 2);
  EXPECT_EQ(CompetitorAt(1).teamWord, 2);
}

TEST_F(CompetitorTableTest, LookupsTakeTheFirstMatchFromTheStartIndex) {
  AddTen();
  FillField(CompetitorAt(6).licence.data(), 8, "  123456");
  FillField(CompetitorAt(8).licence.data(), 8, "123456");
  EXPECT_EQ(FindCompetitorByLicence(123456, 0), 6);
  EXPECT_EQ(FindCompetitorByLicence(123456, 7), 8);
  EXPECT_EQ(FindCompetitorByLicence(999, 0), -1);

  AddCompetitor(3, 5, "Other class", false);  // index 10, bib 5
  EXPECT_EQ(FindCompetitorByClassBib(3, 5), 10);
  EXPECT_EQ(FindCompetitorByBib(5, 0), 4);
  EXPECT_EQ(FindCompetitorByBib(5, 5), 10);
  ClassAt(3).flags[2] |= kClassSkippedBySearch;
  EXPECT_EQ(FindCompetitorByBib(5, 5), -1);

  TagId tag{};
  PackTagId(tag.data(), "1A2B3", 8);
  CompetitorAt(7).tag2 = tag;
  CompetitorAt(9).tag = tag;
  EXPECT_EQ(FindCompetitorByTag(tag, 0), 9 | 0x10000) << "first tags are searched first";
  CompetitorAt(9).tag = {};
  EXPECT_EQ(FindCompetitorByTag(tag, 0), 7 | 0x20000);
  EXPECT_EQ(FindCompetitorByTag(TagId{}, 0), 0) << "an empty tag matches nothing";
}

// The index by class and bib answers as the walk of the table does after records came,
// went or moved, as long as each move was told; one not told is never given for the
// bib it left.
TEST_F(CompetitorTableTest, TheKeyIndexFindsTheOneHoldingTheBibAfterAnAppendADeletionAndAMove) {
  AddTen();
  struct Vouch {
    Vouch() {
      VerifyCompetitorKeys();
      VouchCompetitorKeys(true);
    }
    ~Vouch() { VouchCompetitorKeys(false); }
  } vouch;
  EXPECT_EQ(KeyedCompetitor(2, 4, 0), 3);
  EXPECT_EQ(KeyedCompetitor(2, 11, 0), -1);
  EXPECT_EQ(KeyedCompetitor(3, 4, 0), -1);

  // Appended: found without being told.
  ASSERT_EQ(AddCompetitor(2, 4, "Twin", false), 10);
  EXPECT_EQ(KeyedHolders(2, 4, 0), (std::vector<int>{3, 10}));
  EXPECT_EQ(KeyedCompetitor(2, 4, 0), 3);

  // A deletion moves every later index down one.
  ASSERT_GE(DeleteCompetitor(0, true), 0);
  EXPECT_EQ(KeyedCompetitor(2, 1, 0), -1);
  EXPECT_EQ(KeyedHolders(2, 4, 0), (std::vector<int>{2, 9}));
  EXPECT_EQ(KeyedCompetitor(2, 10, 0), 8);

  // Moves told: found under the new class or bib, gone from the old.
  CompetitorAt(2).bib = 40;
  KeepCompetitorKey(2);
  CompetitorAt(9).classIndex = 3;
  KeepCompetitorKey(9);
  EXPECT_EQ(KeyedCompetitor(2, 40, 0), 2);
  EXPECT_EQ(KeyedCompetitor(3, 4, 0), 9);
  EXPECT_EQ(KeyedCompetitor(2, 4, 0), -1);

  // Legs share the bib: the leg asked, or (none asked) leg 0, else the first.
  CompetitorAt(8).leg = 2;
  EXPECT_EQ(KeyedCompetitor(2, 10, 2), 8);
  EXPECT_EQ(KeyedCompetitor(2, 10, 0), -1);
  EXPECT_EQ(KeyedCompetitor(2, 10, -1), 8);

  // A move nobody told: the one found under the bib he left no longer holds it, and the
  // index looks at the table again.
  CompetitorAt(5).bib = 70;  // R6, bib 7
  EXPECT_EQ(KeyedCompetitor(2, 7, 0), -1);
  EXPECT_EQ(KeyedCompetitor(2, 70, 0), 5);

  // Not vouched for, the table is walked: a move nobody told is found.
  VouchCompetitorKeys(false);
  CompetitorAt(4).bib = 80;
  EXPECT_EQ(KeyedCompetitor(2, 80, 0), 4);
  EXPECT_EQ(KeyedHolders(2, 80, 0), (std::vector<int>{4}));
  // A look at the table takes it in.
  VerifyCompetitorKeys();
  VouchCompetitorKeys(true);
  EXPECT_EQ(KeyedCompetitor(2, 80, 0), 4);
  EXPECT_EQ(KeyedCompetitor(2, 6, 0), -1);
}

TEST_F(CompetitorTableTest, ChoosingAmongSharedBibs) {
  ClassAt(1).legs = 3;
  ClassAt(3).legs = 0;
  // A relay team record and two unfinished legs of its team, bib 50.
  for (int leg = 0; leg < 3; ++leg) {
    const int i = AddCompetitor(leg == 0 ? 1 : 3, 50, "L", false);
    CompetitorAt(i).teamWord = 9 << 3;
    CompetitorAt(i).leg = static_cast<uint8_t>(leg == 0 ? 0 : 3 - leg);  // legs 2, then 1
  }
  CompetitorAt(0).finishTime = 5;  // the team record is not a candidate
  int alternative = 0;
  EXPECT_EQ(ChooseCompetitorByBib(50, &alternative), 2) << "the lower leg";

  // A finished competitor is the fallback; one with a time row is the alternative.
  AddCompetitor(2, 60, "Done", false);
  CompetitorAt(3).finishTime = 100;
  EXPECT_EQ(ChooseCompetitorByBib(60, &alternative), 3);
  FakeTimeRows rows;
  rows.Link(3);
  EXPECT_EQ(ChooseCompetitorByBib(60, &alternative), 3) << "the only record with the bib";
  AddCompetitor(2, 60, "Done too", false);
  CompetitorAt(4).flags |= kFlagOutOfResults;
  rows.Link(4);
  EXPECT_EQ(ChooseCompetitorByBib(60, &alternative), -1);
  EXPECT_EQ(alternative, 4);
  EXPECT_EQ(ChooseCompetitorByBib(0, &alternative), -1);
}

TEST_F(CompetitorTableTest, TagAndLicenceTexts) {
  Competitor c;
  PackTagId(c.tag.data(), "1A2B3", 8);
  EXPECT_EQ(FormatTags(c), "1A2B3");
  PackTagId(c.tag2.data(), "FF", 8);
  EXPECT_EQ(FormatTags(c), "1A2B3,FF");
  const uint8_t textTag[8] = {'E', 'M', 'I', 'T', ' ', 'x', 0, 0};
  char out[17];
  EXPECT_EQ(UnpackTagDigits(8, out, textTag), 4);
  EXPECT_STREQ(out, "EMIT");

  char field[9];
  EXPECT_EQ(FormatLicenceNumber(field, "", 1234, true), 1234);
  EXPECT_STREQ(field, "    1234");
  EXPECT_EQ(FormatLicenceNumber(field, "B12", 0, false), 0);
  EXPECT_STREQ(field, "B12     ");
  FormatLicenceNumber(field, "-", 0, false);
  EXPECT_STREQ(field, "        ");
}

}  // namespace
}  // namespace tikora
