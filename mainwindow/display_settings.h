// The look of the time list: the display font, the dialog NAYTON_PARAMETRIT that edits
// the nine time-row columns and the font, and the colours of a row's channel.
#pragma once

#include <array>
#include <string>

#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "services/fonts.h"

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

// The colour chooser for a slot (character - 32) of the text (0) or background (96)
// colours; writes section "Kanavat". 1.
int ChooseChannelColour(platform::Hwnd owner, int slot, int which);
void ChooseChannelTextColour(platform::Hwnd window);
void ChooseChannelBackColour(platform::Hwnd window);
// NAYTON_PARAMETRIT, modal; 1.
platform::LParam OpenDisplayParams(platform::Hwnd owner);

}  // namespace tikora
