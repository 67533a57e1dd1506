#include "results/menu_commands.h"

#include "results/comments.h"

namespace tikora {

platform::LResult ResultsCommand(platform::Hwnd window, int commandId, platform::WParam wParam,
                                 platform::LParam lParam) {
  (void)wParam;
  (void)lParam;
  switch (commandId) {
    case kCmdOpenComments:
      OpenComments(window);
      return 1;
    default:
      return 0;
  }
}

}  // namespace tikora
