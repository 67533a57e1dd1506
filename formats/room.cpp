#include "formats/room.h"

#include "core/service_hooks.h"
#include "formats/dialog_templates.h"
#include "formats/status_codes.h"
#include "platform/window/dialog.h"

namespace tikora {

void InstallFormatsRoom() {
  platform::RegisterDialogTemplates(FormatsDialogTemplates);
  InstalledServices().statusCodeText = StatusCodeText;
}

}  // namespace tikora
