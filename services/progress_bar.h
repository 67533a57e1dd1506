// A progress bar along the bottom of a window, for the long transfers (start clock
// lists, the network copy, the XML transfer of changed records).
#pragma once

#include "platform/window/messages.h"

namespace tikora {

// A child progress control across the bottom of the window's client area, as high as a
// horizontal scroll bar, range 0..range, step 1. 0 when it could not be made.
platform::Hwnd CreateProgressBar(platform::Hwnd window, int range);

}  // namespace tikora
