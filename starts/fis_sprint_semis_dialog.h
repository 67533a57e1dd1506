// "FIS-Sprinttikisan kaavio, alkueristä välieriin" (FISSPRINSEMI): the two semi-finals
// of a FIS sprint, the two best of each quarter-final by a fixed pattern and two lucky
// losers, with the start lanes by quarter-final place and qualification time.
#pragma once

#include "platform/window/dialog.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kCmdFisSprintSemis = 40086;  // "&Välierät"

namespace semi_ids {
enum : int {
  kClassCombo = 201, kClassCode = 1197, kNextBib = 1410, kNextBibLabel = 1411, kKeepBibs = 117,
  kQuarterList1 = 1334, kQuarterCode1 = 2021, kSemiList1 = 2011, kSemiCode1 = 2341, kHere1 = 2041,
  kCreate = 1347, kTwoBest = 1367, kShowLuckyLosers = 1349, kMoveLuckyLosers = 1356, kQuarterResults = 1350,
  kStartLists = 1286, kCopies = 1372, kDone = 223,
};
inline constexpr int kQuarterFinals = 5;
inline constexpr int kSemiFinals = 2;
}  // namespace semi_ids

struct FisSemiStateData {
  bool keepBibs = true;  // only shows or hides the next-bib field: the moves keep the bibs
  void Reset() { *this = FisSemiStateData{}; }
};
FisSemiStateData& FisSemiState();

const platform::DialogTemplate& FisSprintSemisTemplate();
platform::LResult FisSprintSemisProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                     platform::LParam lParam);
platform::LParam OpenFisSprintSemis(platform::Hwnd owner);

}  // namespace tikora
