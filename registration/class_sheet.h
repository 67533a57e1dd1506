// The class property sheet: eight pages over one class record (or record 0, the
// competition header), written in place as the pages are left and applied.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kClassPages = 8;

// One sheet at a time: it is modal.
struct ClassSheetState {
  int16_t sheetClassIndex = -1;   // -1 none open; follows the class when it moves
  int16_t lastClassIndex = -1;    // where the class of the last sheet ended up
  int32_t lastPage = 0;           // kept for the program's life
  int32_t legs = 0;
  int32_t penaltyUnit = 0;
  uint16_t startPagePrecision = '>';  // kept for the program's life
  // The interval and parallel starters last shown or computed on the start-time page.
  int32_t workingInterval = 0;
  int32_t workingParallel = 0;
  int16_t splitCopySource = 0;   // the class split points were last copied into; 0 none yet
  bool pageFilling = false;       // a page's own edit notifications while it fills itself

  void Reset() { *this = ClassSheetState{}; }
};
ClassSheetState& ClassSheet();

// Opens the sheet on the class; 1 when OK closed it or it was applied at least once,
// else 0. A changed code is announced and the comment sections follow it.
int ShowClassSheet(platform::Hwnd owner, int cls);

// The fees of the class's competitors (class 0: of the whole competition) and the late
// fees of its late entries, in currency units; the number of late entries.
int SumClassFees(int cls, float* fees, float* lateFees);

// True while the sheet is open on this class.
bool IsClassUnderEdit(int cls);

// The sheet's class went from `from` to `to` (a class move); others between shifted.
// An open competitor sheet follows too.
void FollowClassMove(int from, int to);
// Where class `cls` is after class `from` moved to `to`.
int MovedClassIndex(int cls, int from, int to);

}  // namespace tikora
