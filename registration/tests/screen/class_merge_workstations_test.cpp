// A class merged in the class window of one real workstation ends the same at the other:
// the competitors moved keep their records there, the class goes, the counts agree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/result_computation.h"
#include "registration/class_maintenance.h"
#include "registration/tests/screen/two_workstations.h"

namespace tikora::program {
namespace {

using ClassMergeWorkstationsTest = TwoWorkstationsTest;

// H21 (one finisher, one on the course) merged into N21 at A; D21 stays as it was.
TEST_F(ClassMergeWorkstationsTest, AClassMergedAtAIsMergedAtB) {
  TwoWorkstations ws;
  const std::string why = ws.Start(root_.path(), [] {
    for (const char* code : {"H21", "N21", "D21"}) CreateClass(0, code, 0);
    const struct {
      int cls, bib;
      const char* name;
      int32_t finish;
    } competitors[] = {{1, 1, "Virtanen Matti", 540077}, {1, 2, "Laine Pekka", 0},
                       {2, 7, "Niemi Aino", 551234}, {3, 9, "Koski Eeva", 0}};
    for (const auto& c : competitors) {
      const int i = AddCompetitor(c.cls, c.bib, c.name, false);
      CompetitorAt(i).startTime = 360000;
      if (c.finish) {
        SetFinishTime(i, c.finish, false);
        RecomputeCompetitor(i);
      }
    }
  });
  ASSERT_EQ(why, "");
  const std::vector<std::string> before = TwoWorkstations::Saved(ws.b, ws.mainB);
  ASSERT_FALSE(before.empty()) << "B wrote no interim save";

  // Sarjat > Sarjatiedot at A: H21, the current class, is merged by "&Yhdist\xe4".
  RealProgram& a = ws.a;
  a.Focus(ws.mainA);
  a.Key(XK_s, Mod1Mask);
  ASSERT_TRUE(a.WaitUntil([&] { return a.OpenPopups() > 0; }, 150)) << "Alt+S opened no menu";
  a.Key(XK_Down);
  a.Key(XK_Return);
  XWindow classes = a.WaitForWindow("1: H21");
  ASSERT_TRUE(classes) << a.TitleList();
  a.WaitUntil([] { return false; }, 25);
  int x = 0, y = 0;
  ASSERT_TRUE(RealProgram::FootButtonPoint(classes, ClassMaintenanceTemplate(), kClassMerge, &x, &y));
  a.Click(classes, x, y);

  // The class to merge into, chosen from the list the combo opens with the space bar:
  // " .ei. " first, then the classes in their order (H21, N21, D21).
  XWindow choose = a.WaitForWindow("Sarjan valinta");
  ASSERT_TRUE(choose) << a.TitleList();
  a.WaitUntil([] { return false; }, 25);
  a.Focus(choose);
  a.Key(XK_space);
  if (!a.WaitUntil([&] { return a.OpenPopups() > 0; }, 250)) {
    a.ScreenshotAll("class_merge_no_class_list");
    FAIL() << "the combo opened no list";
  }
  a.WaitUntil([] { return false; }, 10);
  a.ScreenshotAll("class_merge_class_list");
  a.Key(XK_Down);
  a.Key(XK_Down);
  a.Key(XK_Return);
  ASSERT_TRUE(a.WaitUntil([&] { return a.OpenPopups() == 0; }, 250));
  a.WaitUntil([] { return false; }, 10);
  a.Screenshot(choose, "class_merge_target");
  ASSERT_TRUE(a.ClickControl(choose, "SARJA_VALINTA", platform::IDOK));
  ASSERT_TRUE(a.WaitForWindowGone("Sarjan valinta")) << a.TitleList();

  // The delete of the emptied class is asked, "Ei" the default: "Kyll\xe4" is clicked.
  XWindow ask = a.WaitForWindow("Sarja poistetaan");
  ASSERT_TRUE(ask) << a.TitleList();
  a.WaitUntil([] { return false; }, 10);
  a.Screenshot(ask, "class_merge_delete_question");
  a.ClickBoxButton(ask, 0, 2);
  ASSERT_TRUE(a.WaitForWindowGone("Sarja poistetaan")) << a.TitleList();
  a.WaitUntil([] { return false; }, 25);
  classes = a.WaitForWindow(":");
  ASSERT_TRUE(classes) << a.TitleList();
  a.Screenshot(classes, "class_merge_classes_after");
  ASSERT_TRUE(RealProgram::FootButtonPoint(classes, ClassMaintenanceTemplate(), kClassDone, &x, &y));
  a.Click(classes, x, y);
  ASSERT_TRUE(a.WaitUntil([&] { return a.Windows().size() == 1; })) << a.TitleList();

  const std::vector<std::string> atA = TwoWorkstations::Saved(a, ws.mainA);
  ASSERT_FALSE(atA.empty()) << "A wrote no interim save";
  const std::vector<std::string> expectedClasses = {"class N21 athletes=3 first=0 interval=0",
                                                    "class D21 athletes=1 first=0 interval=0"};
  EXPECT_EQ(TwoWorkstations::Classes(atA), expectedClasses) << Differences(before, atA);
  ASSERT_EQ(atA.size(), 6u) << Differences(before, atA);
  const std::vector<std::string> atB = ws.SavedAtB(atA, "class_merge");
  EXPECT_EQ(atB, atA) << ws.Explain(atA, atB);
}

}  // namespace
}  // namespace tikora::program
