// Times given from the time list to one of two relay teams that carry one team number:
// the row of team X gives its finish to X's running leg and starts X's next leg; taking
// it back, correcting it or asking whether it still stands reaches X's leg, never the
// other team's, even where that team's leg holds the same time (the two teams came in
// together). A bib typed that one team's record and the other's leg share offers both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/result_computation.h"
#include "mainwindow/tests/program_test_support.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/headless.h"
#include "services/dialog_templates.h"
#include "services/tests/two_teams_one_number.h"
#include "services/time_assign.h"
#include "services/time_list.h"

namespace tikora {
namespace {

using namespace platform;
using namespace two_teams;

constexpr TimeValue SharedHms(int h, int m, int s) { return ((h * 60 + m) * 60 + s) * 100; }

class SharedTeamNumberTimesTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    Event().Reset(200, 10);
    Times().Reset();
  }
};

// The other team's first leg came in at 10.32.00 (its next leg started then); X's row
// of the same hundredth is given with F1; then the row is worked on.
TEST_F(SharedTeamNumberTimesTest, ARowOfOneTeamReachesItsOwnLegsOnly) {
  enum class Then { Corrected, Undone, ReplacedByAnother };
  const struct {
    const char* what;
    Then then;
  } cases[] = {
      {"corrected", Then::Corrected},
      {"undone", Then::Undone},
      {"its finish replaced since", Then::ReplacedByAnother},
  };
  for (const Layout& layout : kLayouts) {
    for (const auto& k : cases) {
      SCOPED_TRACE(std::string(layout.name) + ", " + k.what);
      Event().Reset(200, 10);
      Times().Reset();
      const TwoTeams t = BuildTwoTeams(layout, SharedHms(10, 0, 0));
      ASSERT_EQ(SetFinishTimeConfirmed(t.other.record, SharedHms(10, 32, 0), false, false), t.other.legs[1]);
      ASSERT_EQ(GetStartTime(t.other.legs[2]), SharedHms(10, 32, 0));
      const auto other = TimesOf(t.other);
      const auto kuopio = TimesOf(t.kuopio);

      TimeEntry* row = InsertTimeEntry(SharedHms(10, 32, 0), false);
      row->source = 'A';
      row->competitor = static_cast<int16_t>(t.timed.record);
      row->flags |= kEntryInUse;
      ASSERT_EQ(AssignTimeEntry(0, kAssignFinishKey), t.timed.legs[1]);
      ASSERT_EQ(GetFinishTime(t.timed.legs[1]), SharedHms(10, 32, 0));
      ASSERT_EQ(GetStartTime(t.timed.legs[2]), SharedHms(10, 32, 0)) << "X's next leg starts";
      ASSERT_EQ(TimesOf(t.other), other);
      ASSERT_TRUE(GivenTimeHeld(row));

      switch (k.then) {
        case Then::Corrected:
          EXPECT_EQ(CorrectTimeEntry(row, SharedHms(10, 32, 30), false, 'A'), 1);
          EXPECT_EQ(GetFinishTime(t.timed.legs[1]), SharedHms(10, 32, 30));
          EXPECT_EQ(GetStartTime(t.timed.legs[2]), SharedHms(10, 32, 30)) << "X's next leg follows";
          break;
        case Then::Undone:
          EXPECT_EQ(UndoTimeAssignment(row), 0);
          EXPECT_EQ(GetFinishTime(t.timed.legs[1]), 0);
          break;
        case Then::ReplacedByAnother:
          ASSERT_EQ(SetFinishTimeConfirmed(t.timed.legs[1], SharedHms(10, 33, 0), false, false), t.timed.legs[1]);
          EXPECT_FALSE(GivenTimeHeld(row)) << "X's leg holds another time now";
          break;
      }
      EXPECT_EQ(TimesOf(t.other), other) << "the other team of the number is left as it was";
      EXPECT_EQ(TimesOf(t.kuopio), kuopio);
    }
  }
}

// Imatra's first leg wears 105 (legs 105, 205, 305) and Kaleva, of the same number, was
// given bib 105 at another desk (its legs 205, 305, 405): a typed 105 is two teams'
// and offered as both, not taken for one team's two records.
TEST_F(SharedTeamNumberTimesTest, ABibOneTeamAndTheOthersLegShareOffersBoth) {
  const int relay = CreateClass(0, "VIESTI", 0);
  ASSERT_GT(relay, 0);
  ClassAt(relay).legs = 3;
  const Team imatra = AddTeamOfThree(relay, "Imatra", 5, kSharedNumber, SharedHms(10, 0, 0));
  const Team kaleva = AddTeamOfThree(relay, "Kaleva", 105, kSharedNumber, SharedHms(10, 0, 0));
  ASSERT_EQ(CompetitorAt(imatra.legs[1]).bib, 105);
  ASSERT_EQ(CompetitorAt(kaleva.legs[1]).bib, 205);
  std::vector<std::string> offered;
  ScriptDialog("NUMERO", [&offered](Hwnd dialog) {
    SetDlgItemText(dialog, kBibEntryField, "105");
    ScriptDialog("NUMERO_VALINTA", [&offered](Hwnd chooser) {
      const Hwnd list = GetDlgItem(chooser, kBibChoiceList);
      for (int k = 0; k < ListBoxGetCount(list); ++k) offered.push_back(ListBoxGetText(list, k));
      SendMessage(chooser, WM_COMMAND, IDCANCEL, 0);
    });
    SendMessage(dialog, WM_COMMAND, IDOK, 0);
    EXPECT_EQ(GetDlgItemText(dialog, kBibEntryStatus), "Ei valittu");
    SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
  });
  OpenBibEntry(0, '1');
  ASSERT_EQ(offered.size(), 2u) << "the two teams were taken for one";
  EXPECT_NE(offered[0].find("Imatra-1"), std::string::npos) << offered[0];
  EXPECT_NE(offered[1].find("Kaleva"), std::string::npos) << offered[1];
  EXPECT_EQ(PendingScriptSteps(), 0u);
}

}  // namespace
}  // namespace tikora
