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
// its parents' origins.
Point ScreenToClient(Hwnd hwnd, Point screen);
Point ClientToScreen(Hwnd hwnd, Point client);

// The vertical scroll bar: range and thumb position (clamped into the range).
void SetScrollRange(Hwnd hwnd, int minimum, int maximum);
void SetScrollPos(Hwnd hwnd, int position);
int GetScrollPos(Hwnd hwnd);
int GetScrollMax(Hwnd hwnd);

}  // namespace tikora::platform
