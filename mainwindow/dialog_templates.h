// The dialog templates of the main window, its follow windows, settings and file commands.
#pragma once

#include <vector>

#include "platform/window/dialog.h"
#include "services/dialog_templates.h"

namespace tikora {
std::vector<const platform::DialogTemplate*> MainWindowDialogTemplates();

const platform::DialogTemplate* DisplayParamsDialogTemplate();   // NAYTON_PARAMETRIT
const platform::DialogTemplate* CompetitorFollowTemplate();      // URHE
const platform::DialogTemplate* FinishFollowTemplate();          // MAALI
const platform::DialogTemplate* BestSplitsTemplate();            // VAIKA
const platform::DialogTemplate* ClassFollowTemplate();           // MAALITEX
}  // namespace tikora
