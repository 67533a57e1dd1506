// The split windows that the placement of readers stores on a class's split points at
// workstation A reach workstation B through the changes found after the command: B, the
// same start, applies A's outgoing records and holds the class's points as A does.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/point_nodes.h"
#include "devices/menu_commands.h"
#include "devices/reader_points.h"
#include "devices/tests/device_test_support.h"
#include "network/event_apply.h"
#include "network/event_output.h"
#include "network/output_ports.h"
#include "services/settings.h"
#include "platform/window/controls.h"
#include "platform/window/headless.h"

namespace tikora::testing {
namespace {

using namespace platform;

class ReaderLimitsConvergenceTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    StartupSettings().Reset();
    ReaderPoints().Reset();
    EventOutput().Reset();
    OutputPorts().Reset();
  }
  void TearDown() override {
    EventOutput().Reset();
    OutputPorts().Reset();
    DeviceTest::TearDown();
    Event().Reset();
    StartupSettings().Reset();
    ReaderPoints().Reset();
  }

  // Both workstations start here: H21 over 10 km with two split points read by reader 12
  // on channel K and a shooting place, N21 with nothing.
  static void Start() {
    Event().Reset();
    CreateClass(0, "H21", 0);
    CreateClass(0, "N21", 0);
    ClassAt(1).distance = 10.0f;
    SetClassPointNode(1, 2.5f, 0, 'V', 'K', 12);
    SetClassPointNode(1, 5.0f, 0, 'V', 'K', 12);
    SetClassPointNode(1, 5.0f, 6000, 'B', 'V', 'G');
    AddCompetitor(1, 7, "Virtanen Ville", false);
    TakeAllAsKnown();
  }

  // Each class with its points that travel, in list order.
  static std::string Points() {
    std::string out;
    for (int k = 1; k <= Event().ClassCount(); ++k) {
      out += "|" + std::string(ClassAt(k).code.data(), 6) + ":";
      VisitClassPoints(k, [&out](const PointNode& n) {
        if (n.kind != 'A' && n.kind != 'B' && n.kind != 'V') return true;
        char text[64];
        snprintf(text, sizeof text, " %c%.3f=%u", n.kind, static_cast<double>(n.key), n.value);
        out += text;
        return true;
      });
    }
    return out;
  }

  std::vector<std::string> sent_;
};

TEST_F(ReaderLimitsConvergenceTest, WindowsStoredByThePlacementOfReadersReachThePeer) {
  ProfileWriteString("ecbcode", "Maalilukija_0", "3;FY", Ini());
  ProfileWriteString("ecbcode", "Lukija_1", "12;KY", Ini());
  LoadReaderPoints("ecbcode");
  StartupSettings().finishSources = "F";
  Start();
  const std::string before = Points();
  OutputPorts().write = [this](int, std::string_view bytes, int*) {
    std::string record(bytes.substr(1, bytes.size() - 2));
    record.resize(strnlen(record.data(), record.size()));
    sent_.push_back(record);
    return static_cast<int>(bytes.size());
  };
  EventOutputMask() = OutputSlotBit(0);
  // Predicted finish 30 and 50 minutes over 10 km give the windows of both points.
  ScriptDialog("LUKIJASIJOITTELU", [&](Hwnd dialog) {
    UserSetText(GetDlgItem(dialog, kPointLowerBase + 2), "1800");
    UserSetText(GetDlgItem(dialog, kPointUpperBase + 2), "3000");
    UserClick(GetDlgItem(dialog, kPlacementCompute));
    UserClick(GetDlgItem(dialog, kPlacementAccept));
    UserClick(GetDlgItem(dialog, kPlacementDone));
  });
  EXPECT_EQ(DevicesCommand(main_, 40261, 40261, 0), 0);
  FindChanges();  // as the main window does after the command
  const std::string atA = Points();
  ASSERT_NE(atA, before);
  EXPECT_EQ(GetClassPointValue(1, 5.0f, 'V'), 150000);

  const std::vector<std::string> records = sent_;
  EventOutputMask() = 0;
  Start();
  for (std::string record : records) ApplyReceivedBlock(record);
  std::string all;
  for (const std::string& r : records) all += "\n  " + r;
  EXPECT_EQ(Points(), atA) << "records:" << all;
}

}  // namespace
}  // namespace tikora::testing
