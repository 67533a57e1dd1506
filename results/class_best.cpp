/*
 * Scans the competitor table once and keeps the smallest time; the strict comparison leaves a tie
 * with the lower index.
 */
#include "results/class_best.h"

#include "core/aux_class_members.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/result_computation.h"

namespace tikora {

TimeValue FindBestResultInClass(int cls, int* index, TimeValue clock) {
  TimeValue best = NoTime;
  *index = -1;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    if (!IsRankedClassMember(cls, i)) continue;
    const Competitor& c = CompetitorAt(i);
    TimeValue value = c.totalTime;
    if (value < 1) {
      if (clock <= 0) continue;
      // With clock 5000, start 1000 and penalty 60 the running time is 4060.
      value = clock - GetStartTime(i) + c.penalty;
      if (value < 1) continue;
    }
    if (value < best) {
      best = value;
      *index = i;
    }
  }
  return best;
}

}  // namespace tikora
