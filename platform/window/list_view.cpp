/*
 * Keeps a list view's columns and rows as data on its window and tells the parent about state
 * changes, clicks and texts it has to supply. The public functions reach that data through Lv and
 * return a neutral value for a handle that is no list view; edits of rows end in detail::Changed.
 * The User functions play the operator: they need an enabled, visible list, change selection and
 * focus through the same public functions, and then notify the parent. Notifications run the
 * parent's code in the middle of these calls, so pointers fetched earlier should not be relied on
 * after one.
 */
#include <algorithm>
#include <numeric>

#include "platform/window/window_internal.h"

namespace tikora::platform {

using detail::Find;
using detail::ListViewState;
using detail::Window;

namespace {

// The window owns the returned state, so the pointer is good only while the window lives. `out` is
// written on success only.
ListViewState* Lv(Hwnd list, Window** out = nullptr) {
  Window* w = Find(list);
  if (!w || !w->listView) return nullptr;
  if (out) *out = w;
  return w->listView.get();
}

bool ValidRow(const ListViewState& lv, int item) {
  return item >= 0 && item < static_cast<int>(lv.rows.size());
}

// Only the bits in `mask` change: state 0x1 with `state` 0x2 and `mask` 0x2 becomes 0x3. Setting
// them again changes nothing and sends nothing. The caller must have checked `item`.
void SetState(Window& w, int item, uint32_t state, uint32_t mask) {
  auto& row = w.listView->rows[item];
  uint32_t old = row.state;
  row.state = (row.state & ~mask) | (state & mask);
  if (row.state == old) return;
  NmListView nm;
  nm.hdr.code = LVN_ITEMCHANGED;
  nm.item = item;
  nm.newState = row.state;
  nm.oldState = old;
  nm.param = row.data;
  detail::NotifyParent(w, nm.hdr);
}

}  // namespace

int ListViewInsertColumn(Hwnd list, int index, std::string_view heading, int width, int subItem) {
  ListViewState* lv = Lv(list);
  if (!lv || index < 0) return -1;
  // An index past the end appends, so callers need the returned position: index 9 with two columns
  // inserts at 2, and a negative `subItem` then becomes 2 as well.
  int at = std::min<int>(index, static_cast<int>(lv->columns.size()));
  lv->columns.insert(lv->columns.begin() + at,
                     detail::ListViewColumn{std::string(heading), width, subItem < 0 ? at : subItem});
  return at;
}

bool ListViewDeleteColumn(Hwnd list, int index) {
  ListViewState* lv = Lv(list);
  if (!lv || index < 0 || index >= static_cast<int>(lv->columns.size())) return false;
  // Only the column goes; the rows keep their texts under the same subitem numbers.
  lv->columns.erase(lv->columns.begin() + index);
  return true;
}

int ListViewColumnCount(Hwnd list) {
  ListViewState* lv = Lv(list);
  return lv ? static_cast<int>(lv->columns.size()) : 0;
}

std::string ListViewGetColumnHeading(Hwnd list, int index) {
  ListViewState* lv = Lv(list);
  if (!lv || index < 0 || index >= static_cast<int>(lv->columns.size())) return {};
  return lv->columns[index].heading;
}

bool ListViewSetColumnWidth(Hwnd list, int index, int width) {
  Window* w = nullptr;
  ListViewState* lv = Lv(list, &w);
  if (!lv || index < 0 || index >= static_cast<int>(lv->columns.size())) return false;
  if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
    // Only the header variant lets the heading count; plain autosize starts from 0 and can end up
    // narrower than the heading.
    size_t longest = width == LVSCW_AUTOSIZE_USEHEADER ? lv->columns[index].heading.size() : 0;
    for (int r = 0; r < static_cast<int>(lv->rows.size()); ++r) {
      longest = std::max(longest, ListViewGetItemText(list, r, index).size());
    }
    // An estimate from the length in bytes, not a measurement of the glyphs: 10 characters at an
    // average width of 7 give 82.
    width = static_cast<int>(longest) * MeasureFont(w->font).averageCharWidth + 12;
  }
  lv->columns[index].width = width;
  return true;
}

int ListViewGetColumnWidth(Hwnd list, int index) {
  ListViewState* lv = Lv(list);
  if (!lv || index < 0 || index >= static_cast<int>(lv->columns.size())) return 0;
  return lv->columns[index].width;
}

int ListViewInsertItem(Hwnd list, int index, ListViewText text, LParam data) {
  Window* w = nullptr;
  ListViewState* lv = Lv(list, &w);
  if (!lv) return -1;
  int n = static_cast<int>(lv->rows.size());
  // Both a negative index and one past the end append: with three rows, index -1 or 7 gives 3.
  int at = index < 0 || index > n ? n : index;
  detail::ListViewRow row;
  row.texts.push_back(std::move(text));
  row.data = data;
  lv->rows.insert(lv->rows.begin() + at, std::move(row));
  detail::Changed(*w);
  return at;
}

bool ListViewSetItemText(Hwnd list, int item, int subItem, ListViewText text) {
  Window* w = nullptr;
  ListViewState* lv = Lv(list, &w);
  if (!lv || !ValidRow(*lv, item) || subItem < 0) return false;
  auto& texts = lv->rows[item].texts;
  // Skipped subitems become empty, non-callback texts: setting subitem 3 on a row with one text
  // leaves 1 and 2 empty.
  if (static_cast<int>(texts.size()) <= subItem) texts.resize(subItem + 1);
  texts[subItem] = std::move(text);
  detail::Changed(*w);
  return true;
}

std::string ListViewGetItemText(Hwnd list, int item, int subItem) {
  Window* w = nullptr;
  ListViewState* lv = Lv(list, &w);
  if (!lv || !ValidRow(*lv, item) || subItem < 0) return {};
  const auto& row = lv->rows[item];
  if (subItem < static_cast<int>(row.texts.size()) && !row.texts[subItem].callback) {
    return row.texts[subItem].text;
  }
  bool callback = subItem < static_cast<int>(row.texts.size()) && row.texts[subItem].callback;
  if (!callback) return {};
  // The parent fills in info.text while NotifyParent runs, finding its record through `param`, the
  // row's own data. If it writes nothing, the text is empty.
  NmListViewDispInfo info;
  info.hdr.code = LVN_GETDISPINFO;
  info.item = item;
  info.subItem = subItem;
  info.param = row.data;
  detail::NotifyParent(*w, info.hdr);
  return info.text;
}

bool ListViewDeleteAllItems(Hwnd list) {
  Window* w = nullptr;
  ListViewState* lv = Lv(list, &w);
  if (!lv) return false;
  lv->rows.clear();
  // The old top row no longer exists, so scrolling starts again from 0.
  lv->topIndex = 0;
  detail::Changed(*w);
  return true;
}

int ListViewGetItemCount(Hwnd list) {
  ListViewState* lv = Lv(list);
  return lv ? static_cast<int>(lv->rows.size()) : 0;
}

LParam ListViewGetItemParam(Hwnd list, int item, bool* ok) {
  ListViewState* lv = Lv(list);
  bool valid = lv && ValidRow(*lv, item);
  // `ok` tells a row whose data is 0 from a row that does not exist.
  if (ok) *ok = valid;
  return valid ? lv->rows[item].data : 0;
}

bool ListViewSetItemState(Hwnd list, int item, uint32_t state, uint32_t mask) {
  Window* w = nullptr;
  ListViewState* lv = Lv(list, &w);
  if (!lv) return false;
  if (item == -1) {
    for (int i = 0; i < static_cast<int>(lv->rows.size()); ++i) {
      if (!Find(list)) return false;
      SetState(*w, i, state, mask);
    }
  } else {
    if (!ValidRow(*lv, item)) return false;
    // One selected and one focused row at most where the view asks for it.
    if ((state & mask & LVIS_FOCUSED)) {
      // Focus is taken away directly, so rows losing it send no LVN_ITEMCHANGED. The target row is
      // cleared too, so SetState sees a change even if it already had the focus.
      for (auto& row : lv->rows) row.state &= ~LVIS_FOCUSED;
    }
    // The other rows are deselected first, so the parent hears of the deselection before the new
    // selection.
    if ((state & mask & LVIS_SELECTED) && (w->style & LVS_SINGLESEL)) {
      for (int i = 0; i < static_cast<int>(lv->rows.size()); ++i) {
        if (i != item) SetState(*w, i, 0, LVIS_SELECTED);
      }
    }
    SetState(*w, item, state, mask);
  }
  detail::Changed(*w);
  return true;
}

uint32_t ListViewGetItemState(Hwnd list, int item, uint32_t mask) {
  ListViewState* lv = Lv(list);
  if (!lv || !ValidRow(*lv, item)) return 0;
  return lv->rows[item].state & mask;
}

// The search begins after `start`, so passing each result back in walks through the matches. A row
// must have all bits in `flags`; 0 matches every row.
int ListViewGetNextItem(Hwnd list, int start, uint32_t flags) {
  ListViewState* lv = Lv(list);
  if (!lv) return -1;
  for (int i = start + 1; i < static_cast<int>(lv->rows.size()); ++i) {
    if ((lv->rows[i].state & flags) == flags) return i;
  }
  return -1;
}

int ListViewGetSelectedCount(Hwnd list) {
  ListViewState* lv = Lv(list);
  if (!lv) return 0;
  return static_cast<int>(std::count_if(lv->rows.begin(), lv->rows.end(), [](const auto& r) {
    return (r.state & LVIS_SELECTED) != 0;
  }));
}

// With duplicate data the topmost row is returned.
int ListViewFindParam(Hwnd list, LParam data) {
  ListViewState* lv = Lv(list);
  if (!lv) return -1;
  for (int i = 0; i < static_cast<int>(lv->rows.size()); ++i) {
    if (lv->rows[i].data == data) return i;
  }
  return -1;
}

int ListViewFindText(Hwnd list, int startAfter, std::string_view text) {
  ListViewState* lv = Lv(list);
  if (!lv) return -1;
  for (int i = std::max(0, startAfter + 1); i < static_cast<int>(lv->rows.size()); ++i) {
    // Goes through ListViewGetItemText, so call-back labels are asked from the parent, row by row,
    // until one matches.
    if (ListViewGetItemText(list, i, 0) == text) return i;
  }
  return -1;
}

bool ListViewSortItems(Hwnd list, const ListViewCompare& compare, LParam sortParam) {
  Window* w = nullptr;
  ListViewState* lv = Lv(list, &w);
  if (!lv || !compare) return false;
  // Stable, so rows that compare equal keep their order: sorting by name and then by date leaves
  // names in order within a date. State belongs to the row and moves with it, so the selection
  // stays on the same data. `compare` must order the rows consistently, as std::stable_sort
  // demands.
  std::stable_sort(lv->rows.begin(), lv->rows.end(),
                   [&](const detail::ListViewRow& a, const detail::ListViewRow& b) {
                     return compare(a.data, b.data, sortParam) < 0;
                   });
  detail::Changed(*w);
  return true;
}

bool ListViewEnsureVisible(Hwnd list, int item) {
  Window* w = nullptr;
  ListViewState* lv = Lv(list, &w);
  if (!lv || !ValidRow(*lv, item)) return false;
  int rowHeight = MeasureFont(w->font).height + 2;
  // At height 200 and font height 14 a row takes 16, so 12 fit and 11 count as visible. Asking for
  // row 20 with the top at 0 then moves the top to 10, making row 20 the last visible one. The
  // lower bound of 1 keeps a very small list working.
  int visible = std::max(1, w->rect.Height() / rowHeight - 1);
  if (item < lv->topIndex) lv->topIndex = item;
  else if (item >= lv->topIndex + visible) lv->topIndex = item - visible + 1;
  return true;
}

int ListViewGetTopIndex(Hwnd list) {
  ListViewState* lv = Lv(list);
  return lv ? lv->topIndex : 0;
}

void ListViewSetTextBkColour(Hwnd list, Colour colour) {
  // Rows already drawn keep their old colour until ListViewRedrawItems reaches them.
  if (ListViewState* lv = Lv(list)) lv->textBkColour = colour;
}

Colour ListViewGetTextBkColour(Hwnd list) {
  ListViewState* lv = Lv(list);
  return lv ? lv->textBkColour : kWindowColour;
}

bool ListViewRedrawItems(Hwnd list, int first, int last) {
  Window* w = nullptr;
  ListViewState* lv = Lv(list, &w);
  if (!lv) return false;
  // ValidRow ends the loop at the last row, so `last` may lie beyond the end.
  for (int i = std::max(0, first); i <= last && ValidRow(*lv, i); ++i) {
    lv->rows[i].drawnColour = lv->textBkColour;
  }
  detail::Changed(*w);
  return true;
}

Colour ListViewItemDrawnColour(Hwnd list, int item) {
  ListViewState* lv = Lv(list);
  if (!lv || !ValidRow(*lv, item)) return kDefaultColour;
  return lv->rows[item].drawnColour;
}

// ---- the operator's hand ----

namespace {

// The common gate for the operator's actions: a disabled or hidden list gives null, and the action
// is refused without a notification.
Window* Ready(Hwnd list) {
  Window* w = Find(list);
  return w && w->listView && w->enabled && IsWindowVisible(list) ? w : nullptr;
}

void NotifyActivate(Window& w, int code, int item, int subItem, uint32_t modifiers) {
  NmItemActivate nm;
  nm.hdr.code = code;
  nm.item = item;
  nm.subItem = subItem;
  nm.keyFlags = modifiers;
  detail::NotifyParent(w, nm.hdr);
}

}  // namespace

bool UserClickColumn(Hwnd list, int column) {
  Window* w = Ready(list);
  if (!w || column < 0 || column >= static_cast<int>(w->listView->columns.size())) return false;
  NmListView nm;
  nm.hdr.code = LVN_COLUMNCLICK;
  // Carries the column's position in the list, not the subitem number stored with the column;
  // `item` stays -1.
  nm.subItem = column;
  detail::NotifyParent(*w, nm.hdr);
  return true;
}

// Ctrl toggles the row, Shift selects from the focused row to this one, and a plain click selects
// this row alone. A single-selection list treats each of these as a plain click when selecting.
bool UserClickRow(Hwnd list, int item, int subItem, uint32_t modifiers) {
  Window* w = Ready(list);
  if (!w || !ValidRow(*w->listView, item)) return false;
  SetFocus(list);
  bool single = (w->style & LVS_SINGLESEL) != 0;
  if ((modifiers & MOD_CONTROL) && !single) {
    bool selected = ListViewGetItemState(list, item, LVIS_SELECTED) != 0;
    ListViewSetItemState(list, item, selected ? 0 : LVIS_SELECTED, LVIS_SELECTED);
  } else if ((modifiers & MOD_SHIFT) && !single) {
    // The focused row is the anchor. With focus on 2, a Shift click on 5 selects 2 to 5; with no
    // focused row the range is just the clicked one.
    int anchor = ListViewGetNextItem(list, -1, LVNI_FOCUSED);
    if (anchor < 0) anchor = item;
    ListViewSetItemState(list, -1, 0, LVIS_SELECTED);
    for (int i = std::min(anchor, item); i <= std::max(anchor, item); ++i) {
      ListViewSetItemState(list, i, LVIS_SELECTED, LVIS_SELECTED);
    }
  } else {
    ListViewSetItemState(list, -1, 0, LVIS_SELECTED);
    ListViewSetItemState(list, item, LVIS_SELECTED, LVIS_SELECTED);
  }
  // A Shift click leaves the focus where it is, so the next one extends from the same anchor:
  // after 2 to 5, a Shift click on 0 selects 0 to 2.
  if (!(modifiers & MOD_SHIFT)) ListViewSetItemState(list, item, LVIS_FOCUSED, LVIS_FOCUSED);
  // The notifications above may have led the parent to destroy the list, so it is looked up afresh
  // and not reached through `w`.
  if (Window* again = Find(list)) NotifyActivate(*again, NM_CLICK, item, subItem, modifiers);
  return true;
}

// A double click is a full plain click first, so the parent gets NM_CLICK before NM_DBLCLK. True
// means the click was accepted, even if its handler closed the list and no NM_DBLCLK followed.
bool UserDoubleClickRow(Hwnd list, int item, int subItem) {
  if (!UserClickRow(list, item, subItem)) return false;
  if (Window* w = Find(list)) NotifyActivate(*w, NM_DBLCLK, item, subItem, 0);
  return true;
}

// Only notifies; selection and focus stay as they are, so the parent must use the row in the
// notification.
bool UserRightClickRow(Hwnd list, int item, int subItem) {
  Window* w = Ready(list);
  if (!w || !ValidRow(*w->listView, item)) return false;
  NotifyActivate(*w, NM_RCLICK, item, subItem, 0);
  return true;
}

}  // namespace tikora::platform
