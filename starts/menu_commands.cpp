#include "starts/menu_commands.h"

#include "starts/default_start_times.h"
#include "starts/draw_dialog.h"
#include "starts/fis_draw_dialog.h"
#include "starts/fis_sprint_finals_dialog.h"
#include "starts/fis_sprint_quarters_dialog.h"
#include "starts/fis_sprint_semis_dialog.h"
#include "starts/missing_bibs_dialog.h"
#include "starts/pursuit_dialog.h"
#include "starts/sprint_final_dialog.h"
#include "starts/sprint_overall.h"
#include "starts/sprint_scheme_dialog.h"
#include "starts/start_dialogs.h"
#include "starts/start_shift_dialog.h"
#include "starts/three_round_finals_dialog.h"
#include "starts/three_round_points_dialog.h"
#include "starts/three_round_semis_dialog.h"
#include "starts/time_corrections.h"

namespace tikora {

platform::LResult StartsCommand(platform::Hwnd window, int commandId, platform::WParam wParam,
                                platform::LParam lParam) {
  (void)wParam;
  (void)lParam;
  switch (commandId) {
    case kCmdDrawDialog: OpenDrawDialog(window); return 0;
    case kCmdDefaultStartTimes: OpenDefaultTimesDialog(window); return 0;
    case kCmdStartShiftDialog: OpenStartShiftDialog(window); return 0;
    case kCmdTimeGapsDialog: OpenTimeGapsDialog(window); return 0;
    case kCmdStarterErrorDialog: OpenStarterErrorDialog(window); return 0;
    case kCmdMissingBibsDialog: OpenMissingBibsDialog(window); return 0;
    case kCmdSprintStart: OpenSprintStartDialog(window); return 0;
    case kCmdMassStart: OpenMassStartDialog(window); return 0;
    case kCmdFisDraw: ShowFisDraw(window); return 0;
    case kCmdPursuitDialog: OpenPursuitDialog(window); return 0;
    case kCmdSprintScheme: OpenSprintSchemeDialog(window); return 0;
    case kCmdSprintFinals: OpenSprintFinalDialog(window); return 0;
    case kCmdFisSprintQuarters: OpenFisSprintQuarters(window); return 0;
    case kCmdFisSprintSemis: OpenFisSprintSemis(window); return 0;
    case kCmdFisSprintFinals: OpenFisSprintFinals(window); return 0;
    case kCmdThreeRoundSemis: OpenThreeRoundSemis(window); return 0;
    case kCmdThreeRoundFinals: OpenThreeRoundFinals(window); return 0;
    case kCmdThreeRoundPoints: OpenThreeRoundPoints(window); return 0;
    case kCmdSprintOverallPaperBoxes:
    case kCmdSprintOverallPaperOrder:
    case kCmdSprintOverallHtmlBoxes:
    case kCmdSprintOverallHtmlOrder: PrintSprintOverallCmd(window, commandId); return 0;
    default: return platform::kCommandNotServed;
  }
}

}  // namespace tikora
