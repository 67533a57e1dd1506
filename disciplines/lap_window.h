// KIERROKSET: lap counting by hand on a loop course. The operator selects a competitor
// and presses F6; the clock time becomes the competitor's next lap passing, and the last
// lap of the class also its finish time.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/time_value.h"
#include "platform/window/dialog.h"

namespace tikora {

enum : int {
  kLapFetch = 1131,
  kLapModeLapTime = 1455,       // "Kierrosaika"
  kLapModePassing = 1456,       // "Ohitushetki"
  kLapModeToPrevious = 1457,    // "Ero edelliseen"
  kLapModeToAverage = 1458,     // "Ero keskiarvoon"
  kLapFirstShown = 1194,
  kLapFirstShownSpin = 1193,
  kLapCount = 1195,
  kLapStatus = 1197,
  kLapCountLap = 1192,          // "F6 = kierros"
  kLapPrint = 1148,             // "Listauksia"
  kLapDone = 223,
  kLapEdit = 170,
  kLapRefresh = 228,
  kLapScroll = 373,
};

inline constexpr int kLapColumns = 4;

// What KIERROKSET keeps; the first lap shown and the widths last between openings.
struct LapWindowStateData {
  platform::Hwnd list = 0;
  int selectedCompetitor = -1;
  int sortColumn = 0;
  int sortDirection = 1;
  int shownClass = 0;
  int firstLap = 1;
  std::array<int, 3> widths{40, 120, 80};
  int lapColumns = 0;
  int mode = kLapModeLapTime;
  std::vector<int> members;
  void Reset() { *this = LapWindowStateData{}; }
};
LapWindowStateData& LapWindowState();

const platform::DialogTemplate& LapsTemplate();
platform::LResult LapsDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                              platform::LParam lParam);
platform::LResult OpenLapCountDialog(platform::Hwnd window);

platform::Hwnd CreateLapListView(platform::Hwnd dialog);
// Rebuilds the rows of `members`; the lap columns made (0 when a row could not be made).
int FillLapListView(platform::Hwnd list, const std::vector<int>& members, int lapColumns, int mode);
std::string FormatLapCell(int competitor, int column, int mode);
TimeValue GetLapSortValue(int competitor, int column, int mode);
int CompareLapRows(int a, int b, int columnAndMode);

}  // namespace tikora
