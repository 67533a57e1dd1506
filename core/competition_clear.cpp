// Clearing the tables before a new or another competition.
#include <mutex>

#include "core/aux_class_members.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/point_nodes.h"
#include "core/service_hooks.h"

namespace tikora {

int ClearCompetition(const OperatorQuestion& keepClasses) {
  EventData& e = Event();
  ClearRoomsOfCompetition();
  {
    std::lock_guard<std::recursive_mutex> lock(e.dataLock);
    FreePointLists(4, true);
    for (int i = e.CompetitorCount() - 1; i >= 0; --i) {
      Competitor& c = CompetitorAt(i);
      if (c.classIndex >= 0 && c.classIndex < e.MaxClasses() && ClassAt(c.classIndex).athletes > 0)
        --ClassAt(c.classIndex).athletes;
      --e.Header().athletes;
      c = Competitor();
    }
    e.Header().athletes = 0;
    // No record is left for these to name; the next competitor at an index must not
    // inherit a membership or a change bit of the one before (the rooms above cleared their
    // own: no scoreboard line or card read for the last competition goes on).
    e.changedBitmap.ClearAll();
    for (int cls = 0; cls < e.MaxClasses(); ++cls) FreeAuxClassBitmap(cls);
  }

  if (e.ClassCount() > 0 && keepClasses &&
      // Its "Ei" throws the classes away: "Kyllä" is the default.
      keepClasses(OperatorMessage{kKeepClassesText, kKeepClassesCaption, QuestionDefault::kYes})) {
    Sarjatarkistus();
    TakeAllAsKnown();
    return e.ClassCount();
  }
  std::lock_guard<std::recursive_mutex> lock(e.dataLock);
  FreePointLists(2, false);
  for (int cls = e.MaxClasses() - 1; cls >= 0; --cls) {
    ClassRecord& c = ClassAt(cls);
    c.athletes = 0;
    c.seq = 0;
  }
  e.classChangedBitmap.ClearAll();
  e.changeCounter.Reset();
  // A new competition: nothing of the old one is a change for the peers.
  TakeAllAsKnown();
  return 0;
}

}  // namespace tikora
