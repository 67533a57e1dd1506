// Input that does not come through a window: system-wide hot keys, grabbed on the X
// server's root window over a connection of their own, and joystick buttons read from
// the kernel's joystick devices.
#include <fcntl.h>
#include <linux/joystick.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <set>

#include "platform/window/fltk/fltk_internal.h"
#include "platform/window/fltk/key_repeat.h"
#include "platform/window/joystick.h"
#include "platform/window/window_internal.h"

// Xlib's macros (None, Bool, Status ...) come after the layer's headers.
#include <FL/Fl.H>
#include <X11/Xlib.h>
#include <X11/keysym.h>

namespace tikora::platform::fltkui {

namespace {

Display* grabDisplay = nullptr;
// (modifiers, virtual key) pairs grabbed now.
std::set<std::pair<uint32_t, uint32_t>> grabbed;
bool grabFailed = false;

int NoteGrabError(Display*, XErrorEvent* e) {
  // BadAccess: another program holds the key.
  if (e->error_code == BadAccess) grabFailed = true;
  return 0;
}

unsigned MaskOf(uint32_t modifiers) {
  unsigned m = 0;
  if (modifiers & MOD_SHIFT) m |= ShiftMask;
  if (modifiers & MOD_CONTROL) m |= ControlMask;
  if (modifiers & MOD_ALT) m |= Mod1Mask;
  return m;
}

// Caps Lock and Num Lock must not hide a hot key.
constexpr unsigned kIgnored[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

bool Grab(uint32_t modifiers, uint32_t vk, bool grab) {
  KeySym sym = VirtualKeyToKeysym(vk);
  if (!sym) return false;
  KeyCode code = XKeysymToKeycode(grabDisplay, sym);
  if (!code) return false;
  ::Window root = DefaultRootWindow(grabDisplay);
  grabFailed = false;
  auto* previous = XSetErrorHandler(NoteGrabError);
  for (unsigned extra : kIgnored) {
    if (grab) XGrabKey(grabDisplay, code, MaskOf(modifiers) | extra, root, False, GrabModeAsync, GrabModeAsync);
    else XUngrabKey(grabDisplay, code, MaskOf(modifiers) | extra, root);
  }
  XSync(grabDisplay, False);
  XSetErrorHandler(previous);
  return !grabFailed;
}

void ReadGrabbedKeys(int, void*) {
  static HeldKeys held;
  while (grabDisplay && XPending(grabDisplay)) {
    XEvent event;
    XNextEvent(grabDisplay, &event);
    // A hot key held down (F10, F2) acts once: its repeats would take a time or save
    // again for every repeat.
    if (held.Repeats(grabDisplay, event) || event.type != KeyPress) continue;
    KeySym sym = XLookupKeysym(&event.xkey, 0);
    uint32_t vk = KeysymToVirtualKey(sym);
    if (vk) UserPressKey(vk, ModifiersOfState(event.xkey.state));
  }
}

struct Joystick {
  int fd = -1;
  int index = 0;
};
Joystick joysticks[kJoystickCount];

void ReadJoystick(int fd, void* data) {
  auto* joystick = static_cast<Joystick*>(data);
  js_event event;
  while (true) {
    ssize_t n = read(fd, &event, sizeof event);
    if (n != static_cast<ssize_t>(sizeof event)) {
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        // Unplugged.
        Fl::remove_fd(fd);
        close(fd);
        joystick->fd = -1;
        SetJoystickPresent(joystick->index, false);
      }
      return;
    }
    // The driver's opening report of each button's state is no press.
    if ((event.type & JS_EVENT_INIT) || !(event.type & JS_EVENT_BUTTON)) continue;
    if (event.number < 4) UserJoystickButton(joystick->index, event.number + 1, event.value != 0);
  }
}

}  // namespace

void StartHotKeys() {
  if (grabDisplay) return;
  grabDisplay = XOpenDisplay(nullptr);
  if (!grabDisplay) return;
  Fl::add_fd(ConnectionNumber(grabDisplay), FL_READ, ReadGrabbedKeys);
}

void SyncHotKeys() {
  if (!grabDisplay) return;
  std::set<std::pair<uint32_t, uint32_t>> wanted;
  for (auto& [key, hot] : detail::State().hotKeys) wanted.insert(key);
  if (wanted == grabbed) return;
  for (auto it = grabbed.begin(); it != grabbed.end();) {
    if (!wanted.count(*it)) {
      Grab(it->first, it->second, false);
      it = grabbed.erase(it);
    } else {
      ++it;
    }
  }
  for (auto& key : wanted) {
    if (grabbed.count(key)) continue;
    if (!Grab(key.first, key.second, true)) {
      std::fprintf(stderr, "tikora: hot key %u+%#x is held by another program\n", key.first, key.second);
    }
    // Kept even when refused, so that it is not asked again on every pass.
    grabbed.insert(key);
  }
  ReadGrabbedKeys(0, nullptr);
}

void StartJoysticks() {
  for (int j = 0; j < kJoystickCount; ++j) {
    if (joysticks[j].fd >= 0) continue;
    char path[32];
    std::snprintf(path, sizeof path, "/dev/input/js%d", j);
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    joysticks[j].fd = fd;
    joysticks[j].index = j;
    SetJoystickPresent(j, true);
    Fl::add_fd(fd, FL_READ, ReadJoystick, &joysticks[j]);
  }
}

}  // namespace tikora::platform::fltkui
