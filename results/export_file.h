// Delimited export rows by the transfer column table (results/transfer_params.h) and the
// file of chosen classes written with them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/records.h"
#include "core/time_value.h"

namespace tikora {

// One competitor's row without a line end. With `clubOrNation` an empty club gives the
// nation. A text that holds the delimiter or the quote character is quoted (the quote
// character, else '"', with inner quotes doubled) so the row reads back whole.
std::string FormatExportRow(int competitor, TimePrecision precision, bool clubOrNation);
// The competitors of the classes whose bit is set (MSB first; none: every class), each
// row ended by the print layer's line end. Rows written; -1 when the file cannot be made
// or written (a partial file is not left).
int WriteExportFile(const uint8_t* classBitset, std::string_view path, bool clubOrNation);
// After a file WriteExportFile wrote over the same classes: where its columns carry a
// team's number or bib ('a', 'k') and relay teams of those classes share a team number
// or stand under a clash bib, each is logged and the short text for the status field is
// given (core/team_number_notice.h); empty where there is nothing to tell.
std::string ExportTeamNumberNotice(const uint8_t* classBitset);

}  // namespace tikora
