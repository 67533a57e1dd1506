// The status bar (parts with texts, styles and one background colour) and the toolbar
// (command buttons with tooltips asked from the parent by TTN_NEEDTEXT).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/window/controls.h"

namespace tikora::platform {

Hwnd CreateStatusBar(Hwnd parent, int id, std::string_view text);
// Right edges of the parts in pixels; -1 = to the right edge.
bool StatusBarSetParts(Hwnd bar, const std::vector<int>& rightEdges);
std::vector<int> StatusBarGetParts(Hwnd bar);
bool StatusBarSetText(Hwnd bar, int part, std::string_view text, uint32_t style = 0);
std::string StatusBarGetText(Hwnd bar, int part);
uint32_t StatusBarGetStyle(Hwnd bar, int part);
void StatusBarSetBkColour(Hwnd bar, Colour colour);  // kDefaultColour = the system's
Colour StatusBarGetBkColour(Hwnd bar);
Rect StatusBarGetRect(Hwnd bar, int part);
// From any thread: the text reaches the bar through the GUI thread's queue.
void PostStatusBarText(Hwnd bar, int part, std::string text, uint32_t style = 0);
constexpr Colour kDefaultColour = 0xFF000000;

struct ToolbarButton {
  int image = -1;  // -1 = separator
  int command = 0;
  bool enabled = true;
};

Hwnd CreateToolbar(Hwnd parent, int id, const std::vector<ToolbarButton>& buttons);
int ToolbarButtonCount(Hwnd bar);
ToolbarButton ToolbarGetButton(Hwnd bar, int index);
// The bar's image list (the system's bitmap of button images): image i of a button is
// drawn from images[i], a 16 x 16 pixel drawing from (0, 0). A button whose image is
// not in the list shows its tooltip's first letters instead.
void ToolbarSetImages(Hwnd bar, std::vector<Surface> images);
const Surface* ToolbarImage(Hwnd bar, int image);  // null when there is none
inline constexpr int kToolbarImageSize = 16;

// TTN_NEEDTEXT: the parent writes `text`.
struct NmTooltipText {
  NmHdr hdr;  // idFrom = the button's command
  std::string text;
};

// The tooltip the operator sees over a button: asked from the parent.
std::string UserHoverToolbarButton(Hwnd bar, int index);
// A press sends WM_COMMAND with the button's command to the parent.
bool UserPressToolbarButton(Hwnd bar, int index);

}  // namespace tikora::platform
