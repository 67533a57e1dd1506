// What a handler may ask about the operator's hand besides its message: the modifier
// keys held with the last key press, the mouse pointer, the conversion between screen
// and client points, and a window's vertical scroll bar.
#pragma once

#include <cstdint>

#include "platform/window/window.h"

namespace tikora::platform {

// MOD_SHIFT, MOD_CONTROL and MOD_ALT as they were held with the last key press.
uint32_t GetKeyModifiers();

// The mouse pointer in screen coordinates; backends and tests move it.
Point GetCursorPos();
void SetCursorPos(Point screen);

// Mouse capture: while a window holds it, the mouse messages go to it wherever the
// pointer is, until ReleaseCapture. SetCapture answers the window that held it before.
Hwnd SetCapture(Hwnd hwnd);
bool ReleaseCapture();
Hwnd GetCapture();

// A top-level window's client origin is its window rectangle's corner; a child's adds
// its parents' origins. A screen backend places the windows itself and answers where
// they are (GetCursorPos and these agree on the screen).
Point ScreenToClient(Hwnd hwnd, Point screen);
Point ClientToScreen(Hwnd hwnd, Point client);

// The operator's mouse on window `under` at `client` (its client coordinates): WM_MOUSEMOVE,
// WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK or WM_RBUTTONDOWN with `keys` (MK_*) as
// wParam and the point as lParam (signed 16-bit halves). While a window holds the
// capture the message goes to it, the point in its client coordinates. A press also
// leaves the pointer there for GetCursorPos (a screen backend answers that itself).
bool UserMouse(Hwnd under, uint32_t message, Point client, WParam keys = 0);

// The vertical scroll bar: range and thumb position (clamped into the range).
void SetScrollRange(Hwnd hwnd, int minimum, int maximum);
void SetScrollPos(Hwnd hwnd, int position);
int GetScrollPos(Hwnd hwnd);

}  // namespace tikora::platform
