// Reader points of "ecbcode", the placement of readers on a class's split points, and
// F4's split fitting in VAIKASOVITUS, where the operator chooses the point or the finish.
#include "devices/reader_points.h"

#include <gtest/gtest.h>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/result_computation.h"
#include "devices/menu_commands.h"
#include "devices/tests/device_test_support.h"
#include "services/settings.h"
#include "services/time_assign.h"
#include "services/time_list.h"
#include "platform/window/controls.h"
#include "platform/window/headless.h"

namespace tikora::testing {
namespace {

using namespace platform;

// Gives each test one 10 km class with splits at 2.5 and 5.0 km and a runner started at 10:00. The
// dialog rows follow from it: rows 0 and 1 are the splits and row 2 the finish, so a test that
// adds n points to this class moves the finish to row 2 + n.
class ReaderPointsTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    // These stores are shared by the whole process, so what an earlier test left must go before
    // the class and the runner are created.
    Event().Reset();
    Times().Reset();
    StartupSettings().Reset();
    ReaderPoints().Reset();
    AssignServices().Reset();
    // The hook through which a fitting reaches the dialog that the tests script. It is set after
    // AssignServices().Reset(), so that the reset cannot undo it.
    AssignServices().chooseSplit = ChooseSplitPoint;
    cls_ = CreateClass(0, "H21", 0);
    ClassAt(cls_).distance = 10.0f;
    runner_ = AddCompetitor(cls_, 7, "Virtanen Ville", false);
    SetStartTime(runner_, T(10, 0, 0, 0), false, false);
    SetClassPointNode(cls_, 2.5f, 0, 'V', 'V', 'G');
    SetClassPointNode(cls_, 5.0f, 0, 'V', 'V', 'G');
  }
  // Clears the same stores again, so that neither the dialog hook nor this class and its readers
  // reach the next test in the process.
  void TearDown() override {
    AssignServices().Reset();
    DeviceTest::TearDown();
    Times().Reset();
    Event().Reset();
    StartupSettings().Reset();
    ReaderPoints().Reset();
  }
  // Inserts a time that already belongs to the runner and is marked in use, so a test can hand it
  // straight to FitSplitTime; the caller picks only the time of day.
  TimeEntry* Row(TimeValue t) {
    TimeEntry* row = InsertNewTimeEntry(t, false);
    row->competitor = static_cast<int16_t>(runner_);
    row->flags |= kEntryInUse;
    row->source = 'X';
    return row;
  }

  int cls_ = 0, runner_ = 0;
};

TEST_F(ReaderPointsTest, LoadingEcbCodes) {
  ProfileWriteString("ecbcode", "Lukija_1", "12;KY", Ini());
  ProfileWriteString("ecbcode", "Maali", "3;FY", Ini());
  // With nothing after the semicolon the slot keeps its code 7 and gets channel 'E', but it does
  // not count as in use when FindReaderPoint searches.
  ProfileWriteString("ecbcode", "Lukija_2", "7;", Ini());
  ProfileWriteString("ecbcode", "Lukija_3", "300;AN", Ini());  // no such code
  ProfileWriteString("ecbcode", "m2", "4; GN", Ini());  // the later finish key wins
  // Five keys give 3: code 300 is refused, and "Maali" and "m2" share slot 0. The number in a
  // "Lukija_" key is the slot, while the 2 in "m2" is not.
  EXPECT_EQ(LoadReaderPoints("ecbcode"), 3);
  const auto& p = ReaderPoints().points;
  EXPECT_EQ(p[0].code, 4);
  EXPECT_EQ(p[0].channel, 'G');
  EXPECT_EQ(p[0].times, 'N');
  EXPECT_EQ(p[1].code, 12);
  EXPECT_EQ(p[1].channel, 'K');
  EXPECT_EQ(p[1].times, 'Y');
  EXPECT_EQ(p[2].code, 7);
  EXPECT_EQ(p[2].channel, 'E');
  // The return value is the place the connection took, counted from 0.
  EXPECT_EQ(AddReaderConnection(5, 99), 0);
  EXPECT_EQ(AddReaderConnection(6, 98), 1);
  // The search goes from a reader's code to its slot: code 12 was loaded from "Lukija_1", hence 1.
  EXPECT_EQ(FindReaderPoint(12), 1);
  EXPECT_EQ(FindReaderPoint(7), -1) << "slot 2 is not in use";
  // 12 is a loaded reader code, but no connection was added under that number, so there is nothing
  // to remove.
  EXPECT_EQ(RemoveReaderConnection(12), -1);
}

TEST_F(ReaderPointsTest, F4StoresTheSplitTheOperatorChooses) {
  TimeEntry* row = Row(T(10, 20, 0, 0));
  // The script is queued before FitSplitTime, because the call opens the dialog and returns only
  // once it has been closed.
  ScriptDialog("VAIKASOVITUS", [](Hwnd dialog) {
    EXPECT_EQ(GetDlgItemText(dialog, kPlacementMessage), "Virtanen Ville");
    EXPECT_EQ(GetDlgItemText(dialog, kPointLabelBase + 1), "   5.0 km");
    EXPECT_EQ(GetDlgItemText(dialog, kPointLabelBase + 2), "MAALI");
    // Two splits and the finish fill rows 0 to 2, so row 3 is the first unused one and its button
    // must be hidden.
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(dialog, kPointReaderBase + 3)));
    UserClick(GetDlgItem(dialog, kPointReaderBase + 1));
  });
  // The result tells what became of the time: 3 when it was stored as a split, 1 when it became
  // the finish, and -4 when the operator cancelled.
  EXPECT_EQ(FitSplitTime(row, main_), 3);
  uint32_t at = 0;
  EXPECT_EQ(GetCompetitorPointValue(CompetitorAt(runner_), 5.0f, 'V', &at), 0);
  // The split holds the time of day, 10:20, and not the 20 minutes since the runner's start.
  EXPECT_EQ(at, static_cast<uint32_t>(T(10, 20, 0, 0)));
  EXPECT_EQ(CompetitorAt(runner_).finishTime, 0);
}

TEST_F(ReaderPointsTest, EverySplitPointF4TakesIsOffered) {
  // 64 points in all, the last one chosen: every one has its button, then the finish.
  for (int i = 0; i < 62; ++i) SetClassPointNode(cls_, 5.5f + 0.5f * static_cast<float>(i), 0, 'V', 'V', 'G');
  TimeEntry* row = Row(T(10, 20, 0, 0));
  ScriptDialog("VAIKASOVITUS", [](Hwnd dialog) {
    for (int i = 0; i < 64; ++i) EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, kPointReaderBase + i))) << i;
    // The last point added has i = 61: 5.5 + 0.5 * 61 = 36.0 km, in row 2 + 61 = 63. Steps of half
    // a kilometre are exact in a float, so the lookup by 36.0f below finds the same point.
    EXPECT_EQ(GetDlgItemText(dialog, kPointLabelBase + 63), "  36.0 km");
    EXPECT_EQ(GetDlgItemText(dialog, kPointLabelBase + 64), "MAALI");
    UserClick(GetDlgItem(dialog, kPointReaderBase + 63));
  });
  EXPECT_EQ(FitSplitTime(row, main_), 3);
  uint32_t at = 0;
  EXPECT_EQ(GetCompetitorPointValue(CompetitorAt(runner_), 36.0f, 'V', &at), 0);
  EXPECT_EQ(at, static_cast<uint32_t>(T(10, 20, 0, 0)));
}

// 74 points and the finish on a screen of 1,280 pixels (and of 1,024), the owner at its
// right edge: the dialog is all on the screen, and every column, the third one's last
// point and "Peruuta" within the dialog.
TEST_F(ReaderPointsTest, TheFittingOfSeventyFourPointsFitsTheScreen) {
  // 72 points after the two of SetUp make rows 0 to 73, the last at 5.5 + 35.5 = 41.0 km, and put
  // the finish in row 74.
  for (int i = 0; i < 72; ++i) SetClassPointNode(cls_, 5.5f + 0.5f * static_cast<float>(i), 0, 'V', 'V', 'G');
  TimeEntry* row = Row(T(10, 20, 0, 0));
  for (const Size screen : {Size{1280, 1024}, Size{1024, 768}}) {
    SCOPED_TRACE(screen.cx);
    SetScreenSize(screen);
    // With the owner against the right edge, a wide dialog placed by its owner's position alone
    // would run off the screen.
    MoveWindow(main_, Rect{screen.cx - 400, 100, screen.cx, 700});
    ScriptDialog("VAIKASOVITUS", [screen](Hwnd dialog) {
      const Rect placed = GetWindowRect(dialog);
      EXPECT_GE(placed.left, 0);
      EXPECT_GE(placed.top, 0);
      EXPECT_LE(placed.right, screen.cx) << "the dialog is " << placed.Width() << " px wide";
      EXPECT_LE(placed.bottom, screen.cy);
      const Rect inside = GetClientRect(dialog);
      // The last split's button and upper field, the finish label and the cancel button stand for
      // the far ends of the layout.
      for (const int id : {kPointReaderBase + 73, kPointUpperBase + 73, kPointLabelBase + 74, kPlacementDone}) {
        const Rect r = GetWindowRect(GetDlgItem(dialog, id));
        EXPECT_LE(r.right, inside.right) << id;
        EXPECT_LE(r.bottom, inside.bottom) << id;
      }
      EXPECT_TRUE(IsWindowVisible(GetDlgItem(dialog, kPointReaderBase + 73)));
      EXPECT_EQ(GetDlgItemText(dialog, kPointLabelBase + 74), "MAALI");
      // Cancelling leaves the time unplaced, so the same row can be fitted again on the second
      // screen size.
      UserClick(GetDlgItem(dialog, kPlacementDone));
    });
    ScriptMessageBox("Ei sopivaa v\xe4liaikapistett\xe4", "", IDOK);
    EXPECT_EQ(FitSplitTime(row, main_), -4);
  }
  // The bounds checked above would also hold for controls lying on top of each other, so the
  // template is searched for overlaps separately.
  EXPECT_TRUE(FindOverlappingControls(SplitFitTemplate()).empty());
}

TEST_F(ReaderPointsTest, SplitsAllTakenStillAskTheOperator) {
  SetPointNode(true, runner_, 2.5f, T(10, 10, 0, 0), 'V');
  SetPointNode(true, runner_, 5.0f, T(10, 20, 0, 0), 'V');
  TimeEntry* row = Row(T(10, 40, 0, 0));
  // Cancelling stores nothing: the time never becomes a finish on its own.
  ScriptDialog("VAIKASOVITUS", [](Hwnd dialog) { UserClick(GetDlgItem(dialog, kPlacementDone)); });
  ScriptMessageBox("Ei sopivaa v\xe4liaikapistett\xe4", "", IDOK);
  EXPECT_EQ(FitSplitTime(row, main_), -4);
  EXPECT_EQ(CompetitorAt(runner_).finishTime, 0);
  // The same row is offered again after the cancel. Row 2 is the finish, and only this explicit
  // choice turns the time into one.
  ScriptDialog("VAIKASOVITUS", [](Hwnd dialog) { UserClick(GetDlgItem(dialog, kPointReaderBase + 2)); });
  EXPECT_EQ(FitSplitTime(row, main_), 1);
  EXPECT_EQ(CompetitorAt(runner_).finishTime, T(10, 40, 0, 0));
}

TEST_F(ReaderPointsTest, PlacementShowsReadersAndStoresLimits) {
  ProfileWriteString("ecbcode", "Maalilukija_0", "3;FY", Ini());
  ProfileWriteString("ecbcode", "Lukija_1", "12;KY", Ini());
  LoadReaderPoints("ecbcode");
  StartupSettings().finishSources = "F";
  // Replaces the 2.5 km point of SetUp, so that its channel and code match reader slot 1. The 5.0
  // km point keeps values that match no loaded reader.
  SetClassPointNode(cls_, 2.5f, 0, 'V', 'K', 12);
  ScriptDialog("LUKIJASIJOITTELU", [&](Hwnd dialog) {
    // The dialog counts readers from 1, so slot 1 reads "2" here and the finish reader in slot 0
    // reads "1" below.
    EXPECT_EQ(GetDlgItemText(dialog, kPointReaderBase + 0), "2") << "reader slot 1 at the first point";
    EXPECT_EQ(GetDlgItemText(dialog, kPointLabelBase + 2), "MAALI");
    EXPECT_EQ(GetDlgItemText(dialog, kPointReaderBase + 2), "1");
    EXPECT_EQ(StartupSettings().splitSources, "K") << "rewritten from the class's readers";
    // Predicted finish 30 and 50 minutes over 10 km give the split windows.
    UserSetText(GetDlgItem(dialog, kPointLowerBase + 2), "1800");
    UserSetText(GetDlgItem(dialog, kPointUpperBase + 2), "3000");
    UserClick(GetDlgItem(dialog, kPlacementCompute));
    // Each limit is the finish limit times the point's share of the distance: 1800 * 2.5 / 10 =
    // 450 s, and for the second point's upper limit 3000 * 5 / 10 = 1500 s.
    EXPECT_EQ(GetDlgItemText(dialog, kPointLowerBase + 0), "450");
    EXPECT_EQ(GetDlgItemText(dialog, kPointUpperBase + 1), "1500");
    // Accepting works down the rows in order, so an empty reader in row 1 stops it after row 0 has
    // been stored.
    UserSetText(GetDlgItem(dialog, kPointReaderBase + 1), "");
    UserClick(GetDlgItem(dialog, kPlacementAccept));
    EXPECT_EQ(GetDlgItemText(dialog, kPlacementMessage), "Ei jatketa, lukijan tieto puuttuu.");
    UserClick(GetDlgItem(dialog, kPlacementDone));
  });
  // Closing with unfinished changes asks whether to save. Answering no does not take back the row
  // that accepting had already stored.
  ScriptMessageBox("Haluatko tallettaa muuttuneet tiedot ?", "Varmistus", IDNO);
  EXPECT_EQ(DevicesCommand(main_, 40261, 40261, 0), 0);
  // The first row was stored before the second stopped the work.
  EXPECT_EQ(GetClassPointValue(cls_, 2.5f, 'A'), 45000);
  EXPECT_EQ(GetClassPointValue(cls_, 2.5f, 'V'), 75000);
  EXPECT_EQ(GetClassPointValue(cls_, 5.0f, 'A'), 0);
}

TEST_F(ReaderPointsTest, PlacementHoldsEverySplitPointOfAClass) {
  // 74 points: the first 71 read by reader 12 on channel K, the last three by reader 20
  // on channel L, whose letter must reach the split sources too.
  ProfileWriteString("ecbcode", "Maalilukija_0", "3;FY", Ini());
  ProfileWriteString("ecbcode", "Lukija_1", "12;KY", Ini());
  ProfileWriteString("ecbcode", "Lukija_2", "20;LY", Ini());
  LoadReaderPoints("ecbcode");
  StartupSettings().finishSources = "F";
  const int many = CreateClass(0, "H35", 0);
  ClassAt(many).distance = 80.0f;
  for (int i = 0; i < 74; ++i)
    SetClassPointNode(many, 1.0f + i, 0, 'V', i < 71 ? 'K' : 'L', i < 71 ? 12 : 20);
  ScriptDialog("LUKIJASIJOITTELU", [&](Hwnd dialog) {
    const Hwnd combo = GetDlgItem(dialog, kPlacementClassCombo);
    // The fixture's own class is in the list too, so the wanted one is found by the class index
    // kept as item data and not by its position.
    for (int row = 0; row < ComboGetCount(combo); ++row)
      if (ComboGetItemData(combo, row) == many) UserSelectItem(combo, row);
    // Inside this script the local type hides the fixture's Row().
    struct Row {
      int row;
      const char* label;
      const char* reader;
    };
    // The rows picked are the first, the 64th, both sides of the change of reader at 70 and 71,
    // the last split and the finish.
    const Row rows[] = {{0, "  1.00 km", "2"}, {63, " 64.00 km", "2"}, {70, " 71.00 km", "2"},
                        {71, " 72.00 km", "3"}, {73, " 74.00 km", "3"}, {74, "MAALI", "1"}};
    for (const Row& r : rows) {
      EXPECT_EQ(GetDlgItemText(dialog, kPointLabelBase + r.row), r.label) << r.row;
      EXPECT_EQ(GetDlgItemText(dialog, kPointReaderBase + r.row), r.reader) << r.row;
    }
    EXPECT_EQ(StartupSettings().splitSources, "KL");
    EXPECT_EQ(GetDlgItemText(dialog, kPlacementSplitSources), "KL");
    // Limits reckoned for the last point from the finish row, and stored with its reader.
    UserSetText(GetDlgItem(dialog, kPointLowerBase + 74), "8000");
    UserSetText(GetDlgItem(dialog, kPointUpperBase + 74), "16000");
    UserClick(GetDlgItem(dialog, kPlacementCompute));
    // 8000 * 74 / 80 = 7400 s. The upper limit comes out as 16000 * 74 / 80 = 14800 s, stored
    // below as 1480000 hundredths.
    EXPECT_EQ(GetDlgItemText(dialog, kPointLowerBase + 73), "7400");
    UserClick(GetDlgItem(dialog, kPlacementAccept));
    // No answer is scripted for the save question, since accepting has stored every row and none
    // should be asked.
    UserClick(GetDlgItem(dialog, kPlacementDone));
  });
  EXPECT_EQ(DevicesCommand(main_, 40261, 40261, 0), 0);
  EXPECT_EQ(GetClassPointValue(many, 74.0f, 'A'), 740000);
  EXPECT_EQ(GetClassPointValue(many, 74.0f, 'V'), 1480000);
}

}  // namespace
}  // namespace tikora::testing
