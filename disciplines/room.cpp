#include "disciplines/room.h"

#include "disciplines/dialog_templates.h"
#include "platform/window/dialog.h"

namespace tikora {

void InstallDisciplinesRoom() { platform::RegisterDialogTemplates(DisciplinesDialogTemplates); }

}  // namespace tikora
