// Text, fonts, colours, keys and painting at the FLTK edge.
#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <X11/keysym.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "platform/codepage.h"
#include "platform/window/fltk/fltk_internal.h"

namespace tikora::platform::fltkui {

namespace {

double scaleX = 1.0;
double scaleY = 1.0;

}  // namespace

std::string Utf8(std::string_view cp1252) { return Cp1252ToUtf8(cp1252); }

std::string Cp1252(const char* utf8) { return utf8 ? Utf8ToCp1252(utf8) : std::string(); }

std::string LabelUtf8(std::string_view cp1252) {
  std::string out;
  for (char c : Utf8(cp1252)) {
    if (c == '@') out += '@';
    out += c;
  }
  return out;
}

namespace {

// A CR that the widget does not show: the first of a multi-line control's CR LF.
bool HiddenCr(std::string_view text, size_t i, bool multiLine) {
  return multiLine && text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n';
}

int ScreenBytes(char c) { return static_cast<int>(Utf8(std::string_view(&c, 1)).size()); }

}  // namespace

std::string EditTextToScreen(std::string_view cp1252, bool multiLine) {
  if (!multiLine) return Utf8(cp1252);
  std::string kept;
  kept.reserve(cp1252.size());
  for (size_t i = 0; i < cp1252.size(); ++i) {
    if (!HiddenCr(cp1252, i, true)) kept += cp1252[i];
  }
  return Utf8(kept);
}

std::string EditTextFromScreen(const char* utf8, bool multiLine) {
  std::string text = Cp1252(utf8);
  if (!multiLine) return text;
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

int EditOffsetToScreen(std::string_view cp1252, int offset, bool multiLine) {
  const size_t end = static_cast<size_t>(std::clamp(offset, 0, static_cast<int>(cp1252.size())));
  int at = 0;
  for (size_t i = 0; i < end; ++i) {
    if (!HiddenCr(cp1252, i, multiLine)) at += ScreenBytes(cp1252[i]);
  }
  return at;
}

int EditOffsetFromScreen(std::string_view cp1252, int screenOffset, bool multiLine) {
  int at = 0;
  for (size_t i = 0; i < cp1252.size(); ++i) {
    if (at >= screenOffset) return static_cast<int>(i);
    // A line break is one character on the screen and two in the text.
    if (!HiddenCr(cp1252, i, multiLine)) at += ScreenBytes(cp1252[i]);
  }
  return static_cast<int>(cp1252.size());
}

Fl_Font FontFace(const Font& font) {
  bool fixed = font.pitch == FontPitch::Fixed || font.family == FontFamily::Modern;
  for (const char* mono : {"Courier", "Lucida Console", "Fixedsys", "Terminal", "Consolas"}) {
    if (Cp1252EqualNoCase(font.face.substr(0, std::string_view(mono).size()), mono)) fixed = true;
  }
  bool roman = font.family == FontFamily::Roman || Cp1252EqualNoCase(font.face, "Times New Roman");
  Fl_Font base = fixed ? FL_COURIER : roman ? FL_TIMES : FL_HELVETICA;
  int style = (font.weight >= 600 ? FL_BOLD : 0) | (font.italic ? FL_ITALIC : 0);
  return base + style;
}

int FontSize(const Font& font) {
  int h = font.height < 0 ? -font.height : font.height;
  return h > 0 ? h : 13;
}

Fl_Color ToFlColour(Colour colour) {
  return fl_rgb_color(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

double DialogScaleX() { return scaleX; }
double DialogScaleY() { return scaleY; }

void MeasureDialogFont() {
  // The base units of a dialog font: the average width of the letters and the height.
  fl_font(FL_HELVETICA, kDialogFontSize);
  const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  double width = (fl_width(letters) / 26.0 + 1.0) / 2.0;
  double height = fl_height();
  if (width > 0) scaleX = std::max(1.0, width / 6.0);
  if (height > 0) scaleY = std::max(1.0, height / 13.0);
}

namespace {

// The layer lays text out by its own metrics, every character one average width, and a
// fixed-pitch face is how the program lines up its columns (the time list): such a face
// is drawn at the largest size whose characters fit that cell, else a run reaches into
// the next column's and is painted over. Proportional faces keep their size.
int FittedFontSize(const Font& font, double sx, double sy) {
  const Fl_Font face = FontFace(font);
  const int size = FontSize(font);
  if ((face & ~(FL_BOLD | FL_ITALIC)) != FL_COURIER) return size;
  const TextMetrics m = MeasureFont(font);
  const double cellWidth = m.averageCharWidth * sx;
  const double cellHeight = m.height * sy;
  const auto key = std::make_tuple(face, size, std::lround(cellWidth * 64), std::lround(cellHeight * 64));
  static std::map<decltype(key), int> fitted;
  if (auto found = fitted.find(key); found != fitted.end()) return found->second;
  int fit = size;
  for (; fit > 1; --fit) {
    fl_font(face, fit);
    if (fl_width("0") <= cellWidth + 0.01 && fl_height() <= cellHeight + 0.01) break;
  }
  fitted.emplace(key, fit);
  return fit;
}

}  // namespace

void ReplaySurface(const Surface& surface, int x, int y, double sx, double sy) {
  auto X = [&](int v) { return x + static_cast<int>(std::lround(v * sx)); };
  auto Y = [&](int v) { return y + static_cast<int>(std::lround(v * sy)); };
  for (const DrawnShape& s : surface.Shapes()) {
    fl_color(ToFlColour(s.colour));
    const Rect& r = s.rect;
    switch (s.kind) {
      case ShapeKind::FillRect:
        fl_rectf(X(r.left), Y(r.top), X(r.right) - X(r.left), Y(r.bottom) - Y(r.top));
        break;
      case ShapeKind::RoundRect: {
        // A rectangle whose ends are rounded by half its narrow side: the segments of
        // the start clock's digits are long bars with round ends, not ellipses.
        const int left = X(r.left), top = Y(r.top);
        const int w = X(r.right) - left, h = Y(r.bottom) - top;
        const int d = std::max(1, std::min(w, h));
        if (w >= h) {
          fl_rectf(left + d / 2, top, std::max(0, w - d), h);
          fl_pie(left, top, d, d, 0, 360);
          fl_pie(left + w - d, top, d, d, 0, 360);
        } else {
          fl_rectf(left, top + d / 2, w, std::max(0, h - d));
          fl_pie(left, top, d, d, 0, 360);
          fl_pie(left, top + h - d, d, d, 0, 360);
        }
        break;
      }
      case ShapeKind::Line:
        fl_line(X(r.left), Y(r.top), X(r.right), Y(r.bottom));
        break;
    }
  }
  for (const DrawnText& t : surface.Texts()) {
    fl_font(FontFace(t.font), FittedFontSize(t.font, sx, sy));
    std::string text = Utf8(t.text);
    int width = static_cast<int>(std::ceil(fl_width(text.c_str())));
    int height = fl_height();
    if (t.mode == BackgroundMode::Opaque) {
      fl_color(ToFlColour(t.backColour));
      fl_rectf(X(t.x), Y(t.y), width, height);
    }
    fl_color(ToFlColour(t.textColour));
    fl_draw(text.c_str(), X(t.x), Y(t.y) + height - fl_descent());
  }
}

namespace {

struct KeyPair {
  unsigned long keysym;
  uint32_t vk;
};

constexpr KeyPair kKeys[] = {
    {XK_BackSpace, VK_BACK}, {XK_Tab, VK_TAB},       {XK_Return, VK_RETURN},
    {XK_KP_Enter, VK_RETURN}, {XK_Escape, VK_ESCAPE}, {XK_space, VK_SPACE},
    {XK_Prior, VK_PRIOR},    {XK_Next, VK_NEXT},     {XK_End, VK_END},
    {XK_Home, VK_HOME},      {XK_Left, VK_LEFT},     {XK_Up, VK_UP},
    {XK_Right, VK_RIGHT},    {XK_Down, VK_DOWN},     {XK_Delete, VK_DELETE},
    {XK_Shift_L, VK_SHIFT},  {XK_Shift_R, VK_SHIFT}, {XK_Control_L, VK_CONTROL},
    {XK_Control_R, VK_CONTROL},
};

}  // namespace

uint32_t KeysymToVirtualKey(unsigned long keysym) {
  if (keysym >= XK_F1 && keysym <= XK_F24) return VK_F1 + static_cast<uint32_t>(keysym - XK_F1);
  if (keysym >= XK_KP_0 && keysym <= XK_KP_9) return VK_NUMPAD0 + static_cast<uint32_t>(keysym - XK_KP_0);
  if (keysym >= XK_0 && keysym <= XK_9) return static_cast<uint32_t>(keysym);
  if (keysym >= XK_a && keysym <= XK_z) return static_cast<uint32_t>(keysym - XK_a + 'A');
  if (keysym >= XK_A && keysym <= XK_Z) return static_cast<uint32_t>(keysym);
  for (const KeyPair& k : kKeys) {
    if (k.keysym == keysym) return k.vk;
  }
  return 0;
}

unsigned long VirtualKeyToKeysym(uint32_t vk) {
  if (vk >= VK_F1 && vk < VK_F1 + 24) return XK_F1 + (vk - VK_F1);
  if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9) return XK_KP_0 + (vk - VK_NUMPAD0);
  if ((vk >= '0' && vk <= '9') || (vk >= 'A' && vk <= 'Z')) return vk;
  for (const KeyPair& k : kKeys) {
    if (k.vk == vk) return k.keysym;
  }
  return 0;
}

uint32_t ModifiersOfState(unsigned state) {
  // X's ShiftMask, ControlMask and Mod1Mask; FLTK's FL_SHIFT, FL_CTRL and FL_ALT are
  // the same bits sixteen places up.
  uint32_t m = 0;
  if (state & 0x1) m |= MOD_SHIFT;
  if (state & 0x4) m |= MOD_CONTROL;
  if (state & 0x8) m |= MOD_ALT;
  return m;
}

uint32_t EventModifiers() { return ModifiersOfState(static_cast<unsigned>(Fl::event_state()) >> 16); }

}  // namespace tikora::platform::fltkui
