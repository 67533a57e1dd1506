#include "registration/menu_commands.h"

#include "registration/competitor_sheet.h"

namespace tikora {

platform::LResult RegistrationCommand(platform::Hwnd window, int commandId, platform::WParam wParam,
                                      platform::LParam lParam) {
  (void)wParam;
  if (CompetitorSheetCommand(window, commandId, lParam)) return 0;
  return 0;
}

}  // namespace tikora
