// "FIS-Sprinttikisan kaavio, välieristä Finaaleihin" (FISSPRINFIN): finals A and B of a
// FIS sprint from the two semi-finals with lucky losers, the finals' lists, the overall
// results, and the final result class with the time trial kept in a copy.
#pragma once

#include "platform/window/dialog.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kCmdFisSprintFinals = 40087;  // "&Finaali"

namespace final_ids {
enum : int {
  kClassCombo = 201, kNextBib = 1410, kNextBibLabel = 1411, kKeepBibs = 117, kSemiList1 = 2011, kSemiCode1 = 2341,
  kFinalListA = 1341, kFinalListB = 1342, kFinalCodeA = 1345, kFinalCodeB = 1346, kCreateA = 1507, kCreateB = 1508,
  kMoveToA = 1368, kMoveToB = 1371, kShowLuckyLosers = 1369, kMoveLuckyLosers = 1370, kHereA = 1365, kHereB = 1366,
  kSemiResults = 1350, kStartLists = 1286, kOverall = 1351, kHtml = 1453, kCopyCode = 1197, kMakeResultClass = 1352,
  kCopies = 1372, kDone = 223,
};
}  // namespace final_ids

struct FisFinalStateData {
  bool keepBibs = true;
  void Reset() { *this = FisFinalStateData{}; }
};
FisFinalStateData& FisFinalState();

const platform::DialogTemplate& FisSprintFinalsTemplate();
platform::LResult FisSprintFinalsProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                      platform::LParam lParam);
platform::LParam OpenFisSprintFinals(platform::Hwnd owner);

}  // namespace tikora
