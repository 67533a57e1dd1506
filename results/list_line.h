// The 120-character line that every list row is laid out in: fields placed at columns
// or right-aligned to end before one, then put out to the print layer or a file with
// control characters blanked and trailing blanks cut.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/time_value.h"

namespace tikora {

inline constexpr int kListLineWidth = 120;

class ListLine {
 public:
  ListLine() { Clear(); }
  // NUL-filled: gaps become blanks on output.
  void Clear() { text_.fill('\0'); }
  void Blank() { text_.fill(' '); }
  // The text from the column on, cut at the line's end; returns the column after it.
  int Put(int column, std::string_view text);
  // A fixed-width field copied without its leading blanks, up to its last character.
  int PutField(int column, const char* field, int width);
  // The text ending in column end - 1.
  void PutRight(int end, std::string_view text);
  // The line as it goes out: controls blanked, trailing blanks cut.
  std::string Text() const;
  char* Data() { return text_.data(); }

 private:
  std::array<char, kListLineWidth + 1> text_{};
};

// A line to the print layer (-1) or an output file; returns PrintLineNo after it.
int OutputListLine(int target, const ListLine& line);
int OutputListText(int target, std::string_view text);

// Field helpers: the field without leading blanks and controls, up to its last character.
std::string FieldText(const char* field, int width);
template <size_t N>
std::string FieldText(const std::array<char, N>& field) {
  return FieldText(field.data(), static_cast<int>(N));
}
std::string TimeText(TimeValue t, TimePrecision precision);
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace tikora
