/*
 * Works out a new top left corner for a window and moves it there with its size kept. The
 * placements relative to another window read both screen rectangles, compute the corner, clamp at
 * least its top edge to the screen and pass it to MoveTo. FitControlToDialog differs: it resizes a
 * control in the dialog's client coordinates.
 */
#include "services/window_placement.h"

#include <algorithm>

#include "platform/window/bars.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"

namespace tikora {

using namespace platform;

namespace {

void MoveTo(Hwnd window, int x, int y) {
  Rect r = GetWindowRect(window);
  MoveWindow(window, Rect{x, y, x + r.Width(), y + r.Height()});
}

// The outer max wins, so a window wider than the screen starts at 0 and shows its left edge.
int ClampX(int x, int width) { return std::max(0, std::min(x, GetScreenSize().cx - width)); }
int ClampY(int y, int height) { return std::max(0, std::min(y, GetScreenSize().cy - height)); }

// Leaves 4 pixels above a status bar lying along the bottom of `other`, or above that bottom edge
// itself when there is no status bar.
int BottomTop(const Rect& self, const Rect& other, Hwnd statusBar) {
  return other.bottom - self.Height() - GetStatusBarHeight(statusBar) - 4;
}

}  // namespace

int GetStatusBarHeight(Hwnd statusBar) {
  if (!statusBar) return 0;
  return StatusBarGetRect(statusBar, 0).Height();
}

void CenterWindowOver(Hwnd window, Hwnd other) {
  Rect self = GetWindowRect(window);
  Rect o = GetWindowRect(other);
  MoveTo(window, ClampX(o.left + (o.Width() - self.Width()) / 2, self.Width()),
         ClampY(o.top + (o.Height() - self.Height()) / 2, self.Height()));
}

void PlaceWindowBeside(Hwnd window, Hwnd other) {
  Rect self = GetWindowRect(window);
  Rect o = GetWindowRect(other);
  MoveTo(window, ClampX(o.right + 4, self.Width()), ClampY(o.top, self.Height()));
}

void PlaceWindowBottomRight(Hwnd window, Hwnd other, Hwnd statusBar) {
  Rect self = GetWindowRect(window);
  Rect o = GetWindowRect(other);
  MoveTo(window, ClampX(o.right - self.Width(), self.Width()),
         ClampY(BottomTop(self, o, statusBar), self.Height()));
}

void PlaceWindowBottomLeft(Hwnd window, Hwnd other, Hwnd statusBar) {
  Rect self = GetWindowRect(window);
  Rect o = GetWindowRect(other);
  MoveTo(window, o.left, ClampY(BottomTop(self, o, statusBar), self.Height()));
}

void StackWindowAtScreenBottom(Hwnd window, int n) {
  Rect self = GetWindowRect(window);
  // 0 and 1 share the first place. With n = 3, k is 2: the left edge is at 22 and the bottom edge
  // 56 pixels above the screen's.
  int k = n >= 1 ? n - 1 : n;
  MoveTo(window, 2 + 10 * k, GetScreenSize().cy - self.Height() - 36 - 10 * k);
}

void FitControlToDialog(Hwnd dialog, int controlId, int aboveId) {
  const Hwnd control = GetDlgItem(dialog, controlId);
  if (!control) return;
  const Rect client = GetClientRect(dialog);
  // Only the upper control's height counts, so it is taken to sit at the top of the client area.
  const int above = aboveId ? GetWindowRect(GetDlgItem(dialog, aboveId)).Height() : 0;
  MoveWindow(control, Rect{client.left + 2, client.top + above + 2, client.right - 2, client.bottom - 2});
}

}  // namespace tikora
