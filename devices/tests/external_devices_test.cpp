// The external devices dialog: the port list, binding a device with its parameters,
// releasing it, and what lands in Tikora.ini; the parameters and line settings dialogs.
#include "devices/external_devices.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "devices/menu_commands.h"
#include "core/tag_id.h"
#include "devices/tests/device_test_support.h"
#include "network/network_sheet.h"
#include "platform/window/controls.h"
#include "platform/window/headless.h"

namespace tikora::testing {
namespace {

using namespace platform;

// Each test plugs pseudo-terminals in as COM ports, queues what the operator will do, and only
// then runs the command that opens the dialog. Results are read from three places: the dialog's
// own controls, Devices().slots, and the ini file.
class ExternalDevicesTest : public DeviceTest {
 protected:
  // A test calls BindPath again after this for the ports it wants. Every other number keeps a path
  // that does not exist, so the serial ports of the machine running the tests cannot get into the
  // list.
  void SetUp() override {
    DeviceTest::SetUp();
    DeviceHooks().allocLamp = [](int, int) { return -1; };
    // Only the ports a test plugs in exist.
    for (int n = 1; n <= 30; ++n) BindPath(n, "/nonexistent/ttyT" + std::to_string(n));
  }

  // Copies the texts, so a result taken before a press does not follow later changes to the list;
  // call it again after each action.
  std::vector<std::string> Rows(Hwnd dialog) {
    std::vector<std::string> rows;
    const Hwnd list = GetDlgItem(dialog, kPortList);
    for (int i = 0; i < ListBoxGetCount(list); ++i) rows.push_back(ListBoxGetText(list, i));
    return rows;
  }
  // The whole name has to match, so a shortened name fails here and selects nothing. The ASSERT
  // leaves only this helper: the calling step carries on with whatever device was chosen before.
  void Choose(Hwnd dialog, const std::string& device) {
    const Hwnd combo = GetDlgItem(dialog, kDeviceCombo);
    const int row = ComboFindStringExact(combo, -1, device);
    ASSERT_GE(row, 0) << device;
    UserSelectItem(combo, row);
  }
  bool Shown(Hwnd dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)); }
  bool Enabled(Hwnd dialog, int id) { return IsWindowEnabled(GetDlgItem(dialog, id)); }
  void Press(Hwnd dialog, int id) { UserClick(GetDlgItem(dialog, id)); }
  // Runs the dialog from the devices' menu command with `step` as the operator.
  void RunDialog(std::function<void(Hwnd)> step) {
    // The script is queued before the command runs, because the dialog opens and closes inside
    // DevicesCommand. An ASSERT that fails in the step returns from the step alone, so the OK
    // below still closes the dialog; the IsWindow check covers a step that has closed it already.
    ScriptDialog("SARJA_PORTTI", [step](Hwnd dialog) {
      step(dialog);
      if (IsWindow(dialog)) UserClick(GetDlgItem(dialog, IDOK));
    });
    EXPECT_EQ(DevicesCommand(main_, 1043, 1043, 0), 0);
  }
  // A path typed in "Laitteen polku" and the Timy chosen and bound (see the tests below).
  void BindOnATypedPath(bool chooseFirst) {
    // COM1 is on chip and is the selected row at the start, so a device that lands on the wrong
    // port shows up there. The device itself talks on timy, whose path no COM number has yet.
    PtyPair chip, timy;
    BindPath(1, chip.path());
    // Removing the Laite entries leaves COM2 to COM30 without a path, free to be given to the
    // typed one. COM1 keeps its own.
    for (int n = 2; n <= 30; ++n) ProfileWriteString("COM" + std::to_string(n), "Laite", std::nullopt, Ini());
    int com = 0;
    RunDialog([&](Hwnd dialog) {
      ASSERT_EQ(ListBoxGetCurSel(GetDlgItem(dialog, kPortList)), 0);
      const Hwnd edit = GetDlgItem(dialog, kDevicePathEdit);
      EXPECT_EQ(GetDlgItemText(dialog, kDevicePathEdit), chip.path()) << "the field shows the selected port";
      // A path leading nowhere: told, and no port takes the device.
      UserSetText(edit, "/nonexistent/ttyX");
      Choose(dialog, "Alge, Timy");
      EXPECT_EQ(GetDlgItemText(dialog, kDeviceMessageLine), "Polussa /nonexistent/ttyX ei ole sarjaporttia");
      EXPECT_EQ(Devices().slots[0].deviceCode, kDeviceNone) << "the first port took no device";
      // The refused choice does not stay in the combo: it falls back to the "nothing" entry, so
      // the Bind press below has no device to start.
      const Hwnd combo = GetDlgItem(dialog, kDeviceCombo);
      EXPECT_EQ(ComboGetItemText(combo, ComboGetCurSel(combo)), " -ei mit\xe4\xe4n-");
      Press(dialog, kBindDevice);
      EXPECT_EQ(Devices().slots[0].runFlag, 0);

      // With chooseFirst the Timy is first chosen on COM1 under chip's own path, and the path is
      // changed afterwards, so only Bind can move it to the new port. Without it, choosing the
      // device is already enough to add the port, which the checks below see before Bind is
      // pressed.
      if (chooseFirst) {
        UserSetText(edit, chip.path());
        Choose(dialog, "Alge, Timy");
      }
      UserSetText(edit, timy.path());
      if (!chooseFirst) Choose(dialog, "Alge, Timy");
      const Hwnd list = GetDlgItem(dialog, kPortList);
      if (!chooseFirst) {
        const std::string row = ListBoxGetText(list, ListBoxGetCurSel(list));
        // rfind with position 0 tests only the start of the text, so this means "begins with COM".
        // The number is then read from the fourth character on, and atoi stops at the first
        // non-digit: "COM2 * Alge, Timy" gives 2.
        ASSERT_EQ(row.rfind("COM", 0), 0u) << row;
        com = std::atoi(row.c_str() + 3);
        EXPECT_EQ(GetDlgItemText(dialog, kDeviceMessageLine), "Portti COM" + std::to_string(com) + " lis\xe4tty");
        EXPECT_EQ(GetDlgItemText(dialog, kDevicePathEdit), timy.path());
        EXPECT_EQ(ComboGetItemText(combo, ComboGetCurSel(combo)), "Alge, Timy");
        EXPECT_EQ(GetDlgItemText(dialog, kChannelColumnField), "8") << "the Timy's own defaults";
      }
      Press(dialog, kBindDevice);
      const std::string row = ListBoxGetText(list, ListBoxGetCurSel(list));
      com = std::atoi(row.c_str() + 3);
      EXPECT_EQ(row, "COM" + std::to_string(com) + " * Alge, Timy");
    });
    // com is still 0 if an ASSERT cut the step short. Stopping here avoids checking the entries of
    // a port that was never made.
    ASSERT_GE(com, 2);
    EXPECT_EQ(ProfileGetString("COM" + std::to_string(com), "Laite", "", Ini()), timy.path());
    EXPECT_EQ(ProfileGetString("Oletus", "COM" + std::to_string(com), "", Ini()), "144");
    // The fallback "none" comes back, so COM1 has no entry at all in Oletus, even in the run where
    // the Timy was first chosen on it.
    EXPECT_EQ(ProfileGetString("Oletus", "COM1", "none", Ini()), "none") << "the first port is not bound";
    timy.Send(" 0012 C1  12:34:56.7890 00\r");
    ASSERT_TRUE(WaitForTimes(1)) << "the line on the typed path is read";
    // The clock sends four decimals and the time keeps hundredths: .7890 becomes 78, cut and not
    // rounded to 79. The line is sent after the dialog has closed, so the device must go on
    // reading without it.
    EXPECT_EQ(times[0].time, T(12, 34, 56, 78));
  }
};

// COM2 is missing from the expected rows because its path does not exist. The star on COM3 tells
// only that the port is in use: the row still says that no device is on it.
TEST_F(ExternalDevicesTest, ListsExistingPortsAndMarksOnesHeldElsewhere) {
  PtyPair free, held;
  BindPath(1, free.path());
  BindPath(3, held.path());
  int error = 0;
  // The port is opened past the device code and before the dialog, so the listing meets a port
  // that is already taken. It stays open until the dialog has closed.
  const SerialHandle other = OpenSerialPort(held.path(), SerialLine{}, &error);
  ASSERT_NE(other, kNoSerial);
  RunDialog([&](Hwnd dialog) {
    EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"COM1 -ei mit\xe4\xe4n-", "COM3 *  -ei mit\xe4\xe4n-"}));
    EXPECT_EQ(ListBoxGetCurSel(GetDlgItem(dialog, kPortList)), 0);
    EXPECT_FALSE(Enabled(dialog, kBindDevice)) << "no device chosen yet";
    EXPECT_FALSE(Enabled(dialog, kReleaseDevice));
  });
  CloseSerialPort(other);
}

TEST_F(ExternalDevicesTest, NoPortsNoActions) {
  RunDialog([&](Hwnd dialog) {
    EXPECT_TRUE(Rows(dialog).empty());
    EXPECT_EQ(GetDlgItemText(dialog, kDeviceMessageLine), "Ei portteja, ei toimintaa..");
    // The message changes, so with an empty list the button still answers and asks for a port
    // instead of starting anything.
    Press(dialog, kBindDevice);
    EXPECT_EQ(GetDlgItemText(dialog, kDeviceMessageLine), "Valitse jokin listan porteista");
  });
}

TEST_F(ExternalDevicesTest, SeventhPortFindsNoSlot) {
  // The vector keeps all seven pseudo-terminals open until the dialog is done; one that closed
  // earlier would drop out of the listing and the limit would not be reached.
  std::vector<std::unique_ptr<PtyPair>> ptys;
  for (int n = 1; n <= 7; ++n) {
    ptys.push_back(std::make_unique<PtyPair>());
    BindPath(n, ptys.back()->path());
  }
  // The box comes up while the dialog is running, so its answer has to be queued first. The
  // seventh port is left out and the six before it stay listed.
  ScriptMessageBox("Porttien maksimim\xe4\xe4r\xe4 t\xe4ynn\xe4", "Virhe", IDOK);
  RunDialog([&](Hwnd dialog) { EXPECT_EQ(Rows(dialog).size(), 6u); });
}

TEST_F(ExternalDevicesTest, BindConfigureUseAndReleaseATimy) {
  PtyPair timy;
  BindPath(2, timy.path());
  // The one port is used without selecting its row.
  RunDialog([&](Hwnd dialog) {
    ListBoxSetCurSel(GetDlgItem(dialog, kPortList), -1);
    Choose(dialog, "Alge, Timy");
    // The selection is cleared a second time so that Bind, and not only the device choice, has to
    // find the single port without a selected row.
    ListBoxSetCurSel(GetDlgItem(dialog, kPortList), -1);
    EXPECT_EQ(GetDlgItemText(dialog, kChannelColumnField), "8");
    EXPECT_TRUE(Shown(dialog, kFilterField));
    EXPECT_TRUE(Enabled(dialog, kRunningTimeBox));
    EXPECT_FALSE(Enabled(dialog, kRtrBox));
    EXPECT_TRUE(Enabled(dialog, kBindDevice));
    UserSetText(GetDlgItem(dialog, kOffsetField), "60");
    UserSetText(GetDlgItem(dialog, kFilterField), "25");
    Press(dialog, kBibBox);
    Press(dialog, kBindDevice);
    // The star is the same mark as for a port held by someone else; here the holder is the device
    // just started. Release is now open, while Bind and the line settings stay shut as long as it
    // runs.
    EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"COM2 * Alge, Timy"}))
        << "the running device holds its port";
    EXPECT_TRUE(Enabled(dialog, kReleaseDevice));
    EXPECT_FALSE(Enabled(dialog, kBindDevice));
    EXPECT_FALSE(Enabled(dialog, kLineSettings));
    Press(dialog, kBindDevice);  // disabled for the operator: nothing happens
  });
  EXPECT_EQ(ProfileGetString("Oletus", "COM2", "", Ini()), "144");
  EXPECT_EQ(ProfileGetString("COM2", "Offset", "", Ini()), "60");
  EXPECT_EQ(ProfileGetString("COM2", "Filter", "", Ini()), "25");
  EXPECT_EQ(ProfileGetString("COM2", "Kanavasarake", "", Ini()), "8");
  EXPECT_EQ(ProfileGetString("COM2", "nronkuittaus", "", Ini()), "1");
  // parity and stop are row numbers of the line settings lists, not counts: stop=0 is one stop
  // bit, 1 is one and a half and 2 is two.
  EXPECT_EQ(ProfileGetString("COM2", "YHTEYS", "", Ini()), "baud=9600 parity=0 data=8 stop=0");

  timy.Send(" 0012 C1  12:34:56.7890 00\r");
  ASSERT_TRUE(WaitForTimes(1));
  // The offset of 60 is in minutes: 12:34:56.78 arrives as 13:34:56.78. The channel '1' comes from
  // C1 and the bib 12 from 0012.
  EXPECT_EQ(times[0], (PostedTime{MsgAddNumberTime, '1', 12, T(13, 34, 56, 78)}));

  // Releasing asks first; No leaves the device running.
  ScriptMessageBox("Laite pois k\xe4yt\xf6st\xe4", "Hyv\xe4ksytk\xf6", IDNO);
  // The dialog is opened anew for each answer, so the running device and its port have to be found
  // again from the state that outlives the dialog.
  RunDialog([&](Hwnd dialog) { Press(dialog, kReleaseDevice); });
  EXPECT_EQ(Devices().slots[0].runFlag, 1);
  ScriptMessageBox("Laite pois k\xe4yt\xf6st\xe4", "Hyv\xe4ksytk\xf6", IDYES);
  RunDialog([&](Hwnd dialog) {
    Press(dialog, kReleaseDevice);
    EXPECT_EQ(GetDlgItemText(dialog, kDeviceMessageLine), "Pys\xe4ytys tehty");
    EXPECT_EQ(Rows(dialog), (std::vector<std::string>{"COM2 -ei mit\xe4\xe4n-"}));
  });
  EXPECT_EQ(Devices().slots[0].runFlag, 0);
  // Releasing removes the entry, which is why the fallback text is returned.
  EXPECT_EQ(ProfileGetString("Oletus", "COM2", "gone", Ini()), "gone");
}

TEST_F(ExternalDevicesTest, AUsbAdapterByItsByIdNameGetsACom) {
  // A machine's device folder of its own: a USB adapter and its by-id name.
  PtyPair timy;
  const std::filesystem::path root = std::filesystem::path(Ini()).parent_path() / "dev";
  std::filesystem::create_directories(root / "serial" / "by-id");
  // The names form a chain: the by-id name leads to ttyUSB0, and that leads to the
  // pseudo-terminal. Opening either one reaches the same device.
  std::filesystem::create_symlink(timy.path(), root / "ttyUSB0");
  const std::string byId = (root / "serial" / "by-id" / "usb-Tikora_Test_Timy-if00-port0").string();
  std::filesystem::create_symlink(root / "ttyUSB0", byId);
  setenv("TIKORA_DEVICE_ROOT", root.c_str(), 1);
  // Numbers from 4 up are freed for the adapter. COM1 to COM3 keep their paths that lead nowhere,
  // so the adapter must get 4 or higher, as checked after the dialog.
  for (int n = 4; n <= 30; ++n) ProfileWriteString("COM" + std::to_string(n), "Laite", std::nullopt, Ini());
  int com = 0;
  RunDialog([&](Hwnd dialog) {
    const std::vector<std::string> rows = Rows(dialog);
    int row = -1;
    for (size_t i = 0; i < rows.size(); ++i)
      if (rows[i].find("(ttyUSB0 usb-Tikora_Test_Timy-if00-port0)") != std::string::npos) row = static_cast<int>(i);
    ASSERT_GE(row, 0) << ::testing::PrintToString(rows);
    ASSERT_EQ(rows[static_cast<size_t>(row)].rfind("COM", 0), 0u) << "the operator still chooses a COM port";
    com = std::atoi(rows[static_cast<size_t>(row)].c_str() + 3);
    UserSelectItem(GetDlgItem(dialog, kPortList), row);
    Choose(dialog, "Alge, Timy");
    Press(dialog, kBindDevice);
  });
  // Cleared before the ASSERT below, since a failure there leaves the test at once and the folder
  // would otherwise stay set for the tests that follow.
  unsetenv("TIKORA_DEVICE_ROOT");
  ASSERT_GE(com, 4);
  // The COM number is what Tikora.ini keeps; its device is the name that survives replugging.
  EXPECT_EQ(ProfileGetString("COM" + std::to_string(com), "Laite", "", Ini()), byId);
  EXPECT_EQ(ProfileGetString("Oletus", "COM" + std::to_string(com), "", Ini()), "144");
  timy.Send(" 0012 C1  12:34:56.7890 00\r");
  ASSERT_TRUE(WaitForTimes(1));
  EXPECT_EQ(times[0].time, T(12, 34, 56, 78));
}

TEST_F(ExternalDevicesTest, ADevicePathTypedOrPickedBecomesAPortOfItsOwn) {
  // The machine: a serial chip at ttyS0, a ttyS1 node without one, and a USB modem; the
  // device the operator has is on a pseudo-terminal, which no folder lists.
  PtyPair chip, modem, timy;
  const std::filesystem::path root = std::filesystem::path(Ini()).parent_path() / "dev";
  std::filesystem::create_directories(root);
  std::filesystem::create_symlink(chip.path(), root / "ttyS0");
  std::filesystem::create_symlink("/nonexistent/ttyS1", root / "ttyS1");
  std::filesystem::create_symlink(modem.path(), root / "ttyACM0");
  setenv("TIKORA_DEVICE_ROOT", root.c_str(), 1);
  for (int n = 4; n <= 30; ++n) ProfileWriteString("COM" + std::to_string(n), "Laite", std::nullopt, Ini());
  int com = 0;
  RunDialog([&](Hwnd dialog) {
    const Hwnd paths = GetDlgItem(dialog, kDevicePathCombo);
    std::vector<std::string> offered;
    for (int i = 0; i < ComboGetCount(paths); ++i) offered.push_back(ComboGetItemText(paths, i));
    // ttyS1 is left out because its link leads nowhere, and the order is fixed: ttyS0 comes before
    // ttyACM0.
    EXPECT_EQ(offered, (std::vector<std::string>{(root / "ttyS0").string(), (root / "ttyACM0").string()}));
    struct Typed {
      std::string path;
      std::string message;
    };
    // A path of spaces counts as empty and gets a message of its own, different from a path with
    // no port behind it.
    const Typed refused[] = {{"   ", "Anna laitteen polku"},
                             {"/nonexistent/ttyX", "Polussa /nonexistent/ttyX ei ole sarjaporttia"}};
    const Hwnd edit = GetDlgItem(dialog, kDevicePathEdit);
    for (const Typed& t : refused) {
      UserSetText(edit, t.path);
      Press(dialog, kAddPortPath);
      EXPECT_EQ(GetDlgItemText(dialog, kDeviceMessageLine), t.message);
    }
    // The chip and the modem may have rows already, so the added port is checked as one row more
    // than before, not as a fixed count.
    const size_t before = Rows(dialog).size();
    // The spaces around the path must be dropped: the field and Laite are later expected to hold
    // the bare path.
    UserSetText(edit, " " + timy.path() + " ");
    Press(dialog, kAddPortPath);
    const std::string said = GetDlgItemText(dialog, kDeviceMessageLine);
    ASSERT_EQ(said.rfind("Portti COM", 0), 0u) << said;
    // "Portti COM" is 10 characters, so the number starts at index 10.
    com = std::atoi(said.c_str() + 10);
    EXPECT_EQ(said, "Portti COM" + std::to_string(com) + " lis\xe4tty");
    EXPECT_EQ(Rows(dialog).size(), before + 1);
    const Hwnd list = GetDlgItem(dialog, kPortList);
    EXPECT_EQ(ListBoxGetText(list, ListBoxGetCurSel(list)), "COM" + std::to_string(com) + " -ei mit\xe4\xe4n-")
        << "the new port is the row in use";
    EXPECT_EQ(GetDlgItemText(dialog, kDevicePathEdit), timy.path());
    Choose(dialog, "Alge, Timy");
    Press(dialog, kBindDevice);
    // The same device once more, by its own name: it is that port.
    UserSetText(edit, timy.path());
    Press(dialog, kAddPortPath);
    EXPECT_EQ(GetDlgItemText(dialog, kDeviceMessageLine), "Polku on jo portilla COM" + std::to_string(com));
    EXPECT_EQ(Rows(dialog).size(), before + 1);
    // A machine's port picked from the list is the path to add.
    UserSelectItem(paths, 1);
    EXPECT_EQ(GetDlgItemText(dialog, kDevicePathEdit), (root / "ttyACM0").string());
  });
  unsetenv("TIKORA_DEVICE_ROOT");
  ASSERT_GE(com, 4);
  EXPECT_EQ(ProfileGetString("COM" + std::to_string(com), "Laite", "", Ini()), timy.path());
  EXPECT_EQ(ProfileGetString("Oletus", "COM" + std::to_string(com), "", Ini()), "144");
  // Adding the same path twice must not use up a second number, so the next COM has no Laite
  // entry.
  EXPECT_EQ(ProfileGetString("COM" + std::to_string(com + 1), "Laite", "none", Ini()), "none");
  timy.Send(" 0012 C1  12:34:56.7890 00\r");
  ASSERT_TRUE(WaitForTimes(1));
  EXPECT_EQ(times[0].time, T(12, 34, 56, 78));
}

// A path typed in "Laitteen polku" and then a device chosen, or bound, without "Lisää
// portti": the device goes on the typed path, never on the port selected before it (a
// serial chip here, listed first); a path with no port behind it is told and nothing is
// chosen or bound. Or the device is chosen on the first port, and the path typed after
// it and bound.
TEST_F(ExternalDevicesTest, ADeviceChosenAfterAPathTypedGoesOnThatPath) { BindOnATypedPath(false); }
TEST_F(ExternalDevicesTest, APathTypedAfterTheDeviceIsTheOneBound) { BindOnATypedPath(true); }

TEST_F(ExternalDevicesTest, ParametersShownPerDevice) {
  PtyPair port;
  BindPath(1, port.path());
  // columnEnabled counts only when column is true, as the state of a hidden field is not checked.
  struct Case {
    const char* device;
    bool column, columnEnabled, offset, limit, filter;
    int box;  // the enabled box, 0 none
    bool bibBoxes;
  };
  const Case cases[] = {
      {"DataClock-MX", true, false, true, true, true, 0, false},
      {"Regnly RTR", true, false, true, true, false, kRtrBox, true},
      {"Omega Powertime", true, true, true, true, true, kNetTimesBox, true},
      {"Alge, S3", false, false, true, true, false, 0, false},
      {"Emit 250", false, false, false, false, false, 0, true},
      {"ATU-X, ICcontrol", false, false, false, false, true, 0, false},
      {"KES, Biathlon", false, false, false, false, false, 0, false},
  };
  // All the devices are chosen in one dialog, so each choice has to undo what the one before it
  // showed or enabled. The filter field, for instance, goes on, off, on, off, off, on, off down
  // the table.
  RunDialog([&](Hwnd dialog) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.device);
      Choose(dialog, c.device);
      EXPECT_EQ(Shown(dialog, kChannelColumnField), c.column);
      if (c.column) {
        EXPECT_EQ(Enabled(dialog, kChannelColumnField), c.columnEnabled);
      }
      EXPECT_EQ(Shown(dialog, kOffsetField), c.offset);
      // A label has the id of its field plus 10000; the two must be shown and hidden together.
      EXPECT_EQ(Shown(dialog, kOffsetField + 10000), c.offset) << "the label goes with its field";
      EXPECT_EQ(Shown(dialog, kLimitField), c.limit);
      EXPECT_EQ(Shown(dialog, kFilterField), c.filter);
      // At most one of the three boxes is enabled for a device. A box value of 0 matches none of
      // their ids, so all three must then be disabled.
      for (int box : {kRunningTimeBox, kNetTimesBox, kRtrBox}) EXPECT_EQ(Enabled(dialog, box), box == c.box) << box;
      EXPECT_EQ(Enabled(dialog, kBibBox), c.bibBoxes);
    }
  });
}

TEST_F(ExternalDevicesTest, UncheckingBibsClearsImmediateAssignment) {
  PtyPair port;
  BindPath(1, port.path());
  bool assign = true;
  // The two hooks stand in for the program's own setting: the local variable is what the dialog
  // reads and what it writes back.
  DeviceHooks().assignBibTimes = [&] { return assign; };
  DeviceHooks().setAssignBibTimes = [&](bool on) { assign = on; };
  RunDialog([&](Hwnd dialog) {
    Choose(dialog, "Alge, Timy");
    EXPECT_EQ(IsDlgButtonChecked(dialog, kBibBox), 1);
    EXPECT_EQ(IsDlgButtonChecked(dialog, kAutoAssignBox), 1);
    Press(dialog, kBibBox);
    EXPECT_FALSE(Enabled(dialog, kAutoAssignBox));
    // No device is bound here, so the controls are read by a direct call while the dialog is still
    // open.
    ReadDeviceParams(dialog);
  });
  EXPECT_FALSE(assign);
  EXPECT_EQ(PortSettings().bibMode, 0);
}

// Two conditions are tested in turn: first that a device is running at all, then that the running
// one has a monitor.
TEST_F(ExternalDevicesTest, MonitorNeedsARunningDeviceThatHasOne) {
  PtyPair port;
  BindPath(1, port.path());
  RunDialog([&](Hwnd dialog) {
    Press(dialog, kDeviceMonitor);
    EXPECT_EQ(GetDlgItemText(dialog, kDeviceMessageLine), "Laitteen tulee olla k\xe4ynniss\xe4");
    Choose(dialog, "ELTRIP-C2");
    Press(dialog, kBindDevice);
    Press(dialog, kDeviceMonitor);
    EXPECT_EQ(GetDlgItemText(dialog, kDeviceMessageLine), "Monitori ei toimi t\xe4ll\xe4 laitteella");
  });
}

TEST_F(ExternalDevicesTest, LineSettingsRefuseOneAndAHalfStopBits) {
  PtyPair port;
  BindPath(1, port.path());
  // One press of the line settings button uses both scripts in the order they were queued: the
  // first choice is refused with the message box, and the settings come up again for the second.
  ScriptDialog("SARJA_ASETUKSET", [](Hwnd dialog) {
    UserSelectItem(GetDlgItem(dialog, kStopBitsCombo), 1);
    UserClick(GetDlgItem(dialog, IDOK));
  });
  ScriptMessageBox("1,5 stop-bitti\xe4 ei ole mahdollista, valitse 1 tai 2", "Stop-bitit", IDOK);
  ScriptDialog("SARJA_ASETUKSET", [](Hwnd dialog) {
    UserSelectItem(GetDlgItem(dialog, kBaudCombo), 3);  // 2400
    UserSelectItem(GetDlgItem(dialog, kDataBitsCombo), 2);  // 7
    UserSelectItem(GetDlgItem(dialog, kParityCombo), 2);  // even
    UserSelectItem(GetDlgItem(dialog, kStopBitsCombo), 2);  // two
    UserClick(GetDlgItem(dialog, IDOK));
  });
  RunDialog([&](Hwnd dialog) {
    Choose(dialog, "Alge, S3");
    Press(dialog, kLineSettings);
  });
  // Baud and data bits are stored as real values, 2400 and 7, while parity and stop bits are
  // stored as the selected row numbers.
  const SerialLine& line = PortSettings().line;
  EXPECT_EQ(line.baud, 2400u);
  EXPECT_EQ(line.dataBits, 7);
  EXPECT_EQ(line.parity, 2);
  EXPECT_EQ(line.stopBits, 2);
}

TEST_F(ExternalDevicesTest, DeviceParamsDialogForAServerDevice) {
  PortSettings().offset = 5;
  ScriptDialog("KELLOLAITE_PARAMETRIT", [](Hwnd dialog) {
    EXPECT_EQ(GetDlgItemText(dialog, kOffsetField), "5");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, kNetTimesBox)));
    // The defaults are fetched before the offset is typed and the box ticked, so they cannot
    // overwrite what the operator enters. OK then returns 1 and stores the values; Cancel returns
    // 0, as the next test shows.
    UserClick(GetDlgItem(dialog, kDeviceDefaults));
    EXPECT_EQ(GetDlgItemText(dialog, kChannelColumnField), "18");
    UserSetText(GetDlgItem(dialog, kOffsetField), "-30");
    UserClick(GetDlgItem(dialog, kNetTimesBox));
    UserClick(GetDlgItem(dialog, IDOK));
  });
  EXPECT_EQ(EditDeviceParams(main_, kDevicePowertime), 1);
  EXPECT_EQ(PortSettings().offset, -30);
  EXPECT_TRUE(PortSettings().netTimes);
}

// The network page's "Tarkista asetukset" opens the parameters 4 pixels right of the page,
// at its top, and kept on the screen when there is no room beside it.
TEST_F(ExternalDevicesTest, DeviceParamsDialogOpensBesideItsOwner) {
  const int screenWidth = GetScreenSize().cx;
  // The first owner ends at 440, so the dialog opens at 444. The second ends 20 pixels from the
  // screen edge; four more would leave only 16, so the dialog is moved left until its right side
  // meets the edge.
  const struct Case {
    Rect owner;
    bool roomBeside;
  } cases[] = {{Rect{40, 60, 440, 360}, true}, {Rect{screenWidth - 320, 120, screenWidth - 20, 400}, false}};
  for (const Case& c : cases) {
    MoveWindow(main_, c.owner);
    Rect shown{};
    ScriptDialog("KELLOLAITE_PARAMETRIT", [&](Hwnd dialog) {
      shown = GetWindowRect(dialog);
      UserClick(GetDlgItem(dialog, IDCANCEL));
    });
    EXPECT_EQ(NetDeviceControl().editParams(main_, kDevicePowertime), 0);
    // The rectangle starts as zeros, so a positive width proves that the script really ran and
    // measured the dialog.
    ASSERT_GT(shown.Width(), 0);
    EXPECT_EQ(shown.top, c.owner.top);
    EXPECT_EQ(shown.left, c.roomBeside ? c.owner.right + 4 : screenWidth - shown.Width()) << c.owner.left;
  }
}

TEST(DevicesCommandTest, CommandsNotServedYetSaySo) {
  EXPECT_EQ(DevicesCommand(0, 40999, 40999, 0), kCommandNotServed) << "a command the room does not know";
}

}  // namespace
}  // namespace tikora::testing

namespace tikora::testing {
namespace {

TEST_F(ExternalDevicesTest, ClearingTagsOfEveryClass) {
  // Asked first with "Ei" the default, then the class choice: only both Yes and OK clear.
  const struct Case {
    int answer;
    bool chooseClass;
    bool cleared;
  } cases[] = {{IDNO, false, false}, {IDYES, false, false}, {IDYES, true, true}};
  for (const Case& c : cases) {
    // Competitors and classes are built again for each case, so a clearing in one cannot be
    // mistaken for a result of the next.
    Event().Reset();
    const int a = CreateClass(0, "H21", 0);
    const int b = CreateClass(0, "D21", 0);
    const int first = AddCompetitor(a, 1, "Yksi", false);
    const int second = AddCompetitor(b, 2, "Kaksi", false);
    // One competitor has its tag in tag and the other in tag2, each in a different class, so the
    // clearing has to cover both fields and both classes.
    PackTagId(CompetitorAt(first).tag.data(), "1234", 8);
    PackTagId(CompetitorAt(second).tag2.data(), "5678", 8);
    const TagId tag = CompetitorAt(first).tag;
    // The record of shown boxes keeps growing over the cases, so the count before the command is
    // needed to see that exactly one more came up.
    const size_t shown = ShownMessageBoxes().size();
    ScriptMessageBox("Tyhjennet\xe4\xe4nk\xf6 kaikkien sarjojen kaikki tunnisteet?", "Varmistus", c.answer);
    // The class dialog is scripted only after a Yes, because a No ends the command before any
    // class is asked for.
    if (c.answer == IDYES) {
      ScriptDialog("SARJA_VALINTA", [&](Hwnd d) {
        // Only the second class is picked, yet the first competitor's tag in the other class is
        // expected to go too: the choice confirms the command but does not limit it.
        if (c.chooseClass) UserSelectItem(GetDlgItem(d, 201), b);
        UserClick(GetDlgItem(d, c.chooseClass ? IDOK : IDCANCEL));
      });
    }
    EXPECT_EQ(DevicesCommand(main_, 40258, 40258, 0), 0);
    ASSERT_EQ(ShownMessageBoxes().size(), shown + 1);
    EXPECT_TRUE(ShownMessageBoxes().back().type & MB_DEFBUTTON2) << "\"Ei\" is the default";
    EXPECT_EQ(CompetitorAt(first).tag == TagId{}, c.cleared) << c.answer << c.chooseClass;
    EXPECT_EQ(CompetitorAt(second).tag2 == TagId{}, c.cleared);
    if (!c.cleared) EXPECT_EQ(CompetitorAt(first).tag, tag);
  }
  Event().Reset();
}

}  // namespace
}  // namespace tikora::testing
