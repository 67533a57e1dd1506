/*
 * Checks the low-level text helpers: blank-padded fixed-width fields, splitting and number
 * reading, capitalization and word order of names, code page conversion and file names that share
 * a folder. Most of the helpers work in place on a buffer of given width, so the tests check the
 * returned length as well as the bytes left in the buffer. No state is shared between the tests.
 */
#include "core/text_utils.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace tikora {
namespace {

// Makes a field of exactly the given width, padded with blanks, so that comparing two fields also
// checks the padding.
std::string Field(const char* text, int width) {
  std::string f(static_cast<size_t>(width), ' ');
  FillField(f.data(), width, text);
  return f;
}

// The buffer is filled with 'Z' so that written padding can be told from untouched bytes; the 'Z'
// after the fifth byte shows that the width is respected. CopyField drops leading blanks and stops
// at a zero byte even inside the width. CopyTextBlankControls lets line ends through but cuts at a
// tab or another control character.
TEST(FixedFieldTest, CopyingAndTrimming) {
  char out[16];
  memset(out, 'Z', sizeof out);
  EXPECT_EQ(CopyField(out, "  12345 ", 8), 5);
  EXPECT_EQ(std::string(out, 6), "12345 ");
  EXPECT_EQ(CopyField(out, "\t AB\0CD", 7), 2);
  EXPECT_EQ(std::string(out, 5), "AB   ");
  EXPECT_EQ(CopyField(out, "        ", 8), 0);

  memset(out, 'Z', sizeof out);
  EXPECT_EQ(CopyTextBlankControls(out, "AB\tCD", 5), 2);
  EXPECT_EQ(std::string(out, 6), "AB   Z");
  EXPECT_EQ(CopyTextBlankControls(out, "A\r\nB\x01Z", 6), 4);
  EXPECT_EQ(std::string(out, 6), "A\r\nB  ");

  EXPECT_EQ(TrimmedLength("Virtanen  \t ", 12), 8);
  EXPECT_EQ(TrimmedLength("   ", 3), 0);

  char cut[] = "AB  \x02XY";
  EXPECT_EQ(CutAtControl(cut, 7), 2);
  EXPECT_EQ(std::string(cut, 5), std::string("AB\0\0\0", 5));
  char blank[] = "   ";
  EXPECT_EQ(CutAtControl(blank, 3), 1);  // never the first character

  char controls[] = "A\tB\n  ";
  EXPECT_EQ(BlankControls(controls, 6), 3);
  EXPECT_STREQ(controls, "A B   ");
  // Blanking and cutting give a length of at least 1 even when nothing visible is left, whereas
  // TrimmedLength gives 0 for a blank field.
  char empty[] = "\t\t";
  EXPECT_EQ(BlankControls(empty, 2), 1);
}

TEST(FixedFieldTest, NumbersAndTokens) {
  char decimal[] = "12,5";
  EXPECT_DOUBLE_EQ(ParseDecimal(decimal), 12.5);
  char plain[] = " 3.25km";
  EXPECT_DOUBLE_EQ(ParseDecimal(plain), 3.25);
  char none[] = "x";
  EXPECT_DOUBLE_EQ(ParseDecimal(none), 0.0);

  // A run shorter than three separators becomes as many blanks, and the run of three becomes one
  // '|'.
  char runs[] = "a;b;;;c;;d;;";
  EXPECT_EQ(CollapseSeparatorRuns(runs, 3, '|', ";"), 8);
  EXPECT_STREQ(runs, "a b|c  d");  // the run at the end is dropped

  // Empty tokens are skipped, and the pointers left over are set to empty strings, so a caller may
  // read all five. When the limit is reached, the last token still ends at its own separator.
  char text[] = ",a,,bc;d";
  char* tokens[5];
  EXPECT_EQ(SplitTokens(tokens, text, ",;", 5), 3);
  EXPECT_STREQ(tokens[0], "a");
  EXPECT_STREQ(tokens[1], "bc");
  EXPECT_STREQ(tokens[2], "d");
  EXPECT_STREQ(tokens[3], "");
  EXPECT_STREQ(tokens[4], "");
  char many[] = "1 2 3 4";
  EXPECT_EQ(SplitTokens(tokens, many, " ", 2), 2);
  EXPECT_STREQ(tokens[1], "2");
}

// A blank, a hyphen or a full stop starts a new word, but an apostrophe does not. The bytes are
// Windows letters, one per character.
TEST(NameTest, Capitalization) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"MATTI-PEKKA \xC4IJ\xC4L\xC4", "Matti-Pekka \xC4ij\xE4l\xE4"},
      {"\xE4ij\xE4l\xE4", "\xE4ij\xE4l\xE4"},  // a lower-case ä is kept
      {"\x8E\x99RNI j.r.r", "\xC4\xF6rni J.R.R"},  // DOS codes become Windows letters
      {"o'NEIL \xC9MILE", "O'neil \xC9mile"},
  };
  for (const Case& c : cases) {
    std::string s = c.in;
    CapitalizeName(s.data(), static_cast<int>(s.size()));
    EXPECT_EQ(s, c.out);
  }
}

// With false the first word moves to the end; with true the last word moves to the front, and a
// double blank shrinks to one.
TEST(NameTest, WordOrder) {
  std::string name = Field("Virtanen Matti Juhani", 32);
  RotateNameOrder(name.data(), 32, false);
  EXPECT_EQ(name, Field("Matti Juhani Virtanen", 32));
  name = Field("Virtanen  Matti Juhani", 32);
  RotateNameOrder(name.data(), 32, true);
  EXPECT_EQ(name, Field("Juhani Virtanen Matti", 32));
  name = Field("Virtanen", 32);
  RotateNameOrder(name.data(), 32, true);
  EXPECT_EQ(name, Field("Virtanen", 32));

  name = Field("Matti Juhani Virtanen", 32);
  EXPECT_EQ(TrimMiddleNames(name.data(), 32), 14);
  EXPECT_EQ(name, Field("Matti Virtanen", 32));
  name = Field(" Matti ", 32);
  // The leading blank is counted in the length: one blank and five letters.
  EXPECT_EQ(TrimMiddleNames(name.data(), 32), 6);
}

TEST(EncodingTest, CodePageAndUtf8) {
  EXPECT_EQ(AnsiToUtf8("\xE4"), "\xC3\xA4");
  EXPECT_EQ(AnsiToUtf8("\x80"), "\xE2\x82\xAC");  // the euro sign, not U+0080
  // Starts as true so that the check for false proves the function sets it. The three bytes of one
  // unknown character become a single '?'.
  bool lossy = true;
  EXPECT_EQ(Utf8ToAnsi("\xC3\xA4\xE2\x82\xAC", &lossy), "\xE4\x80");
  EXPECT_FALSE(lossy);
  EXPECT_EQ(Utf8ToAnsi("a\xE4\xB8\x80", &lossy), "a?");
  EXPECT_TRUE(lossy);
}

// A null column in the table means that part of the name is kept. In the third case the dot
// belongs to the folder, so the file has no extension: the new one is appended and the result is
// -1.
TEST(FileNameTest, SiblingNames) {
  struct Case {
    const char* path;
    const char* base;
    const char* extension;
    const char* out;
    int result;
  } cases[] = {
      {"C:\\kisat\\hiihto.dat", nullptr, ".VAJ", "C:\\kisat\\hiihto.VAJ", 0},
      {"C:\\kisat\\hiihto.dat", "valitalletus", nullptr, "C:\\kisat\\valitalletus.dat", 0},
      {"/home/k/kisa.v1/hiihto", nullptr, ".txt", "/home/k/kisa.v1/hiihto.txt", -1},
      {"hiihto.dat", "x", ".klo", "x.klo", 0},
      {"C:kisa.dat", nullptr, ".ESR", "C:kisa.ESR", 0},
  };
  for (const Case& c : cases) {
    std::string out;
    // The optionals are filled only from non-null pointers, because a string_view must not be
    // built from a null pointer.
    std::optional<std::string_view> base, extension;
    if (c.base) base = c.base;
    if (c.extension) extension = c.extension;
    EXPECT_EQ(MakeSiblingFileName(c.path, &out, base, extension), c.result) << c.path;
    EXPECT_EQ(out, c.out);
  }
}

}  // namespace
}  // namespace tikora
