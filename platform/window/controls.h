// The standard controls: edits, buttons, list boxes, combo boxes, up-downs and progress
// bars. Each operation works on the control's window; notifications go to its parent
// as WM_COMMAND (MakeWParam(id, code), control) or WM_NOTIFY, as the system sends them.
// The "user" functions at the end are the operator's hand: tests and screen backends
// feed the same state through them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/window/window.h"

namespace tikora::platform {

// Edit. Setting the text sends EN_CHANGE, as the system does; the limit binds typing only.
void EditSetLimit(Hwnd edit, size_t maxChars);  // 0 = no limit
void EditSetSel(Hwnd edit, int start, int end);  // end -1 = to the end
void EditGetSel(Hwnd edit, int* start, int* end);
void EditReplaceSel(Hwnd edit, std::string_view text);

// Buttons.
void ButtonSetCheck(Hwnd button, int state);
int ButtonGetCheck(Hwnd button);

// List box. Indexes are 0-based; LB_ERR (-1) for none or failure.
int ListBoxAddString(Hwnd list, std::string_view text);  // sorted place with LBS_SORT
int ListBoxInsertString(Hwnd list, int index, std::string_view text);  // -1 = at the end
int ListBoxDeleteString(Hwnd list, int index);  // returns the count left
void ListBoxResetContent(Hwnd list);
int ListBoxGetCount(Hwnd list);
std::string ListBoxGetText(Hwnd list, int index);
bool ListBoxSetItemData(Hwnd list, int index, LParam data);
LParam ListBoxGetItemData(Hwnd list, int index);  // LB_ERR for a bad index
int ListBoxSetCurSel(Hwnd list, int index);   // single selection; -1 clears
int ListBoxGetCurSel(Hwnd list);
bool ListBoxSetSel(Hwnd list, bool select, int index);  // multiple selection; -1 = all
bool ListBoxGetSel(Hwnd list, int index);
int ListBoxGetSelCount(Hwnd list);
std::vector<int> ListBoxGetSelItems(Hwnd list);
// Prefix (FindString) or whole text (FindStringExact) without regard to case, from the
// item after `startAfter` (-1 = from the top), wrapping round.
int ListBoxFindString(Hwnd list, int startAfter, std::string_view text);
int ListBoxFindStringExact(Hwnd list, int startAfter, std::string_view text);
// Tab stops in dialog units (4 per average character); none = every 32 units.
void ListBoxSetTabStops(Hwnd list, const std::vector<int>& dialogUnits);
void ListBoxSetTopIndex(Hwnd list, int index);
void ListBoxSetItemHeight(Hwnd list, int pixels);
int ListBoxGetItemHeight(Hwnd list);

// Owner-drawn list rows: the parent gets WM_DRAWITEM with this as lParam for each row
// shown when the list is painted.
struct DrawItem {
  int controlId = 0;
  int itemId = -1;
  bool selected = false;
  Hwnd control = 0;
  Surface* surface = nullptr;
  Rect rect;
  LParam itemData = 0;
  std::string text;
};

// Combo box.
int ComboAddString(Hwnd combo, std::string_view text);
int ComboInsertString(Hwnd combo, int index, std::string_view text);
int ComboDeleteString(Hwnd combo, int index);
void ComboResetContent(Hwnd combo);
int ComboGetCount(Hwnd combo);
std::string ComboGetItemText(Hwnd combo, int index);
bool ComboSetItemData(Hwnd combo, int index, LParam data);
LParam ComboGetItemData(Hwnd combo, int index);
int ComboSetCurSel(Hwnd combo, int index);  // also sets the edit text; -1 clears
int ComboGetCurSel(Hwnd combo);
int ComboFindStringExact(Hwnd combo, int startAfter, std::string_view text);
int ComboFindString(Hwnd combo, int startAfter, std::string_view text);
void ComboShowDropDown(Hwnd combo, bool show);

// Up-down: a range, a position and a buddy edit that shows the position.
void UpDownSetRange(Hwnd upDown, int low, int high);
void UpDownSetPos(Hwnd upDown, int pos);
int UpDownGetPos(Hwnd upDown);
void UpDownSetBuddy(Hwnd upDown, Hwnd buddy);

// Progress bar.
void ProgressSetRange(Hwnd bar, int low, int high);
void ProgressSetPos(Hwnd bar, int pos);
void ProgressSetStep(Hwnd bar, int step);
void ProgressStepIt(Hwnd bar);
int ProgressGetPos(Hwnd bar);

// The colours a static or an edit is drawn in: its parent's answer to
// WM_CTLCOLORSTATIC (statics, and edits that are read-only or disabled) or
// WM_CTLCOLOREDIT (lParam the control), MakeControlColours(text, back), or 0 for the
// default colours. Asked each time the control is drawn.
LResult ControlColours(Hwnd control);

// Notification headers handed with WM_NOTIFY (lParam points at one of these).
struct NmHdr {
  Hwnd from = 0;
  int idFrom = 0;
  int code = 0;
};
inline const NmHdr* NotifyHeader(LParam lParam) { return reinterpret_cast<const NmHdr*>(lParam); }

struct NmUpDown {
  NmHdr hdr;
  int pos = 0;
  int delta = 0;
};

// The operator's hand. Each returns false when the control cannot take the input
// (missing, hidden, disabled or read-only).
bool UserClick(Hwnd control);          // buttons and notifying statics
// Edits, and the edit part of a simple or drop-down combo box (there typing adds to the
// text and UserSetText replaces it).
bool UserType(Hwnd edit, std::string_view text);  // replaces the selection, as typing does
bool UserSetText(Hwnd edit, std::string_view text);  // select all, then type
bool UserSelectItem(Hwnd listOrCombo, int index);   // click on a list row / pick a combo item
bool UserToggleItem(Hwnd list, int index);          // multiple-selection list click
bool UserDoubleClickItem(Hwnd list, int index);
bool UserSpin(Hwnd upDown, int delta);
bool UserFocus(Hwnd control);  // moves the focus, with kill- and set-focus notifications

}  // namespace tikora::platform
