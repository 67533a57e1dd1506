/*
 * Maps a command number chosen in the main window to the call that serves it, through one switch
 * that keeps no state. Plain list dialogs go through a small helper that takes the template name
 * and the dialog procedure. The other commands call an opener or writer directly, and related
 * numbers share one call that receives the number to tell them apart. The caller gets back a fixed
 * 0 or 1, or whatever the called function returned.
 */
#include "results/menu_commands.h"

#include "platform/window/dialog.h"
#include "results/comments.h"
#include "results/list_dialogs.h"
#include "results/online_pages.h"
#include "results/print_layer.h"
#include "results/settings/csv_dialogs.h"
#include "results/settings/row_layout_dialog.h"
#include "results/situation/class_situation.h"
#include "results/situation/leg_standings.h"
#include "results/situation/split_situation.h"
#include "results/web/club_groups.h"
#include "results/web/html_commands.h"

namespace tikora {

namespace {

// The dialog's own result is dropped, so a command opened this way reports 0 however the dialog
// ended.
platform::LResult OpenListDialog(platform::Hwnd window, const char* name, platform::DialogProc proc,
                                 platform::LParam param = 0) {
  platform::DialogBox(window, name, proc, param);
  return 0;
}

}  // namespace

platform::LResult ResultsCommand(platform::Hwnd window, int commandId, platform::WParam wParam,
                                 platform::LParam lParam) {
  (void)wParam;
  switch (commandId) {
    case kCmdOpenComments:
      OpenComments(window);
      return 1;
    case 1073: return OpenListDialog(window, "LAHTO_LISTAT", StartListsDlgProc, lParam);
    case 40001: return OpenListDialog(window, "TULOKSET", ResultSlipsPrintDlgProc);
    case 40030: return OpenListDialog(window, "LAAJAT_TULOSTEET", LargeListsDlgProc);
    case 40045: return OpenListDialog(window, "KISAHALLINTA", OverallSituationDlgProc);
    case 40047: return OpenListDialog(window, "STT_TULOKSET", SttResultsDlgProc);
    // Uses the same template as 40001 with another procedure, so a change to the template affects
    // both dialogs.
    case 40054: return OpenListDialog(window, "TULOKSET", TickedStartListsDlgProc);
    case kCmdWebResultsByStart:
    case kCmdWebResultsOrdered:
    case kCmdWebSummaryByStart:
    case kCmdWebSummaryOrdered:
    case kCmdWebTeamsByStart:
    case kCmdWebTeamsOrdered:
    case kCmdWebTeamResultsOrdered:
    case kCmdWebTeamResultsByStart:
    // The command number goes along because it alone tells ChooseListOrder which of these outputs
    // was picked.
    case kCmdOwnClubRows: return ChooseListOrder(window, commandId);
    case 40010: OnSelectPrinter(); return 0;
    case 1063: return OpenClassStandingDialog(window);
    case 40016: return OpenSplitStandingDialog(window);
    case 40160: return OpenSplitPrintsDialog(window, static_cast<int>(lParam));  // the split window's class
    case 40037: return OpenLegStandings(window);
    case 40041: ShowRowParamsDialog(window); return 0;
    case 40127:
    case 40129:
    case 40156:
    case 40189:
    case 40196:
    case 40241: EditHtmlRowParameters(window, commandId); return 0;
    case 40145: OpenOnlineSettingsDialog(window); return 0;
    case 40077: OpenCsvResultsDialog(window); return 0;
    case 1083: OpenWriteCsvDialog(window); return 0;
    case 40190:
    case 40191: CmdWriteHtmlResults(window, commandId); return 0;
    case kCmdTemplateHtmlTicked:
    case kCmdMooseTemplateHtmlTicked: CmdWriteTemplateHtmlSelected(window, commandId); return 0;
    case kCmdTemplateHtmlOrdered:
    case kCmdMooseTemplateHtmlOrdered: CmdWriteTemplateHtmlOrdered(window, commandId); return 0;
    case 1037: OpenHtmlStartLists(window); return 0;
    case 1048: OpenClubGroups(window); return 0;
    // An unknown number gives the same 0 as many served ones, so the result does not tell the
    // caller whether anything was done.
    default: return 0;
  }
}

}  // namespace tikora
