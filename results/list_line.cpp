/*
 * Lays out list rows in a fixed buffer of 120 characters and hands them to the output as text.
 * Callers place fields by column, then OutputListLine takes the cleaned text and passes it to
 * WriteTargetLine. The free helpers turn fixed-width fields, times and printf formats into strings
 * ready for placing.
 */
#include "results/list_line.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/text_utils.h"
#include "results/print_layer.h"

namespace tikora {

// A column outside 0..119 writes nothing and comes back unchanged. Ten characters at column 115
// are cut to five and return 120, so a chained Put then does nothing.
int ListLine::Put(int column, std::string_view text) {
  if (column < 0 || column >= kListLineWidth) return column;
  size_t n = std::min(text.size(), static_cast<size_t>(kListLineWidth - column));
  memcpy(text_.data() + column, text.data(), n);
  return column + static_cast<int>(n);
}

int ListLine::PutField(int column, const char* field, int width) {
  return Put(column, FieldText(field, width));
}

// Text longer than its room loses its leading characters: eight characters with end 5 drop the
// first three and start at column 0.
void ListLine::PutRight(int end, std::string_view text) {
  int from = end - static_cast<int>(text.size());
  if (from < 0) {
    text.remove_prefix(static_cast<size_t>(-from));
    from = 0;
  }
  Put(from, text);
}

// Works on a copy because BlankControls edits in place, so the line can still be filled
// afterwards. A lone blank counts as an empty line.
std::string ListLine::Text() const {
  std::array<char, kListLineWidth + 1> copy = text_;
  int length = BlankControls(copy.data(), kListLineWidth);
  if (length == 1 && copy[0] == ' ') length = 0;
  return std::string(copy.data(), static_cast<size_t>(length));
}

int OutputListLine(int target, const ListLine& line) { return WriteTargetLine(target, line.Text()); }

int OutputListText(int target, std::string_view text) { return WriteTargetLine(target, text); }

std::string FieldText(const char* field, int width) {
  std::string text(static_cast<size_t>(width) + 1, '\0');
  int n = CopyField(text.data(), field, width);
  text.resize(static_cast<size_t>(std::max(n, 0)));
  return text;
}

std::string TimeText(TimeValue t, TimePrecision precision) {
  char text[kTimeTextSize];
  int n = FormatTime(text, t, precision);
  return std::string(text, static_cast<size_t>(std::max(n, 0)));
}

// Results over 511 characters are cut, and a formatting error, which vsnprintf reports as a
// negative count, gives an empty string.
std::string Format(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  int n = vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return std::string(text, static_cast<size_t>(std::clamp(n, 0, static_cast<int>(sizeof text) - 1)));
}

}  // namespace tikora
