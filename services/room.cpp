#include "services/room.h"

#include "core/service_hooks.h"
#include "core/work_folder.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "services/app_state.h"
#include "services/dialog_templates.h"
#include "services/status_bar.h"
#include "services/time_list.h"

namespace tikora {

void InstallServicesRoom() {
  platform::RegisterDialogTemplates(ServicesDialogTemplates);

  CompanionFile times;
  times.extension = ".klo";
  times.order = 0;
  times.read = [](std::string_view path) {
    CompanionReport report;
    // Damaged lines are counted, told and the file kept aside like the other
    // companions'; a file that cannot be read at all is refused as a whole.
    report.unusable = ReadTimeListFile(path, &report.firstRefused, &report.refused) == -2;
    if (report.unusable) report.refused = 0;
    return report;
  };
  times.write = WriteTimeListFile;
  AddCompanionFile(std::move(times));

  // The captured times let go of the competitors, the class choice starts over and the
  // title names the working folder again.
  AddCompetitionClearing([] {
    DetachAllTimes(0);
    CurrentSelection().Reset();
    if (const platform::Hwnd main = MainWindow()) platform::SetWindowText(main, WorkFolderTitle());
  });
}

}  // namespace tikora
