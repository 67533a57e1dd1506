// The images of the main window's toolbar (its bitmap 700), one per button image index,
// drawn from pixel maps here.
#pragma once

#include <vector>

#include "platform/window/paint.h"

namespace tikora {

// 16 x 16 drawings, image i at index i.
std::vector<platform::Surface> MainToolbarImages();

}  // namespace tikora
