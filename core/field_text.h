#pragma once
// A fixed-width text field of a record as a string: cut at its first zero byte, without
// its leading blanks and its trailing blanks and control characters.

#include <cstring>
#include <string>

#include "core/text_utils.h"

namespace tikora {

inline std::string TrimmedField(const char* field, int width) {
  const size_t length = strnlen(field, static_cast<size_t>(width));
  size_t first = 0;
  while (first < length && field[first] == ' ') ++first;
  if (first == length) return {};
  return std::string(field + first,
                     static_cast<size_t>(TrimmedLength(field + first, static_cast<int>(length - first))));
}

}  // namespace tikora
