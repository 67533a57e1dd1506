/*
 * Converts text between Windows-1252, UTF-8 and code page 850, and folds case within Windows-1252.
 * UTF-8 goes by way of Unicode code points, with a table for bytes 0x80..0x9F. The other
 * conversions look up 256-byte maps, which the first call builds by pairing bytes of the two pages
 * that have the same code point. The maps change no length; text can grow on its way to UTF-8 and
 * cannot grow on its way back.
 */
#include "platform/codepage.h"

#include <array>

namespace tikora::platform {

namespace {

// 0x80..0x9F of Windows-1252; the five holes keep their own number.
constexpr uint16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// 0x80..0xFF of code page 850.
constexpr uint16_t kCp850High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

struct ByteMaps {
  std::array<unsigned char, 256> toCp850{};
  std::array<unsigned char, 256> toCp1252{};
  std::array<unsigned char, 256> upper{};
  std::array<unsigned char, 256> lower{};
};

uint32_t Cp850ToCodePoint(unsigned char byte) {
  return byte < 0x80 ? byte : kCp850High[byte - 0x80];
}

ByteMaps BuildMaps() {
  ByteMaps m;
  // The defaults need a loop of their own: the next loop writes toCp1252 at any index, and a
  // default set later would wipe out a pair.
  for (int b = 0; b < 256; ++b) {
    m.toCp850[b] = '?';
    m.toCp1252[b] = '?';
    m.upper[b] = static_cast<unsigned char>(b);
    m.lower[b] = static_cast<unsigned char>(b);
  }
  for (int b = 0; b < 256; ++b) {
    uint32_t cp = Cp1252ToCodePoint(static_cast<unsigned char>(b));
    // For ä, byte 0xE4 has code point 0xE4, found at CP850 byte 0x84, so both directions are set
    // at once. The euro sign finds no match and stays '?'.
    for (int o = 0; o < 256; ++o) {
      if (Cp850ToCodePoint(static_cast<unsigned char>(o)) == cp) {
        m.toCp850[b] = static_cast<unsigned char>(o);
        m.toCp1252[o] = static_cast<unsigned char>(b);
        break;
      }
    }
  }
  for (int b = 'a'; b <= 'z'; ++b) {
    m.upper[b] = static_cast<unsigned char>(b - 32);
    m.lower[b - 32] = static_cast<unsigned char>(b);
  }
  // Latin-1 letters: 0xE0..0xFE pair with 0xC0..0xDE, except ÷ (0xF7) and × (0xD7).
  for (int b = 0xE0; b <= 0xFE; ++b) {
    if (b == 0xF7) continue;
    m.upper[b] = static_cast<unsigned char>(b - 32);
    m.lower[b - 32] = static_cast<unsigned char>(b);
  }
  // These pairs are not 32 apart. ÿ (0xFF) less 32 would give 0xDF, which is ß, so the loop above
  // stops at 0xFE.
  const unsigned char pairs[][2] = {{0x9A, 0x8A}, {0x9C, 0x8C}, {0x9E, 0x8E}, {0xFF, 0x9F}};
  for (auto& p : pairs) {
    m.upper[p[0]] = p[1];
    m.lower[p[1]] = p[0];
  }
  return m;
}

const ByteMaps& Maps() {
  // Built once at first use; a second thread that comes meanwhile waits until the maps are
  // complete.
  static const ByteMaps maps = BuildMaps();
  return maps;
}

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    // The euro sign, 0x20AC, becomes 0xE2 0x82 0xAC.
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

uint32_t Cp1252ToCodePoint(unsigned char byte) {
  if (byte >= 0x80 && byte < 0xA0) return kCp1252High[byte - 0x80];
  return byte;
}

bool CodePointToCp1252(uint32_t cp, unsigned char* byte) {
  // From 0xA0 to 0xFF both numberings agree. 0x80..0x9F must go through the table: 0x81 finds
  // itself there, 0x80 finds nothing and gives false, with *byte untouched.
  if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
    *byte = static_cast<unsigned char>(cp);
    return true;
  }
  for (int i = 0; i < 32; ++i) {
    if (kCp1252High[i] == cp) {
      *byte = static_cast<unsigned char>(0x80 + i);
      return true;
    }
  }
  return false;
}

std::string Cp1252ToUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (char c : text) AppendUtf8(out, Cp1252ToCodePoint(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf8ToCp1252(std::string_view in, bool* lossy) {
  std::string out;
  out.reserve(in.size());
  bool lost = false;
  size_t i = 0;
  const size_t n = in.size();
  while (i < n) {
    unsigned char c = static_cast<unsigned char>(in[i]);
    if (c < 0x80) {
      out += static_cast<char>(c);
      ++i;
      continue;
    }
    size_t len;
    uint32_t cp;
    // Lead bytes 0xC0 and 0xC1 are left out because they could only begin an overlong form; they
    // get the '?' below, as does a stray continuation byte.
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
      cp = c & 0x1F;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      cp = c & 0x0F;
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      cp = c & 0x07;
    } else {
      out += '?';
      lost = true;
      ++i;
      continue;
    }
    size_t k = 1;
    // Stops at the end of the input or at the first byte that is no continuation byte; k then
    // falls short of len.
    for (; k < len && i + k < n; ++k) {
      unsigned char cc = static_cast<unsigned char>(in[i + k]);
      if ((cc & 0xC0) != 0x80) break;
      cp = (cp << 6) | (cc & 0x3F);
    }
    // Overlong forms, surrogates and code points above U+10FFFF are malformed too.
    bool valid = k == len && !(len == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) &&
                 !(len == 4 && (cp < 0x10000 || cp > 0x10FFFF));
    unsigned char b;
    // One '?' stands for a whole sequence. A byte order mark decodes to U+FEFF, which the page
    // lacks, so it also becomes '?' and sets lossy.
    if (valid && CodePointToCp1252(cp, &b)) {
      out += static_cast<char>(b);
    } else {
      out += '?';
      lost = true;
    }
    // Only the bytes taken are passed, so the byte that broke a sequence is read anew: 0xC3 0x41
    // gives "?A".
    i += k;
  }
  if (lossy) *lossy = lost;
  return out;
}

unsigned char Cp1252ToCp850(unsigned char byte) { return Maps().toCp850[byte]; }
unsigned char Cp850ToCp1252(unsigned char byte) { return Maps().toCp1252[byte]; }

// Works byte for byte, so the length stays. A character turned into '?' does not come back through
// Cp850ToCp1252.
std::string Cp1252ToCp850(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(Cp1252ToCp850(static_cast<unsigned char>(c)));
  return out;
}

std::string Cp850ToCp1252(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(Cp850ToCp1252(static_cast<unsigned char>(c)));
  return out;
}

unsigned char Cp1252ToUpper(unsigned char byte) { return Maps().upper[byte]; }
unsigned char Cp1252ToLower(unsigned char byte) { return Maps().lower[byte]; }

// Each byte is compared with its counterpart in upper case, so ß never equals "ss": the lengths
// differ.
bool Cp1252EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (Cp1252ToUpper(static_cast<unsigned char>(a[i])) !=
        Cp1252ToUpper(static_cast<unsigned char>(b[i])))
      return false;
  }
  return true;
}

}  // namespace tikora::platform
