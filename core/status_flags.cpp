/*
 * Turns a competitor's status bits and a class's three flag bytes into short texts and back. The
 * hexadecimal form of the competitor flags can be read again, while their letters are for showing
 * only. The class text is positional after its 'x', so writer and reader have to change together.
 * No state is kept, and the letter writers do not check the room in the caller's buffer.
 */
#include "core/status_flags.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace tikora {

namespace {

struct FlagLetter {
  uint32_t bit;
  char letter;
};

// 'U' comes before 'T' although its bit is higher: the list view shows them so.
constexpr FlagLetter kCompetitorLetters[] = {
    {kFlagOutOfResults, '*'}, {kFlagDisqualified, 'H'}, {kFlagDidNotStart, 'P'},
    {kFlagDidNotFinish, 'K'}, {kFlagDoctorsNote, 'L'},  {kFlagMassStarted, 'Y'},
    {kFlagPlacingFixed, 'A'}, {kFlagLateEntry, 'J'},    {kFlagOutsideCompetition, 'U'},
    {kFlagChecked, 'T'},      {kFlagLapped, 'V'},       {kFlagStatusCsp, 'C'},
};

// Gives a digit only for 0 to 9; the callers mask or shift their values to at most 7.
char Digit(int v) { return static_cast<char>('0' + v); }

}  // namespace

int FormatFlagsHex(const Competitor& c, char* out) {
  return snprintf(out, 9, "%08X", static_cast<unsigned>(c.flags));
}

int ParseFlagsHex(Competitor& c, const char* text) {
  unsigned value = 0;
  if (sscanf(text, "%8X", &value) == 1) c.flags = value;
  return 0;
}

int FlagsToLetters(const Competitor& c, char* out) {
  int n = 0;
  for (const FlagLetter& f : kCompetitorLetters)
    if (c.flags & f.bit) out[n++] = f.letter;
  out[n] = '\0';
  return n;
}

int ClassFlagsToText(const ClassRecord& cls, char* out) {
  const uint8_t b0 = cls.flags[0], b1 = cls.flags[1], b2 = cls.flags[2];
  const int kind = (b0 & kClassKindMask) >> 3;
  int n = 0;
  if (b0 & 0x01) out[n++] = 'E';
  if (b0 & 0x02) out[n++] = 'S';
  if (b0 & 0x04) out[n++] = 'K';
  if (kind == kKindAuxiliary) out[n++] = 'Y';
  if (kind == kKindTeamResult) out[n++] = 'P';
  if (b0 & 0x20) out[n++] = 'A';
  if (b0 & 0x40) out[n++] = 'N';
  if (b0 & 0x80) out[n++] = 'V';
  out[n++] = 'x';
  // The low two bits make one digit and the other six a digit each: 0x85 is written as 1, then
  // 100001, lowest bit first.
  out[n++] = Digit(b1 & 0x03);
  for (int bit = 2; bit <= 7; ++bit) out[n++] = Digit((b1 >> bit) & 1);
  out[n++] = Digit(b2 & 0x07);
  out[n++] = Digit(b2 >> 5);
  out[n++] = Digit((b2 >> 4) & 1);
  // The kind is repeated as a number because just two of its values have a letter.
  out[n++] = Digit(kind);
  out[n] = '\0';
  return n;
}

int ClassFlagsFromText(ClassRecord& cls, const char* text) {
  uint8_t b0 = 0;
  int i = 0;
  // Eight letters fit before the 'x', so the search for it stops after nine characters.
  for (; i < 9 && text[i] != '\0' && text[i] != 'x'; ++i) {
    switch (text[i] >= 'a' && text[i] <= 'z' ? text[i] - 32 : text[i]) {
      case 'E': b0 |= 0x01; break;
      case 'S': b0 |= 0x02; break;
      case 'K': b0 |= 0x04; break;
      case 'Y': b0 = static_cast<uint8_t>((b0 & ~kClassKindMask) | kKindAuxiliary << 3); break;
      case 'P': b0 = static_cast<uint8_t>((b0 & ~kClassKindMask) | kKindTeamResult << 3); break;
      case 'A': b0 |= 0x20; break;
      case 'V': b0 |= 0x80; break;
      default: break;  // 'N' is set by no text
    }
  }
  // The byte is replaced whole: a letter missing from the text clears its bit.
  cls.flags[0] = b0;
  if (i >= 9 || text[i] != 'x') return 0;
  const char* digits = text + i + 1;
  uint8_t& b1 = cls.flags[1];
  uint8_t& b2 = cls.flags[2];
  // Position p (1-based) is read only when the text reaches it.
  for (int p = 1; p <= 11 && digits[p - 1] != '\0'; ++p) {
    // ASCII digits carry their value in the low bits ('3' is 0x33), so masking the character is
    // enough.
    const int v = static_cast<unsigned char>(digits[p - 1]);
    if (p == 1) {
      b1 = static_cast<uint8_t>((b1 & ~0x03) | (v & 0x03));
    } else if (p <= 7) {
      const int bit = p;  // positions 2-7 are bits 2-7
      b1 = static_cast<uint8_t>((b1 & ~(1 << bit)) | ((v & 1) << bit));
    } else if (p == 8) {
      b2 = static_cast<uint8_t>((b2 & ~0x07) | (v & 0x07));
    } else if (p == 9) {
      b2 = static_cast<uint8_t>((b2 & ~0xE0) | (((v - '0') << 5) & 0xE0));
    } else if (p == 10) {
      b2 = static_cast<uint8_t>((b2 & ~0x10) | ((v & 1) << 4));
    } else {
      // The last digit overrides the kind that the letters gave.
      cls.flags[0] = static_cast<uint8_t>((cls.flags[0] & ~kClassKindMask) | ((v & 0x03) << 3));
    }
  }
  return 0;
}

}  // namespace tikora
