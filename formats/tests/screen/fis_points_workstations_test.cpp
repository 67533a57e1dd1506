// The FIS race points worked out at one real workstation reach the other with the race
// information the calculation keeps beside the competition: B's comments file ends with
// A's penalty and factor.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/fis_points.h"
#include "platform/files.h"
#include "registration/tests/screen/two_workstations.h"

namespace tikora::program {
namespace {

using FisPointsWorkstationsTest = TwoWorkstationsTest;

// M21 with three finishers who bring FIS points (the penalty comes from them) and one who
// did not finish.
TEST_F(FisPointsWorkstationsTest, ThePenaltyAndFactorCalculatedAtAAreAtB) {
  TwoWorkstations ws;
  const std::string why = ws.Start(root_.path(), [] {
    CreateClass(0, "M21", 0);
    ClassAt(1).interval = 30;  // an interval start: F-value 800
    const struct {
      int bib;
      const char* name;
      int32_t result;
      float points;
    } runners[] = {{1, "Virtanen Matti", 180000, 30}, {2, "Laine Pekka", 183000, 45}, {3, "Niemi Juha", 186000, 60},
                   {4, "Koski Ville", 0, 0}};
    for (const auto& r : runners) {
      Competitor& c = CompetitorAt(AddCompetitor(1, r.bib, r.name, false));
      c.startTime = 360000;
      c.racePoints = r.points;
      if (r.result) {
        c.finishTime = 360000 + r.result;
        c.totalTime = r.result;
        c.rank = static_cast<int16_t>(r.bib);
      } else {
        c.flags |= kFlagDidNotFinish | kFlagOutOfResults;
      }
    }
  });
  ASSERT_EQ(why, "");

  // Raportit > FIS-pistelaskenta at A: M21 ticked, Define, Calculate, Approve, Close.
  RealProgram& a = ws.a;
  ASSERT_TRUE(a.MenuCommandByClick(ws.mainA, 40118)) << a.WalkFailure();
  XWindow points = a.WaitForWindow("FIS, race penalty and points");
  ASSERT_TRUE(points) << a.TitleList() << a.Output();
  a.WaitUntil([] { return false; }, 10);
  const auto click = [&](int id) {
    EXPECT_TRUE(a.ClickControl(points, "FISPOINTS", id)) << id;
    a.WaitUntil([] { return false; }, 10);
  };
  click(kClassBoxBase);  // the first class's box
  click(kFisDefine);
  click(kFisCalculate);
  a.Screenshot(points, "fis_points_workstations_calculated");
  click(kFisApprove);
  click(kFisClose);
  ASSERT_TRUE(a.WaitForWindowGone("FIS, race penalty and points")) << "the points were not approved";

  const std::string infoA = (ws.HomeA() / "kisa.txt").string();
  const std::string infoB = (ws.HomeB() / "kisa.txt").string();
  const std::string penalty = platform::ProfileGetString("RACEINFO", "CALCPENALTY", "", infoA);
  EXPECT_EQ(penalty, "36.00");  // the three best of the top five, 135 / 3.75
  EXPECT_EQ(platform::ProfileGetString("RACEINFO", "FVALUE", "", infoA), "800");
  const bool arrived = ws.b.WaitUntil([&] {
    return platform::ProfileGetString("RACEINFO", "CALCPENALTY", "", infoB) == penalty &&
           platform::ProfileGetString("RACEINFO", "FVALUE", "", infoB) == "800";
  });
  ws.a.Screenshot(ws.mainA, "fis_points_workstations_sender");
  ws.b.Screenshot(ws.mainB, "fis_points_workstations_receiver");
  EXPECT_TRUE(arrived) << "B's comments file:\n" << RealProgram::ReadFile(infoB) << ws.b.Output();
  std::string fileA, fileB;
  EXPECT_TRUE(platform::ReadWholeFile(infoA, &fileA));
  EXPECT_TRUE(platform::ReadWholeFile(infoB, &fileB));
  EXPECT_EQ(fileB, fileA);

  // The records at B as at A.
  const std::vector<std::string> atA = TwoWorkstations::Saved(a, ws.mainA);
  ASSERT_FALSE(atA.empty()) << "A wrote no interim save";
  EXPECT_EQ(ws.SavedAtB(atA, "fis_points_workstations"), atA);
}

}  // namespace
}  // namespace tikora::program
