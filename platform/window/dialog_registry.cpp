// Every dialog template of the program, gathered from one list per subsystem. The lists
// are called by name here rather than registered from static initialisers: a static
// library leaves out object files that nothing references, and their registrations
// would silently go with them. A subsystem with templates adds its list below.
#include "core/dialog_templates.h"
#include "devices/dialog_templates.h"
#include "disciplines/dialog_templates.h"
#include "formats/dialog_templates.h"
#include "mainwindow/dialog_templates.h"
#include "network/dialog_templates.h"
#include "platform/window/dialog.h"
#include "registration/dialog_templates.h"
#include "results/dialog_templates.h"
#include "starts/dialog_templates.h"

namespace tikora::platform {

std::vector<const DialogTemplate*> AllDialogTemplates() {
  std::vector<const DialogTemplate*> all;
  // One line per subsystem.
  for (auto* list : {
           &tikora::CoreDialogTemplates,
           &tikora::DevicesDialogTemplates,
           &tikora::DisciplinesDialogTemplates,
           &tikora::FormatsDialogTemplates,
           &tikora::MainWindowDialogTemplates,
           &tikora::NetworkDialogTemplates,
           &tikora::RegistrationDialogTemplates,
           &tikora::ResultsDialogTemplates,
           &tikora::StartsDialogTemplates,
       }) {
    for (const DialogTemplate* t : (*list)()) all.push_back(t);
  }
  return all;
}

}  // namespace tikora::platform
