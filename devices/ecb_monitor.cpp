/*
 * Lists raw reader messages in a dialog, splits the selected one into labelled boxes and sends
 * commands to the readers whose boxes are ticked. Messages arrive as MsgForeignTag with the
 * reader-point slot in the high word, and the same slot number indexes the tick boxes, the pending
 * flags and the send target. Repeated queries form a chain of posted messages in which a reply
 * starts the next turn. Option boxes act when clicked, while the filter limit, the next leg and
 * the ini file are written when the window is destroyed. The state hangs on the window's user data
 * from WM_INITDIALOG until WM_DESTROY deletes it.
 */
#include "devices/ecb_monitor.h"
#include "devices/net_devices.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/time_value.h"
#include "core/work_folder.h"
#include "devices/device_monitors.h"
#include "devices/emit_options.h"
#include "devices/port_settings.h"
#include "devices/port_slots.h"
#include "devices/reader_points.h"
#include "services/settings.h"
#include "network/peer_tables.h"
#include "platform/ini.h"
#include "platform/socket.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"

namespace tikora {

using namespace platform;

namespace {

constexpr uint32_t MsgEcbRepeat = WM_USER + 0x1E3;  // the next repeated query

struct EcbMonitorState {
  size_t widest = 0;
  // Queries still to be sent in the running repeat; 0 when none is running.
  int repeat = 0;
  // Set when a repeated query goes to the slot, cleared by the next message from that slot,
  // whatever the message says.
  std::array<bool, kReaderPointCount> pending{};
  // Set for the slots that AddDeviceBoxes gave a tick box. Slots without one are never taken as
  // ticked.
  std::array<bool, kReaderPointCount> hasBox{};
};

struct FieldRow {
  int id;
  const char* caption;
};
// The order here is the order on the form. MakeTemplate puts the 17 rows 14 units apart from y =
// 6, so the last one starts at 230 and ends at 242, clear of the option boxes at 266. Two more
// rows would run into those.
constexpr FieldRow kFields[] = {
    {kEcbToken, "Token"},          {kEcbTime, "Time"},           {kEcbTransaction, "Transaction number"},
    {kEcbPostcode, "Postcode"},    {kEcbRadio, "Radiotr.ns"},    {kEcbSerialNumber, "Serialnumber"},
    {kEcbElapsed, "Elapsed time"}, {kEcbVersion, "Version"},     {kEcbInformation, "Information"},
    {kEcbStatus, "Status"},        {kEcbBattery, "Battery"},     {kEcbOperation, "Operation"},
    {kEcbFreeText, "Free text"},   {kEcbGate, "Start/Finish gate"}, {kEcbKeypad, "Keypad"},
    {kEcbSerial, "Serial"},        {kEcbClockTime, "C. time in ECB"},
};

DialogTemplate MakeTemplate() {
  DialogTemplate t;
  t.name = "ECB";
  t.caption = "Emit ECB";
  t.cx = 470;
  t.cy = 336;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  t.controls = {
      ListBox(kEcbMessages, 6, 6, 200, 150, WS_VSCROLL | WS_HSCROLL | WS_BORDER | LBS_NOTIFY),
      Button(kEcbClearList, "Clear list above", 6, 160, 200, 14),
      Label(-1, "Command", 6, 180, 60, 9),
      EditBox(kEcbCommand, 6, 190, 150, 12),
      Button(kEcbSend, "Send", 160, 189, 46, 14),
      RadioButton(kEcbQueryAll, "Q All", 6, 208, 50, 10, WS_GROUP),
      RadioButton(kEcbQueryToday, "Q Today", 6, 220, 50, 10),
      RadioButton(kEcbQueryFrom, "Q From", 6, 232, 50, 10),
      RadioButton(kEcbQueryThis, "Q This", 6, 244, 50, 10),
      RadioButton(kEcbDisplayOn, "D On", 60, 208, 40, 10),
      RadioButton(kEcbDisplayOff, "D Off", 60, 220, 40, 10),
      Button(kEcbRepeat, "Q this x times", 106, 206, 72, 14),
      EditBox(kEcbRepeatCount, 182, 207, 24, 12),
      Button(kEcbClearMemory, "Clear ECB for new race", 106, 224, 100, 14),
      Button(kEcbSetTime, "Set to ECB same time as in PC", 60, 242, 146, 14),
      Label(-1, "Port status", 354, 100, 110, 9),
      EditBox(kEcbPortStatus, 354, 110, 110, 12, ES_AUTOHSCROLL | ES_READONLY),
      ListBox(kEcbFieldList, 354, 6, 110, 90, WS_VSCROLL | WS_BORDER),
      CheckBox(kEcbNoDevices, "Ei laitteita kiinni", 354, 128, 110, 10),
      CheckBox(kEcbFilterOn, "Filter on (double tags)", 6, 266, 100, 10),
      EditBox(kEcbFilterLimit, 108, 265, 24, 12),
      Label(-1, "s", 136, 267, 10, 9),
      CheckBox(kEcbNoTime, "No time, only tag #", 6, 280, 150, 10),
      CheckBox(kEcbGateClosed, "Gate normally closed (time when char=\"1\")", 6, 294, 190, 10),
      CheckBox(kEcbNoAlive, "Don't show alive messages", 214, 266, 120, 10),
      CheckBox(kEcbNoLog, "Don't log to screen", 214, 280, 120, 10),
      CheckBox(kEcbTeamTags, "Team uses same tags", 214, 294, 120, 10),
      Label(kEcbNextLegLabel, "First leg tag next to", 338, 295, 80, 9),
      EditBox(kEcbNextLeg, 420, 293, 24, 12),
      CheckBox(kEcbAutomatch, "Automatch", 338, 266, 80, 10),
      Label(kEcbStatusLine, "", 6, 318, 330, 9),
      DefaultButton(kEcbExit, "Exit", 410, 316, 54, 14),
  };
  int y = 6;
  for (const FieldRow& f : kFields) {
    t.controls.push_back(Label(-1, f.caption, 214, y + 2, 72, 9));
    t.controls.push_back(EditBox(f.id, 288, y, 60, 12, ES_AUTOHSCROLL | ES_READONLY));
    y += 14;
  }
  return t;
}

// Null once WM_DESTROY has cleared it, so handlers of posted messages test the result before use.
EcbMonitorState* StateOf(Hwnd dialog) { return reinterpret_cast<EcbMonitorState*>(GetUserData(dialog)); }

void Status(Hwnd dialog, const char* text) { SetDlgItemText(dialog, kEcbStatusLine, text); }

// The box for a field's code letter, or 0 for a letter that has none. 'D' and 'F' share the gate
// box. 'B', 'P' and 'Q' do not come here, as ShowFields deals with them itself.
int FieldId(char letter) {
  switch (letter) {
    case 'A': return kEcbBattery;
    case 'C': return kEcbPostcode;
    case 'D':
    case 'F': return kEcbGate;
    case 'E': return kEcbTime;
    case 'H': return kEcbStatus;
    case 'I': return kEcbInformation;
    case 'K': return kEcbKeypad;
    case 'M': return kEcbTransaction;
    case 'N': return kEcbToken;
    case 'O': return kEcbRadio;
    case 'R': return kEcbFreeText;
    case 'S': return kEcbSerial;
    case 'T': return kEcbElapsed;
    case 'V': return kEcbVersion;
    case 'W': return kEcbClockTime;
    case 'X': return kEcbOperation;
    case 'Y': return kEcbSerialNumber;
    default: return 0;
  }
}

// Walks the message as ParseEcbFields does, a code letter and then text up to ';' or a control
// character. Boxes for which the message has no field keep their earlier text, and 'P' and 'Q'
// fields are added to the list below what it already holds.
void ShowFields(Hwnd dialog, const std::string& message) {
  const Hwnd fieldList = GetDlgItem(dialog, kEcbFieldList);
  size_t i = 0;
  while (i < message.size()) {
    const char c = message[i];
    if (c == '\x03') break;
    if (c == '\n' || c == '\r' || c == ';') {
      ++i;
      continue;
    }
    size_t end = i + 1;
    while (end < message.size() && message[end] != ';' && static_cast<unsigned char>(message[end]) >= 32) ++end;
    const std::string text = message.substr(i + 1, end - i - 1);
    if (c == 'P') {
      ListBoxAddString(fieldList, text);
    } else if (c == 'Q') {
      std::string row = text;
      // The number after the second dash is milliseconds and is repeated in readable form:
      // "3-131-65250" is listed as "3-131-65250  0:01:05,250". With fewer than two dashes the text
      // is listed as it came.
      size_t dash = text.find('-');
      if (dash != std::string::npos) dash = text.find('-', dash + 1);
      if (dash != std::string::npos) row += EcbElapsedText(std::strtoll(text.c_str() + dash + 1, nullptr, 10));
      ListBoxAddString(fieldList, row);
    } else if (c != 'B') {
      const int id = FieldId(c);
      // An unknown letter ends the walk; the fields before it have already been shown.
      if (id == 0) break;
      SetDlgItemText(dialog, id, text);
    }
    // end starts at i + 1, so the loop moves on even when a field has no text.
    i = end;
  }
}

// The devices whose boxes are ticked: serial slots by their connection, serial-server
// entries by theirs.
bool Ticked(Hwnd dialog, int slot) {
  const EcbMonitorState* state = StateOf(dialog);
  // Indexes the array directly, so the slot must lie in 0..kReaderPointCount-1; callers check or
  // loop within that range.
  if (!state->hasBox[static_cast<size_t>(slot)]) return false;
  return IsDlgButtonChecked(dialog, kEcbDeviceBoxFirst + slot) != 0;
}

// Writes the text to the reader behind the reader-point slot. False on a failed send.
bool SendToSlot(int slot, const std::string& text) {
  const ReaderPoint& p = ReaderPoints().points[static_cast<size_t>(slot)];
  // A slot without a connection counts as sent, so the caller shows no write error for it.
  if (p.connection < 0) return true;
  // The handle tells which table the connection number belongs to: 1 means the serial port slots,
  // anything else the serial-server entries.
  if (p.handle == 1) {
    if (p.connection >= kPortSlotCount) return true;
    const PortSlot& port = Devices().slots[static_cast<size_t>(p.connection)];
    WriteComm(port.handle, text.data(), static_cast<long>(text.size()));
    return true;
  }
  if (p.connection >= kNetDeviceCount) return true;
  const SocketHandle s = Network().netDevices[static_cast<size_t>(p.connection)].socket;
  if (s == kNoSocket) return true;
  return SendAll(s, text.data(), text.size(), nullptr, 2000) == 0;
}

void SendCommand(Hwnd dialog) {
  std::string command = GetDlgItemText(dialog, kEcbCommand);
  if (command.size() > 63) command.resize(63);
  // Added after the cut to 63 characters, so a long command cannot lose its line end. At most 65
  // bytes go out.
  command += "\r\n";
  // A failed send is shown, and the loop goes on to the remaining readers.
  for (int slot = 0; slot < kReaderPointCount; ++slot) {
    if (!Ticked(dialog, slot)) continue;
    if (!SendToSlot(slot, command)) Status(dialog, "ECB-write error");
  }
}

// One turn of the repeated query. With a count of 3 and transaction 5, the first turn sends
// "/QC5", stores 6 in the box and leaves 2 to go. The turn it posts finds the slot pending and
// ends; the reply clears the flag and posts another, which sends "/QC6", and the next reply leads
// to "/QC7". The count is then 0, so the last reply posts nothing.
void RepeatQuery(Hwnd dialog) {
  EcbMonitorState* state = StateOf(dialog);
  if (!state || state->repeat < 1) return;
  // Of the ticked readers, the query goes to the first alone. With none ticked the chain ends
  // here, though the count is kept.
  int slot = 0;
  while (slot < kReaderPointCount && !Ticked(dialog, slot)) ++slot;
  if (slot == kReaderPointCount) return;
  // The reader answers the previous query first; its reply posts the next one.
  if (state->pending[static_cast<size_t>(slot)]) return;
  // The transaction box doubles as the counter. Selecting a listed message with an 'M' field
  // overwrites it, and a running repeat then continues from that number.
  const int number = GetDlgItemInt(dialog, kEcbTransaction, nullptr, false);
  char text[32];
  std::snprintf(text, sizeof text, "/QC%d\r\n", number);
  SetDlgItemInt(dialog, kEcbTransaction, number + 1, false);
  state->pending[static_cast<size_t>(slot)] = true;
  if (!SendToSlot(slot, text)) Status(dialog, "ECB-write error");
  state->repeat = std::max(0, state->repeat - 1);
  if (state->repeat >= 1) PostMessage(dialog, MsgEcbRepeat, 0, 0);
}

void OnRawMessage(Hwnd dialog, WParam wParam, LParam lParam) {
  const std::string* block = PayloadValue<std::string>(lParam);
  EcbMonitorState* state = StateOf(dialog);
  if (!block || !state) return;
  const int slot = static_cast<int>(HighWord(wParam));
  // The low word holds the length given by the sender; the smaller of it and the real size is
  // used, so the cut stays inside the block.
  const std::string message = block->substr(0, std::min<size_t>(block->size(), LowWord(wParam)));
  // Comes before the filters below: a reply that is hidden as an alive message, or whose reader
  // has been unticked meanwhile, must still clear the flag, or the repeat would stall.
  if (slot >= 0 && slot < kReaderPointCount && state->pending[static_cast<size_t>(slot)]) {
    state->pending[static_cast<size_t>(slot)] = false;
    if (state->repeat > 0) PostMessage(dialog, MsgEcbRepeat, 0, 0);
  }
  // rfind with position 0 is a prefix test: with option 0x10 on, messages that begin with "IET"
  // are not listed.
  if ((EmitOptions().options & 0x10) && message.rfind("IET", 0) == 0) return;
  if (slot < 0 || slot >= kReaderPointCount || !Ticked(dialog, slot)) return;
  ListBoxAddString(GetDlgItem(dialog, kEcbMessages), message);
  state->widest = std::max(state->widest, message.size());
}

// Label and box are shown and hidden together, following the team-tags option.
void ShowNextLeg(Hwnd dialog, bool show) {
  ShowDlgItem(dialog, kEcbNextLegLabel, show);
  ShowDlgItem(dialog, kEcbNextLeg, show);
}

void AddDeviceBoxes(Hwnd dialog) {
  EcbMonitorState* state = StateOf(dialog);
  const Hwnd placeholder = GetDlgItem(dialog, kEcbNoDevices);
  // The same four numbers as the kEcbNoDevices box in MakeTemplate, so the first tick box takes
  // its place; change them together. CreateControl is given pixels, hence the conversion.
  const Rect where = DialogUnitsToPixels(354, 128, 110, 10);
  ShowWindow(placeholder, false);
  int y = where.top;
  const int height = where.bottom - where.top;
  const ReaderPointTable& points = ReaderPoints();
  for (int slot = 0; slot < points.inUse && slot < kReaderPointCount; ++slot) {
    const ReaderPoint& p = points.points[static_cast<size_t>(slot)];
    // Unconnected slots get no box and leave no gap, so a box's position does not tell its slot;
    // its control id does.
    if (p.connection < 0) continue;
    char caption[48];
    if (p.handle == 1) {
      const int com = p.connection < kPortSlotCount ? Devices().slots[static_cast<size_t>(p.connection)].comNumber : 0;
      std::snprintf(caption, sizeof caption, "COM%d:", com);
    } else {
      const NetDeviceEntry* e = p.connection < kNetDeviceCount ? &Network().netDevices[static_cast<size_t>(p.connection)] : nullptr;
      // The temporary string from FormatIPv4 lives until the end of the full call, so its c_str()
      // is still valid while snprintf copies it.
      std::snprintf(caption, sizeof caption, "%s:%d", e ? FormatIPv4(e->address).c_str() : "", e ? e->port : 0);
    }
    const Hwnd box = CreateControl(dialog, WindowKind::AutoCheckBox, kEcbDeviceBoxFirst + slot, caption,
                                   WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX,
                                   Rect{where.left, y, where.right, y + height});
    // Boxes start ticked: until the operator unticks some, messages from every boxed reader are
    // listed and commands go to all of them.
    ButtonSetCheck(box, 1);
    state->hasBox[static_cast<size_t>(slot)] = true;
    y += height + 2;
  }
}

void InitMonitor(Hwnd dialog) {
  // Clears the whole id range and sets one button, so the ids from kEcbQueryAll to kEcbDisplayOff
  // must stay consecutive. The command box remains empty until a button is clicked.
  CheckRadioButton(dialog, kEcbQueryAll, kEcbDisplayOff, kEcbQueryAll);
  const StartupSettingsData& s = StartupSettings();
  const uint8_t options = EmitOptions().options;
  // The gap is kept in hundredths and shown in seconds: 300 appears as 3, and WriteEmitOptions
  // multiplies by 100 again.
  SetDlgItemInt(dialog, kEcbFilterLimit, s.startFilterGap / 100, false);
  SetDlgItemInt(dialog, kEcbNextLeg, EmitOptions().nextLeg, false);
  CheckDlgButton(dialog, kEcbFilterOn, options & 0x01 ? 1 : 0);
  CheckDlgButton(dialog, kEcbNoTime, options & 0x02 ? 1 : 0);
  CheckDlgButton(dialog, kEcbNoAlive, options & 0x10 ? 1 : 0);
  CheckDlgButton(dialog, kEcbNoLog, options & 0x20 ? 1 : 0);
  CheckDlgButton(dialog, kEcbTeamTags, options & 0x40 ? 1 : 0);
  CheckDlgButton(dialog, kEcbAutomatch, options & 0x80 ? 1 : 0);
  CheckDlgButton(dialog, kEcbGateClosed, s.emitOpenClose == '1' ? 1 : 0);
  ShowNextLeg(dialog, (options & 0x40) != 0);

  // A serial reader counts while its slot's run flag is set, a serial-server entry while it has a
  // socket.
  int serial = 0;
  for (const PortSlot& slot : Devices().slots)
    if (slot.runFlag && slot.deviceCode == kDeviceEcb) ++serial;
  int net = 0;
  for (NetDeviceEntry& e : Network().netDevices)
    if (e.deviceType == kDeviceEcb && NetDeviceSocket(e) != kNoSocket) ++net;
  char text[64];
  if (serial > 0) {
    std::snprintf(text, sizeof text, "ECB-device found %d pcs", serial);
    Status(dialog, text);
    int count = 0;
    const int first = FindDeviceSlot(kDeviceEcb, &count);
    std::snprintf(text, sizeof text, "COM%d:", first >= 0 ? Devices().slots[static_cast<size_t>(first)].comNumber : 0);
    SetDlgItemText(dialog, kEcbPortStatus, text);
  }
  // Comes second, so with both kinds present the status line and the port box show the
  // serial-server text.
  if (net > 0) {
    std::snprintf(text, sizeof text, "ECB-device found %d pcs", net);
    Status(dialog, text);
    SetDlgItemText(dialog, kEcbPortStatus, "SerialServer");
  }
  if (serial == 0 && net == 0) {
    Status(dialog, "ECB-device not connected");
    SetDlgItemText(dialog, kEcbPortStatus, "Not OK");
    // Without a reader the placeholder box stays visible and no tick box is made, so commands go
    // nowhere and no message is listed.
    return;
  }
  AddDeviceBoxes(dialog);
}

// Copies the tick of one box into its option bit and leaves the other bits alone. A menuCommand of
// 0 tells the main window nothing; any other value is posted to it with lParam 1.
void SetOption(Hwnd dialog, int id, uint8_t bit, uint32_t menuCommand) {
  uint8_t& options = EmitOptions().options;
  if (IsDlgButtonChecked(dialog, id)) options |= bit;
  else options &= static_cast<uint8_t>(~bit);
  if (menuCommand != 0)
    if (const Hwnd main = Devices().mainWindow) PostMessage(main, WM_COMMAND, menuCommand, 1);
}

// Reads the dialog's controls, so it must run while they exist. WM_DESTROY is early enough, as
// Windows sends it to a window before its children are destroyed.
void WriteEmitOptions(Hwnd dialog) {
  StartupSettingsData& s = StartupSettings();
  s.startFilterGap = GetDlgItemInt(dialog, kEcbFilterLimit, nullptr, false) * 100;
  EmitOptions().nextLeg = static_cast<uint8_t>(GetDlgItemInt(dialog, kEcbNextLeg, nullptr, false));
  s.emitOpenClose = IsDlgButtonChecked(dialog, kEcbGateClosed) ? '1' : '0';
  // The bits need no reading from the boxes here, because SetOption has kept them current at each
  // click.
  const uint8_t options = EmitOptions().options;
  const std::string file = WorkFilePath("Tikora.ini");
  auto flag = [&](const char* key, bool on) { ProfileWriteString("EMIT", key, on ? "1" : "0", file); };
  auto number = [&](const char* key, int value) { ProfileWriteString("EMIT", key, std::to_string(value), file); };
  flag("ECBFILTERON", options & 0x01);
  flag("ECBNOTIME", options & 0x02);
  flag("ECBALIVE", options & 0x10);
  flag("ECBSHOW", options & 0x20);
  flag("ECBTEAMUSE", options & 0x40);
  flag("ECBTRY", options & 0x80);
  flag("ECBOPENCLOSE", s.emitOpenClose == '1');
  number("ECBNEXTLEG", EmitOptions().nextLeg);
  number("ECBFILTERLIMIT", s.startFilterGap / 100);
  if (const Hwnd main = Devices().mainWindow) PostMessage(main, WM_COMMAND, 40292, 1);
}

void SetTimeCommand(Hwnd dialog) {
  // The reader takes whole seconds: the clock is read just before the second turns.
  TimeValue t = GetClockTime(kPrecisionHundredths);
  // Waits until the last three hundredths of a second. 220 rounds of 5 ms make about 1.1 s, so the
  // loop covers a full second and still ends if the clock stands still. The window does not
  // respond meanwhile.
  for (int i = 0; i < 220 && t % 100 < 97; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    t = GetClockTime(kPrecisionHundredths);
  }
  char text[32];
  // A t of 372398 hundredths gives "/SC01:02:03".
  std::snprintf(text, sizeof text, "/SC%02d:%02d:%02d", t / 360000 % 100, t / 6000 % 60, t / 100 % 60);
  SetDlgItemText(dialog, kEcbCommand, text);
  // SendCommand takes its text from the command box, so the box must be filled first. The operator
  // also sees there what was sent.
  SendCommand(dialog);
}

// The query and display buttons merely put a command in the box, and Send sends it. Setting the
// time and, after a yes, clearing the memory send at once.
void OnCommand(Hwnd dialog, int id, int code) {
  char text[32];
  switch (id) {
    case kEcbExit:
    case IDCANCEL: DestroyWindow(dialog); return;
    case kEcbClearList: ListBoxResetContent(GetDlgItem(dialog, kEcbMessages)); return;
    case kEcbMessages:
      if (code == static_cast<int>(LBN_SELCHANGE) || code == static_cast<int>(LBN_DBLCLK)) {
        const Hwnd list = GetDlgItem(dialog, kEcbMessages);
        const int row = ListBoxGetCurSel(list);
        if (row >= 0) ShowFields(dialog, ListBoxGetText(list, row));
      }
      return;
    case kEcbQueryAll: SetDlgItemText(dialog, kEcbCommand, "/QD"); return;
    case kEcbQueryToday: SetDlgItemText(dialog, kEcbCommand, "/QM"); return;
    case kEcbQueryFrom:
    case kEcbQueryThis:
      // Both use the number in the transaction box: with 12 there, the text is "/QF12" or "/QC12".
      std::snprintf(text, sizeof text, id == kEcbQueryFrom ? "/QF%d" : "/QC%d",
                    GetDlgItemInt(dialog, kEcbTransaction, nullptr, false));
      SetDlgItemText(dialog, kEcbCommand, text);
      return;
    case kEcbDisplayOn: SetDlgItemText(dialog, kEcbCommand, "/DME"); return;
    case kEcbDisplayOff: SetDlgItemText(dialog, kEcbCommand, "/DM0"); return;
    case kEcbClearMemory:
      // The second button, No, is the default, so pressing Enter does not clear the reader's
      // memory.
      if (MessageBox(dialog, "Do you want clear the memory of ECB", "Are you sure", MB_YESNO | MB_DEFBUTTON2) == IDYES) {
        SetDlgItemText(dialog, kEcbCommand, "/CL");
        SendCommand(dialog);
      }
      return;
    case kEcbSetTime: SetTimeCommand(dialog); return;
    case kEcbSend: SendCommand(dialog); return;
    case kEcbRepeat:
      // A count of 0 stops a running repeat: a turn already posted returns at once, and the next
      // reply posts no other.
      StateOf(dialog)->repeat = GetDlgItemInt(dialog, kEcbRepeatCount, nullptr, false);
      if (StateOf(dialog)->repeat >= 1) RepeatQuery(dialog);
      return;
    case kEcbFilterOn: SetOption(dialog, id, 0x01, 40292); return;
    case kEcbNoTime: SetOption(dialog, id, 0x02, 0); return;
    // Kept as a character in the startup settings, not as an option bit. ParseEcbFields compares
    // it with the 'F' field, so a click counts from the next message on.
    case kEcbGateClosed: StartupSettings().emitOpenClose = IsDlgButtonChecked(dialog, id) ? '1' : '0'; return;
    case kEcbNoAlive: SetOption(dialog, id, 0x10, 0); return;
    case kEcbNoLog: SetOption(dialog, id, 0x20, 40298); return;
    case kEcbTeamTags:
      SetOption(dialog, id, 0x40, 0);
      ShowNextLeg(dialog, IsDlgButtonChecked(dialog, id) != 0);
      return;
    case kEcbAutomatch: SetOption(dialog, id, 0x80, 40295); return;
    default: return;
  }
}

LResult EcbMonitorProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // lParam carries the state pointer. It must be stored before InitMonitor runs, because
      // AddDeviceBoxes marks its boxes in that state.
      SetUserData(dialog, lParam);
      InitMonitor(dialog);
      return 1;
    case MsgForeignTag: OnRawMessage(dialog, wParam, lParam); return 0;
    case MsgEcbRepeat: RepeatQuery(dialog); return 0;
    case WM_DESTROY: {
      EcbMonitorState* state = StateOf(dialog);
      if (!state) return 0;
      // Order matters from here: the settings are saved while the controls exist, the shared
      // handle is cleared so that ShowInEcbMonitor stops posting, and the user data is zeroed
      // before the delete, so a late message finds null and not freed memory.
      WriteEmitOptions(dialog);
      if (Devices().ecbMonitorWindow.load() == dialog) Devices().ecbMonitorWindow = 0;
      SetUserData(dialog, 0);
      delete state;
      return 0;
    }
    case WM_COMMAND: OnCommand(dialog, static_cast<int>(LowWord(wParam)), static_cast<int>(HighWord(wParam))); return 0;
    default: return 0;
  }
}

}  // namespace

const DialogTemplate& EcbMonitorTemplate() {
  // Built at the first call and kept for the life of the program, so the returned reference stays
  // valid.
  static const DialogTemplate t = MakeTemplate();
  return t;
}

// The leading spaces part the text from the row it is appended to. 65250 gives "  0:01:05,250";
// from one day up the day count leads, so 90061001 gives " 1.01:01:01,001". Negative input is
// shown as zero.
std::string EcbElapsedText(long long ms) {
  if (ms < 0) ms = 0;
  const long long days = ms / 86400000;
  const int h = static_cast<int>(ms / 3600000 % 24), m = static_cast<int>(ms / 60000 % 60);
  const int s = static_cast<int>(ms / 1000 % 60), rest = static_cast<int>(ms % 1000);
  char text[48];
  if (days > 0) std::snprintf(text, sizeof text, " %lld.%02d:%02d:%02d,%03d", days, h, m, s, rest);
  else std::snprintf(text, sizeof text, "  %d:%02d:%02d,%03d", h, m, s, rest);
  return text;
}

// Supplies the maker of the window's state; EcbMonitorProc deletes that state in WM_DESTROY.
LResult ToggleEcbMonitor(Hwnd mainWindow) {
  return ToggleMonitorWindow(Devices().ecbMonitorWindow, mainWindow, EcbMonitorTemplate(), EcbMonitorProc,
                             [] { return std::make_unique<EcbMonitorState>(); });
}

}  // namespace tikora
