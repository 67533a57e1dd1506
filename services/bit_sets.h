// Bit sets numbered from the most significant bit: bit i is in byte i / 8 under the
// mask 0x80 >> (i % 8). The caller owns the size; nothing is bounds-checked.
#pragma once

#include <cstdint>

namespace tikora {

void SetBit(uint8_t* set, int i);
// The masked byte: nonzero when the bit is set.
uint8_t TestBit(const uint8_t* set, int i);

}  // namespace tikora
