/*
 * Hands the dialog templates of the starts folder to the platform.
 */
#include "starts/room.h"

#include "platform/window/dialog.h"
#include "starts/dialog_templates.h"

namespace tikora {

void InstallStartsRoom() { platform::RegisterDialogTemplates(StartsDialogTemplates); }

}  // namespace tikora
