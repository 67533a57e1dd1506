#include "registration/class_delete.h"

#include <gtest/gtest.h>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "platform/window/headless.h"
#include "registration/tests/sheet_fixture.h"

namespace tikora {
namespace {

using namespace platform;

class ClassDeleteTest : public SheetTest {
 protected:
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

TEST_F(ClassDeleteTest, TheOperatorsDeleteAsksAboutTheClassAndItsCompetitors) {
  struct Case {
    int classAnswer;
    int membersAnswer;  // 0: not asked
    int result;
  } cases[] = {{IDNO, 0, -4}, {IDYES, IDNO, -5}, {IDYES, IDYES, 2}};
  for (const Case& k : cases) {
    ScriptMessageBox("Sarja H21    poistetaan", "Sarja poistetaan", k.classAnswer);
    if (k.membersAnswer) ScriptMessageBox("2 kilpailijan tiedot poistuvat", "Kilpailijat poistetaan", k.membersAnswer);
    const int classes = Event().ClassCount();
    EXPECT_EQ(DeleteClass(1, false), k.result) << k.classAnswer << " " << k.membersAnswer;
    EXPECT_EQ(Event().ClassCount(), k.result > 0 ? classes - 1 : classes);
    EXPECT_TRUE(UnusedScripts().empty());
    if (k.result > 0) break;
    EXPECT_EQ(Event().CompetitorCount(), 3) << "a No deletes nobody";
  }
  EXPECT_EQ(Event().CompetitorCount(), 1);
}

}  // namespace
}  // namespace tikora
