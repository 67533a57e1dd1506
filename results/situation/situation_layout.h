// The layout the situation windows share: the list under the class combo row, filling
// the width, and one row of buttons under it.
#pragma once

#include <span>

#include "platform/window/messages.h"

namespace tikora {

// `buttons` are laid out in this order, each with its own width; a window too low for
// a list of six combo heights is made taller instead.
void LayOutSituation(platform::Hwnd dialog, platform::Hwnd list, std::span<const int> buttons);

}  // namespace tikora
