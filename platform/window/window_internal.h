// Private to platform/window: the state object behind the window system's headers.
#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "platform/window/backend.h"
#include "platform/window/bars.h"
#include "platform/window/dialog.h"
#include "platform/window/list_view.h"
#include "platform/window/menu.h"
#include "platform/window/property_sheet.h"

namespace tikora::platform::detail {

struct ListItem {
  std::string text;
  LParam data = 0;
  bool selected = false;
};

struct ListViewRow {
  std::vector<ListViewText> texts;  // by column subitem
  LParam data = 0;
  uint32_t state = 0;
  Colour drawnColour = kDefaultColour;
};

struct ListViewColumn {
  std::string heading;
  int width = 0;
  int subItem = 0;
};

struct ListViewState {
  std::vector<ListViewColumn> columns;
  std::vector<ListViewRow> rows;
  Colour textBkColour = kWindowColour;
  int topIndex = 0;
};

struct StatusPart {
  std::string text;
  uint32_t style = 0;
};

struct DialogState {
  std::string templateName;
  bool modal = false;
  bool ended = false;
  LParam result = 0;
  LResult msgResult = 0;
};

struct SheetState {
  PropertySheetHeader header;
  std::vector<Hwnd> pages;  // 0 until built
  std::vector<bool> changed;
  int current = -1;
  bool ended = false;
  bool applied = false;
  int result = 0;
};

struct Window {
  Hwnd handle = 0;
  WindowKind kind = WindowKind::Frame;
  Hwnd parent = 0;
  Hwnd owner = 0;
  int id = 0;
  std::string text;
  uint32_t style = 0;
  Rect rect;
  bool enabled = true;
  bool visible = false;
  bool invalid = false;
  bool acceptFiles = false;
  int scrollMin = 0, scrollMax = 0, scrollPos = 0;  // the vertical scroll bar
  WindowProc proc;
  LParam userData = 0;
  Font font;
  Hmenu menu = 0;
  std::vector<Hwnd> children;
  Surface surface;

  // Controls.
  int check = BST_UNCHECKED;
  size_t limit = 0;
  int selStart = 0;
  int selEnd = 0;
  std::vector<ListItem> items;
  int curSel = -1;
  int topIndex = 0;
  int itemHeight = 16;
  bool droppedDown = false;
  std::vector<int> tabStops;  // dialog units
  int low = 0, high = 100, pos = 0, step = 10;
  Hwnd buddy = 0;
  std::vector<StatusPart> parts;
  std::vector<int> partEdges;
  Colour bkColour = kDefaultColour;
  std::vector<ToolbarButton> buttons;
  std::vector<Surface> toolbarImages;  // by a button's image index

  std::unique_ptr<ListViewState> listView;
  std::unique_ptr<DialogState> dialog;
  std::unique_ptr<SheetState> sheet;
};

struct QueuedMessage {
  Hwnd hwnd = 0;
  uint32_t message = 0;
  WParam wParam = 0;
  LParam lParam = 0;
  std::unique_ptr<Payload> payload;
};

struct Timer {
  int64_t period = 0;
  int64_t due = 0;
};

struct HotKey {
  Hwnd hwnd = 0;
  int id = 0;
};

struct MenuItem {
  uint32_t flags = 0;
  uint32_t id = 0;
  std::string text;
  Hmenu popup = 0;
};

struct Menu {
  std::vector<MenuItem> items;
  bool popup = false;
};

struct WindowSystem {
  std::thread::id guiThread;
  Hwnd nextHandle = 1;
  std::unordered_map<Hwnd, std::unique_ptr<Window>> windows;
  Hmenu nextMenu = 1;
  std::unordered_map<Hmenu, Menu> menus;
  std::map<std::pair<Hwnd, uint32_t>, Timer> timers;
  std::map<std::pair<uint32_t, uint32_t>, HotKey> hotKeys;  // (modifiers, key)
  Hwnd focus = 0;
  Hwnd active = 0;
  Size screen{1280, 1024};
  std::string clipboard;
  std::vector<uint32_t> beeps;
  Hwnd joyCapture[2] = {0, 0};
  uint32_t joyButtons[2] = {0, 0};
  bool joyPresent[2] = {false, false};
  uint32_t keyModifiers = 0;  // MOD_* held with the last key press
  Point cursor;               // the mouse pointer, screen coordinates
  std::vector<std::unique_ptr<Payload>> inFlight;  // payloads of messages being handled
  std::unique_ptr<Backend> backend;

  // The queue is the one part other threads touch.
  std::mutex queueMutex;
  std::condition_variable queueSignal;
  std::deque<QueuedMessage> queue;
};

WindowSystem& State();
// The window, or null for a handle that is gone.
Window* Find(Hwnd hwnd);
// The window when it is of that kind, else null.
Window* FindOfKind(Hwnd hwnd, WindowKind kind);
// Sends WM_COMMAND (id, code) from a control to its parent.
void NotifyParent(Window& control, uint32_t code);
// Sends WM_NOTIFY with `header` (the start of a notification struct) to the parent.
LResult NotifyParent(Window& control, NmHdr& header);
void Changed(Window& w);
// Removes a sheet's or dialog's bookkeeping once it is destroyed.
void CreateChildren(Window& dialog, const DialogTemplate& dialogTemplate);
void PaintControl(Window& w);
// A key pressed in a list box: WM_VKEYTOITEM to the parent of one with
// LBS_WANTKEYBOARDINPUT, then the list box's default (the arrows, Home, End and the
// page keys move the caret and a single selection; a letter goes to the next item that
// starts with it) unless the parent handled it or named the item itself.
void ListBoxKey(Window& list, uint32_t virtualKey);
// Cp1252 comparison used by sorted lists.
int CompareNoCase(std::string_view a, std::string_view b);
bool StartsWithNoCase(std::string_view text, std::string_view prefix);
// While it stands a window or dialog procedure runs: its entry and return are counted
// (ProcedureEvents) and it is one deeper (ProcedureDepth).
class ProcedureRunning {
 public:
  ProcedureRunning();
  ~ProcedureRunning();
  ProcedureRunning(const ProcedureRunning&) = delete;
  ProcedureRunning& operator=(const ProcedureRunning&) = delete;
};

}  // namespace tikora::platform::detail
