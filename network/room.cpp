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
  AddCompetitionClearing(ResetChangeOrder);
  InstalledServices().applySplitPointRecord = [](std::string_view line) {
    const std::string record(line);
    return EventResultIndex(ApplyEventRecord(record)) >= 0;
  };
}

}  // namespace tikora
