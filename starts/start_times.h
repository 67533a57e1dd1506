// The one start-time formula of the program and the bibs left out of start orders.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/time_value.h"

namespace tikora {

inline constexpr int kMaxMissingBibs = 40;

// The positive numbers of a bib text (its first 259 characters): any run of ",. -/"
// separates them, so "7-9" is 7 and 9; a token without leading digits counts as 0 and
// is dropped.
std::vector<int16_t> ParseBibNumbers(std::string_view text);
// The same walk for a table of values where 0 is a value: every token that starts with
// a digit counts, zeros too; a token without leading digits is dropped.
std::vector<int16_t> ParseValueList(std::string_view text);

// The left-out bibs of "Arvonta" / "Puuttuvat"; loaded at the first test of a run.
struct MissingBibsState {
  int16_t count = -1;  // -1: not loaded yet
  std::vector<int16_t> bibs;

  void Reset() { *this = MissingBibsState(); }
};

MissingBibsState& MissingBibs();

// With `reload`, reads the list again and returns its number of entries. Otherwise
// loads it when it never was and returns -1 when the bib is left out, else 0.
int LoadMissingBibs(int32_t bib, bool reload);

}  // namespace tikora
