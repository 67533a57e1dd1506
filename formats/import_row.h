// One delimited row into a competitor by the transfer column table (results/
// transfer_params.h): the row is parsed into a staged record, the existing competitor it
// stands for is found by the key field, and the configured columns are copied onto it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kImportRowBytes = 520;
inline constexpr int kImportColumnText = 126;

// The columns of a row. A column that begins with the quote character (or '"' when none
// is set) runs to its closing quote, a doubled quote standing for one, so a quoted text
// may hold the delimiter; others run to the delimiter. Each is cut to 126 characters.
std::vector<std::string> SplitImportRow(std::string_view row, char delimiter, char quote);

// What parsing a row found wrong with it; empty when nothing.
struct ImportRowProblem {
  std::string reason;
  // A value that refuses the whole row (a bib the bib field cannot hold); empty when none.
  std::string refused;
};

// The positions in a split row of the columns meant for numbers, and of the class column
// (-1 none), by the column table.
std::vector<int> ImportNumberColumns(int* classColumn);

// Parses the row into `staged` (zero it first): the class column first, whatever its
// place, then every column in order. The class is found by its code or, when allowed,
// created (the status bar tells); its index goes into the staged record, -1 when there
// is none, 0 when the table has no class column. Class and competition fields of the row
// go straight into the class and the header. `classCode` receives the row's class text.
// A column whose field has no import form shows "Määritys puuttuu " over `owner`.
int ParseImportFields(Competitor& staged, std::string_view row, std::string* classCode,
                      platform::Hwnd owner = 0, ImportRowProblem* problem = nullptr);

// Copies the configured columns of the staged record onto the competitor. Returns 1.
int UpdateCompetitorFromImportRow(int competitor, const Competitor& staged, platform::Hwnd owner = 0);
// The same onto a record of one's own (the row as it would leave a competitor, looked at
// before anything is stored); with `tell` false nothing is shown.
void ApplyImportRow(Competitor& c, const Competitor& staged, platform::Hwnd owner, bool tell);

// The existing competitor the staged record stands for by the key code (12 FIS code,
// 'a' bib, 'b' class and bib, 'e' licence, 'q' tag); -1 when none or another code.
int FindCompetitorByKeyField(const Competitor& staged, int keyCode);

// The first competitor from `from` on whose FIS code has the numeric value of the first
// 10 characters of the text; -1 when none or when that value is below 1.
int FindCompetitorByFisCode(std::string_view text, int from);

}  // namespace tikora
