/*
 * Runs a draw dialog from the callbacks in its DrawDialog. RunDrawDialog turns messages into open
 * and close calls and passes WM_COMMAND to Command. The current class is read back from the
 * caption each time, so showClass must set the caption or stepping stands still.
 */
#include "starts/draw_dialogs.h"

#include "core/event_data.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "services/class_selection.h"
#include "starts/class_caption.h"

namespace tikora {

using namespace platform;

namespace {

void Command(const DrawDialog& draw, Hwnd dialog, int id, int code) {
  const int cls = ClassInCaption(dialog);
  const int classes = Event().ClassCount();
  switch (id) {
    case kDrawClassCombo:
      if (code == static_cast<int>(CBN_SELCHANGE)) draw.showClass(dialog, GetComboSelection(GetDlgItem(dialog, id)));
      return;
    case kDrawPrevious:
    case kDrawNext:
      // Runs while the old class is still the one shown.
      if (draw.beforeStep) draw.beforeStep(dialog);
      // Stepping wraps round: with 12 classes, back from class 1 shows 12 and forward from 12
      // shows 1.
      if (id == kDrawPrevious)
        draw.showClass(dialog, cls <= 1 ? classes : cls - 1);
      else
        draw.showClass(dialog, cls >= classes ? 1 : cls + 1);
      return;
    case kDrawDone:
    // Escape arrives as IDCANCEL and ends the dialog just as the done button does.
    case IDCANCEL: draw.close(dialog); return;
    default: RunDialogCommand(draw.commands, dialog, id, code); return;
  }
}

}  // namespace

LResult RunDrawDialog(const DrawDialog& draw, Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  switch (message) {
    case WM_INITDIALOG: draw.open(dialog); return 1;
    case WM_COMMAND:
      Command(draw, dialog, static_cast<int>(LowWord(wParam)), static_cast<int>(HighWord(wParam)));
      return 1;
    case WM_CLOSE: draw.close(dialog); return 1;
    default: return 0;
  }
}

}  // namespace tikora
