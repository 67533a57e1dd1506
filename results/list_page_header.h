// The page header that starts every printed page of a list.
#pragma once

#include <string_view>

namespace tikora {

// Starts a page (a new sheet, or the end of the open page) and prints the competition
// name, the title, the date and clock as the list kind shows them, and an empty line.
// Does nothing for an output file. Returns false: it never stops a list.
bool PrintListPageHeader(int target, int kind, std::string_view title);

}  // namespace tikora
