#include "registration/room.h"

#include <filesystem>
#include <system_error>

#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/event_data.h"
#include "core/service_hooks.h"
#include "network/event_apply.h"
#include "platform/window/dialog.h"
#include "registration/aux_classes.h"
#include "registration/class_delete.h"
#include "registration/competitor_sheet.h"
#include "registration/dialog_templates.h"
#include "results/list_hooks.h"

namespace tikora {

void InstallRegistrationRoom() {
  platform::RegisterDialogTemplates(RegistrationDialogTemplates);
  AddCompanionFile(".ESR", 1, ReadAuxClassFile, [](std::string_view path) {
    // Without auxiliary classes there are no memberships: the walk of every competitor
    // against every class would find none, and the file goes as an empty one would.
    for (int i = 1; i <= Event().ClassCount(); ++i)
      if (ClassKindOf(ClassAt(i)) == kKindAuxiliary) return WriteAuxClassFile(path);
    std::error_code ignored;
    std::filesystem::remove(CompanionFilePath(path, ".ESR"), ignored);
    return -1;
  });

  InstalledListHooks().editCompetitor = EditCompetitor;
  InstalledListHooks().commentsClosed = RetryDeletionWaitingForEdit;
  // A deletion received from another workstation.
  InstalledDeleteCompetitorByBib() = DeleteCompetitorByBib;
  EventApply().deleteCompetitorByBib = DeleteCompetitorByBib;
}

}  // namespace tikora
