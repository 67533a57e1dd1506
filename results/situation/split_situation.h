// The split-time situation window (SARJATILANNE with its own procedure): one class with
// a column per split point or relay leg end, each cell the elapsed time there or its
// difference to a clicked reference; and the split prints dialog VALIAIKATULOSTEET
// with the class block of the interval lists.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/time_value.h"
#include "platform/window/dialog.h"

namespace tikora {

struct SplitSituationData {
  platform::Hwnd listView = 0;
  int16_t windowClass = 0;
  std::vector<float> columnDistances;  // 'V' points of the class, ascending
  std::vector<float> legDistances;     // 0.0, then km after each leg
  int16_t warnedClass = 0;             // the relay class whose leg distances were told wrong
  int columnCount = -1;
  int32_t penaltyUnit = 0;
  int sortColumn = 0;
  int sortSign = 1;
  uint32_t showDifferences = 1;
  int16_t reference = -1;
  std::vector<int32_t> referenceTimes;
  int32_t referenceFirstLeg = 0;
  int selectedItem = -1;
  std::array<int, 3> widths{40, 120, 80};
  std::vector<uint16_t> order;
  // Each team's records by leg, under its own team key (OwnTeamKeys: two relay teams of
  // one number are two teams), built with each fill so that cells and sorting need no
  // walk of the whole table; empty while the window is closed.
  std::unordered_map<int, std::vector<int16_t>> teamLegs;
  std::vector<int> teamKeys;  // per record, its team's key; -1 without a team number
  void Reset() { *this = SplitSituationData{}; }
};
SplitSituationData& SplitSituation();

// The main menu commands "Väliaikatilanne" and "&Väliaikatulosteet" (with a class, 0 none).
platform::LParam OpenSplitStandingDialog(platform::Hwnd owner);
platform::LParam OpenSplitPrintsDialog(platform::Hwnd owner, int cls);
inline constexpr int kCmdSplitPrints = 40160;  // the split prints command, lParam the class

int GetTeamLegFinishTime(int competitor, int leg);
// The start a competitor's split times count from, and its kind (see the .cpp).
int GetSplitReferenceStart(int cls, int competitor, TimeValue* start);
int32_t GetSplitElapsedWithPenalty(int competitor, float km);
std::string FormatSplitStatusCell(int competitor, int column, int sortColumn);
int CompareSplitStatusRows(int a, int b, int column);
int FillSplitStatusList(platform::Hwnd list, int cls, std::span<const uint16_t> order, int columnWidth);
platform::Hwnd CreateSplitStatusListView(platform::Hwnd dialog, int cls);
platform::LResult SplitStatusDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                     platform::LParam lParam);
platform::LResult SplitPrintsDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                     platform::LParam lParam);
// The selected text of a combo read as a number; -1 nothing selected, -2 unreadable.
double GetComboNumber(platform::Hwnd combo);

// One class's block of an interval or split list (kind 24): `order`, `values` and
// `placings` side by side, ascending by value; the rows printed.
int PrintIntervalClassBlock(int out, int cls, std::span<const int> order, float km, const std::string& title,
                            std::span<const int32_t> values, std::span<const uint16_t> placings);

}  // namespace tikora
