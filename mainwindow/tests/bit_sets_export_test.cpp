/*
 * Pins the exact results of the bit set helpers and of two export formatters, checking both the
 * text written and the position returned.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "services/bit_sets.h"
#include "services/export_fields.h"

namespace tikora {
namespace {

TEST(BitSets, BitsAreNumberedFromTheMostSignificantBit) {
  uint8_t set[3] = {0, 0, 0};
  SetBit(set, 0);
  SetBit(set, 9);
  SetBit(set, 23);
  EXPECT_EQ(set[0], 0x80);
  EXPECT_EQ(set[1], 0x40);
  EXPECT_EQ(set[2], 0x01);
  // The result is the masked bit, not 1: bit 9 is in byte 1 under 0x80 >> 1 = 0x40.
  EXPECT_EQ(TestBit(set, 9), 0x40);
  EXPECT_EQ(TestBit(set, 8), 0);
}

TEST(ExportFields, SecondsWithADecimalComma) {
  // With -5, whole seconds divide to 0, so the minus sign cannot come from them.
  struct Case {
    int32_t hundredths;
    const char* text;
  } cases[] = {{12345, "123,45;"}, {5, "0,05;"}, {-5, "-0,05;"}, {0, "0,00;"}};
  for (const Case& c : cases) {
    char text[16];
    size_t semicolon = FormatSecondsDecimal(text, c.hundredths);
    EXPECT_STREQ(text, c.text);
    EXPECT_EQ(text[semicolon], ';');
    EXPECT_EQ(semicolon, std::strlen(c.text) - 1);
  }
}

TEST(ExportFields, ClockTimeFieldCutToThePrecision) {
  const int32_t t = 12 * 360000 + 33 * 6000 + 5456;  // 12:33:54,56
  struct Case {
    // '@' takes thousandths, the others hundredths; surplus digits are cut, not rounded: 54,56
    // gives 54,5 under '>'.
    int32_t time;
    char precision;
    unsigned char quote;
    const char* text;
  } cases[] = {
      {t, '>', 0, "12:33:54,5"},
      {t, '>', '"', "\"12:33:54,5\""},
      {t, '?', 0, "12:33:54,56"},
      {t, '=', 0, "12:33:54"},
      {t * 10 + 7, '@', 0, "12:33:54,567"},
      {-6000, '?', 0, "-00:01:00,00"},
      {30 * 360000, '=', 0, "30:00:00"},  // hours run past 24
      {t, '=', 0xB4, "\xB4" "12:33:54\xB4"},
  };
  for (const Case& c : cases) {
    char text[24];
    size_t end = FormatClockTimeField(text, c.time, c.precision, c.quote);
    EXPECT_STREQ(text, c.text) << c.precision;
    // Here the return is the full length, quotes included: 10 bare, 12 quoted under '>'.
    EXPECT_EQ(end, std::strlen(c.text));
  }
}

}  // namespace
}  // namespace tikora
