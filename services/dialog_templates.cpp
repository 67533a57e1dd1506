/*
 * Gathers the dialog templates into one list of pointers, so that a caller can go through them all
 * alike.
 */
#include "services/dialog_templates.h"

#include "services/class_selection.h"

namespace tikora {

std::vector<const platform::DialogTemplate*> ServicesDialogTemplates() {
  return {TimeCorrectionDialogTemplate(), BibEntryDialogTemplate(), BibChoiceDialogTemplate(),
          HistoryDialogTemplate(),        SelectClassTemplate(),    ClassBoxesTemplate(),
          ClassOrderTemplate()};
}

}  // namespace tikora
