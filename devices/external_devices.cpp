/*
 * Runs three dialogs in which the operator ties devices to serial ports, edits a device's
 * parameters and sets the speed and format of a line. The port list leads: each row carries its
 * COM number and slot index in the item data, and the handlers go from the row in use to the slot
 * in Devices(). Parameter values pass through the one shared PortSettings(): Refresh fills it and
 * shows it, and ReadDeviceParams collects the controls back into it before StartDevice is called.
 * Relisting the ports rebuilds the rows, so a row number taken earlier may then mean another port,
 * while the COM number still holds.
 */
#include "devices/external_devices.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "services/device_messages.h"
#include "services/window_placement.h"
#include "devices/port_settings.h"
#include "devices/port_slots.h"
#include "platform/codepage.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"

namespace tikora {

using namespace platform;

namespace {

// The list looks at COM1 up to and including this number.
constexpr int kHighestPort = 30;
constexpr int kRefreshRow = 2076;  // internal: refresh the row in lParam
// Labels of the parameter fields hide with their field.
constexpr int kLabelOffset = 10000;

// The label's id is its field's id plus the offset, which lets ShowField hide and show the two
// together.
ControlTemplate FieldLabel(int field, const char* text, int y) {
  return Label(field + kLabelOffset, text, 144, y + 2, 190, 9);
}

// Both dialogs with parameters use these same ids, so ShowDeviceParams and ReadDeviceParams work
// on either. The block takes 124 units from y: in the main dialog it runs from 32 to 156, above
// the buttons at 168, and in the small one from 6 to 130, above the buttons at 150. A new row
// needs room in both.
void AddParamControls(DialogTemplate& t, int y) {
  t.controls.push_back(FieldLabel(kChannelColumnField, "Aikakanavan tunnus on sarakkeella", y));
  t.controls.push_back(EditBox(kChannelColumnField, 338, y, 36, 12));
  t.controls.push_back(FieldLabel(kOffsetField, "Kellon aikaero norm. aikaan (min), offset", y + 16));
  t.controls.push_back(EditBox(kOffsetField, 338, y + 16, 36, 12));
  // Letters outside ASCII are code page 1252 bytes written as hex escapes. An escape takes in
  // every hex digit after it, so a text where a letter from a to f follows one has to be split
  // into two literals.
  t.controls.push_back(FieldLabel(kLimitField, "Hyv\xe4ksytty aikaero PC:n aikaan (sekunteina)", y + 32));
  t.controls.push_back(EditBox(kLimitField, 338, y + 32, 36, 12));
  t.controls.push_back(FieldLabel(kFilterField, "Tupla-aikojen suodatus (t\xe4ysin\xe4 sadasosina)", y + 48));
  t.controls.push_back(EditBox(kFilterField, 338, y + 48, 36, 12));
  const int boxes = y + 66;
  t.controls.push_back(CheckBox(kRunningTimeBox, "N\xe4ytet\xe4\xe4nk\xf6 juoksevaa aikaa", 144, boxes, 230, 10));
  t.controls.push_back(CheckBox(kNetTimesBox, "K\xe4sitell\xe4\xe4nk\xf6 vain nettoajat", 144, boxes + 12, 230, 10));
  t.controls.push_back(CheckBox(kRtrBox, "Regnlyn kello on RTR-2", 144, boxes + 24, 230, 10));
  t.controls.push_back(CheckBox(kBibBox, "Kellolta saadaan numero", 144, boxes + 36, 230, 10));
  t.controls.push_back(CheckBox(kAutoAssignBox, "Autom. F1-kuittaus", 156, boxes + 48, 218, 10));
}

DialogTemplate MakeExternalDevicesTemplate() {
  DialogTemplate t;
  t.name = "SARJA_PORTTI";
  t.caption = "Ulkoiset laitteet";
  t.cx = 380;
  t.cy = 272;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  // The assignment replaces the whole vector, so it has to come before the parameter controls and
  // the remaining ones are appended.
  t.controls = {
      Label(-1, "Sarjaportit ja niiden laitteet", 6, 4, 130, 9),
      ListBox(kPortList, 6, 14, 130, 112, LBS_NOTIFY | WS_VSCROLL | WS_BORDER),
      Label(-1, "Laite", 144, 4, 100, 9),
      ComboBox(kDeviceCombo, 144, 14, 230, 12),
  };
  AddParamControls(t, 32);
  const std::vector<ControlTemplate> rest = {
      Button(kBindDevice, "&Kiinnit\xe4 yhteys", 6, 132, 130, 14),
      Button(kReleaseDevice, "&Vapauta kytkent\xe4", 6, 150, 130, 14),
      Button(kDeviceMonitor, "&Monitori p\xe4\xe4lle/pois", 6, 168, 130, 14),
      Button(kLineSettings, "&Nopeuden, pariteetin, data- ja stopbittien asetukset", 144, 168, 230, 14),
      Button(kDeviceDefaults, "Palauta laitteen oletusarvot", 144, 186, 230, 14),
      Label(-1, "Laitteen polku (kirjoita, esim. /dev/pts/3, tai valitse koneen porteista)", 6, 206, 368, 9),
      EditBox(kDevicePathEdit, 6, 216, 230, 12),
      Button(kAddPortPath, "&Lis\xe4\xe4 portti", 242, 215, 70, 14),
      ComboBox(kDevicePathCombo, 6, 232, 230, 12),
      Label(kDeviceMessageLine, "", 6, 256, 300, 9),
      DefaultButton(IDOK, "&Poistu", 318, 252, 56, 14),
  };
  t.controls.insert(t.controls.end(), rest.begin(), rest.end());
  return t;
}

DialogTemplate MakeDeviceParamsTemplate() {
  DialogTemplate t;
  t.name = "KELLOLAITE_PARAMETRIT";
  t.caption = "Laitteen parametrit";
  t.cx = 240;
  t.cy = 172;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  AddParamControls(t, 6);
  // The shared rows stand at x 144; here they start at the left edge.
  for (ControlTemplate& c : t.controls) c.x -= 138;
  // Appended after the shift, because these x values already count from the left edge; shifted as
  // well they would turn negative. The shift takes a label from 144 to 6 and an edit box from 338
  // to 200, where it ends at 236 in a dialog 240 wide.
  const std::vector<ControlTemplate> rest = {
      DefaultButton(IDOK, "&Hyv\xe4ksy ja poistu", 6, 150, 80, 14),
      Button(IDCANCEL, "&Poistu", 92, 150, 56, 14),
      Button(kDeviceDefaults, "&Alkutilanne", 154, 150, 80, 14),
  };
  t.controls.insert(t.controls.end(), rest.begin(), rest.end());
  return t;
}

DialogTemplate MakeLineSettingsTemplate() {
  DialogTemplate t;
  t.name = "SARJA_ASETUKSET";
  t.caption = "Sarjaportin asetukset";
  t.cx = 170;
  t.cy = 100;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  t.controls = {
      Label(-1, "Bittej\xe4 sekunnissa", 6, 8, 80, 9),
      ComboBox(kBaudCombo, 90, 6, 74, 12),
      Label(-1, "Databitit", 6, 26, 80, 9),
      ComboBox(kDataBitsCombo, 90, 24, 74, 12),
      Label(-1, "Pariteetti", 6, 44, 80, 9),
      ComboBox(kParityCombo, 90, 42, 74, 12),
      Label(-1, "Stop-bitit", 6, 62, 80, 9),
      ComboBox(kStopBitsCombo, 90, 60, 74, 12),
      DefaultButton(IDOK, "OK", 50, 80, 54, 14),
      Button(IDCANCEL, "Peruuta", 110, 80, 54, 14),
  };
  return t;
}

// The text stays on the line until the next message replaces it.
void Message(Hwnd dialog, const char* text) { SetDlgItemText(dialog, kDeviceMessageLine, text); }

// The index is not checked: a -1 from SlotOfPort has to be caught before the call, as the cast
// would make it a huge index. The reference is to the shared slot itself, so a write through it
// takes effect at once.
PortSlot& SlotOf(int index) { return Devices().slots[static_cast<size_t>(index)]; }

// ---- the parameter table ----

enum class Field { Hidden, Shown, Edit, ShownKeep };

// What a device code shows in the parameter block. Hidden removes the field with its label, Shown
// greys it, Edit opens it for typing, and ShownKeep shows it but leaves it enabled or greyed as
// the device before left it. The codes member only refers to its array, which lives as long as the
// constants below.
struct ParamRow {
  std::initializer_list<int> codes;
  Field column, offset, limit, filter;
  int box;        // the one check box that is enabled, 0 none
  bool bibBoxes;
};

// The first row that lists the code decides, so a code belongs in one row. Code 134, for example,
// gets a greyed column, editable offset and limit, no filter, and both the RTR box and the number
// boxes enabled. Code 147 has no row and falls to kOtherDevice, which shows no field and enables
// no box.
const ParamRow kParamRows[] = {
    {{130, 131, 132, 136, 137, 142, 148, 149}, Field::Hidden, Field::Hidden, Field::Hidden, Field::Hidden, 0, false},
    {{133}, Field::Shown, Field::Edit, Field::Edit, Field::Edit, 0, false},
    {{134}, Field::Shown, Field::Edit, Field::Edit, Field::Hidden, kRtrBox, true},
    {{135, 138}, Field::Edit, Field::Edit, Field::Edit, Field::Hidden, 0, false},
    {{139}, Field::Edit, Field::Edit, Field::Edit, Field::Edit, kNetTimesBox, true},
    {{140}, Field::Hidden, Field::Edit, Field::Edit, Field::Hidden, 0, false},
    {{141}, Field::Hidden, Field::Hidden, Field::Hidden, Field::Hidden, 0, true},
    {{143}, Field::Hidden, Field::Edit, Field::Edit, Field::Hidden, 0, true},
    {{144}, Field::Edit, Field::Edit, Field::Edit, Field::Edit, kRunningTimeBox, true},
    {{145}, Field::ShownKeep, Field::Edit, Field::Edit, Field::Hidden, 0, false},
    {{146}, Field::Hidden, Field::Edit, Field::Edit, Field::Edit, 0, false},
    {{150}, Field::Hidden, Field::Hidden, Field::Hidden, Field::Edit, 0, false},
};

const ParamRow kOtherDevice = {{}, Field::Hidden, Field::Hidden, Field::Hidden, Field::Hidden, 0, false};

const ParamRow& ParamRowOf(int code) {
  for (const ParamRow& row : kParamRows)
    for (int c : row.codes)
      if (c == code) return row;
  return kOtherDevice;
}

// The value is written just to a visible field. A hidden one keeps its old text, which does not
// come back into the settings because ReadDeviceParams passes over hidden fields.
void ShowField(Hwnd dialog, int id, Field how, int value) {
  const bool visible = how != Field::Hidden;
  ShowDlgItem(dialog, id, visible);
  ShowDlgItem(dialog, id + kLabelOffset, visible);
  if (how == Field::Edit) EnableDlgItem(dialog, id, true);
  if (how == Field::Shown) EnableDlgItem(dialog, id, false);
  if (visible) SetDlgItemInt(dialog, id, value, true);
}

// Asks the control and not the table, so the reader needs no device code. A greyed field counts as
// shown, and its value is read back too.
bool FieldShown(Hwnd dialog, int id) {
  const Hwnd field = GetDlgItem(dialog, id);
  return field && IsWindowVisible(field);
}

// The check mark alone is not enough: ShowDeviceParams sets the marks from the settings for every
// device and then greys the boxes that do not apply, so a greyed box may still be checked.
bool BoxTaken(Hwnd dialog, int id) {
  const Hwnd box = GetDlgItem(dialog, id);
  return box && IsWindowEnabled(box) && IsDlgButtonChecked(dialog, id) != 0;
}

// ---- the port list ----

std::string PortName(int n) {
  // Windows opens ports above COM9 by the device prefix, so the names are COM9 but \\.\COM10.
  char name[24];
  if (n <= 9)
    std::snprintf(name, sizeof name, "COM%d", n);
  else
    std::snprintf(name, sizeof name, "\\\\.\\COM%d", n);
  return name;
}

// Held means that the port exists but cannot be had now: somebody else has it, access is denied,
// or its own device runs. ListCommPorts marks it with " * ", and marks a missing port with "!!" if
// it still has a slot.
enum class PortPresence { Missing, Free, Held };

// Whether the port's device is there, opened exclusively and closed again at once.
PortPresence ProbePort(int n) {
  int error = 0;
  const SerialHandle h = OpenSerialPort(ComPortPath(n), SerialLine{}, &error);
  if (h != kNoSerial) {
    CloseSerialPort(h);
    return PortPresence::Free;
  }
  // Busy or forbidden still proves that something is there, so the port stays in the list.
  if (error == EBUSY || error == EACCES || error == EPERM) return PortPresence::Held;
  // No such file, no device behind the node (a ttyS without a chip), not a terminal.
  return PortPresence::Missing;
}

// A port whose device runs is its device's, also while its thread is still opening it
// or waiting for a lost line to come back: a look by opening it then would take the
// line from under the thread, which would end unbound. Only whether the device node is
// there is looked at.
PortPresence PresenceOfRunning(int n) {
  // The overload with an error code does not throw; a look that fails gives false and the port
  // counts as missing.
  std::error_code error;
  return std::filesystem::exists(ComPortPath(n), error) ? PortPresence::Held : PortPresence::Missing;
}

// A slot with COM number 0 is free, so n must be at least 1; asking for 0 would find a free slot
// instead of -1.
int SlotOfPort(int n) {
  for (int i = 0; i < kPortSlotCount; ++i)
    if (SlotOf(i).comNumber == n) return i;
  return -1;
}

// A code below 1 means that no device is chosen, and is named as kDeviceNone. The name is UTF-8
// and has to be converted before it goes on the screen.
std::string BoundName(int code) {
  std::string name;
  GetDeviceName(code < 1 ? static_cast<int>(kDeviceNone) : code, &name);
  return name;
}

// The row the action works on: the selected one, or the only one; -1 after telling.
int RowInUse(Hwnd dialog) {
  const Hwnd list = GetDlgItem(dialog, kPortList);
  int row = ListBoxGetCurSel(list);
  // The lone row is also selected in the list, so that later code which reads the selection finds
  // the same row.
  if (row < 0 && ListBoxGetCount(list) == 1) {
    row = 0;
    ListBoxSetCurSel(list, 0);
  }
  if (row < 0) Message(dialog, "Valitse jokin listan porteista");
  return row;
}

// The item data packs the COM number in the low word and the slot index in the high word: COM3 in
// slot 1 is 0x00010003. The row must be a real one, as neither function checks it.
int RowCom(Hwnd dialog, int row) { return static_cast<int>(LowWord(ListBoxGetItemData(GetDlgItem(dialog, kPortList), row))); }
int RowSlot(Hwnd dialog, int row) { return static_cast<int>(HighWord(ListBoxGetItemData(GetDlgItem(dialog, kPortList), row))); }

// The code comes from the item data, because the row's place in the combo says nothing of the
// code. No selection counts as no device.
int ChosenCode(Hwnd dialog) {
  const Hwnd combo = GetDlgItem(dialog, kDeviceCombo);
  const int row = ComboGetCurSel(combo);
  return row < 0 ? static_cast<int>(kDeviceNone) : static_cast<int>(ComboGetItemData(combo, row));
}

// Brings the device combo, path, buttons and parameters into line with the row. For a port whose
// device is not running this puts defaults in place of values typed but not yet bound. A row
// outside the list, such as the -1 of an empty list, changes nothing.
void Refresh(Hwnd dialog, int row) {
  if (row < 0 || row >= ListBoxGetCount(GetDlgItem(dialog, kPortList))) return;
  PortSlot& slot = SlotOf(RowSlot(dialog, row));
  const int code = slot.deviceCode < 1 ? static_cast<int>(kDeviceNone) : static_cast<int>(slot.deviceCode);
  FillDeviceCombo(GetDlgItem(dialog, kDeviceCombo), code);
  SetDlgItemText(dialog, kDevicePathEdit, ComPortPath(RowCom(dialog, row)));
  // While the device runs it owns the line, and both the line settings and the defaults would open
  // the port; so just the release is offered and the device must be stopped first.
  const bool running = slot.runFlag == 1;
  EnableDlgItem(dialog, kReleaseDevice, running);
  EnableDlgItem(dialog, kLineSettings, !running);
  EnableDlgItem(dialog, kDeviceDefaults, !running);
  if (running) {
    EnableDlgItem(dialog, kBindDevice, false);
    // PortSettings() has to hold this port's values before ShowDeviceParams below displays them.
    LoadPortSettings(slot.comNumber);
  } else {
    EnableDlgItem(dialog, kBindDevice, code != kDeviceNone);
    if (code != kDeviceNone) {
      // A device chosen afresh starts from its own defaults, not another port's values.
      PortSettingsState& s = PortSettings();
      // The three numbers are cleared before SetDeviceDefaults, so that whatever it sets for the
      // code stands.
      SetDefaultLineSettings(code, &s.line);
      s.offset = 0;
      s.limit = 0;
      s.filter = 0;
      SetDeviceDefaults(code);
    }
  }
  ShowDeviceParams(dialog, code);
}

// Takes the COM number and not a row, since ports may have come or gone and moved the rows. If the
// number is no longer listed, the first row is selected and shown.
void RelistAndRefresh(Hwnd dialog, int com) {
  ListCommPorts(dialog, kPortList, com);
  Refresh(dialog, ListBoxGetCurSel(GetDlgItem(dialog, kPortList)));
}

// Strips spaces at both ends; a field of spaces alone gives an empty path. With two spaces before
// /dev/pts/3 and one after, the first kept character is at 2 and the last at 11, which makes 10
// characters.
std::string TypedPath(Hwnd dialog) {
  const std::string path = GetDlgItemText(dialog, kDevicePathEdit);
  const size_t first = path.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : path.substr(first, path.find_last_not_of(' ') - first + 1);
}

// The typed or picked path as a COM port of its own, listed and selected. A path already
// some port's is that port; a path with no device behind it is refused. The port's
// number, 0 after telling why there is none.
int AddPortPath(Hwnd dialog) {
  const std::string path = TypedPath(dialog);
  if (path.empty()) {
    Message(dialog, "Anna laitteen polku");
    return 0;
  }
  char text[160];
  // Settled before anything is opened, so a path whose device is running is not taken from under
  // it.
  if (const int known = ComNumberOfPath(path); known > 0) {
    RelistAndRefresh(dialog, known);
    std::snprintf(text, sizeof text, "Polku on jo portilla COM%d", known);
    Message(dialog, text);
    return known;
  }
  int error = 0;
  const SerialHandle h = OpenSerialPort(path, SerialLine{}, &error);
  if (h != kNoSerial) {
    // The trial open just shows that a port is there. A busy or forbidden one passes as well,
    // because the device exists; other errors refuse the path.
    CloseSerialPort(h);
  } else if (error != EBUSY && error != EACCES && error != EPERM) {
    // The path is cut to 100 characters: with the 28 of the sentence that makes 128, which fits
    // the 160 bytes and keeps the end of the message.
    std::snprintf(text, sizeof text, "Polussa %s ei ole sarjaporttia", path.substr(0, 100).c_str());
    Message(dialog, text);
    return 0;
  }
  const int com = AddComPortPath(path);
  if (com == 0) {
    Message(dialog, "Vapaita porttinumeroita ei ole");
    return 0;
  }
  RelistAndRefresh(dialog, com);
  std::snprintf(text, sizeof text, "Portti COM%d lis\xe4tty", com);
  Message(dialog, text);
  return com;
}

// The row a device is chosen or bound on. The field "Laitteen polku" shows the row's own
// path; a path the operator typed or picked there instead is the port he means, so it
// becomes the row in use (added as a port when new) rather than the row selected before.
// A free port made so takes the device `code` with its defaults. -1 after telling, when
// that path is no port or no row is chosen.
int RowForDevice(Hwnd dialog, int code) {
  const std::string path = TypedPath(dialog);
  const Hwnd list = GetDlgItem(dialog, kPortList);
  const int selected = ListBoxGetCurSel(list);
  // The COM number whose path the field should be showing: that of the selected row, else of the
  // lone row, else 0 for none.
  const int shown = selected >= 0 ? RowCom(dialog, selected) : ListBoxGetCount(list) == 1 ? RowCom(dialog, 0) : 0;
  // An empty field or the row's own path means that the operator did not name another port. If
  // COM3 is selected and the field holds COM3's path, COM3 is used; any other path goes through
  // AddPortPath, which selects its row.
  if (path.empty() || (shown > 0 && ComNumberOfPath(path) == shown)) return RowInUse(dialog);
  if (AddPortPath(dialog) == 0) return -1;
  const int row = ListBoxGetCurSel(list);
  if (row < 0) return -1;
  PortSlot& slot = SlotOf(RowSlot(dialog, row));
  // A running port keeps its device and the caller tells the operator. On a free one the code is
  // stored before Refresh, which then shows that device's fields and defaults; Bind would
  // otherwise read back the fields of the port shown before.
  if (slot.runFlag != 1) {
    slot.deviceCode = code;
    slot.state = -1;
    slot.keptCode = 0;
    Refresh(dialog, row);
  }
  return row;
}

void ChooseDevice(Hwnd dialog) {
  // The choice is read first: making the typed path's row refills the list.
  const int code = ChosenCode(dialog);
  const int row = RowForDevice(dialog, code);
  if (row < 0) {
    // Nothing was chosen for any port: the list shows the selected port's device again.
    const int selected = ListBoxGetCurSel(GetDlgItem(dialog, kPortList));
    // The slot's code is loaded once, so the test and the value used come from the same reading.
    const int kept = selected < 0 ? 0 : SlotOf(RowSlot(dialog, selected)).deviceCode.load();
    FillDeviceCombo(GetDlgItem(dialog, kDeviceCombo), kept < 1 ? static_cast<int>(kDeviceNone) : kept);
    return;
  }
  PortSlot& slot = SlotOf(RowSlot(dialog, row));
  if (slot.runFlag == 1) {
    Message(dialog, "Vanha laite on aktiivinen");
  } else {
    slot.deviceCode = code;
    slot.state = -1;
    slot.keptCode = 0;
  }
  // Needed after a refusal too: the combo then returns to the device that is running.
  Refresh(dialog, row);
}

void Bind(Hwnd dialog) {
  // Read before RowForDevice, which may relist the ports and refill the device combo.
  const int code = ChosenCode(dialog);
  const int row = RowForDevice(dialog, code);
  if (row < 0) return;
  const int index = RowSlot(dialog, row);
  PortSlot& slot = SlotOf(index);
  if (slot.runFlag == 1) {
    Message(dialog, "Portissa on jo laite k\xe4ynniss\xe4");
    return;
  }
  // The typed parameters have to be in PortSettings() before the device starts. RowForDevice comes
  // earlier, because its Refresh may put defaults into the fields.
  ReadDeviceParams(dialog);
  const int com = RowCom(dialog, row);
  // With no device chosen nothing is started, but the list is still rebuilt. A result other than 0
  // from StartDevice is a failed start.
  if (code != kDeviceNone) {
    slot.keptCode = 0;
    if (StartDevice(code, index, com) != 0)
      MessageBox(dialog, "Pieleen meni k\xe4ynnistys", "S\xe4ie", MB_OK);
  }
  RelistAndRefresh(dialog, com);
}

void Release(Hwnd dialog) {
  const int row = RowInUse(dialog);
  if (row < 0) return;
  const int index = RowSlot(dialog, row);
  // The question is put just when a device runs, and the answer No leaves it running.
  if (SlotOf(index).runFlag == 1 &&
      MessageBox(dialog, "Laite pois k\xe4yt\xf6st\xe4", "Hyv\xe4ksytk\xf6", MB_YESNO) == IDNO)
    return;
  StopDevice(index);
  SlotOf(index).keptCode = 0;
  Message(dialog, "Pys\xe4ytys tehty");
  // The COM number is taken from the old row before the list is emptied.
  RelistAndRefresh(dialog, RowCom(dialog, row));
}

// Opens the port of the row for a settings change; kNoSerial after the error box.
SerialHandle OpenForSettings(Hwnd dialog, int com, const SerialLine& line) {
  int error = 0;
  const SerialHandle h = OpenSerialPort(ComPortPath(com), line, &error);
  if (h == kNoSerial) ShowErrorCode(dialog, "CreateFile", error);
  return h;
}

// Takes the selected row as it is; unlike RowInUse it does not pick a lone row by itself.
void RestoreDefaults(Hwnd dialog) {
  const int row = ListBoxGetCurSel(GetDlgItem(dialog, kPortList));
  if (row < 0) {
    Message(dialog, "Valitse jokin listan porteista");
    return;
  }
  const int com = RowCom(dialog, row);
  const int code = ChosenCode(dialog);
  // The controls are read first, so a value that the default calls below leave alone is the one on
  // the dialog.
  ReadDeviceParams(dialog);
  PortSettingsState& s = PortSettings();
  SetDefaultLineSettings(code, &s.line);
  SetDeviceDefaults(code);
  // Opening the port sets its line; the parameters are shown whatever the port says.
  const SerialHandle h = OpenForSettings(dialog, com, s.line);
  if (h != kNoSerial) CloseSerialPort(h);
  ShowDeviceParams(dialog, code);
}

void ChangeLineSettings(Hwnd dialog) {
  const int row = RowInUse(dialog);
  if (row < 0) return;
  const int com = RowCom(dialog, row);
  PortSettingsState& s = PortSettings();
  SerialHandle h = OpenForSettings(dialog, com, s.line);
  if (h == kNoSerial) return;
  // Works on a copy, so a cancelled dialog or a refused setting leaves the kept line as it was.
  // The copy is overwritten with what the open port reports, and the operator edits the values in
  // force.
  SerialLine line = s.line;
  ReadSerialLine(h, &line);
  // Closed before the dialog opens: the port is not held while the operator thinks, and the second
  // open below needs it free.
  CloseSerialPort(h);
  if (!EditLineSettings(dialog, &line)) return;
  int error = 0;
  // The new values are tried on the port itself, and are kept just when it opens with them.
  h = OpenSerialPort(ComPortPath(com), line, &error);
  if (h == kNoSerial) {
    ShowErrorCode(dialog, "SetCommState", error);
    return;
  }
  CloseSerialPort(h);
  s.line = line;  // kept for the next bind
}

// Filled when the dialog opens and not again, so an adapter plugged in later appears here the next
// time.
void FillPathCombo(Hwnd dialog) {
  const Hwnd combo = GetDlgItem(dialog, kDevicePathCombo);
  ComboResetContent(combo);
  for (const std::string& path : MachineSerialPaths()) ComboAddString(combo, path);
}

void ToggleMonitor(Hwnd dialog) {
  const int row = ListBoxGetCurSel(GetDlgItem(dialog, kPortList));
  if (row < 0) {
    Message(dialog, "Valitse jokin listan porteista");
    return;
  }
  const PortSlot& slot = SlotOf(RowSlot(dialog, row));
  if (slot.runFlag != 1) {
    Message(dialog, "Laitteen tulee olla k\xe4ynniss\xe4");
    return;
  }
  // Read once into a plain value, so that the comparisons and the message all use the same code.
  const int code = slot.deviceCode;
  // Each kind of monitor has its own command of the main window; two devices share 40143. A
  // command left at 0 means that the device has no monitor.
  int command = 0;
  if (code == kDeviceTimy || code == kDevicePowertime) command = 40143;
  if (code == kDeviceEcb) command = 40123;
  if (code == kDeviceAtuX) command = 40177;
  if (command == 0) {
    Message(dialog, "Monitori ei toimi t\xe4ll\xe4 laitteella");
    return;
  }
  // Posted, not sent: the handler here returns without waiting for the main window. The device
  // code goes along in lParam.
  PostMessage(Devices().mainWindow, WM_COMMAND, static_cast<WParam>(command), code);
}

// ---- the line settings dialog ----

constexpr uint32_t kBauds[] = {300, 600, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};
// The row number is itself the parity value stored in SerialLine: 0 none, 1 odd, 2 even. The stop
// bits below work the same way, 0 for 1, 1 for 1,5 and 2 for 2, so neither order may change.
const char* const kParities[] = {"Ei mit\xe4\xe4n", "Pariton", "Parillinen"};
const char* const kStopBits[] = {"1", "1,5", "2"};

// Adds without clearing, which suits the single call made for each combo as the dialog opens. The
// selected row counts in the order of the texts.
void FillCombo(Hwnd dialog, int id, const std::vector<std::string>& texts, int selected) {
  const Hwnd combo = GetDlgItem(dialog, id);
  for (const std::string& text : texts) ComboAddString(combo, text);
  ComboSetCurSel(combo, selected);
}

// Edits the caller's SerialLine through the pointer given at opening, kept in the dialog's user
// data for later messages. The line is written just on OK, and the dialog ends with 1 for accepted
// and 0 for cancelled.
LResult LineSettingsProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  auto* line = reinterpret_cast<SerialLine*>(GetUserData(dialog));
  switch (message) {
    case WM_INITDIALOG: {
      SetUserData(dialog, lParam);
      line = reinterpret_cast<SerialLine*>(lParam);
      std::vector<std::string> bauds;
      int baudRow = -1;
      for (uint32_t b : kBauds) {
        if (b == line->baud) baudRow = static_cast<int>(bauds.size());
        bauds.push_back(std::to_string(b));
      }
      // A speed that is not in the table gets a row of its own at the end, so pressing OK does not
      // change it. 9600 selects row 5, while 14400 is added as row 10.
      if (baudRow < 0) {
        baudRow = static_cast<int>(bauds.size());
        bauds.push_back(std::to_string(line->baud));
      }
      FillCombo(dialog, kBaudCombo, bauds, baudRow);
      // Data bits 5 to 8 are rows 0 to 3, so 8 selects row 3. A value out of range falls back to 8
      // bits here, and to no parity and one stop bit below.
      FillCombo(dialog, kDataBitsCombo, {"5", "6", "7", "8"}, line->dataBits >= 5 && line->dataBits <= 8 ? line->dataBits - 5 : 3);
      FillCombo(dialog, kParityCombo, {kParities[0], kParities[1], kParities[2]}, line->parity <= 2 ? line->parity : 0);
      FillCombo(dialog, kStopBitsCombo, {kStopBits[0], kStopBits[1], kStopBits[2]}, line->stopBits <= 2 ? line->stopBits : 0);
      return 1;
    }
    case WM_COMMAND:
      switch (LowWord(wParam)) {
        case IDOK: {
          const int stop = ComboGetCurSel(GetDlgItem(dialog, kStopBitsCombo));
          // Checked before any value is written, so a refusal leaves the line untouched and the
          // dialog open.
          if (stop == 1) {
            MessageBox(dialog, "1,5 stop-bitti\xe4 ei ole mahdollista, valitse 1 tai 2", "Stop-bitit",
                       MB_OK | MB_ICONEXCLAMATION);
            return 0;
          }
          const Hwnd baud = GetDlgItem(dialog, kBaudCombo);
          // The speed is read from the row's text and not from its number, which also covers a
          // speed added at the end. It relies on the selection made at opening.
          line->baud = static_cast<uint32_t>(std::stoul(ComboGetItemText(baud, ComboGetCurSel(baud))));
          line->dataBits = static_cast<uint8_t>(5 + ComboGetCurSel(GetDlgItem(dialog, kDataBitsCombo)));
          line->parity = static_cast<uint8_t>(ComboGetCurSel(GetDlgItem(dialog, kParityCombo)));
          line->stopBits = static_cast<uint8_t>(stop < 0 ? 0 : stop);
          EndDialog(dialog, 1);
          return 0;
        }
        case IDCANCEL: EndDialog(dialog, 0); return 0;
        default: return 0;
      }
    default: return 0;
  }
}

}  // namespace

// Built at the first call and kept, as are the two templates below.
const DialogTemplate& ExternalDevicesTemplate() {
  static const DialogTemplate t = MakeExternalDevicesTemplate();
  return t;
}

const DialogTemplate& DeviceParamsTemplate() {
  static const DialogTemplate t = MakeDeviceParamsTemplate();
  return t;
}

const DialogTemplate& LineSettingsTemplate() {
  static const DialogTemplate t = MakeLineSettingsTemplate();
  return t;
}

// Rebuilds the list and returns its number of rows. The wanted COM number is selected, or the
// first row when it is not listed, as with the 0 given at opening. Each listed port gets a slot
// here, before any device is chosen for it.
int ListCommPorts(Hwnd dialog, int listId, int comNumber) {
  const Hwnd list = GetDlgItem(dialog, listId);
  ListBoxResetContent(list);
  MapMachineSerialDevices();
  for (int n = 1; n <= kHighestPort; ++n) {
    int slot = SlotOfPort(n);
    const PortPresence presence = slot >= 0 && SlotOf(slot).runFlag == 1 ? PresenceOfRunning(n) : ProbePort(n);
    // A missing port that has a slot stays listed, so the operator can see an unplugged device and
    // release it.
    if (presence == PortPresence::Missing && slot < 0) continue;
    std::string text = PortName(n);
    // A USB adapter by the machine's name, so the operator knows which COMn it is.
    if (const std::string label = ComPortDeviceLabel(n); !label.empty()) text += " (" + Utf8ToCp1252(label) + ")";
    if (presence == PortPresence::Held) text += " * ";
    if (slot < 0) {
      for (int i = 0; i < kPortSlotCount && slot < 0; ++i)
        if (SlotOf(i).comNumber == 0) slot = i;
      // With no slot left the listing ends, and ports with higher numbers are not shown.
      if (slot < 0) {
        MessageBox(dialog, "Porttien maksimim\xe4\xe4r\xe4 t\xe4ynn\xe4", "Virhe", MB_OK | MB_ICONINFORMATION);
        break;
      }
      // Takes the slot at once; the next free port in this same loop would otherwise get it too.
      SlotOf(slot).comNumber = n;
    }
    const std::string name = Utf8ToCp1252(BoundName(SlotOf(slot).deviceCode));
    // The port and the device apart on screen; " * " and " -ei mitään-" part them already.
    if (text.back() != ' ' && !name.empty() && name[0] != ' ') text += ' ';
    // For a device X the rows read "COM3 X" when free, "COM3 * X" when held and "COM3 X!!" when
    // missing.
    text += name;
    if (presence == PortPresence::Missing) text += "!!";
    const int row = ListBoxAddString(list, text);
    ListBoxSetItemData(list, row, MakeLParam(static_cast<uint32_t>(n), static_cast<uint32_t>(slot)));
  }
  const int rows = ListBoxGetCount(list);
  if (rows > 0) {
    int selected = 0;
    for (int row = 0; row < rows; ++row)
      if (static_cast<int>(LowWord(ListBoxGetItemData(list, row))) == comNumber) selected = row;
    ListBoxSetCurSel(list, selected);
  }
  return rows;
}

// Fills the combo from the device table, which ends at code 0, and returns the number of devices.
int FillDeviceCombo(Hwnd combo, int code) {
  ComboResetContent(combo);
  std::string wanted;
  GetDeviceName(code, &wanted);
  int selected = -1;
  int rows = 0;
  for (const DeviceRow* row = DeviceTable(); row->code != 0; ++row, ++rows) {
    const std::string name = row->name;
    const int at = ComboAddString(combo, Utf8ToCp1252(name));
    ComboSetItemData(combo, at, row->code);
    // The row is found by name, not by code: the first one that begins with the wanted name wins.
    // A device whose name begins with another's full name must therefore stand after it in the
    // table. An empty wanted name matches the first row.
    if (selected < 0 && name.compare(0, wanted.size(), wanted) == 0) selected = at;
  }
  ComboSetCurSel(combo, selected < 0 ? 0 : selected);
  return rows;
}

// The two boxes together show bibMode: 0 neither, 1 the number alone, 2 the number with automatic
// assignment. The second box is greyed without the first, as it means nothing alone.
void ShowNumberOptions(Hwnd dialog) {
  EnableDlgItem(dialog, kBibBox, true);
  EnableDlgItem(dialog, kAutoAssignBox, true);
  switch (PortSettings().bibMode) {
    case 0:
      CheckDlgButton(dialog, kBibBox, 0);
      CheckDlgButton(dialog, kAutoAssignBox, 0);
      EnableDlgItem(dialog, kAutoAssignBox, false);
      break;
    case 1:
      CheckDlgButton(dialog, kBibBox, 1);
      CheckDlgButton(dialog, kAutoAssignBox, 0);
      break;
    default:
      CheckDlgButton(dialog, kBibBox, 1);
      CheckDlgButton(dialog, kAutoAssignBox, 1);
      break;
  }
}

void ShowDeviceParams(Hwnd dialog, int code) {
  const PortSettingsState& s = PortSettings();
  const ParamRow& row = ParamRowOf(code);
  ShowField(dialog, kChannelColumnField, row.column, s.channelColumn);
  ShowField(dialog, kOffsetField, row.offset, s.offset);
  ShowField(dialog, kLimitField, row.limit, s.limit);
  ShowField(dialog, kFilterField, row.filter, s.filter);
  CheckDlgButton(dialog, kRunningTimeBox, s.runningTime);
  CheckDlgButton(dialog, kNetTimesBox, s.netTimes);
  CheckDlgButton(dialog, kRtrBox, s.rtr);
  // Greys every box but the row's own; 0 matches none. The number boxes are greyed here as well,
  // so ShowNumberOptions has to follow to enable them again. Code 139 thus ends with the net times
  // box and the number box enabled.
  for (int box : {kRunningTimeBox, kNetTimesBox, kRtrBox, kBibBox, kAutoAssignBox})
    EnableDlgItem(dialog, box, box == row.box);
  if (row.bibBoxes) ShowNumberOptions(dialog);
}

// Collects the controls into PortSettings(). What the device does not use becomes 0 or false, so
// no value of an earlier device lingers; the channel column is the exception and keeps its value
// when its field is hidden.
void ReadDeviceParams(Hwnd dialog) {
  PortSettingsState& s = PortSettings();
  s.limit = 0;
  s.offset = 0;
  s.filter = 0;
  s.bibMode = 0;
  s.rtr = false;
  s.runningTime = false;
  s.netTimes = false;
  if (FieldShown(dialog, kChannelColumnField)) s.channelColumn = GetDlgItemInt(dialog, kChannelColumnField, nullptr, true);
  if (FieldShown(dialog, kLimitField)) s.limit = GetDlgItemInt(dialog, kLimitField, nullptr, true);
  if (FieldShown(dialog, kOffsetField)) s.offset = GetDlgItemInt(dialog, kOffsetField, nullptr, true);
  if (FieldShown(dialog, kFilterField)) s.filter = GetDlgItemInt(dialog, kFilterField, nullptr, true);
  s.rtr = BoxTaken(dialog, kRtrBox);
  s.runningTime = BoxTaken(dialog, kRunningTimeBox);
  s.netTimes = BoxTaken(dialog, kNetTimesBox);
  const Hwnd bib = GetDlgItem(dialog, kBibBox);
  // An enabled number box marks a device that can give numbers. For others bibMode stays 0 and the
  // hook is not called.
  if (bib && IsWindowEnabled(bib)) {
    if (IsDlgButtonChecked(dialog, kBibBox)) s.bibMode = IsDlgButtonChecked(dialog, kAutoAssignBox) ? 2 : 1;
    DeviceHooks().setAssignBibTimes(s.bibMode == 2);
  }
}

LResult ExternalDevicesDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG:
      FillPathCombo(dialog);
      // The 0 makes the first row the selected one, which is the row refreshed next.
      if (ListCommPorts(dialog, kPortList, 0) > 0)
        Refresh(dialog, 0);
      else
        Message(dialog, "Ei portteja, ei toimintaa..");
      return 1;
    case WM_COMMAND:
      switch (LowWord(wParam)) {
        case kRefreshRow: Refresh(dialog, static_cast<int>(lParam)); return 0;
        case kPortList:
          if (HighWord(wParam) == LBN_SELCHANGE) Refresh(dialog, ListBoxGetCurSel(GetDlgItem(dialog, kPortList)));
          return 0;
        case kDeviceCombo:
          if (HighWord(wParam) == CBN_SELCHANGE) ChooseDevice(dialog);
          return 0;
        case kBindDevice: Bind(dialog); return 0;
        case kReleaseDevice: Release(dialog); return 0;
        case kDeviceDefaults: RestoreDefaults(dialog); return 0;
        case kLineSettings: ChangeLineSettings(dialog); return 0;
        case kDeviceMonitor: ToggleMonitor(dialog); return 0;
        case kAddPortPath: AddPortPath(dialog); return 0;
        case kDevicePathCombo:
          // A machine's port picked is the path to add.
          if (HighWord(wParam) == CBN_SELCHANGE) {
            const Hwnd combo = GetDlgItem(dialog, kDevicePathCombo);
            const int picked = ComboGetCurSel(combo);
            if (picked >= 0) SetDlgItemText(dialog, kDevicePathEdit, ComboGetItemText(combo, picked));
          }
          return 0;
        // Follows the number box at each click, so automatic assignment can be chosen just with
        // it.
        case kBibBox: EnableDlgItem(dialog, kAutoAssignBox, IsDlgButtonChecked(dialog, kBibBox) != 0); return 0;
        case IDOK:
        case IDCANCEL:
          // Both ways out do the same: bindings take effect as they are made, so there is nothing
          // to cancel, and they are saved here.
          SaveDeviceBindings(false);
          EndDialog(dialog, 0);
          return 0;
        default: return 0;
      }
    default: return 0;
  }
}

// The device code arrives in lParam at opening and is kept in the user data, because later
// messages do not carry it.
LResult DeviceParamsDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      SetUserData(dialog, lParam);
      // Beside its owner, not over the page it came from.
      if (const Hwnd owner = GetOwner(dialog)) PlaceWindowBeside(dialog, owner);
      ShowDeviceParams(dialog, static_cast<int>(lParam));
      return 1;
    }
    case WM_COMMAND: {
      const int code = static_cast<int>(GetUserData(dialog));
      switch (LowWord(wParam)) {
        case IDOK:
          ReadDeviceParams(dialog);
          EndDialog(dialog, 1);
          return 0;
        case IDCANCEL: EndDialog(dialog, 0); return 0;
        case kDeviceDefaults:
          // As in the main dialog, the fields are read before the defaults are set over them.
          ReadDeviceParams(dialog);
          SetDeviceDefaults(code);
          ShowDeviceParams(dialog, code);
          return 0;
        case kBibBox: EnableDlgItem(dialog, kAutoAssignBox, IsDlgButtonChecked(dialog, kBibBox) != 0); return 0;
        default: return 0;
      }
    }
    default: return 0;
  }
}

LResult OpenExternalDevices(Hwnd owner) {
  DialogBox(owner, ExternalDevicesTemplate(), ExternalDevicesDlgProc, 0);
  return 0;
}

// Returns 1 when the parameters were accepted and 0 when the dialog was cancelled.
int EditDeviceParams(Hwnd owner, int code) {
  return static_cast<int>(DialogBox(owner, DeviceParamsTemplate(), DeviceParamsDlgProc, code));
}

// The line must outlive the call, as the dialog writes straight into it; it is changed just when
// the result is true.
bool EditLineSettings(Hwnd owner, SerialLine* line) {
  return DialogBox(owner, LineSettingsTemplate(), LineSettingsProc, reinterpret_cast<LParam>(line)) == 1;
}

}  // namespace tikora
