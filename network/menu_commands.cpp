#include "network/menu_commands.h"

#include "network/net_copy.h"

namespace tikora {

platform::LResult NetworkCommand(platform::Hwnd window, int commandId, platform::WParam wParam,
                                 platform::LParam lParam) {
  (void)wParam;
  (void)lParam;
  switch (commandId) {
    case kNetCopyMenuCommand:
      StartNetCopy(window);
      return 0;
    default:
      return 0;
  }
}

}  // namespace tikora
