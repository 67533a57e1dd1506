#include "network/output_ports.h"

#include <gtest/gtest.h>

#include <string>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/result_computation.h"
#include "core/text_utils.h"
#include "devices/port_slots.h"
#include "devices/tests/device_test_support.h"
#include "network/event_apply.h"
#include "network/event_output.h"
#include "platform/window/headless.h"

namespace tikora::testing {
namespace {

// The announcer and the graphics output played over pseudo-terminals, bound to their
// slots the way the device dialog binds them.
class OutputPortsTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    platform::SetTestClock(platform::LocalTime{2024, 3, 2, 6, 9, 30, 0, 0});
    OutputPorts().Reset();
    Event().Reset(30, 8);
    Event().Header().seq = 2;
    FillField(ClassAt(1).code.data(), 6, "H21");
    FillField(ClassAt(2).code.data(), 6, "N20");
    AddCompetitor(1, 12, "Virtanen Matti", false);
    AddCompetitor(1, 14, "Nieminen Pekka", false);
    SetStartTime(0, T(10, 0, 0, 0), false, false);
    SetFinishTime(0, T(10, 18, 43, 45), false);
    RecomputeCompetitor(0);
    BindPath(1, announcer.path());
    BindPath(2, graphics.path());
  }
  void TearDown() override {
    EventOutput().Reset();
    DeviceTest::TearDown();
  }

  PtyPair announcer, graphics;
};

TEST_F(OutputPortsTest, AnnouncerTakesFramedRecordsAndGraphicsTheSixteenByteRecords) {
  ASSERT_EQ(StartDevice(kDeviceAnnouncer, 0, 1), 0);
  EXPECT_EQ(Devices().slots[0].runFlag, 1);
  EXPECT_EQ(Devices().slots[0].state, 2);
  // Opening announces the program clock once.
  EXPECT_EQ(announcer.Receive(25), "\x02@ika===      9.30.00,00\x03");

  ASSERT_EQ(StartDevice(kDeviceGraphics, 1, 2), 0);
  EXPECT_EQ(EventOutputMask(), OutputSlotBit(0) | OutputSlotBit(1));
  EXPECT_EQ(EventOutput().graphicsPortSlot, 11);

  // With a graphics output only graphics records are written, and to it alone.
  EXPECT_EQ(AnnounceEvent('L', 0, CompetitorAt(0).finishTime, 0), kGraphicsRecordSize);
  EXPECT_EQ(graphics.Receive(16), std::string("#0990120018434\r\n", 16));
  EXPECT_EQ(AnnounceEvent('@', 0, T(10, 5, 3, 47), 0), kGraphicsRecordSize);
  EXPECT_EQ(graphics.Receive(16), "#R000001005034\r\n");
  EXPECT_EQ(AnnounceEvent('L', 1, 0, 0), 0) << "no result, no record";

  // A comment goes framed to the announcer only: its bytes are the next it gets.
  AnnounceComment("H21", nullptr, "Hyv\xE4 veto");
  EXPECT_EQ(announcer.Receive(19), "\x02WH21\\;\\;Hyv\xE4 veto\x03");
  // So does a block received from another workstation.
  std::string received = "UH21   0014 SKuopion Hiihtoseura";
  ApplyReceivedBlock(received);
  EXPECT_EQ(announcer.Receive(received.size() + 2), "\x02" + received + "\x03");

  // Without the graphics output the announcer gets the text records again.
  EXPECT_EQ(StopDevice(1), 0);
  EXPECT_EQ(EventOutput().graphicsPortSlot, 0);
  EXPECT_EQ(EventOutputMask(), OutputSlotBit(0));
  EXPECT_EQ(AnnounceEvent('L', 0, CompetitorAt(0).finishTime, 0), 0);
  EXPECT_EQ(announcer.Receive(25), "\x02LH21   0012 10.18.43,45\x03");

  EXPECT_EQ(StopDevice(0), 0);
  EXPECT_EQ(EventOutputMask(), 0);
  EXPECT_EQ(Devices().slots[0].handle, platform::kNoSerial);
}

TEST_F(OutputPortsTest, SlotsWithoutAPortAreSkippedAndAPortThatWillNotOpenIsRefused) {
  EventOutputMask() = OutputSlotBit(2);
  EXPECT_EQ(SendToOutputPorts(11, "LH21   0012"), 0);
  EXPECT_TRUE(platform::ShownMessageBoxes().empty()) << "nothing to write, nothing to report";

  BindPath(3, Ini() + ".no-such-port");
  platform::ScriptMessageBox("Porttia 3 ei voitu k\xE4ytt\xE4\xE4", "Sarjaportin avaus", platform::IDOK);
  EXPECT_EQ(StartDevice(kDeviceAnnouncer, 3, 3), -3);
  EXPECT_EQ(EventOutputMask(), OutputSlotBit(2));
  EXPECT_EQ(Devices().slots[3].runFlag, 0);
}

}  // namespace
}  // namespace tikora::testing
