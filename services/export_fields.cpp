/*
 * Writes times into the caller's buffer with integer arithmetic and returns a position from which
 * the caller can go on writing.
 */
#include "services/export_fields.h"

#include <cstdio>
#include <cstdlib>

namespace tikora {

size_t FormatSecondsDecimal(char* text, int32_t hundredths) {
  long long v = hundredths;
  long long a = std::llabs(v);
  // Integer arithmetic gives "%.2f" of v / 100 exactly, whatever the locale.
  int n = std::snprintf(text, 16, "%s%lld,%02lld;", v < 0 ? "-" : "", a / 100, a % 100);
  return static_cast<size_t>(n - 1);
}

size_t FormatClockTimeField(char* text, int32_t time, char precision, unsigned char quote) {
  size_t pos = 0;
  if (quote) text[pos++] = static_cast<char>(quote);
  long long value = time;
  long long asGiven = std::llabs(value);
  // The last digit is put back after formatting: 12345 becomes 1234, "00:00:12,34", then
  // "00:00:12,345".
  if (precision == '@') value /= 10;
  if (value < 0) {
    text[pos++] = '-';
    value = -value;
  }
  int n = std::snprintf(text + pos, 24 - pos, "%02lld:%02d:%02d,%02d", value / 360000,
                        static_cast<int>(value / 6000 % 60), static_cast<int>(value / 100 % 60),
                        static_cast<int>(value % 100));
  pos += static_cast<size_t>(n);
  if (precision == '=') {
    // Drops the comma and both decimals; the tenths case below drops one digit.
    pos -= 3;
  } else if (precision == '@') {
    text[pos++] = static_cast<char>('0' + asGiven % 10);
  } else if (precision != '?') {
    pos -= 1;
  }
  if (quote) text[pos++] = static_cast<char>(quote);
  text[pos] = '\0';
  return pos;
}

}  // namespace tikora
