// Painting: colours, rectangles, fonts with their metrics, and the surface that a
// window procedure draws on. The surface records every run of text and every filled
// shape with its position and colours; a screen backend replays the record, tests
// read it.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tikora::platform {

// 0x00BBGGRR, as the settings file stores colours.
using Colour = uint32_t;
constexpr Colour Rgb(unsigned r, unsigned g, unsigned b) {
  return static_cast<Colour>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr Colour kBlack = Rgb(0, 0, 0);
constexpr Colour kWhite = Rgb(255, 255, 255);
constexpr Colour kWindowColour = Rgb(255, 255, 255);
constexpr Colour kButtonFaceColour = Rgb(240, 240, 240);
constexpr Colour kInactiveBorderColour = Rgb(180, 180, 180);

struct Point {
  int x = 0;
  int y = 0;
  bool operator==(const Point&) const = default;
};

struct Size {
  int cx = 0;
  int cy = 0;
  bool operator==(const Size&) const = default;
};

struct Rect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool Intersects(const Rect& o) const {
    return left < o.right && o.left < right && top < o.bottom && o.top < bottom;
  }
  bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  bool operator==(const Rect&) const = default;
};

enum class FontPitch { Default, Fixed, Variable };
enum class FontFamily { DontCare, Modern, Swiss, Roman };

struct Font {
  std::string face = "MS Sans Serif";
  int height = 13;   // character cell height in pixels
  int width = 0;     // average character width; 0 = derived from the height
  int weight = 400;
  bool italic = false;
  FontPitch pitch = FontPitch::Default;
  FontFamily family = FontFamily::DontCare;
  bool operator==(const Font&) const = default;
};

struct TextMetrics {
  int height = 0;
  int ascent = 0;
  int externalLeading = 0;
  int averageCharWidth = 0;
  int weight = 400;
};

// Metrics of a font as this layer measures text: every character is one average width.
TextMetrics MeasureFont(const Font& font);

enum class BackgroundMode { Opaque, Transparent };

struct DrawnText {
  int x = 0;
  int y = 0;
  std::string text;  // Windows-1252
  Colour textColour = kBlack;
  Colour backColour = kWhite;
  BackgroundMode mode = BackgroundMode::Opaque;
  Font font;
};

enum class ShapeKind { FillRect, RoundRect, Line };

struct DrawnShape {
  ShapeKind kind = ShapeKind::FillRect;
  Rect rect;
  Colour colour = kBlack;
};

class Surface {
 public:
  void SetTextColour(Colour c) { textColour_ = c; }
  void SetBackColour(Colour c) { backColour_ = c; }
  Colour TextColour() const { return textColour_; }
  Colour BackColour() const { return backColour_; }
  void SetBackgroundMode(BackgroundMode m) { mode_ = m; }
  void SelectFont(const Font& font) { font_ = font; }
  const Font& SelectedFont() const { return font_; }
  TextMetrics Metrics() const { return MeasureFont(font_); }
  Size TextExtent(std::string_view text) const;

  void TextOut(int x, int y, std::string_view text);
  // Tab stops are pixel positions counted from `tabOrigin`: a tab moves to the first stop
  // right of the pen; one stop alone repeats at its distance; with none, or past the
  // last, tabs fall on multiples of eight average character widths. Each
  // tab-separated piece is kept as its own run at the x where it lands. Returns the
  // extent of the whole line.
  Size TabbedTextOut(int x, int y, std::string_view text, const std::vector<int>& tabStops,
                     int tabOrigin);
  void FillRect(const Rect& rect, Colour colour);
  void RoundRect(const Rect& rect, Colour colour);
  void Line(Point from, Point to, Colour colour);

  const std::vector<DrawnText>& Texts() const { return texts_; }
  const std::vector<DrawnShape>& Shapes() const { return shapes_; }
  // The runs drawn at `y`, in drawing order.
  std::vector<DrawnText> TextsAt(int y) const;
  void Clear();

 private:
  Colour textColour_ = kBlack;
  Colour backColour_ = kWhite;
  BackgroundMode mode_ = BackgroundMode::Opaque;
  Font font_;
  std::vector<DrawnText> texts_;
  std::vector<DrawnShape> shapes_;
};

}  // namespace tikora::platform
