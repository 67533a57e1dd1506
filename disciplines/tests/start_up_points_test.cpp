// The points by placing come with the settings at start-up, so the club tables of the
// running program have points in them.
#include <gtest/gtest.h>

#include "core/work_folder.h"
#include "results/team_results.h"
#include "services/settings.h"
#include "platform/ini.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/tests/window_test_support.h"

namespace tikora {
namespace {

class StartUpPointsTest : public platform::WindowTest {};

TEST_F(StartUpPointsTest, SettingsLoadTheTableOfPointsByPlacing) {
  expectFailures = true;  // the settings' other boxes (no printer here) are not this test's
  testing::TempDir dir;
  SetWorkFolder(dir.path().string());
  PlacePoints().Reset();
  platform::ProfileWriteString("Pisteet", "Jako", "15,10,5", dir.File("Tikora.ini"));
  platform::ProfileWriteString("Pisteet", "kpl", "3", dir.File("Tikora.ini"));
  LoadSettings();
  EXPECT_EQ(PlacePoints().placePoints[0], 15);
  EXPECT_EQ(PlacePoints().placePoints[2], 5);
  EXPECT_EQ(PlacePoints().placePoints[3], 0);
  EXPECT_EQ(PlacePoints().clubMemberLimit, 3);
  PlacePoints().Reset();
  SetWorkFolder("");
}

}  // namespace
}  // namespace tikora
