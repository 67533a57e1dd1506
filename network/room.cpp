#include "network/room.h"

#include <string>

#include "core/service_hooks.h"
#include "network/dialog_templates.h"
#include "network/event_apply.h"
#include "network/event_output.h"
#include "network/found_change_output.h"
#include "network/change_order.h"
#include "network/receive_journal.h"
#include "platform/window/dialog.h"

namespace tikora {

void InstallNetworkRoom() {
  platform::RegisterDialogTemplates(NetworkDialogTemplates);
  // What the sweep of found changes finds goes out as records.
  SetFoundChangeSink(SendFoundChanges);
  // The stamps that stand go with the competition file wherever it goes; a competition
  // cleared (a new one, a copy taking its place) has none of the last one's.
  AddCompanionFile({".VOI", 9, ReadStandingStamps, WriteStandingStamps});
  // The receive journal is checked with the file, so that one of another competition
  // file is told in the open's box and kept aside; the journal writes itself (its tie
  // with the file of standing stamps, and at the save).
  AddCompanionFile({".VJO", 10, CheckReceiveJournal, [](std::string_view) { return 0; }});
  AddCompetitionClearing(ResetChangeOrder);
  // A new competition does not go on in the last one's journal, nor take its memory.
  AddCompetitionClearing(JournalCompetitionCleared);
  InstalledServices().applySplitPointRecord = [](std::string_view line) {
    const std::string record(line);
    return EventResultIndex(ApplyEventRecord(record)) >= 0;
  };
}

}  // namespace tikora
