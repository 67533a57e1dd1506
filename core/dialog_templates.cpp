/*
 * Hands out one dialog template, by address and not copied.
 */
#include "core/dialog_templates.h"

#include "core/file_commands.h"

namespace tikora {

std::vector<const platform::DialogTemplate*> CoreDialogTemplates() { return {&OldCompetitionsTemplate()}; }

}  // namespace tikora
