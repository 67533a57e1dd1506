// Start clock programming over a pseudo-terminal: the version reply picks the model,
// and a model 1 start list goes to the clock row by row on its acknowledgements.
#include "devices/hego_clock.h"

#include <gtest/gtest.h>

#include "devices/hego_link.h"
#include "devices/menu_commands.h"
#include "devices/tests/device_test_support.h"
#include "platform/window/controls.h"
#include "platform/window/headless.h"

namespace tikora::testing {
namespace {

using namespace platform;

class HegoClockTest : public DeviceTest {
 protected:
  void SetUp() override {
    DeviceTest::SetUp();
    BindPath(1, pty_.path());
  }
  void TearDown() override {
    CloseHegoPort();
    DeviceTest::TearDown();
  }
  // What the clock reads, while the dialog goes on working.
  std::string Read(size_t count) {
    WaitFor([&] {
      got_ += pty_.TakeAvailable();
      return got_.size() >= count;
    });
    const std::string head = got_.substr(0, std::min(count, got_.size()));
    got_.erase(0, head.size());
    return head;
  }
  // Each command with its check character and CR.
  std::string Expect(const std::string& command) {
    const std::string bytes = AppendHegoChecksum(command);
    const std::string read = Read(bytes.size());
    return read == bytes ? "ok" : "missing " + command + ", got " + read;
  }
  std::string got_;
  void Ack() {
    pty_.Send("\x06\r");
  }
  PtyPair pty_;
};

TEST_F(HegoClockTest, Model1ListGoesOutRowByRow) {
  ScriptDialog("HEGOKELLO", [this](Hwnd d) {
    SetDlgItemInt(d, kHegoCom, 1);
    CheckRadioButton(d, kHegoModel0, kHegoModel2, kHegoModel2);
    UserClick(GetDlgItem(d, kHegoConnect));
    EXPECT_EQ(Expect("VER"), "ok");
    pty_.Send("HEGO 2005\r");  // a model 1 clock
    EXPECT_TRUE(WaitFor([&] { return IsDlgButtonChecked(d, kHegoModel1) == 1; }));
    EXPECT_EQ(Read(2), "\x06\r") << "the version is acknowledged";
    // Two rows in queue 1: number 1 at 10.00.00 and number 2 at 10.00.30.
    SetDlgItemText(d, kHegoTimeBox, "10.00.00");
    SetDlgItemInt(d, kHegoInterval, 30);
    UserClick(GetDlgItem(d, kHegoAdd));
    UserClick(GetDlgItem(d, kHegoAdd));
    EXPECT_EQ(ListBoxGetText(GetDlgItem(d, kHegoList), 1), "10.00.30;    2 (jono 1)");
    UserClick(GetDlgItem(d, kHegoTransfer));
    for (const char* command : {"LINE-1", "TAB-000-508C63", "TAB-001-108C63", "TAB-002-20013D", "TAB-003-108C81",
                                "TAB-004-20023D"}) {
      EXPECT_EQ(Expect(command), "ok");
      Ack();
    }
    EXPECT_TRUE(WaitFor([&] { return GetDlgItemText(d, kHegoStatus) == "Siirto valmis"; }));
    UserClick(GetDlgItem(d, kHegoDone));
  });
  EXPECT_EQ(DevicesCommand(main_, 1116, 1116, 0), 0);
}

}  // namespace
}  // namespace tikora::testing
