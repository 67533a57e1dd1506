// HTML pages whose rows come from a row layout: the web results summary of chosen clubs,
// the series overall results, the start list summary and the relay start list. Each is a
// page start, the class index, a table with a caption row, per class a separator row (or
// a heading and a table of its own when the layout has split or lap columns), data rows
// with one cell per field, a link back to the index and the page end.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "results/row_layouts.h"

namespace tikora {

// ListOptions bit 0: rows of a club group are numbered 1, 2, 3 ... in the order written.
inline constexpr uint16_t kListRenumberChosen = 0x01;
// ListOptions bit 2: a press (STT) text is being written.
inline constexpr uint16_t kListPressText = 0x04;

// A row layout of up to 30 fields with their widths, read from an INI section.
struct HtmlRowLayout {
  std::vector<uint8_t> codes = std::vector<uint8_t>(kHtmlRowCapacity, kNoField);
  std::vector<uint32_t> widths = std::vector<uint32_t>(kHtmlRowCapacity, 0);
  int count = 0;

  // Without fields the page ends here: the output is closed and the operator told
  // "Ei m\xe4\xe4ritetty tietosarakkeita".
  bool LoadOrClose(int output, std::string_view section);
  // The same before any output: without fields the operator is told and nothing written.
  bool LoadOrTell(std::string_view section);
  // The page's one table and its caption row.
  void OpenTable(int output) const;
  int Cells(int cls) const;
  bool PerClass() const;  // split or lap columns: one table per class
  // The link back to the index: a row of the page's table, or after the class's own.
  void EndClass(int output, int cells) const;
};

// The competitor's (or with -1 the class's) comment section as a row spanning `cells`.
void WriteHtmlCommentRow(int output, int cells, int cls, int competitor);

// In frame mode the top frame (written by WriteHtmlPageStart and the class index) is
// closed and the tables go on in the "_t" page; the output to go on with, -1 when that
// could not be made. Without frames the output as it is.
int ContinueInTablesFrame(int output, std::string_view section);

// The web file of a page: the [Tulostus] "WWWKansio" folder proposed, asked for saving
// with the HTML filter and the title. False when the operator cancels.
bool ChooseHtmlFile(std::string_view title, std::string* path, std::string_view filter = {});
// Opens the page's output file; a file that cannot be made is told ("Tiedostoa ei voi
// luoda", captioned with the path) and gives -1.
int OpenHtmlOutput(std::string_view path);

// Results of the classes (ended by a negative entry) in the "OmaHTML" layout: every
// class with a competitor of the chosen clubs (competitor indexes standing for them),
// the first `alwaysShown` results whatever the club, then the clubs' own results and
// their competitors without a result. Asks the file. Returns the result rows written
// for the last class of the list.
int WriteWebResultsSummary(int kind, const int16_t* classes, std::string_view caption, int clubCount,
                           const int16_t* clubs, int alwaysShown);
// The chosen clubs' competitors without a result in four passes: still running, did not
// start, did not finish, disqualified. Returns the rows.
int WriteHtmlUnrankedRows(int output, int orderLength, const uint16_t* order, const int16_t* clubs,
                          int clubCount, const uint8_t* codes, int count);
// The series overall results in the layout `section` (classes ended by an entry below 1).
// A layout without fields is told before any file is asked, and no page written. Asks
// the file; the page written is named in `written` (empty: none). Returns the rows.
int WriteHtmlTableResults(const int16_t* classes, std::string_view section,
                          const std::vector<std::string>& seriesFiles, std::string* written = nullptr);
// The race line per race of the series and the caption row; returns the caption cells.
int WriteHtmlSeriesRaceHeader(int output, const uint8_t* codes, const uint32_t* widths, int count,
                              const std::vector<std::string>& seriesFiles);
// Start lists of the classes (ended by a negative entry) in the "Startti_rivi" layout;
// with clubs only their competitors, in classes that have some. Closes the output when
// the layout has no fields. Returns the rows. The output the caller closes comes back
// in `output` (in frame mode the tables page, -1 when none is open).
int WriteHtmlStartListSummary(int* output, int kind, const int16_t* classes, std::string_view caption,
                              int clubCount, const int16_t* clubs);
// Relay teams and their legs (classes ended by an entry below 1); non-zero when written.
// The output to close comes back as above.
int WriteHtmlStartList(int* output, int kind, const int16_t* classes);

}  // namespace tikora
