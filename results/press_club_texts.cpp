// The news agency's text of a club group: the first of each class whatever their club,
// after them only the group's own.

#include <climits>
#include <vector>

#include "core/event_data.h"
#include "results/list_settings.h"
#include "results/placings.h"
#include "results/press_texts.h"
#include "results/press_texts_internal.h"
#include "results/web/club_groups.h"
#include "results/web/table_pages.h"

namespace tikora {

using namespace press;

int WritePressTeamList(const int16_t* clubs, int clubCount, const uint16_t* classes, int width, int minimumCount,
                       int timeOptions) {
  // With the group's rows numbered afresh, its first row is the one the others are behind.
  const bool renumbered = ListSettings().listOptions & kListRenumberChosen;
  const auto ofGroup = [clubs, clubCount](int i) { return FindClubInList(i, clubs, clubCount) >= 0; };
  return WritePressText(width, [&](PressLine& line, int contentFlags) {
    int total = 0;
    for (const uint16_t* n = classes; static_cast<int16_t>(*n) >= 0; ++n) {
      const int cls = *n;
      if (cls < 1 || cls > Event().ClassCount()) continue;
      const std::vector<uint16_t> order = ClassOrder(cls);
      const size_t first = FirstWithResult(order);
      bool ofClubs = false;
      for (size_t p = first; p < order.size() && !ofClubs; ++p) ofClubs = ofGroup(order[p]);
      if (!ofClubs) continue;
      // The class's winner is the reference also when the group's text leaves the winner out.
      TimeValue reference = WinnerResult(order, first);
      StartClass(line, cls);
      int written = 0;
      int outside = 0;
      for (size_t p = first; p < order.size(); ++p) {
        const int i = order[p];
        if (!HasResult(i)) continue;
        if (IsOutside(i)) {
          outside += ofGroup(i);
          continue;
        }
        if (written >= minimumCount && !ofGroup(i)) continue;
        if (renumbered && written == 0) reference = ShownResult(CompetitorAt(i).totalTime, cls);
        WritePressTeamRow(line, i, reference, timeOptions, contentFlags);
        ++written;
      }
      // The best count does not limit the group's text: all of its own outside the competition.
      total += written + EndClassText(line, order, first, outside, 0, INT_MAX - 1, reference, timeOptions,
                                      contentFlags, ofGroup);
    }
    return total;
  });
}

}  // namespace tikora
