// The shooting range's reader as the main window serves it: a result the range garbled is
// no result, and the operator sees that as the range's other messages are seen.
#include <gtest/gtest.h>

#include <string>

#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/work_folder.h"
#include "devices/biathlon_range.h"
#include "devices/tests/device_test_support.h"
#include "mainwindow/startup.h"
#include "services/status_bar.h"
#include "platform/files.h"
#include "platform/window/bars.h"
#include "results/split_values.h"

namespace tikora {
namespace {

class ShootingRangeTest : public testing::DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    Event().Reset(20, 5);
    LaneBibTable().Reset();
    SetClassPointNode(1, 2.5f, 6000, 'B', 'V', 'G');
    Competitor& c = CompetitorAt(0);
    c.classIndex = 1;
    c.bib = 45;
    Event().Header().athletes = 1;
    ASSERT_EQ(CreateStatusBar(main_), 1);
    platform::SetWindowProc(main_, [](platform::Hwnd h, uint32_t m, platform::WParam w, platform::LParam l) {
      if (m == kMsgShootingPenalty) return static_cast<platform::LResult>(OnPostedShootingResult(l));
      return platform::DefWindowProc(h, m, w, l);
    });
  }
  void TearDown() override {
    AppState().statusBar = 0;
    DeviceTest::TearDown();
  }
};

// More targets down than a shooting has (the digits 9) is a count the range cannot give:
// nothing is stored, the log keeps it and part 4 of the status bar tells it, raised on red.
TEST_F(ShootingRangeTest, AGarbledCountIsShownInTheStatusBarAndStoresNothing) {
  testing::PtyPair range;
  BindPath(1, range.path());
  ASSERT_EQ(StartDevice(kDeviceBiathlon, 0, 1), 0);
  range.Send("203045\r\n50300000099999\r\n");
  const platform::Hwnd bar = AppState().statusBar;
  EXPECT_TRUE(WaitFor([&] { return platform::StatusBarGetText(bar, 4) == "Nron 45 ammunnan tulos ei kelpaa"; }))
      << platform::StatusBarGetText(bar, 4);
  EXPECT_EQ(platform::StatusBarGetStyle(bar, 4), platform::SBT_POPOUT);
  EXPECT_EQ(platform::StatusBarGetBkColour(bar), platform::Rgb(255, 0, 0));
  StopDevice(0);
  int32_t misses = -1;
  EXPECT_NE(GetPenaltyCountAt(CompetitorAt(0), 2.5f, &misses), 0) << "stored " << misses;
  std::string log;
  platform::ReadWholeFile(WorkFilePath("Tikora.log"), &log);
  EXPECT_NE(log.find("Ammunnan tulos ei kelpaa"), std::string::npos) << log;
}

}  // namespace
}  // namespace tikora
