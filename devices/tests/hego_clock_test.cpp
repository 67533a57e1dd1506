// Start clock programming over a pseudo-terminal: the version reply picks the model,
// and a model 1 start list goes to the clock row by row on its acknowledgements.
#include "devices/hego_clock.h"

#include <gtest/gtest.h>

#include "devices/hego_link.h"
#include "devices/menu_commands.h"
#include "devices/tests/device_test_support.h"
#include "platform/window/controls.h"
#include "platform/window/headless.h"
#include "core/class_table.h"
#include "core/found_changes.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/result_computation.h"
#include "core/work_folder.h"
#include "platform/files.h"
#include "platform/ini.h"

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

// The start-time list built by hand: generated up to a time, the queues dealt again
// class by class, written to a file; and the program clock set from the dialog.
TEST_F(HegoClockTest, ListGeneratedRequeuedWrittenAndTheProgramClockSet) {
  Event().Reset();
  const int men = CreateClass(0, "H21", 0);
  const int women = CreateClass(0, "D21", 0);
  ClassAt(men).interval = 30;
  for (int bib : {1, 2, 3}) SetStartTime(AddCompetitor(men, bib, "Mies", false), T(10, 0, 30 * bib, 0), false, false);
  SetStartTime(AddCompetitor(women, 9, "Nainen", false), T(10, 1, 0, 0), false, false);
  ProfileWriteString("Hego", "Model", "1", Ini());
  const std::string file = WorkFilePath("ajat.txt");
  TakeAllAsKnown();  // the competition as the other workstations hold it, saved
  Event().changeCounter.Reset();
  const uint16_t changes = Event().changeCounter.Value();
  ScriptDialog("HEGOKELLO", [&](Hwnd d) {
    const Hwnd list = GetDlgItem(d, kHegoList);
    EXPECT_EQ(GetDlgItemText(d, kHegoUntilBox), "10.01.30") << "the latest start";
    EXPECT_EQ(GetDlgItemText(d, kHegoInterval), "30") << "its class's interval";
    EXPECT_EQ(IsDlgButtonChecked(d, kHegoClassFirstQueue), BST_CHECKED);

    SetDlgItemText(d, kHegoTimeBox, "10.00.00");
    SetDlgItemText(d, kHegoUntilBox, "10.02.00");
    SetDlgItemInt(d, kHegoNumberBox, 1);
    SetDlgItemInt(d, kHegoQueueBox, 2);
    UserClick(GetDlgItem(d, kHegoGenerate));
    ASSERT_EQ(ListBoxGetCount(list), 5);
    EXPECT_EQ(ListBoxGetText(list, 0), "10.00.00;    1 (jono 2)");
    EXPECT_EQ(ListBoxGetText(list, 4), "10.02.00;    5 (jono 2)");
    EXPECT_EQ(GetDlgItemText(d, kHegoTimeBox), "10.02.00");
    EXPECT_EQ(GetDlgItemText(d, kHegoNumberBox), "6");
    SetDlgItemInt(d, kHegoInterval, 0);
    UserClick(GetDlgItem(d, kHegoGenerate));
    EXPECT_EQ(ListBoxGetCount(list), 5) << "no step, no rows";

    // Both classes picked, then the queues dealt again: two queues, each class from 1.
    UserClick(GetDlgItem(d, kHegoEmpty));
    SetDlgItemInt(d, kHegoQueues, 2);
    UserClick(GetDlgItem(d, kHegoPick));
    ASSERT_EQ(ListBoxGetCount(list), 4);
    UserClick(GetDlgItem(d, kHegoRequeue));
    EXPECT_EQ(ListBoxGetText(list, 0), "10.00.30;    1 (jono 1)");
    EXPECT_EQ(ListBoxGetText(list, 1), "10.01.00;    2 (jono 2)");
    EXPECT_EQ(ListBoxGetText(list, 2), "10.01.00;    9 (jono 1)") << "a new class from queue 1";
    EXPECT_EQ(ListBoxGetText(list, 3), "10.01.30;    3 (jono 1)") << "the men again, from 1";

    ScriptFileDialog(file);
    UserClick(GetDlgItem(d, kHegoWriteFile));

    // The program clock: a shift in seconds, then a time of day.
    CheckDlgButton(d, kHegoDifference, BST_CHECKED);
    SetDlgItemText(d, kHegoSetTimeBox, "-90");
    const int32_t offset = Clock().clockOffset;
    ScriptMessageBox("-90 sekuntia nykyisest\xe4", "Aikaa siirret\xe4\xe4n", IDYES);
    UserClick(GetDlgItem(d, kHegoNewPcTime));
    EXPECT_EQ(Clock().clockOffset, offset - 9000);
    EXPECT_EQ(ProfileGetString("Oletus", "AIKAERO", "", Ini()), std::to_string(offset - 9000));
    CheckDlgButton(d, kHegoDifference, BST_UNCHECKED);
    SetDlgItemText(d, kHegoSetTimeBox, "10.30.00");
    ScriptMessageBox("10.30.00", "Uusi tietokoneaika", IDNO);
    UserClick(GetDlgItem(d, kHegoNewPcTime));
    EXPECT_EQ(Clock().clockOffset, offset - 9000) << "not without a yes";
    ScriptMessageBox("10.30.00", "Uusi tietokoneaika", IDYES);
    UserClick(GetDlgItem(d, kHegoNewPcTime));
    const TimeValue now = GetClockTime(kPrecisionHundredths);
    EXPECT_GE(now, T(10, 30, 0, 0));
    EXPECT_LT(now, T(10, 31, 0, 0));
    UserClick(GetDlgItem(d, kHegoDone));
  });
  EXPECT_EQ(DevicesCommand(main_, 1116, 1116, 0), 0);
  EXPECT_EQ(StartTrack(CompetitorAt(0)), 0);
  EXPECT_EQ(StartTrack(CompetitorAt(1)), 1);
  EXPECT_EQ(StartTrack(CompetitorAt(2)), 0);
  EXPECT_EQ(StartTrack(CompetitorAt(3)), 0);
  FindChanges();  // as the window thread does after the command
  EXPECT_EQ(Event().changeCounter.Value(), changes + 1) << "one competitor's track really changed";
  std::string written;
  ASSERT_TRUE(ReadWholeFile(file, &written));
  EXPECT_EQ(written, "   1 ;10.00.30\r\n   2 ;10.01.00\r\n   9 ;10.01.00\r\n   3 ;10.01.30\r\n");
  Event().Reset();
}

}  // namespace
}  // namespace tikora::testing
