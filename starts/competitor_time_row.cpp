/*
 * Joins a competitor's record and the record of its class into one line of text; the caller picks
 * which of the two times leads.
 */
#include "starts/competitor_time_row.h"

#include <cstdio>

#include "core/event_data.h"
#include "core/time_value.h"
#include "services/class_selection.h"

namespace tikora {

std::string FormatCompetitorTimeRow(int competitor, bool finish) {
  const Competitor& c = CompetitorAt(competitor);
  char time[kTimeTextSize];
  FormatTime(time, finish ? c.finishTime : c.startTime,
             (c.flags & kFlagThousandths) ? kPrecisionThousandths : kPrecisionHundredths);
  char bib[16];
  // Bib 7 becomes "   7; ", so bibs of one to three digits take the same width.
  std::snprintf(bib, sizeof bib, " %3d; ", c.bib);
  const ClassRecord& k = ClassAt(c.classIndex);
  return std::string(time) + (finish ? "; M;" : "; L;") + bib +
         TrimmedField(k.code.data(), static_cast<int>(k.code.size())) + "; " +
         TrimmedField(c.name.data(), static_cast<int>(c.name.size())) + "; " +
         TrimmedField(c.club.data(), static_cast<int>(c.club.size()));
}

}  // namespace tikora
