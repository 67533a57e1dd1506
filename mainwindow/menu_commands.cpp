#include "mainwindow/menu_commands.h"

#include "core/file_commands.h"
#include "mainwindow/capture.h"
#include "mainwindow/main_window.h"
#include "mainwindow/time_row.h"
#include "mainwindow/time_view.h"
#include "platform/window/window.h"

namespace tikora {

using namespace platform;

LResult MainWindowCommand(Hwnd window, int commandId, WParam wParam, LParam lParam) {
  TimeListCommand(window, commandId, wParam, lParam);
  return 0;
}

LResult CompetitionFileCommand(Hwnd window, int commandId, WParam, LParam) {
  return FileCommand(window, commandId);
}

LResult TimeListMessage(Hwnd window, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_PAINT: PaintTimeList(window); return 0;
    case WM_KEYDOWN: return OnKeyDown(window, static_cast<uint32_t>(wParam));
    case WM_CHAR: return OnChar(window, static_cast<char>(wParam));
    case WM_HOTKEY: return OnHotKey(window, wParam);
    case WM_CONTEXTMENU: return OnContextMenu(window, wParam, lParam);
    case MM_JOY1BUTTONDOWN: return OnJoyButtonDown(window, 0, wParam);
    case MM_JOY2BUTTONDOWN: return OnJoyButtonDown(window, 1, wParam);
    case WM_LBUTTONDBLCLK: return OnLButtonDblClk(window, lParam);
    case WM_LBUTTONDOWN: return OnLButtonDown(window, lParam);
    case WM_SIZE:
    case WM_MOVE: LayoutMainWindow(window); return 0;
    case WM_VSCROLL: return OnVScroll(window, wParam);
    case MsgAddTime: return OnAddTime(window, wParam, lParam);
    case MsgAddNumberTime: return OnAddNumberTime(window, wParam, lParam);
    case MsgAddCompetitorTime: return OnAddCompetitorTime(window, wParam, lParam);
    case WM_ACTIVATE: return OnActivate(window, wParam);
    default: return DefWindowProc(window, message, wParam, lParam);
  }
}

}  // namespace tikora
