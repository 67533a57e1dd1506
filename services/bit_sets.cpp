/*
 * Sets and tests single bits; bit 10 is byte 1, mask 0x20.
 */
#include "services/bit_sets.h"

namespace tikora {

namespace {

constexpr uint8_t Mask(int i) { return static_cast<uint8_t>(0x80u >> (i % 8)); }

}  // namespace

void SetBit(uint8_t* set, int i) { set[i / 8] |= Mask(i); }

uint8_t TestBit(const uint8_t* set, int i) { return set[i / 8] & Mask(i); }

}  // namespace tikora
