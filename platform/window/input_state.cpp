/*
 * Keeps the mouse pointer, the mouse capture and the scroll values, and turns the operator's mouse
 * into window messages. The pointer and key modifiers live in the shared State(), the capture
 * holder in a static here, and scroll values in each window. UserMouse joins the parts: it finds
 * the target through the capture, converts the point by way of the screen and sends the message.
 */
#include "platform/window/input_state.h"

#include "platform/window/backend.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/window/window_internal.h"

namespace tikora::platform {

using namespace detail;

uint32_t GetKeyModifiers() { return State().keyModifiers; }

Point GetCursorPos() {
  // A screen backend knows where the pointer is now, also outside the program's windows.
  Point now;
  // The answer is stored, so the last known position remains when the backend cannot tell.
  if (GetBackend().QueryPointer(&now)) State().cursor = now;
  return State().cursor;
}

void SetCursorPos(Point screen) { State().cursor = screen; }

namespace {
Hwnd& CaptureHolder() {
  static Hwnd holder = 0;
  return holder;
}
}  // namespace

// A handle that names no window clears the capture instead of being stored.
Hwnd SetCapture(Hwnd hwnd) { return std::exchange(CaptureHolder(), Find(hwnd) ? hwnd : 0); }

bool ReleaseCapture() {
  CaptureHolder() = 0;
  return true;
}

Hwnd GetCapture() {
  Hwnd& holder = CaptureHolder();
  if (holder && !Find(holder)) holder = 0;  // the window is gone
  return holder;
}

namespace {

Point Origin(Hwnd hwnd) {
  Point origin;
  // Adds up the corners on the way to the top: a child at (10, 20) in a top-level window at (100,
  // 50) gives (110, 70).
  for (Window* w = Find(hwnd); w; w = w->parent ? Find(w->parent) : nullptr) {
    origin.x += w->rect.left;
    origin.y += w->rect.top;
    if (!w->parent) break;
  }
  return origin;
}

}  // namespace

Point ScreenToClient(Hwnd hwnd, Point screen) {
  Point o;
  double sx = 1, sy = 1;
  if (GetBackend().ClientOnScreen(hwnd, &o, &sx, &sy)) {
    // Rounds down, not towards zero: with origin 100 and scale 2, screen 99 gives -1. Truncation
    // would give 0, a point inside the window.
    return Point{static_cast<int>(std::floor((screen.x - o.x) / sx)), static_cast<int>(std::floor((screen.y - o.y) / sy))};
  }
  o = Origin(hwnd);
  return Point{screen.x - o.x, screen.y - o.y};
}

Point ClientToScreen(Hwnd hwnd, Point client) {
  Point o;
  double sx = 1, sy = 1;
  if (GetBackend().ClientOnScreen(hwnd, &o, &sx, &sy)) {
    return Point{o.x + static_cast<int>(std::lround(client.x * sx)), o.y + static_cast<int>(std::lround(client.y * sy))};
  }
  o = Origin(hwnd);
  return Point{client.x + o.x, client.y + o.y};
}

bool UserMouse(Hwnd under, uint32_t message, Point client, WParam keys) {
  if (!Find(under)) return false;
  if (message != WM_MOUSEMOVE) SetCursorPos(ClientToScreen(under, client));
  Hwnd target = under;
  // While a window holds the capture, the mouse is its wherever the pointer is.
  if (Hwnd holder = GetCapture(); holder && holder != under) {
    client = ScreenToClient(holder, ClientToScreen(under, client));
    target = holder;
  }
  // Under capture the point may be negative; x = -1 travels as 0xFFFF and must be read back as a
  // signed half.
  SendMessage(target, message, keys,
              MakeLParam(static_cast<uint32_t>(static_cast<int16_t>(client.x)) & 0xFFFF,
                         static_cast<uint32_t>(static_cast<int16_t>(client.y)) & 0xFFFF));
  return true;
}

void SetScrollRange(Hwnd hwnd, int minimum, int maximum) {
  Window* w = Find(hwnd);
  if (!w) return;
  w->scrollMin = minimum;
  // Keeps the maximum from falling below the minimum, which std::clamp requires: a range of 5 to 3
  // becomes 5 to 5.
  w->scrollMax = std::max(minimum, maximum);
  w->scrollPos = std::clamp(w->scrollPos, w->scrollMin, w->scrollMax);
  // A screen backend shows the bar.
  GetBackend().WindowChanged(hwnd);
}

void SetScrollPos(Hwnd hwnd, int position) {
  Window* w = Find(hwnd);
  if (!w) return;
  w->scrollPos = std::clamp(position, w->scrollMin, w->scrollMax);
  GetBackend().WindowChanged(hwnd);
}

int GetScrollPos(Hwnd hwnd) {
  const Window* w = Find(hwnd);
  return w ? w->scrollPos : 0;
}

}  // namespace tikora::platform
