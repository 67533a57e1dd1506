/*
 * Checks that deleting a class takes its competitors and its comment section along and moves the
 * following class into its place. A delete arriving from another workstation comes through
 * DeleteCompetitorByBib with asterisks in place of a bib and must run without questions, whereas
 * DeleteClass with false asks the operator first.
 */
#include "registration/class_delete.h"

#include <gtest/gtest.h>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "platform/ini.h"
#include "platform/window/headless.h"
#include "results/comments.h"
#include "registration/tests/sheet_fixture.h"

namespace tikora {
namespace {

using namespace platform;

class ClassDeleteTest : public SheetTest {
 protected:
  // H21 gets two competitors and N21 one, so deleting class 1 must leave Niemi alone, at index 0.
  void SetUp() override {
    SheetTest::SetUp();
    AddCompetitor(1, 1, "Aho Antti", false);
    AddCompetitor(1, 2, "Berg Bo", false);
    AddCompetitor(2, 3, "Niemi Anna", false);
  }
  std::string Code(int cls) { return std::string(ClassAt(cls).code.data(), 6); }
};

// The questions belong to the workstation where the operator deleted the class; the
// receiving one must not stop on a box nobody there asked for.
TEST_F(ClassDeleteTest, ARemoteWholeClassDeleteAsksNothing) {
  EXPECT_EQ(DeleteCompetitorByBib(1, "****"), 1);
  EXPECT_TRUE(ShownMessageBoxes().empty());
  EXPECT_EQ(Event().ClassCount(), 1);
  EXPECT_EQ(Code(1), "N21   ");
  ASSERT_EQ(Event().CompetitorCount(), 1);
  EXPECT_EQ(CompetitorAt(0).classIndex, 1) << "the remaining class's competitor follows it";
}

// Another workstation comments a class and then deletes it: the class's section goes,
// the other class's comments stay where they are.
TEST_F(ClassDeleteTest, ARemoteDeleteDropsTheClassCommentSection) {
  WindowDescription description;
  description.text = temp.File("kisa.dat");
  CommentFile().mainWindow = CreateWindowFrom(description);
  FixCommentFileName();
  ASSERT_EQ(ApplyCommentEvent("WH21\\;1\\;x"), 1);
  ASSERT_EQ(ApplyCommentEvent("WN21\\;1\\;y"), 2);
  // Confirms the mark before the delete; otherwise the checks below could pass without any comment
  // having been stored.
  ASSERT_TRUE(ClassAt(1).flags[1] & kClassHasComment);
  EXPECT_EQ(DeleteCompetitorByBib(1, "*"), 1);
  EXPECT_EQ(Event().ClassCount(), 1);
  EXPECT_TRUE(ProfileKeys("H21", CommentFile().fileName).empty());
  EXPECT_EQ(ShowCommentSection("N21"), "y");
  EXPECT_TRUE(ClassAt(1).flags[1] & kClassHasComment) << "N21 moved to place 1 with its mark";
  EXPECT_FALSE(ClassAt(2).flags[1] & kClassHasComment);
  CommentFile().Reset();
}

TEST_F(ClassDeleteTest, TheOperatorsDeleteAsksAboutTheClassAndItsCompetitors) {
  struct Case {
    int classAnswer;
    // The second question depends on a Yes to the first; -4 and -5 tell which of the two was
    // refused.
    int membersAnswer;  // 0: not asked
    int result;
  } cases[] = {{IDNO, 0, -4}, {IDYES, IDNO, -5}, {IDYES, IDYES, 2}};
  // The refusals come first because they leave the table as it was, so class 1 is still H21 in the
  // next round.
  for (const Case& k : cases) {
    ScriptMessageBox("Sarja H21    poistetaan", "Sarja poistetaan", k.classAnswer);
    if (k.membersAnswer) ScriptMessageBox("2 kilpailijan tiedot poistuvat", "Kilpailijat poistetaan", k.membersAnswer);
    const int classes = Event().ClassCount();
    EXPECT_EQ(DeleteClass(1, false), k.result) << k.classAnswer << " " << k.membersAnswer;
    EXPECT_EQ(Event().ClassCount(), k.result > 0 ? classes - 1 : classes);
    // An empty list shows that each question scripted for this case was really asked.
    EXPECT_TRUE(UnusedScripts().empty());
    if (k.result > 0) break;
    EXPECT_EQ(Event().CompetitorCount(), 3) << "a No deletes nobody";
  }
  EXPECT_EQ(Event().CompetitorCount(), 1);
}

}  // namespace
}  // namespace tikora
