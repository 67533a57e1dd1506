/*
 * Compares the Windows-1252, CP850 and UTF-8 conversions with iconv for each of the 256 byte
 * values, in both directions between the two code pages. Where iconv reports no mapping, the tests
 * expect a fixed substitute: a question mark between code pages, the byte's own number as code
 * point in UTF-8. Malformed UTF-8 and case mapping are checked against tables and pairs written by
 * hand. The tests share no state and can run in any order.
 */
#include "platform/codepage.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <string>

namespace tikora::platform {
namespace {

// glibc's iconv is the oracle; it returns false where it has no mapping.
bool IconvOne(const char* from, const char* to, const std::string& in, std::string* out) {
  iconv_t cd = iconv_open(to, from);
  // An encoding name iconv doesn't know gives the same false as an unmapped byte, so callers check
  // separately that the oracle really answered.
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  // Ample for the one-byte inputs used here: a CP1252 character takes at most three bytes in
  // UTF-8.
  char buf[16];
  char* src = const_cast<char*>(in.data());
  size_t srcLeft = in.size();
  char* dst = buf;
  size_t dstLeft = sizeof buf;
  size_t r = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
  iconv_close(cd);
  if (r == static_cast<size_t>(-1) || srcLeft != 0) return false;
  out->assign(buf, static_cast<size_t>(dst - buf));
  return true;
}

bool IsCp1252Hole(int b) { return b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D; }

TEST(CodePage, EveryCp1252ByteToUtf8MatchesIconv) {
  for (int b = 0; b < 256; ++b) {
    std::string in(1, static_cast<char>(b));
    std::string expect;
    if (!IconvOne("CP1252", "UTF-8", in, &expect)) {
      // Accepts a refusal from iconv only for the five unassigned bytes; any other refusal ends
      // the test.
      ASSERT_TRUE(IsCp1252Hole(b)) << "iconv lacks byte " << b;
      // A hole keeps its own number as code point.
      expect = std::string{static_cast<char>(0xC2), static_cast<char>(b)};
    }
    EXPECT_EQ(Cp1252ToUtf8(in), expect) << "byte " << b;
    // Starts as true so that the check below shows the conversion clears the flag itself.
    bool lossy = true;
    EXPECT_EQ(Utf8ToCp1252(expect, &lossy), in) << "byte " << b;
    EXPECT_FALSE(lossy);
  }
  EXPECT_EQ(Cp1252ToUtf8("\x80"), "\xE2\x82\xAC");
}

TEST(CodePage, EveryCp1252ByteToCp850MatchesIconv) {
  int mapped = 0;
  for (int b = 0; b < 256; ++b) {
    std::string in(1, static_cast<char>(b));
    std::string expect;
    if (IconvOne("CP1252", "CP850", in, &expect)) {
      ++mapped;
      ASSERT_EQ(expect.size(), 1u);
      EXPECT_EQ(Cp1252ToCp850(static_cast<unsigned char>(b)), static_cast<unsigned char>(expect[0]))
          << "byte " << b;
      // The way back must return the same byte, so no two mapped bytes may share a CP850 byte.
      EXPECT_EQ(Cp850ToCp1252(static_cast<unsigned char>(expect[0])), b) << "byte " << b;
    } else {
      EXPECT_EQ(Cp1252ToCp850(static_cast<unsigned char>(b)), '?') << "byte " << b;
    }
  }
  // Guards against an oracle that answered for hardly any byte, which would leave the comparison
  // branch nearly unused.
  EXPECT_GT(mapped, 200);
}

TEST(CodePage, EveryCp850ByteBackMatchesIconv) {
  for (int b = 0; b < 256; ++b) {
    std::string in(1, static_cast<char>(b));
    std::string expect;
    if (IconvOne("CP850", "CP1252", in, &expect)) {
      EXPECT_EQ(Cp850ToCp1252(static_cast<unsigned char>(b)), static_cast<unsigned char>(expect[0]))
          << "byte " << b;
    } else {
      EXPECT_EQ(Cp850ToCp1252(static_cast<unsigned char>(b)), '?') << "byte " << b;
    }
  }
}

TEST(CodePage, MalformedUtf8BecomesQuestionMarksAndIsReportedOnce) {
  struct Case {
    std::string in;
    std::string out;
    bool lossy;
  };
  // A sequence of valid shape counts as one mark however long it is: ED A0 80 gives one. C0 can't
  // begin a sequence, so C0 and AF give one each.
  const Case cases[] = {
      {"abc", "abc", false},
      {"\xC3\xA4", "\xE4", false},                 // ä
      {"\xC3", "?", true},                         // cut off at the end: no read past it
      {"\xE2\x82", "?", true},                     // cut three-byte sequence
      {"x\xE2\x82\xACy", "x\x80y", false},         // euro sign
      {"\xC0\xAF", "??", true},                    // overlong
      {"\xED\xA0\x80", "?", true},                 // surrogate
      {"\xE4\xB8\xAD", "?", true},                 // CJK, not in the code page
      {"\xF0\x9F\x98\x80!", "?!", true},           // emoji
      {"\x80\xBF", "??", true},                    // stray continuation bytes
      {"\xC3\x41", "?A", true},                    // lead byte followed by ASCII
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected flag, so a call that leaves it unset fails in either
    // case.
    bool lossy = !c.lossy;
    EXPECT_EQ(Utf8ToCp1252(c.in, &lossy), c.out) << c.in;
    EXPECT_EQ(lossy, c.lossy) << c.in;
  }
}

TEST(CodePage, CaseMappingCoversAccentedLetters) {
  EXPECT_TRUE(Cp1252EqualNoCase("L\xe4ht\xf6", "L\xc4HT\xd6"));
  // These pairs aren't all 0x20 apart: E5 and C5 are, but 9A and 8A differ by 0x10 and FF and 9F
  // by 0x60.
  EXPECT_TRUE(Cp1252EqualNoCase("\xe5\x9a\x9c\x9e\xff", "\xc5\x8a\x8c\x8e\x9f"));
  // F7 and D7 are 0x20 apart like many letter pairs, so plain arithmetic on the byte would wrongly
  // match them.
  EXPECT_FALSE(Cp1252EqualNoCase("\xf7", "\xd7"));  // division and multiplication signs
  EXPECT_FALSE(Cp1252EqualNoCase("abc", "abcd"));
  EXPECT_EQ(Cp1252ToLower(0xC4), 0xE4);
  EXPECT_EQ(Cp1252ToUpper('1'), '1');
}

}  // namespace
}  // namespace tikora::platform
