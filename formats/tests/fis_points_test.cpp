/*
 * Checks how race points and the race penalty are worked out from a class's results, first through
 * the calculating functions and then through the dialog. The fixture builds one class and names a
 * comments file, in which the dialog keeps the values used. In the dialog the order is to choose a
 * class, define the penalty, calculate, approve and close. A competitor's racePoints field serves
 * both ways: it holds the points that the penalty is taken from, and after approval the points of
 * this race.
 */
#include "formats/fis_points.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "core/event_data.h"
#include "formats/menu_commands.h"
#include "services/class_selection.h"
#include "mainwindow/startup.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/headless.h"
#include "results/comments.h"
#include "results/placings.h"
#include "results/tests/list_competition.h"
#include "results/tests/results_fixture.h"

namespace tikora {
namespace {

using namespace platform;
using testing::ListCompetition;

class FisPointsTest : public testing::ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    Clock().defaultPrecision = kPrecisionTenths;
    // No main window: one left by another suite would name the comments file by its title.
    AppState().mainWindow = 0;
    CommentFile().fileName = dir_.File("kisa.txt");
    m21 = build.Class("M21", "Miehet", 15, 'V');
  }
  void TearDown() override {
    // The comments file is shared state, so its name is cleared before the base fixture is taken
    // down.
    CommentFile().Reset();
    ResultsTest::TearDown();
  }
  // Adds a finisher who started at 0, so the finish time equals the result. Returns the
  // competitor's index, not the bib.
  int Finisher(int bib, TimeValue result, float fisPoints) {
    const int i = build.Add(m21, bib, "Hiihtaja " + std::to_string(bib), "Seura", 0, result);
    CompetitorAt(i).racePoints = fisPoints;
    return i;
  }
  // CollectClassOrder fills the buffer and returns how many entries it wrote, and the vector is
  // cut to that number.
  std::vector<uint16_t> Order() {
    std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 2);
    order.resize(static_cast<size_t>(CollectClassOrder(m21, order, 17, kOrderPlacing)));
    return order;
  }
  ListCompetition build;
  int m21 = 0;
};

// Points are (time / winner - 1) * f, plus the penalty when asked for. 198000 against 180000 gives
// 0.1 * 800 = 80, and 96 with a penalty of 16. 320050 against 320000 gives 0.125, which becomes
// 0.12 and not 0.13.
TEST_F(FisPointsTest, RacePointsFollowTheWinnersTimeAndCutTheHalfDown) {
  struct Case {
    TimeValue time, winner;
    double f, penalty;
    bool withPenalty;
    float points;
  } cases[] = {
      {198000, 180000, 800, 16, false, 80.00f},   // 10 % behind
      {198000, 180000, 800, 16, true, 96.00f},
      {180000, 180000, 800, 16, true, 16.00f},    // the winner: the penalty alone
      {320050, 320000, 800, 0, true, 0.12f},      // 12.5 hundredths cut down
      {198000, 180000, 1200, 0, true, 120.00f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(FisRacePoints(c.time, c.winner, c.f, c.penalty, c.withPenalty), c.points) << c.time;
}

TEST_F(FisPointsTest, ThePenaltyTakesTheLowestPointsOfTheBestFinishers) {
  // The times rise with the index, so the first five placed have 30, 0, 20, 50 and 10.
  const float points[] = {30, 0, 20, 50, 10, 60, 40};
  for (int k = 0; k < 7; ++k) Finisher(k + 1, 180000 + k * 1000, points[k]);
  build.Add(m21, 9, "Keskeytti", "Seura", 0, 0, kFlagDidNotFinish | kFlagOutOfResults);
  const std::vector<uint16_t> order = Order();
  // A zero among the first five is passed over but counts: four candidates.
  FisPenaltyCandidates skip = FindFisPenaltyCandidates(order, 3, 5, true);
  // The candidates are competitor indexes in rising order of points, here 10, 20, 30 and 50. The
  // three lowest make the sum of 60.
  EXPECT_EQ(skip.competitors, (std::vector<int>{4, 2, 0, 3}));
  EXPECT_DOUBLE_EQ(skip.sum, 60);
  FisPenaltyCandidates keep = FindFisPenaltyCandidates(order, 3, 5, false);
  // With zeros kept, index 1 comes first with its 0, but the sum still takes 10, 20 and 30.
  EXPECT_EQ(keep.competitors, (std::vector<int>{1, 4, 2, 0, 3}));
  EXPECT_DOUBLE_EQ(keep.sum, 60);  // zeros never add
  EXPECT_EQ(FindFisPenaltyCandidates(order, 3, 25, false).competitors.size(), 7u);  // at most 20
}

TEST_F(FisPointsTest, TheDialogDefinesCalculatesAndStoresApprovedPoints) {
  const float points[] = {30, 0, 20, 50, 10, 60, 40};
  // Each step of 18000 is 10 % of the winner's 180000, worth 80 points at a factor of 800.
  for (int k = 0; k < 7; ++k) Finisher(k + 1, 180000 + k * 18000, points[k]);
  const int dnf = build.Add(m21, 9, "Keskeytti", "Seura", 0, 0, kFlagDidNotFinish | kFlagOutOfResults);
  // Old points on a competitor without a result must not survive: approval leaves 0 in place of
  // this 99.
  CompetitorAt(dnf).racePoints = 99;
  ScriptDialog("FISPOINTS", [&](Hwnd d) {
    EXPECT_EQ(GetDlgItemText(d, kFisFactor), "800");
    EXPECT_EQ(IsDlgButtonChecked(d, kFisDistance), BST_CHECKED);
    EXPECT_EQ(GetDlgItemText(d, kFisBest), "5");
    UserClick(GetDlgItem(d, kClassBoxBase + m21));
    UserClick(GetDlgItem(d, kFisDefine));
    // The three lowest points, 10 + 20 + 30, make 60, and 60 / 3.75 is 16.
    EXPECT_EQ(GetDlgItemText(d, kFisPenalty), "  16.00");
    EXPECT_EQ(GetDlgItemText(d, kFisCompetitors), "8");
    EXPECT_EQ(GetDlgItemText(d, kFisNoResult), "1");  // the unplaced come first
    EXPECT_EQ(ListBoxGetCount(GetDlgItem(d, kFisList)), 4);
    UserClick(GetDlgItem(d, kFisNoPenalty));  // points with the penalty
    UserClick(GetDlgItem(d, kFisCalculate));
    EXPECT_EQ(GetDlgItemText(d, kFisStatus), "7/(8) race points calculated, must approve or reject");
    UserClick(GetDlgItem(d, kFisClose));  // refused while not approved
    EXPECT_EQ(GetDlgItemText(d, kFisStatus), "Calculation is not yet approved or rejected");
    UserClick(GetDlgItem(d, kFisApprove));
    UserClick(GetDlgItem(d, kFisClose));
  });
  EXPECT_EQ(FormatsCommand(0, 40118, 0, 0), 0);
  EXPECT_FLOAT_EQ(CompetitorAt(0).racePoints, 16.00f);
  EXPECT_FLOAT_EQ(CompetitorAt(1).racePoints, 96.00f);  // 10 % behind
  EXPECT_FLOAT_EQ(CompetitorAt(dnf).racePoints, 0.00f);
  EXPECT_EQ(ProfileGetString("RACEINFO", "CALCPENALTY", "", CommentFile().fileName), "16.00");
  EXPECT_EQ(ProfileGetString("RACEINFO", "FVALUE", "", CommentFile().fileName), "800");
  // The dash is the default handed back for an absent key, so this shows that APPPENALTY was not
  // written.
  EXPECT_EQ(ProfileGetString("RACEINFO", "APPPENALTY", "-", CommentFile().fileName), "-");
}

// The values used cannot be kept in the comments file: the operator is told by name, and
// the points are still worked out and stored on approval.
TEST_F(FisPointsTest, ValuesThatCannotBeKeptAreTold) {
  for (int k = 0; k < 3; ++k) Finisher(k + 1, 180000 + k * 18000, 10.0f * static_cast<float>(k + 1));
  const std::string info = CommentFile().fileName;
  std::filesystem::create_directory(info);  // a folder in the file's place
  ScriptMessageBox("Tiedostoa " + info + " ei voi kirjoittaa", "Tallennus", IDOK);
  ScriptDialog("FISPOINTS", [&](Hwnd d) {
    UserClick(GetDlgItem(d, kClassBoxBase + m21));
    UserClick(GetDlgItem(d, kFisDefine));
    UserClick(GetDlgItem(d, kFisCalculate));
    UserClick(GetDlgItem(d, kFisApprove));
    UserClick(GetDlgItem(d, kFisClose));
  });
  ShowFisPoints(0);
  EXPECT_GT(CompetitorAt(1).racePoints, CompetitorAt(0).racePoints);
}

TEST_F(FisPointsTest, WithoutACompetitionFileTheDialogCloses) {
  // Without a file name the message comes up and the call returns 0; no dialog steps are queued.
  CommentFile().fileName.clear();
  ScriptMessageBox("No race file open", "Please open race file first", IDOK);
  EXPECT_EQ(ShowFisPoints(0), 0);
}

TEST_F(FisPointsTest, TheTemplateHasNoOverlappingControls) {
  EXPECT_TRUE(FindOverlappingControls(FisPointsTemplate()).empty());
}

}  // namespace
}  // namespace tikora
