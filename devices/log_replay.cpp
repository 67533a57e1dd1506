/*
 * Replays a log file through the tag-read handling, one line per timer tick, from a dialog of
 * which one can be open at a time. Starting sets the timer and reads the first line at once; each
 * read goes through ReadLogLine and leaves the byte offset for the next. That offset lives in a
 * ReplayState made when the dialog is set up, kept in the window's user data and deleted when the
 * window is destroyed. At the end of the file an ordinary log stops, while a Palkeo log keeps its
 * timer and waits for more.
 */
#include "devices/log_replay.h"

#include <cstdio>
#include <string>

#include "core/work_folder.h"
#include "services/device_messages.h"
#include "devices/ecb.h"
#include "devices/port_slots.h"
#include "services/file_dialog.h"
#include "services/status_bar.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/window.h"

namespace tikora {

using namespace platform;

namespace {

constexpr int kListRows = 9;

// position is the byte offset of the next line, or -1 when there is nothing to go on with, and
// timer ticks are then ignored. lamp is -1 until one has been allotted.
struct ReplayState {
  bool palkeo = false;
  long position = -1;
  int lamp = -1;
};

Hwnd& ReplayWindow() {
  static Hwnd window = 0;
  return window;
}

DialogTemplate MakeTemplate() {
  DialogTemplate t;
  t.name = "LOKILUKU";
  t.caption = "Tunnisteiden luku tiedostosta";
  t.cx = 260;
  t.cy = 186;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  t.controls = {
      Label(-1, "Tiedosto", 6, 6, 60, 9),
      EditBox(kReplayFileName, 6, 16, 170, 12),
      Button(kReplayChoose, "&Hae luettava tiedosto", 182, 15, 72, 14),
      Label(-1, "Luettu tavum\xe4\xe4r\xe4", 6, 34, 80, 9),
      EditBox(kReplayPosition, 90, 32, 60, 12, ES_AUTOHSCROLL | ES_READONLY),
      Label(-1, "Sadasosat lukujen v\xe4lill\xe4", 6, 50, 100, 9),
      EditBox(kReplayInterval, 110, 48, 40, 12),
      ListBox(kReplayList, 6, 66, 248, 80, WS_VSCROLL | WS_HSCROLL | WS_BORDER),
      Label(kReplayStatus, "", 6, 150, 180, 9),
      Button(kReplayStart, "&Aloita", 6, 166, 60, 14),
      Button(kReplayStop, "&Pys\xe4yt\xe4", 72, 166, 60, 14),
      DefaultButton(kReplayQuit, "Lopetus", 194, 166, 60, 14),
  };
  return t;
}

ReplayState* StateOf(Hwnd dialog) { return reinterpret_cast<ReplayState*>(GetUserData(dialog)); }

void Lamp(ReplayState* s, int state) {
  if (s->lamp >= 0) PostMessage(Devices().mainWindow, MsgDeviceLamp, static_cast<WParam>(s->lamp), state);
}

// The position is left as it is, so a stopped replay goes on from the same line when started
// again.
void Stopped(Hwnd dialog) {
  KillTimer(dialog, kReplayTimer);
  Lamp(StateOf(dialog), kLampError);
  SetDlgItemText(dialog, kReplayStatus, "Lukeminen pys\xe4ytetty");
  EnableDlgItem(dialog, kReplayStart, true);
  EnableDlgItem(dialog, kReplayStop, false);
}

void Start(Hwnd dialog) {
  Lamp(StateOf(dialog), kLampData);
  int interval = GetDlgItemInt(dialog, kReplayInterval, nullptr, false);
  // The field holds hundredths of a second and the timer wants milliseconds: 50 gives 500. The
  // floor of 1 keeps zero from reaching the timer.
  if (interval < 1) interval = 1;
  SetTimer(dialog, kReplayTimer, static_cast<int64_t>(interval) * 10);
  SetDlgItemText(dialog, kReplayStatus, "Lukeminen aloitettu");
  EnableDlgItem(dialog, kReplayStart, false);
  EnableDlgItem(dialog, kReplayStop, true);
  // Comes last because the read is done before SendMessage returns. If it fails, Stopped sets the
  // text and buttons, and these must not be overwritten here.
  SendMessage(dialog, WM_COMMAND, kReplayReadLine, 0);
}

void ReadOne(Hwnd dialog) {
  ReplayState* s = StateOf(dialog);
  std::string line;
  const long next = ReadLogLine(&line, GetDlgItemText(dialog, kReplayFileName), s->position);
  // A file that cannot be opened gives the same -1 as the end of the log, so both are treated
  // alike below.
  if (next < 0) {
    // The timer and position are kept, and the next tick tries the same place again.
    if (s->palkeo) {
      Lamp(s, kLampQuiet);  // waiting for the log to grow
      return;
    }
    // Set before stopping: a tick still in the queue then does nothing, and the start button
    // begins again from byte 0.
    s->position = -1;
    SetDlgItemInt(dialog, kReplayPosition, -1);
    Stopped(dialog);
    return;
  }
  s->position = next;
  SetDlgItemInt(dialog, kReplayPosition, static_cast<int>(next));
  // An empty line moves the position on but is no tag read.
  if (line.empty()) return;
  HandleTagRead(Devices().mainWindow, line, s->palkeo);
  const Hwnd list = GetDlgItem(dialog, kReplayList);
  ListBoxAddString(list, line);
  // One line goes in and at most one comes out, so the list holds the latest nine.
  if (ListBoxGetCount(list) > kListRows) ListBoxDeleteString(list, 0);
}

LResult ReplayProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: {
      auto* s = new ReplayState;
      // The 2 comes from ShowLogReplay, through the last argument of CreateDialog.
      s->palkeo = lParam == 2;
      SetUserData(dialog, reinterpret_cast<LParam>(s));
      SetDlgItemText(dialog, kReplayFileName, s->palkeo ? "*.txt" : "*.log");
      SetDlgItemInt(dialog, kReplayPosition, -1);
      s->lamp = DeviceHooks().allocLamp(7, kLampQuiet);
      SetDlgItemInt(dialog, kReplayInterval, ProfileGetInt("LOKILUKU", "TIMER", 50, WorkFilePath("Tikora.ini")));
      EnableDlgItem(dialog, kReplayStart, true);
      EnableDlgItem(dialog, kReplayStop, false);
      return 1;
    }
    case WM_TIMER:
      if (wParam == kReplayTimer && StateOf(dialog) && StateOf(dialog)->position >= 0) ReadOne(dialog);
      return 0;
    case WM_DESTROY: {
      ReplayState* s = StateOf(dialog);
      KillTimer(dialog, kReplayTimer);
      if (s) {
        if (s->lamp >= 0) PostMessage(Devices().mainWindow, MsgDeviceLamp, static_cast<WParam>(s->lamp), -1);
        delete s;
        // Cleared after the delete so that StateOf gives null, which the timer branch tests for.
        SetUserData(dialog, 0);
      }
      if (ReplayWindow() == dialog) ReplayWindow() = 0;
      return 0;
    }
    case WM_COMMAND:
      switch (LowWord(wParam)) {
        case kReplayReadLine: ReadOne(dialog); return 0;
        case kReplayChoose: {
          std::string name = GetDlgItemText(dialog, kReplayFileName);
          // Cancelling changes nothing, and a replay that is running goes on.
          if (!AskFileName(dialog, 0, "txt", "Lokitiedostot", name, "Lokitiedostot|" + name + "|")) return 0;
          SetDlgItemText(dialog, kReplayFileName, name);
          // A newly chosen file is read from its beginning. If a replay was running, setting the
          // same timer id again replaces its timer.
          StateOf(dialog)->position = 0;
          ListBoxResetContent(GetDlgItem(dialog, kReplayList));
          Start(dialog);
          return 0;
        }
        case kReplayStart:
          // Only a finished or never started replay goes back to the beginning; a stopped one
          // keeps its place.
          if (StateOf(dialog)->position < 0) StateOf(dialog)->position = 0;
          Start(dialog);
          return 0;
        case kReplayStop: Stopped(dialog); return 0;
        case kReplayQuit:
        case IDCANCEL:
          ProfileWriteString("LOKILUKU", "TIMER", GetDlgItemText(dialog, kReplayInterval), WorkFilePath("Tikora.ini"));
          Lamp(StateOf(dialog), kLampError);
          // The main window ends the dialog, as the command with 777 asks.
          PostMessage(Devices().mainWindow, WM_COMMAND, MakeWParam(40270, 777), 0);
          return 0;
        default: return 0;
      }
    default: return 0;
  }
}

}  // namespace

const DialogTemplate& LogReplayTemplate() {
  static const DialogTemplate t = MakeTemplate();
  return t;
}

void ForgetLogReplayWindow() { ReplayWindow() = 0; }

// The handle is checked with IsWindow because the window may have gone while the handle was kept.
Hwnd LogReplayWindow() {
  const Hwnd w = ReplayWindow();
  return w && IsWindow(w) ? w : 0;
}

// The 777 form is handled before the test for an open dialog, since closing that dialog is its
// purpose. It returns 0 even when none was open.
LResult ShowLogReplay(Hwnd window, int command, WParam wParam) {
  if (HighWord(wParam) == 777) {
    if (const Hwnd open = LogReplayWindow()) DestroyWindow(open);
    ReplayWindow() = 0;
    return 0;
  }
  if (LogReplayWindow()) return 1;
  const Hwnd dialog = CreateDialog(window, LogReplayTemplate(), ReplayProc, command == 40271 ? 2 : 1);
  if (!dialog) return 1;
  ReplayWindow() = dialog;
  return 0;
}

// The file is opened anew for each line, so text added since the last call is seen. Binary mode
// keeps the offset a plain byte count: "ab\r\n" at 0 gives "ab" and returns 4. Characters past 259
// are not stored but are counted, so the next call starts at a true line start.
long ReadLogLine(std::string* line, const std::string& fileName, long offset) {
  line->clear();
  FILE* f = std::fopen(fileName.c_str(), "rb");
  if (!f) return -1;
  if (offset < 0 || std::fseek(f, offset, SEEK_SET) != 0) {
    std::fclose(f);
    return -1;
  }
  long used = 0;
  bool ended = false;
  int c;
  while ((c = std::fgetc(f)) != EOF) {
    ++used;
    if (c == '\n') {
      ended = true;
      break;
    }
    if (c != '\r' && line->size() < 259) line->push_back(static_cast<char>(c));
  }
  std::fclose(f);
  // The partial text is cleared and the caller keeps its old offset, so the whole line is read
  // once its end has been written.
  if (!ended) {
    line->clear();
    return -1;
  }
  return offset + used;
}

}  // namespace tikora
