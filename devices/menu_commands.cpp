#include "devices/menu_commands.h"

#include "devices/tag_reading_window.h"

namespace tikora {

platform::LResult DevicesCommand(platform::Hwnd window, int commandId, platform::WParam wParam,
                                 platform::LParam lParam) {
  switch (commandId) {
    case 40011: return OnForeignTag(window, wParam, lParam);  // "Vieraat &Tunnisteet"
    case 40074: return OpenTagReading(window);
    default: return 0;
  }
}

}  // namespace tikora
