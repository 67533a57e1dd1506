// "Oletuslähtöajat" (Oletus_ajat): the start parameters of a run of classes set at once
// and chained into one continuous sequence of bibs and start slots; and the move of
// everybody who starts at one moment to another moment.
#pragma once

#include <cstdint>

#include "core/time_value.h"
#include "platform/window/dialog.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kCmdDefaultStartTimes = 1076;  // "&Lähtöaika-asetukset"

namespace default_times_ids {
enum : int {
  kFirstClass = 201, kFirstBib = 3301, kFirstStart = 3304, kLastClass = 202, kLastBib = 3303,
  kLastStart = 3302, kTotal = 3310, kSpareBibs = 1254, kGap = 1253, kInterval = 3043, kParallel = 3044,
  kAll = 101, kFree = 102, kCompute = 162, kPresentTime = 3305, kNewTime = 3306, kIndividuals = 3307,
  kTeams = 3308, kCount = 165, kSetNew = 167, kDone = 223,
};
}  // namespace default_times_ids

// The run, mode and values of the dialog, kept while the program runs.
struct DefaultTimesStateData {
  int firstClass = 1;
  int lastClass = 1;
  int mode = 0;           // 101 all classes, 102 classes not drawn; 0 not set yet (101)
  int spareBibs = 2;      // [Oletus] Varanumerot
  int interval = 0;       // seconds
  int parallel = 0;
  bool opening = false;   // edit notifications of the opening are not the operator's

  void Reset() { *this = DefaultTimesStateData{}; }
};
DefaultTimesStateData& DefaultTimesState();

inline constexpr int kChainAll = 101;
inline constexpr int kChainFree = 102;

// Numbers classes `first`..`last` as one start sequence from the first class's first
// bib, first start, interval and parallel starters, `spare` bibs between classes. With
// kChainFree a drawn class keeps its numbers and latest start but still takes its room.
// The gap is not used.
void ChainClassStarts(TimeValue gap, int spare, int first, int last, int mode);

// Everybody whose start (hundredths) is `present` starts at `moment` instead; class
// first starts at `present` move too. Individuals get their results again. The counts
// of individuals and of relay records moved.
struct StartMoveCount {
  int individuals = 0;
  int teams = 0;
};
StartMoveCount CountStartsAt(TimeValue present);
StartMoveCount MoveStartsAt(TimeValue present, TimeValue moment);

const platform::DialogTemplate& DefaultTimesTemplate();
platform::LResult DefaultStartTimesProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                        platform::LParam lParam);
platform::LParam OpenDefaultTimesDialog(platform::Hwnd owner);

}  // namespace tikora
