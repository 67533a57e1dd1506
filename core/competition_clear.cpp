// Clearing the tables before a new or another competition.
#include <mutex>

#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/work_folder.h"
#include "devices/emit_file.h"
#include "devices/scoreboard_ring.h"
#include "mainwindow/startup.h"
#include "mainwindow/status_bar.h"
#include "mainwindow/time_list.h"
#include "platform/window/window.h"
#include "registration/aux_classes.h"

namespace tikora {

int ClearCompetition(const OperatorQuestion& keepClasses) {
  EventData& e = Event();
  DetachAllTimes(0);
  {
    std::lock_guard<std::recursive_mutex> lock(e.dataLock);
    FreePointLists(4, true);
    for (int i = e.CompetitorCount() - 1; i >= 0; --i) {
      Competitor& c = CompetitorAt(i);
      if (c.classIndex >= 0 && c.classIndex < e.MaxClasses() && ClassAt(c.classIndex).athletes > 0)
        --ClassAt(c.classIndex).athletes;
      --e.Header().athletes;
      c = Competitor();
      e.changeCounter.Add();
    }
    e.Header().athletes = 0;
    // No record is left for these to name; the next competitor at an index must not
    // inherit a membership, a change bit or a scoreboard line of the one before, and no
    // card read for the last competition may be saved with the next.
    e.changedBitmap.ClearAll();
    for (int cls = 0; cls < e.MaxClasses(); ++cls) FreeAuxClassBitmap(cls);
    ResetScoreboardRing();
    EmitCards().Reset();
  }
  CurrentSelection().Reset();
  if (const platform::Hwnd main = MainWindow()) platform::SetWindowText(main, WorkFolderTitle());

  if (e.ClassCount() > 0 && keepClasses &&
      // Its "Ei" throws the classes away: "Kyllä" is the default.
      keepClasses(OperatorMessage{kKeepClassesText, kKeepClassesCaption, QuestionDefault::kYes})) {
    Sarjatarkistus();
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
  return 0;
}

}  // namespace tikora
