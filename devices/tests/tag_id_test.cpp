/*
 * Pins down the packed form of a tag number: byte 0 is the digit count and the bytes after it hold
 * hexadecimal digits, two to a byte, high half first. Packing, formatting back to text and
 * comparing are each checked against that layout, and Packed supplies the later tests with ready
 * ids.
 */
#include "core/tag_id.h"

#include <gtest/gtest.h>

namespace tikora {
namespace {

TagId Packed(const char* text) {
  TagId id;
  id.fill(0xEE);
  EXPECT_GE(PackTagId(id.data(), text, 8), 0) << text;
  return id;
}

TEST(TagIdTest, Packing) {
  struct Case {
    const char* text;
    TagId bytes;
  } cases[] = {
      {"1A2B3", {5, 0x1A, 0x2B, 0x30, 0, 0, 0, 0}},
      {"", {0, 0, 0, 0, 0, 0, 0, 0}},
      {"7", {1, 0x70, 0, 0, 0, 0, 0, 0}},
      {"abcdef", {6, 0xAB, 0xCD, 0xEF, 0, 0, 0, 0}},
      {"1G-2", {4, 0x10, 0x02, 0, 0, 0, 0, 0}},  // other characters count as 0
      {"12345678901234", {14, 0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x34}},
      {"1234567890123", {13, 0x12, 0x34, 0x56, 0x78, 0x90, 0x12, 0x30}},
  };
  for (const Case& c : cases) {
    TagId id;
    // The 0xEE fill shows that packing itself zeroes the bytes past the digits; leftovers would
    // fail the comparison.
    id.fill(0xEE);
    EXPECT_EQ(PackTagId(id.data(), c.text, 8), static_cast<int>(strlen(c.text)));
    EXPECT_EQ(id, c.bytes) << c.text;
  }
}

TEST(TagIdTest, FifteenDigitsAreRefusedAndTheFieldKept) {
  TagId id = Packed("200012");
  const TagId before = id;
  EXPECT_EQ(PackTagId(id.data(), "123456789012345", 8), -1);
  EXPECT_EQ(id, before);
  uint8_t small[3] = {9, 9, 9};
  // One byte goes to the count, so 3 bytes hold (3 - 1) * 2 = 4 digits.
  EXPECT_EQ(PackTagId(small, "12345", 3), -1);
  EXPECT_EQ(PackTagId(small, "1234", 3), 4);
}

TEST(TagIdTest, HexText) {
  const uint8_t bytes[] = {0x1A, 0x2B, 0x30};
  char out[16];
  EXPECT_EQ(FormatTagHex(5, out, bytes), 5);
  EXPECT_STREQ(out, "1A2B3");
  EXPECT_EQ(FormatTagHex(0, out, bytes), 0);
  EXPECT_STREQ(out, "");
  const TagId id = Packed("0fe12ab34cd567");
  EXPECT_EQ(FormatTagHex(id[0], out, id.data() + 1), 14);
  EXPECT_STREQ(out, "0FE12AB34CD567");
}

TEST(TagIdTest, TagsCompareExactly) {
  EXPECT_TRUE(TagIdsEqual(Packed("200012"), Packed("200012")));
  EXPECT_FALSE(TagIdsEqual(Packed("200012"), Packed("200099")));  // differ after a zero byte
  EXPECT_FALSE(TagIdsEqual(Packed("12"), Packed("120")));
  EXPECT_TRUE(TagIdsEqual(Packed("abc"), Packed("ABC")));  // packing, not comparing, folds case
  EXPECT_FALSE(TagIdsEqual(Packed(""), Packed("")));     // no tag matches nothing
  // A first byte of 15 is above the 14 digits packing allows; here letter case and the last byte
  // both count.
  const TagId text1 = {15, 'A', 'B', 'C', 'd', 0, 0, 1};
  TagId text2 = text1;
  EXPECT_TRUE(TagIdsEqual(text1, text2));
  text2[7] = 2;
  EXPECT_FALSE(TagIdsEqual(text1, text2));
  text2 = text1;
  text2[4] = 'D';
  EXPECT_FALSE(TagIdsEqual(text1, text2));
}

}  // namespace
}  // namespace tikora
