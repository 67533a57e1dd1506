// The font routines the program's windows share, and the colour chooser's custom colours.
#pragma once

#include <array>
#include <string>

#include "platform/window/messages.h"
#include "platform/window/paint.h"

namespace tikora {

// The font chooser: true with the chosen font; the face and height are copied back.
bool ChooseFontFor(platform::Hwnd owner, const platform::Font* initial, int* height, std::string* face,
                   platform::Font* chosen);
platform::Font CreateFixedFont(int height, int width, const std::string& face);
platform::Font CreateSwissFont(int height, int width, const std::string& face);

// The 16 custom colours of the colour chooser.
std::array<platform::Colour, 16>& CustomColours();

}  // namespace tikora
