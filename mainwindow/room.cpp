#include "mainwindow/room.h"

#include "mainwindow/dialog_templates.h"
#include "mainwindow/dispatch_failure.h"
#include "mainwindow/file_commands.h"
#include "mainwindow/startup.h"
#include "mainwindow/time_row.h"
#include "mainwindow/time_view.h"
#include "platform/window/dialog.h"
#include "services/settings.h"
#include "services/shell_hooks.h"

namespace tikora {

void InstallShellRoom() {
  platform::RegisterDialogTemplates(MainWindowDialogTemplates);
  // What a command, a dialog, a timer or a received block throws is saved, logged and
  // told; the program goes on.
  platform::SetDispatchFailureHandler(MakeDispatchFailureHandler());
  ShellHooksData& shell = InstalledShellHooks();
  shell.refreshTimeView = RefreshTimeViewWindow;
  shell.updateTimeScrollRange = UpdateTimeViewScrollRange;
  shell.newCompetition = NewCompetition;
  shell.openCompetition = OpenCompetitionInWindow;
  shell.timeListUnsaved = TimeListUnsavedHere;
  // The columns of a time row, read last.
  AddSettingsLoader(SettingsStage::kLast, [] { LoadTimeRowLayout(); });
}

}  // namespace tikora
