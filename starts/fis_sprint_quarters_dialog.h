// "FIS-Sprinttikisan kaavio, karsinnasta alkueriin" (FISSPRINTTI): the five quarter-final
// heats of a FIS sprint made and filled from the qualification by five rank lists.
#pragma once

#include "platform/window/dialog.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kCmdFisSprintQuarters = 40085;  // "&Alkuerät"

namespace quarter_ids {
enum : int {
  kClassCombo = 201, kClassCode = 1197, kGoingOn = 1129, kNextBib = 1410, kNextBibLabel = 1411, kKeepBibs = 117,
  kClearTags = 119, kQualifiers = 118, kHeatList1 = 1334, kHeatCode1 = 2021, kHere1 = 2031, kRankList1 = 1561,
  kSaveLists = 1413, kCreate = 1347, kDistribute = 1348, kStartLists = 1286, kCopies = 1372, kStatus = 1373,
  kDone = 223,
};
inline constexpr int kQuarterFinals = 5;
}  // namespace quarter_ids

// The rank list of a quarter-final by default ([FIS] QUARTER_1..5).
const char* DefaultQuarterList(int heat);

const platform::DialogTemplate& FisSprintQuartersTemplate();
platform::LResult FisSprintQuartersProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                        platform::LParam lParam);
platform::LParam OpenFisSprintQuarters(platform::Hwnd owner);

}  // namespace tikora
