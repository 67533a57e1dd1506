// Moving a class's competitors to the classes the licence database gives them.
#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/service_hooks.h"
#include "core/text_utils.h"
#include "registration/licence_db.h"
#include "services/class_selection.h"

namespace tikora {

using namespace platform;

int ReclassByLicenceDb(Hwnd window) {
  const int cls = SelectClass(window, kNoHeader);
  if (cls < 1) return 0;
  // One look-up session for the whole class: a missing database is told once, not once
  // per competitor.
  BeginLicenceDbSession(window);
  int moved = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    Competitor& c = CompetitorAt(i);
    if (c.classIndex != cls) continue;
    char number[16];
    const int32_t licence = FormatLicenceNumber(number, TrimmedField(c.licence.data(), 8), 0, false);
    LicenceRecord record;
    if (licence < 1 || FindLicenceRecord(static_cast<uint32_t>(licence), &record) != 0) continue;
    const int target = record.suggestedClass;
    // Only a class of this competition that competitors belong to can take them.
    if (target < 1 || target == cls || target > Event().ClassCount()) continue;
    if (ClassKindOf(ClassAt(target)) == kKindAuxiliary) continue;
    c.classIndex = static_cast<int16_t>(target);
    ++moved;
  }
  EndLicenceDbSession();
  if (moved > 0) Sarjatarkistus();
  return moved;
}

}  // namespace tikora
