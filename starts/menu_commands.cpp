#include "starts/menu_commands.h"

#include "starts/draw_dialog.h"

namespace tikora {

platform::LResult StartsCommand(platform::Hwnd window, int commandId, platform::WParam wParam,
                                platform::LParam lParam) {
  (void)wParam;
  (void)lParam;
  switch (commandId) {
    case kCmdDrawDialog: OpenDrawDialog(window); return 0;
    default: return 0;
  }
}

}  // namespace tikora
