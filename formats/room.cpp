/*
 * Registers the dialog templates and hooks the FIS points look-up into the draw.
 */
#include "formats/room.h"

#include "formats/dialog_templates.h"
#include "formats/fis_list.h"
#include "platform/window/dialog.h"
#include "starts/draw_hooks.h"

namespace tikora {

void InstallFormatsRoom() {
  platform::RegisterDialogTemplates(FormatsDialogTemplates);
  InstalledDrawHooks().fisPointsLookup = OpenFisPointsLookup;
}

}  // namespace tikora
