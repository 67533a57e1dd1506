// The start clock link over a pseudo-terminal: the check character, the reply lines
// and acknowledgements of the Hego models, esd2 frames, and the Hego clock as a timing
// device.
#include "devices/hego_link.h"

#include <gtest/gtest.h>

#include "devices/tests/device_test_support.h"

namespace tikora::testing {
namespace {

using namespace platform;

TEST(HegoChecksumTest, CheckCharacterAndCr) {
  EXPECT_EQ(AppendHegoChecksum("VER"), std::string("VER\x93\r"));
  // A byte sum ending in 0x70 gives 0x10, lifted by 0x80.
  EXPECT_EQ(static_cast<unsigned char>(AppendHegoChecksum("p")[1]), 0x90);
}

class HegoLinkTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    BindPath(1, pty_.path());
    WindowDescription description;
    description.proc = [this](Hwnd h, uint32_t m, WParam w, LParam l) -> LResult {
      if (m == WM_COMMAND) {
        const int id = static_cast<int>(LowWord(w));
        const std::string* text = id == CmdHegoReply || id == CmdHegoFrame ? PayloadValue<std::string>(l) : nullptr;
        commands.emplace_back(id, text ? *text : std::to_string(l));
      }
      return DefWindowProc(h, m, w, l);
    };
    dialog_ = CreateWindowFrom(description);
  }
  void TearDown() override {
    CloseHegoPort();
    DeviceTest::TearDown();
  }
  PtyPair pty_;
  Hwnd dialog_ = 0;
  std::vector<std::pair<int, std::string>> commands;
};

TEST_F(HegoLinkTest, RepliesAndAcknowledgementsOfTheHegoModels) {
  const SerialHandle h = OpenHegoPortLines("baud=9600 Parity=N data=8 stop=1", 1, dialog_);
  ASSERT_NE(h, kNoSerial);
  EXPECT_EQ(WriteHegoSlowly(h, AppendHegoChecksum("VER")), 5);
  EXPECT_EQ(pty_.Receive(5), std::string("VER\x93\r"));
  pty_.Send("\x06\r");                 // an acknowledgement
  pty_.Send("\x06HEGO 2005 V1.2\r");  // an ACK that starts a reply
  ASSERT_TRUE(WaitFor([&] { return commands.size() >= 2; }));
  EXPECT_EQ(commands[0], (std::pair<int, std::string>{CmdHegoAck, "6"}));
  EXPECT_EQ(commands[1], (std::pair<int, std::string>{CmdHegoReply, "HEGO 2005 V1.2"}));
}

TEST_F(HegoLinkTest, AReaderNotYetRunWhenTheBoundEndsStillOpensThePort) {
  // A loaded machine may give the reader no time within the start bound; a bound of
  // nothing stands for that. The port opens all the same and its replies are read.
  Devices().startWaitMs = 0;
  const SerialHandle h = OpenHegoPortLines("baud=9600 Parity=N data=8 stop=1", 1, dialog_);
  ASSERT_NE(h, kNoSerial);
  pty_.Send("\x06HEGO 2005 V1.2\r");
  ASSERT_TRUE(WaitFor([&] { return !commands.empty(); }));
  EXPECT_EQ(commands[0], (std::pair<int, std::string>{CmdHegoReply, "HEGO 2005 V1.2"}));
}

TEST_F(HegoLinkTest, Esd2Frames) {
  ASSERT_NE(OpenHegoPortFrames("baud=115200 Parity=N data=8 stop=1", 1, dialog_), kNoSerial);
  pty_.Send("x\x02" "12\t10:00:00\r\n\x03");
  ASSERT_TRUE(WaitFor([&] { return !commands.empty(); }));
  EXPECT_EQ(commands[0], (std::pair<int, std::string>{CmdHegoFrame, "12;10:00:00"}));
}

TEST_F(HegoLinkTest, HegoTimingDevice) {
  ASSERT_EQ(StartDevice(kDeviceHego, 0, 1), 0);
  EXPECT_EQ(pty_.Receive(2), "?\r");
  pty_.Send("-\r");
  EXPECT_EQ(pty_.Receive(4), "+\r?\r") << "nothing new: acknowledged, asked again after a pause";
  pty_.Send("0012 12:34:56.7\r");  // 16 characters with the CR
  EXPECT_EQ(pty_.Receive(2), "+\r");
  ASSERT_TRUE(WaitForTimes(1));
  EXPECT_EQ(times[0], (PostedTime{MsgAddTime, '1', 0, T(12, 34, 56, 70)}));
}

}  // namespace
}  // namespace tikora::testing
