#include "formats/room.h"

#include "core/service_hooks.h"
#include "formats/dialog_templates.h"
#include "platform/window/dialog.h"
#include "results/status_codes.h"

namespace tikora {

void InstallFormatsRoom() {
  platform::RegisterDialogTemplates(FormatsDialogTemplates);
  InstalledServices().statusCodeText = StatusCodeText;
}

}  // namespace tikora
