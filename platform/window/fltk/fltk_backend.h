// The screen backend: the window system's state mirrored in FLTK 1.3 windows on an X
// display. Only the build with TIKORA_FLTK compiles and links it; the tests of the
// window system keep the headless backend.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/backend.h"

namespace tikora::platform {

// Opens the X display ($DISPLAY). False, with the reason in `error`, when there is none.
bool OpenFltkDisplay(std::string* error = nullptr);

// What the program does when its X connection ends under it (the server stopped, a
// logout that ends the server first): Xlib then ends the process, so this is the last
// chance to keep the work. It runs once, on the thread whose X call failed, and must not
// touch the display; the process ends after it.
void SetDisplayLostHandler(std::function<void()> handler);

// A backend on the open display. It grabs the system-wide hot keys on the X server,
// reads /dev/input/js0 and js1 when present and dispatches posts from other threads
// by waking Fl::wait.
std::unique_ptr<Backend> MakeFltkBackend();

// Where a window is on the screen as the backend placed it (after dialog units were
// scaled to the font and menus added); empty when it is not shown. For tests that
// drive the screen through the X server.
Rect ScreenRectOfWindow(Hwnd hwnd);

// Where the tabs of a property sheet with these page titles (Windows-1252) are, in the
// sheet window's coordinates; a test that clicks a tab of another process's sheet
// measures them with the same fonts. The screen rectangle of one tab of a shown sheet.
std::vector<Rect> SheetTabLayout(const std::vector<std::string>& titles);
Rect ScreenRectOfSheetTab(Hwnd sheet, int page);
// A strip wider than its sheet scrolls: it shows the tabs from `*firstTab` on (moved on
// so far that tab `ensureVisible` is in sight, -1 for none), the others get an empty
// rectangle, and two arrows at its right end scroll it by a tab.
bool SheetStripScrolls(const std::vector<std::string>& titles, int sheetWidth);
std::vector<Rect> SheetTabLayout(const std::vector<std::string>& titles, int sheetWidth, int ensureVisible,
                                 int* firstTab);
Rect SheetScrollArrow(int sheetWidth, bool forward);

// The X window id of a shown top-level window, 0 when not shown.
unsigned long XWindowOf(Hwnd hwnd);

// Brings the mirror up to date with the layer's state now (the loop does it before
// every wait).
void SyncFltkMirror();

}  // namespace tikora::platform
