#include "services/bit_sets.h"

#include <array>

namespace tikora {

namespace {

constexpr std::array<uint8_t, 256> MakeBitCounts() {
  std::array<uint8_t, 256> counts{};
  for (int i = 0; i < 256; ++i) {
    int n = 0;
    for (int v = i; v; v >>= 1) n += v & 1;
    counts[i] = static_cast<uint8_t>(n);
  }
  return counts;
}

constexpr std::array<uint8_t, 256> kBitCounts = MakeBitCounts();

constexpr uint8_t Mask(int i) { return static_cast<uint8_t>(0x80u >> (i % 8)); }

}  // namespace

void SetBit(uint8_t* set, int i) { set[i / 8] |= Mask(i); }

void ClearBit(uint8_t* set, int i) { set[i / 8] &= static_cast<uint8_t>(~Mask(i)); }

uint8_t TestBit(const uint8_t* set, int i) { return set[i / 8] & Mask(i); }

int CountSetBits(const uint8_t* bytes, size_t n) {
  int total = 0;
  for (size_t i = 0; i < n; ++i) total += kBitCounts[bytes[i]];
  return total;
}

uint32_t ReadBitsAsNumber(const uint8_t* set, int firstBit, int n) {
  uint32_t value = 0;
  for (int i = firstBit; i < firstBit + n; ++i) value = (value << 1) | (TestBit(set, i) ? 1u : 0u);
  return value;
}

void ReplaceChar(char* text, size_t n, char from, char to) {
  for (size_t i = 0; i < n && text[i] != '\0'; ++i) {
    if (text[i] == from) text[i] = to;
  }
}

}  // namespace tikora
