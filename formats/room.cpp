#include "formats/room.h"

#include "formats/dialog_templates.h"
#include "platform/window/dialog.h"

namespace tikora {

void InstallFormatsRoom() { platform::RegisterDialogTemplates(FormatsDialogTemplates); }

}  // namespace tikora
