#include "devices/menu_commands.h"

#include "devices/dialog_templates.h"
#include "devices/external_devices.h"
#include "devices/tag_reading_window.h"

namespace tikora {

std::vector<const platform::DialogTemplate*> DevicesDialogTemplates() {
  return {&TagReadingTemplate(), &ExternalDevicesTemplate(), &DeviceParamsTemplate(), &LineSettingsTemplate()};
}

platform::LResult DevicesCommand(platform::Hwnd window, int commandId, platform::WParam wParam,
                                 platform::LParam lParam) {
  switch (commandId) {
    case 1043: return OpenExternalDevices(window);  // "&Ulkoiset laitteet"
    case 40011: return OnForeignTag(window, wParam, lParam);  // "Vieraat &Tunnisteet"
    case 40074: return OpenTagReading(window);
    default: return platform::kCommandNotServed;
  }
}

}  // namespace tikora
