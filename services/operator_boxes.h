// The message boxes that show what the core operations tell or ask the operator. Their
// messages come as UTF-8; the boxes take the Windows code page.
#pragma once

#include "core/operator_message.h"
#include "platform/window/messages.h"

namespace tikora {

OperatorNotice NoticeBox(platform::Hwnd window);
// Yes/No; true is Yes.
OperatorQuestion QuestionBox(platform::Hwnd window);

}  // namespace tikora
