// Course planning: controls edited and saved into RADAT in running order, the last
// control's codes joining the finish codes, finish codes archived, and a class linked.
#include "devices/course_planning.h"

#include <gtest/gtest.h>

#include "core/class_table.h"
#include "core/event_data.h"
#include "devices/emit250.h"
#include "devices/menu_commands.h"
#include "devices/tests/device_test_support.h"
#include "platform/window/controls.h"
#include "platform/window/headless.h"

namespace tikora::testing {
namespace {

using namespace platform;

// The event and the finish codes are global, so they are cleared before and after each test to
// keep one from affecting the next.
class CoursePlanningTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    Event().Reset();
    EmitFinishCodes().clear();
  }
  void TearDown() override {
    DeviceTest::TearDown();
    Event().Reset();
    EmitFinishCodes().clear();
  }
};

TEST(ControlCodesTest, Normalised) {
  // 31 and 131 are kept and joined with a semicolon; 300 and the letter are dropped, so the count
  // is 2.
  std::string text = "(31) 131/ 300 x";
  EXPECT_EQ(NormaliseControlCodes(&text), 2);
  EXPECT_EQ(text, "31;131");
  std::string none = "abc";
  EXPECT_EQ(NormaliseControlCodes(&none), 0);
}

TEST_F(CoursePlanningTest, ANewCourseIsSavedAndLinked) {
  const int cls = CreateClass(0, "H21", 0);
  // The script is set up before the command below opens the dialog, and plays the operator while
  // that call runs.
  ScriptDialog("EMITIT", [](Hwnd d) {
    EXPECT_EQ(GetDlgItemText(d, kPlanFinishCodes), " 250,");
    UserSetText(GetDlgItem(d, kPlanCourseId), "A");
    // The answer must be scripted before the click that brings up the box. The one-letter id is
    // refused, while A1 is accepted.
    ScriptMessageBox("Radan tunnus liian lyhyt/puuttuu", "Virhe", IDOK);
    UserClick(GetDlgItem(d, kPlanNewCourse));
    UserSetText(GetDlgItem(d, kPlanCourseId), "A1");
    UserClick(GetDlgItem(d, kPlanNewCourse));
    // Each string is one control: "32 132" gives a single control with two codes, saved as
    // (32;132).
    for (const char* codes : {"31", "32 132", "100"}) {
      UserSetText(GetDlgItem(d, kPlanNewCodes), codes);
      UserClick(GetDlgItem(d, kPlanAdd));
    }
    UserClick(GetDlgItem(d, kPlanSave));
    UserSelectItem(GetDlgItem(d, kPlanCourseList), 0);
    UserSelectItem(GetDlgItem(d, kPlanClassCombo), 0);
    UserClick(GetDlgItem(d, kPlanLink));
    EXPECT_EQ(ListBoxGetText(GetDlgItem(d, kPlanClassList), 0), "H21");
    UserClick(GetDlgItem(d, kPlanDone));
  });
  EXPECT_EQ(DevicesCommand(main_, 40075, 40075, 0), 0);
  EXPECT_EQ(ProfileGetString("RADAT", "A1", "", Ini()), "(31),(32;132),(100)");
  // The list began with 250 alone; 100 joins it as the code of the course's last control.
  EXPECT_EQ(ProfileGetString("Maali", "EMIT", "", Ini()), "250, 100,") << "the last control finishes too";
  EXPECT_EQ(TrimmedTrack(ClassAt(cls)), "A1");
}

TEST_F(CoursePlanningTest, FinishCodesArchived) {
  ScriptDialog("EMITIT", [](Hwnd d) {
    UserSetText(GetDlgItem(d, kPlanFinishCodes), "250 100");
    UserClick(GetDlgItem(d, kPlanRealStart));
    UserClick(GetDlgItem(d, kPlanArchive));
    // Archiving also rewrites the field in the dialog's own form, with a comma after each code.
    EXPECT_EQ(GetDlgItemText(d, kPlanFinishCodes), " 250, 100,");
    UserSetText(GetDlgItem(d, kPlanFinishCodes), "1 2 3 4 5 6 7 8");
    UserClick(GetDlgItem(d, kPlanArchive));
    UserClick(GetDlgItem(d, kPlanDone));
  });
  EXPECT_EQ(DevicesCommand(main_, 40075, 40075, 0), 0);
  // The default "x" tells a stored empty value from a missing key, which would return "x".
  EXPECT_EQ(ProfileGetString("Maali", "EMIT", "x", Ini()), "") << "eight codes store an empty list";
  EXPECT_EQ(ProfileGetString("EMIT", "Aikamuoto", "", Ini()), "1");
}

}  // namespace
}  // namespace tikora::testing
