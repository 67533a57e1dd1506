#include "registration/menu_commands.h"

#include "registration/aux_class_dialog.h"
#include "registration/competitor_sheet.h"
#include "registration/licence_registration.h"

namespace tikora {

platform::LResult RegistrationCommand(platform::Hwnd window, int commandId, platform::WParam wParam,
                                      platform::LParam lParam) {
  (void)wParam;
  if (CompetitorSheetCommand(window, commandId, lParam)) return 0;
  if (commandId == kCmdRegistration) RegisterFromLicenceDb(window);
  if (commandId == kCmdAuxClasses) ManageAuxClasses(window);
  return 0;
}

}  // namespace tikora
