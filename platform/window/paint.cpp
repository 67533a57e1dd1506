/*
 * Measures text by a single average character width and records drawing calls instead of producing
 * pixels. Text and shapes go to separate lists, each in call order, so the order between a text
 * and a shape is not kept.
 */
#include "platform/window/paint.h"

namespace tikora::platform {

TextMetrics MeasureFont(const Font& font) {
  TextMetrics m;
  // A negative height counts by its size and 0 becomes 13. Height 13 then gives ascent 10, leading
  // 1 and, rounded, width 99 / 16 = 6.
  m.height = font.height > 0 ? font.height : (font.height < 0 ? -font.height : 13);
  m.ascent = m.height * 4 / 5;
  m.externalLeading = m.height / 8;
  m.averageCharWidth = font.width > 0 ? font.width : (m.height * 7 + 8) / 16;
  // Height 1 would round to width 0; at least 1 also keeps the default tab distance, a divisor,
  // above zero.
  if (m.averageCharWidth < 1) m.averageCharWidth = 1;
  m.weight = font.weight;
  return m;
}

Size Surface::TextExtent(std::string_view text) const {
  TextMetrics m = Metrics();
  return Size{static_cast<int>(text.size()) * m.averageCharWidth, m.height};
}

void Surface::TextOut(int x, int y, std::string_view text) {
  // Each run copies the current colours, mode and font, so later changes leave it as drawn.
  texts_.push_back(DrawnText{x, y, std::string(text), textColour_, backColour_, mode_, font_});
}

Size Surface::TabbedTextOut(int x, int y, std::string_view text,
                            const std::vector<int>& tabStops, int tabOrigin) {
  const int charWidth = Metrics().averageCharWidth;
  const int defaultTab = 8 * charWidth;
  int pos = x;
  size_t start = 0;
  while (true) {
    size_t tab = text.find('\t', start);
    std::string_view piece = text.substr(start, tab == std::string_view::npos ? text.npos : tab - start);
    if (!piece.empty()) TextOut(pos, y, piece);
    pos += static_cast<int>(piece.size()) * charWidth;
    if (tab == std::string_view::npos) break;
    // The next stop right of the pen; one stop alone repeats at that distance.
    int next = -1;
    if (tabStops.size() == 1 && tabStops[0] > 0) {
      // The + 1 moves a pen already on a stop to the next: origin 0, stop 50, pen 50 gives 100.
      next = tabOrigin + ((pos - tabOrigin) / tabStops[0] + 1) * tabStops[0];
    } else {
      // The first stop past the pen in list order is taken, so stops must be ascending.
      for (int stop : tabStops) {
        if (tabOrigin + stop > pos) {
          next = tabOrigin + stop;
          break;
        }
      }
    }
    // With stops 40 and 80, width 6 and origin 0, a pen at 90 goes to 96.
    if (next < 0) next = tabOrigin + ((pos - tabOrigin) / defaultTab + 1) * defaultTab;
    pos = next;
    start = tab + 1;
  }
  return Size{pos - x, Metrics().height};
}

void Surface::FillRect(const Rect& rect, Colour colour) {
  shapes_.push_back(DrawnShape{ShapeKind::FillRect, rect, colour});
}

void Surface::RoundRect(const Rect& rect, Colour colour) {
  shapes_.push_back(DrawnShape{ShapeKind::RoundRect, rect, colour});
}

void Surface::Line(Point from, Point to, Colour colour) {
  // The rectangle holds the two end points as given, so right may be less than left.
  shapes_.push_back(DrawnShape{ShapeKind::Line, Rect{from.x, from.y, to.x, to.y}, colour});
}

std::vector<DrawnText> Surface::TextsAt(int y) const {
  std::vector<DrawnText> out;
  for (const DrawnText& t : texts_) {
    if (t.y == y) out.push_back(t);
  }
  return out;
}

// Only the record is emptied; the selected font, colours and mode stay.
void Surface::Clear() {
  texts_.clear();
  shapes_.clear();
}

}  // namespace tikora::platform
