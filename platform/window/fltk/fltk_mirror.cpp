// The mirror: one FLTK widget per window of the layer, brought up to date from the
// layer's state, and the operator's input on them fed back through the User*
// functions, so the layer sees the same messages as in the headless tests.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Input_Choice.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Multi_Browser.H>
#include <FL/Fl_Multiline_Input.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Repeat_Button.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Round_Button.H>
#include <FL/Fl_Scrollbar.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xatom.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "platform/codepage.h"
#include "platform/window/fltk/fltk_backend.h"
#include "platform/window/fltk/fltk_internal.h"
#include "platform/window/input_state.h"
#include "platform/window/window_internal.h"

namespace tikora::platform::fltkui {

using detail::Find;
using detail::Window;

namespace {

constexpr int kMenuHeight = 25;
// The vertical scroll bar of a window with WS_VSCROLL, beside its client area.
constexpr int kScrollBarWidth = 16;
constexpr int kSheetButtons = 44;

// What every mirrored widget knows: its window, and how to take the layer's state.
class Mirrored {
 public:
  explicit Mirrored(Hwnd h) : hwnd(h) {}
  virtual ~Mirrored() = default;
  virtual Fl_Widget* Widget() = 0;
  // Where the children's widgets go; null for a plain control.
  virtual Fl_Group* Container() { return nullptr; }
  virtual void Update(Window& w) = 0;
  const Hwnd hwnd;
};

// Kept for the life of the process: the window system's own static, destroyed at exit
// after these would be, still clears them through the backend.
std::unordered_map<Hwnd, Mirrored*>& Widgets() {
  static auto* widgets = new std::unordered_map<Hwnd, Mirrored*>;
  return *widgets;
}

std::vector<Hwnd>& Dirty() {
  static auto* dirty = new std::vector<Hwnd>;
  return *dirty;
}

bool& Syncing() {
  static bool syncing = false;
  return syncing;
}

Window* TopOf(Window* w) {
  while (w && w->parent) w = Find(w->parent);
  return w;
}

bool InDialog(const Window* top) {
  return top && (top->kind == WindowKind::Dialog || top->kind == WindowKind::PropertySheet);
}

// The top of the client area of a top-level window: below its menu bar or tabs.
int ClientTop(const Window& top) {
  if (top.kind == WindowKind::PropertySheet) return kTabHeight;
  return top.menu ? kMenuHeight : 0;
}

int ScaleX(int v, bool scaled) {
  return scaled ? static_cast<int>(std::lround(v * DialogScaleX())) : v;
}
int ScaleY(int v, bool scaled) {
  return scaled ? static_cast<int>(std::lround(v * DialogScaleY())) : v;
}

struct Box {
  int x, y, w, h;
};

// A child's rectangle in its top-level window's coordinates.
Box PlaceChild(Window& w) {
  int x = 0, y = 0;
  Window* c = &w;
  while (c->parent) {
    x += c->rect.left;
    y += c->rect.top;
    c = Find(c->parent);
    if (!c) break;
  }
  Window* top = c ? c : &w;
  bool scaled = InDialog(top);
  int sheetLeft = top->kind == WindowKind::PropertySheet ? 6 : 0;
  return Box{sheetLeft + ScaleX(x, scaled), ClientTop(*top) + ScaleY(y, scaled),
             std::max(1, ScaleX(w.rect.Width(), scaled)), std::max(1, ScaleY(w.rect.Height(), scaled))};
}

void Reposition(Fl_Widget* widget, const Box& b) {
  if (widget->x() != b.x || widget->y() != b.y || widget->w() != b.w || widget->h() != b.h) {
    widget->resize(b.x, b.y, b.w, b.h);
    widget->redraw();
    if (widget->parent()) widget->parent()->redraw();
  }
}

void UpdateCommon(Fl_Widget* widget, Window& w) {
  Reposition(widget, PlaceChild(w));
  if (w.enabled && !widget->active()) widget->activate();
  if (!w.enabled && widget->active()) widget->deactivate();
  if (w.visible && !widget->visible()) widget->show();
  if (!w.visible && widget->visible()) widget->hide();
  widget->labelsize(kDialogFontSize);
}

// A column heading wider than its column ends in an ellipsis, as list views show it,
// rather than being cut in the middle of a letter.
std::string FitHeading(std::string cp1252, int width) {
  fl_font(FL_HELVETICA, kDialogFontSize);
  std::string label = LabelUtf8(cp1252);
  while (!cp1252.empty() && fl_width(label.c_str()) > width) {
    cp1252.pop_back();
    label = LabelUtf8(cp1252) + "...";
  }
  return label;
}

void SetLabel(Fl_Widget* widget, const std::string& cp1252) {
  std::string label = LabelUtf8(cp1252);
  if (!widget->label() || label != widget->label()) {
    widget->copy_label(label.c_str());
    widget->redraw();
    if (widget->parent()) widget->parent()->redraw_label();
  }
}

// The operator's hand on self-painted windows: mouse and keys become messages.
bool IsPointerMove(int event) { return event == FL_ENTER || event == FL_MOVE || event == FL_DRAG; }

// The buttons and keys held, as the mouse messages' wParam has them.
WParam MouseKeys() {
  WParam keys = 0;
  if (Fl::event_state(FL_BUTTON1)) keys |= MK_LBUTTON;
  if (Fl::event_state(FL_BUTTON3)) keys |= MK_RBUTTON;
  if (Fl::event_state(FL_SHIFT)) keys |= MK_SHIFT;
  if (Fl::event_state(FL_CTRL)) keys |= MK_CONTROL;
  return keys;
}

int HandleFrameEvent(Hwnd h, int event, int localX, int localY, bool scaled) {
  auto at = [&] {
    return Point{scaled ? static_cast<int>(std::floor(localX / DialogScaleX())) : localX,
                 scaled ? static_cast<int>(std::floor(localY / DialogScaleY())) : localY};
  };
  switch (event) {
    case FL_PUSH:
      if (!IsWindowEnabled(h)) return 1;
      SetFocus(h);
      if (Fl::event_button() == FL_RIGHT_MOUSE) {
        UserMouse(h, WM_RBUTTONDOWN, at(), MouseKeys());
      } else {
        UserMouse(h, Fl::event_clicks() ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, at(), MouseKeys());
      }
      return 1;
    case FL_RELEASE:
      if (Fl::event_button() == FL_LEFT_MOUSE) UserMouse(h, WM_LBUTTONUP, at(), MouseKeys());
      return 1;
    case FL_ENTER:
    case FL_LEAVE:
      // Taken, so that the moves over the window come here.
      return 1;
    case FL_MOVE:
    case FL_DRAG:
      UserMouse(h, WM_MOUSEMOVE, at(), MouseKeys());
      return 1;
    case FL_MOUSEWHEEL:
      if (Fl::event_dy() == 0) return 0;
      SendMessage(h, WM_VSCROLL, Fl::event_dy() > 0 ? SB_LINEDOWN : SB_LINEUP, 0);
      return 1;
    case FL_FOCUS:
    case FL_UNFOCUS:
      return 1;
    case FL_KEYBOARD: {
      uint32_t vk = KeysymToVirtualKey(static_cast<unsigned long>(Fl::event_key()));
      if (vk) {
        UserPressKey(vk, EventModifiers());
        return 1;
      }
      std::string typed = Cp1252(Fl::event_text());
      for (char c : typed) UserChar(c);
      return typed.empty() ? 0 : 1;
    }
    default:
      return 0;
  }
}

// ---- self-painted windows ----

class PaintGroup : public Fl_Group, public Mirrored {
 public:
  PaintGroup(Hwnd h, bool dialog) : Fl_Group(0, 0, 1, 1), Mirrored(h), dialog_(dialog) {
    end();
    resizable(nullptr);
    clip_children(1);
  }
  Fl_Widget* Widget() override { return this; }
  Fl_Group* Container() override { return this; }
  void Update(Window& w) override {
    UpdateCommon(this, w);
    redraw();
  }
  void draw() override {
    // Only a child changed (a field typed into): the rest stays as it was drawn.
    if (!(damage() & ~FL_DAMAGE_CHILD)) {
      draw_children();
      return;
    }
    Window* w = Find(hwnd);
    fl_push_clip(x(), y(), Fl_Group::w(), Fl_Group::h());
    fl_color(dialog_ ? ToFlColour(kButtonFaceColour) : FL_WHITE);
    fl_rectf(x(), y(), Fl_Group::w(), Fl_Group::h());
    if (w) {
      bool scaled = InDialog(TopOf(w));
      ReplaySurface(w->surface, x(), y(), scaled ? DialogScaleX() : 1, scaled ? DialogScaleY() : 1);
      if (w->style & WS_BORDER) {
        fl_color(FL_DARK3);
        fl_rect(x(), y(), Fl_Group::w(), Fl_Group::h());
      }
    }
    draw_children();
    fl_pop_clip();
  }
  int handle(int event) override {
    Window* w = Find(hwnd);
    // A group takes every move over it: the moves that no child took are the window's.
    if (!dialog_ && w && w->kind != WindowKind::ListBox && IsPointerMove(event)) {
      Fl_Group::handle(event);
      if (Fl::belowmouse() == this || Fl::pushed() == this) {
        HandleFrameEvent(hwnd, event, Fl::event_x() - x(), Fl::event_y() - y(), InDialog(TopOf(w)));
      }
      return 1;
    }
    if (Fl_Group::handle(event)) return 1;
    if (dialog_ && event != FL_PUSH) return 0;
    if (!w) return 0;
    if (w->kind == WindowKind::ListBox) return HandleOwnerDrawList(event);
    return HandleFrameEvent(hwnd, event, Fl::event_x() - x(), Fl::event_y() - y(),
                            InDialog(TopOf(w)));
  }

 private:
  int HandleOwnerDrawList(int event) {
    Window* w = Find(hwnd);
    if (event != FL_PUSH || !w) return event == FL_FOCUS || event == FL_UNFOCUS;
    double sy = InDialog(TopOf(w)) ? DialogScaleY() : 1.0;
    int row = static_cast<int>((Fl::event_y() - y()) / sy) / std::max(1, w->itemHeight) + w->topIndex;
    if (Fl::event_clicks()) UserDoubleClickItem(hwnd, row);
    else UserSelectItem(hwnd, row);
    return 1;
  }
  bool dialog_;
};

// ---- controls ----

template <class Base>
class Focusing : public Base, public Mirrored {
 public:
  Focusing(Hwnd h) : Base(0, 0, 1, 1), Mirrored(h) {}
  Fl_Widget* Widget() override { return this; }
  int handle(int event) override {
    if (event == FL_FOCUS && GetFocus() != hwnd) SetFocus(hwnd);
    return Base::handle(event);
  }
};

class StaticWidget : public Focusing<Fl_Box> {
 public:
  using Focusing::Focusing;
  void Update(Window& w) override {
    UpdateCommon(this, w);
    set_flag(SHORTCUT_LABEL);  // '&' underlines the next letter
    if (w.kind == WindowKind::GroupBox) {
      box(FL_NO_BOX);
      align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
    } else {
      uint32_t a = w.style & 0x3;
      Fl_Align horizontal = a == SS_CENTER ? FL_ALIGN_CENTER : a == SS_RIGHT ? FL_ALIGN_RIGHT : FL_ALIGN_LEFT;
      align(horizontal | FL_ALIGN_TOP | FL_ALIGN_INSIDE | FL_ALIGN_WRAP | FL_ALIGN_CLIP);
      box((w.style & SS_SUNKEN) ? FL_THIN_DOWN_BOX : FL_NO_BOX);
    }
    group_ = w.kind == WindowKind::GroupBox;
    SetLabel(this, w.text);
    if (!group_) {
      // The colours the parent asks for, else the dialog's own.
      const Hwnd self = hwnd;
      const LResult colours = ControlColours(self);
      if (!Find(self)) return;
      labelcolor(colours ? ToFlColour(ControlTextColour(colours)) : FL_FOREGROUND_COLOR);
      if (colours) {
        box(FL_FLAT_BOX);
        color(ToFlColour(ControlBackColour(colours)));
      }
      redraw();
    }
  }
  void draw() override {
    if (!group_) {
      Fl_Box::draw();
      return;
    }
    // A frame with its caption on the top line.
    int half = labelsize() / 2;
    fl_draw_box(FL_ENGRAVED_FRAME, x(), y() + half, w(), h() - half, FL_BLACK);
    fl_font(labelfont(), labelsize());
    int width = static_cast<int>(fl_width(label() ? label() : "")) + 6;
    fl_color(ToFlColour(kButtonFaceColour));
    fl_rectf(x() + 6, y(), width, labelsize() + 2);
    draw_label(x() + 8, y(), width, labelsize() + 2, FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
  }
  // A static with SS_NOTIFY takes the mouse: its messages (to the capture's holder
  // while one holds it) and STN_CLICKED to the parent on a press.
  int handle(int event) override {
    Window* w = Find(hwnd);
    if (!w || !(w->style & SS_NOTIFY)) return Fl_Box::handle(event);
    const bool scaled = InDialog(TopOf(w));
    const Point at{static_cast<int>(std::floor((Fl::event_x() - x()) / (scaled ? DialogScaleX() : 1.0))),
                   static_cast<int>(std::floor((Fl::event_y() - y()) / (scaled ? DialogScaleY() : 1.0)))};
    switch (event) {
      case FL_PUSH:
        if (Fl::event_button() != FL_LEFT_MOUSE) return 1;
        UserMouse(hwnd, Fl::event_clicks() ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, at, MouseKeys());
        UserClick(hwnd);
        return 1;
      case FL_RELEASE:
        if (Fl::event_button() == FL_LEFT_MOUSE) UserMouse(hwnd, WM_LBUTTONUP, at, MouseKeys());
        return 1;
      case FL_ENTER:
      case FL_LEAVE:
        return 1;
      case FL_MOVE:
      case FL_DRAG:
        UserMouse(hwnd, WM_MOUSEMOVE, at, MouseKeys());
        return 1;
      default:
        return Fl_Box::handle(event);
    }
  }

 private:
  bool group_ = false;
};

// An edit control. The layer holds the text and the selection; the widget shows them,
// and what the operator does in it (typing, caret moves) goes back to the layer as the
// stretch that changed, so the layer's limit, number and case rules apply as to typing.
template <class Base>
class EditWidget : public Focusing<Base> {
 public:
  explicit EditWidget(Hwnd h) : Focusing<Base>(h) {
    this->when(FL_WHEN_CHANGED);
    this->callback([](Fl_Widget* widget, void*) { static_cast<EditWidget*>(widget)->TakeTyping(); });
  }

  void Update(Window& w) override {
    UpdateCommon(this, w);
    this->textsize(kDialogFontSize);
    this->readonly((w.style & ES_READONLY) != 0);
    {
      // The colours the parent asks for, else the field's own.
      const Hwnd self = this->hwnd;
      const LResult colours = ControlColours(self);
      if (!Find(self)) return;
      this->textcolor(colours ? ToFlColour(ControlTextColour(colours)) : FL_FOREGROUND_COLOR);
      this->color(colours ? ToFlColour(ControlBackColour(colours)) : FL_BACKGROUND2_COLOR);
    }
    const bool multiLine = (w.style & ES_MULTILINE) != 0;
    const std::string text = EditTextToScreen(w.text, multiLine);
    const bool newText = text != this->value();
    if (newText) this->value(text.c_str());
    if (newText || w.selStart != shownStart_ || w.selEnd != shownEnd_) {
      this->position(EditOffsetToScreen(w.text, w.selEnd, multiLine),
                     EditOffsetToScreen(w.text, w.selStart, multiLine));
      shownStart_ = w.selStart;
      shownEnd_ = w.selEnd;
    }
  }

  int handle(int event) override {
    if (event == FL_KEYBOARD && (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter)) {
      if (int handled = HandleEnter(); handled >= 0) return handled;
    }
    const int handled = Focusing<Base>::handle(event);
    switch (event) {
      case FL_KEYBOARD:
      case FL_PUSH:
      case FL_DRAG:
      case FL_RELEASE:
      case FL_FOCUS:
        TakeCaret();
        break;
      default:
        break;
    }
    return handled;
  }

 private:
  // A multi-line control in a dialog leaves Enter to the default button unless it wants
  // returns; Ctrl+Enter breaks the line there. -1: the widget's own handling.
  int HandleEnter() {
    Window* w = Find(this->hwnd);
    if (!w || !(w->style & ES_MULTILINE) || (w->style & ES_READONLY)) return -1;
    const bool control = Fl::event_state(FL_CTRL) != 0;
    if (!control && (w->style & ES_WANTRETURN)) return -1;
    if (!control && InDialog(TopOf(w))) return 0;
    this->replace(this->position(), this->mark(), "\n", 1);
    return 1;
  }

  // The operator changed the text: the layer takes the changed stretch as typed over
  // the same stretch of its own text.
  void TakeTyping() {
    Window* w = Find(this->hwnd);
    if (!w) return;
    const bool multiLine = (w->style & ES_MULTILINE) != 0;
    const std::string typed = EditTextFromScreen(this->value(), multiLine);
    const std::string before = w->text;
    size_t head = 0;
    while (head < before.size() && head < typed.size() && before[head] == typed[head]) ++head;
    size_t tail = 0;
    while (tail < before.size() - head && tail < typed.size() - head &&
           before[before.size() - 1 - tail] == typed[typed.size() - 1 - tail]) {
      ++tail;
    }
    // A line break goes or comes whole.
    if (multiLine && head > 0 && before[head - 1] == '\r') --head;
    EditSetSel(this->hwnd, static_cast<int>(head), static_cast<int>(before.size() - tail));
    UserType(this->hwnd, std::string_view(typed).substr(head, typed.size() - head - tail));
    TakeCaret();
  }

  // The caret and selection the operator made, in the layer's offsets, while the widget
  // shows the layer's text; otherwise the next update puts the layer's text back.
  void TakeCaret() {
    Window* w = Find(this->hwnd);
    if (!w) return;
    const bool multiLine = (w->style & ES_MULTILINE) != 0;
    if (EditTextToScreen(w->text, multiLine) != this->value()) return;
    const int caret = EditOffsetFromScreen(w->text, this->position(), multiLine);
    const int anchor = EditOffsetFromScreen(w->text, this->mark(), multiLine);
    const int start = std::min(caret, anchor), end = std::max(caret, anchor);
    if (start == w->selStart && end == w->selEnd) return;
    shownStart_ = start;
    shownEnd_ = end;
    EditSetSel(this->hwnd, start, end);
  }

  int shownStart_ = -1;
  int shownEnd_ = -1;
};

class ButtonWidget : public Fl_Button, public Mirrored {
 public:
  ButtonWidget(Hwnd h, WindowKind kind) : Fl_Button(0, 0, 1, 1), Mirrored(h), kind_(kind) {
    callback([](Fl_Widget* widget, void*) { UserClick(static_cast<ButtonWidget*>(widget)->hwnd); });
  }
  Fl_Widget* Widget() override { return this; }
  void Update(Window& w) override {
    UpdateCommon(this, w);
    SetLabel(this, w.text);
    bool check = kind_ != WindowKind::PushButton && kind_ != WindowKind::DefPushButton;
    if (check) value(w.check == BST_CHECKED ? 1 : 0);
  }
  void draw() override {
    switch (kind_) {
      case WindowKind::PushButton:
        Fl_Button::draw();
        break;
      case WindowKind::DefPushButton:
        // The default button wears a dark rim, as on the system it came from.
        Fl_Button::draw();
        fl_color(FL_BLACK);
        fl_rect(x(), y(), w(), h());
        break;
      default: {
        // Check boxes and radio buttons: a mark and the text beside it.
        bool radio = kind_ == WindowKind::RadioButton || kind_ == WindowKind::AutoRadioButton;
        int d = std::min(13, h());
        int top = y() + (h() - d) / 2;
        fl_color(ToFlColour(kButtonFaceColour));
        fl_rectf(x(), y(), w(), h());
        if (radio) {
          fl_color(FL_WHITE);
          fl_pie(x(), top, d, d, 0, 360);
          fl_color(FL_DARK3);
          fl_arc(x(), top, d, d, 0, 360);
          if (value()) {
            fl_color(FL_BLACK);
            fl_pie(x() + 3, top + 3, d - 6, d - 6, 0, 360);
          }
        } else {
          fl_draw_box(FL_DOWN_BOX, x(), top, d, d, FL_WHITE);
          if (value()) {
            fl_color(FL_BLACK);
            fl_line(x() + 3, top + d / 2, x() + d / 2 - 1, top + d - 4, x() + d - 3, top + 3);
          }
        }
        // A box made two lines tall is meant for a text that breaks over them.
        fl_font(labelfont(), labelsize());
        Fl_Align wrap = h() >= 2 * fl_height() ? FL_ALIGN_WRAP : 0;
        draw_label(x() + d + 4, y(), w() - d - 4, h(), FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP | wrap);
        if (Fl::focus() == this) draw_focus(FL_NO_BOX, x() + d + 2, y(), w() - d - 2, h());
      }
    }
  }
  int handle(int event) override {
    if (event == FL_FOCUS && GetFocus() != hwnd) SetFocus(hwnd);
    return Fl_Button::handle(event);
  }

 private:
  WindowKind kind_;
};

// List boxes with texts: the layer's items, selection and top row.
template <class Base>
class ListWidget : public Focusing<Base> {
 public:
  explicit ListWidget(Hwnd h) : Focusing<Base>(h) {
    // No format codes: the texts are the program's own. Not 0 either: FLTK's width
    // measure then takes the terminating NUL for a code and reads past the text.
    this->format_char('\x01');
    this->column_char('\t');
    this->callback([](Fl_Widget* widget, void*) {
      auto* self = static_cast<ListWidget*>(widget);
      int line = self->value() - 1;
      if (line < 0) return;
      Window* w = Find(self->hwnd);
      bool multiple = w && (w->style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL));
      if (Fl::event_clicks()) UserDoubleClickItem(self->hwnd, line);
      else if (multiple) UserToggleItem(self->hwnd, line);
      else UserSelectItem(self->hwnd, line);
    });
  }
  // A list box that wants its keys hands them to the layer, which asks its parent
  // (WM_VKEYTOITEM) and moves the selection; Enter, Esc and Tab stay the dialog's.
  int handle(int event) override {
    if (event == FL_KEYBOARD) {
      Window* w = Find(this->hwnd);
      const int key = Fl::event_key();
      const bool dialogKey = key == FL_Enter || key == FL_KP_Enter || key == FL_Escape || key == FL_Tab;
      if (w && (w->style & LBS_WANTKEYBOARDINPUT) && !dialogKey) {
        if (uint32_t vk = KeysymToVirtualKey(static_cast<unsigned long>(key))) {
          UserPressKey(vk, EventModifiers());
          return 1;
        }
      }
    }
    return Focusing<Base>::handle(event);
  }

  void Update(Window& w) override {
    UpdateCommon(this, w);
    this->textsize(kDialogFontSize);
    std::vector<std::string> texts;
    texts.reserve(w.items.size());
    for (auto& item : w.items) texts.push_back(item.text);
    widths_.clear();
    if (w.style & LBS_USETABSTOPS) {
      int previous = 0;
      double unit = 6.0 / 4.0 * DialogScaleX();
      for (int stop : w.tabStops.empty() ? std::vector<int>{32} : w.tabStops) {
        int at = static_cast<int>(stop * unit);
        widths_.push_back(std::max(1, at - previous));
        previous = at;
      }
      widths_.push_back(0);
      this->column_widths(widths_.data());
    } else {
      this->column_widths(kNoColumns);
    }
    if (texts != texts_) {
      texts_ = texts;
      this->clear();
      for (auto& t : texts_) this->add(Utf8(t).c_str());
    }
    for (size_t i = 0; i < w.items.size(); ++i) {
      bool selected = w.items[i].selected || static_cast<int>(i) == w.curSel;
      if (this->selected(static_cast<int>(i) + 1) != selected) this->select(static_cast<int>(i) + 1, selected);
    }
    if (w.topIndex != top_) {
      top_ = w.topIndex;
      if (top_ >= 0 && top_ < this->size()) {
        this->topline(top_ + 1);
        placeTop_ = true;
      }
    }
  }

  void draw() override {
    Base::draw();
    // The browser shows or hides its scroll bars only while drawing, and the last rows'
    // place depends on them: a horizontal bar that came with a wide line covers the
    // bottom row. The row the program scrolled to is placed again under the bars as
    // they now are, so the newest line of a list scrolled to its end stays in sight.
    if (!placeTop_) return;
    placeTop_ = false;
    const int position = this->position();
    if (top_ >= 0 && top_ < this->size()) this->topline(top_ + 1);
    if (this->position() != position) Base::draw();
  }

 private:
  static constexpr int kNoColumns[1] = {0};
  std::vector<std::string> texts_;
  std::vector<int> widths_;
  int top_ = 0;
  bool placeTop_ = false;  // the program's top row waits for the bars of the next drawing
};

// A combo's height in a template includes its drop-down list; the box is one line.
void PlaceCombo(Fl_Widget* widget, Window& w) {
  Box b = PlaceChild(w);
  b.h = std::min(b.h, kDialogFontSize + 12);
  UpdateCommon(widget, w);
  Reposition(widget, b);
}

// A combo box's items as a menu; plain ones, as add() would read '/', '&' and '_'.
class ComboItems {
 public:
  // True when the items changed and the menu must be set again.
  bool Refresh(const Window& w) {
    std::vector<std::string> texts;
    texts.reserve(w.items.size());
    for (auto& item : w.items) texts.push_back(item.text);
    if (texts == texts_) return false;
    texts_ = std::move(texts);
    items_.clear();
    labels_.clear();
    for (auto& t : texts_) {
      labels_.push_back(Utf8(t));
      Fl_Menu_Item item{};
      item.text = labels_.back().c_str();
      items_.push_back(item);
    }
    items_.push_back(Fl_Menu_Item{});
    return true;
  }
  const Fl_Menu_Item* Items() const { return items_.data(); }

 private:
  std::vector<std::string> texts_;
  std::vector<Fl_Menu_Item> items_;
  std::deque<std::string> labels_;
};

class ChoiceWidget : public Focusing<Fl_Choice> {
 public:
  explicit ChoiceWidget(Hwnd h) : Focusing(h) {
    callback([](Fl_Widget* widget, void*) {
      auto* self = static_cast<ChoiceWidget*>(widget);
      UserSelectItem(self->hwnd, self->value());
    });
  }
  void Update(Window& w) override {
    PlaceCombo(this, w);
    textsize(kDialogFontSize);
    if (items_.Refresh(w)) menu(items_.Items());
    if (value() != w.curSel) value(w.curSel);
  }

 private:
  ComboItems items_;
};

class InputChoiceWidget : public Fl_Input_Choice, public Mirrored {
 public:
  explicit InputChoiceWidget(Hwnd h) : Fl_Input_Choice(0, 0, 1, 1), Mirrored(h) {
    when(FL_WHEN_CHANGED);
    callback([](Fl_Widget* widget, void*) {
      auto* self = static_cast<InputChoiceWidget*>(widget);
      Window* w = Find(self->hwnd);
      if (!w) return;
      if (self->menubutton()->changed()) {
        self->menubutton()->clear_changed();
        UserSelectItem(self->hwnd, self->menubutton()->value());
        return;
      }
      // Typing in the edit part of a combo.
      w->text = Cp1252(self->value());
      detail::NotifyParent(*w, CBN_EDITCHANGE);
    });
  }
  Fl_Widget* Widget() override { return this; }
  void Update(Window& w) override {
    PlaceCombo(this, w);
    if (items_.Refresh(w)) menubutton()->menu(items_.Items());
    std::string text = Utf8(w.text);
    if (text != value()) value(text.c_str());
  }

 private:
  ComboItems items_;
};

class UpDownWidget : public Fl_Group, public Mirrored {
 public:
  explicit UpDownWidget(Hwnd h) : Fl_Group(0, 0, 1, 1), Mirrored(h) {
    up_ = new Fl_Repeat_Button(0, 0, 1, 1, "@-18>");
    down_ = new Fl_Repeat_Button(0, 0, 1, 1, "@-12>");
    end();
    up_->callback([](Fl_Widget* b, void*) { UserSpin(static_cast<UpDownWidget*>(b->parent())->hwnd, 1); });
    down_->callback([](Fl_Widget* b, void*) { UserSpin(static_cast<UpDownWidget*>(b->parent())->hwnd, -1); });
  }
  Fl_Widget* Widget() override { return this; }
  void Update(Window& w) override {
    UpdateCommon(this, w);
    int half = h() / 2;
    up_->resize(x(), y(), w_(), half);
    down_->resize(x(), y() + half, w_(), h() - half);
  }

 private:
  int w_() const { return Fl_Group::w(); }
  Fl_Repeat_Button* up_;
  Fl_Repeat_Button* down_;
};

class ProgressWidget : public Fl_Progress, public Mirrored {
 public:
  explicit ProgressWidget(Hwnd h) : Fl_Progress(0, 0, 1, 1), Mirrored(h) {
    selection_color(fl_rgb_color(6, 176, 37));
  }
  Fl_Widget* Widget() override { return this; }
  void Update(Window& w) override {
    UpdateCommon(this, w);
    minimum(static_cast<float>(std::min(w.low, w.high)));
    maximum(static_cast<float>(std::max(w.low, w.high)));
    value(static_cast<float>(w.pos));
  }
};

// A report list: a row of column headings over the rows.
class ListViewWidget : public Fl_Group, public Mirrored {
 public:
  explicit ListViewWidget(Hwnd h) : Fl_Group(0, 0, 1, 1), Mirrored(h) {
    header_ = new Fl_Group(0, 0, 1, 1);
    header_->end();
    // The headings are placed by hand: a resize must not stretch them.
    header_->resizable(nullptr);
    rows_ = new Fl_Multi_Browser(0, 0, 1, 1);
    // Row texts are the program's own: an '@' is a letter, not a format code (one at the
    // end of a row made FLTK read past it). Not 0: see the list box.
    rows_->format_char('\x01');
    rows_->column_char('\t');
    rows_->callback([](Fl_Widget* b, void*) {
      auto* self = static_cast<ListViewWidget*>(b->parent());
      int line = self->rows_->value() - 1;
      if (line < 0) return;
      if (Fl::event_button() == FL_RIGHT_MOUSE) UserRightClickRow(self->hwnd, line);
      else if (Fl::event_clicks()) UserDoubleClickRow(self->hwnd, line);
      else UserClickRow(self->hwnd, line, 0, EventModifiers());
    });
    end();
  }
  Fl_Widget* Widget() override { return this; }
  void Update(Window& w) override {
    UpdateCommon(this, w);
    int headerHeight = kDialogFontSize + 10;
    header_->resize(x(), y(), Fl_Group::w(), headerHeight);
    rows_->resize(x(), y() + headerHeight, Fl_Group::w(), Fl_Group::h() - headerHeight);
    rows_->textsize(kDialogFontSize);
    auto& columns = w.listView->columns;
    std::string signature;
    for (auto& c : columns) signature += c.heading + '\t' + std::to_string(c.width) + '\n';
    if (signature != headerSignature_) {
      headerSignature_ = signature;
      header_->clear();
      widths_.clear();
      int at = x();
      for (size_t i = 0; i < columns.size(); ++i) {
        auto* b = new Fl_Button(at, y(), std::max(1, columns[i].width), headerHeight);
        b->copy_label(FitHeading(columns[i].heading, columns[i].width - 6).c_str());
        b->labelsize(kDialogFontSize);
        b->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
        b->user_data(reinterpret_cast<void*>(i));
        b->callback([](Fl_Widget* button, void* column) {
          auto* self = static_cast<ListViewWidget*>(button->parent()->parent());
          UserClickColumn(self->hwnd, static_cast<int>(reinterpret_cast<intptr_t>(column)));
        });
        header_->add(b);
        widths_.push_back(std::max(1, columns[i].width));
        at += columns[i].width;
      }
      widths_.push_back(0);
      rows_->column_widths(widths_.data());
    }
    // The rows as the layer has them; call-back texts are asked from the parent.
    std::vector<std::string> lines;
    Hwnd self = hwnd;
    int count = ListViewGetItemCount(self);
    for (int r = 0; r < count; ++r) {
      std::string line;
      Window* again = Find(self);
      if (!again) return;
      Colour colour = again->listView->rows[r].drawnColour;
      for (size_t c = 0; c < columns.size(); ++c) {
        if (c) line += '\t';
        if (colour != kDefaultColour && colour != kWindowColour) {
          line += "\x01" "B" + std::to_string(static_cast<unsigned>(ToFlColour(colour)));
        }
        // The format codes start with the list's own format character: "@" is a letter.
        line += "\x01.";
        line += Utf8(ListViewGetItemText(self, r, again->listView->columns[c].subItem));
      }
      lines.push_back(std::move(line));
    }
    if (lines != lines_) {
      lines_ = std::move(lines);
      rows_->clear();
      for (auto& l : lines_) rows_->add(l.c_str());
    }
    Window* again = Find(self);
    if (!again) return;
    for (int r = 0; r < count && r < rows_->size(); ++r) {
      bool selected = (again->listView->rows[r].state & LVIS_SELECTED) != 0;
      if (rows_->selected(r + 1) != selected) rows_->select(r + 1, selected);
    }
    redraw();
  }

 private:
  Fl_Group* header_;
  Fl_Multi_Browser* rows_;
  std::string headerSignature_;
  std::vector<int> widths_;
  std::vector<std::string> lines_;
};

class StatusBarWidget : public Fl_Widget, public Mirrored {
 public:
  explicit StatusBarWidget(Hwnd h) : Fl_Widget(0, 0, 1, 1), Mirrored(h) {}
  Fl_Widget* Widget() override { return this; }
  void Update(Window& w) override {
    UpdateCommon(this, w);
    redraw();
  }
  void draw() override {
    Window* w = Find(hwnd);
    if (!w) return;
    Colour back = w->bkColour == kDefaultColour ? kButtonFaceColour : w->bkColour;
    fl_color(ToFlColour(back));
    fl_rectf(x(), y(), Fl_Widget::w(), Fl_Widget::h());
    for (size_t i = 0; i < w->parts.size(); ++i) {
      Rect r = StatusBarGetRect(hwnd, static_cast<int>(i));
      int px = x() + r.left, py = y() + r.top, pw = r.Width(), ph = r.Height();
      if (pw <= 0) continue;
      if (!(w->parts[i].style & SBT_NOBORDERS)) {
        fl_draw_box((w->parts[i].style & SBT_POPOUT) ? FL_THIN_UP_FRAME : FL_THIN_DOWN_FRAME, px, py,
                    pw, ph, FL_BLACK);
      }
      // The part widths are the program's own, made for the system's small status font:
      // a text that does not fit is drawn smaller rather than cut.
      std::string text = Utf8(w->parts[i].text);
      int size = kDialogFontSize - 1;
      fl_font(FL_HELVETICA, size);
      while (size > 8 && fl_width(text.c_str()) > pw - 6) fl_font(FL_HELVETICA, --size);
      fl_color(FL_BLACK);
      fl_push_clip(px + 2, py, pw - 4, ph);
      fl_draw(text.c_str(), px + 3, py, pw - 6, ph, FL_ALIGN_LEFT, nullptr, 0);
      fl_pop_clip();
    }
  }
};

// The width of a toolbar button of the system, images and border included.
constexpr int kToolbarButtonWidth = 23;

// A button of the bar that shows its image from the bar's image list.
class ToolbarImageButton : public Fl_Button {
 public:
  ToolbarImageButton(int x, int y, int w, int h, Surface image)
      : Fl_Button(x, y, w, h), image_(std::move(image)) {}
  void draw() override {
    draw_box(value() ? down_box() : box(), color());
    const int dx = value() ? 1 : 0;
    ReplaySurface(image_, x() + (w() - kToolbarImageSize) / 2 + dx, y() + (h() - kToolbarImageSize) / 2 + dx);
    if (!active_r()) {
      // Greyed as the system greys a disabled button's image: every other pixel veiled.
      fl_color(ToFlColour(kButtonFaceColour));
      for (int py = 0; py < kToolbarImageSize; ++py)
        for (int px = py % 2; px < kToolbarImageSize; px += 2)
          fl_point(x() + (w() - kToolbarImageSize) / 2 + px, y() + (h() - kToolbarImageSize) / 2 + py);
    }
    if (Fl::focus() == this) draw_focus();
  }

 private:
  Surface image_;
};

class ToolbarWidget : public Fl_Group, public Mirrored {
 public:
  explicit ToolbarWidget(Hwnd h) : Fl_Group(0, 0, 1, 1), Mirrored(h) {
    end();
    resizable(nullptr);
    box(FL_FLAT_BOX);
    color(ToFlColour(kButtonFaceColour));
  }
  Fl_Widget* Widget() override { return this; }
  void Update(Window& w) override {
    UpdateCommon(this, w);
    if (w.toolbarImages.size() != shownImages_ || w.buttons.size() != shown_.size() ||
        !std::equal(w.buttons.begin(), w.buttons.end(), shown_.begin(),
                    [](const ToolbarButton& a, const ToolbarButton& b) {
                      return a.image == b.image && a.command == b.command;
                    })) {
      shown_ = w.buttons;
      shownImages_ = w.toolbarImages.size();
      clear();
      int at = x() + 2;
      for (size_t i = 0; i < shown_.size(); ++i) {
        if (shown_[i].image < 0) {
          at += 8;
          continue;
        }
        // At the system's button width, so whatever the program draws beside the buttons
        // (the device lamps) stays clear of them. A button without an image in the list
        // shows the first letters of its tooltip.
        std::string tip = UserHoverToolbarButton(hwnd, static_cast<int>(i));
        const auto image = static_cast<size_t>(shown_[i].image);
        Fl_Button* b = nullptr;
        if (image < w.toolbarImages.size()) {
          b = new ToolbarImageButton(at, y() + 2, kToolbarButtonWidth, Fl_Group::h() - 4, w.toolbarImages[image]);
        } else {
          std::string word = tip.substr(0, tip.find(' '));
          if (word.size() > 3) word.resize(3);
          b = new Fl_Button(at, y() + 2, kToolbarButtonWidth, Fl_Group::h() - 4);
          b->copy_label(LabelUtf8(word.empty() ? std::to_string(shown_[i].image) : word).c_str());
        }
        b->copy_tooltip(Utf8(tip).c_str());
        b->labelsize(kDialogFontSize - 4);
        b->box(FL_THIN_UP_BOX);
        b->user_data(reinterpret_cast<void*>(i));
        b->callback([](Fl_Widget* button, void* index) {
          auto* self = static_cast<ToolbarWidget*>(button->parent());
          UserPressToolbarButton(self->hwnd, static_cast<int>(reinterpret_cast<intptr_t>(index)));
        });
        add(b);
        at += b->w() + 2;
      }
    }
    for (int i = 0; i < children(); ++i) {
      auto index = reinterpret_cast<intptr_t>(child(i)->user_data());
      bool enabled = index < static_cast<intptr_t>(w.buttons.size()) && w.buttons[index].enabled;
      if (enabled) child(i)->activate();
      else child(i)->deactivate();
    }
    redraw();
  }
  // The buttons, then what the program drew on the bar (the device lamps).
  void draw() override {
    Fl_Group::draw();
    if (Window* w = Find(hwnd)) ReplaySurface(w->surface, x(), y(), 1, 1);
  }

 private:
  std::vector<ToolbarButton> shown_;
  size_t shownImages_ = 0;
};

// ---- top-level windows ----

class MenuBarWidget : public Fl_Menu_Bar {
 public:
  MenuBarWidget(Hwnd h, int width) : Fl_Menu_Bar(0, 0, width, kMenuHeight), hwnd_(h) {
    textsize(kDialogFontSize);
    callback([](Fl_Widget* widget, void*) {
      auto* self = static_cast<MenuBarWidget*>(widget);
      const Fl_Menu_Item* item = self->mvalue();
      if (item) UserChooseMenuItem(self->hwnd_, static_cast<int>(item->argument()));
    });
    Rebuild();
  }
  // Checks and grays change without telling anyone: the items are read again each
  // time the menu opens.
  void Rebuild() {
    Hmenu menu = GetMenu(hwnd_);
    items_.clear();
    labels_.clear();
    if (menu) BuildMenuItems(menu, &items_, &labels_);
    if (items_.empty()) items_.push_back(Fl_Menu_Item{});
    this->menu(items_.data());
  }
  int handle(int event) override {
    if (event != FL_PUSH && event != FL_SHORTCUT) return Fl_Menu_Bar::handle(event);
    Rebuild();
    // Either may drop a menu down and run its loop until it closes.
    MenuLoopScope menuDown;
    return Fl_Menu_Bar::handle(event);
  }
  // Alt and the letter marked with '&' in a menu's title opens that menu; FLTK walks it
  // with the arrows and Enter. True when a menu had the letter.
  bool OpenByAlt() {
    Rebuild();
    // FLTK matches a menu's letter only in the case it is written ("&Tulokset" wants a
    // capital T): the letter is found here without regard to case.
    std::string typed = Cp1252(Fl::event_text());
    if (typed.size() != 1) return false;
    const char key = static_cast<char>(Cp1252ToLower(static_cast<unsigned char>(typed[0])));
    const Fl_Menu_Item* title = nullptr;
    for (const Fl_Menu_Item* m = menu(); m && m->text && !title; m = m->next()) {
      std::string text = Cp1252(m->text);
      size_t amp = text.find('&');
      while (amp != std::string::npos && amp + 1 < text.size() && text[amp + 1] == '&') amp = text.find('&', amp + 2);
      if (amp == std::string::npos || amp + 1 >= text.size()) continue;
      if (Cp1252ToLower(static_cast<unsigned char>(text[amp + 1])) == static_cast<unsigned char>(key) &&
          m->active() && m->submenu()) {
        title = m;
      }
    }
    if (!title) return false;
    const Fl_Menu_Item* chosen = nullptr;
    {
      MenuLoopScope menuDown;
      chosen = menu()->pulldown(x(), y(), w(), h(), title, this, nullptr, 1);
    }
    picked(chosen);
    return true;
  }

 private:
  Hwnd hwnd_;
  std::vector<Fl_Menu_Item> items_;
  std::deque<std::string> labels_;
};

std::vector<std::string> SheetTitles(const Window& w) {
  std::vector<std::string> titles;
  for (auto& page : w.sheet->header.pages) {
    std::string title = page.title;
    if (title.empty() && page.dialogTemplate) title = page.dialogTemplate->caption;
    titles.push_back(title);
  }
  return titles;
}

// One tab of a sheet's strip: the current one stands a little higher and opens into
// its page; the others sit behind it.
class SheetTab : public Fl_Button {
 public:
  SheetTab(int x, int y, int w, int h) : Fl_Button(x, y, w, h) {
    labelsize(kDialogFontSize);
    box(FL_NO_BOX);
    visible_focus(0);
  }
  void draw() override {
    // The tabs behind sit lower and darker; the current one is the page's colour and
    // has no edge below, so it opens into the page.
    int top = current ? y() : y() + 2;
    int bottom = y() + h();
    fl_color(current ? ToFlColour(kButtonFaceColour) : fl_darker(ToFlColour(kButtonFaceColour)));
    fl_rectf(x(), top, w(), bottom - top);
    fl_color(FL_WHITE);
    fl_yxline(x(), bottom - 1, top + 2);
    fl_xyline(x() + 2, top, x() + w() - 3);
    fl_line(x(), top + 2, x() + 2, top);
    fl_color(FL_DARK3);
    fl_yxline(x() + w() - 1, top + 2, bottom - 1);
    fl_line(x() + w() - 3, top, x() + w() - 1, top + 2);
    if (!current) {
      fl_color(FL_WHITE);
      fl_xyline(x(), bottom - 1, x() + w() - 1);
    }
    labelfont(current ? FL_HELVETICA_BOLD : FL_HELVETICA);
    draw_label(x(), top, w(), bottom - top, FL_ALIGN_CENTER);
  }
  bool current = false;
};

class TopWindow : public Fl_Double_Window, public Mirrored {
 public:
  TopWindow(Hwnd h, WindowKind kind) : Fl_Double_Window(1, 1), Mirrored(h), kind_(kind) {
    end();
    resizable(nullptr);
    color(kind == WindowKind::Frame ? FL_WHITE : ToFlColour(kButtonFaceColour));
    callback([](Fl_Widget* widget, void*) {
      auto* self = static_cast<TopWindow*>(widget);
      if (self->kind_ == WindowKind::PropertySheet) PropSheetPressButton(self->hwnd, PSBTN_CANCEL);
      else SendMessage(self->hwnd, WM_CLOSE, 0, 0);
    });
    if (kind == WindowKind::PropertySheet) BuildSheetControls();
  }
  Fl_Widget* Widget() override { return this; }
  Fl_Group* Container() override { return this; }
  MenuBarWidget* MenuBar() { return menuBar_; }
  Fl_Widget* SheetTabWidget(int page) {
    return tabs_ && page >= 0 && page < tabs_->children() ? tabs_->child(page) : nullptr;
  }

  void Update(Window& w) override {
    Syncing() = true;
    bool scaled = kind_ != WindowKind::Frame;
    int width = ScaleX(w.rect.Width(), scaled);
    int height = ScaleY(w.rect.Height(), scaled) + ClientTop(w);
    if (kind_ == WindowKind::PropertySheet) SheetSize(w, &width, &height);
    const int bar = ScrollBarWidth(w);
    width += bar;
    int left = w.rect.left;
    // A sheet grown wider than its pages stays on the screen.
    if (kind_ == WindowKind::PropertySheet && left + width > Fl::w()) left = std::max(0, Fl::w() - width);
    if (x() != left || y() != w.rect.top || Fl_Double_Window::w() != width || Fl_Double_Window::h() != height) {
      resize(left, w.rect.top, std::max(1, width), std::max(1, height));
    }
    std::string title = Utf8(w.text);
    if (!label() || title != label()) copy_label(title.c_str());
    if (w.menu && !menuBar_) {
      begin();
      menuBar_ = new MenuBarWidget(hwnd, width);
      end();
    } else if (!w.menu && menuBar_) {
      Fl::delete_widget(menuBar_);
      menuBar_ = nullptr;
    }
    if (menuBar_) {
      menuBar_->resize(0, 0, width, kMenuHeight);
      menuBar_->Rebuild();
    }
    if (kind_ == WindowKind::PropertySheet) UpdateSheet(w);
    UpdateScrollBar(w, width - bar, height);
    if (w.enabled && !active()) activate();
    if (!w.enabled && active()) deactivate();
    if (w.visible && !shown()) {
      // A modal dialog or sheet stands over its owner and has the keyboard.
      if ((w.dialog && w.dialog->modal) || kind_ == WindowKind::PropertySheet) {
        ShowModal(this, w.owner ? MirrorTopWindow(w.owner) : nullptr, nullptr);
      } else {
        show();
      }
    } else if (!w.visible && shown()) {
      hide();
    }
    redraw();
    Syncing() = false;
  }

  void draw() override {
    // Only a child changed: painting the background would wipe out the others.
    if (!(damage() & ~FL_DAMAGE_CHILD)) {
      draw_children();
      return;
    }
    fl_color(color());
    fl_rectf(0, 0, Fl_Double_Window::w(), Fl_Double_Window::h());
    if (kind_ == WindowKind::PropertySheet) {
      // The edge the tabs stand on; the current one opens through it.
      fl_color(FL_WHITE);
      fl_xyline(2, kTabHeight - 1, Fl_Double_Window::w() - 3);
    }
    // A sheet paints nothing of its own: its pages and tabs are its children (what the
    // layer holds for it, its caption, would show at the page's corner).
    Window* w = kind_ == WindowKind::PropertySheet ? nullptr : Find(hwnd);
    if (w) {
      bool scaled = kind_ != WindowKind::Frame;
      ReplaySurface(w->surface, 0, ClientTop(*w), scaled ? DialogScaleX() : 1, scaled ? DialogScaleY() : 1);
    }
    draw_children();
  }

  void hide() override {
    ModalHiding(this);
    Fl_Double_Window::hide();
    ModalHidden(this);
  }

  void resize(int X, int Y, int W, int H) override {
    Fl_Double_Window::resize(X, Y, W, H);
    if (Syncing() || kind_ != WindowKind::Frame) return;
    // The operator moved or sized the window: the layer hears WM_MOVE / WM_SIZE.
    Window* w = Find(hwnd);
    if (!w) return;
    int top = ClientTop(*w);
    Rect r{X, Y, X + W - ScrollBarWidth(*w), Y + H - top};
    if (!(r == w->rect)) MoveWindow(hwnd, r);
  }

  int handle(int event) override {
    Window* w = Find(hwnd);
    if (!w) return Fl_Double_Window::handle(event);
    // Under a box or a modal dialog the window takes no input until that closes.
    if (UnderModal(this) && (event == FL_KEYBOARD || event == FL_SHORTCUT || event == FL_PUSH ||
                             event == FL_RELEASE || event == FL_MOUSEWHEEL)) {
      return 0;
    }
    switch (event) {
      case FL_FOCUS:
        SetActiveWindow(hwnd);
        break;
      case FL_DND_ENTER:
      case FL_DND_DRAG:
      case FL_DND_RELEASE:
        return AcceptsDroppedFiles(hwnd) ? 1 : 0;
      case FL_PASTE:
        if (AcceptsDroppedFiles(hwnd)) {
          DropFiles(Fl::event_text());
          return 1;
        }
        break;
      case FL_SHORTCUT:
        if (kind_ != WindowKind::Frame &&
            (Fl::event_key() == FL_Enter || Fl::event_key() == FL_KP_Enter || Fl::event_key() == FL_Escape)) {
          // Enter and Esc in a dialog are the layer's: default button and cancel.
          uint32_t vk = Fl::event_key() == FL_Escape ? VK_ESCAPE : VK_RETURN;
          Window* focus = Find(GetFocus());
          if (!focus || TopOf(focus) != w) {
            Hwnd first = GetNextTabItem(hwnd, 0, false);
            if (first) SetFocus(first);
          }
          if (kind_ == WindowKind::PropertySheet) {
            PropSheetPressButton(hwnd, vk == VK_RETURN ? PSBTN_OK : PSBTN_CANCEL);
          } else if (GetFocus() != 0) {
            UserPressKey(vk, 0);
          } else if (vk == VK_ESCAPE) {
            SendMessage(hwnd, WM_CLOSE, 0, 0);
          }
          return 1;
        }
        if (kind_ == WindowKind::Frame && Fl::event_key() == FL_Escape) {
          UserPressKey(VK_ESCAPE, EventModifiers());
          return 1;
        }
        break;
      default:
        break;
    }
    if (kind_ == WindowKind::Frame && IsPointerMove(event)) {
      // A group takes every move over it: the moves that no child took are the window's.
      Fl_Double_Window::handle(event);
      if (Fl::belowmouse() == this || Fl::pushed() == this) {
        HandleFrameEvent(hwnd, event, Fl::event_x(), Fl::event_y() - ClientTop(*w), false);
      }
      return 1;
    }
    if (Fl_Double_Window::handle(event)) return 1;
    if (kind_ == WindowKind::Frame) {
      return HandleFrameEvent(hwnd, event, Fl::event_x(), Fl::event_y() - ClientTop(*w), false);
    }
    return 0;
  }

 private:
  void DropFiles(const char* text) {
    // A list of file:// addresses, one a line, with %xx escapes.
    DroppedFiles files;
    std::string all = text ? text : "";
    size_t start = 0;
    while (start < all.size()) {
      size_t end = all.find_first_of("\r\n", start);
      std::string line = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
      start = end == std::string::npos ? all.size() : end + 1;
      if (line.rfind("file://", 0) == 0) line = line.substr(7);
      if (line.empty()) continue;
      std::string path;
      for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '%' && i + 2 < line.size() && isxdigit(static_cast<unsigned char>(line[i + 1])) &&
            isxdigit(static_cast<unsigned char>(line[i + 2]))) {
          path += static_cast<char>(std::stoi(line.substr(i + 1, 2), nullptr, 16));
          i += 2;
        } else {
          path += line[i];
        }
      }
      files.push_back(path);
    }
    if (!files.empty()) UserDropFiles(hwnd, std::move(files));
  }

  static int ScrollBarWidth(const Window& w) {
    return (w.style & WS_VSCROLL) && w.kind != WindowKind::PropertySheet ? kScrollBarWidth : 0;
  }

  // The bar shows the layer's range and position; what the operator does on it comes
  // back as WM_VSCROLL, as the system's bar reports it.
  void UpdateScrollBar(Window& w, int left, int height) {
    if (!ScrollBarWidth(w)) {
      if (scrollBar_) scrollBar_->hide();
      return;
    }
    if (!scrollBar_) {
      begin();
      scrollBar_ = new Fl_Scrollbar(0, 0, kScrollBarWidth, 1);
      end();
      scrollBar_->type(FL_VERTICAL);
      scrollBar_->linesize(1);
      scrollBar_->callback([](Fl_Widget* b, void*) {
        auto* self = static_cast<TopWindow*>(b->window());
        self->ScrollBarMoved();
      });
    }
    scrollBar_->show();
    const int top = ClientTop(w);
    scrollBar_->resize(left, top, kScrollBarWidth, std::max(1, height - top));
    ShowScrollPosition(w);
  }

  void ShowScrollPosition(const Window& w) {
    const int total = std::max(1, w.scrollMax - w.scrollMin + 1);
    // The range has no page size, as the system's SetScrollRange gives none: the thumb
    // is a tenth of the bar.
    const int page = std::max(1, total / 10);
    scrollBar_->value(w.scrollPos, page, w.scrollMin, total + page - 1);
    shownScrollPos_ = w.scrollPos;
  }

  void ScrollBarMoved() {
    const int to = scrollBar_->value();
    const int delta = to - shownScrollPos_;
    if (delta == 0) return;
    uint32_t code;
    if (Fl::event() == FL_DRAG) {
      code = SB_THUMBTRACK;
    } else if (delta == 1 || delta == -1) {
      code = delta > 0 ? SB_LINEDOWN : SB_LINEUP;
    } else {
      code = delta > 0 ? SB_PAGEDOWN : SB_PAGEUP;
    }
    SendMessage(hwnd, WM_VSCROLL, MakeScrollWParam(code, std::max(0, to)), 0);
    // The window decides where it went.
    if (Window* w = Find(hwnd)) ShowScrollPosition(*w);
  }

  void BuildSheetControls() {
    begin();
    tabs_ = new Fl_Group(0, 0, 1, kTabHeight);
    tabs_->end();
    // The tabs are placed by hand. A group stretches its children with itself: the tabs
    // laid out in a group one pixel wide went off the window when it took the sheet's width.
    tabs_->resizable(nullptr);
    // The arrows of a strip wider than the sheet: one tab back, one on.
    tabBack_ = new Fl_Button(0, 0, 1, 1, "@<");
    tabOn_ = new Fl_Button(0, 0, 1, 1, "@>");
    for (auto [arrow, step] : {std::pair{tabBack_, -1}, {tabOn_, 1}}) {
      arrow->labelsize(kDialogFontSize - 2);
      arrow->visible_focus(0);
      arrow->hide();
      arrow->user_data(reinterpret_cast<void*>(static_cast<intptr_t>(step)));
      arrow->callback([](Fl_Widget* b, void* step) {
        auto* self = static_cast<TopWindow*>(b->window());
        self->ScrollStrip(static_cast<int>(reinterpret_cast<intptr_t>(step)));
      });
    }
    ok_ = new Fl_Button(0, 0, 80, 26, "OK");
    cancel_ = new Fl_Button(0, 0, 80, 26, "Peruuta");
    apply_ = new Fl_Button(0, 0, 80, 26, "Käytä");
    end();
    for (auto [button, id] : {std::pair{ok_, PSBTN_OK}, {cancel_, PSBTN_CANCEL}, {apply_, PSBTN_APPLYNOW}}) {
      button->labelsize(kDialogFontSize);
      button->user_data(reinterpret_cast<void*>(static_cast<intptr_t>(id)));
      button->callback([](Fl_Widget* b, void* which) {
        auto* self = static_cast<TopWindow*>(b->window());
        PropSheetPressButton(self->hwnd, static_cast<int>(reinterpret_cast<intptr_t>(which)));
      });
    }
  }

  static void SheetSize(Window& w, int* width, int* height) {
    int pw = 200, ph = 100;
    for (auto& page : w.sheet->header.pages) {
      if (!page.dialogTemplate) continue;
      Rect r = DialogUnitsToPixels(0, 0, page.dialogTemplate->cx, page.dialogTemplate->cy);
      pw = std::max(pw, ScaleX(r.Width(), true));
      ph = std::max(ph, ScaleY(r.Height(), true));
    }
    // Every tab in sight: a sheet of many pages is as wide as its strip, as far as the
    // screen allows; beyond that the strip scrolls.
    std::vector<Rect> tabs = SheetTabLayout(SheetTitles(w));
    if (!tabs.empty()) pw = std::max(pw, std::min(tabs.back().right, Fl::w() - 12));
    *width = pw + 12;
    *height = kTabHeight + ph + kSheetButtons;
  }

  void UpdateSheet(Window& w) {
    auto& pages = w.sheet->header.pages;
    if (tabs_->children() != static_cast<int>(pages.size())) {
      tabs_->clear();
      std::vector<Rect> places = SheetTabLayout(SheetTitles(w));
      for (size_t i = 0; i < pages.size(); ++i) {
        const Rect& r = places[i];
        auto* tab = new SheetTab(r.left, r.top, r.Width(), r.Height());
        tab->copy_label(LabelUtf8(SheetTitles(w)[i]).c_str());
        tab->user_data(reinterpret_cast<void*>(i));
        tab->callback([](Fl_Widget* b, void* index) {
          auto* self = static_cast<TopWindow*>(b->window());
          PropSheetSetCurSel(self->hwnd, static_cast<int>(reinterpret_cast<intptr_t>(index)));
        });
        tabs_->add(tab);
      }
    }
    tabs_->resize(0, 0, Fl_Double_Window::w(), kTabHeight);
    // Each tab where the layout puts it, whatever moved the strip before; a strip wider
    // than the sheet shows the tabs from `firstTab_` on and arrows to scroll it.
    // The current tab comes into sight when it changes (a click, Ctrl+Tab), not while
    // the operator scrolls the strip by its arrows.
    const int ensure = w.sheet->current != shownCurrent_ ? w.sheet->current : -1;
    shownCurrent_ = w.sheet->current;
    std::vector<Rect> places = SheetTabLayout(SheetTitles(w), Fl_Double_Window::w(), ensure, &firstTab_);
    for (int i = 0; i < tabs_->children() && i < static_cast<int>(places.size()); ++i) {
      const Rect& r = places[i];
      Fl_Widget* tab = tabs_->child(i);
      if (r.Width() <= 0) {
        tab->hide();
        continue;
      }
      tab->show();
      tab->resize(r.left, r.top, r.Width(), r.Height());
    }
    const Rect back = SheetScrollArrow(Fl_Double_Window::w(), false);
    const Rect on = SheetScrollArrow(Fl_Double_Window::w(), true);
    const bool scrolls = SheetStripScrolls(SheetTitles(w), Fl_Double_Window::w());
    for (auto [arrow, r] : {std::pair{tabBack_, back}, {tabOn_, on}}) {
      arrow->resize(r.left, r.top, r.Width(), r.Height());
      if (scrolls) arrow->show();
      else arrow->hide();
    }
    if (scrolls) {
      if (firstTab_ > 0) tabBack_->activate();
      else tabBack_->deactivate();
      if (places.back().Width() <= 0) tabOn_->activate();
      else tabOn_->deactivate();
    }
    tabs_->redraw();
    for (int i = 0; i < tabs_->children(); ++i) {
      auto* tab = static_cast<SheetTab*>(tabs_->child(i));
      if (tab->current != (i == w.sheet->current)) {
        tab->current = i == w.sheet->current;
        tabs_->redraw();
      }
    }
    int bottom = Fl_Double_Window::h() - kSheetButtons + 9;
    int right = Fl_Double_Window::w() - 6;
    apply_->resize(right - 80, bottom, 80, 26);
    cancel_->resize(right - 166, bottom, 80, 26);
    ok_->resize(right - 252, bottom, 80, 26);
    if (w.sheet->header.flags & PSH_NOAPPLYBUTTON) apply_->hide();
    if (PropSheetApplyEnabled(hwnd)) apply_->activate();
    else apply_->deactivate();
  }

  void ScrollStrip(int step) {
    Window* w = Find(hwnd);
    if (!w || !w->sheet) return;
    const int count = static_cast<int>(w->sheet->header.pages.size());
    // The current tab may go out of sight while the operator looks further.
    firstTab_ = std::clamp(firstTab_ + step, 0, std::max(0, count - 1));
    UpdateSheet(*w);
  }

  WindowKind kind_;
  int firstTab_ = 0;
  int shownCurrent_ = -1;
  Fl_Button* tabBack_ = nullptr;
  Fl_Button* tabOn_ = nullptr;
  MenuBarWidget* menuBar_ = nullptr;
  Fl_Scrollbar* scrollBar_ = nullptr;
  int shownScrollPos_ = 0;
  Fl_Group* tabs_ = nullptr;
  Fl_Button* ok_ = nullptr;
  Fl_Button* cancel_ = nullptr;
  Fl_Button* apply_ = nullptr;
};

Mirrored* Make(Window& w) {
  Hwnd h = w.handle;
  if (!w.parent) {
    return new TopWindow(h, w.kind == WindowKind::Dialog ? WindowKind::Dialog
                            : w.kind == WindowKind::PropertySheet ? WindowKind::PropertySheet
                                                                  : WindowKind::Frame);
  }
  switch (w.kind) {
    case WindowKind::Frame: return new PaintGroup(h, false);
    case WindowKind::Dialog: return new PaintGroup(h, true);
    case WindowKind::PropertySheet: return new PaintGroup(h, true);
    case WindowKind::Static:
    case WindowKind::GroupBox: return new StaticWidget(h);
    case WindowKind::Edit:
      if (w.style & ES_MULTILINE) return new EditWidget<Fl_Multiline_Input>(h);
      return new EditWidget<Fl_Input>(h);
    case WindowKind::PushButton:
    case WindowKind::DefPushButton:
    case WindowKind::CheckBox:
    case WindowKind::AutoCheckBox:
    case WindowKind::RadioButton:
    case WindowKind::AutoRadioButton: return new ButtonWidget(h, w.kind);
    case WindowKind::ListBox:
      if (w.style & LBS_OWNERDRAWFIXED) return new PaintGroup(h, false);
      if (w.style & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) return new ListWidget<Fl_Multi_Browser>(h);
      return new ListWidget<Fl_Hold_Browser>(h);
    case WindowKind::ComboBox:
      if ((w.style & CBS_TYPEMASK) == CBS_DROPDOWNLIST) return new ChoiceWidget(h);
      return new InputChoiceWidget(h);
    case WindowKind::UpDown: return new UpDownWidget(h);
    case WindowKind::ProgressBar: return new ProgressWidget(h);
    case WindowKind::ListView: return new ListViewWidget(h);
    case WindowKind::StatusBar: return new StatusBarWidget(h);
    case WindowKind::Toolbar: return new ToolbarWidget(h);
  }
  return new PaintGroup(h, false);
}

Mirrored* Ensure(Window& w) {
  auto& widgets = Widgets();
  auto it = widgets.find(w.handle);
  if (it != widgets.end()) return it->second;
  Fl_Group* container = nullptr;
  if (w.parent) {
    Window* parent = Find(w.parent);
    if (!parent) return nullptr;
    Mirrored* p = Ensure(*parent);
    if (!p || !(container = p->Container())) return nullptr;
  }
  Fl_Group::current(nullptr);
  Mirrored* m = Make(w);
  widgets[w.handle] = m;
  if (container) container->add(m->Widget());
  // A new widget takes its state at once; its children follow it.
  m->Update(w);
  return m;
}

void UpdateTree(Hwnd h) {
  Window* w = Find(h);
  if (!w) return;
  Mirrored* m = Ensure(*w);
  if (!m) return;
  m->Update(*w);
  std::vector<Hwnd> children = w->children;
  for (Hwnd c : children) {
    Window* child = Find(c);
    // Children move with their parent.
    if (child) {
      if (Mirrored* cm = Ensure(*child)) cm->Update(*child);
    }
  }
}

Hwnd lastFocus = 0;
Hwnd lastActive = 0;

// The window the layer made active takes the server's keyboard at once, as on the system
// the program came from: a window manager hands it back to the main window only some time
// after a dialog closes, and a key typed in between (F1 right after the bib's Enter) would
// go to no window at all.
// Without a window manager the server's keyboard follows the pointer and nothing waits.
bool WindowManagerRuns() {
  Atom check = XInternAtom(fl_display, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type;
  int format;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  bool runs = XGetWindowProperty(fl_display, RootWindow(fl_display, fl_screen), check, 0, 1, False, XA_WINDOW,
                                 &type, &format, &count, &after, &data) == Success &&
              data && count == 1;
  if (data) XFree(data);
  return runs;
}

void GiveKeyboardTo(Hwnd active) {
  if (!WindowManagerRuns()) return;
  auto it = Widgets().find(active);
  if (it == Widgets().end()) return;
  Fl_Window* window = it->second->Widget()->as_window();
  if (!window || !window->shown() || window->parent()) return;
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(fl_display, fl_xid(window), &attributes) || attributes.map_state != IsViewable) return;
  XSetInputFocus(fl_display, fl_xid(window), RevertToParent, CurrentTime);
}

}  // namespace

void MirrorChanged(Hwnd hwnd) { Dirty().push_back(hwnd); }

void MirrorDestroyed(Hwnd hwnd) {
  auto& widgets = Widgets();
  auto it = widgets.find(hwnd);
  if (it == widgets.end()) return;
  Fl_Widget* widget = it->second->Widget();
  widgets.erase(it);
  // The widget may be inside its own callback: it goes when FLTK is done with it.
  if (Fl_Group* parent = widget->parent()) parent->remove(widget);
  widget->hide();
  if (!DeleteAfterMenus(widget)) Fl::delete_widget(widget);
  if (lastFocus == hwnd) lastFocus = 0;
  if (lastActive == hwnd) lastActive = 0;
}

void MirrorClear() {
  // Children go with their top-level windows.
  for (auto& [h, m] : Widgets()) {
    Fl_Widget* widget = m->Widget();
    if (widget->parent()) continue;
    widget->hide();
    Fl::delete_widget(widget);
  }
  Widgets().clear();
  Dirty().clear();
  lastFocus = 0;
  lastActive = 0;
}

void MirrorSync() {
  std::vector<Hwnd> dirty;
  dirty.swap(Dirty());
  std::unordered_set<Hwnd> done;
  for (Hwnd h : dirty) {
    if (done.insert(h).second) UpdateTree(h);
  }
  // What changes without a notice: list-view columns, sheet buttons.
  for (auto& [h, m] : Widgets()) {
    Window* w = Find(h);
    if (!w || done.count(h)) continue;
    if (w->kind == WindowKind::PropertySheet && !w->parent) m->Update(*w);
  }
  Hwnd active = GetActiveWindow();
  if (active != lastActive) {
    lastActive = active;
    // Not while a modal window is up that is not the active one: it has the keyboard.
    Fl_Window* activeWindow = MirrorTopWindow(active);
    if (!TopModal() || (activeWindow && !UnderModal(activeWindow))) GiveKeyboardTo(active);
  }
  Hwnd focus = GetFocus();
  if (focus != lastFocus) {
    auto it = Widgets().find(focus);
    Fl_Widget* widget = it != Widgets().end() ? it->second->Widget() : nullptr;
    Fl_Window* top = widget ? (widget->as_window() ? widget->as_window() : widget->window()) : nullptr;
    // A focus under a modal window waits until that closes: taking FLTK's focus there
    // would raise its window over the modal one.
    if (!top || !UnderModal(top)) {
      lastFocus = focus;
      if (widget && widget->window() && widget->window()->shown() && Fl::focus() != widget) FocusQuietly(widget);
    }
  }
  HandOverKeyboard();
}

void MirrorRefocus() {
  lastFocus = 0;
  lastActive = 0;
}

Rect MirrorScreenRect(Hwnd hwnd) {
  auto it = Widgets().find(hwnd);
  if (it == Widgets().end()) return Rect{};
  Fl_Widget* widget = it->second->Widget();
  Fl_Window* window = widget->as_window() ? widget->as_window() : widget->window();
  if (!window || !window->shown() || !widget->visible_r()) return Rect{};
  int left = window->x_root() + (widget == window ? 0 : widget->x());
  int top = window->y_root() + (widget == window ? 0 : widget->y());
  return Rect{left, top, left + widget->w(), top + widget->h()};
}

bool MirrorClientOnScreen(Hwnd hwnd, Point* origin, double* scaleX, double* scaleY) {
  auto it = Widgets().find(hwnd);
  Window* w = Find(hwnd);
  if (it == Widgets().end() || !w) return false;
  Fl_Widget* widget = it->second->Widget();
  Fl_Window* window = widget->as_window() ? widget->as_window() : widget->window();
  if (!window || !window->shown()) return false;
  if (widget == window) {
    origin->x = window->x_root() + (w->kind == WindowKind::PropertySheet ? 6 : 0);
    origin->y = window->y_root() + ClientTop(*w);
  } else {
    origin->x = window->x_root() + widget->x();
    origin->y = window->y_root() + widget->y();
  }
  const bool scaled = InDialog(TopOf(w));
  *scaleX = scaled ? DialogScaleX() : 1.0;
  *scaleY = scaled ? DialogScaleY() : 1.0;
  return true;
}

Fl_Widget* MirrorWidget(Hwnd hwnd) {
  auto it = Widgets().find(hwnd);
  return it == Widgets().end() ? nullptr : it->second->Widget();
}

Hwnd MirrorHwndOf(Fl_Widget* widget) {
  auto* m = dynamic_cast<Mirrored*>(widget);
  if (!m) return 0;
  // One on its way out (deleted when FLTK is done with it) no longer counts.
  auto it = Widgets().find(m->hwnd);
  return it != Widgets().end() && it->second == m ? m->hwnd : 0;
}

bool MirrorMenuByAlt(Fl_Window* window) {
  auto* top = dynamic_cast<TopWindow*>(window);
  if (!top || !MirrorHwndOf(top) || !top->MenuBar() || !top->active()) return false;
  return top->MenuBar()->OpenByAlt();
}

Rect MirrorSheetTabRect(Hwnd sheet, int page) {
  auto it = Widgets().find(sheet);
  Window* w = Find(sheet);
  if (it == Widgets().end() || !w || !w->sheet) return Rect{};
  auto* window = dynamic_cast<TopWindow*>(it->second->Widget());
  if (!window || !window->shown()) return Rect{};
  Fl_Widget* tab = window->SheetTabWidget(page);
  if (!tab || !tab->visible()) return Rect{};
  return Rect{window->x_root() + tab->x(), window->y_root() + tab->y(), window->x_root() + tab->x() + tab->w(),
              window->y_root() + tab->y() + tab->h()};
}

Fl_Window* MirrorTopWindow(Hwnd hwnd) {
  auto it = Widgets().find(hwnd);
  if (it == Widgets().end()) return nullptr;
  Fl_Widget* widget = it->second->Widget();
  return widget->as_window() ? widget->as_window() : widget->window();
}

}  // namespace tikora::platform::fltkui

namespace tikora::platform {

std::vector<Rect> SheetTabLayout(const std::vector<std::string>& titles) {
  std::vector<Rect> places;
  int at = 6;
  // Wide enough for the current tab's bold text.
  fl_font(FL_HELVETICA_BOLD, fltkui::kDialogFontSize);
  for (const std::string& title : titles) {
    int width = static_cast<int>(fl_width(fltkui::LabelUtf8(title).c_str())) + 20;
    places.push_back(Rect{at, 4, at + width, fltkui::kTabHeight});
    at += width + 2;
  }
  return places;
}

namespace {
constexpr int kArrowWidth = 20;
// Where the tabs of a scrolling strip end: the arrows stand right of them.
int StripRight(int sheetWidth) { return sheetWidth - 6 - 2 * kArrowWidth - 4; }
}  // namespace

bool SheetStripScrolls(const std::vector<std::string>& titles, int sheetWidth) {
  std::vector<Rect> places = SheetTabLayout(titles);
  return !places.empty() && places.back().right > sheetWidth - 6;
}

Rect SheetScrollArrow(int sheetWidth, bool forward) {
  const int left = sheetWidth - 6 - (forward ? 1 : 2) * kArrowWidth;
  return Rect{left, 6, left + kArrowWidth, fltkui::kTabHeight - 4};
}

std::vector<Rect> SheetTabLayout(const std::vector<std::string>& titles, int sheetWidth, int ensureVisible,
                                 int* firstTab) {
  std::vector<Rect> places = SheetTabLayout(titles);
  if (places.empty() || !SheetStripScrolls(titles, sheetWidth)) {
    *firstTab = 0;
    return places;
  }
  const int count = static_cast<int>(places.size());
  const int right = StripRight(sheetWidth);
  int first = std::clamp(*firstTab, 0, count - 1);
  if (ensureVisible >= 0 && ensureVisible < count) {
    if (ensureVisible < first) first = ensureVisible;
    while (first < ensureVisible && places[ensureVisible].right - (places[first].left - 6) > right) ++first;
  }
  *firstTab = first;
  const int shift = places[first].left - 6;
  for (int i = 0; i < count; ++i) {
    Rect& r = places[i];
    if (i < first || r.right - shift > right) r = Rect{};
    else r = Rect{r.left - shift, r.top, r.right - shift, r.bottom};
  }
  return places;
}

}  // namespace tikora::platform
