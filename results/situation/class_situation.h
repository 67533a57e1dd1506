// The class situation window SARJATILANNE: one class at a time in the competitor list
// view, in placing order, with stepping through the classes, corrections, name tidying,
// the result slip and the class's follow window.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/window/dialog.h"

namespace tikora {

struct ClassSituationData {
  platform::Rect placement;   // kept for the running program
  bool placementValid = false;
  platform::Hwnd listView = 0;
  int selectedRow = -1;
  int clickedColumn = -1;
  bool contextMenu = false;   // the context menu was opened since the class was shown
  std::vector<uint16_t> order;  // the class shown, a ClassOrderList
  void Reset() { *this = ClassSituationData{}; }
};
ClassSituationData& ClassSituation();

// The main menu command: opens the window modally.
platform::LParam OpenClassStandingDialog(platform::Hwnd owner);
platform::LResult ClassStateDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                    platform::LParam lParam);
void ShowCompetitorChangeMenu(platform::Hwnd window, int x, int y);
// The column under a screen point packed as (x, y) words, -1 when no cell is hit; the
// row is written only on a hit.
int HitTestListViewCell(platform::Hwnd listView, platform::LParam packedScreenPoint, int* row);
// The screen point inside a cell of the view (its row scrolled into the client's range):
// where a menu for that cell opens.
platform::Point ListViewCellScreenPoint(platform::Hwnd listView, int row, int column);
// 1 when the screen point lies in the window's client area and the menu was shown.
int ShowPopupIfInClient(platform::Hwnd window, int x, int y);
platform::LResult OnClassStateContextMenu(platform::Hwnd window, uint32_t message, platform::WParam wParam,
                                          platform::LParam lParam);

// The class number at the start of a situation window's title; 0 when none.
int ClassOfTitle(platform::Hwnd dialog);
// "%d: %6.6s " with the class name, trailing blanks cut.
void SetSituationTitle(platform::Hwnd dialog, int cls);
// Below 1 the last class, beyond the last class 1.
int WrapClass(int cls);
// The class-stepping commands both situation windows take: show (class in the high
// word), refresh (competitor in lParam), next, previous and the class combo. False for
// any other command.
bool HandleClassStepCommand(platform::Hwnd dialog, platform::WParam wParam, platform::LParam lParam,
                            const std::function<void(int cls)>& show,
                            const std::function<void(int competitor)>& refresh);
// The class's standing order: by points for a class placed by points, else by time.
int CollectSituationOrder(int cls, std::vector<uint16_t>& order, int orderCode);

}  // namespace tikora
