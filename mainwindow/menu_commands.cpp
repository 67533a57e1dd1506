#include "mainwindow/menu_commands.h"

#include "mainwindow/settings.h"
#include "platform/window/window.h"

namespace tikora {

using namespace platform;

LResult MainWindowCommand(Hwnd, int, WParam, LParam) { return 0; }

LResult CompetitionFileCommand(Hwnd, int, WParam, LParam) { return 0; }

LResult TimeListMessage(Hwnd window, uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_PAINT) {
    // An empty list on the configured background until the rows are painted.
    Surface& surface = BeginPaint(window);
    surface.FillRect(GetClientRect(window), StartupSettings().listBackground);
    EndPaint(window);
    return 0;
  }
  return DefWindowProc(window, message, wParam, lParam);
}

}  // namespace tikora
