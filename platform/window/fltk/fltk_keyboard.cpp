// Keys from the X server go where the layer has its focus, in the order the system the
// program came from hands them out: a key waits until the messages that earlier keys
// posted have been handled, and a click waits the same way, behind the keys before it. A digit typed in the main window opens a dialog from its
// WM_CHAR; the digits typed right after it belong in that dialog's field, not in the
// main window where the server delivered them. The X focus does not decide either: with
// no window manager it stays where the pointer is.
#include <algorithm>
#include <deque>
#include <string>

#include "platform/window/fltk/fltk_internal.h"
#include "platform/window/fltk/key_repeat.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

namespace tikora::platform::fltkui {

namespace {

// A key, or a pointer event: a click waits as a key does, so that each is handled in the
// order it came.
struct HeldKey {
  int event = FL_KEYBOARD;
  int keysym = 0;
  int originalKeysym = 0;
  int state = 0;
  std::string text;
  Fl_Window* window = nullptr;  // a pointer event's window
  int x = 0, y = 0, xRoot = 0, yRoot = 0, clicks = 0, isClick = 0, dx = 0, dy = 0;
};

bool IsPointerPress(int event) {
  return event == FL_PUSH || event == FL_RELEASE || event == FL_DRAG || event == FL_MOUSEWHEEL;
}

bool StillShown(Fl_Window* window) {
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
    if (w == window) return window->shown();
  }
  return false;
}

std::deque<HeldKey>& Held() {
  static std::deque<HeldKey> held;
  return held;
}

bool waiting = false;
bool replaying = false;
// The key press FLTK is about to dispatch repeats a held key.
bool pressRepeats = false;

HeldKeys& HeldOnScreen() {
  static HeldKeys held;
  return held;
}

// A box or chooser of the backend's own on the screen (not a window of the layer). FLTK
// names a modal window only once the server has mapped it; a key typed before that
// belongs to it as well.
Fl_Window* OwnBox() {
  if (Fl_Window* modal = Fl::modal(); modal && !MirrorHwndOf(modal)) return modal;
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
    if (w->modal() && w->shown() && !MirrorHwndOf(w)) return w;
  }
  return nullptr;
}

// The FLTK window whose widgets should see the key now.
Fl_Window* KeyWindow(Fl_Window* received) {
  if (Fl_Window* box = OwnBox()) return box;
  if (Fl::modal()) return Fl::modal();
  Hwnd target = GetFocus() ? GetFocus() : GetActiveWindow();
  if (Fl_Window* window = MirrorTopWindow(target)) {
    if (window->shown()) return window;
  }
  return received ? received : Fl::first_window();
}

// Points FLTK's focus at the widget of the layer's focus (or active window). A window
// the layer knows nothing of, or any window while nothing is active, keeps its own.
void RouteFocus(Fl_Window* window) {
  if (Fl::grab()) return;
  if (Fl_Window* box = OwnBox()) {
    if (!box->contains(Fl::focus())) FocusQuietly(box);
    return;
  }
  Hwnd target = GetFocus() ? GetFocus() : GetActiveWindow();
  if (!target && window) {
    // Nothing is active yet (no window manager said so): the window the key came to is.
    target = MirrorHwndOf(window);
    if (target) SetActiveWindow(target);
  }
  Fl_Widget* widget = MirrorWidget(target);
  // The layer's focus under a modal window stays there: the modal window keeps the keys.
  if (widget && UnderModal(widget->as_window() ? widget->as_window() : widget->window())) {
    Fl_Window* top = TopModal();
    if (!top->contains(Fl::focus())) FocusQuietly(top);
    return;
  }
  // A control made of several widgets keeps whichever of them has the focus.
  if (!widget || widget->contains(Fl::focus()) || !widget->visible_r()) return;
  Fl_Window* top = widget->top_window();
  if (top && top->shown()) FocusQuietly(widget);
}

// Ctrl+Tab, Ctrl+PgDn and Ctrl+PgUp turn the pages of a property sheet before a widget
// of the page (an input, a list) takes them as its own.
bool SheetKey() {
  if (!Fl::event_state(FL_CTRL) || Fl::event_state(FL_ALT)) return false;
  int key = Fl::event_key();
  uint32_t vk = key == FL_Tab || key == 0xfe20 /* ISO_Left_Tab */ ? VK_TAB
                : key == FL_Page_Down                             ? VK_NEXT
                : key == FL_Page_Up                               ? VK_PRIOR
                                                                  : 0;
  return vk && UserSheetPageKey(vk, EventModifiers());
}

// Alt with a letter or digit (no Ctrl: AltGr gives signs, not menus) opens the menu of
// that letter, before the window's widgets would take the letter as typed.
bool AltMenu(Fl_Window* window) {
  if (!Fl::event_state(FL_ALT) || Fl::event_state(FL_CTRL | FL_META)) return false;
  int key = Fl::event_key();
  if (!((key >= 'a' && key <= 'z') || (key >= '0' && key <= '9'))) return false;
  if (OwnBox() || Fl::grab()) return false;
  Fl_Window* target = KeyWindow(window);
  return target && MirrorMenuByAlt(target);
}

int Dispatch(int event, Fl_Window* window) {
  // A click waits as a key does: behind the keys held and the messages earlier input posted.
  // Not in a menu or a list dropped down: its own loop runs until it has the click.
  if (IsPointerPress(event) && !replaying && waiting && !Fl::grab() && (!Held().empty() || PendingMessages() > 0)) {
    HeldKey pointer;
    pointer.event = event;
    pointer.keysym = Fl::e_keysym;
    pointer.state = Fl::e_state;
    pointer.window = window;
    pointer.x = Fl::e_x;
    pointer.y = Fl::e_y;
    pointer.xRoot = Fl::e_x_root;
    pointer.yRoot = Fl::e_y_root;
    pointer.clicks = Fl::e_clicks;
    pointer.isClick = Fl::e_is_click;
    pointer.dx = Fl::e_dx;
    pointer.dy = Fl::e_dy;
    Held().push_back(std::move(pointer));
    return 1;
  }
  // A held Enter or function key acted at its first press; its repeats go nowhere, not
  // even into the queue of keys held back.
  if (event == FL_KEYBOARD && !replaying && pressRepeats && ActsOncePerPress(Fl::event_key())) return 1;
  // Not in a box of the backend's own (a chooser), which is no sheet's.
  if (event == FL_KEYBOARD && !replaying && !OwnBox() && SheetKey()) return 1;
  if (event == FL_KEYBOARD && !replaying) {
    if (waiting && (!Held().empty() || PendingMessages() > 0)) {
      HeldKey key;
      key.keysym = Fl::e_keysym;
      key.originalKeysym = Fl::e_original_keysym;
      key.state = Fl::e_state;
      key.text.assign(Fl::e_text ? Fl::e_text : "", static_cast<size_t>(std::max(0, Fl::e_length)));
      Held().push_back(std::move(key));
      return 1;
    }
    if (AltMenu(window)) return 1;
    RouteFocus(window);
    // A key the server gave to another window while a box of our own is up is the box's.
    if (Fl_Window* box = OwnBox()) window = box;
  }
  // What a widget's callback set off (a click, a key) is one dispatch of the loop: what it
  // throws ends that, not the program.
  int handled = 1;
  RunGuarded("input", [&] { handled = Fl::handle_(event, window); });
  return handled;
}

// A key the server sent to a window of ours that is gone by the time it is read (a box
// closed by the Enter just before, while the next key was already on its way) would be
// dropped by FLTK: it goes to the window that has the keyboard now.
int RedirectKeyOfGoneWindow(void* event, void*) {
  auto* x = static_cast<XEvent*>(event);
  if ((x->type != KeyPress && x->type != KeyRelease) || fl_find(x->xkey.window)) return 0;
  Fl_Window* target = TopModal();
  if (!target) target = KeyWindow(nullptr);
  if (target && target->shown()) x->xkey.window = fl_xid(target);
  return 0;
}

// Read before FLTK handles the event (which may take the press that follows a release
// as that release's own).
int NoteKeyRepeat(void* event, void*) {
  auto* x = static_cast<XEvent*>(event);
  if (x->type == KeyPress) pressRepeats = HeldOnScreen().Repeats(fl_display, *x);
  if (x->type == KeyRelease && HeldOnScreen().Repeats(fl_display, *x)) pressRepeats = true;
  return 0;
}

// The longest wait between the presses of a held key: a key pressed again later is
// pressed anew, its release lost on the way.
constexpr Time kRepeatGap = 1000;

}  // namespace

bool HeldKeys::Repeats(Display* display, const XEvent& event) {
  const unsigned code = event.xkey.keycode;
  if (event.type == KeyRelease) {
    if (XEventsQueued(display, QueuedAfterReading) > 0) {
      XEvent next;
      XPeekEvent(display, &next);
      if (next.type == KeyPress && next.xkey.keycode == code && next.xkey.time == event.xkey.time) return true;
    }
    down_.erase(code);
    return false;
  }
  if (event.type != KeyPress) return false;
  const auto it = down_.find(code);
  const bool repeats = it != down_.end() && event.xkey.time - it->second <= kRepeatGap;
  down_[code] = event.xkey.time;
  return repeats;
}

bool ActsOncePerPress(KeySym sym) {
  return sym == XK_Return || sym == XK_KP_Enter || (sym >= XK_F1 && sym <= XK_F35);
}

void StartKeyboardRouting() {
  Held().clear();
  Fl::event_dispatch(Dispatch);
  static bool redirecting = false;
  if (!redirecting) {
    Fl::add_system_handler(NoteKeyRepeat, nullptr);
    Fl::add_system_handler(RedirectKeyOfGoneWindow, nullptr);
  }
  redirecting = true;
}

void SetLayerWaiting(bool on) { waiting = on; }

bool LayerWaiting() { return waiting; }

bool ReplayHeldKey() {
  if (Held().empty()) return false;
  // FLTK reads the event's text through a pointer that must outlive the handling.
  static std::string text;
  HeldKey key = std::move(Held().front());
  Held().pop_front();
  if (key.event != FL_KEYBOARD) {
    // A window gone since takes no click.
    if (!key.window || !StillShown(key.window)) return true;
    Fl::e_keysym = key.keysym;
    Fl::e_state = key.state;
    Fl::e_x = key.x;
    Fl::e_y = key.y;
    Fl::e_x_root = key.xRoot;
    Fl::e_y_root = key.yRoot;
    Fl::e_clicks = key.clicks;
    Fl::e_is_click = key.isClick;
    Fl::e_dx = key.dx;
    Fl::e_dy = key.dy;
    replaying = true;
    RunGuarded("input", [&key] { Fl::handle_(key.event, key.window); });
    replaying = false;
    return true;
  }
  text = std::move(key.text);
  Fl::e_keysym = key.keysym;
  Fl::e_original_keysym = key.originalKeysym;
  Fl::e_state = key.state;
  Fl::e_text = text.data();
  Fl::e_length = static_cast<int>(text.size());
  Fl::e_is_click = 0;
  Fl_Window* window = KeyWindow(nullptr);
  if (!window) return true;
  if (AltMenu(window)) return true;
  RouteFocus(window);
  replaying = true;
  RunGuarded("input", [window] { Fl::handle_(FL_KEYBOARD, window); });
  replaying = false;
  return true;
}

void FocusQuietly(Fl_Widget* widget) {
  // A widget reads the last key as how the focus came to it: Tab selects all of an
  // input, arrows move its caret.
  const int saved = Fl::e_keysym;
  Fl::e_keysym = 0;
  if (widget->as_window() || !widget->take_focus()) Fl::focus(widget);
  Fl::e_keysym = saved;
}

}  // namespace tikora::platform::fltkui
