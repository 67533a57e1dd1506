// A menu that is down runs FLTK's own loop until it closes, and the layer's loop waits
// under it. Times from the devices, the peers' blocks and the clock must not wait for the
// operator to close a menu left open: while one is down, the layer's queue and timers
// are handled from inside FLTK's loop, woken by each post and by the next timer.
#include <atomic>
#include <vector>

#include "platform/window/fltk/fltk_backend.h"
#include "platform/window/fltk/fltk_internal.h"

#include <FL/Fl.H>
#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>

namespace tikora::platform::fltkui {

namespace {

int menusDown = 0;
bool pumping = false;
std::atomic<bool> menuLoopRunning{false};
std::atomic<bool> wakeQueued{false};

// Widgets of windows destroyed while a menu was down: the menu's own widget may be among
// them, still inside its handler.
std::vector<Fl_Widget*>& Deferred() {
  static auto* deferred = new std::vector<Fl_Widget*>;
  return *deferred;
}

void PumpLayer(void*);

void ArmTimer() {
  Fl::remove_timeout(PumpLayer);
  const int64_t wait = MsUntilNextTimer();
  if (wait >= 0) Fl::add_timeout(static_cast<double>(wait) / 1000.0, PumpLayer);
}

void PumpLayer(void*) {
  wakeQueued = false;
  if (menusDown == 0 || pumping) return;
  pumping = true;
  // A WM_QUIT stays queued for the layer's own loop once the menu has closed.
  while (PumpOne()) {
  }
  SyncFltkMirror();
  pumping = false;
  if (menusDown > 0) ArmTimer();
}

}  // namespace

MenuLoopScope::MenuLoopScope() : layerWaited_(LayerWaiting()) {
  if (menusDown++ == 0) {
    menuLoopRunning = true;
    // Keys go to the menu as they come, not held for the layer's queue.
    SetLayerWaiting(false);
    Fl::add_timeout(0.0, PumpLayer);
  }
}

MenuLoopScope::~MenuLoopScope() {
  if (--menusDown == 0) {
    menuLoopRunning = false;
    Fl::remove_timeout(PumpLayer);
    SetLayerWaiting(layerWaited_);
    // Deleted at the next wait, once FLTK is done with the event that opened the menu.
    for (Fl_Widget* widget : Deferred()) Fl::delete_widget(widget);
    Deferred().clear();
  }
}

bool DeleteAfterMenus(Fl_Widget* widget) {
  if (menusDown == 0) return false;
  // A window gone under an open menu (the session ended, the window closed by a timer)
  // takes the menu with it: the menu may belong to it.
  CloseMenusForModal();
  Deferred().push_back(widget);
  return true;
}

bool WakeMenuLoop() {
  if (!menuLoopRunning) return false;
  // One pump handles every post before it: one wake-up is queued at a time.
  if (!wakeQueued.exchange(true)) Fl::awake(PumpLayer, nullptr);
  return true;
}

void CloseMenusForModal() {
  if (menusDown == 0) return;
  Fl_Window* grab = Fl::grab();
  if (!grab || !grab->menu_window()) return;
  // The menu goes as the operator's Esc takes it: it hides its windows and chooses
  // nothing, and its loop ends once the modal window's loop returns to it. The grab goes
  // with it, so the modal window gets the operator's input.
  const int savedKey = Fl::e_keysym;
  Fl::e_keysym = FL_Escape;
  grab->handle(FL_KEYBOARD);
  Fl::e_keysym = savedKey;
  Fl::grab(nullptr);
  for (Fl_Window* w = Fl::first_window(); w;) {
    Fl_Window* next = Fl::next_window(w);
    if (w->menu_window()) w->hide();
    w = next;
  }
}

}  // namespace tikora::platform::fltkui
