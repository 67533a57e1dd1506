// "Parisprintti, ei-FIS-sprintti, välieristä finaaleihin" (SPRINT_FINAL): up to five
// semi-finals side by side, the final class made, and the best N of every semi-final and
// the M fastest of the rest moved into it.
#pragma once

#include "platform/window/dialog.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kCmdSprintFinals = 40307;  // "Erävaiheesta Finaaleihin"

namespace sprint_final_ids {
enum : int {
  kKeepBibs = 117, kNextBib = 1410, kNextBibLabel = 1411, kHideLegs = 1428, kPrefix = 1197, kBest = 1412,
  kByTime = 1414, kSemiCombo1 = 2341, kSemiList1 = 2011, kFinalCombo = 1345, kFinalList = 1341, kHere = 1365,
  kFinalId = 1413, kMakeFinal = 1507, kMakeLegs = 1416, kMoveByPlace = 1375, kShowByTime = 1373,
  kMoveByTime = 1374, kUnderscore = 1563, kDash = 1564, kNoSeparatorRadio = 1565, kFinalStartList = 1286,
  kSemiResults = 1350, kCopies = 1372, kStatus = 1566, kDone = 223,
};
inline constexpr int kSemiFinals = 5;
}  // namespace sprint_final_ids

// "Entiset numerot säilyvät" of the finals, kept while the program runs.
struct SprintFinalStateData {
  bool keepBibs = true;

  void Reset() { *this = SprintFinalStateData{}; }
};
SprintFinalStateData& SprintFinalState();

const platform::DialogTemplate& SprintFinalTemplate();
platform::LResult SprintFinalProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                  platform::LParam lParam);
platform::LParam OpenSprintFinalDialog(platform::Hwnd owner);

}  // namespace tikora
