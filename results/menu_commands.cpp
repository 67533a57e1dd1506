#include "results/menu_commands.h"

#include "platform/window/dialog.h"
#include "results/comments.h"
#include "results/list_dialogs.h"

namespace tikora {

namespace {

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
    case 40054: return OpenListDialog(window, "TULOKSET", TickedStartListsDlgProc);
    case kCmdWebResultsByStart:
    case kCmdWebResultsOrdered:
    case kCmdWebSummaryByStart:
    case kCmdWebSummaryOrdered:
    case kCmdWebTeamsByStart:
    case kCmdWebTeamsOrdered:
    case kCmdWebTeamResultsOrdered:
    case kCmdWebTeamResultsByStart:
    case kCmdOwnClubRows: return ChooseListOrder(window, commandId);
    default: return 0;
  }
}

}  // namespace tikora
