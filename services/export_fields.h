// Two formatters of the delimited-text export: seconds with a decimal comma, and a clock
// time field cut to a precision code.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tikora {

// Writes "%.2f;" of the hundredths as seconds, with a comma for the point; returns the
// position of the ';'. `text` holds at least 16 bytes.
size_t FormatSecondsDecimal(char* text, int32_t hundredths);

// Writes the time as "%02ld:%02d:%02d,%02d" (hours not wrapped at 24) cut to the
// precision code: '=' seconds, '?' hundredths, '@' thousandths (the value is then in
// thousandths), any other tenths. A nonzero `quote` encloses the field. Returns the
// position after the field; `text` holds at least 24 bytes. Terminated with a zero.
size_t FormatClockTimeField(char* text, int32_t time, char precision, unsigned char quote = 0);

}  // namespace tikora
