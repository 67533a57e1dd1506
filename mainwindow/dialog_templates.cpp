#include "mainwindow/dialog_templates.h"

namespace tikora {

std::vector<const platform::DialogTemplate*> MainWindowDialogTemplates() {
  return {DisplayParamsDialogTemplate(), TimeCorrectionDialogTemplate(), BibEntryDialogTemplate()};
}

}  // namespace tikora
