/*
 * Runs a form as a modal dialog whose opening, commands and closing go to plain functions, and
 * builds the label and edit box pairs for its template.
 */
#include "formats/form_dialog.h"

namespace tikora {

using namespace platform;

int ShowForm(Hwnd owner, const DialogTemplate& dialogTemplate, FormHandlers form) {
  return static_cast<int>(DialogBox(owner, dialogTemplate, [form](Hwnd dialog, uint32_t message, WParam wParam, LParam) -> LResult {
    switch (message) {
      case WM_INITDIALOG: form.init(dialog); return 1;
      case WM_COMMAND:
        form.command(dialog, static_cast<int>(wParam & 0xFFFF), static_cast<int>((wParam >> 16) & 0xFFFF));
        return 1;
      // Returning 1 marks the message as handled, so the form's own close function has to end the
      // dialog.
      case WM_CLOSE: form.close(dialog); return 1;
      default: return 0;
    }
  }));
}

void AddLabelledEdit(std::vector<ControlTemplate>& controls, int id, const char* label, int x, int y, int labelWidth,
                     int width) {
  // The label sits 2 lower than the box, which is 12 high against its 9. With x 10 and labelWidth
  // 40 the box starts at 52.
  controls.push_back(Label(-1, label, x, y + 2, labelWidth, 9));
  controls.push_back(EditBox(id, x + labelWidth + 2, y, width, 12));
}

}  // namespace tikora
