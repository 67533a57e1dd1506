/*
 * Packs hexadecimal digits two to a byte behind a count byte, writes them out again and compares
 * stored tags. The count byte decides how much of a tag is compared.
 */
#include "core/tag_id.h"

#include <cstring>

namespace tikora {

namespace {

int NibbleOf(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return 0;
}

}  // namespace

int PackTagId(uint8_t* buffer, std::string_view text, int size) {
  if (size < 1) return -1;
  const int digits = static_cast<int>(text.size());
  // A longer text would run past the field or need a count the field reads as text.
  if (digits > 2 * (size - 1) || digits > kMaxTagDigits) return -1;
  memset(buffer, 0, static_cast<size_t>(size));
  buffer[0] = static_cast<uint8_t>(digits);
  for (int i = 0; i < digits; ++i) {
    const int nibble = NibbleOf(text[static_cast<size_t>(i)]);
    // Even positions fill the high nibble: "1A3" is stored as 03 1A 30.
    buffer[1 + i / 2] |= static_cast<uint8_t>(i % 2 == 0 ? nibble << 4 : nibble);
  }
  return digits;
}

int FormatTagHex(int digits, char* out, const uint8_t* bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (int i = 0; i < digits; ++i) {
    const uint8_t b = bytes[i / 2];
    out[i] = kHex[i % 2 == 0 ? b >> 4 : b & 0x0F];
  }
  // A negative count still leaves a terminated, empty text.
  out[digits < 0 ? 0 : digits] = '\0';
  return digits;
}

bool TagIdsEqual(const TagId& a, const TagId& b) {
  if (a[0] == 0 || a[0] != b[0]) return false;
  // An odd count is rounded up to whole bytes: three digits compare the count and two bytes.
  const size_t compared = a[0] <= kMaxTagDigits ? 1 + (a[0] + 1u) / 2 : a.size();
  return memcmp(a.data(), b.data(), compared) == 0;
}

}  // namespace tikora
