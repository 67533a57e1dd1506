/*
 * Passes a command id chosen in the main window to the function that opens its sheet or starts the
 * copy; what StartNetCopy returns is dropped, so a refused copy also gives 0.
 */
#include "network/menu_commands.h"

#include "network/net_copy.h"
#include "network/network_sheet.h"
#include "network/xml_transfer.h"
#include "network/xml_transfer_sheet.h"

namespace tikora {

platform::LResult NetworkCommand(platform::Hwnd window, int commandId, platform::WParam wParam,
                                 platform::LParam lParam) {
  (void)wParam;
  (void)lParam;
  switch (commandId) {
    case kNetworkMenuCommand:
      return ShowNetworkSettings(window);
    case kXmlTransferMenuCommand:
      return ShowXmlTransferSheet(window);
    case kNetCopyMenuCommand:
      StartNetCopy(window);
      return 0;
    default:
      return 0;
  }
}

}  // namespace tikora
