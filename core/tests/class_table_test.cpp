/*
 * Exercises the class table through the process-wide event: naming, creating, finding, moving and
 * recounting classes, and the members of auxiliary classes. Each test starts from an event with
 * six class places, a temporary work folder and freshly reset hooks and outputs. Classes are
 * numbered from 1 in the order they are created and competitors from 0, and the literal indexes in
 * the checks rest on that. Change marks appear when FindChanges runs, not when a record is
 * written, so tests that look at marks call it or set them by hand.
 */
#include "core/class_table.h"

#include <gtest/gtest.h>

#include "core/found_changes.h"

#include <utility>
#include <vector>

#include <string>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/service_hooks.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "core/work_folder.h"
#include "network/event_output.h"
#include "platform/tests/temp_dir.h"
#include "registration/aux_classes.h"
#include "core/tests/change_marks_for_tests.h"

namespace tikora {
namespace {

// Record texts have a fixed width and need not end in NUL, so they are cut to their trimmed length
// before comparing.
std::string Field(const char* data, int width) {
  return std::string(data, static_cast<size_t>(TrimmedLength(data, width)));
}

class ClassTableTest : public ::testing::Test {
 protected:
  // The event, hooks and output are globals that outlive a test, so what one test leaves behind
  // would otherwise reach the next.
  void SetUp() override {
    SetWorkFolder(temp_.path().string());
    Event().Reset(20, 6);
    Services().Reset();
    EventOutput().Reset();
  }
  // Runs before the temporary folder, a member, is destroyed, so the program does not keep
  // pointing at a folder that is gone.
  void TearDown() override { SetWorkFolder(""); }

  testing::TempDir temp_;
};

// A result of -1 still fills in a name: a code without a known meaning gets the placeholder text,
// or an age class name when it holds a number. A one-digit age is padded to two places, hence the
// double blank in the name for H8.
TEST_F(ClassTableTest, LongNamesFromCodes) {
  struct Case {
    const char* code;
    int mode;
    const char* name;
    int result;
  } cases[] = {
      {"H_35", 0, "Miehet 35 vuotta", 1},
      {"H8", 0, "Miehet  8 vuotta", 1},
      {"D", 0, "Naiset", 1},
      {"N21", 0, "Naiset 21 vuotta", 1},
      {"K", 0, "Viesti", 1},
      {"A3", 0, "Alkuer\xE4 3", 1},
      {"V2", 0, "V\xE4lier\xE4 2", 1},
      {"XX", 0, "Huoltosarja", 1},
      {"YL", 0, "Sarjan nimi puuttuu", -1},
      {"S14", 0, "Ik\xE4luokka 14 vuotta", -1},
  };
  for (const Case& k : cases) {
    char name[35];
    EXPECT_EQ(MakeClassLongName(k.code, name, k.mode), k.result) << k.code;
    EXPECT_EQ(Field(name, 35), k.name) << k.code;
  }
}

TEST_F(ClassTableTest, CreatedClassCopiesItsTemplateButNotItsState) {
  ClassRecord& t = ClassAt(0);
  t.firstNumber = 100;
  t.interval = 30;
  t.parallel = 2;
  t.firstStart = 3600000;
  t.technique = 0;
  // Every bit is set so that the checks show which ones a new class drops: 0xDB lacks 0x20 and
  // 0x04, 0x03 keeps the low two bits, and 0xE7 lacks 0x18.
  t.flags = {0xFF, 0xFF, 0xFF};
  t.basePoints = 300;
  t.copiedValue = 7;
  // The code ends at the control character, is raised to capitals and padded with blanks to six.
  const int cls = CreateClass(0, "h21\x01zz", 0);
  ASSERT_EQ(cls, 1);
  const ClassRecord& c = ClassAt(1);
  EXPECT_EQ(std::string(c.code.data(), 6), "H21   ");
  EXPECT_EQ(Field(c.name.data(), 35), "Miehet 21 vuotta");
  EXPECT_EQ(c.seq, 1);
  EXPECT_EQ(Event().ClassCount(), 1);
  EXPECT_EQ(c.interval, 30);
  EXPECT_EQ(c.technique, ' ');
  EXPECT_EQ(c.flags[0], 0xDB) << "not drawn, not complete";
  EXPECT_EQ(c.flags[1], 0x03);
  EXPECT_EQ(c.flags[2], 0xE7);
  EXPECT_EQ(c.basePoints, 300);
  EXPECT_EQ(c.copiedValue, 7);
  FindChanges();  // as the window thread does after the command
  EXPECT_TRUE(Event().classChangedBitmap.Test(1));

  // -5 names no class, so there is no template to copy: the interval, parallel and copied value
  // stay 0 although class 0 has them set.
  const int relay = CreateRelayClass(-5, "kv");
  ASSERT_EQ(relay, 2);
  const ClassRecord& r = ClassAt(2);
  EXPECT_EQ(std::string(r.code.data(), 6), "kv    ") << "relay codes keep their case";
  EXPECT_EQ(Field(r.name.data(), 35), "Viesti, Viesti");
  EXPECT_EQ(r.legs, 4);
  EXPECT_EQ(r.interval, 0);
  EXPECT_EQ(r.parallel, 0);
  EXPECT_EQ(r.copiedValue, 0);
  // FindChanges has not run since the relay class was made, so it carries no mark yet.
  EXPECT_FALSE(Event().classChangedBitmap.Test(2));
}

TEST_F(ClassTableTest, TheTableIsNeverWrittenPastItsEnd) {
  // Capacity 6: the header and classes 1..5.
  for (int i = 1; i <= 5; ++i) EXPECT_EQ(CreateClass(0, "H" + std::to_string(i), 0), i);
  // A full table refuses both kinds of class with -1, and the count stays where it was.
  EXPECT_EQ(CreateClass(0, "H9", 0), -1);
  EXPECT_EQ(CreateRelayClass(0, "KV"), -1);
  EXPECT_EQ(Event().ClassCount(), 5);
}

TEST_F(ClassTableTest, CodesAreFoundAndChecked) {
  CreateClass(0, "H21", 0);
  CreateClass(0, "D21", 0);
  EXPECT_EQ(FindClassByCode("d21"), 2);
  EXPECT_EQ(FindClassByCode("Tikora"), 0) << "the competition code";
  EXPECT_EQ(FindClassByCode("H35"), -1);
  // The code is compared with those of the other classes: D21 clashes with class 2 when meant for
  // class 1, but class 2 may keep its own.
  EXPECT_EQ(CheckClassCode(1, "D21"), 2);
  EXPECT_EQ(CheckClassCode(2, "D21"), 0);
  EXPECT_EQ(CheckClassCode(1, "1A"), -1);
  EXPECT_EQ(CheckClassCode(1, "H "), -2);
  EXPECT_EQ(CheckClassCode(0, "H40"), 0);
}

TEST_F(ClassTableTest, MovingAClassTakesItsCompetitorsAndChangeBits) {
  for (const char* code : {"A1", "B1", "C1", "D1"}) CreateClass(0, code, 0);
  Event().classChangedBitmap.ClearAll();
  // Only A1 is marked, so the checks can follow its bit from place 1 to place 3.
  ChangeMarksForTests::Class(1);
  const int a = AddCompetitor(1, 1, "in A", false);
  const int c = AddCompetitor(3, 2, "in C", false);
  const int d = AddCompetitor(4, 3, "in D", false);
  // Moving A1 from 1 to 3 shifts B1 and C1 down by one and leaves D1 at 4. Competitors refer to
  // their class by index, so theirs have to change with it.
  EXPECT_EQ(MoveClass(1, 3), 3);
  EXPECT_EQ(Field(ClassAt(3).code.data(), 6), "A1");
  EXPECT_EQ(Field(ClassAt(2).code.data(), 6), "C1");
  EXPECT_EQ(ClassAt(2).seq, 2);
  EXPECT_EQ(CompetitorAt(a).classIndex, 3);
  EXPECT_EQ(CompetitorAt(c).classIndex, 2);
  EXPECT_EQ(CompetitorAt(d).classIndex, 4);
  EXPECT_TRUE(Event().classChangedBitmap.Test(3));
  EXPECT_FALSE(Event().classChangedBitmap.Test(1));
  EXPECT_EQ(MoveClass(3, 1), 1);
  EXPECT_EQ(CompetitorAt(a).classIndex, 1);
  // A target past the last class leaves the class where it is and returns its present place.
  EXPECT_EQ(MoveClass(1, 9), 1);
  EXPECT_EQ(MoveClass(2, 2), 2);

  // The target comes first: the one competitor of class 1 goes to class 2. The header cannot be a
  // source.
  EXPECT_EQ(MoveClassCompetitors(2, 1), 1);
  EXPECT_EQ(CompetitorAt(a).classIndex, 2);
  EXPECT_EQ(MoveClassCompetitors(2, 0), -1);
}

TEST_F(ClassTableTest, TagsAndAuxiliaryClasses) {
  for (const char* code : {"H21", "SM"}) CreateClass(0, code, 0);
  ClassAt(2).flags[0] = kKindAuxiliary << 3;
  for (int i = 0; i < 3; ++i) {
    AddCompetitor(1, i + 1, "X", false);
    // A count of two digits, then the digits 1 and 2 packed into one byte.
    CompetitorAt(i).tag = {2, 0x12, 0, 0, 0, 0, 0, 0};
  }
  AddCompetitor(2, 9, "Y", false);
  // Class 1 is an ordinary class and cannot take members, which gives -2; a source outside the
  // table gives -1.
  EXPECT_EQ(AddClassToAuxClass(1, 1), -2);
  EXPECT_EQ(AddClassToAuxClass(2, 7), -1);
  EXPECT_EQ(AddClassToAuxClass(2, 1), 3);
  EXPECT_EQ(AddClassToAuxClass(2, 1), 0) << "members join once";
  EXPECT_TRUE(IsAuxClassMember(2, 0));
  // Competitor 3 has the auxiliary class as his own class, which does not make him a member who
  // joined it.
  EXPECT_FALSE(IsAuxClassMember(2, 3));

  std::vector<AnnouncedEvent> announced;
  EventOutputMask() = 1;
  EventOutput().observer = [&](const AnnouncedEvent& e) { announced.push_back(e); };
  // Has to come after the tags are set. Otherwise they would count as changes too, and the events
  // below would not show the clearing alone.
  TakeAllAsKnown();  // the peers have the tags
  EXPECT_EQ(ClearClassTags(1), 3);
  EXPECT_EQ(CompetitorAt(1).tag[0], 0);
  FindChanges();  // as after every command
  ASSERT_EQ(announced.size(), 3u);
  EXPECT_EQ(announced[0].kind, 'U');
  EXPECT_EQ(announced[0].value, 2);
}

// The recount takes the lowest bib and start the competitors hold; a class whose
// competitors hold no start yet keeps its own first start, and an emptied class its
// first bib too.
TEST_F(ClassTableTest, TheRecountKeepsTheClassesOwnFirstBibAndStartUntilItsCompetitorsHoldThem) {
  // Times are hundredths of a second: 4140000 is 41400 seconds, or 11.30.00, and 4143000 is thirty
  // seconds later. A start of 0 means none has been drawn.
  struct Case {
    const char* what;
    std::vector<std::pair<int, TimeValue>> entrants;  // bib, start
    int firstNumber;
    TimeValue firstStart;
    TimeValue latestStart;
  } cases[] = {
      {"no entrants", {}, 101, 4140000, 0},
      {"one entrant with the first bib, undrawn", {{101, 0}}, 101, 4140000, 0},
      {"six undrawn entrants", {{101, 0}, {102, 0}, {103, 0}, {104, 0}, {105, 0}, {106, 0}}, 101, 4140000, 0},
      {"a lower bib entered", {{99, 0}, {101, 0}}, 99, 4140000, 0},
      {"drawn", {{101, 4140000}, {102, 4143000}}, 101, 4140000, 4143000},
      {"drawn, later than the class's start", {{105, 4200000}, {106, 4203000}}, 105, 4200000, 4203000},
      {"one drawn, one late entry without a start", {{101, 4143000}, {102, 0}}, 101, 4143000, 4143000},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Each case needs an empty table, as the class has to come out as number 1 with no earlier
    // entrants.
    Event().Reset(40, 6);
    const int cls = CreateClass(0, "N21", 0);
    ClassAt(cls).firstNumber = 101;
    ClassAt(cls).firstStart = 4140000;  // 11.30.00
    for (const auto& [bib, start] : k.entrants) {
      const int i = AddCompetitor(cls, bib, "N", false);
      CompetitorAt(i).startTime = start;
    }
    EXPECT_EQ(RecountClass(cls), static_cast<int>(k.entrants.size()));
    EXPECT_EQ(ClassAt(cls).firstNumber, k.firstNumber);
    EXPECT_EQ(ClassAt(cls).firstStart, k.firstStart);
    EXPECT_EQ(ClassAt(cls).latestStart, k.latestStart);
  }
  // Deleting the only entrant of an undrawn class leaves its first bib and start.
  Event().Reset(40, 6);
  const int cls = CreateClass(0, "N21", 0);
  ClassAt(cls).firstNumber = 101;
  ClassAt(cls).firstStart = 4140000;
  AddCompetitor(cls, 96, "N", false);
  AddCompetitor(cls, 101, "N", false);
  // Index 0 is the entrant with bib 96. The lowest bib left is 101, the same number the class was
  // given.
  DeleteCompetitor(0, true);
  EXPECT_EQ(ClassAt(cls).firstNumber, 101);
  EXPECT_EQ(ClassAt(cls).firstStart, 4140000);
}

// A class whose competitors all stand under clash bibs (each waiting for the operator to
// give him another) has no bib to take its first from: the recount and the class check
// keep the one it was given, never the tally's 9999 where the desk's next number would
// start. A class left with nobody keeps it on a recount.
TEST_F(ClassTableTest, AClassOfClashBibsAloneKeepsTheFirstBibItWasGiven) {
  CreateClass(0, "H21", 0);
  CreateClass(0, "D21", 0);
  for (int cls : {1, 2}) ClassAt(cls).firstNumber = 5;
  for (int bib : {-5, -6}) AddCompetitor(1, bib, "H", false);
  AddCompetitor(2, 8, "D", false);
  EXPECT_EQ(RecountClass(1), 2);
  EXPECT_EQ(ClassAt(1).firstNumber, 5) << "a recount of clash bibs alone";
  EXPECT_EQ(RecountClass(2), 1);
  EXPECT_EQ(ClassAt(2).firstNumber, 8) << "a bib worn gives the first";
  // The class check returns how many competitors stand in a class, here all three.
  EXPECT_EQ(Sarjatarkistus(), 3);
  EXPECT_EQ(ClassAt(1).firstNumber, 5) << "the class check of clash bibs alone";
  EXPECT_EQ(ClassAt(2).firstNumber, 8);
  // Written straight into the record, so neither class knows of the move until it is recounted.
  CompetitorAt(2).classIndex = 1;  // D21's one moved away
  EXPECT_EQ(RecountClass(2), 0);
  EXPECT_EQ(ClassAt(2).firstNumber, 8) << "a recount of nobody keeps it";
  // The class now holds -5, -6 and 8. The negative bibs are counted as entrants, yet 8 is the
  // lowest bib that can be the first.
  EXPECT_EQ(RecountClass(1), 3);
  EXPECT_EQ(ClassAt(1).firstNumber, 8);
}

TEST_F(ClassTableTest, RecountingAndTheClassCheck) {
  CreateClass(0, "H21", 0);
  CreateClass(0, "D21", 0);
  ClassAt(0).firstNumber = 1;
  ClassAt(2).firstStart = 3600000;  // a mass start to be given to its competitors
  // The indexes follow the order of entry, not the bibs: bib 7 is at 0, bib 3 at 1 and bib 5 at 2.
  for (int bib : {7, 3, 5}) AddCompetitor(1, bib, "H", false);
  CompetitorAt(0).startTime = 3610000;
  CompetitorAt(1).startTime = 3600000;
  CompetitorAt(2).startTime = 3605000;
  EXPECT_EQ(RecountClass(1), 3);
  EXPECT_EQ(ClassAt(1).firstNumber, 3);
  EXPECT_EQ(ClassAt(1).firstStart, 3600000);
  EXPECT_EQ(ClassAt(1).latestStart, 3610000);

  AddCompetitor(2, 20, "D", false);
  CompetitorAt(3).totalTime = 0;
  // A competitor in no class stays in the table and is reported.
  AddCompetitor(0, 30, "Lost", false);
  int reported = 0;
  Services().showClassErrors = [&](int errors) { reported = errors; };
  // The lost competitor is counted under index 0, but his bib 30 must not replace the first number
  // there, which new classes take from the header.
  EXPECT_EQ(RecountClass(0), 1);
  EXPECT_EQ(ClassAt(0).firstNumber, 1) << "the header keeps its defaults";

  // Five competitors are in the table, and the one without a class is left out of the sum and
  // passed to the hook as one error.
  EXPECT_EQ(Sarjatarkistus(), 4);
  EXPECT_EQ(reported, 1);
  EXPECT_EQ(Event().CompetitorCount(), 5);
  EXPECT_EQ(ClassAt(1).athletes, 3);
  EXPECT_EQ(ClassAt(2).athletes, 1);
  // He had no start of his own, so the check gave him the first start set on his class at the top
  // of the test.
  EXPECT_EQ(CompetitorAt(3).startTime, 3600000) << "the mass start reached the competitor";
  EXPECT_FALSE(ClassAt(2).flags[0] & kClassComplete);
  std::string log;
  std::FILE* f = std::fopen(WorkFilePath("Tikora.log").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  char line[200] = {};
  EXPECT_NE(std::fgets(line, sizeof line, f), nullptr);
  std::fclose(f);
  // One line is read, so the report has to be the first entry in this test's new log. It names the
  // bib, the table index and the class number.
  EXPECT_STREQ(line, "Sarjatarkistus k# 30, inde 4, sarja# 0\n");
}

}  // namespace
}  // namespace tikora
