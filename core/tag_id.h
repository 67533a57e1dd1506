// Tag identifiers as the competitor records store them: byte 0 the number of
// hexadecimal digits (at most 14), then the digits two per byte, first digit in the
// high nibble. A count above 14 means the field holds a plain text instead.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tikora {

using TagId = std::array<uint8_t, 8>;

inline constexpr int kMaxTagDigits = 14;

// Zeroes `size` bytes of `buffer`, stores the number of digits of `text` in byte 0 and
// packs the digits from byte 1 on (a character that is not a hexadecimal digit counts
// as 0). A text with more digits than the buffer holds is refused: -1, and the buffer
// is left as it was. Otherwise returns the number of digits.
int PackTagId(uint8_t* buffer, std::string_view text, int size);

// Writes `digits` upper-case hexadecimal digits from `bytes`, two per byte, high nibble
// first, and a terminating NUL. Returns `digits`.
int FormatTagHex(int digits, char* out, const uint8_t* bytes);

// Two stored tags are the same tag when their count bytes and packed bytes are equal
// (all eight bytes for a text tag). An empty tag matches nothing.
bool TagIdsEqual(const TagId& a, const TagId& b);

}  // namespace tikora
