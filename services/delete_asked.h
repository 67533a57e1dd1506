// Deleting a competitor the operator is asked about, with the question open over a window
// while blocks from other workstations keep arriving.
#pragma once

#include "platform/window/messages.h"

namespace tikora {

// The competitor at `index` after the operator's Yes to the question over `dialog`, as
// DeleteCompetitor gives it. While the question is open, blocks from other workstations
// are applied: the competitor is followed through them, so that a record that moved down
// is still the one deleted, and one deleted meanwhile leaves nobody else deleted in his
// place (-1).
int DeleteCompetitorAsked(platform::Hwnd dialog, int index);

}  // namespace tikora
