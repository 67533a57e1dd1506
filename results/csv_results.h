// Results of chosen classes as semicolon-separated rows: one fixed-format row per
// competitor with the split times, passing times and split ranks.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/records.h"
#include "core/time_value.h"

namespace tikora {

// Column bits of the split fields.
enum : int { kCsvElapsed = 1, kCsvPassing = 2, kCsvRank = 4 };

// One competitor's row, fields ended by ';', the line ended by a line feed, the last
// field the status (QLF, DNF, DSQ, DNS ..., "-" without one). A text that holds ';' or
// '"' is quoted.
std::string FormatCsvResultRow(int competitor, TimePrecision precision, int columns);
// The rows of the classes (ended by a value below 1) in placing order; once the file is in
// place each class is marked written. Rows written; -1 when the file cannot be written
// (nothing partial is left, no class marked).
int WriteCsvResults(std::string_view path, const int16_t* classes, TimePrecision precision, int columns);
// M or N, a tens character (digit or 'Y' for 2), a units character (digit or 'L' for
// 1): the age from 17 up, else 0.
int GetClassAgeFromCode(std::string_view code);

}  // namespace tikora
