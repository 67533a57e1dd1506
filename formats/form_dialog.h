// What the federation forms (the FIS cover page, the FIS points, the ski federation's XML)
// share: a dialog procedure that hands the dialog's opening, commands and closing to the
// form's own functions, and the labelled edit field of their templates.
#pragma once

#include <vector>

#include "platform/window/dialog.h"
#include "platform/window/window.h"

namespace tikora {

struct FormHandlers {
  void (*init)(platform::Hwnd dialog);
  void (*command)(platform::Hwnd dialog, int id, int code);  // the control's id, its notification
  void (*close)(platform::Hwnd dialog);                       // the close box
};

// The form as a modal dialog over `owner`: WM_INITDIALOG, WM_COMMAND and WM_CLOSE go to
// `form`, every other message to the dialog manager. EndDialog's result.
int ShowForm(platform::Hwnd owner, const platform::DialogTemplate& dialogTemplate, FormHandlers form);

// A label and, right of it, its edit box: the label `labelWidth` wide at (x, y), the box
// `width` wide after a gap of 2.
void AddLabelledEdit(std::vector<platform::ControlTemplate>& controls, int id, const char* label, int x, int y,
                     int labelWidth, int width);

}  // namespace tikora
