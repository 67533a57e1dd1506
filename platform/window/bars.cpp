/*
 * Status bars and toolbars, kept as child windows whose contents live in the shared Window record.
 * Each call looks the record up by handle and kind, and a handle of another kind gets an empty,
 * zero or false answer, or no effect. Setters change the record and then report the change so that
 * the picture is refreshed. Toolbar input goes to the parent window, as a notification for a
 * tooltip or as a command for a press.
 */
#include <algorithm>

#include "platform/window/window_internal.h"

namespace tikora::platform {

using detail::Find;
using detail::Window;

namespace {

// The payload of a posted text change: the arguments of StatusBarSetText held by value until the
// message is handled.
struct StatusText {
  int part = 0;
  std::string text;
  uint32_t style = 0;
};

constexpr uint32_t kStatusTextMessage = WM_USER + 1;  // SB_SETTEXT's number

LResult StatusBarProc(Hwnd hwnd, uint32_t message, WParam, LParam lParam) {
  if (message == kStatusTextMessage) {
    if (auto* t = PayloadValue<StatusText>(lParam)) StatusBarSetText(hwnd, t->part, t->text, t->style);
    return 1;
  }
  return 0;
}

}  // namespace

Hwnd CreateStatusBar(Hwnd parent, int id, std::string_view text) {
  Rect client = GetClientRect(parent);
  // The bar grows with the parent's font: a font 13 high gives a bar of 22, so in a client area
  // 300 high it starts at 278.
  int height = MeasureFont(GetWindowFont(parent)).height + 9;
  WindowDescription description;
  description.kind = WindowKind::StatusBar;
  description.parent = parent;
  description.id = id;
  description.text = std::string(text);
  description.style = WS_CHILD | WS_VISIBLE | WS_BORDER;
  description.rect = Rect{0, client.bottom - height, client.right, client.bottom};
  description.proc = StatusBarProc;
  Hwnd h = CreateWindowFrom(description);
  if (Window* w = Find(h)) {
    // A new bar has one part holding the text; the edge -1 lets it run to the bar's right end.
    w->parts.assign(1, detail::StatusPart{std::string(text), 0});
    w->partEdges.assign(1, -1);
  }
  return h;
}

bool StatusBarSetParts(Hwnd bar, const std::vector<int>& rightEdges) {
  Window* w = detail::FindOfKind(bar, WindowKind::StatusBar);
  if (!w || rightEdges.empty() || rightEdges.size() > 256) return false;
  w->partEdges = rightEdges;
  // Parts that remain keep their text and style, added ones start empty, and those beyond the new
  // count are lost.
  w->parts.resize(rightEdges.size());
  detail::Changed(*w);
  return true;
}

std::vector<int> StatusBarGetParts(Hwnd bar) {
  Window* w = detail::FindOfKind(bar, WindowKind::StatusBar);
  return w ? w->partEdges : std::vector<int>{};
}

bool StatusBarSetText(Hwnd bar, int part, std::string_view text, uint32_t style) {
  Window* w = detail::FindOfKind(bar, WindowKind::StatusBar);
  if (!w || part < 0 || part >= static_cast<int>(w->parts.size())) return false;
  w->parts[part].text.assign(text);
  w->parts[part].style = style;
  detail::Changed(*w);
  return true;
}

std::string StatusBarGetText(Hwnd bar, int part) {
  Window* w = detail::FindOfKind(bar, WindowKind::StatusBar);
  if (!w || part < 0 || part >= static_cast<int>(w->parts.size())) return {};
  return w->parts[part].text;
}

uint32_t StatusBarGetStyle(Hwnd bar, int part) {
  Window* w = detail::FindOfKind(bar, WindowKind::StatusBar);
  if (!w || part < 0 || part >= static_cast<int>(w->parts.size())) return 0;
  return w->parts[part].style;
}

void StatusBarSetBkColour(Hwnd bar, Colour colour) {
  if (Window* w = detail::FindOfKind(bar, WindowKind::StatusBar)) {
    w->bkColour = colour;
    detail::Changed(*w);
  }
}

Colour StatusBarGetBkColour(Hwnd bar) {
  Window* w = detail::FindOfKind(bar, WindowKind::StatusBar);
  return w ? w->bkColour : kDefaultColour;
}

Rect StatusBarGetRect(Hwnd bar, int part) {
  Window* w = detail::FindOfKind(bar, WindowKind::StatusBar);
  if (!w || part < 0 || part >= static_cast<int>(w->partEdges.size())) return Rect{};
  // A part starts where the one before it ends. With edges {100, 250, -1} on a bar 400 wide, part
  // 1 spans 100 to 250 and part 2 spans 250 to 400.
  int left = part == 0 ? 0 : w->partEdges[part - 1];
  int right = w->partEdges[part] < 0 ? w->rect.Width() : w->partEdges[part];
  return Rect{left, 2, right, w->rect.Height() - 2};
}

void PostStatusBarText(Hwnd bar, int part, std::string text, uint32_t style) {
  // The text changes only when StatusBarProc gets the message, and the caller does not learn
  // whether the part existed by then.
  PostOwned(bar, kStatusTextMessage, 0, MakePayload(StatusText{part, std::move(text), style}));
}

Hwnd CreateToolbar(Hwnd parent, int id, const std::vector<ToolbarButton>& buttons) {
  Rect client = GetClientRect(parent);
  WindowDescription description;
  description.kind = WindowKind::Toolbar;
  description.parent = parent;
  description.id = id;
  description.style = WS_CHILD | WS_VISIBLE;
  description.rect = Rect{0, 0, client.right, 28};
  Hwnd h = CreateWindowFrom(description);
  // The buttons go into the record after the window exists, as the description does not carry
  // them.
  if (Window* w = Find(h)) w->buttons = buttons;
  return h;
}

int ToolbarButtonCount(Hwnd bar) {
  Window* w = detail::FindOfKind(bar, WindowKind::Toolbar);
  return w ? static_cast<int>(w->buttons.size()) : 0;
}

ToolbarButton ToolbarGetButton(Hwnd bar, int index) {
  Window* w = detail::FindOfKind(bar, WindowKind::Toolbar);
  if (!w || index < 0 || index >= static_cast<int>(w->buttons.size())) return ToolbarButton{};
  return w->buttons[index];
}

void ToolbarSetImages(Hwnd bar, std::vector<Surface> images) {
  Window* w = detail::FindOfKind(bar, WindowKind::Toolbar);
  if (!w) return;
  // Replaces the whole set, so pointers given out earlier by ToolbarImage no longer hold.
  w->toolbarImages = std::move(images);
  detail::Changed(*w);
}

// The pointer leads into the toolbar's own list: it is valid until the images are set again or the
// window goes. An index outside the list gives null.
const Surface* ToolbarImage(Hwnd bar, int image) {
  const Window* w = detail::FindOfKind(bar, WindowKind::Toolbar);
  if (!w || image < 0 || image >= static_cast<int>(w->toolbarImages.size())) return nullptr;
  return &w->toolbarImages[static_cast<size_t>(image)];
}

std::string UserHoverToolbarButton(Hwnd bar, int index) {
  Window* w = detail::FindOfKind(bar, WindowKind::Toolbar);
  if (!w || index < 0 || index >= static_cast<int>(w->buttons.size())) return {};
  if (w->buttons[index].image < 0) return {};
  // The tooltip is asked by the button's command, as the system's tooltips do.
  NmTooltipText ask;
  ask.hdr.code = TTN_NEEDTEXT;
  ask.hdr.from = bar;
  ask.hdr.idFrom = w->buttons[index].command;
  // Sent, not posted: the parent must fill in the text before this returns, because `ask` lives on
  // the stack.
  SendMessage(w->parent, WM_NOTIFY, static_cast<WParam>(w->id), reinterpret_cast<LParam>(&ask));
  return ask.text;
}

// Returns true when the command was posted, not when it was carried out. A button with a negative
// image, a disabled button or a disabled bar refuses the press.
bool UserPressToolbarButton(Hwnd bar, int index) {
  Window* w = detail::FindOfKind(bar, WindowKind::Toolbar);
  if (!w || index < 0 || index >= static_cast<int>(w->buttons.size())) return false;
  const ToolbarButton& b = w->buttons[index];
  if (b.image < 0 || !b.enabled || !w->enabled) return false;
  // Posted, so the parent handles the command later from its queue. The low word carries the
  // button's command and the high word BN_CLICKED, with the bar's handle in lParam.
  PostMessage(w->parent, WM_COMMAND, MakeWParam(b.command, BN_CLICKED), static_cast<LParam>(bar));
  return true;
}

}  // namespace tikora::platform
