/*
 * Stacks the list and a button row under the class combo, taking the combo's height as the unit.
 */
#include "results/situation/situation_layout.h"

#include "platform/window/dialog.h"
#include "results/situation/situation_templates.h"

namespace tikora {

using namespace platform;

void LayOutSituation(Hwnd dialog, Hwnd list, std::span<const int> buttons) {
  const int comboHeight = GetWindowRect(GetDlgItem(dialog, kSituationCombo)).Height();
  Rect client = GetClientRect(dialog);
  int listHeight = client.Height() - 2 * comboHeight - 20;
  // With a combo height of 20 and a client height of 150 the list would get 90, below the minimum
  // of 120, so the window grows by 30 and is measured again.
  if (listHeight < 6 * comboHeight) {
    Rect frame = GetWindowRect(dialog);
    frame.bottom += 6 * comboHeight - listHeight;
    MoveWindow(dialog, frame);
    client = GetClientRect(dialog);
    listHeight = client.Height() - 2 * comboHeight - 20;
  }
  const int top = comboHeight + 8;
  MoveWindow(list, Rect{2, top, 2 + client.Width() - 6, top + listHeight});
  int x = 3;
  const int y = top + listHeight + 4;
  for (int id : buttons) {
    Hwnd button = GetDlgItem(dialog, id);
    // A button the dialog lacks leaves no gap.
    if (!button) continue;
    const int width = GetWindowRect(button).Width();
    MoveWindow(button, Rect{x, y, x + width, y + comboHeight});
    x += width + 4;
  }
}

}  // namespace tikora
