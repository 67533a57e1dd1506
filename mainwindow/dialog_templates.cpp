/*
 * Collects pointers to the dialog templates that the main window's parts define into one list;
 * OldCompetitionsTemplate returns a reference instead of a pointer, so its address is taken here.
 */
#include "mainwindow/dialog_templates.h"

#include "mainwindow/about_box.h"
#include "mainwindow/captured_times.h"
#include "mainwindow/file_commands.h"
#include "mainwindow/settings_dialogs.h"

namespace tikora {

std::vector<const platform::DialogTemplate*> MainWindowDialogTemplates() {
  return {DisplayParamsDialogTemplate(), CompetitorFollowTemplate(), FinishFollowTemplate(),
          BestSplitsTemplate(),          ClassFollowTemplate(),      SettingsTemplate(),
          FoldersTemplate(),             PcClockTemplate(),          TimeWindowTemplate(),
          AboutBoxTemplate(),            &OldCompetitionsTemplate()};
}

}  // namespace tikora
