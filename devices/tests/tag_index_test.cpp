// The tag index: who carries a tag stays what a walk of the competitor table finds,
// through additions, tag changes made anywhere, deletions, a new event and an opened
// competition.
#include "devices/tag_index.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/work_folder.h"
#include "devices/emit_file.h"
#include "platform/tests/temp_dir.h"

namespace tikora {
namespace {

TagId Tag(const std::string& hex) {
  TagId tag{};
  PackTagId(tag.data(), hex, 8);
  return tag;
}

// What the index must answer: the carriers by a walk of the table.
std::vector<int> Walk(const TagId& tag) {
  std::vector<int> found;
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (TagIdsEqual(CompetitorAt(i).tag, tag) || TagIdsEqual(CompetitorAt(i).tag2, tag)) found.push_back(i);
  return found;
}

class TagIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Event().Reset(2000);
    ResetTagIndex();
    cls_ = CreateClass(0, "H21", 0);
  }
  void TearDown() override {
    ResetTagIndex();
    Event().Reset();
  }
  int Add(int bib, const std::string& tag, const std::string& tag2 = "") {
    const int i = AddCompetitor(cls_, bib, "Juoksija", false);
    if (!tag.empty()) CompetitorAt(i).tag = Tag(tag);
    if (!tag2.empty()) CompetitorAt(i).tag2 = Tag(tag2);
    FindChanges();  // as the main window does after the command
    return i;
  }
  int cls_ = 0;
};

TEST_F(TagIndexTest, FollowsAdditionsChangesAndDeletions) {
  Add(1, "1001");
  Add(2, "1002", "2002");
  Add(3, "1003");
  EXPECT_EQ(FindTagCarriers(Tag("2002")), std::vector<int>{1});

  // A competitor added after the index was built, its tag written after the add.
  const int late = AddCompetitor(cls_, 4, "Myohainen", false);
  EXPECT_EQ(FindTagCarriers(Tag("1004")), std::vector<int>{});
  CompetitorAt(late).tag = Tag("1004");
  FindChanges();
  EXPECT_EQ(FindTagCarriers(Tag("1004")), std::vector<int>{late});

  // A tag taken over by another competitor (a sheet's edit, found after its command).
  CompetitorAt(0).tag = Tag("1003");
  FindChanges();
  EXPECT_EQ(FindTagCarriers(Tag("1003")), (std::vector<int>{0, 2})) << "in table order";
  EXPECT_EQ(FindTagCarriers(Tag("1003"), 1), std::vector<int>{0});
  EXPECT_EQ(FindTagCarriers(Tag("1001")), std::vector<int>{});

  // This room's own editors tell the index at once.
  CompetitorAt(2).tag2 = Tag("3003");
  NoteCompetitorTags(2);
  EXPECT_EQ(FindTagCarriers(Tag("3003")), std::vector<int>{2});

  // A deletion moves every later competitor down one place.
  ASSERT_GE(DeleteCompetitor(1, true), 0);
  EXPECT_EQ(FindTagCarriers(Tag("2002")), std::vector<int>{});
  EXPECT_EQ(FindTagCarriers(Tag("1003")), (std::vector<int>{0, 1}));
  EXPECT_EQ(FindTagCarriers(Tag("1004")), std::vector<int>{2});

  // A fresh event: nothing of the last one is found.
  Event().Reset(2000);
  cls_ = CreateClass(0, "D21", 0);
  EXPECT_EQ(FindTagCarriers(Tag("1003")), std::vector<int>{});
  Add(9, "1003");
  EXPECT_EQ(FindTagCarriers(Tag("1003")), std::vector<int>{0});
  EXPECT_EQ(FindTagCarriers(TagId{}), std::vector<int>{}) << "an empty tag is nobody's";
}

TEST_F(TagIndexTest, ChangesAfterTheCounterWasResetAreSeen) {
  Add(1, "AA01");
  Add(2, "AA02");
  Event().changedBitmap.ClearAll();  // the changes were sent on
  FindTagCarriers(Tag("AA01"));
  // A save resets the counter; the same number of changes as before brings it back to
  // the value it had at the last look-up, and sending clears the change bits again.
  const uint16_t seen = Event().changeCounter.Value();
  ASSERT_GT(seen, 0);
  Event().changeCounter.Reset();
  Event().changeCounter.AddFound(seen - 1);
  CompetitorAt(1).tag = Tag("BB02");
  FindChanges();
  Event().changedBitmap.ClearAll();
  ASSERT_EQ(Event().changeCounter.Value(), seen);
  EXPECT_EQ(FindTagCarriers(Tag("BB02")), std::vector<int>{1});
  EXPECT_EQ(FindTagCarriers(Tag("AA02")), std::vector<int>{});

  // A stopped counter tells nothing either.
  Event().changeCounter.AddFound(UINT16_MAX);
  FindTagCarriers(Tag("AA01"));
  CompetitorAt(0).tag = Tag("CC01");
  FindChanges();
  EXPECT_EQ(FindTagCarriers(Tag("CC01")), std::vector<int>{0});

  // Within the command that changed them, before any sweep: a tag passed on from one
  // competitor to another is found with its new carrier.
  CompetitorAt(0).tag = Tag("DD01");
  CompetitorAt(1).tag = Tag("CC01");
  EXPECT_EQ(FindTagCarriers(Tag("CC01")), std::vector<int>{1});
  EXPECT_EQ(FindTagCarriers(Tag("DD01")), std::vector<int>{0});
}

TEST_F(TagIndexTest, AnOpenedCompetitionIsLookedUpAfresh) {
  testing::TempDir dir;
  SetWorkFolder(dir.path().string());
  Add(1, "1111");
  Add(2, "2222");
  EXPECT_EQ(FindTagCarriers(Tag("1111")), std::vector<int>{0});
  // Another competition of as many competitors read into the same table, with no change
  // sweep between.
  CompetitorAt(0).tag = Tag("2222");
  CompetitorAt(1).tag = Tag("1111");
  ReadEmitFile(dir.File("toinen.dat"));
  EXPECT_EQ(FindTagCarriers(Tag("1111")), std::vector<int>{1});
  EXPECT_EQ(FindTagCarriers(Tag("2222")), std::vector<int>{0});
  SetWorkFolder("");
}

TEST_F(TagIndexTest, StoredBytesPastTheDigitsDoNotMatter) {
  const int i = Add(1, "");
  TagId stored = Tag("ABC");
  stored[7] = 0x5A;  // left over in the record, not part of the 3 digits
  CompetitorAt(i).tag = stored;
  FindChanges();
  EXPECT_EQ(FindTagCarriers(Tag("ABC")), std::vector<int>{i});
  EXPECT_EQ(FindTagCarriers(Tag("ABC0")), std::vector<int>{});
}

// Many edits of every kind in a random order, each look-up checked against a walk.
TEST_F(TagIndexTest, AgreesWithAWalkThroughRandomEdits) {
  std::mt19937 random(20261212);
  auto tagText = [&] {
    char text[8];
    std::snprintf(text, sizeof text, "%04X", static_cast<unsigned>(random() % 40));  // few tags: many shared
    return std::string(text);
  };
  for (int bib = 1; bib <= 60; ++bib) Add(bib, tagText(), random() % 3 == 0 ? tagText() : "");
  for (int step = 0; step < 3000; ++step) {
    const int count = Event().CompetitorCount();
    switch (random() % 6) {
      case 0:
        Add(100 + step, tagText());
        break;
      case 1:
      case 2: {
        const int i = static_cast<int>(random() % static_cast<unsigned>(count));
        (random() % 2 ? CompetitorAt(i).tag : CompetitorAt(i).tag2) = random() % 5 ? Tag(tagText()) : TagId{};
        FindChanges();
        break;
      }
      case 3:
        if (count > 10) DeleteCompetitor(static_cast<int>(random() % static_cast<unsigned>(count)), true);
        break;
      default: {
        const TagId tag = Tag(tagText());
        ASSERT_EQ(FindTagCarriers(tag), Walk(tag)) << "step " << step;
        break;
      }
    }
  }
}

}  // namespace
}  // namespace tikora
