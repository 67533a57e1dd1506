// Placing windows relative to other windows and the screen. Sizes and z-order stay.
#pragma once

#include "platform/window/messages.h"

namespace tikora {

// Height of part 0 of a status bar, in pixels.
int GetStatusBarHeight(platform::Hwnd statusBar);

void CenterWindowOver(platform::Hwnd window, platform::Hwnd other);
void PlaceWindowBeside(platform::Hwnd window, platform::Hwnd other);
// `statusBar` is the main window's status bar, whose height the window keeps clear of.
void PlaceWindowBottomRight(platform::Hwnd window, platform::Hwnd other, platform::Hwnd statusBar);
void PlaceWindowBottomLeft(platform::Hwnd window, platform::Hwnd other, platform::Hwnd statusBar);
// Each n sits a little higher and further right than n - 1.
void StackWindowAtScreenBottom(platform::Hwnd window, int n);


// Fills the client area below `aboveId` (0: the whole area) with 2-pixel margins.
void FitControlToDialog(platform::Hwnd dialog, int controlId, int aboveId);

}  // namespace tikora
