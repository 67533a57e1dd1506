// The class a start-planning dialog works on stands in its caption, "<number>: <code>
// <name> <what>", and every command reads it back from there.
#pragma once

#include <string_view>

#include "platform/window/messages.h"

namespace tikora {

// The caption of class `cls`: its number, the code in six places, the name (35 at the
// most) and `what` ("Arvonta", "Sprintti", ...).
void SetClassCaption(platform::Hwnd dialog, int cls, std::string_view what);

// The class number at the head of the caption (0 when there is none).
int ClassInCaption(platform::Hwnd dialog);

}  // namespace tikora
