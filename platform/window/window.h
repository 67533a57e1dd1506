// The window system: windows with a procedure and user data, the message queue, timers,
// hot keys, focus, keyboard routing, dropped files, the clipboard and beeps. All state
// lives here, in one object that Reset() renews; a backend (backend.h) only shows it.
//
// Threads: PostMessage and PostOwned may be called from any thread. Everything else
// belongs to the GUI thread, the thread that last called Reset().
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/messages.h"
#include "platform/window/paint.h"

namespace tikora::platform {

// A window procedure, and a dialog procedure (which returns nonzero when it handled the
// message; notification answers go through SetDlgMsgResult).
using WindowProc = std::function<LResult(Hwnd, uint32_t, WParam, LParam)>;
using DialogProc = WindowProc;

enum class WindowKind {
  Frame,          // a top-level or plain child window with its own procedure
  Dialog,
  PropertySheet,
  Static,
  Edit,
  PushButton,
  DefPushButton,
  CheckBox,       // the procedure sets the check itself
  AutoCheckBox,
  RadioButton,    // the procedure sets the check itself
  AutoRadioButton,
  GroupBox,
  ListBox,
  ComboBox,
  UpDown,
  ProgressBar,
  ListView,
  StatusBar,
  Toolbar,
};

struct WindowDescription {
  WindowKind kind = WindowKind::Frame;
  std::string text;  // title or control text
  uint32_t style = WS_OVERLAPPEDWINDOW;
  Rect rect;         // pixels; screen for top-level windows, parent client for children
  Hwnd parent = 0;   // children only
  Hwnd owner = 0;    // top-level windows: owner window
  int id = 0;        // control id
  WindowProc proc;   // Frame windows; none = default handling
  LParam createParam = 0;  // lParam of WM_CREATE
};

// An owned block handed over with a posted message. The handler sees it as lParam and
// may take it with TakePayload; otherwise it is freed after the handler returns, and
// also when the message is dropped (window gone, queue reset).
class Payload {
 public:
  virtual ~Payload() = default;
};

template <class T>
class BoxedPayload : public Payload {
 public:
  explicit BoxedPayload(T v) : value(std::move(v)) {}
  T value;
};

template <class T>
std::unique_ptr<Payload> MakePayload(T value) {
  return std::make_unique<BoxedPayload<T>>(std::move(value));
}

// The value inside the payload that a handler got as lParam; null for another type.
template <class T>
T* PayloadValue(LParam lParam) {
  auto* boxed = dynamic_cast<BoxedPayload<T>*>(reinterpret_cast<Payload*>(lParam));
  return boxed ? &boxed->value : nullptr;
}

// Takes the payload of the message now being handled out of the queue's care.
std::unique_ptr<Payload> TakePayload(LParam lParam);

// Lifetime of the whole system.
void ResetWindowSystem();
bool IsGuiThread();

// Reports a fault of the program's use of the system that a test must see (an
// unexpected message box, a modal dialog nobody answers). The default prints it and
// aborts; tests install a hook that fails the test instead.
using FailureHook = std::function<void(const std::string&)>;
void SetFailureHook(FailureHook hook);
void ReportFailure(const std::string& what);

// No exception ends the program: what a window procedure throws is caught where the loop
// dispatches (a posted message, a timer, a paint, the operator's input), and the loop
// goes on. The handler hears what was being done: the outermost message the exception
// passed through (message 0 when it passed none) and where the loop was.
struct DispatchFailure {
  const char* source = "";  // "posted message", "timer", "paint", "input"
  Hwnd hwnd = 0;
  uint32_t message = 0;
  WParam wParam = 0;
  LParam lParam = 0;
  std::string error;  // the exception's what()
};
using DispatchFailureHandler = std::function<void(const DispatchFailure&)>;
// Without a handler the failure goes to ReportFailure.
// Returns the handler it replaces.
DispatchFailureHandler SetDispatchFailureHandler(DispatchFailureHandler handler);
// Runs one piece of the backend's input handling under that catch; false when it threw.
bool RunGuarded(const char* source, const std::function<void()>& work);

// Windows.
Hwnd CreateWindowFrom(const WindowDescription& description);
bool DestroyWindow(Hwnd hwnd);
bool IsWindow(Hwnd hwnd);
WindowKind GetWindowKind(Hwnd hwnd);
Hwnd GetParent(Hwnd hwnd);  // the parent of a child, else the owner
Hwnd GetOwner(Hwnd hwnd);
std::vector<Hwnd> GetChildren(Hwnd hwnd);
int GetDlgCtrlID(Hwnd hwnd);
uint32_t GetWindowStyle(Hwnd hwnd);
void SetWindowStyle(Hwnd hwnd, uint32_t style);
void SetWindowProc(Hwnd hwnd, WindowProc proc);
void SetUserData(Hwnd hwnd, LParam data);
LParam GetUserData(Hwnd hwnd);

bool SetWindowText(Hwnd hwnd, std::string_view text);
std::string GetWindowText(Hwnd hwnd);

Rect GetWindowRect(Hwnd hwnd);   // screen coordinates for top-level windows
Rect GetClientRect(Hwnd hwnd);   // origin 0,0
bool MoveWindow(Hwnd hwnd, const Rect& rect);
Size GetScreenSize();
void SetScreenSize(Size size);
// How many screen pixels one of a dialog's pixels takes (1 where dialogs are drawn as the
// layer holds them): a dialog is on the screen when its left plus its width times this is.
double DialogScreenScale();

bool ShowWindow(Hwnd hwnd, bool show);
bool IsWindowVisible(Hwnd hwnd);
bool EnableWindow(Hwnd hwnd, bool enable);
bool IsWindowEnabled(Hwnd hwnd);
void SetWindowFont(Hwnd hwnd, const Font& font);
Font GetWindowFont(Hwnd hwnd);

Hwnd SetFocus(Hwnd hwnd);  // returns the window that had it
Hwnd GetFocus();
Hwnd GetActiveWindow();
bool SetActiveWindow(Hwnd hwnd);

// Messages.
LResult SendMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
bool PostMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);
bool PostOwned(Hwnd hwnd, uint32_t message, WParam wParam, std::unique_ptr<Payload> payload);
void PostQuitMessage(int code);
LResult DefWindowProc(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam);

// Handles one queued event: a posted message, else a paint, else a due timer. False
// when there was none.
bool PumpOne();
// Handles events until none is left; returns how many. A WM_QUIT stays queued.
int PumpMessages();
// The program's loop: handles events, waiting in the backend when there are none,
// until WM_QUIT; returns its code.
int RunMessageLoop();
// Number of posted messages waiting.
size_t PendingMessages();
// Milliseconds until the next timer is due (0 when one is due now), -1 with no timer.
int64_t MsUntilNextTimer();
// Handles events until `done` is true; false when nothing more could arrive (the
// backend reported it) before that.
bool RunNestedLoop(Hwnd modal, const std::function<bool()>& done);

// Painting: the surface of the window being painted, refilled from empty by each
// WM_PAINT (BeginPaint) and drawn on outside it (GetWindowSurface).
void InvalidateWindow(Hwnd hwnd);
bool UpdateWindow(Hwnd hwnd);
Surface& BeginPaint(Hwnd hwnd);
void EndPaint(Hwnd hwnd);
Surface& GetWindowSurface(Hwnd hwnd);

// Timers: WM_TIMER with the id as wParam, first after `periodMs`, then every period,
// by the monotonic clock. Setting an existing id restarts it.
bool SetTimer(Hwnd hwnd, uint32_t id, int64_t periodMs);
bool KillTimer(Hwnd hwnd, uint32_t id);
bool TimerActive(Hwnd hwnd, uint32_t id);

// System-wide hot keys: a registered key posts WM_HOTKEY (wParam the id, lParam the
// modifiers in the low word and the key in the high word) in place of the key press.
bool RegisterHotKey(Hwnd hwnd, int id, uint32_t modifiers, uint32_t virtualKey);
bool UnregisterHotKey(Hwnd hwnd, int id);

// Dropped files arrive as WM_DROPFILES with a payload of the paths.
using DroppedFiles = std::vector<std::string>;
void DragAcceptFiles(Hwnd hwnd, bool accept);
bool AcceptsDroppedFiles(Hwnd hwnd);
const DroppedFiles* GetDroppedFiles(LParam lParam);

// Clipboard text (Windows-1252), and beeps (kept for tests, sounded by the backend).
bool SetClipboardText(std::string_view text);
std::string GetClipboardText();
void MessageBeep(uint32_t type);
std::vector<uint32_t> TakeBeeps();
// Plays a sound file (a WAV file) without waiting for it; false when it cannot be played
// (no file, no sound device). The layer keeps the paths for tests.
bool PlayWaveFile(const std::string& path);
std::vector<std::string> TakePlayedSounds();

// The operator's keyboard and mouse (see also controls.h). A key press goes to a
// matching hot key first; in a modal dialog Enter, Esc and Tab are the dialog's; else
// WM_KEYDOWN (and WM_CHAR for a character key) is posted to the focus window.
// In a property sheet Ctrl+Tab and Ctrl+PgDn turn to the next page, Ctrl+Shift+Tab and
// Ctrl+PgUp to the one before.
void UserPressKey(uint32_t virtualKey, uint32_t modifiers = 0);
// The same page keys alone, for a screen backend whose widgets would take them first:
// true when the key turned (or was meant to turn) a page.
bool UserSheetPageKey(uint32_t virtualKey, uint32_t modifiers);
void UserChar(char character);
bool UserDropFiles(Hwnd hwnd, DroppedFiles files);

}  // namespace tikora::platform
