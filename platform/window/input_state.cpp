#include "platform/window/input_state.h"

#include "platform/window/backend.h"

#include <algorithm>
#include <utility>

#include "platform/window/window_internal.h"

namespace tikora::platform {

using namespace detail;

uint32_t GetKeyModifiers() { return State().keyModifiers; }

Point GetCursorPos() { return State().cursor; }

void SetCursorPos(Point screen) { State().cursor = screen; }

namespace {
Hwnd& CaptureHolder() {
  static Hwnd holder = 0;
  return holder;
}
}  // namespace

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
  for (Window* w = Find(hwnd); w; w = w->parent ? Find(w->parent) : nullptr) {
    origin.x += w->rect.left;
    origin.y += w->rect.top;
    if (!w->parent) break;
  }
  return origin;
}

}  // namespace

Point ScreenToClient(Hwnd hwnd, Point screen) {
  const Point o = Origin(hwnd);
  return Point{screen.x - o.x, screen.y - o.y};
}

Point ClientToScreen(Hwnd hwnd, Point client) {
  const Point o = Origin(hwnd);
  return Point{client.x + o.x, client.y + o.y};
}

void SetScrollRange(Hwnd hwnd, int minimum, int maximum) {
  Window* w = Find(hwnd);
  if (!w) return;
  w->scrollMin = minimum;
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

int GetScrollMax(Hwnd hwnd) {
  const Window* w = Find(hwnd);
  return w ? w->scrollMax : 0;
}

}  // namespace tikora::platform
