// Report-style list views: columns, rows with item data, texts given or asked from the
// parent (LVN_GETDISPINFO), sorting by a comparison, selection and focus, and the text
// background used when rows are redrawn.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/controls.h"

namespace tikora::platform {

// Row texts marked as call-backs are asked from the parent each time they are needed.
struct ListViewText {
  std::string text;
  bool callback = false;
};
inline ListViewText CallbackText() { return ListViewText{{}, true}; }

int ListViewInsertColumn(Hwnd list, int index, std::string_view heading, int width,
                         int subItem = -1);  // returns the index or -1
bool ListViewDeleteColumn(Hwnd list, int index);
int ListViewColumnCount(Hwnd list);
std::string ListViewGetColumnHeading(Hwnd list, int index);
bool ListViewSetColumnWidth(Hwnd list, int index, int width);  // LVSCW_AUTOSIZE sizes to text
int ListViewGetColumnWidth(Hwnd list, int index);

int ListViewInsertItem(Hwnd list, int index, ListViewText text, LParam data);  // -1 on failure
bool ListViewSetItemText(Hwnd list, int item, int subItem, ListViewText text);
std::string ListViewGetItemText(Hwnd list, int item, int subItem);
bool ListViewDeleteAllItems(Hwnd list);
int ListViewGetItemCount(Hwnd list);
LParam ListViewGetItemParam(Hwnd list, int item, bool* ok = nullptr);
// `item` -1 = every row.
bool ListViewSetItemState(Hwnd list, int item, uint32_t state, uint32_t mask);
uint32_t ListViewGetItemState(Hwnd list, int item, uint32_t mask);
int ListViewGetNextItem(Hwnd list, int start, uint32_t flags);  // start -1 = from the top
int ListViewGetSelectedCount(Hwnd list);
int ListViewFindParam(Hwnd list, LParam data);
int ListViewFindText(Hwnd list, int startAfter, std::string_view text);  // exact label
// Sorts rows by comparing their item data; the comparison returns <0, 0 or >0.
using ListViewCompare = std::function<int(LParam, LParam, LParam)>;
bool ListViewSortItems(Hwnd list, const ListViewCompare& compare, LParam sortParam);
bool ListViewEnsureVisible(Hwnd list, int item);
int ListViewGetTopIndex(Hwnd list);
void ListViewSetTextBkColour(Hwnd list, Colour colour);
Colour ListViewGetTextBkColour(Hwnd list);
// Repaints rows: each row keeps the text background it was last drawn with.
bool ListViewRedrawItems(Hwnd list, int first, int last);
Colour ListViewItemDrawnColour(Hwnd list, int item);

struct NmListView {
  NmHdr hdr;
  int item = -1;
  int subItem = 0;
  uint32_t newState = 0;
  uint32_t oldState = 0;
  LParam param = 0;
};

struct NmItemActivate {
  NmHdr hdr;
  int item = -1;
  int subItem = 0;
  uint32_t keyFlags = 0;  // MOD_SHIFT / MOD_CONTROL held during the click
};

// LVN_GETDISPINFO: the parent writes `text`.
struct NmListViewDispInfo {
  NmHdr hdr;
  int item = -1;
  int subItem = 0;
  LParam param = 0;
  std::string text;
};

// The operator's hand on a list view.
bool UserClickColumn(Hwnd list, int column);
// Plain, Ctrl or Shift click on a row (`modifiers` MOD_CONTROL / MOD_SHIFT).
bool UserClickRow(Hwnd list, int item, int subItem = 0, uint32_t modifiers = 0);
bool UserDoubleClickRow(Hwnd list, int item, int subItem = 0);
bool UserRightClickRow(Hwnd list, int item, int subItem = 0);

}  // namespace tikora::platform
