/*
 * Checks the text forms of the flag words: letters for a competitor's flags, the same flags as
 * eight hexadecimal digits, and the option text of a class. The letters are only written here,
 * while the other two forms are also read back. The tests are tables of cases on local records,
 * with no fixture or shared state.
 */
#include "core/status_flags.h"

#include <gtest/gtest.h>

#include <string>

namespace tikora {
namespace {

// The letters come out in a fixed order of their own, and flags without a letter add nothing, as
// the last case shows. The returned number is the length of the text without its terminator.
TEST(StatusFlagsTest, CompetitorLetters) {
  struct Case {
    uint32_t flags;
    const char* letters;
  } cases[] = {
      {0, ""},
      {0x301, "*UT"},  // 'U' before 'T'
      {0x5FFF | kFlagStatusCsp, "*HPKLYAJUTVC"},
      {kFlagOwnStartTime | kFlagHasComment | kFlagThousandths | kFlagStatusRal | 0x30000, ""},
  };
  for (const Case& c : cases) {
    Competitor comp;
    comp.flags = c.flags;
    char out[16];
    EXPECT_EQ(FlagsToLetters(comp, out), static_cast<int>(std::string(c.letters).size()));
    EXPECT_STREQ(out, c.letters) << std::hex << c.flags;
  }
}

// Reading replaces the whole word instead of adding bits: after "0000001a" nothing of 0x00C02301
// is left. Small hexadecimal letters are accepted.
TEST(StatusFlagsTest, HexFormAndItsReading) {
  Competitor c;
  c.flags = 0x00C02301;
  char out[9];
  EXPECT_EQ(FormatFlagsHex(c, out), 8);
  EXPECT_STREQ(out, "00C02301");
  EXPECT_EQ(ParseFlagsHex(c, "zz"), 0);
  EXPECT_EQ(c.flags, 0x00C02301u);  // not hexadecimal: unchanged
  ParseFlagsHex(c, "0000001a");
  EXPECT_EQ(c.flags, 0x1Au);
}

// After the 'x' come eleven digits: seven from the second byte, whose two lowest bits share the
// first digit, three from the third byte and last the kind from bits 3 and 4 of the first. For
// 0xBC the low three bits give 4, the top three give 5 and bit 4 gives 1, hence "451" before the
// kind.
TEST(StatusFlagsTest, ClassFlagText) {
  struct Case {
    uint8_t b0, b1, b2;
    const char* text;
  } cases[] = {
      {0x20, 0, 0, "Ax00000000000"},
      {0x21, 0, 0, "EAx00000000000"},
      {0xE7 | 2 << 3, 0, 0, "ESKYANVx00000000002"},
      {1 << 3, 0, 0, "Px00000000001"},
      {3 << 3, 0, 0, "x00000000003"},  // a fitness class has no letter
      {0, 0xFF, 0, "x31111110000"},
      {0, 0, 0xBC, "x00000004510"},    // phase 4, method 5, one common time; bit 3 unwritten
  };
  for (const Case& c : cases) {
    ClassRecord k;
    k.flags = {c.b0, c.b1, c.b2};
    char out[24];
    EXPECT_EQ(ClassFlagsToText(k, out), static_cast<int>(std::string(c.text).size()));
    EXPECT_STREQ(out, c.text);
  }
}

// Letters rewrite the first byte as a whole, while a digit changes just its own bits: "Ax1" turns
// 0xFC into 0xFD and leaves the third byte alone. In the last case the 'x' is the tenth character,
// so the 3 after it is ignored.
TEST(StatusFlagsTest, ClassFlagTextReadBack) {
  struct Case {
    const char* name;
    std::array<uint8_t, 3> before;
    const char* text;
    std::array<uint8_t, 3> after;
  } cases[] = {
      {"letters clear 'N'", {0x40, 0, 0}, "Ax00000000000", {0x20, 0, 0}},
      {"no 'x' keeps the rest", {0x40, 0x5C, 0xAB}, "esk", {0x07, 0x5C, 0xAB}},
      {"all positions", {0, 0, 0x08}, "ESKVAx31111114510", {0xA7, 0xFF, 0xBC | 0x08}},
      {"kind digit overrides letter", {0, 0, 0}, "Yx00000000003", {3 << 3, 0, 0}},
      {"short text keeps the missing positions", {0, 0xFC, 0xF7}, "Ax1", {0x20, 0xFD, 0xF7}},
      {"'x' later than 9 is not read", {0, 0x01, 0}, "EEEEEEEEEx3", {0x01, 0x01, 0}},
  };
  for (const Case& c : cases) {
    ClassRecord k;
    k.flags = c.before;
    EXPECT_EQ(ClassFlagsFromText(k, c.text), 0);
    EXPECT_EQ(k.flags, c.after) << c.name;
  }
}

TEST(StatusFlagsTest, ClassFlagsSurviveTheirTextExceptTheUnwrittenBits) {
  for (int v = 0; v < 4096; v += 37) {
    ClassRecord k;
    k.flags = {static_cast<uint8_t>(v * 3), static_cast<uint8_t>(v >> 2), static_cast<uint8_t>(v * 7)};
    char text[24];
    ClassFlagsToText(k, text);
    ClassRecord back;
    // The text does not carry this bit and the reader leaves it as it was, so it must be set
    // beforehand for the records to compare equal.
    back.flags = {0, 0, static_cast<uint8_t>(k.flags[2] & kClassSkippedBySearch)};
    ClassFlagsFromText(back, text);
    back.flags[0] |= k.flags[0] & kClassOptionN;  // 'N' is written but never read
    EXPECT_EQ(back.flags, k.flags) << text;
  }
}

}  // namespace
}  // namespace tikora
