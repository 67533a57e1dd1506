// Pages of the registered competitors, grouped by club or by class, for the registration
// status dialog.
#pragma once

#include <string_view>

namespace tikora {

// The registration dialog's sort choices ("Aakkosjärjestys", "Sukunimen mukaan").
struct EntrySortOptions {
  bool alphabetical = true;
  bool bySurname = true;
};

// Asks the file and writes the entries by club (mode 1) or by class (any other mode); the
// section's "HTMLKehys" bit 0 chooses frames. Returns the rows written, 0 when cancelled
// or the file could not be written, -1 when there are no clubs.
int WriteEntriesHtml(int mode, std::string_view section, const EntrySortOptions& options = {});
// To an open output, which in frame mode moves on to the table page (-1 when that could
// not be made); the caller closes what it holds. Rows written, -1 when there are no clubs.
int WriteEntriesByClub(int* output, const EntrySortOptions& options);
int WriteEntriesByClass(int* output, const EntrySortOptions& options);
// One club's / class's rows; the rows written.
int WriteEntriesClubRows(int output, std::string_view club, const EntrySortOptions& options);
int WriteEntriesClassRows(int output, int cls, const EntrySortOptions& options);

}  // namespace tikora
