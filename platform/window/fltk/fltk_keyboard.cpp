// Keys from the X server go where the layer has its focus, in the order the system the
// program came from hands them out: a key waits until the messages that earlier keys
// posted have been handled. A digit typed in the main window opens a dialog from its
// WM_CHAR; the digits typed right after it belong in that dialog's field, not in the
// main window where the server delivered them. The X focus does not decide either: with
// no window manager it stays where the pointer is.
#include <algorithm>
#include <deque>
#include <string>

#include "platform/window/fltk/fltk_internal.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

namespace tikora::platform::fltkui {

namespace {

struct HeldKey {
  int keysym = 0;
  int originalKeysym = 0;
  int state = 0;
  std::string text;
};

std::deque<HeldKey>& Held() {
  static std::deque<HeldKey> held;
  return held;
}

bool waiting = false;
bool replaying = false;

// The FLTK window whose widgets should see the key now.
Fl_Window* KeyWindow(Fl_Window* received) {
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
  if (Fl_Window* modal = Fl::modal(); modal && !MirrorHwndOf(modal)) {
    // A box of the backend's own.
    if (!modal->contains(Fl::focus())) FocusQuietly(modal);
    return;
  }
  Hwnd target = GetFocus() ? GetFocus() : GetActiveWindow();
  if (!target && window) {
    // Nothing is active yet (no window manager said so): the window the key came to is.
    target = MirrorHwndOf(window);
    if (target) SetActiveWindow(target);
  }
  Fl_Widget* widget = MirrorWidget(target);
  // A control made of several widgets keeps whichever of them has the focus.
  if (!widget || widget->contains(Fl::focus()) || !widget->visible_r()) return;
  Fl_Window* top = widget->top_window();
  if (top && top->shown()) FocusQuietly(widget);
}

int Dispatch(int event, Fl_Window* window) {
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
    RouteFocus(window);
  }
  return Fl::handle_(event, window);
}

}  // namespace

void StartKeyboardRouting() {
  Held().clear();
  Fl::event_dispatch(Dispatch);
}

void SetLayerWaiting(bool on) { waiting = on; }

bool ReplayHeldKey() {
  if (Held().empty()) return false;
  // FLTK reads the event's text through a pointer that must outlive the handling.
  static std::string text;
  HeldKey key = std::move(Held().front());
  Held().pop_front();
  text = std::move(key.text);
  Fl::e_keysym = key.keysym;
  Fl::e_original_keysym = key.originalKeysym;
  Fl::e_state = key.state;
  Fl::e_text = text.data();
  Fl::e_length = static_cast<int>(text.size());
  Fl::e_is_click = 0;
  Fl_Window* window = KeyWindow(nullptr);
  if (!window) return true;
  RouteFocus(window);
  replaying = true;
  Fl::handle_(FL_KEYBOARD, window);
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
