/*
 * Shows the raw messages of the timing devices in a dialog and turns its buttons into device
 * commands. The three kinds of monitor share one template and one procedure; MonitorState, kept as
 * the window's user data, tells them apart. Messages come in as MsgForeignTag and go to the list
 * as text and as a hex dump, while commands go out through SendToTimy or SendToAtuX. A button that
 * expects an answer notes the box for it in replyTarget, and OnRawMessage fills that box from a
 * later message. The window handles live in Devices(), shared with the device code.
 */
#include "devices/device_monitors.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/time_value.h"
#include "devices/atux_station.h"
#include "services/device_messages.h"
#include "devices/ecb_monitor.h"
#include "devices/net_devices.h"
#include "devices/port_settings.h"
#include "devices/port_slots.h"
#include "devices/tag_reads.h"
#include "platform/codepage.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"

namespace tikora {

using namespace platform;

namespace {

enum class MonitorKind { TagReader, Clock, AtuX };

// Belongs to the window once that is open and is deleted in WM_DESTROY. `replyTarget` is the id of
// the box awaiting an answer, 0 when none; `deviceType` is read for a Clock monitor, where it
// tells Timy from Powertime.
struct MonitorState {
  MonitorKind kind = MonitorKind::Clock;
  int deviceType = kDeviceTimy;
  int replyTarget = 0;
};

DialogTemplate MakeTemplate() {
  DialogTemplate t;
  t.name = "TIMY";
  t.caption = "Kellolaitteen monitori";
  t.cx = 330;
  t.cy = 256;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  // Texts are in code page 1252, where \xe4 is a with two dots. A hex escape runs on over
  // following hex digits, so a letter a to f right after one needs a split literal.
  t.controls = {
      ListBox(kMonitorList, 6, 6, 190, 178, WS_VSCROLL | WS_HSCROLL | WS_BORDER),
      Button(kMonitorClearList, "Tyhj\xe4\xe4 yl\xe4puolinen lista", 6, 188, 190, 14),
      Label(-1, "Komento kellolle", 6, 208, 140, 9),
      EditBox(kMonitorCommand, 6, 218, 140, 12),
      Button(kMonitorSend, "L\xe4het\xe4 ", 150, 217, 46, 14),
      Label(kMonitorStatus, "", 6, 240, 256, 9),
      Label(-1, "Kellolaite", 204, 6, 120, 9),
      EditBox(kMonitorDeviceName, 204, 16, 120, 12, ES_AUTOHSCROLL | ES_READONLY),
      Label(-1, "Sarjaportti", 204, 32, 120, 9),
      EditBox(kMonitorPort, 204, 42, 120, 12, ES_AUTOHSCROLL | ES_READONLY),
      Button(kMonitorRequestAll, "Pyyd\xe4 &kaikki", 204, 60, 120, 14),
      Button(kMonitorRequestRange, "Pyyd\xe4 numerov\xe4li", 204, 78, 120, 14),
      Label(-1, "Alku #", 204, 96, 28, 9),
      EditBox(kMonitorRangeFirst, 232, 94, 30, 12),
      Label(-1, "loppu #", 266, 96, 30, 9),
      EditBox(kMonitorRangeLast, 296, 94, 28, 12),
      Button(kMonitorClearMemory, "Tyhj\xe4\xe4 kellon muisti", 204, 112, 120, 14),
      Button(kMonitorKeyLock, "N\xe4pp\xe4inlukko", 204, 130, 120, 14),
      Button(kMonitorSyncToPc, "Kello samaan aikaan kuin PC", 204, 148, 120, 14),
      Button(kMonitorSetTime, "Aikaan t\xe4m\xe4: ", 204, 166, 58, 14),
      EditBox(kMonitorHour, 266, 167, 18, 12),
      EditBox(kMonitorMinute, 286, 167, 18, 12),
      EditBox(kMonitorSecond, 306, 167, 18, 12),
      Button(kMonitorSerial, "Sarjanumero", 204, 184, 58, 14),
      EditBox(kMonitorSerialBox, 266, 185, 58, 12, ES_AUTOHSCROLL | ES_READONLY),
      Button(kMonitorVersion, "Ohjelma/versio", 204, 202, 58, 14),
      EditBox(kMonitorVersionBox, 266, 203, 58, 12, ES_AUTOHSCROLL | ES_READONLY),
      DefaultButton(kMonitorExit, "Exit", 268, 236, 56, 14),
  };
  return t;
}

// Timy and Powertime share the Clock handle, so they share one window too. The reference lets the
// caller test and replace the handle in place.
std::atomic<Hwnd>& HandleOf(MonitorKind kind) {
  DeviceState& d = Devices();
  switch (kind) {
    case MonitorKind::TagReader: return d.tagMonitorWindow;
    case MonitorKind::AtuX: return d.atuxMonitorWindow;
    case MonitorKind::Clock: break;
  }
  return d.clockMonitorWindow;
}

MonitorState* StateOf(Hwnd dialog) { return reinterpret_cast<MonitorState*>(GetUserData(dialog)); }

void Status(Hwnd dialog, const char* text) { SetDlgItemText(dialog, kMonitorStatus, text); }

// Follows the Windows rule that ports above COM9 need the device prefix: 9 gives the plain name,
// 10 the prefixed one.
std::string PortText(int com) {
  char text[24];
  std::snprintf(text, sizeof text, com <= 9 ? "COM%d:" : "\\\\.\\COM%d:", com);
  return text;
}

// The first running serial slot of the device, or -1.
int RunningSlot(int code) {
  int count = 0;
  return FindDeviceSlot(code, &count);
}

// The clock value counts hundredths of a second: 4530712 gives 12 hours, 35 minutes, 7 seconds and
// 12 hundredths, "12:35:07:12".
std::string ClockNow() {
  const TimeValue t = GetClockTime(kPrecisionHundredths);
  char text[24];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d:%02d", t / 360000, t / 6000 % 60, t / 100 % 60, t % 100);
  return text;
}

int Box(Hwnd dialog, int id) { return GetDlgItemInt(dialog, id, nullptr, false); }

// ---- Timy / Powertime ----

void SendToTimy(Hwnd dialog) {
  std::string command = GetDlgItemText(dialog, kMonitorCommand);
  // Longer input is cut without notice to 47 characters; CR and LF come on top of that.
  if (command.size() > 47) command.resize(47);
  command += "\r\n";
  // A serial Timy goes first, and the network is tried when no serial slot runs. InitMonitor looks
  // in the same order, so keep the two alike or the port shown will not be the one used.
  const int slot = RunningSlot(kDeviceTimy);
  if (slot >= 0) {
    WriteComm(Devices().slots[static_cast<size_t>(slot)].handle, command.data(), static_cast<long>(command.size()));
    return;
  }
  int count = 0;
  const SocketHandle s = FindNetDeviceByType(kDeviceTimy, &count);
  if (s == kNoSocket) {
    Status(dialog, "Timy\xe4 ei ole kytketty");
    return;
  }
  if (SendAll(s, command.data(), command.size(), nullptr, 2000) != 0) Status(dialog, "Timy-kirjoitusvirhe");
}

// Puts the command in the edit box and posts the Send button's command, so button commands and
// typed ones leave by the same path. Nothing has been sent when this returns. The default target
// of 0 drops an answer still awaited from an earlier command.
void TimyCommand(Hwnd dialog, const std::string& command, int target = 0) {
  SetDlgItemText(dialog, kMonitorCommand, command);
  StateOf(dialog)->replyTarget = target;
  PostMessage(dialog, WM_COMMAND, kMonitorSend, 0);
}

void OnClockButton(Hwnd dialog, int id) {
  char text[48];
  switch (id) {
    case kMonitorRequestAll: TimyCommand(dialog, "RSM"); break;
    case kMonitorRequestRange:
      // The remainder keeps each number within its five digits: 12 and 40 give "RSS0001200040".
      std::snprintf(text, sizeof text, "RSS%05d%05d", Box(dialog, kMonitorRangeFirst) % 100000, Box(dialog, kMonitorRangeLast) % 100000);
      TimyCommand(dialog, text);
      break;
    case kMonitorKeyLock: TimyCommand(dialog, "KL1"); break;
    case kMonitorClearMemory:
      // No is the default button, so a stray Enter does not clear the timer's memory.
      if (MessageBox(dialog, "Nollataan TIMYn muisti", "Varmastiko", MB_YESNO | MB_DEFBUTTON2) == IDYES) TimyCommand(dialog, "CLR");
      break;
    case kMonitorSyncToPc: TimyCommand(dialog, "SYNA" + ClockNow() + "00"); break;
    case kMonitorSetTime:
      std::snprintf(text, sizeof text, "SYNA%02d:%02d:%02d00", Box(dialog, kMonitorHour) % 100, Box(dialog, kMonitorMinute) % 100,
                    Box(dialog, kMonitorSecond) % 100);
      TimyCommand(dialog, text);
      break;
    case kMonitorSerial: TimyCommand(dialog, "TIMYINIT", kMonitorSerialBox); break;
    case kMonitorVersion: TimyCommand(dialog, "PROG?", kMonitorVersionBox); break;
    case kMonitorSend: SendToTimy(dialog); break;
    default: break;
  }
}

// ---- ATU-X ----

void SendToAtuX(Hwnd dialog, const std::string& command, const std::string& payload) {
  Status(dialog, "");
  const int slot = RunningSlot(kDeviceAtuX);
  // Unlike Timy, the ATU-X is looked for among the serial slots alone; without one nothing is
  // sent.
  if (slot < 0) return;
  // The ASCII bytes SOH, STX and EOT frame the command and its payload. An empty payload leaves
  // STX and EOT side by side.
  const std::string frame = "\x01" + command + "\x02" + payload + "\x04";
  WriteComm(Devices().slots[static_cast<size_t>(slot)].handle, frame.data(), static_cast<long>(frame.size()));
}

void OnAtuXButton(Hwnd dialog, int id) {
  char text[48];
  switch (id) {
    case kMonitorSyncToPc: SendToAtuX(dialog, "ZZZ", "   " + ClockNow() + "0"); break;
    case kMonitorSetTime:
      std::snprintf(text, sizeof text, "   %02d:%02d:%02d.000", Box(dialog, kMonitorHour) % 100, Box(dialog, kMonitorMinute) % 100,
                    Box(dialog, kMonitorSecond) % 100);
      SendToAtuX(dialog, "ZZZ", text);
      break;
    case kMonitorSerial: SendToAtuX(dialog, "RESET", ""); break;
    case kMonitorVersion:
      // Set before the send, so the answer finds its box however soon it comes.
      StateOf(dialog)->replyTarget = kMonitorVersionBox;
      SendToAtuX(dialog, "VERSION", "");
      break;
    case kMonitorClearMemory:
    case kMonitorKeyLock:
    case kMonitorRequestRange:
    case kMonitorRequestAll: Status(dialog, "Ei tuettu toiminto ATU-X:ll\xe4"); break;
    default: break;
  }
}

// ---- common ----

void InitMonitor(Hwnd dialog, MonitorState* state) {
  switch (state->kind) {
    case MonitorKind::TagReader: SetDlgItemText(dialog, kMonitorDeviceName, "Tagien lukija"); break;
    case MonitorKind::AtuX: {
      SetDlgItemText(dialog, kMonitorDeviceName, "ATU-X from ICcontrol");
      const int slot = RunningSlot(kDeviceAtuX);
      if (slot >= 0) {
        Status(dialog, "ATU-Xn kytkent\xe4 OK");
        SetDlgItemText(dialog, kMonitorPort, PortText(Devices().slots[static_cast<size_t>(slot)].comNumber));
      }
      break;
    }
    case MonitorKind::Clock: {
      if (state->deviceType == kDevicePowertime) {
        SetDlgItemText(dialog, kMonitorDeviceName, "Powertime from Omega");
        Status(dialog, "Omegaa ei voi komentaa");
        SetDlgItemText(dialog, kMonitorPort, "Vain kuuntelu");
        // Powertime is only listened to, so the buttons that would send something are disabled.
        for (int id : {kMonitorRequestAll, kMonitorRequestRange, kMonitorSend, kMonitorClearMemory, kMonitorKeyLock,
                       kMonitorSyncToPc, kMonitorSetTime, kMonitorSerial, kMonitorVersion})
          EnableDlgItem(dialog, id, false);
        break;
      }
      SetDlgItemText(dialog, kMonitorDeviceName, "TIMY from Alge");
      const int slot = RunningSlot(kDeviceTimy);
      int count = 0;
      if (slot >= 0) {
        Status(dialog, "Timyn kytkent\xe4 OK");
        SetDlgItemText(dialog, kMonitorPort, PortText(Devices().slots[static_cast<size_t>(slot)].comNumber));
      } else if (FindNetDeviceByType(kDeviceTimy, &count) != kNoSocket) {
        Status(dialog, "Timyn kytkent\xe4 OK");
        SetDlgItemText(dialog, kMonitorPort, "SerialServerill\xe4");
      } else {
        Status(dialog, "Timy\xe4 ei ole kytketty");
        SetDlgItemText(dialog, kMonitorPort, "Not OK");
      }
      break;
    }
  }
}

void OnRawMessage(Hwnd dialog, WParam wParam, LParam lParam) {
  const std::string* block = PayloadValue<std::string>(lParam);
  if (!block) return;
  MonitorState* state = StateOf(dialog);
  // The low word of wParam gives the message length; taking the smaller of it and the block's size
  // keeps the cut inside the block.
  const std::string message = block->substr(0, std::min<size_t>(block->size(), static_cast<size_t>(wParam & 0xFFFF)));
  const Hwnd list = GetDlgItem(dialog, kMonitorList);
  ListBoxAddString(list, message);
  // The first message that fits fills the awaited box. For the ATU-X any non-empty message fits;
  // for a clock the first letter picks the column where the text starts, so "P1234ABC" gives
  // "ABC". A message with another first letter leaves the target waiting.
  if (state->replyTarget != 0 && !message.empty()) {
    size_t column = std::string::npos;
    if (state->kind == MonitorKind::AtuX) column = 5;
    else if (message[0] == 'H') column = 7;
    else if (message[0] == 'P') column = 5;
    else if (message[0] == 'N') column = 4;
    if (column != std::string::npos) {
      // A message shorter than the column gives an empty reply, as substr throws on a start past
      // the end. Trailing control characters such as CR and LF are then dropped.
      std::string reply = column < message.size() ? message.substr(column) : std::string();
      while (!reply.empty() && static_cast<unsigned char>(reply.back()) < 32) reply.pop_back();
      SetDlgItemText(dialog, state->replyTarget, reply);
      state->replyTarget = 0;
    }
  }
  for (const std::string& line : MonitorDump(message, state->kind == MonitorKind::TagReader)) ListBoxAddString(list, line);
  ListBoxSetTopIndex(list, std::max(0, ListBoxGetCount(list) - 1));
}

LResult MonitorProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      // lParam is the state pointer handed to CreateDialog. It has to be stored first, since
      // InitMonitor and the later messages get the state through StateOf.
      SetUserData(dialog, lParam);
      InitMonitor(dialog, StateOf(dialog));
      return 1;
    }
    case MsgForeignTag: OnRawMessage(dialog, wParam, lParam); return 0;
    case WM_DESTROY: {
      MonitorState* state = StateOf(dialog);
      if (!state) return 0;
      std::atomic<Hwnd>& handle = HandleOf(state->kind);
      // Cleared only while it still names this dialog, so the handle of another window is left
      // alone.
      if (handle.load() == dialog) handle = 0;
      // With the user data zeroed, StateOf gives null to a message that arrives after the delete,
      // and the command branch tests for that.
      SetUserData(dialog, 0);
      delete state;
      return 0;
    }
    case WM_COMMAND: {
      const int id = static_cast<int>(LowWord(wParam));
      // Exit and the list clearing are handled ahead of the switch on the kind, so they work in
      // each monitor and need no state. Esc in a dialog sends IDCANCEL.
      if (id == kMonitorExit || id == IDCANCEL) {
        DestroyWindow(dialog);
        return 0;
      }
      if (id == kMonitorClearList) {
        Status(dialog, "");
        ListBoxResetContent(GetDlgItem(dialog, kMonitorList));
        return 0;
      }
      MonitorState* state = StateOf(dialog);
      if (!state) return 0;
      switch (state->kind) {
        case MonitorKind::Clock: OnClockButton(dialog, id); break;
        case MonitorKind::AtuX: OnAtuXButton(dialog, id); break;
        case MonitorKind::TagReader:
          if (id == kMonitorClearMemory || id == kMonitorKeyLock || id == kMonitorRequestRange || id == kMonitorRequestAll ||
              id == kMonitorSyncToPc || id == kMonitorSerial || id == kMonitorVersion) {
            state->replyTarget = 0;
            Status(dialog, "Ei tuettu toiminto Tagiluvussa");
          }
          break;
      }
      return 0;
    }
    default: return 0;
  }
}

// ToggleMonitorWindow calls the lambda after its test for an open window, so closing one makes no
// state. Until the new window exists, the unique_ptr holds the state.
LResult Toggle(Hwnd mainWindow, MonitorKind kind, int deviceType) {
  return ToggleMonitorWindow(HandleOf(kind), mainWindow, MonitorTemplate(), MonitorProc,
                             [&] { return std::make_unique<MonitorState>(MonitorState{kind, deviceType, 0}); });
}

}  // namespace

const DialogTemplate& MonitorTemplate() {
  // Built at the first call and kept until the program ends, so the returned reference stays valid
  // while a dialog uses it.
  static const DialogTemplate t = MakeTemplate();
  return t;
}

std::vector<std::string> MonitorDump(std::string_view message, bool withOffsets) {
  std::vector<std::string> lines;
  std::string line;
  char part[16];
  for (size_t i = 0; i < message.size(); ++i) {
    const auto byte = static_cast<unsigned char>(message[i]);
    if (withOffsets) {
      if (i % 16 == 0) {
        // A line with offsets is stored when the next one starts, and the last one after the loop.
        // An empty message gives no lines.
        if (!line.empty()) lines.push_back(line);
        std::snprintf(part, sizeof part, "%02X: ", static_cast<unsigned>(i));
        line = part;
      }
      std::snprintf(part, sizeof part, "%02X ", byte);
    } else {
      std::snprintf(part, sizeof part, "%02X", byte);
    }
    line += part;
    // Two characters a byte, so the limit is first passed at 34: 40 bytes give lines of 17, 17 and
    // 6 bytes.
    if (!withOffsets && line.size() > 32) {
      lines.push_back(line);
      line.clear();
    }
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

LResult ToggleTagReaderMonitor(Hwnd mainWindow, LParam) { return Toggle(mainWindow, MonitorKind::TagReader, kNetDeviceTagReader); }

// Any lParam but kDevicePowertime means Timy. As both share one handle, the command for one closes
// an open window of the other instead of switching it.
LResult ToggleClockMonitor(Hwnd mainWindow, LParam lParam) {
  return Toggle(mainWindow, MonitorKind::Clock, lParam == kDevicePowertime ? kDevicePowertime : kDeviceTimy);
}

LResult ToggleAtuXMonitor(Hwnd mainWindow) { return Toggle(mainWindow, MonitorKind::AtuX, kDeviceAtuX); }

// Sent rather than posted, because the caller needs the monitor's answer. With no monitor open
// there is nothing to refuse, hence 0.
LResult AskEcbMonitorToClose() {
  const Hwnd ecb = Devices().ecbMonitorWindow.load();
  if (!ecb || !IsWindow(ecb)) return 0;
  return SendDialogMessage(ecb, WM_COMMAND, kEcbExit, 0);
}

// The ECB monitor is destroyed here without being asked, so AskEcbMonitorToClose has to come
// earlier if its options are to be written.
void CloseDeviceWindows() {
  FreeTagReads();
  DeviceState& d = Devices();
  for (std::atomic<Hwnd>* handle : {&d.clockMonitorWindow, &d.tagMonitorWindow, &d.atuxMonitorWindow, &d.ecbMonitorWindow}) {
    // A device monitor clears its own handle in WM_DESTROY; the assignment after it also covers a
    // handle whose window is already gone.
    const Hwnd open = handle->load();
    if (open && IsWindow(open)) DestroyWindow(open);
    *handle = 0;
  }
}

}  // namespace tikora
