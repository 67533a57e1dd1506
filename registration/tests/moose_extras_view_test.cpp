// The extras page of the competitor sheet shows the moose points worked out on the spot,
// and stores them only when applied: showing a competitor changes nothing, neither its
// record nor its class's best.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/competitor_table.h"
#include "core/found_changes.h"
#include "registration/sheet_controls.h"
#include "registration/tests/sheet_fixture.h"
#include "results/moose_scoring.h"

namespace tikora {
namespace {

using namespace platform;
using namespace sheet_ids;

class MooseExtrasViewTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    // H21 a normal moose race of 300 points whose stored best (500 units) is slower than
    // the competitor's hour (360 units); the competitor has no points stored yet.
    ClassRecord& k = ClassAt(1);
    k.flags[0] |= kClassByPoints;
    k.flags[2] = static_cast<uint8_t>(kMooseNormal << 5);
    k.basePoints = 300;
    k.orderValue = 500;
    k.correctEstimates = {110, 0, 155, 0};
    // The classes complete and the competitor's sex given: what the sheet's other pages
    // fill in when they are shown is not this page's to keep.
    k.flags[0] |= kClassComplete;
    ClassAt(2).flags[0] |= kClassComplete;
    index = AddCompetitor(1, 5, "Hirvonen Matti", false);
    Competitor& c = CompetitorAt(index);
    c.startTime = 3600000;
    c.finishTime = 3960000;
    c.totalTime = 360000;
    c.firEstimate1 = 120;
    c.firEstimate2 = 150;
    c.gender = 'M';
    Clock().defaultPrecision = kPrecisionHundredths;
    TakeAllAsKnown();  // the other workstations hold this
    classBefore = ClassAt(1);
    std::memcpy(&before, &CompetitorAt(index), sizeof(Competitor));
  }
  int index = -1;
  ClassRecord classBefore;
  Competitor before;
};

TEST_F(MooseExtrasViewTest, ShowingThePageChangesNothingAndShowsWhatTheApplyStores) {
  ScriptDialog("KILPAILIJA", [&](Hwnd sheet) {
    const Hwnd page = ShowPage(sheet, 5);
    // The figures the apply would store: the best follows the hour, 300 time points,
    // 2 x 10 + 2 x 5 = 30 off the estimates, no shooting.
    EXPECT_EQ(GetDlgItemText(page, kExtraTimePoints), "300");
    EXPECT_EQ(GetDlgItemText(page, kExtraEstPoints1), "270");
    EXPECT_EQ(GetDlgItemText(page, kExtraTotal), "570");
    // As the main window sweeps after every message: nothing to count or send.
    EXPECT_EQ(FindChanges(), 0) << "showing the extras page changed data";
    EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_CANCEL));
  });
  EditCompetitor(owner, index);
  EXPECT_EQ(FindChanges(), 0);
  EXPECT_TRUE(outgoing.empty()) << outgoing.front();
  EXPECT_EQ(ClassAt(1).orderValue, 500) << "the class best was lowered by a look";
  EXPECT_EQ(ClassAt(1).correctEstimates, classBefore.correctEstimates);
  EXPECT_TRUE(CompetitorAt(index) == before) << "the record was changed by a look";

  // Applied, the same figures are stored, the shooting with them, and found.
  ScriptDialog("KILPAILIJA", [&](Hwnd sheet) {
    const Hwnd page = ShowPage(sheet, 5);
    Type(page, kExtraShooting1, "10");
    EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_OK));
  });
  EditCompetitor(owner, index);
  const Competitor& c = CompetitorAt(index);
  EXPECT_EQ(ClassAt(1).orderValue, 360);
  EXPECT_EQ(c.timePoints, 300);
  EXPECT_EQ(c.firEstPoints, 270);
  EXPECT_EQ(c.points, 630.0f);
  EXPECT_GE(FindChanges(), 2) << "the competitor and its class's best";
}

}  // namespace
}  // namespace tikora
