/*
 * Runs a window system modelled on Win32 inside one state object, where windows are reached
 * through integer handles that are looked up afresh on each call. Posted messages enter a queue
 * guarded by a mutex; PumpOne handles one of them, or else paints one window or fires one timer,
 * while SendMessage runs the window's procedure directly. Exceptions that leave a pumped handler
 * stop at a guard and go to a failure handler. Waiting, sound and the outside clipboard go through
 * a replaceable backend. ResetWindowSystem has to run first, on the thread that will own the
 * windows, because creating, sending and pumping assert that thread.
 */
#include <algorithm>
#include <atomic>
#include <cassert>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <utility>

#include "platform/clock.h"
#include "platform/codepage.h"
#include "platform/window/headless.h"
#include "platform/window/procedures_run.h"
#include "platform/window/window_internal.h"

namespace tikora::platform {

using detail::Find;
using detail::State;
using detail::Window;

namespace detail {

namespace {
FailureHook& Hook() {
  static FailureHook hook;
  return hook;
}
}  // namespace

// Built on first use. Its guiThread then still names no thread, so the assertions on IsGuiThread
// fail until ResetWindowSystem has stored the caller's id.
WindowSystem& State() {
  static WindowSystem state;
  return state;
}

// The map holds each window through a unique_ptr, so the pointer survives the creation of other
// windows but not the destruction of this one. After any call that can run a procedure, look the
// handle up again instead of keeping the pointer.
Window* Find(Hwnd hwnd) {
  if (hwnd == 0) return nullptr;
  auto& windows = State().windows;
  auto it = windows.find(hwnd);
  return it == windows.end() ? nullptr : it->second.get();
}

Window* FindOfKind(Hwnd hwnd, WindowKind kind) {
  Window* w = Find(hwnd);
  return w && w->kind == kind ? w : nullptr;
}

void NotifyParent(Window& control, uint32_t code) {
  if (control.parent == 0) return;
  SendMessage(control.parent, WM_COMMAND, MakeWParam(control.id, code),
              static_cast<LParam>(control.handle));
}

// The caller fills in the notification code; the sender's handle and id are set here. Passing the
// header's address is sound because SendMessage returns only after the parent has handled it, so a
// header on the caller's stack is enough. Without a parent the answer is 0.
LResult NotifyParent(Window& control, NmHdr& header) {
  header.from = control.handle;
  header.idFrom = control.id;
  if (control.parent == 0) return 0;
  return SendMessage(control.parent, WM_NOTIFY, static_cast<WParam>(control.id),
                     reinterpret_cast<LParam>(&header));
}

// Marks the window for PaintOne and tells the backend at once. The painting itself waits until the
// pump finds the queue empty, so several changes in a row cost one paint.
void Changed(Window& w) {
  w.invalid = true;
  if (State().backend) State().backend->WindowChanged(w.handle);
}

// Compares byte by byte after upper-casing in Cp1252, and lets the length decide only when the
// common part is equal. "ab" against "ABC" matches over two characters and gives -1, because the
// shorter text sorts first. The unsigned casts keep bytes above 127 after the ASCII letters.
int CompareNoCase(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char ca = Cp1252ToUpper(static_cast<unsigned char>(a[i]));
    unsigned char cb = Cp1252ToUpper(static_cast<unsigned char>(b[i]));
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && Cp1252EqualNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace detail

void SetFailureHook(FailureHook hook) { detail::Hook() = std::move(hook); }

namespace {

DispatchFailureHandler& FailureHandler() {
  static DispatchFailureHandler handler;
  return handler;
}

// The outermost message the exception now on its way has passed through.
DispatchFailure& Thrown() {
  static DispatchFailure thrown;
  return thrown;
}

// Called at each SendMessage level that an exception unwinds through, overwriting what the inner
// level wrote. If message A's handler sends B and B throws, B is noted first and A last, so A is
// what gets reported.
void NoteThrownThrough(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  DispatchFailure& t = Thrown();
  t.hwnd = hwnd;
  t.message = message;
  t.wParam = wParam;
  t.lParam = lParam;
}

void TellDispatchFailure(const char* source, std::string error) {
  // Takes the record and leaves an empty one before the handler runs, so that messages the handler
  // itself sends cannot mix with this failure.
  DispatchFailure failure = std::exchange(Thrown(), DispatchFailure{});
  failure.source = source;
  failure.error = std::move(error);
  // With no handler set the failure goes to ReportFailure, which ends the program unless a failure
  // hook is installed.
  if (!FailureHandler()) {
    ReportFailure(std::string("exception in a ") + source + " (message " + std::to_string(failure.message) +
                  ", wParam " + std::to_string(failure.wParam) + "): " + failure.error);
    return;
  }
  // The handler's own failure must not end the program either.
  try {
    FailureHandler()(failure);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "window system: telling a failure failed: %s\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "window system: telling a failure failed\n");
  }
}

// Runs the work and turns an exception into a report and a false result. The record is cleared
// first: work that throws without passing through SendMessage, such as the painting of a control,
// is then reported with message 0 and not with the leftovers of an earlier failure.
template <typename Work>
bool Guarded(const char* source, Work&& work) {
  Thrown() = DispatchFailure{};
  try {
    work();
    return true;
  } catch (const std::exception& e) {
    TellDispatchFailure(source, e.what());
  } catch (...) {
    TellDispatchFailure(source, "unknown exception");
  }
  return false;
}

}  // namespace

// Hands back the previous handler, so a caller can put it back afterwards.
DispatchFailureHandler SetDispatchFailureHandler(DispatchFailureHandler handler) {
  return std::exchange(FailureHandler(), std::move(handler));
}

bool RunGuarded(const char* source, const std::function<void()>& work) { return Guarded(source, work); }

// The hook replaces the default ending: when it returns, so does this function, and callers must
// cope with going on. Only without a hook is the text printed and the program aborted.
void ReportFailure(const std::string& what) {
  if (detail::Hook()) {
    detail::Hook()(what);
    return;
  }
  std::fprintf(stderr, "window system: %s\n", what.c_str());
  std::abort();
}

// Drops everything without sending WM_DESTROY, so procedures get no chance to clean up. The
// calling thread becomes the GUI thread, and handles count from 1 again, which means that a handle
// kept from before can now name a different window. The failure hook, the dispatch failure
// handler, the played sounds and the procedure counters are left as they are.
void ResetWindowSystem() {
  auto& s = State();
  {
    // The queue is the only part that needs the lock, as other threads may be posting while the
    // reset runs.
    std::lock_guard<std::mutex> lock(s.queueMutex);
    s.queue.clear();
  }
  s.windows.clear();
  s.menus.clear();
  s.timers.clear();
  s.hotKeys.clear();
  s.inFlight.clear();
  s.nextHandle = 1;
  s.nextMenu = 1;
  s.focus = 0;
  s.active = 0;
  s.screen = Size{1280, 1024};
  s.clipboard.clear();
  s.beeps.clear();
  for (int j = 0; j < 2; ++j) {
    s.joyCapture[j] = 0;
    s.joyButtons[j] = 0;
    s.joyPresent[j] = false;
  }
  s.keyModifiers = 0;
  s.cursor = Point{};
  s.guiThread = std::this_thread::get_id();
  s.backend = MakeHeadlessBackend();
}

bool IsGuiThread() { return State().guiThread == std::this_thread::get_id(); }

void SetBackend(std::unique_ptr<Backend> backend) { State().backend = std::move(backend); }

// Supplies the headless backend when none is set, so callers can use the reference without a
// check. Code that merely notifies tests the pointer itself instead and does nothing when there is
// no backend.
Backend& GetBackend() {
  if (!State().backend) State().backend = MakeHeadlessBackend();
  return *State().backend;
}

// For a handler that wants to keep what its message carried. The payload is recognised by its
// address, which is what PostOwned stored in lParam. Moving it out leaves a null entry in the
// list, so the positions that outer Dispatch calls remember do not shift. A second call for the
// same lParam returns null.
std::unique_ptr<Payload> TakePayload(LParam lParam) {
  auto& inFlight = State().inFlight;
  for (auto& p : inFlight) {
    if (p && reinterpret_cast<LParam>(p.get()) == lParam) return std::move(p);
  }
  return nullptr;
}

// ---- windows ----

Hwnd CreateWindowFrom(const WindowDescription& description) {
  assert(IsGuiThread());
  auto& s = State();
  // A parent that does not exist refuses the creation before a handle is used up; parent 0 makes a
  // top-level window.
  if (description.parent != 0 && !Find(description.parent)) return 0;
  auto w = std::make_unique<Window>();
  Hwnd handle = s.nextHandle++;
  w->handle = handle;
  w->kind = description.kind;
  w->parent = description.parent;
  w->owner = description.owner;
  w->id = description.id;
  w->text = description.text;
  w->style = description.style;
  w->rect = description.rect;
  w->enabled = (description.style & WS_DISABLED) == 0;
  w->visible = (description.style & WS_VISIBLE) != 0;
  w->proc = description.proc;
  w->invalid = true;
  if (description.kind == WindowKind::ListView) w->listView = std::make_unique<detail::ListViewState>();
  Window* raw = w.get();
  // The window is registered and linked to its parent before WM_CREATE is sent, so the procedure
  // can already use the handle, create children under it and find it among its parent's children.
  s.windows.emplace(handle, std::move(w));
  if (Window* parent = Find(description.parent)) {
    parent->children.push_back(handle);
    raw->font = parent->font;
  }
  if (raw->proc) {
    // An answer of -1 vetoes the creation. DestroyWindow then undoes it in full, so the procedure
    // also sees WM_DESTROY, and the caller gets 0.
    if (SendMessage(handle, WM_CREATE, 0, description.createParam) == -1) {
      DestroyWindow(handle);
      return 0;
    }
  }
  detail::Changed(*raw);
  return handle;
}

bool DestroyWindow(Hwnd hwnd) {
  assert(IsGuiThread());
  auto& s = State();
  Window* w = Find(hwnd);
  if (!w) return false;
  // Owned top-level windows go first, as the system destroys them with their owner.
  std::vector<Hwnd> owned;
  // The handles are collected first because each DestroyWindow erases from the map that this loop
  // walks.
  for (auto& [h, other] : s.windows) {
    if (other->owner == hwnd && other->parent == 0) owned.push_back(h);
  }
  for (Hwnd h : owned) DestroyWindow(h);
  // The window hears WM_DESTROY before its children are destroyed, so its procedure can still read
  // their texts and states.
  if (w->proc) SendMessage(hwnd, WM_DESTROY, 0, 0);
  // The procedure may itself have destroyed this window, which makes the old pointer invalid. A
  // window already gone counts as success.
  w = Find(hwnd);
  if (!w) return true;
  // Works on a copy, since each child removes itself from the parent's own list as it is
  // destroyed.
  std::vector<Hwnd> children = w->children;
  for (Hwnd child : children) DestroyWindow(child);
  w = Find(hwnd);
  if (!w) return true;
  if (Window* parent = Find(w->parent)) {
    auto& c = parent->children;
    c.erase(std::remove(c.begin(), c.end(), hwnd), c.end());
  }
  // Timers and hot keys are stored by handle outside the window, so they have to be removed here;
  // otherwise they would go on sending messages to a window that no longer exists.
  for (auto it = s.timers.begin(); it != s.timers.end();) {
    it = it->first.first == hwnd ? s.timers.erase(it) : std::next(it);
  }
  for (auto it = s.hotKeys.begin(); it != s.hotKeys.end();) {
    it = it->second.hwnd == hwnd ? s.hotKeys.erase(it) : std::next(it);
  }
  if (s.focus == hwnd) s.focus = 0;
  if (s.active == hwnd) s.active = 0;
  // A modal dialog destroyed from inside its loop ends that loop.
  if (w->dialog) w->dialog->ended = true;
  if (w->sheet) w->sheet->ended = true;
  if (w->menu) DestroyMenu(w->menu);
  // Extracting takes the handle out of the map but keeps the object alive in the node until the
  // function returns. While the backend is told, the handle is therefore already unknown to Find.
  auto node = s.windows.extract(hwnd);
  if (s.backend) s.backend->WindowDestroyed(hwnd);
  return true;
}

bool IsWindow(Hwnd hwnd) { return Find(hwnd) != nullptr; }

// An unknown handle also answers Frame, so this cannot tell whether a window exists; IsWindow does
// that.
WindowKind GetWindowKind(Hwnd hwnd) {
  Window* w = Find(hwnd);
  return w ? w->kind : WindowKind::Frame;
}

// Falls back to the owner for a window without a parent. Code that needs the strict parent reads
// the field itself.
Hwnd GetParent(Hwnd hwnd) {
  Window* w = Find(hwnd);
  if (!w) return 0;
  return w->parent ? w->parent : w->owner;
}

Hwnd GetOwner(Hwnd hwnd) {
  Window* w = Find(hwnd);
  return w ? w->owner : 0;
}

std::vector<Hwnd> GetChildren(Hwnd hwnd) {
  Window* w = Find(hwnd);
  return w ? w->children : std::vector<Hwnd>{};
}

int GetDlgCtrlID(Hwnd hwnd) {
  Window* w = Find(hwnd);
  return w ? w->id : 0;
}

uint32_t GetWindowStyle(Hwnd hwnd) {
  Window* w = Find(hwnd);
  return w ? w->style : 0;
}

void SetWindowStyle(Hwnd hwnd, uint32_t style) {
  if (Window* w = Find(hwnd)) {
    w->style = style;
    detail::Changed(*w);
  }
}

void SetWindowProc(Hwnd hwnd, WindowProc proc) {
  if (Window* w = Find(hwnd)) w->proc = std::move(proc);
}

void SetUserData(Hwnd hwnd, LParam data) {
  if (Window* w = Find(hwnd)) w->userData = data;
}

LParam GetUserData(Hwnd hwnd) {
  Window* w = Find(hwnd);
  return w ? w->userData : 0;
}

// An edit control resets its selection and tells its parent, as it would for typing. A combo box
// instead selects the first item whose text is exactly equal, case included, or none, and sends no
// notification.
bool SetWindowText(Hwnd hwnd, std::string_view text) {
  Window* w = Find(hwnd);
  if (!w) return false;
  w->text.assign(text);
  if (w->kind == WindowKind::Edit) {
    w->selStart = w->selEnd = 0;
    detail::Changed(*w);
    detail::NotifyParent(*w, EN_UPDATE);
    // The EN_UPDATE handler may have destroyed the control, so it is looked up again before
    // EN_CHANGE.
    if (Window* again = Find(hwnd)) detail::NotifyParent(*again, EN_CHANGE);
    return true;
  }
  if (w->kind == WindowKind::ComboBox) {
    w->curSel = -1;
    for (size_t i = 0; i < w->items.size(); ++i) {
      if (w->items[i].text == w->text) {
        w->curSel = static_cast<int>(i);
        break;
      }
    }
  }
  detail::Changed(*w);
  return true;
}

std::string GetWindowText(Hwnd hwnd) {
  Window* w = Find(hwnd);
  return w ? w->text : std::string();
}

Rect GetWindowRect(Hwnd hwnd) {
  Window* w = Find(hwnd);
  return w ? w->rect : Rect{};
}

Rect GetClientRect(Hwnd hwnd) {
  Window* w = Find(hwnd);
  if (!w) return Rect{};
  return Rect{0, 0, w->rect.Width(), w->rect.Height()};
}

bool MoveWindow(Hwnd hwnd, const Rect& rect) {
  Window* w = Find(hwnd);
  if (!w) return false;
  // Both comparisons are made before the new rectangle is stored, and the messages go out after
  // it, so handlers read the new position. Going from left 10 to left 20 with the width still 100
  // sends WM_MOVE alone; an unchanged rectangle sends neither.
  bool moved = rect.left != w->rect.left || rect.top != w->rect.top;
  bool sized = rect.Width() != w->rect.Width() || rect.Height() != w->rect.Height();
  w->rect = rect;
  detail::Changed(*w);
  if (moved) SendMessage(hwnd, WM_MOVE, 0, MakeLParam(rect.left, rect.top));
  if (sized) SendMessage(hwnd, WM_SIZE, 0, MakeLParam(rect.Width(), rect.Height()));
  return true;
}

Size GetScreenSize() { return State().screen; }
void SetScreenSize(Size size) { State().screen = size; }

// Only the horizontal scale is used. A backend that gives none, or gives zero or less, yields 1.0,
// so callers can divide by the result.
double DialogScreenScale() {
  double x = 1, y = 1;
  return GetBackend().DialogScale(&x, &y) && x > 0 ? x : 1.0;
}

// Returns whether the window was visible before, not whether the call worked. The style bit is
// kept in step with the flag, so GetWindowStyle agrees with it.
bool ShowWindow(Hwnd hwnd, bool show) {
  Window* w = Find(hwnd);
  if (!w) return false;
  bool was = w->visible;
  w->visible = show;
  if (show) w->style |= WS_VISIBLE;
  else w->style &= ~WS_VISIBLE;
  if (was != show) detail::Changed(*w);
  return was;
}

// A window counts as visible only if it and all its ancestors are. The walk must reach a window
// with parent 0 to answer true, so an unknown handle gives false.
bool IsWindowVisible(Hwnd hwnd) {
  for (Window* w = Find(hwnd); w; w = Find(w->parent)) {
    if (!w->visible) return false;
    if (w->parent == 0) return true;
  }
  return false;
}

// Returns whether the window was disabled before the call. Disabling the window that has the focus
// leaves the focus nowhere, so keys then go to the active window.
bool EnableWindow(Hwnd hwnd, bool enable) {
  Window* w = Find(hwnd);
  if (!w) return false;
  bool wasDisabled = !w->enabled;
  if (w->enabled != enable) {
    w->enabled = enable;
    if (enable) w->style &= ~WS_DISABLED;
    else w->style |= WS_DISABLED;
    detail::Changed(*w);
    if (!enable && State().focus == hwnd) State().focus = 0;
  }
  return wasDisabled;
}

bool IsWindowEnabled(Hwnd hwnd) {
  Window* w = Find(hwnd);
  return w && w->enabled;
}

void SetWindowFont(Hwnd hwnd, const Font& font) {
  if (Window* w = Find(hwnd)) {
    w->font = font;
    detail::Changed(*w);
  }
}

Font GetWindowFont(Hwnd hwnd) {
  Window* w = Find(hwnd);
  return w ? w->font : Font{};
}

namespace {

// The code 0xFFFFFFFF stands for "no notification" and SetFocus checks for it before telling the
// parent.
uint32_t FocusCode(const Window& w, bool gained) {
  switch (w.kind) {
    case WindowKind::Edit: return gained ? EN_SETFOCUS : EN_KILLFOCUS;
    case WindowKind::ListBox: return gained ? LBN_SETFOCUS : LBN_KILLFOCUS;
    case WindowKind::ComboBox: return gained ? CBN_SETFOCUS : CBN_KILLFOCUS;
    case WindowKind::PushButton:
    case WindowKind::DefPushButton:
    case WindowKind::CheckBox:
    case WindowKind::AutoCheckBox:
    case WindowKind::RadioButton:
    case WindowKind::AutoRadioButton:
      // Buttons tell of the focus only when asked to.
      if (w.style & BS_NOTIFY) return gained ? BN_SETFOCUS : BN_KILLFOCUS;
      return 0xFFFFFFFF;
    default: return 0xFFFFFFFF;
  }
}

}  // namespace

Hwnd SetFocus(Hwnd hwnd) {
  auto& s = State();
  Hwnd old = s.focus;
  if (old == hwnd) return old;
  if (hwnd != 0 && !Find(hwnd)) return 0;
  // The new focus is stored before any message goes out, so a handler that asks GetFocus already
  // gets the new window. Asking for the window that has the focus returned earlier and sends
  // nothing.
  s.focus = hwnd;
  if (Window* w = Find(old)) {
    uint32_t code = FocusCode(*w, false);
    if (w->proc) SendMessage(old, WM_KILLFOCUS, hwnd, 0);
    if (code != 0xFFFFFFFF) detail::NotifyParent(*w, code);
  }
  // A handler of the loss may have moved the focus elsewhere or destroyed the new window. In that
  // case the gain is not announced.
  if (Window* w = Find(hwnd); w && s.focus == hwnd) {
    uint32_t code = FocusCode(*w, true);
    if (w->proc) SendMessage(hwnd, WM_SETFOCUS, old, 0);
    if (code != 0xFFFFFFFF) detail::NotifyParent(*w, code);
  }
  return old;
}

Hwnd GetFocus() { return State().focus; }
Hwnd GetActiveWindow() { return State().active; }

bool SetActiveWindow(Hwnd hwnd) {
  if (!Find(hwnd)) return false;
  State().active = hwnd;
  return true;
}

// ---- messages ----

LResult DefWindowProc(Hwnd hwnd, uint32_t message, WParam, LParam) {
  if (message == WM_CLOSE) DestroyWindow(hwnd);
  // A list box's key that its parent does not handle: the list box does its default.
  if (message == WM_VKEYTOITEM) return -1;
  return 0;
}

namespace {
std::atomic<uint64_t> procedureEvents{0};
std::atomic<int> procedureDepth{0};
}  // namespace

uint64_t ProcedureEvents() { return procedureEvents.load(std::memory_order_relaxed); }
int ProcedureDepth() { return procedureDepth.load(std::memory_order_relaxed); }

// One completed call adds two to the events and nothing to the depth. If the events stand still
// while the depth is above zero, the same procedure has been running all that time. The counters
// are atomic, so another thread may read them; relaxed order is enough as they guard no other
// data.
detail::ProcedureRunning::ProcedureRunning() {
  procedureEvents.fetch_add(1, std::memory_order_relaxed);
  procedureDepth.fetch_add(1, std::memory_order_relaxed);
}

// Runs during unwinding as well, so a procedure that throws does not leave the depth raised.
detail::ProcedureRunning::~ProcedureRunning() {
  procedureDepth.fetch_sub(1, std::memory_order_relaxed);
  procedureEvents.fetch_add(1, std::memory_order_relaxed);
}

// Runs the procedure on the spot, past the queue, and returns its answer; an unknown handle gives
// 0. Dialogs take their own route, and a window without a procedure gets the default handling.
LResult SendMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  assert(IsGuiThread());
  Window* w = Find(hwnd);
  if (!w) return 0;
  try {
    if (w->kind == WindowKind::Dialog) return SendDialogMessage(hwnd, message, wParam, lParam);
    if (w->proc) {
      WindowProc proc = w->proc;  // the procedure may replace itself or destroy the window
      const detail::ProcedureRunning running;
      return proc(hwnd, message, wParam, lParam);
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
  } catch (...) {
    // Each level notes itself on the way out: the last is what the loop dispatched.
    NoteThrownThrough(hwnd, message, wParam, lParam);
    throw;
  }
}

namespace {

// The lock is released before the waiting loop is woken, so a woken thread does not run straight
// into a held mutex. This is the way in for other threads, which must not use SendMessage.
bool Enqueue(detail::QueuedMessage message) {
  auto& s = State();
  {
    std::lock_guard<std::mutex> lock(s.queueMutex);
    s.queue.push_back(std::move(message));
  }
  s.queueSignal.notify_all();
  if (s.backend) s.backend->Wake();
  return true;
}

}  // namespace

bool PostMessage(Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) {
  detail::QueuedMessage m;
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wParam;
  m.lParam = lParam;
  return Enqueue(std::move(m));
}

bool PostOwned(Hwnd hwnd, uint32_t message, WParam wParam, std::unique_ptr<Payload> payload) {
  detail::QueuedMessage m;
  m.hwnd = hwnd;
  m.message = message;
  m.wParam = wParam;
  // The address has to be read before the payload is moved on the next line. Moving a unique_ptr
  // does not move the object, so lParam stays right through the queue and the in-flight list.
  m.lParam = reinterpret_cast<LParam>(payload.get());
  m.payload = std::move(payload);
  return Enqueue(std::move(m));
}

// Window 0 together with WM_QUIT is what marks the end of the loop; WM_QUIT posted to a window
// handle is dispatched like any other message.
void PostQuitMessage(int code) { PostMessage(0, WM_QUIT, static_cast<WParam>(code), 0); }

size_t PendingMessages() {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.queueMutex);
  return s.queue.size();
}

namespace {

// Takes the first queued message unless it is WM_QUIT.
bool TakeQueued(detail::QueuedMessage* out, bool* quit) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.queueMutex);
  if (s.queue.empty()) return false;
  // The quit message stays at the front, so whatever was posted after it is not reached until
  // TakeQuit removes it.
  if (s.queue.front().message == WM_QUIT && s.queue.front().hwnd == 0) {
    *quit = true;
    return false;
  }
  *out = std::move(s.queue.front());
  s.queue.pop_front();
  return true;
}

// Sends one queued message while keeping its payload alive. A message for a window destroyed in
// the meantime is dropped, as is one for window 0.
void Dispatch(detail::QueuedMessage& m) {
  auto& s = State();
  if (!Find(m.hwnd)) return;  // dropped; the payload goes with `m`
  if (!m.payload) {
    SendMessage(m.hwnd, m.message, m.wParam, m.lParam);
    return;
  }
  // Remembers how long the list was, because a handler can run a nested loop that dispatches
  // further messages. With one payload already in flight the slot is 1, and cutting back to 1
  // afterwards frees this payload but not the outer one.
  size_t slot = s.inFlight.size();
  s.inFlight.push_back(std::move(m.payload));
  // Frees the payload unless the handler took it (nested loops have popped theirs), also
  // when the handler threw.
  try {
    SendMessage(m.hwnd, m.message, m.wParam, m.lParam);
  } catch (...) {
    if (s.inFlight.size() > slot) s.inFlight.resize(slot);
    throw;
  }
  if (s.inFlight.size() > slot) s.inFlight.resize(slot);
}

// Paints at most one window and returns at once, because a paint handler may create or destroy
// windows and so upset the iteration.
bool PaintOne() {
  auto& s = State();
  for (auto& [h, w] : s.windows) {
    if (w->invalid && w->visible) {
      Hwnd hwnd = h;
      // Cleared before the painting, so that a change made while painting leads to another paint,
      // and a paint that throws is not repeated without end.
      w->invalid = false;
      if (w->kind == WindowKind::Frame || w->kind == WindowKind::Dialog) {
        if (w->proc) SendMessage(hwnd, WM_PAINT, 0, 0);
      } else {
        detail::PaintControl(*w);
      }
      return true;
    }
  }
  return false;
}

// Fires the one timer that has been due longest, so a fast timer cannot starve a slower one.
bool FireTimer() {
  auto& s = State();
  if (s.timers.empty()) return false;
  int64_t now = MonotonicMs();
  auto best = s.timers.end();
  for (auto it = s.timers.begin(); it != s.timers.end(); ++it) {
    if (it->second.due <= now && (best == s.timers.end() || it->second.due < best->second.due)) {
      best = it;
    }
  }
  if (best == s.timers.end()) return false;
  auto [hwnd, id] = best->first;
  // The next due time counts from now, so missed periods are not made up: with period 100, due at
  // 1000 and reached at 1350, it fires once and is next due at 1450. This is written before the
  // send, since the handler may kill the timer and invalidate the iterator.
  best->second.due = now + best->second.period;
  SendMessage(hwnd, WM_TIMER, id, 0);
  return true;
}

}  // namespace

// One turn of the loop, in strict order: a queued message, then a paint, then a timer. False means
// that nothing was left to do, that WM_QUIT is next, or that a paint or timer handler threw and
// nothing else followed. A message whose handler threw still counts as handled.
bool PumpOne() {
  assert(IsGuiThread());
  detail::QueuedMessage m;
  bool quit = false;
  if (TakeQueued(&m, &quit)) {
    Guarded("posted message", [&m] { Dispatch(m); });
    return true;
  }
  if (quit) return false;
  bool painted = false;
  Guarded("paint", [&painted] { painted = PaintOne(); });
  if (painted) return true;
  bool fired = false;
  Guarded("timer", [&fired] { fired = FireTimer(); });
  return fired;
}

// Works until PumpOne finds nothing more and returns the number of turns. It does not wait, and
// leaves a WM_QUIT in the queue.
int PumpMessages() {
  int n = 0;
  while (PumpOne()) ++n;
  return n;
}

namespace {

// Gives the backend its longest wait: -1 when there is no timer, 0 when one is overdue. At time
// 1000, timers due at 990 and 1250 give 0 and 250, so the answer is 0.
int64_t NextTimerWait() {
  auto& s = State();
  if (s.timers.empty()) return -1;
  int64_t now = MonotonicMs();
  int64_t wait = -1;
  for (auto& [key, t] : s.timers) {
    int64_t d = std::max<int64_t>(0, t.due - now);
    if (wait < 0 || d < wait) wait = d;
  }
  return wait;
}

// Whether WM_QUIT is the next message (left where it is).
bool QuitIsNext() {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.queueMutex);
  return !s.queue.empty() && s.queue.front().message == WM_QUIT && s.queue.front().hwnd == 0;
}

bool TakeQuit(int* code) {
  auto& s = State();
  std::lock_guard<std::mutex> lock(s.queueMutex);
  if (!s.queue.empty() && s.queue.front().message == WM_QUIT && s.queue.front().hwnd == 0) {
    *code = static_cast<int>(s.queue.front().wParam);
    s.queue.pop_front();
    return true;
  }
  return false;
}

}  // namespace

int64_t MsUntilNextTimer() { return NextTimerWait(); }

// Ends with the code from WM_QUIT, or with 0 when the backend's wait reports false.
int RunMessageLoop() {
  int code = 0;
  while (true) {
    if (PumpOne()) continue;
    if (TakeQuit(&code)) return code;
    if (!GetBackend().WaitForEvents(0, NextTimerWait())) return code;
  }
}

// Keeps the pump going for a modal window until done() holds. True means it finished that way;
// false means that WM_QUIT or the backend cut it short, and the caller then has to close up
// itself.
bool RunNestedLoop(Hwnd modal, const std::function<bool()>& done) {
  while (!done()) {
    if (PumpOne()) continue;
    // WM_QUIT ends the nested loop and stays for the outer one. Another message, posted
    // by another thread (a peer's block) since PumpOne looked, is taken on the next turn:
    // it never ends the dialog.
    if (QuitIsNext()) return false;
    // Asked again because PumpOne also returns false after a paint or timer handler that threw,
    // and that handler may have finished the dialog. Without this the loop could wait for an event
    // that is not coming.
    if (done()) break;
    if (!GetBackend().WaitForEvents(modal, NextTimerWait())) return false;
  }
  return true;
}

// ---- painting ----

void InvalidateWindow(Hwnd hwnd) {
  if (Window* w = Find(hwnd)) detail::Changed(*w);
}

// Paints now instead of waiting for the pump, and does nothing when the window is not marked
// invalid.
bool UpdateWindow(Hwnd hwnd) {
  Window* w = Find(hwnd);
  if (!w || !w->invalid) return false;
  w->invalid = false;
  if (w->kind == WindowKind::Frame || w->kind == WindowKind::Dialog) {
    SendMessage(hwnd, WM_PAINT, 0, 0);
  } else {
    detail::PaintControl(*w);
  }
  return true;
}

// Starts from an empty surface with the window's font. The handle must exist, and the reference is
// good only as long as the window does.
Surface& BeginPaint(Hwnd hwnd) {
  Window* w = Find(hwnd);
  assert(w);
  w->surface.Clear();
  w->surface.SelectFont(w->font);
  w->invalid = false;
  return w->surface;
}

void EndPaint(Hwnd hwnd) {
  // Tells the backend directly rather than through Changed, which would mark the window invalid
  // again and make the pump repaint it forever.
  if (State().backend) State().backend->WindowChanged(hwnd);
}

Surface& GetWindowSurface(Hwnd hwnd) {
  Window* w = Find(hwnd);
  assert(w);
  return w->surface;
}

// ---- timers and hot keys ----

bool SetTimer(Hwnd hwnd, uint32_t id, int64_t periodMs) {
  if (!Find(hwnd)) return false;
  // A period of 0 would be due again the moment it fired, and PumpMessages would not return.
  if (periodMs < 1) periodMs = 1;
  // Setting an existing pair of window and id replaces its period and starts it afresh; the first
  // firing comes after a full period.
  State().timers[{hwnd, id}] = detail::Timer{periodMs, MonotonicMs() + periodMs};
  return true;
}

bool KillTimer(Hwnd hwnd, uint32_t id) { return State().timers.erase({hwnd, id}) > 0; }

bool TimerActive(Hwnd hwnd, uint32_t id) { return State().timers.count({hwnd, id}) > 0; }

// Keeps the table one to one: a key combination belongs to one window and id, and a window and id
// to one combination. Repeating the same registration succeeds, but giving an id another key
// requires UnregisterHotKey first.
bool RegisterHotKey(Hwnd hwnd, int id, uint32_t modifiers, uint32_t virtualKey) {
  auto& keys = State().hotKeys;
  if (!Find(hwnd)) return false;
  auto key = std::make_pair(modifiers, virtualKey);
  auto it = keys.find(key);
  if (it != keys.end() && !(it->second.hwnd == hwnd && it->second.id == id)) return false;
  for (auto& [k, v] : keys) {
    if (v.hwnd == hwnd && v.id == id && k != key) return false;
  }
  keys[key] = detail::HotKey{hwnd, id};
  return true;
}

bool UnregisterHotKey(Hwnd hwnd, int id) {
  auto& keys = State().hotKeys;
  for (auto it = keys.begin(); it != keys.end(); ++it) {
    if (it->second.hwnd == hwnd && it->second.id == id) {
      keys.erase(it);
      return true;
    }
  }
  return false;
}

// ---- dropped files, clipboard, beeps ----

void DragAcceptFiles(Hwnd hwnd, bool accept) {
  if (Window* w = Find(hwnd)) w->acceptFiles = accept;
}

bool AcceptsDroppedFiles(Hwnd hwnd) {
  Window* w = Find(hwnd);
  return w && w->acceptFiles;
}

const DroppedFiles* GetDroppedFiles(LParam lParam) { return PayloadValue<DroppedFiles>(lParam); }

bool UserDropFiles(Hwnd hwnd, DroppedFiles files) {
  if (!AcceptsDroppedFiles(hwnd)) return false;
  return PostOwned(hwnd, WM_DROPFILES, 0, MakePayload(std::move(files)));
}

bool SetClipboardText(std::string_view text) {
  State().clipboard.assign(text);
  GetBackend().ClipboardChanged(State().clipboard);
  return true;
}

std::string GetClipboardText() {
  // Another program's copy wins over the layer's own when the backend can see it.
  std::string system;
  if (GetBackend().ReadClipboard(&system)) State().clipboard = std::move(system);
  return State().clipboard;
}

void MessageBeep(uint32_t type) {
  State().beeps.push_back(type);
  GetBackend().Beep(type);
}

std::vector<uint32_t> TakeBeeps() { return std::exchange(State().beeps, {}); }

namespace {
std::vector<std::string>& PlayedSounds() {
  static std::vector<std::string> played;
  return played;
}
}  // namespace

// The path is recorded whether or not the backend can play it; the result is the backend's answer.
bool PlayWaveFile(const std::string& path) {
  PlayedSounds().push_back(path);
  return GetBackend().PlaySound(path);
}

std::vector<std::string> TakePlayedSounds() { return std::exchange(PlayedSounds(), {}); }

// ---- keyboard ----

namespace {

// The modal dialog that holds the focus (or is the focus), else 0.
Hwnd ModalDialogOfFocus() {
  for (Window* w = Find(State().focus); w; w = Find(w->parent)) {
    if (w->kind == WindowKind::Dialog && w->dialog && w->dialog->modal) return w->handle;
    if (w->kind == WindowKind::Dialog && w->parent) {
      Window* sheet = Find(w->parent);
      if (sheet && sheet->kind == WindowKind::PropertySheet) return w->handle;
    }
  }
  return 0;
}

// A focused push button of the dialog wins, then the first child marked as default, then the
// control with id IDOK, which may not exist.
Hwnd DefaultButton(Hwnd dialog) {
  Hwnd focus = State().focus;
  Window* f = Find(focus);
  if (f && f->parent == dialog &&
      (f->kind == WindowKind::PushButton || f->kind == WindowKind::DefPushButton)) {
    return focus;
  }
  for (Hwnd child : GetChildren(dialog)) {
    Window* c = Find(child);
    if (c && c->kind == WindowKind::DefPushButton) return child;
  }
  return GetDlgItem(dialog, IDOK);
}

// The property sheet the keyboard is in: the sheet of the focused page, or the active
// window when that is a sheet.
Hwnd SheetOfKeyboard() {
  for (Window* w = Find(State().focus); w; w = Find(w->parent)) {
    if (w->kind == WindowKind::PropertySheet) return w->handle;
  }
  Window* active = Find(State().active);
  return active && active->kind == WindowKind::PropertySheet ? active->handle : 0;
}

// Ctrl+Tab and Ctrl+PgDn go to the next page of a sheet, with Shift or PgUp to the one
// before, round the end. True when the key was the sheet's.
bool SheetPageKey(uint32_t virtualKey, uint32_t modifiers) {
  if (!(modifiers & MOD_CONTROL) || (modifiers & MOD_ALT)) return false;
  if (virtualKey != VK_TAB && virtualKey != VK_NEXT && virtualKey != VK_PRIOR) return false;
  Hwnd sheet = SheetOfKeyboard();
  Window* w = Find(sheet);
  if (!w || !w->sheet) return false;
  int count = static_cast<int>(w->sheet->header.pages.size());
  if (count < 1) return true;
  bool back = virtualKey == VK_PRIOR || (virtualKey == VK_TAB && (modifiers & MOD_SHIFT));
  // Adding count - 1 steps back without going negative: with three pages, back from page 0 gives
  // (0 + 2) % 3 = 2, and forward from page 2 gives 3 % 3 = 0.
  int next = (w->sheet->current + (back ? count - 1 : 1)) % count;
  // If the change of page is refused the focus stays where it was, but the key still counts as
  // used.
  if (PropSheetSetCurSel(sheet, next)) {
    // The keyboard goes with the page, to its first control.
    if (Hwnd page = PropSheetGetPage(sheet, next)) {
      if (Hwnd first = GetNextTabItem(page, 0, false)) SetFocus(first);
    }
  }
  return true;
}

}  // namespace

bool UserSheetPageKey(uint32_t virtualKey, uint32_t modifiers) {
  return SheetPageKey(virtualKey, modifiers);
}

// Offers the key in a fixed order: hot keys, page keys of a sheet, the dialog around the focus, a
// list box, and last the focused or else the active window as posted messages. The first taker
// ends it. A hot key needs exactly the same modifiers, so one registered with Ctrl does not answer
// to Ctrl+Shift.
void UserPressKey(uint32_t virtualKey, uint32_t modifiers) {
  auto& s = State();
  s.keyModifiers = modifiers;
  auto hot = s.hotKeys.find({modifiers, virtualKey});
  if (hot != s.hotKeys.end()) {
    PostMessage(hot->second.hwnd, WM_HOTKEY, static_cast<WParam>(hot->second.id),
                MakeLParam(modifiers, virtualKey));
    return;
  }
  if (SheetPageKey(virtualKey, modifiers)) return;
  if (Hwnd dialog = ModalDialogOfFocus()) {
    Hwnd parent = GetParent(dialog);
    if (GetWindowKind(parent) == WindowKind::PropertySheet &&
        (virtualKey == VK_RETURN || virtualKey == VK_ESCAPE)) {
      // Enter and Escape on a page belong to the whole sheet, so they press its OK or Cancel and
      // not a button on the page.
      PropSheetPressButton(parent, virtualKey == VK_RETURN ? PSBTN_OK : PSBTN_CANCEL);
      return;
    }
    if (virtualKey == VK_RETURN) {
      Hwnd button = DefaultButton(dialog);
      Window* b = Find(button);
      int id = b ? b->id : IDOK;
      // A disabled default button swallows Enter, so the keyboard cannot do what a click could
      // not. With no button at all, IDOK is sent with a null control handle.
      if (b && !b->enabled) return;
      SendMessage(dialog, WM_COMMAND, MakeWParam(id, BN_CLICKED), static_cast<LParam>(button));
      return;
    }
    if (virtualKey == VK_ESCAPE) {
      Hwnd cancel = GetDlgItem(dialog, IDCANCEL);
      if (Window* c = Find(cancel); c && !c->enabled) return;
      SendMessage(dialog, WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED), static_cast<LParam>(cancel));
      return;
    }
    if (virtualKey == VK_TAB) {
      Hwnd next = GetNextTabItem(dialog, s.focus, (modifiers & MOD_SHIFT) != 0);
      if (next) SetFocus(next);
      return;
    }
  }
  Hwnd target = s.focus ? s.focus : s.active;
  if (!target) return;
  // A list box of the layer's own takes its keys itself (a subclassed one gets them as
  // messages).
  if (Window* list = detail::FindOfKind(target, WindowKind::ListBox); list && !list->proc) {
    detail::ListBoxKey(*list, virtualKey);
    return;
  }
  PostMessage(target, WM_KEYDOWN, virtualKey, 1);
  bool digit = virtualKey >= '0' && virtualKey <= '9';
  bool letter = virtualKey >= 'A' && virtualKey <= 'Z';
  // Only plain or shifted keys produce a character, so Ctrl+A arrives as WM_KEYDOWN alone. Letter
  // key codes are the capitals: 'A' (65) without Shift becomes 65 - 65 + 97 = 97, 'a'.
  if ((digit || letter || virtualKey == VK_SPACE) && (modifiers & ~MOD_SHIFT) == 0) {
    char c = static_cast<char>(virtualKey);
    if (letter && (modifiers & MOD_SHIFT) == 0) c = static_cast<char>(c - 'A' + 'a');
    PostMessage(target, WM_CHAR, static_cast<unsigned char>(c), 1);
  }
}

void UserChar(char character) {
  auto& s = State();
  Hwnd target = s.focus ? s.focus : s.active;
  // The cast avoids sign extension where char is signed: byte 0xE9 is posted as 233 and not as a
  // huge value made from -23.
  if (target) PostMessage(target, WM_CHAR, static_cast<unsigned char>(character), 1);
}

}  // namespace tikora::platform
