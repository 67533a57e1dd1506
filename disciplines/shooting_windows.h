// The shooting penalty windows for entry by hand: AMMUNTA, a table of the competitors of
// the checked classes with a column per shooting place, and SAKOT, entry by bib with a
// radio button per shooting distance. A miss count is the competitor's 'B' node at the
// place's distance.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/dialog.h"

namespace tikora {

// AMMUNTA controls and commands.
enum : int {
  kShootMiss1 = 1260,  // 1260..1264: 1..5 misses
  kShootZero = 1265,
  kShootRemove = 1266,
  kShootFetch = 1131,
  kShootDone = 223,
  kShootEdit = 170,
  kShootRefresh = 228,
  kShootStore = 1192,
  kShootPlaceLabel = 1161,
};

// SAKOT controls.
enum : int {
  kPenBib = 1198,
  kPenBibLabel = 1271,
  kPenCandidates = 1220,
  kPenName = 607,
  kPenClub = 507,
  kPenDetails = 609,
  kPenValue = 613,
  kPenValueLabel = 1272,
  kPenLog = 1269,
  kPenStatus = 508,
  kPenClearLog = 1270,
  kPenClose = 223,
  kPenSearch = 1260,
  kPenEnter = 1261,
  kPenShow = 377,
  kPenDistanceFirst = 12700,
};

inline constexpr float kShootingPlaceEnd = 99999.0f;
inline constexpr int kMaxShootingPlaces = 64;

// What AMMUNTA keeps; the widths, the sort column and the classes last fetched last
// between openings.
struct ShootingWindowStateData {
  platform::Hwnd list = 0;
  int selectedCompetitor = -1;
  int sortColumn = 0;
  int sortDirection = 1;
  std::vector<float> places{kShootingPlaceEnd};  // ShootingPlaceTable, ascending
  int selectedPlace = 0;
  std::array<int, 3> widths{40, 120, 80};
  std::vector<bool> classSelection;  // ShootingClassSelection
  int placeColumns = 0;
  std::vector<int> members;
  void Reset() { *this = ShootingWindowStateData{}; }
};
ShootingWindowStateData& ShootingWindowState();

const platform::DialogTemplate& ShootingTemplate();
const platform::DialogTemplate& PenaltiesTemplate();

platform::LResult ShootingDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                  platform::LParam lParam);
platform::LResult PenaltiesDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                   platform::LParam lParam);
platform::LResult OpenShootingDialog(platform::Hwnd window);
platform::LResult OpenPenaltyEntryDialog(platform::Hwnd window);

platform::Hwnd CreatePenaltyListView(platform::Hwnd dialog);
// Rebuilds the rows of `members`; the sort column used (0 when the given one is no place).
int FillPenaltyListView(platform::Hwnd list, const std::vector<int>& members, int sortColumn);
// One cell: bib, name, or at a place "- -" (no such place in the class), the count, "NA".
std::string FormatPenaltyCell(int competitor, int column);
int ComparePenaltyRows(int a, int b, int column);

// Replaces the template control by one button per distance ("%.1f km", ids from the
// template's on), `perColumn` to a column, at most `maximum`, stopping at a distance
// below 0.5 or at 99999 and above. The buttons after the first add `addedStyle` and drop
// WS_GROUP. The number made, -1 when a button could not be made.
int CreateDistanceButtons(platform::Hwnd dialog, int templateId, int perColumn, int maximum,
                          const float* distances, uint32_t addedStyle);

// Stores a miss count (0..), or removes it (-1), at a distance of the competitor's class
// as both windows do: changed bit, recomputation of a finished competitor, the 'B'
// record, the history line. False when the class has no shooting place there.
bool StoreShootingPenalty(int competitor, float km, int misses);

}  // namespace tikora
