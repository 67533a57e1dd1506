// Bit sets numbered from the most significant bit: bit i is in byte i / 8 under the
// mask 0x80 >> (i % 8). The caller owns the size; nothing is bounds-checked.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tikora {

void SetBit(uint8_t* set, int i);
void ClearBit(uint8_t* set, int i);
// The masked byte: nonzero when the bit is set.
uint8_t TestBit(const uint8_t* set, int i);
int CountSetBits(const uint8_t* bytes, size_t n);
// The n bits from `firstBit` on as a number, the first bit the most significant.
uint32_t ReadBitsAsNumber(const uint8_t* set, int firstBit, int n);
// Replaces `from` by `to` within the first n bytes, stopping at a terminating zero.
void ReplaceChar(char* text, size_t n, char from, char to);

}  // namespace tikora
