// Modal windows on the screen, the backend's own boxes and choosers and the layer's modal
// dialogs and sheets alike, stacked in the order they were shown. The newest is the one
// the operator answers: it stands over the window it was opened from (transient for it,
// so a window manager keeps it there), FLTK's modal window is it, its widgets have the
// keyboard and the X server's keyboard goes to it as soon as it is mapped. The windows
// under it take no input until it closes; then the next one down has the keyboard again.
#include <algorithm>
#include <vector>

#include "platform/window/fltk/fltk_internal.h"

// Xlib's macros (None, Bool, Status ...) come after the layer's headers.
#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

namespace tikora::platform::fltkui {

namespace {

std::vector<Fl_Window*>& Stack() {
  static auto* stack = new std::vector<Fl_Window*>;
  return *stack;
}

// The window that should have the server's keyboard once it is mapped.
Fl_Window*& PendingKeyboard() {
  static Fl_Window* pending = nullptr;
  return pending;
}

bool Shown(Fl_Window* window) {
  for (Fl_Window* w = Fl::first_window(); w; w = Fl::next_window(w)) {
    if (w == window) return window->shown();
  }
  return false;
}

bool Viewable(Fl_Window* window) {
  XWindowAttributes attributes;
  return window && Shown(window) && XGetWindowAttributes(fl_display, fl_xid(window), &attributes) &&
         attributes.map_state == IsViewable;
}

Fl_Window* TopLevel(Fl_Window* window) {
  while (window && window->parent()) window = window->window();
  return window;
}

// The window the keyboard goes back to when no modal window is left: the layer's active
// window.
Fl_Window* ActiveWindow() {
  Hwnd target = GetActiveWindow();
  Fl_Window* window = target ? TopLevel(MirrorTopWindow(target)) : nullptr;
  return window && Shown(window) ? window : nullptr;
}

}  // namespace

Fl_Window* TopModal() {
  auto& stack = Stack();
  // A window that went without telling (hidden by FLTK itself) leaves the stack.
  stack.erase(std::remove_if(stack.begin(), stack.end(), [](Fl_Window* w) { return !Shown(w); }), stack.end());
  return stack.empty() ? nullptr : stack.back();
}

bool UnderModal(Fl_Window* window) {
  Fl_Window* top = TopModal();
  window = TopLevel(window);
  return top && window && window != top && !window->menu_window() && !window->tooltip_window();
}

void ShowModal(Fl_Window* window, Fl_Window* owner, Fl_Widget* focus) {
  CloseMenusForModal();
  // FLTK makes a new modal window transient for the first window of its list: the
  // newest modal window up, else the owner, else the active one.
  Fl_Window* over = TopModal();
  if (!over && owner && Shown(TopLevel(owner))) over = TopLevel(owner);
  if (!over) over = ActiveWindow();
  if (over && over != window) Fl::first_window(over);
  window->set_modal();
  window->show();
  if (over && over != window) XSetTransientForHint(fl_display, fl_xid(window), fl_xid(over));
  auto& stack = Stack();
  stack.erase(std::remove(stack.begin(), stack.end(), window), stack.end());
  stack.push_back(window);
  Fl::modal_ = window;
  // The widget the pointer was last over may belong to the window underneath: a key
  // must not reach it as a shortcut.
  if (Fl::belowmouse() && !window->contains(Fl::belowmouse())) Fl::belowmouse(nullptr);
  if (focus) FocusQuietly(focus);
  else if (!window->contains(Fl::focus())) FocusQuietly(window);
  PendingKeyboard() = window;
  HandOverKeyboard();
}

void ModalHiding(Fl_Window* window) {
  auto& stack = Stack();
  if (stack.empty() || stack.back() != window || !Shown(window)) return;
  // The modal window under it, else the layer's active window (a dialog's closing made
  // its owner active again before the dialog goes).
  Fl_Window* next = nullptr;
  for (auto it = stack.rbegin(); it != stack.rend() && !next; ++it)
    if (*it != window && Shown(*it)) next = *it;
  if (!next) next = ActiveWindow();
  if (!next || next == window || !Viewable(next)) return;
  XSetInputFocus(fl_display, fl_xid(next), RevertToParent, CurrentTime);
}

void ModalHidden(Fl_Window* window) {
  auto& stack = Stack();
  auto it = std::find(stack.begin(), stack.end(), window);
  if (it == stack.end()) return;
  stack.erase(it);
  Fl_Window* top = TopModal();
  Fl::modal_ = top;
  if (PendingKeyboard() == window) PendingKeyboard() = nullptr;
  // The keyboard goes back where it was before the window came: to the modal window
  // under it, else to the layer's active window, and the layer's focus is shown there
  // again. At once where it can: a key typed right after the answer must not go to the
  // window that closed.
  PendingKeyboard() = top ? top : ActiveWindow();
  HandOverKeyboard();
  MirrorRefocus();
}

void HandOverKeyboard() {
  Fl_Window* window = PendingKeyboard();
  if (!window) return;
  if (!Shown(window)) {
    PendingKeyboard() = nullptr;
    return;
  }
  // A window not yet mapped cannot take it: the next pass tries again.
  if (!Viewable(window)) return;
  PendingKeyboard() = nullptr;
  XSetInputFocus(fl_display, fl_xid(window), RevertToParent, CurrentTime);
}

}  // namespace tikora::platform::fltkui
