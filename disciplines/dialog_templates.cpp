/*
 * Collects the dialog templates of the disciplines into one vector for callers that need them
 * together.
 */
#include "disciplines/dialog_templates.h"

#include "disciplines/combined_event.h"
#include "disciplines/lap_window.h"
#include "disciplines/mass_ranking.h"
#include "disciplines/moose_entry.h"
#include "disciplines/ranking_dialog.h"
#include "disciplines/series_competitions.h"
#include "disciplines/shooting_windows.h"
#include "disciplines/team_formation.h"

namespace tikora {

// The vector holds pointers, not copies, so the templates must outlive it, as the function statics
// behind CombinedTemplate and LapsTemplate do.
std::vector<const platform::DialogTemplate*> DisciplinesDialogTemplates() {
  return {&CorrectEstimatesTemplate(), &MooseScoreEntryTemplate(), &LapsTemplate(),
          &ShootingTemplate(),         &PenaltiesTemplate(),       &TeamFormationTemplate(),
          &PlacePointsTemplate(),      &SeriesCompetitionsTemplate(), &CombinedTemplate(),
          &RankingTemplate(),          &MassRankingTemplate()};
}

}  // namespace tikora
