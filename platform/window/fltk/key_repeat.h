// A held key: the X server repeats it as presses with no release between, or, to a
// connection that did not ask for that, as a release and a press of the same time. A
// key that commits something each press (Enter, a function key) acts once for the hold:
// a press lost to a box or a release that never came must not register, answer or take
// a time again and again.
#pragma once

#include <X11/Xlib.h>

#include <map>

namespace tikora::platform::fltkui {

class HeldKeys {
 public:
  // A KeyPress or KeyRelease just read from `display` (the next events still queued):
  // true for a press that repeats a held key, and for the release that only stands
  // before such a press.
  bool Repeats(Display* display, const XEvent& event);

 private:
  std::map<unsigned, Time> down_;  // keycode: the time of its last press
};

// Enter and the function keys: each acts once per press, never per repeat.
bool ActsOncePerPress(KeySym sym);

}  // namespace tikora::platform::fltkui
