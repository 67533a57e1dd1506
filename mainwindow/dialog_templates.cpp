#include "mainwindow/dialog_templates.h"

namespace tikora {

std::vector<const platform::DialogTemplate*> MainWindowDialogTemplates() {
  // The main window's dialogs join this list as they are built.
  return {};
}

}  // namespace tikora
