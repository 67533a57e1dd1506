#include "disciplines/room.h"

#include "core/service_hooks.h"
#include "disciplines/dialog_templates.h"
#include "platform/window/dialog.h"
#include "results/moose_scoring.h"
#include "results/team_results.h"
#include "services/settings.h"

namespace tikora {

void InstallDisciplinesRoom() {
  platform::RegisterDialogTemplates(DisciplinesDialogTemplates);
  ServiceHooks& s = InstalledServices();
  s.mooseTotalPoints = MooseTotalPoints;
  s.correctEstimate = [](int control, int which) {
    return static_cast<int>(CorrectEstimates().pairs[static_cast<size_t>(control)][static_cast<size_t>(which)]);
  };
  // The club points by placing score from [Pisteet].
  AddSettingsLoader(SettingsStage::kPoints, LoadPlacePoints);
}

}  // namespace tikora
