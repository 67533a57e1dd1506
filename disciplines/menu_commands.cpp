#include "disciplines/menu_commands.h"

#include "disciplines/moose_entry.h"
#include "disciplines/combined_event.h"
#include "disciplines/lap_window.h"
#include "disciplines/moose_lists.h"
#include "disciplines/ranking_dialog.h"
#include "disciplines/ranking_file.h"
#include "disciplines/ranking_web_pages.h"
#include "disciplines/series_competitions.h"
#include "disciplines/shooting_windows.h"
#include "disciplines/team_formation.h"

namespace tikora {

using namespace platform;

LResult DisciplinesCommand(Hwnd window, int commandId, WParam wParam, LParam lParam) {
  (void)wParam;
  (void)lParam;
  switch (commandId) {
    case 40090: return ShowMooseScoreEntry(window);
    case 40092: return ShowCorrectEstimates(window);
    case kCmdMooseResultsMultiLine:
    case kCmdMooseResultsCompact:
    case kCmdMooseResultsChoose: return ShowMooseResults(window, commandId);
    case kCmdMooseHtmlByClass:
    case kCmdMooseHtmlOrdered:
    case kCmdMooseHtmlCompact:
    case kCmdMooseHtmlMultiLine: WriteMooseHtmlCmd(window, commandId); return 0;
    case kCmdToggleCorrectEstimates: ToggleCorrectEstimates(window); return 0;
    case 40034: return OpenLapCountDialog(window);
    case 40044: return OpenPenaltyEntryDialog(window);
    case 40049: return OpenShootingDialog(window);
    case 40023: return OpenTeamCompetitionsDialog(window);
    case 40272: return ShowSeriesCompetitions(window);
    case 40051: return OpenCombinedDialog(window);
    case kCmdOpenRankingDialog: return OpenRankingDialog(window);
    case kCmdToggleRankingMode: ToggleRankingMode(window); return 0;
    case kCmdUpdateRankingFile: UpdateRankingFile(window); return 0;
    case kCmdPrintRankingLists: PrintRankingLists(window); return 0;
    case kCmdWriteRankingAverages: WriteRankingAverages(window); return 0;
    case kCmdMakeRankingWebPages: MakeRankingWebPages(window); return 0;
    case 40052: return CmdCombinedResults(window);
    default: return kCommandNotServed;
  }
}

}  // namespace tikora
