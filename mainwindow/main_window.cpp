/*
 * Routes the main window's messages. MainWindowProc scans kMessages, and the handler found either
 * does the work here or hands it on through CommandRoutes(), whose function objects can be
 * replaced one by one. WM_COMMAND takes a second step, a search by command id in DispatchCommand.
 * Once a handler has returned, the procedure calls FindChangesClosingProcedure, except after
 * WM_PAINT. Device and network threads reach the window through messages, whose handlers update
 * lamps, status bar and boxes. The timer handler refreshes the clock and the count of unsaved
 * changes and drives the on-line pages and the start clock.
 */
#include "mainwindow/main_window.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "core/event_data.h"
#include "core/found_changes.h"
#include "devices/biathlon_range.h"
#include "devices/menu_commands.h"
#include "devices/tag_reading_window.h"
#include "devices/start_clock.h"
#include "devices/tag_reads.h"
#include "disciplines/menu_commands.h"
#include "formats/menu_commands.h"
#include "mainwindow/menu_commands.h"
#include "mainwindow/session_end.h"
#include "services/settings.h"
#include "mainwindow/startup.h"
#include "services/status_bar.h"
#include "services/string_table.h"
#include "services/time_list.h"
#include "network/change_distribution.h"
#include "network/connection_threads.h"
#include "network/menu_commands.h"
#include "platform/codepage.h"
#include "platform/window/bars.h"
#include "platform/window/menu.h"
#include "platform/window/window.h"
#include "registration/menu_commands.h"
#include "results/menu_commands.h"
#include "results/online_pages.h"
#include "results/split_values.h"
#include "starts/menu_commands.h"

namespace tikora {

using namespace platform;

namespace {

constexpr uint32_t kSystemMenuFlag = 0x2000;  // MF_SYSMENU
// Counts a terminating zero: OnMenuSelect cuts a text of 128 characters or more to 127.
constexpr size_t kHelpTextSize = 128;

// Help texts of the top-level popups by position; 28 has no text.
constexpr int kTopLevelHelp[12] = {1109, 1099, 1101, 1103, 1105, 1107, 1102, 40048, 40046, 1112, 1110, 28};

LResult OnCommand(Hwnd window, uint32_t, WParam wParam, LParam lParam) {
  return DispatchCommand(CommandDescriptor{MainCommandTable(), kDefaultWindow}, window, wParam, lParam);
}

LResult OnTimerMessage(Hwnd window, uint32_t, WParam, LParam) { return OnTimer(window); }

// The route is read at each message, so a replacement put into CommandRoutes() takes effect at
// once although the message table itself is constant.
LResult ToTimeList(Hwnd window, uint32_t message, WParam wParam, LParam lParam) {
  return CommandRoutes().timeListMessage(window, message, wParam, lParam);
}

// Raw reads for the tag reading window; the block goes on with the message.
LResult OnForeignTagMessage(Hwnd window, uint32_t, WParam wParam, LParam lParam) {
  return OnForeignTag(window, wParam, lParam);
}

// Shooting results and range messages that a reader thread posted; applied and shown
// here on the GUI thread.
LResult OnShootingPenalty(Hwnd, uint32_t, WParam, LParam lParam) { return OnPostedShootingResult(lParam); }

LResult ToOnlineUpdate(Hwnd window, uint32_t message, WParam wParam, LParam lParam) {
  return CommandRoutes().onlineUpdate(window, message, wParam, lParam);
}

LResult OnPeerSocketMessage(Hwnd, uint32_t, WParam wParam, LParam lParam) {
  OnPeerSocketEvent(wParam, lParam);
  return 0;
}

// Device texts have a part of their own: OnMenuSelect writes part 0 and OnTimer parts 1 to 3, so
// neither overwrites them.
constexpr int kDeviceStatusPart = 4;

// wParam is the lamp's number and lParam its new state; kLampFree gives the lamp back instead of
// setting a state. The lamps are repainted in both cases.
LResult OnDeviceLamp(Hwnd, uint32_t, WParam wParam, LParam lParam) {
  const int lamp = static_cast<int>(wParam);
  if (lParam == kLampFree)
    FreeLamp(lamp);
  else
    SetLampState(lamp, static_cast<int>(lParam));
  PaintLamps();
  return 0;
}

LResult OnDeviceStatus(Hwnd, uint32_t, WParam, LParam lParam) {
  const DeviceStatusText* status = PayloadValue<DeviceStatusText>(lParam);
  // Without a payload the status bar keeps the text it had.
  if (!status) return 0;
  Colour colour = kDefaultColour;
  switch (status->colour) {
    case StatusColour::Red: colour = Rgb(255, 0, 0); break;
    case StatusColour::Green: colour = Rgb(0, 255, 0); break;
    case StatusColour::Highlight: colour = StartupSettings().changeColour; break;
    case StatusColour::Default: break;
  }
  // The payload is UTF-8, while the status bar gets Windows-1252, the same encoding as the byte
  // escapes in this file's own literals.
  SetStatusTextColoured(Utf8ToCp1252(status->text), kDeviceStatusPart, 0, colour);
  return 0;
}

LResult OnDeviceNoticeMessage(Hwnd window, uint32_t, WParam, LParam lParam) {
  OnDeviceNotice(window, lParam);
  return 0;
}

LResult OnNetNoticeMessage(Hwnd, uint32_t, WParam wParam, LParam lParam) {
  OnNetNotice(wParam, lParam);
  return 0;
}

// In table order; the first match wins.
constexpr MessageEntry kMessages[] = {
    {WM_COMMAND, OnCommand},
    {WM_PAINT, ToTimeList},
    {WM_TIMER, OnTimerMessage},
    {WM_KEYDOWN, ToTimeList},
    {WM_CHAR, ToTimeList},
    {WM_HOTKEY, ToTimeList},
    {MsgPeerSocketEvent, OnPeerSocketMessage},
    {WM_CONTEXTMENU, ToTimeList},
    {WM_NOTIFY, OnMainNotify},
    {MM_JOY1BUTTONDOWN, ToTimeList},
    {MM_JOY2BUTTONDOWN, ToTimeList},
    {WM_LBUTTONDBLCLK, ToTimeList},
    {WM_LBUTTONDOWN, ToTimeList},
    {WM_SIZE, OnSize},
    {WM_VSCROLL, ToTimeList},
    {WM_MOVE, ToTimeList},
    {MsgAddNumberTime, ToTimeList},
    {MsgAddCompetitorTime, ToTimeList},
    {MsgAddTime, ToTimeList},
    {MsgOnlineUpdate, ToOnlineUpdate},
    {WM_MENUSELECT, OnMenuSelect},
    {MsgForeignTag, OnForeignTagMessage},
    {WM_ACTIVATE, ToTimeList},
    {WM_CREATE, OnCreate},
    {WM_DROPFILES, OnDropFiles},
    {WM_DESTROY, OnDestroy},
    {WM_QUERYENDSESSION, OnQueryEndSession},
    // SIGTERM or SIGHUP: the session ends.
    {MsgSessionEnd, OnSessionEnd},
    {WM_CLOSE, OnClose},
    // Boxes that network threads ask the GUI thread to show.
    {MsgNetNotice, OnNetNoticeMessage},
    // What the device threads post.
    {MsgDeviceLamp, OnDeviceLamp},
    {MsgDeviceStatus, OnDeviceStatus},
    {MsgDeviceNotice, OnDeviceNoticeMessage},
    {MsgTagPacket, [](Hwnd w, uint32_t, WParam, LParam l) { return OnTagPacket(w, l); }},
    {kMsgShootingPenalty, OnShootingPenalty},
};

// The time is in hundredths of a second, 360000 to the hour and 6000 to the minute. For 4567800
// the hours are 12, the minutes 761 % 60 = 41 and the seconds 45678 % 60 = 18, which gives
// "12:41:18"; hundredths are dropped, not rounded.
std::string ClockText(TimeValue t) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", t / 360000, t / 6000 % 60, t / 100 % 60);
  return text;
}

}  // namespace

// Sets all the routes back to the program's own entry points, so one call undoes whatever
// replacements were made. A route added to the struct needs a line here too, since calling an
// empty std::function throws.
void CommandRoutesData::Reset() {
  mainWindow = MainWindowCommand;
  fileCommands = CompetitionFileCommand;
  results = ResultsCommand;
  registration = RegistrationCommand;
  starts = StartsCommand;
  devices = DevicesCommand;
  network = NetworkCommand;
  disciplines = DisciplinesCommand;
  formats = FormatsCommand;
  tagMonitorLine = [](Hwnd, int, WParam wParam, LParam lParam) -> LResult {
    OnTagMonitorLine(wParam, lParam);
    return 0;
  };
  netMessage = [](Hwnd, int, WParam wParam, LParam lParam) -> LResult {
    DistributeNetMessage(wParam, lParam);
    return 0;
  };
  timeListMessage = TimeListMessage;
  // The on-line pages are written by the results once they serve the tick.
  onlineUpdate = OnOnlineUpdate;
}

// The one shared object is built on first use and filled by Reset() before anyone gets it, so the
// routes can be called without any set-up at start. Callers get a reference, and what they change
// holds for later dispatches.
CommandRoutesData& CommandRoutes() {
  static CommandRoutesData routes = [] {
    CommandRoutesData r;
    r.Reset();
    return r;
  }();
  return routes;
}

std::span<const MessageEntry> MainMessageTable() { return kMessages; }

LResult CallDefaultProc(int kind, Hwnd window, uint32_t message, WParam wParam, LParam lParam) {
  // One window procedure stands for the dialog and MDI defaults alike here.
  if (kind >= kDefaultWindow && kind <= kDefaultMdiFrame) return DefWindowProc(window, message, wParam, lParam);
  return 0;
}

LResult MainWindowProc(Hwnd window, uint32_t message, WParam wParam, LParam lParam) {
  for (const MessageEntry& entry : kMessages) {
    if (entry.message != message) continue;
    // The handler's answer is kept before the changes are sent, so the sending cannot alter what
    // the window returns.
    const LResult result = entry.handler(window, message, wParam, lParam);
    if (message != WM_PAINT) FindChangesClosingProcedure();  // what the command, dialog or time changed goes out
    return result;
  }
  // Messages without an entry come here and skip the sending of changes as well.
  return CallDefaultProc(kDefaultWindow, window, message, wParam, lParam);
}

// The high word of wParam, where controls and accelerators put their notification code, plays no
// part in the search, but the handler still gets wParam whole. The search is linear and stops at
// the first match, so a second entry with the same id would not be reached.
LResult DispatchCommand(const CommandDescriptor& descriptor, Hwnd window, WParam wParam, LParam lParam) {
  const uint32_t id = LowWord(wParam);
  for (const CommandEntry& entry : descriptor.entries) {
    const CommandEntry e = entry;  // packed: read the fields through a copy
    if (e.id == id) return e.handler(window, static_cast<int>(id), wParam, lParam);
  }
  return CallDefaultProc(descriptor.defaultKind, window, WM_COMMAND, wParam, lParam);
}

LResult OnTimer(Hwnd) {
  TakeProgramDate();
  const TimeValue now = GetClockTime(kPrecisionHundredths);
  const std::string clock = ClockText(now);
  SetStatusText(clock, 3);
  // Changes an interim save holds are still missing from the competition file, and so
  // are the time list's changes while it differs from the save.
  const EventData& e = Event();
  // saveState counts only while it is negative. With 3 counted changes, a saveState of -2 and 1
  // unsaved time-list change the sum is 6; a saveState of 5 would add nothing.
  const int changes = e.changeCounter.Value() + (e.saveState < 0 ? -e.saveState : 0) + UnsavedTimeListChanges();
  const std::string count = std::to_string(changes);
  if (changes < 1) {
    SetStatusTextColoured("Talletettu", 1, SBT_POPOUT, kDefaultColour);
  } else {
    SetStatusTextColoured("Muutoksia:", 1, SBT_POPOUT, StartupSettings().changeColour);
  }
  // Written in both cases, so that a 0 replaces the old number after a save.
  SetStatusText(count, 2);
  // The on-line pages count down here; each page says "tehty" itself once written.
  OnlineTimerTick(MainWindow());
  // The on-screen start clock, while it runs, counts down on the same second.
  TickStartClock(MainWindow(), now);
  return 0;
}

// The order of the tests matters. For an ordinary item the low word is a command id, which is also
// the number of its help string; for a popup it is a position, so popups must be sorted out before
// the word is used as an index.
LResult OnMenuSelect(Hwnd window, uint32_t, WParam wParam, LParam lParam) {
  const uint32_t item = LowWord(wParam);
  const uint32_t flags = HighWord(wParam);
  const auto menu = static_cast<Hmenu>(lParam);
  std::string text;
  // Windows reports a closed menu with flags 0xFFFF and no menu handle. This must be tested first:
  // 0xFFFF has all flag bits set and would pass for a separator below.
  if (flags == 0xFFFF && menu == 0) {
    text = LoadString(kStringTitle);
  } else if (flags & MF_SEPARATOR) {
    text.clear();
  } else if (!(flags & MF_POPUP)) {
    text = LoadString(static_cast<int>(item));
  } else if (flags & kSystemMenuFlag) {
    text = LoadString(kStringSystemMenu);
  } else if (menu != GetMenu(window)) {
    // A position inside a submenu says nothing about the top-level popups, so it must not reach
    // kTopLevelHelp. In the menu bar itself position 2, for example, shows string 1101.
    text = "Alimenussa lis\xe4\xe4";
  } else if (item < std::size(kTopLevelHelp)) {
    text = LoadString(kTopLevelHelp[item]);
  }
  if (text.size() >= kHelpTextSize) text.resize(kHelpTextSize - 1);
  SetStatusText(text, 0);
  return 0;
}

// Either bar may be missing when a size message arrives, so each handle is checked. GetWindowRect
// answers in screen coordinates; only the height is taken from it, and the position is worked out
// from the client area.
LResult OnSize(Hwnd window, uint32_t message, WParam wParam, LParam lParam) {
  const AppStateData& app = AppState();
  const Rect client = GetClientRect(window);
  if (app.toolbar) {
    const Rect bar = GetWindowRect(app.toolbar);
    MoveWindow(app.toolbar, Rect{0, 0, client.right, bar.Height()});
  }
  if (app.statusBar) {
    const Rect bar = GetWindowRect(app.statusBar);
    // With a client height of 600 and a bar 20 high the top edge comes to 580. The parts are set
    // again afterwards, at each new size.
    MoveWindow(app.statusBar, Rect{0, client.bottom - bar.Height(), client.right, client.bottom});
    SetStatusParts(window);
  }
  // The time list comes last, when both bars are already in their new places.
  return CommandRoutes().timeListMessage(window, message, wParam, lParam);
}

}  // namespace tikora
