// The look of the time list: the display font, the dialog NAYTON_PARAMETRIT that edits
// the nine time-row columns and the font, the colours of a row's channel, and the font
// routines other windows use.
#pragma once

#include <array>
#include <string>

#include "platform/window/messages.h"
#include "platform/window/paint.h"

namespace tikora {

inline constexpr int CmdDisplayParams = 40042;
inline constexpr int CmdChannelTextColour = 40083;
inline constexpr int CmdChannelBackColour = 40084;

// The display font from [Oletus] "Rivikorkeus" and "Kirjasinlaji" on first creation,
// else at the view's row height and character width; keeps the face.
platform::Font CreateDisplayFont();
// The view's character width, row height (never below 1) and rows shown from the
// display font.
void MeasureDisplayFont();

// The font chooser: true with the chosen font; the face and height are copied back.
bool ChooseFontFor(platform::Hwnd owner, const platform::Font* initial, int* height, std::string* face,
                   platform::Font* chosen);
platform::Font CreateFixedFont(int height, int width, const std::string& face);
platform::Font CreateSwissFont(int height, int width, const std::string& face);

// The colour chooser for a slot (character - 32) of the text (0) or background (96)
// colours; writes section "Kanavat". 1.
int ChooseChannelColour(platform::Hwnd owner, int slot, int which);
void ChooseChannelTextColour(platform::Hwnd window);
void ChooseChannelBackColour(platform::Hwnd window);
// The 16 custom colours of the colour chooser.
std::array<platform::Colour, 16>& CustomColours();

// NAYTON_PARAMETRIT, modal; 1.
platform::LParam OpenDisplayParams(platform::Hwnd owner);

}  // namespace tikora
