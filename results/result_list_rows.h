// The rows of the result-family lists, one competitor at a time: the layout of each list
// kind at the columns of its caption line, the selectable result columns, and the free
// row of the "Vapaa_rivi" layout (which the start lists use too).
#pragma once

#include <string>

#include "core/time_value.h"
#include "results/list_line.h"

namespace tikora {

// Puts out the row's line(s), first a new page when the page is full. Returns 1.
int PrintResultListRow(int target, int kind, int competitor, TimeValue time, int placing);
// One line (0, 1 or 2) of a row, not put out; returns the length.
int FormatResultListRow(int competitor, ListLine* line, TimeValue time, int placing, int kind,
                        int lineNumber);
// The value of a result column 47..64, at most 12 characters.
int FormatResultField(int competitor, std::string* text, int code);
// The free row of a competitor, or of an empty start slot (competitor -1) with its bib.
int FormatFreeRow(ListLine* line, int competitor, int bib);

}  // namespace tikora
