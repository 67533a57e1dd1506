/*
 * Turns dialog templates into windows and runs them. A template's controls, described in dialog
 * units by small builder functions, are created as children in template order, and that order
 * later decides tabbing, radio groups and up-down buddies. Opening a dialog builds it and then
 * sends WM_INITDIALOG; a modal one stays in a nested message loop until EndDialog marks it ended,
 * a modeless one returns to the caller. SendDialogMessage calls the dialog procedure and adds the
 * default answers. The remaining functions mostly find controls by id and read or set them.
 */
#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdio>

#include "platform/codepage.h"
#include "platform/window/window_internal.h"

namespace tikora::platform {

using detail::Find;
using detail::State;
using detail::Window;

namespace {

// Pixels for four horizontal and eight vertical dialog units; DialogUnitsToPixels divides
// accordingly.
constexpr int kBaseX = 6;
constexpr int kBaseY = 13;

// Adds the common styles, so a builder names only what is special to its control. Hidden takes
// WS_VISIBLE out again.
ControlTemplate Make(WindowKind kind, int id, std::string text, uint32_t style, int x, int y,
                     int cx, int cy) {
  return ControlTemplate{kind, id, std::move(text), WS_CHILD | WS_VISIBLE | style, x, y, cx, cy};
}

}  // namespace

ControlTemplate Label(int id, std::string text, int x, int y, int cx, int cy, uint32_t extra) {
  return Make(WindowKind::Static, id, std::move(text), extra, x, y, cx, cy);
}
ControlTemplate EditBox(int id, int x, int y, int cx, int cy, uint32_t extra) {
  return Make(WindowKind::Edit, id, "", WS_TABSTOP | WS_BORDER | extra, x, y, cx, cy);
}
ControlTemplate Button(int id, std::string text, int x, int y, int cx, int cy, uint32_t extra) {
  return Make(WindowKind::PushButton, id, std::move(text), WS_TABSTOP | extra, x, y, cx, cy);
}
ControlTemplate DefaultButton(int id, std::string text, int x, int y, int cx, int cy,
                              uint32_t extra) {
  return Make(WindowKind::DefPushButton, id, std::move(text), WS_TABSTOP | BS_DEFPUSHBUTTON | extra,
              x, y, cx, cy);
}
ControlTemplate CheckBox(int id, std::string text, int x, int y, int cx, int cy, uint32_t extra) {
  return Make(WindowKind::AutoCheckBox, id, std::move(text), WS_TABSTOP | BS_AUTOCHECKBOX | extra,
              x, y, cx, cy);
}
// Gets no WS_TABSTOP by itself, unlike the other buttons. The first button of a group needs
// WS_GROUP in `extra`, as UserClick clears marks from one WS_GROUP control up to the next.
ControlTemplate RadioButton(int id, std::string text, int x, int y, int cx, int cy,
                            uint32_t extra) {
  return Make(WindowKind::AutoRadioButton, id, std::move(text), BS_AUTORADIOBUTTON | extra, x, y,
              cx, cy);
}
ControlTemplate GroupBox(int id, std::string text, int x, int y, int cx, int cy) {
  return Make(WindowKind::GroupBox, id, std::move(text), BS_GROUPBOX, x, y, cx, cy);
}
ControlTemplate ListBox(int id, int x, int y, int cx, int cy, uint32_t extra) {
  return Make(WindowKind::ListBox, id, "", WS_TABSTOP | extra, x, y, cx, cy);
}
ControlTemplate ComboBox(int id, int x, int y, int cx, int cy, uint32_t extra) {
  return Make(WindowKind::ComboBox, id, "", WS_TABSTOP | extra, x, y, cx, cy);
}
// Belongs right after its edit in the template, since CreateControl takes the preceding edit as
// the buddy.
ControlTemplate UpDown(int id, int x, int y, int cx, int cy, uint32_t extra) {
  return Make(WindowKind::UpDown, id, "", extra, x, y, cx, cy);
}
ControlTemplate ProgressBar(int id, int x, int y, int cx, int cy) {
  return Make(WindowKind::ProgressBar, id, "", WS_BORDER, x, y, cx, cy);
}
ControlTemplate ListView(int id, int x, int y, int cx, int cy, uint32_t extra) {
  return Make(WindowKind::ListView, id, "", WS_TABSTOP | extra, x, y, cx, cy);
}
ControlTemplate Hidden(ControlTemplate control) {
  control.style &= ~WS_VISIBLE;
  return control;
}

// Position and size are converted separately and fractions dropped, so equal sizes give equal
// pixels wherever a control stands. 50 by 14 units become 75 by 22 pixels.
Rect DialogUnitsToPixels(int x, int y, int cx, int cy) {
  int left = x * kBaseX / 4;
  int top = y * kBaseY / 8;
  return Rect{left, top, left + cx * kBaseX / 4, top + cy * kBaseY / 8};
}

// Compares each pair once, in dialog units, and reports both ids and template positions. Hidden
// controls are left out because they cover nothing, and group boxes because they surround other
// controls.
std::vector<ControlOverlap> FindOverlappingControls(const DialogTemplate& t) {
  std::vector<ControlOverlap> out;
  auto counts = [](const ControlTemplate& c) {
    return (c.style & WS_VISIBLE) && c.kind != WindowKind::GroupBox;
  };
  // A drop-down combo's height in a template includes its list, which opens over the
  // controls below it: on the dialog it is one line.
  auto shown = [](const ControlTemplate& c) {
    int cy = c.cy;
    if (c.kind == WindowKind::ComboBox && (c.style & CBS_TYPEMASK) != CBS_SIMPLE) cy = std::min(cy, 14);
    return Rect{c.x, c.y, c.x + c.cx, c.y + cy};
  };
  for (size_t i = 0; i < t.controls.size(); ++i) {
    const ControlTemplate& a = t.controls[i];
    if (!counts(a)) continue;
    Rect ra = shown(a);
    for (size_t j = i + 1; j < t.controls.size(); ++j) {
      const ControlTemplate& b = t.controls[j];
      if (!counts(b)) continue;
      Rect rb = shown(b);
      if (ra.Intersects(rb)) out.push_back(ControlOverlap{a.id, b.id, i, j});
    }
  }
  return out;
}

const DialogTemplate* FindDialogTemplate(std::string_view name) {
  for (const DialogTemplate* t : AllDialogTemplates()) {
    if (Cp1252EqualNoCase(t->name, name)) return t;
  }
  return nullptr;
}

// ---- creation ----

namespace detail {

void CreateChildren(Window& dialog, const DialogTemplate& t) {
  Hwnd handle = dialog.handle;
  for (const ControlTemplate& c : t.controls) {
    Rect r = DialogUnitsToPixels(c.x, c.y, c.cx, c.cy);
    CreateControl(handle, c.kind, c.id, c.text, c.style, r);
  }
}

}  // namespace detail

// Takes its rectangle in pixels, unlike the template builders, and adds WS_CHILD whatever the
// style says. An edit starts with the caret before its text.
Hwnd CreateControl(Hwnd parent, WindowKind kind, int id, std::string_view text, uint32_t style,
                   const Rect& rect) {
  WindowDescription description;
  description.kind = kind;
  description.parent = parent;
  description.id = id;
  description.text = std::string(text);
  description.style = style | WS_CHILD;
  description.rect = rect;
  Hwnd h = CreateWindowFrom(description);
  if (Window* w = Find(h)) {
    if (kind == WindowKind::Edit) w->selStart = w->selEnd = 0;
    if (kind == WindowKind::UpDown) {
      w->low = 100;  // the control's own default range runs downwards
      w->high = 0;
      // An up-down with a buddy style takes the control made just before it.
      Window* p = Find(parent);
      // The new up-down is already the last child, so the control before it sits at size() - 2.
      // Only an edit is taken; otherwise no buddy is set here.
      if (p && p->children.size() >= 2) {
        Hwnd previous = p->children[p->children.size() - 2];
        Window* b = Find(previous);
        if (b && b->kind == WindowKind::Edit) w->buddy = previous;
      }
    }
  }
  return h;
}

namespace {

// Makes the frame and the controls; sending WM_INITDIALOG is left to the caller. With a parent the
// dialog is a child and its rectangle is used as it stands; otherwise it is offset from the
// owner's top left corner. Template position 10, 16 is 15, 26 in pixels, so an owner at 100, 50
// puts the dialog at 115, 76. Returns 0 when no window could be made.
Hwnd BuildDialog(Hwnd owner, Hwnd parent, const DialogTemplate& t, DialogProc proc, bool modal) {
  WindowDescription description;
  description.kind = WindowKind::Dialog;
  description.text = t.caption;
  description.style = t.style | (parent ? WS_CHILD : 0);
  Rect r = DialogUnitsToPixels(t.x, t.y, t.cx, t.cy);
  if (!parent) {
    Rect o = GetWindowRect(owner);
    r = Rect{o.left + r.left, o.top + r.top, o.left + r.right, o.top + r.bottom};
  }
  description.rect = r;
  description.owner = parent ? 0 : owner;
  description.parent = parent;
  Hwnd h = CreateWindowFrom(description);
  Window* w = Find(h);
  if (!w) return 0;
  // Set before the controls are made, so a message sent to the dialog during their creation
  // reaches the procedure ahead of WM_INITDIALOG.
  w->proc = std::move(proc);
  w->dialog = std::make_unique<detail::DialogState>();
  w->dialog->templateName = t.name;
  w->dialog->modal = modal;
  detail::CreateChildren(*w, t);
  return h;
}

Hwnd FirstTabItem(Hwnd dialog) {
  for (Hwnd child : GetChildren(dialog)) {
    Window* c = Find(child);
    if (c && (c->style & WS_TABSTOP) && c->enabled && c->visible) return child;
  }
  return 0;
}

// A nonzero answer to WM_INITDIALOG asks for the default focus; zero leaves the focus as the
// procedure placed it. The procedure may have closed the dialog or removed the control, so both
// are tested before SetFocus.
void Initialise(Hwnd h, LParam initParam) {
  Hwnd first = FirstTabItem(h);
  LResult r = SendDialogMessage(h, WM_INITDIALOG, first, initParam);
  if (r != 0 && IsWindow(first) && IsWindow(h)) SetFocus(first);
}

}  // namespace

// Blocks until the dialog ends and returns the value given to EndDialog. It returns -1 when the
// window could not be made, the loop did not finish, or the dialog was destroyed before its result
// could be read, so -1 makes a poor result value of one's own.
LParam DialogBox(Hwnd owner, const DialogTemplate& t, DialogProc proc, LParam initParam) {
  assert(IsGuiThread());
  Hwnd h = BuildDialog(owner, 0, t, std::move(proc), true);
  if (!h) return -1;
  // An owner that was already disabled, for instance by another modal dialog, must stay so
  // afterwards; restore enables it only when this call disabled it.
  bool ownerWasEnabled = owner && IsWindowEnabled(owner);
  if (owner) EnableWindow(owner, false);
  // Read before SetActiveWindow(h) moves them, for restore to put back.
  Hwnd previousFocus = GetFocus();
  Hwnd previousActive = GetActiveWindow();
  // The owner takes input again however the dialog ends, also when its procedure threw.
  // The window that was active is so again before the dialog goes: the keyboard is handed
  // back to it as the dialog closes, not left where the dialog was (a key typed right
  // after, F1 after the bib's Enter, would reach no window wherever the pointer rests).
  auto restore = [&] {
    if (owner && ownerWasEnabled) EnableWindow(owner, true);
    if (IsWindow(previousActive) && previousActive != h) SetActiveWindow(previousActive);
    if (IsWindow(h)) DestroyWindow(h);
    if (IsWindow(previousFocus)) SetFocus(previousFocus);
  };
  SetActiveWindow(h);
  LParam result = -1;
  try {
    // The procedure fills the controls before the dialog is marked visible. If it calls EndDialog
    // here, the loop's condition is true from the start.
    Initialise(h, initParam);
    if (Window* w = Find(h)) {
      w->visible = true;
      w->style |= WS_VISIBLE;
      detail::Changed(*w);
    }
    auto ended = [h] {
      // A dialog destroyed by other means also counts as ended, or the loop would wait for a
      // window that no longer exists.
      Window* w = Find(h);
      return !w || !w->dialog || w->dialog->ended;
    };
    bool finished = RunNestedLoop(h, ended);
    // The result lives in the window's dialog state, so it is read before restore destroys the
    // window.
    if (Window* w = Find(h)) result = finished && w->dialog ? w->dialog->result : -1;
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return result;
}

// An unknown name gives -1, like the other failures to open.
LParam DialogBox(Hwnd owner, std::string_view templateName, DialogProc proc, LParam initParam) {
  const DialogTemplate* t = FindDialogTemplate(templateName);
  if (!t) return -1;
  return DialogBox(owner, *t, std::move(proc), initParam);
}

// The visible flag is set after WM_INITDIALOG, when the template has WS_VISIBLE. EndDialog
// destroys a modeless dialog at once, so a procedure that ends it while initialising makes this
// return 0.
Hwnd CreateDialog(Hwnd owner, const DialogTemplate& t, DialogProc proc, LParam initParam) {
  Hwnd h = BuildDialog(owner, 0, t, std::move(proc), false);
  if (!h) return 0;
  Initialise(h, initParam);
  if (Window* w = Find(h); w && (t.style & WS_VISIBLE)) {
    w->visible = true;
    detail::Changed(*w);
  }
  return IsWindow(h) ? h : 0;
}

Hwnd CreateChildDialog(Hwnd parent, const DialogTemplate& t, DialogProc proc, LParam initParam) {
  Hwnd h = BuildDialog(0, parent, t, std::move(proc), false);
  if (!h) return 0;
  // Marked visible before WM_INITDIALOG and whatever the template's style says, unlike in
  // CreateDialog.
  if (Window* w = Find(h)) w->visible = true;
  Initialise(h, initParam);
  return IsWindow(h) ? h : 0;
}

// A modal dialog is only marked: DialogBox sees the flag, reads the result and destroys the
// window. A modeless one is destroyed before this returns, so its procedure must not count on the
// window afterwards.
bool EndDialog(Hwnd dialog, LParam result) {
  Window* w = Find(dialog);
  if (!w || !w->dialog) return false;
  w->dialog->result = result;
  w->dialog->ended = true;
  if (!w->dialog->modal) DestroyWindow(dialog);
  return true;
}

bool IsModalDialog(Hwnd dialog) {
  Window* w = Find(dialog);
  return w && w->dialog && w->dialog->modal;
}

// The reference points into the dialog's own state and lasts only as long as the window; copy it
// to keep it. Anything but a dialog gives a static empty string.
const std::string& GetDialogTemplateName(Hwnd dialog) {
  static const std::string none;
  Window* w = Find(dialog);
  return w && w->dialog ? w->dialog->templateName : none;
}

// Sets the answer to a WM_NOTIFY, which SendDialogMessage returns in place of the procedure's own.
// Call it while handling the message, since the value is cleared before each new one.
void SetDlgMsgResult(Hwnd dialog, LResult result) {
  Window* w = Find(dialog);
  if (w && w->dialog) w->dialog->msgResult = result;
}

LResult SendDialogMessage(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  Window* w = Find(dialog);
  if (!w) return 0;
  if (w->dialog) w->dialog->msgResult = 0;
  LResult handled = 0;
  if (w->proc) {
    // Called through a copy: the procedure may destroy the dialog, and with it the stored function
    // object, while it runs.
    DialogProc proc = w->proc;
    const detail::ProcedureRunning running;
    handled = proc(dialog, message, wParam, lParam);
  }
  w = Find(dialog);
  if (!w) return 0;
  // Returning true from the procedure is not enough here: to refuse a spin, for example, it must
  // call SetDlgMsgResult with a nonzero value.
  if (message == WM_NOTIFY) return w->dialog ? w->dialog->msgResult : 0;
  // A dialog answers a list box's key directly; not handling it leaves the list box its
  // default, as the default dialog procedure does.
  if (message == WM_VKEYTOITEM && !handled) return -1;
  // A procedure that handles WM_CLOSE stops this; otherwise its IDCANCEL branch decides whether
  // the dialog ends, as nothing is closed here directly.
  if (!handled && message == WM_CLOSE) {
    // The default dialog procedure turns a close into Cancel.
    SendDialogMessage(dialog, WM_COMMAND, MakeWParam(IDCANCEL, BN_CLICKED),
                      static_cast<LParam>(GetDlgItem(dialog, IDCANCEL)));
  }
  return handled;
}

// ---- dialog items ----

Hwnd GetDlgItem(Hwnd dialog, int id) {
  Window* w = Find(dialog);
  if (!w) return 0;
  // Searches direct children only, in order; when several share an id, the first is found.
  for (Hwnd child : w->children) {
    Window* c = Find(child);
    if (c && c->id == id) return child;
  }
  return 0;
}

bool SetDlgItemText(Hwnd dialog, int id, std::string_view text) {
  return SetWindowText(GetDlgItem(dialog, id), text);
}

std::string GetDlgItemText(Hwnd dialog, int id) { return GetWindowText(GetDlgItem(dialog, id)); }

// Unsigned output shows the same bits: -1 is written as 4294967295.
bool SetDlgItemInt(Hwnd dialog, int id, int value, bool isSigned) {
  char text[24];
  if (isSigned) std::snprintf(text, sizeof text, "%d", value);
  else std::snprintf(text, sizeof text, "%u", static_cast<unsigned>(value));
  return SetDlgItemText(dialog, id, text);
}

// Reads a whole number with optional blanks around it and, when signed, a leading + or -. An empty
// text, stray characters as in "12a", or a value out of range give 0 with *ok false, so `ok` is
// the way to tell a failure from a real 0. `ok` may be null.
int GetDlgItemInt(Hwnd dialog, int id, bool* ok, bool isSigned) {
  if (ok) *ok = false;
  Hwnd item = GetDlgItem(dialog, id);
  if (!item) return 0;
  std::string text = GetWindowText(item);
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (isSigned && i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  long long value = 0;
  size_t digits = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i] - '0');
    // Checked at each digit, so a long row of digits cannot overflow the long long.
    if (value > 0xFFFFFFFFLL) return 0;
    ++i;
    ++digits;
  }
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  if (digits == 0 || i != text.size()) return 0;
  if (negative) value = -value;
  // "3000000000" fails as signed but passes as unsigned; the int returned is then -1294967296,
  // which the caller casts back to unsigned.
  if (isSigned ? (value < INT_MIN || value > INT_MAX) : value > 0xFFFFFFFFLL) return 0;
  if (ok) *ok = true;
  return static_cast<int>(static_cast<long long>(static_cast<int64_t>(value)));
}

// Sets this one control's mark without notifying the parent; other radio buttons in the group keep
// theirs.
bool CheckDlgButton(Hwnd dialog, int id, int state) {
  Window* w = Find(GetDlgItem(dialog, id));
  if (!w) return false;
  w->check = state;
  detail::Changed(*w);
  return true;
}

int IsDlgButtonChecked(Hwnd dialog, int id) {
  Window* w = Find(GetDlgItem(dialog, id));
  return w ? w->check : BST_UNCHECKED;
}

// Goes by id alone, both ends included, and does not look at the kind, so the range should hold
// just the group's buttons. A checkId outside the range clears them all.
bool CheckRadioButton(Hwnd dialog, int firstId, int lastId, int checkId) {
  Window* d = Find(dialog);
  if (!d) return false;
  for (Hwnd child : d->children) {
    Window* c = Find(child);
    if (c && c->id >= firstId && c->id <= lastId) {
      c->check = c->id == checkId ? BST_CHECKED : BST_UNCHECKED;
      detail::Changed(*c);
    }
  }
  return true;
}

bool EnableDlgItem(Hwnd dialog, int id, bool enable) {
  Hwnd item = GetDlgItem(dialog, id);
  if (!item) return false;
  EnableWindow(item, enable);
  return true;
}

bool ShowDlgItem(Hwnd dialog, int id, bool show) {
  Hwnd item = GetDlgItem(dialog, id);
  if (!item) return false;
  ShowWindow(item, show);
  return true;
}

// The stops are the children FirstTabItem would accept, so disabled and hidden controls are passed
// over. When `from` is not among them, forwards gives the first stop and backwards the last.
Hwnd GetNextTabItem(Hwnd dialog, Hwnd from, bool previous) {
  std::vector<Hwnd> stops;
  for (Hwnd child : GetChildren(dialog)) {
    Window* c = Find(child);
    if (c && (c->style & WS_TABSTOP) && c->enabled && c->visible) stops.push_back(child);
  }
  if (stops.empty()) return 0;
  auto it = std::find(stops.begin(), stops.end(), from);
  if (it == stops.end()) return previous ? stops.back() : stops.front();
  size_t i = static_cast<size_t>(it - stops.begin());
  size_t n = stops.size();
  // Adding n keeps the unsigned index from going below zero: with three stops, back from 0 is (0 +
  // 3 - 1) % 3 = 2.
  return stops[previous ? (i + n - 1) % n : (i + 1) % n];
}

}  // namespace tikora::platform
