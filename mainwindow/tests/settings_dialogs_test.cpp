// The settings dialogs from their menu commands: what ASETUKSET stores and refuses,
// the folder browser of KANSIOT and the clock offset of PC_AIKA.
#include "core/log.h"
#include "mainwindow/settings_dialogs.h"
#include "mainwindow/tests/fixture_competition.h"

namespace tikora {
namespace {

using namespace platform;

// Each test queues scripted answers first and then sends the menu command that opens the dialog.
// The results are read afterwards from the settings in memory and from the ini file, which can
// differ.
class SettingsDialogsTest : public CompetitionWindowTest {
 protected:
  // Opens ASETUKSET, lets `change` fill it and presses OK.
  void Settings(std::function<void(Hwnd)> change, bool expectClosed = true) {
    // The script has to be in place before the command below, because it is what fills in and
    // closes the dialog that the command opens.
    ScriptDialog("ASETUKSET", [change, expectClosed](Hwnd dialog) {
      change(dialog);
      UserClick(GetDlgItem(dialog, IDOK));
      // When OK is expected to be refused the dialog is still up, so Cancel is what ends it.
      if (!expectClosed) UserClick(GetDlgItem(dialog, IDCANCEL));
    });
    Command(CmdSettings);
  }
};

// Two limits are tried here. 20 pens come out as 16 both in memory and in the ini, while 15 split
// channels are cut to 12 in memory only and written to the ini in full.
TEST_F(SettingsDialogsTest, OkStoresAndWritesEveryValue) {
  Settings([](Hwnd d) {
    SetDlgItemText(d, kSetStartChannel, "S");
    SetDlgItemText(d, kSetFinishChannels, "12");
    SetDlgItemText(d, kSetSplitChannels, "ABCDEFGHIJKLMNO");
    SetDlgItemText(d, kSetLapChannels, "K");
    SetDlgItemInt(d, kSetPursuitPens, 20);
    // The first two ids give the radio group's range and the third the button to set, so the
    // group's other buttons are cleared.
    CheckRadioButton(d, kSetSeconds, kSetHundredths, kSetHundredths);
    CheckDlgButton(d, kSetBibFromClock, BST_CHECKED);
    CheckDlgButton(d, kSetBibAccepted, BST_CHECKED);
    SetDlgItemInt(d, kSetClockDifference, -3);
  });
  const StartupSettingsData& s = StartupSettings();
  EXPECT_EQ(s.startGateSource, 'S');
  EXPECT_EQ(s.finishSources, "12");
  EXPECT_EQ(s.splitSources, "ABCDEFGHIJKL");  // the first 12 in memory
  EXPECT_EQ(Ini("V\xe4liaikakohta", "Portti"), "ABCDEFGHIJKLMNO");  // all 15 written
  EXPECT_EQ(s.qualifyingHeats, 16);
  EXPECT_EQ(Ini("L\xe4ht\xf6", "Karsinat"), "16");
  EXPECT_EQ(Clock().defaultPrecision, kPrecisionHundredths);
  EXPECT_EQ(Ini("Maali", "Tarkkuus"), "100");
  EXPECT_TRUE(s.captureOptions & kCaptureAssignBibTimes);
  EXPECT_EQ(Ini("Kello", "nronkuittaus"), "2");
  EXPECT_EQ(Ini("Kello", "Offset"), "-3");
}

// K is start, finish and lap channel at once, so OK brings up two error boxes and stores nothing,
// not even the pen count of 3.
TEST_F(SettingsDialogsTest, AStartChannelThatIsALapChannelStoresNothing) {
  // A copy, not a reference: a reference would follow the live settings, and the comparisons below
  // could not fail.
  const StartupSettingsData before = StartupSettings();
  ScriptMessageBox("Sama tunnus l\xe4hd\xf6ss\xe4 ja maalissa", "Virhe", IDOK);
  ScriptMessageBox("Sama tunnus kierroksissa ja l\xe4hd\xf6ss\xe4", "Virhe", IDOK);
  Settings(
      [](Hwnd d) {
        SetDlgItemText(d, kSetStartChannel, "K");
        SetDlgItemText(d, kSetFinishChannels, "K1");
        SetDlgItemText(d, kSetLapChannels, "K");
        SetDlgItemInt(d, kSetPursuitPens, 3);
      },
      false);
  EXPECT_EQ(StartupSettings().startGateSource, before.startGateSource);
  EXPECT_EQ(StartupSettings().finishSources, before.finishSources);
  EXPECT_EQ(StartupSettings().qualifyingHeats, before.qualifyingHeats);
  EXPECT_EQ(Ini("Maali", "Portti"), "<none>");
  EXPECT_EQ(Ini("L\xe4ht\xf6", "Portti"), "<none>");
}

// K is shared by finish and laps. Unlike a clash with the start channel this only brings up a
// message: OK still closes the dialog and "1K" is stored.
TEST_F(SettingsDialogsTest, AFinishChannelThatIsALapChannelIsToldButStored) {
  ScriptMessageBox("Sama tunnus kierroksissa ja maalissa", "Virhe", IDOK);
  Settings([](Hwnd d) {
    SetDlgItemText(d, kSetFinishChannels, "1K");
    SetDlgItemText(d, kSetLapChannels, "K");
  });
  EXPECT_EQ(StartupSettings().finishSources, "1K");
}

// ".." drops the last folder whether or not the path ends in a separator, and leaves a separator
// at the end. A full path replaces the old one as it stands.
TEST_F(SettingsDialogsTest, FolderPathSteps) {
  struct Case {
    const char* path;
    const char* chosen;
    const char* expected;
  } cases[] = {
      {"C:\\Tikora\\kisat\\", "..", "C:\\Tikora\\"},
      {"C:\\Tikora\\kisat", "..", "C:\\Tikora\\"},
      {"/home/a/b/", "..", "/home/a/"},
      {"/home/a/", "/home/a/b", "/home/a/b"},
  };
  for (const Case& c : cases) {
    std::string path = c.path;
    StepFolderPath(path, c.chosen);
    EXPECT_EQ(path, c.expected) << c.path;
  }
}

TEST_F(SettingsDialogsTest, FoldersAreBrowsedAndWritten) {
  std::filesystem::create_directories(dir.File("tulosteet"));
  // The folder whose name begins with a dot must not be listed, so two rows are expected below:
  // ".." and tulosteet.
  std::filesystem::create_directories(dir.File(".piilo"));
  ScriptDialog("KANSIOT", [this](Hwnd d) {
    SetDlgItemText(d, kFolderPrints, dir.path().string());
    UserClick(GetDlgItem(d, kBrowsePrints));
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kFolderPrints)));
    const std::vector<std::string> rows = Rows(d, kBrowseList);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], "..");
    EXPECT_EQ(rows[1], dir.path().string() + "/tulosteet");
    // The double click steps into row 1, and accepting then takes that folder; the ini gets it
    // with a slash added at the end.
    UserDoubleClickItem(GetDlgItem(d, kBrowseList), 1);
    UserClick(GetDlgItem(d, kBrowseAccept));
    UserClick(GetDlgItem(d, IDOK));
  });
  Command(CmdFolders);
  EXPECT_EQ(Ini("Tulostus", "Kansio"), dir.path().string() + "/tulosteet/");
  EXPECT_EQ(Ini("Lisenssit", "Kilpailijat"), "LISENSSI.DAT");
}

// "-1.30" is read as minus 1 minute 30 seconds, which the question shows as -90 seconds. The
// offset is kept in hundredths, so it changes by -90 * 100 = -9000.
TEST_F(SettingsDialogsTest, PcClockMovesByADifference) {
  ScriptMessageBox("-90 sekuntia nykyisest\xe4", "Aikaa siirret\xe4\xe4n", IDYES);
  ScriptDialog("PC_AIKA", [](Hwnd d) {
    SetDlgItemText(d, kPcClockField, "-1.30");
    CheckDlgButton(d, kPcClockAsDifference, BST_CHECKED);
    UserClick(GetDlgItem(d, kPcClockChange));
    UserClick(GetDlgItem(d, kPcClockDone));
  });
  // Read before the command, since the change is added to whatever offset the clock already has.
  const int32_t before = Clock().clockOffset;
  Command(CmdPcClock);
  EXPECT_EQ(Clock().clockOffset, before - 9000);
  EXPECT_EQ(Ini("Oletus", "AIKAERO"), std::to_string(before - 9000));
}

}  // namespace
}  // namespace tikora
