// A bib worn in two classes makes a typed finish ambiguous: registration warns of it.
#pragma once

#include "platform/window/messages.h"

namespace tikora {

// Another competitor with the bib of record `index` in another class, not of its own
// relay team; -1 when there is none.
int BibHolderInOtherClass(int index);

// Tells the operator when BibHolderInOtherClass finds one; true when it told.
bool WarnOfBibInOtherClass(platform::Hwnd owner, int index);

}  // namespace tikora
