// The start-parameter edits that the class draw and the FIS draw share (same ids in
// both): first bib, first start, interval and parallel starters, the duration of the
// start, and the numbering that follows the previous class.
#pragma once

#include <cstdint>
#include <string>

#include "core/time_value.h"
#include "platform/window/messages.h"

namespace tikora {

namespace start_edit_ids {
enum : int {
  kPreviousBib = 103, kSpareBibs = 1254, kFirstBib = 1141, kPreviousLatest = 84, kFirstStart = 3045,
  kInterval = 3043, kParallel = 3044, kDuration = 3049,
};
}  // namespace start_edit_ids

// A time at whole seconds without leading blanks.
std::string SecondsText(TimeValue t);

struct StartParameters {
  int firstBib = 0;
  int32_t firstStart = 0;
  int parallel = 0;
  int interval = 0;
};

// The numbering in the edits. A value a class record cannot hold is shown and refused.
bool ReadStartParameters(platform::Hwnd dialog, StartParameters* p);
// The edits into the class record; nothing is stored when one is refused.
bool StoreStartParameters(platform::Hwnd dialog, int cls);
// The time from the first to the last start slot of the class, at whole seconds.
void ShowStartDuration(platform::Hwnd dialog, int cls);
// Only the edits change: first bib after the previous highest and the spare bibs, first
// start the same number of intervals after the previous latest start.
void ChainEditsAfterPrevious(platform::Hwnd dialog, int spare);

}  // namespace tikora
