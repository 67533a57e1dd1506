#include "formats/menu_commands.h"

#include "formats/fis_list.h"

namespace tikora {

platform::LResult FormatsCommand(platform::Hwnd window, int commandId, platform::WParam wParam,
                                 platform::LParam lParam) {
  (void)wParam;
  (void)lParam;
  switch (commandId) {
    case kCmdFisList: OpenFisListDialog(window); return 0;
    default: return 0;
  }
}

}  // namespace tikora
