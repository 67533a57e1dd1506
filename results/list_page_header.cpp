/*
 * Prints the header that opens a list page on the print layer: a row with competition name and
 * title, a row underlining the title, and an empty row. Date and clock join the first two rows
 * when the list kind calls for them. The page position is kept in the shared print state, which
 * each printed row updates.
 */
#include "results/list_page_header.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "platform/clock.h"
#include "results/list_settings.h"
#include "results/print_layer.h"

namespace tikora {

namespace {

constexpr int kLineWidth = 120;

// Kinds 0-5 and 7-11 show the date unless the option suppresses it; 20-36 and 38 show it whatever
// the option says. The rest, such as 6 and 37, go undated.
bool ShowsDate(int kind, uint32_t listOptions) {
  if ((kind >= 0 && kind <= 5) || (kind >= 7 && kind <= 11)) return !(listOptions & kListNoStartListDate);
  return (kind >= 20 && kind <= 36) || kind == 38;
}

void PutRight(char* line, int endColumn, const char* text) {
  int n = static_cast<int>(strlen(text));
  int from = std::max(0, endColumn - n);
  memcpy(line + from, text, static_cast<size_t>(std::min(n, kLineWidth - from)));
}

void PrintBlanked(char* line) {
  int length = BlankControls(line, kLineWidth);
  if (length == 1 && line[0] == ' ') length = 0;
  PrintState().printLineNo = PrintLine(kPrintRow, std::string_view(line, static_cast<size_t>(length)));
}

}  // namespace

bool PrintListPageHeader(int target, int kind, std::string_view title) {
  if (target != -1) return false;
  PrintStateData& ps = PrintState();
  // This test must come before the line number is reset, since the old value tells whether a page
  // is open and has to be ended.
  if (ps.printLineNo == kNoPageOpen)
    PrintLine(kPrintSheet);
  else
    EndPrintPage(2);
  ps.printLineNo = 0;
  bool dated = ShowsDate(kind, ListSettings().listOptions);
  platform::LocalTime now = platform::NowLocal();
  // The title starts at column 42, so at most 78 characters fit the line.
  title = title.substr(0, kLineWidth - 42);

  char line[kLineWidth + 1] = {};
  memcpy(line, Event().Header().name.data(), Event().Header().name.size());
  memcpy(line + 42, title.data(), title.size());
  if (dated) {
    char date[32];
    snprintf(date, sizeof date, "%d.%d.%d", now.day, now.month, now.year);
    // Written after the title, so the date overwrites a title that reaches its columns; it ends in
    // column 78.
    PutRight(line, 79, date);
  }
  PrintBlanked(line);

  memset(line, 0, sizeof line);
  memset(line + 42, '-', title.size());
  if (dated) {
    TimeValue t = GetClockTime(kPrecisionHundredths);
    char clock[32];
    // The time is in hundredths of a second: 4530000 / 360000 gives 12 and 4530000 / 6000 % 60
    // gives 35, printed as 12:35.
    snprintf(clock, sizeof clock, "%02d:%02d", t / 360000, t / 6000 % 60);
    PutRight(line, 79, clock);
  }
  PrintBlanked(line);
  ps.printLineNo = PrintLine(kPrintRow);
  return false;
}

}  // namespace tikora
