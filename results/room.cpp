#include "results/room.h"

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/service_hooks.h"
#include "platform/window/dialog.h"
#include "results/comments.h"
#include "results/dialog_templates.h"
#include "results/list_settings.h"
#include "results/moose_scoring.h"
#include "results/online_pages.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/relay_rows.h"
#include "results/split_lists.h"
#include "results/split_values.h"
#include "results/status_codes.h"
#include "results/team_results.h"
#include "services/app_state.h"
#include "services/history_window.h"
#include "services/settings.h"
#include "services/time_assign.h"

namespace tikora {

void InstallResultsRoom() {
  platform::RegisterDialogTemplates(ResultsDialogTemplates);

  ServiceHooks& s = InstalledServices();
  s.computeClassPlacings = ComputeClassPlacings;
  s.competitorPlacing = GetCompetitorPlacing;
  s.penaltyTimeTotal = GetPenaltyTimeTotal;
  s.countClassCompetitors = CountClassCompetitors;
  // The comments travel beside the records: the sweep asks what was written.
  AddChangeCompanion("comments", ChangeCompanion{FindCommentChanges, TakeCommentsAsKnown});
  s.removeCommentSection = [](int competitor) {
    const Competitor& c = CompetitorAt(competitor);
    MoveCommentSection(-1, competitor, c.classIndex, c.bib);
  };
  s.penaltyDetails = [](const Competitor& c, std::string* text) { FormatPenaltyDetails(c, text, 0); };
  s.teamPenaltyDetails = [](const Competitor& team, std::string* text) { FormatTeamPenaltyDetails(team, text, 0); };
  s.mooseTotalPoints = MooseTotalPoints;
  s.correctEstimate = [](int control, int which) {
    return static_cast<int>(CorrectEstimates().pairs[static_cast<size_t>(control)][static_cast<size_t>(which)]);
  };
  s.statusCodeText = StatusCodeText;

  AssignServicesData& a = InstalledAssignServices();
  // A lap within the class's lap-time limits (a time outside them is asked about).
  a.recordLap = [](int competitor, TimeValue time) {
    int32_t lower = 0, upper = 0;
    GetLapTimeLimits(CompetitorAt(competitor).classIndex, &lower, &upper);
    return CheckLapTimeLimits(competitor, time, lower, upper, MainWindow());
  };
  // The team of the competitor's own record: its number may be another team's too.
  a.markTeamAbsent = [](int competitor) { return MarkRelayTeamAbsent(CompetitorAt(competitor).classIndex, competitor); };
  a.printClassResults = [](int cls) {
    const int16_t classes[2] = {static_cast<int16_t>(cls), 0};
    PrintClassResultsList(classes, 1);
  };

  SplitRankHooks& ranks = SplitRanks();
  ranks.rankAtLap = RankAtLap;
  ranks.timeAtPoint = GetTimeAtPoint;
  ranks.rankAtPoint = RankAtPoint;

  AddSettingsLoader(SettingsStage::kPrint, [] {
    PrintStateData& ps = PrintState();
    ps.printMode = kPrintModeNone;
    ps.printLineNo = kNoPageOpen;
    LoadPrintSettings();
    StartPrintOutput();
  });
  // The list settings the list dialogs saved ([Tulostus] columns, row models and the
  // rest), so that they hold from one start to the next.
  AddSettingsLoader(SettingsStage::kLists, LoadListSettings);
  AddSettingsLoader(SettingsStage::kOnline, LoadOnlineSettings);
  // The club points by placing score from [Pisteet].
  AddSettingsLoader(SettingsStage::kPoints, LoadPlacePoints);
}

}  // namespace tikora
