// "Takaa-ajo kilpailut tai lähtöjärjestys vanhan tuloksen perusteella" (Takaaajo): the
// second race of a pursuit, or any start order that follows an earlier result, class by
// class.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/window/dialog.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kCmdPursuitDialog = 1114;  // "&Takaa-ajolähdöt"

namespace pursuit_ids {
enum : int {
  kClassCombo = 201, kPrevious = 1272, kNext = 1273, kKeepResult = 115, kCutSeconds = 116, kKeepBibs = 117,
  kClearPrevious = 1274, kNoResultCode = 3065, kMoveNoResult = 1000, kCopyCode = 3064, kCopyClass = 1435,
  kIncomplete = 909, kDrawn = 1213, kAthletes = 3048, kPreviousBib = 103, kPreviousEnd = 84, kFirstBib = 1141,
  kFirstStart = 3045, kGapLimit = 3044, kLateOffset = 3046, kInterval = 3043, kPursuit = 1123, kRebase = 112,
  kBestFirst = 1553, kBestLast = 1554, kEvenInterval = 1555, kLanes = 3063, kSideBySide = 3040, kStartList = 1045,
  kDuration = 3049, kLeftList = 118, kRightList = 119, kStatus = 1197, kDone = 1,
};
}  // namespace pursuit_ids

// Options kept while the program runs, and the order the last list was collected in.
struct PursuitStateData {
  bool cutToSeconds = true;  // "Lähtöaika katkaistaan sekunneiksi"
  bool keepResult = true;    // "Tulos summataan yhteistulokseen"
  bool moving = false;       // the shown class has competitors without a valid result
  // The shown class counts as drawn: marked drawn and nobody in it has a valid result yet,
  // or given start times here. Kept here, so that showing a class writes no record.
  bool drawn = false;
  std::vector<uint16_t> order;

  void Reset() { *this = PursuitStateData{}; }
};
PursuitStateData& PursuitState();

const platform::DialogTemplate& PursuitTemplate();
platform::LResult PursuitDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                 platform::LParam lParam);
platform::LParam OpenPursuitDialog(platform::Hwnd owner);

}  // namespace tikora
