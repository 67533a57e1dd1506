#include "mainwindow/dialog_templates.h"

#include "mainwindow/about_box.h"
#include "mainwindow/captured_times.h"
#include "mainwindow/class_selection.h"
#include "mainwindow/settings_dialogs.h"

namespace tikora {

std::vector<const platform::DialogTemplate*> MainWindowDialogTemplates() {
  return {DisplayParamsDialogTemplate(), TimeCorrectionDialogTemplate(), BibEntryDialogTemplate(),
          HistoryDialogTemplate(),       CompetitorFollowTemplate(),     FinishFollowTemplate(),
          BestSplitsTemplate(),          ClassFollowTemplate(),          SettingsTemplate(),
          FoldersTemplate(),             PcClockTemplate(),              SelectClassTemplate(),
          ClassBoxesTemplate(),          ClassOrderTemplate(),           TimeWindowTemplate(),
          AboutBoxTemplate(),            BibChoiceDialogTemplate()};
}

}  // namespace tikora
