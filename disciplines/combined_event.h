// The combined event: the jumpers and their points from a fixed-column text file, the
// points turned into handicap start times and lanes for the cross-country part, and the
// result list with the placings of both parts.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/time_value.h"
#include "platform/window/dialog.h"

namespace tikora {

enum : int {
  kCombinedPath = 1601,
  kCombinedBrowse = 1602,
  kCombinedClass = 1603,
  kCombinedNew = 1604,         // "&Uusia kilpailijoita"
  kCombinedByBib = 1605,       // "&Kilpailunumerolla"
  kCombinedByLicence = 1606,   // "Lisenssi&numerolla"
  kCombinedWhole = 1607,       // "1/1"
  kCombinedTenths = 1608,      // "1/10"
  kCombinedHundredths = 1609,  // "1/100"
  kCombinedFirstStart = 1610,
  kCombinedPerMinute = 1611,
  kCombinedGates = 1612,
  kCombinedImport = 1613,
  kCombinedConvert = 1614,
  kCombinedDone = 223,
};

struct CombinedStateData {
  uint8_t startGateCount = 0;  // StartGateCount, at most 16
  void Reset() { *this = CombinedStateData{}; }
};
CombinedStateData& CombinedState();

// The column of [COLUMNS] `name`: 2 with a valid column entry (start 0-based), 0 without the key,
// -1 for a value without two numbers.
int ReadColumnSpec(std::string_view name, int* start, int* width);
// Lines of the file into the class; mode 'a' matches by bib, 'e' by licence, any other
// makes every line a new competitor. The lines read; -1 when the file cannot be opened.
int ImportCombinedColumnFile(std::string_view path, int cls, char mode);
// Handicap starts from the jumping points; the competitors handled.
int ComputeCombinedStartTimes(int cls, int pointsPerMinute, TimeValue firstStart, int gates);
// The two lines of a competitor; 1 without one.
int PrintCombinedResultRow(int competitor, TimeValue skiTime, int place);

const platform::DialogTemplate& CombinedTemplate();
platform::LResult CombinedDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                  platform::LParam lParam);
// Menu commands 40051 and 40052.
platform::LResult OpenCombinedDialog(platform::Hwnd window);
platform::LResult CmdCombinedResults(platform::Hwnd window);

}  // namespace tikora
