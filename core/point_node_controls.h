// Dialog controls over split points: check buttons for the distances a class has.
#pragma once

#include "platform/window/messages.h"
#include "platform/window/window.h"

namespace tikora {

// Sets check box firstId + i to `state` for every node of the class whose key equals
// entry i of `distances`; the array ends at its first entry of kFinishKey or more.
void CheckClassPointButtons(int cls, platform::Hwnd dialog, int firstId, const float* distances, int state);

}  // namespace tikora
