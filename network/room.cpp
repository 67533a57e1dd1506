#include "network/room.h"

#include <string>

#include "core/service_hooks.h"
#include "network/dialog_templates.h"
#include "network/event_apply.h"
#include "network/event_output.h"
#include "network/found_change_output.h"
#include "platform/window/dialog.h"

namespace tikora {

void InstallNetworkRoom() {
  platform::RegisterDialogTemplates(NetworkDialogTemplates);
  // What the sweep of found changes finds goes out as records.
  SetFoundChangeSink(SendFoundChanges);
  InstalledServices().applySplitPointRecord = [](std::string_view line) {
    const std::string record(line);
    return EventResultIndex(ApplyEventRecord(record)) >= 0;
  };
}

}  // namespace tikora
