#include "devices/menu_commands.h"

namespace tikora {

platform::LResult DevicesCommand(platform::Hwnd window, int commandId, platform::WParam wParam,
                                 platform::LParam lParam) {
  (void)window;
  (void)commandId;
  (void)wParam;
  (void)lParam;
  return 0;
}

}  // namespace tikora
