/*
 * Wraps message boxes as callables that keep the window handle and convert each message when
 * called.
 */
#include "services/operator_boxes.h"

#include "platform/codepage.h"
#include "platform/window/message_box.h"

namespace tikora {

using namespace platform;

OperatorNotice NoticeBox(Hwnd window) {
  return [window](const OperatorMessage& m) {
    MessageBox(window, Utf8ToCp1252(m.text), Utf8ToCp1252(m.caption), MB_OK);
  };
}

OperatorQuestion QuestionBox(Hwnd window) {
  // Unless the default is yes, No is the preselected button, so a bare Enter answers false.
  return [window](const OperatorMessage& m) {
    return MessageBox(window, Utf8ToCp1252(m.text), Utf8ToCp1252(m.caption),
                      MB_YESNO | MB_ICONINFORMATION |
                          (m.defaultAnswer == QuestionDefault::kYes ? 0u : MB_DEFBUTTON2)) == IDYES;
  };
}

}  // namespace tikora
