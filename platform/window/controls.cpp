/*
 * Keeps the state of the standard controls in detail::Window records and changes it from two
 * sides. Program calls look up the handle, check the control's kind where it matters, edit fields
 * such as items, curSel, text or pos, and call detail::Changed where the picture may differ. The
 * User functions act for the operator: they refuse a control that takes no input, and otherwise
 * change focus or state and tell the parent. Focus changes and notifications run the parent's
 * code, which may destroy the control, so window pointers are looked up again by handle before
 * further use. Painting and list keys follow the same pattern.
 */
#include <algorithm>
#include <cassert>
#include <cstdio>

#include "platform/codepage.h"
#include "platform/window/window_internal.h"

namespace tikora::platform {

using detail::Find;
using detail::Window;

namespace {

bool IsList(const Window* w) { return w && w->kind == WindowKind::ListBox; }
bool IsCombo(const Window* w) { return w && w->kind == WindowKind::ComboBox; }
// Either style lets several rows be selected at once. ListBoxSetCurSel refuses such lists, while
// ListBoxSetSel and ListBoxGetSelCount refuse the others.
bool Multiple(const Window& w) { return (w.style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
bool ValidIndex(const Window& w, int i) { return i >= 0 && i < static_cast<int>(w.items.size()); }

// Inserts a row for list and combo boxes alike; an index that is negative or past the end appends.
// curSel follows its row: with curSel 2, an insert at 1 makes it 3 and an insert at 3 leaves it. A
// curSel of -1 stays, since the place is at least 0. Returns the index used.
int InsertItem(Window& w, int index, std::string_view text) {
  int at = index < 0 || index > static_cast<int>(w.items.size()) ? static_cast<int>(w.items.size())
                                                                  : index;
  w.items.insert(w.items.begin() + at, detail::ListItem{std::string(text), 0, false});
  if (w.curSel >= at) ++w.curSel;
  detail::Changed(w);
  return at;
}

// The binary search needs the items to be in CompareNoCase order already; rows put in by explicit
// index can break that order. For items A, B, C the text "b" lands at index 2, after its equal.
int AddSorted(Window& w, std::string_view text, bool sorted) {
  if (!sorted) return InsertItem(w, -1, text);
  // After the last equal item, as the system keeps equal texts in insertion order.
  auto it = std::upper_bound(w.items.begin(), w.items.end(), text,
                             [](std::string_view t, const detail::ListItem& item) {
                               return detail::CompareNoCase(t, item.text) < 0;
                             });
  return InsertItem(w, static_cast<int>(it - w.items.begin()), text);
}

// Returns the number of rows left, so deleting the only one gives 0, and LB_ERR for a bad index.
// Deleting the current row leaves no current row; deleting one above it lowers curSel by one, for
// example from 4 to 3.
int DeleteItem(Window& w, int index) {
  if (!ValidIndex(w, index)) return LB_ERR;
  w.items.erase(w.items.begin() + index);
  if (w.curSel == index) w.curSel = -1;
  else if (w.curSel > index) --w.curSel;
  detail::Changed(w);
  return static_cast<int>(w.items.size());
}

// Looks at each item at most once, beginning after startAfter and wrapping, so the start item
// itself comes last. With 5 items and startAfter 3 the order is 4, 0, 1, 2, 3. An out-of-range
// start counts as -1, from which the search begins at index 0.
int FindItem(const Window& w, int startAfter, std::string_view text, bool exact) {
  int n = static_cast<int>(w.items.size());
  if (n == 0) return LB_ERR;
  int start = startAfter < -1 || startAfter >= n ? -1 : startAfter;
  for (int k = 1; k <= n; ++k) {
    int i = (start + k) % n;
    const std::string& t = w.items[i].text;
    if (exact ? Cp1252EqualNoCase(t, text) : detail::StartsWithNoCase(t, text)) return i;
  }
  return LB_ERR;
}

// Accepts a null pointer, so the User functions can pass a failed lookup straight in. Read-only
// edits are not covered here; UserType and UserSetText test for them.
bool TakesInput(const Window* w) { return w && w->enabled && IsWindowVisible(w->handle); }

}  // namespace

// ---- edit ----

void EditSetLimit(Hwnd edit, size_t maxChars) {
  if (Window* w = detail::FindOfKind(edit, WindowKind::Edit)) w->limit = maxChars;
}

// Keeps 0 <= selStart <= selEnd <= text length. The ends may come in either order: 5 and 2 select
// characters 2 to 4. A negative end, or one past the text, means the end of the text.
void EditSetSel(Hwnd edit, int start, int end) {
  Window* w = detail::FindOfKind(edit, WindowKind::Edit);
  if (!w) return;
  int n = static_cast<int>(w->text.size());
  if (start < 0) {
    w->selStart = w->selEnd = n;  // -1 drops the selection
  } else {
    if (end < 0 || end > n) end = n;
    start = std::min(start, n);
    w->selStart = std::min(start, end);
    w->selEnd = std::max(start, end);
  }
  detail::Changed(*w);
}

// Either pointer may be null when the caller wants only one end. A handle that is not an edit
// gives 0 for both.
void EditGetSel(Hwnd edit, int* start, int* end) {
  Window* w = detail::FindOfKind(edit, WindowKind::Edit);
  if (start) *start = w ? w->selStart : 0;
  if (end) *end = w ? w->selEnd : 0;
}

// Replaces the selected characters, or inserts at the caret when none are selected, and leaves the
// caret after the new text: "abcdef" with 2 to 4 selected and "XYZ" becomes "abXYZef" with the
// caret at 5. Neither the limit nor ES_READONLY is looked at here; UserType applies both before it
// calls this.
void EditReplaceSel(Hwnd edit, std::string_view text) {
  Window* w = detail::FindOfKind(edit, WindowKind::Edit);
  if (!w) return;
  int n = static_cast<int>(w->text.size());
  // Both ends are brought inside the text, with b no less than a, so that replace gets a valid
  // position and count.
  int a = std::clamp(w->selStart, 0, n);
  int b = std::clamp(w->selEnd, a, n);
  w->text.replace(a, b - a, text);
  w->selStart = w->selEnd = a + static_cast<int>(text.size());
  detail::Changed(*w);
  detail::NotifyParent(*w, EN_UPDATE);
  // The EN_UPDATE handler may have destroyed the edit, hence the new lookup before EN_CHANGE.
  if (Window* again = Find(edit)) detail::NotifyParent(*again, EN_CHANGE);
}

// ---- buttons ----

void ButtonSetCheck(Hwnd button, int state) {
  if (Window* w = Find(button)) {
    // Stored as given, with no notification. Only this button changes; clearing the rest of a
    // radio group is left to UserClick or CheckRadioButton.
    w->check = state;
    detail::Changed(*w);
  }
}

int ButtonGetCheck(Hwnd button) {
  Window* w = Find(button);
  return w ? w->check : BST_UNCHECKED;
}

// ---- list box ----

int ListBoxAddString(Hwnd list, std::string_view text) {
  Window* w = Find(list);
  if (!IsList(w)) return LB_ERR;
  return AddSorted(*w, text, (w->style & LBS_SORT) != 0);
}

int ListBoxInsertString(Hwnd list, int index, std::string_view text) {
  Window* w = Find(list);
  if (!IsList(w)) return LB_ERR;
  // Only an index past the end fails here; a negative one goes on to InsertItem, which appends.
  // LBS_SORT is not consulted.
  if (index > static_cast<int>(w->items.size())) return LB_ERR;
  return InsertItem(*w, index, text);
}

int ListBoxDeleteString(Hwnd list, int index) {
  Window* w = Find(list);
  return IsList(w) ? DeleteItem(*w, index) : LB_ERR;
}

// curSel and topIndex are indexes into the items, so they are reset together with them. Tab stops
// and item height stay.
void ListBoxResetContent(Hwnd list) {
  Window* w = Find(list);
  if (!IsList(w)) return;
  w->items.clear();
  w->curSel = -1;
  w->topIndex = 0;
  detail::Changed(*w);
}

int ListBoxGetCount(Hwnd list) {
  Window* w = Find(list);
  return IsList(w) ? static_cast<int>(w->items.size()) : LB_ERR;
}

std::string ListBoxGetText(Hwnd list, int index) {
  Window* w = Find(list);
  return IsList(w) && ValidIndex(*w, index) ? w->items[index].text : std::string();
}

// The value is stored in the row itself, so it moves with the row when others are inserted or
// deleted before it.
bool ListBoxSetItemData(Hwnd list, int index, LParam data) {
  Window* w = Find(list);
  if (!IsList(w) || !ValidIndex(*w, index)) return false;
  w->items[index].data = data;
  return true;
}

// A stored value of -1 reads the same as LB_ERR, so a caller that keeps such values must check the
// index itself.
LParam ListBoxGetItemData(Hwnd list, int index) {
  Window* w = Find(list);
  return IsList(w) && ValidIndex(*w, index) ? w->items[index].data : LB_ERR;
}

// For single-selection lists. curSel and the selected flags are set together, because painting and
// ListBoxGetSel read the flags while ListBoxGetCurSel reads curSel. An index outside the list
// clears both, and the result is then -1 whether clearing was asked for or the index was bad. No
// LBN_SELCHANGE is sent.
int ListBoxSetCurSel(Hwnd list, int index) {
  Window* w = Find(list);
  if (!IsList(w) || Multiple(*w)) return LB_ERR;
  w->curSel = ValidIndex(*w, index) ? index : -1;
  for (size_t i = 0; i < w->items.size(); ++i) w->items[i].selected = static_cast<int>(i) == w->curSel;
  detail::Changed(*w);
  return index >= 0 && w->curSel < 0 ? LB_ERR : w->curSel;
}

int ListBoxGetCurSel(Hwnd list) {
  Window* w = Find(list);
  if (!IsList(w)) return LB_ERR;
  return w->curSel;  // the caret row of a multiple-selection list
}

// For multiple-selection lists. Index -1 sets or clears every row and leaves the caret where it
// is; a single row also becomes the caret row, which ListBoxGetCurSel then returns.
bool ListBoxSetSel(Hwnd list, bool select, int index) {
  Window* w = Find(list);
  if (!IsList(w) || !Multiple(*w)) return false;
  if (index == -1) {
    for (auto& item : w->items) item.selected = select;
  } else {
    if (!ValidIndex(*w, index)) return false;
    w->items[index].selected = select;
    w->curSel = index;
  }
  detail::Changed(*w);
  return true;
}

bool ListBoxGetSel(Hwnd list, int index) {
  Window* w = Find(list);
  return IsList(w) && ValidIndex(*w, index) && w->items[index].selected;
}

// Fails with LB_ERR on a single-selection list, where ListBoxGetSelItems still answers.
int ListBoxGetSelCount(Hwnd list) {
  Window* w = Find(list);
  if (!IsList(w) || !Multiple(*w)) return LB_ERR;
  return static_cast<int>(std::count_if(w->items.begin(), w->items.end(),
                                        [](const detail::ListItem& i) { return i.selected; }));
}

std::vector<int> ListBoxGetSelItems(Hwnd list) {
  std::vector<int> out;
  Window* w = Find(list);
  if (!IsList(w)) return out;
  for (size_t i = 0; i < w->items.size(); ++i) {
    if (w->items[i].selected) out.push_back(static_cast<int>(i));
  }
  return out;
}

int ListBoxFindString(Hwnd list, int startAfter, std::string_view text) {
  Window* w = Find(list);
  return IsList(w) ? FindItem(*w, startAfter, text, false) : LB_ERR;
}

int ListBoxFindStringExact(Hwnd list, int startAfter, std::string_view text) {
  Window* w = Find(list);
  return IsList(w) ? FindItem(*w, startAfter, text, true) : LB_ERR;
}

// Kept in dialog units; PaintControl turns them into pixels with the font selected at that time.
void ListBoxSetTabStops(Hwnd list, const std::vector<int>& dialogUnits) {
  if (Window* w = Find(list); IsList(w)) {
    w->tabStops = dialogUnits;
    detail::Changed(*w);
  }
}

void ListBoxSetTopIndex(Hwnd list, int index) {
  if (Window* w = Find(list); IsList(w) && ValidIndex(*w, index)) {
    w->topIndex = index;
    detail::Changed(*w);
  }
}

// Zero and negative heights are ignored, as rows are placed at multiples of this height.
void ListBoxSetItemHeight(Hwnd list, int pixels) {
  if (Window* w = Find(list); IsList(w) && pixels > 0) {
    w->itemHeight = pixels;
    detail::Changed(*w);
  }
}

int ListBoxGetItemHeight(Hwnd list) {
  Window* w = Find(list);
  return IsList(w) ? w->itemHeight : LB_ERR;
}

// ---- combo box ----

int ComboAddString(Hwnd combo, std::string_view text) {
  Window* w = Find(combo);
  if (!IsCombo(w)) return CB_ERR;
  return AddSorted(*w, text, (w->style & CBS_SORT) != 0);
}

int ComboInsertString(Hwnd combo, int index, std::string_view text) {
  Window* w = Find(combo);
  if (!IsCombo(w) || index > static_cast<int>(w->items.size())) return CB_ERR;
  return InsertItem(*w, index, text);
}

// Shares DeleteItem with the list box, so a bad index comes back as LB_ERR, which has the same
// value as CB_ERR. The edit text is left alone.
int ComboDeleteString(Hwnd combo, int index) {
  Window* w = Find(combo);
  return IsCombo(w) ? DeleteItem(*w, index) : CB_ERR;
}

void ComboResetContent(Hwnd combo) {
  Window* w = Find(combo);
  if (!IsCombo(w)) return;
  w->items.clear();
  w->curSel = -1;
  w->text.clear();
  detail::Changed(*w);
}

int ComboGetCount(Hwnd combo) {
  Window* w = Find(combo);
  return IsCombo(w) ? static_cast<int>(w->items.size()) : CB_ERR;
}

std::string ComboGetItemText(Hwnd combo, int index) {
  Window* w = Find(combo);
  return IsCombo(w) && ValidIndex(*w, index) ? w->items[index].text : std::string();
}

bool ComboSetItemData(Hwnd combo, int index, LParam data) {
  Window* w = Find(combo);
  if (!IsCombo(w) || !ValidIndex(*w, index)) return false;
  w->items[index].data = data;
  return true;
}

LParam ComboGetItemData(Hwnd combo, int index) {
  Window* w = Find(combo);
  return IsCombo(w) && ValidIndex(*w, index) ? w->items[index].data : CB_ERR;
}

// Sets the current item and copies its text into the combo's edit text. An index out of range, -1
// included, empties both and returns CB_ERR, so clearing on purpose returns CB_ERR as well. The
// parent is not told from here; UserSelectItem adds the notifications.
int ComboSetCurSel(Hwnd combo, int index) {
  Window* w = Find(combo);
  if (!IsCombo(w)) return CB_ERR;
  w->curSel = ValidIndex(*w, index) ? index : -1;
  w->text = w->curSel >= 0 ? w->items[w->curSel].text : std::string();
  detail::Changed(*w);
  return w->curSel < 0 ? CB_ERR : w->curSel;
}

int ComboGetCurSel(Hwnd combo) {
  Window* w = Find(combo);
  return IsCombo(w) ? w->curSel : CB_ERR;
}

int ComboFindStringExact(Hwnd combo, int startAfter, std::string_view text) {
  Window* w = Find(combo);
  return IsCombo(w) ? FindItem(*w, startAfter, text, true) : CB_ERR;
}

int ComboFindString(Hwnd combo, int startAfter, std::string_view text) {
  Window* w = Find(combo);
  return IsCombo(w) ? FindItem(*w, startAfter, text, false) : CB_ERR;
}

void ComboShowDropDown(Hwnd combo, bool show) {
  if (Window* w = Find(combo); IsCombo(w)) w->droppedDown = show;
}

// ---- up-down and progress ----

namespace {

// Writes the position into the buddy as decimal text, when the style asks for it and a buddy is
// set. The longest int, -2147483648, takes 12 bytes with its terminator, so 16 are enough. Setting
// an edit's text notifies its parent, so a caller that still needs the up-down must look it up
// again.
void ShowBuddy(Window& w) {
  if (!(w.style & UDS_SETBUDDYINT) || !w.buddy) return;
  char text[16];
  std::snprintf(text, sizeof text, "%d", w.pos);
  SetWindowText(w.buddy, text);
}

// std::clamp needs its low bound first, but a range may run downwards, as an up-down's default of
// 100 to 0 does. With that range 150 becomes 100 and -5 becomes 0.
int ClampToRange(int pos, int a, int b) { return std::clamp(pos, std::min(a, b), std::max(a, b)); }

}  // namespace

void UpDownSetRange(Hwnd upDown, int low, int high) {
  if (Window* w = detail::FindOfKind(upDown, WindowKind::UpDown)) {
    w->low = low;
    w->high = high;
    // The position is kept inside the new range, but the buddy's text is not rewritten;
    // UpDownSetPos and UserSpin do that.
    w->pos = ClampToRange(w->pos, low, high);
  }
}

void UpDownSetPos(Hwnd upDown, int pos) {
  if (Window* w = detail::FindOfKind(upDown, WindowKind::UpDown)) {
    w->pos = ClampToRange(pos, w->low, w->high);
    ShowBuddy(*w);
  }
}

int UpDownGetPos(Hwnd upDown) {
  Window* w = detail::FindOfKind(upDown, WindowKind::UpDown);
  return w ? w->pos : 0;
}

void UpDownSetBuddy(Hwnd upDown, Hwnd buddy) {
  if (Window* w = detail::FindOfKind(upDown, WindowKind::UpDown)) w->buddy = buddy;
}

void ProgressSetRange(Hwnd bar, int low, int high) {
  if (Window* w = detail::FindOfKind(bar, WindowKind::ProgressBar)) {
    w->low = low;
    w->high = high;
    w->pos = ClampToRange(w->pos, low, high);
    detail::Changed(*w);
  }
}

void ProgressSetPos(Hwnd bar, int pos) {
  if (Window* w = detail::FindOfKind(bar, WindowKind::ProgressBar)) {
    w->pos = ClampToRange(pos, w->low, w->high);
    detail::Changed(*w);
  }
}

void ProgressSetStep(Hwnd bar, int step) {
  if (Window* w = detail::FindOfKind(bar, WindowKind::ProgressBar)) w->step = step;
}

void ProgressStepIt(Hwnd bar) {
  if (Window* w = detail::FindOfKind(bar, WindowKind::ProgressBar)) {
    // With a range of 0 to 100, position 95 and step 10, the sum 105 is 5 past the end and the bar
    // goes to 5. Reaching exactly 100 stays at 100.
    w->pos += w->step;
    // The bar starts over when it passes its end.
    if (w->pos > w->high) w->pos = w->low + (w->pos - w->high);
    detail::Changed(*w);
  }
}

int ProgressGetPos(Hwnd bar) {
  Window* w = detail::FindOfKind(bar, WindowKind::ProgressBar);
  return w ? w->pos : 0;
}

// ---- painting of controls that draw themselves ----

namespace detail {

// List boxes are drawn row by row; other kinds get just their text at (2, 2), in the parent's
// colours or black on white. Both ways can send messages to the parent in the middle of painting,
// so the handle is kept and the window found again. If it is gone, painting stops.
void PaintControl(Window& w) {
  Surface& s = w.surface;
  s.Clear();
  s.SelectFont(w.font);
  if (w.kind != WindowKind::ListBox) {
    const Hwnd handle = w.handle;
    const LResult colours = ControlColours(handle);
    Window* again = Find(handle);
    if (!again) return;
    again->surface.SetTextColour(colours ? ControlTextColour(colours) : kBlack);
    again->surface.SetBackColour(colours ? ControlBackColour(colours) : kWhite);
    if (!again->text.empty()) again->surface.TextOut(2, 2, again->text);
    return;
  }
  // Whole rows that fit, but at least one: 100 pixels at 16 per row give 6. The inner max guards
  // against dividing by a zero height.
  int rows = std::max(1, w.rect.Height() / std::max(1, w.itemHeight));
  int charWidth = s.Metrics().averageCharWidth;
  std::vector<int> stops;
  // Four units make one average character, so with 6-pixel characters a stop at 32 lies at 48
  // pixels.
  for (int du : w.tabStops) stops.push_back(du * charWidth / 4);
  if (stops.empty()) stops.push_back(32 * charWidth / 4);
  Hwnd handle = w.handle;
  for (int r = 0; r < rows; ++r) {
    Window* self = Find(handle);
    if (!self) return;
    int i = self->topIndex + r;
    // Running out of items ends the loop; the space below keeps the cleared background.
    if (!ValidIndex(*self, i)) break;
    Rect rect{0, r * self->itemHeight, self->rect.Width(), (r + 1) * self->itemHeight};
    if (self->style & LBS_OWNERDRAWFIXED) {
      DrawItem di;
      di.controlId = self->id;
      di.itemId = i;
      di.selected = self->items[i].selected;
      di.control = handle;
      di.surface = &self->surface;
      di.rect = rect;
      di.itemData = self->items[i].data;
      di.text = self->items[i].text;
      // di is on the stack, so the parent may use the pointer only while it handles the message.
      // di.text is a copy and stays usable even if the handler changes the items.
      SendMessage(self->parent, WM_DRAWITEM, static_cast<WParam>(self->id),
                  reinterpret_cast<LParam>(&di));
    } else {
      s.SetBackColour(self->items[i].selected ? Rgb(0, 120, 215) : kWindowColour);
      s.TabbedTextOut(0, rect.top, self->items[i].text,
                      (self->style & LBS_USETABSTOPS) ? stops : std::vector<int>{}, 0);
    }
  }
}

namespace {

// Makes index the caret row for a key press. In a single-selection list the caret row is also the
// one selected row; in a multiple-selection list the selected flags stay as they are.
void MoveCaret(Window& w, int index) {
  if (!ValidIndex(w, index)) return;
  // Worked out before the rows are touched. In a single-selection list a row that was current but
  // not selected counts as a change, so LBN_SELCHANGE still goes out.
  const bool changed = w.curSel != index || (!Multiple(w) && !w.items[index].selected);
  if (!Multiple(w)) {
    for (size_t i = 0; i < w.items.size(); ++i) w.items[i].selected = static_cast<int>(i) == index;
  }
  w.curSel = index;
  // The caret stays in sight.
  const int rows = std::max(1, w.rect.Height() / std::max(1, w.itemHeight));
  // With 5 rows in view from row 0, moving to 7 sets topIndex to 3, which shows rows 3 to 7.
  // Moving above the view puts the new row at the top.
  if (index < w.topIndex) w.topIndex = index;
  if (index >= w.topIndex + rows) w.topIndex = index - rows + 1;
  Changed(w);
  // Comes last, because the handler may destroy the list and w would then be invalid.
  if (changed && (w.style & LBS_NOTIFY)) NotifyParent(w, LBN_SELCHANGE);
}

}  // namespace

// Handles a key in two stages. With LBS_WANTKEYBOARDINPUT the parent is asked first: -2 means it
// dealt with the key, 0 or more names the row to move to, and -1 leaves the default handling
// below. SendDialogMessage gives -1 when a dialog's procedure did not handle the question.
void ListBoxKey(Window& list, uint32_t virtualKey) {
  const Hwnd handle = list.handle;
  const int caret = std::max(0, list.curSel);
  if (list.style & LBS_WANTKEYBOARDINPUT) {
    const LResult answer =
        SendMessage(list.parent, WM_VKEYTOITEM, MakeWParam(virtualKey, static_cast<uint32_t>(caret)),
                    static_cast<LParam>(handle));
    Window* again = Find(handle);
    if (!again || answer == -2) return;
    if (answer >= 0) {
      MoveCaret(*again, static_cast<int>(answer));
      return;
    }
  }
  Window* w = Find(handle);
  if (!w || w->items.empty()) return;
  const int last = static_cast<int>(w->items.size()) - 1;
  // One row less than fits, so a page step overlaps by a row: with 6 visible rows the caret moves
  // 5.
  const int page = std::max(1, w->rect.Height() / std::max(1, w->itemHeight) - 1);
  // Without a current row, up and down both go to row 0 instead of stepping from the caret, which
  // was raised to 0 above.
  const bool none = w->curSel < 0;
  int to = caret;
  switch (virtualKey) {
    case VK_UP: to = none ? 0 : caret - 1; break;
    case VK_DOWN: to = none ? 0 : caret + 1; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = last; break;
    case VK_PRIOR: to = caret - page; break;
    case VK_NEXT: to = caret + page; break;
    default: {
      // The virtual key codes of letters and digits equal their capital ASCII characters, so the
      // code itself serves as search text. The search starts after the caret, so repeating a key
      // steps through the rows that begin with it and wraps round.
      const bool letter = (virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9');
      if (!letter) return;
      const char typed[2] = {static_cast<char>(virtualKey), 0};
      to = FindItem(*w, none ? -1 : caret, typed, false);
      if (to < 0) return;
    }
  }
  // Clamping here lets the cases above overshoot: up from row 0 stays at 0, and page down near the
  // end stops at the last row.
  MoveCaret(*w, std::clamp(to, 0, last));
}

}  // namespace detail

// Sends nothing and returns 0 for kinds other than statics and edits, and for windows without a
// parent. An answer that carries no colours also becomes 0, so the caller needs only one test for
// the defaults.
LResult ControlColours(Hwnd control) {
  Window* w = Find(control);
  if (!w || !w->parent) return 0;
  uint32_t message = 0;
  if (w->kind == WindowKind::Static) {
    message = WM_CTLCOLORSTATIC;
  } else if (w->kind == WindowKind::Edit) {
    // A field that cannot be typed into is coloured as a static, as on the system the
    // program came from.
    message = (w->style & ES_READONLY) || !w->enabled ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT;
  } else {
    return 0;
  }
  const LResult answer = SendMessage(w->parent, message, 0, static_cast<LParam>(control));
  return HasControlColours(answer) ? answer : 0;
}

// ---- the operator's hand ----

bool UserFocus(Hwnd control) {
  Window* w = Find(control);
  if (!TakesInput(w)) return false;
  SetFocus(control);
  return true;
}

// Changes the check state before BN_CLICKED goes out, so the parent's handler already reads the
// new state. Returns false for kinds that are not clicked, such as edits and lists, and for
// statics without SS_NOTIFY.
bool UserClick(Hwnd control) {
  Window* w = Find(control);
  if (!TakesInput(w)) return false;
  switch (w->kind) {
    case WindowKind::AutoCheckBox:
      // Any state but checked, a third one included, turns into checked.
      w->check = w->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED;
      break;
    case WindowKind::AutoRadioButton: {
      // Uncheck the other radio buttons of the group: from the WS_GROUP control before
      // this one up to the next WS_GROUP control.
      Window* parent = Find(w->parent);
      if (parent) {
        auto& c = parent->children;
        size_t me = std::find(c.begin(), c.end(), control) - c.begin();
        size_t first = me;
        // With children A (WS_GROUP), B, C, D (WS_GROUP), a click on C walks back to A, then
        // clears A and B and stops at D. With no WS_GROUP at or before the button, the group
        // begins at the first child.
        while (first > 0) {
          Window* x = Find(c[first]);
          if (x && (x->style & WS_GROUP)) break;
          --first;
        }
        for (size_t i = first; i < c.size(); ++i) {
          Window* x = Find(c[i]);
          if (!x) continue;
          if (i > first && i != me && (x->style & WS_GROUP)) break;
          // The screen shows the mark it was last told of: each cleared one is told.
          if (x->kind == WindowKind::AutoRadioButton && x->check != BST_UNCHECKED) {
            x->check = BST_UNCHECKED;
            detail::Changed(*x);
          }
        }
      }
      w->check = BST_CHECKED;
      break;
    }
    case WindowKind::Static:
      if (!(w->style & SS_NOTIFY)) return false;
      break;
    case WindowKind::PushButton:
    case WindowKind::DefPushButton:
    // The two non-automatic kinds only notify; their mark changes when the program sets it.
    case WindowKind::CheckBox:
    case WindowKind::RadioButton:
      break;
    default:
      return false;
  }
  detail::Changed(*w);
  // A static is clicked without taking the focus from the control that has it.
  if (w->kind != WindowKind::Static) SetFocus(control);
  if (Window* again = Find(control)) detail::NotifyParent(*again, BN_CLICKED);
  return true;
}

namespace {

// The edit part of a simple or drop-down combo box: typing there changes the combo's text
// and tells the parent, as the edit part of the real control does.
bool TypeIntoCombo(Hwnd combo, std::string_view text, bool replace) {
  Window* w = Find(combo);
  // CBS_DROPDOWNLIST is made of the bits of CBS_SIMPLE and CBS_DROPDOWN together, so only a full
  // match identifies the kind without an edit part; a test for nonzero would refuse all three.
  if (!IsCombo(w) || !TakesInput(w) || (w->style & CBS_DROPDOWNLIST) == CBS_DROPDOWNLIST) return false;
  SetFocus(combo);
  w = Find(combo);
  if (!w) return false;
  if (replace) w->text.clear();
  w->text += text;
  detail::Changed(*w);
  detail::NotifyParent(*w, CBN_EDITCHANGE);
  return true;
}

}  // namespace

// Runs the text through the edit's rules in order: ES_NUMBER drops non-digits, ES_UPPERCASE
// converts, the limit cuts. What remains goes to EditReplaceSel, which sends the change
// notifications. Returns true even when characters were dropped.
bool UserType(Hwnd edit, std::string_view text) {
  if (IsCombo(Find(edit))) return TypeIntoCombo(edit, text, false);
  Window* w = detail::FindOfKind(edit, WindowKind::Edit);
  if (!TakesInput(w) || (w->style & ES_READONLY)) return false;
  SetFocus(edit);
  w = detail::FindOfKind(edit, WindowKind::Edit);
  if (!w) return false;
  std::string typed;
  for (char c : text) {
    if ((w->style & ES_NUMBER) && (c < '0' || c > '9')) continue;
    typed += (w->style & ES_UPPERCASE)
                 ? static_cast<char>(Cp1252ToUpper(static_cast<unsigned char>(c)))
                 : c;
  }
  // Room is counted without the selected characters, since they are about to be replaced. Text
  // "12345" with two characters selected and a limit of 6 keeps 3, so of "6789" only "678" goes in
  // and EN_MAXTEXT follows.
  size_t kept = w->text.size() - static_cast<size_t>(std::max(0, w->selEnd - w->selStart));
  bool cut = false;
  if (w->limit > 0 && kept + typed.size() > w->limit) {
    // A text set by the program may already exceed the limit; the test keeps the unsigned
    // subtraction from wrapping.
    typed.resize(w->limit > kept ? w->limit - kept : 0);
    cut = true;
  }
  EditReplaceSel(edit, typed);
  if (cut) {
    if (Window* again = Find(edit)) detail::NotifyParent(*again, EN_MAXTEXT);
  }
  return true;
}

// Selecting the whole text first makes UserType replace it, so the same filters and limit apply as
// for typing.
bool UserSetText(Hwnd edit, std::string_view text) {
  if (IsCombo(Find(edit))) return TypeIntoCombo(edit, text, true);
  Window* w = detail::FindOfKind(edit, WindowKind::Edit);
  if (!TakesInput(w) || (w->style & ES_READONLY)) return false;
  w->selStart = 0;
  w->selEnd = static_cast<int>(w->text.size());
  return UserType(edit, text);
}

// Acts as a plain click: in a multiple-selection list it also clears the other rows. Unlike
// MoveCaret it sends LBN_SELCHANGE even when the row was already the current one.
bool UserSelectItem(Hwnd control, int index) {
  Window* w = Find(control);
  if (!TakesInput(w) || !ValidIndex(*w, index)) return false;
  if (IsCombo(w)) {
    SetFocus(control);
    ComboSetCurSel(control, index);
    // Each notification gets its own lookup, since the first handler may close the dialog the
    // combo is in.
    if (Window* again = Find(control)) detail::NotifyParent(*again, CBN_SELCHANGE);
    if (Window* again = Find(control)) detail::NotifyParent(*again, CBN_SELENDOK);
    return true;
  }
  if (!IsList(w)) return false;
  SetFocus(control);
  w = Find(control);
  if (!w) return false;
  for (auto& item : w->items) item.selected = false;
  w->items[index].selected = true;
  w->curSel = index;
  detail::Changed(*w);
  if (w->style & LBS_NOTIFY) detail::NotifyParent(*w, LBN_SELCHANGE);
  return true;
}

// Flips one row, leaves the others selected as they were, and makes the row the caret row.
bool UserToggleItem(Hwnd list, int index) {
  Window* w = Find(list);
  if (!IsList(w) || !TakesInput(w) || !ValidIndex(*w, index) || !Multiple(*w)) return false;
  SetFocus(list);
  w = Find(list);
  if (!w) return false;
  w->items[index].selected = !w->items[index].selected;
  w->curSel = index;
  detail::Changed(*w);
  if (w->style & LBS_NOTIFY) detail::NotifyParent(*w, LBN_SELCHANGE);
  return true;
}

// A single-selection list goes through UserSelectItem first, so with LBS_NOTIFY the parent gets
// LBN_SELCHANGE before LBN_DBLCLK. A multiple-selection list keeps its selection.
bool UserDoubleClickItem(Hwnd list, int index) {
  Window* w = Find(list);
  if (!TakesInput(w) || !ValidIndex(*w, index)) return false;
  if (IsList(w) && !Multiple(*w) && !UserSelectItem(list, index)) return false;
  w = Find(list);
  if (!w) return false;
  if (IsList(w) && (w->style & LBS_NOTIFY)) detail::NotifyParent(*w, LBN_DBLCLK);
  if (IsCombo(w)) detail::NotifyParent(*w, CBN_DBLCLK);
  return true;
}

// Asks the parent with UDN_DELTAPOS before moving; a nonzero answer refuses the step, which still
// counts as input taken. The new position then goes to the buddy and, as WM_VSCROLL, to the
// parent.
bool UserSpin(Hwnd upDown, int delta) {
  Window* w = detail::FindOfKind(upDown, WindowKind::UpDown);
  if (!TakesInput(w)) return false;
  NmUpDown nm;
  nm.hdr.code = UDN_DELTAPOS;
  nm.pos = w->pos;
  nm.delta = delta;
  if (detail::NotifyParent(*w, nm.hdr) != 0) return true;  // the parent refused
  w = detail::FindOfKind(upDown, WindowKind::UpDown);
  if (!w) return true;
  // The range may run either way; "up" moves towards `high`.
  int direction = w->high >= w->low ? 1 : -1;
  // On the default range of 100 to 0 a delta of 1 takes 50 to 49, towards `high`.
  int next = w->pos + nm.delta * direction;
  int lo = std::min(w->low, w->high);
  int hi = std::max(w->low, w->high);
  // Past an end the position stops there, or with UDS_WRAP jumps to the other end: in 0 to 9, one
  // step up from 9 gives 0. The excess is not carried over, so a delta of 2 from 9 also gives 0.
  if (next < lo) next = (w->style & UDS_WRAP) ? hi : lo;
  if (next > hi) next = (w->style & UDS_WRAP) ? lo : hi;
  w->pos = next;
  ShowBuddy(*w);
  // Writing the buddy's text can run the parent's code, so the up-down is found again and its
  // position read afresh.
  if (Window* again = detail::FindOfKind(upDown, WindowKind::UpDown)) {
    SendMessage(again->parent, WM_VSCROLL, MakeWParam(SB_THUMBPOSITION, again->pos),
                static_cast<LParam>(upDown));
  }
  return true;
}

}  // namespace tikora::platform
