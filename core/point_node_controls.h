// Dialog controls over split points: check buttons for the distances a class has, and
// combo boxes listing a class's points or an array of distances, with the finish as
// "MAALI".
#pragma once

#include <cstdint>

#include "platform/window/messages.h"

namespace tikora {

// Sets check box firstId + i to `state` for every node of the class whose key equals
// entry i of `distances`; the array ends at its first entry of kFinishKey or more.
void CheckClassPointButtons(int cls, platform::Hwnd dialog, int firstId, const float* distances, int state);

// Empties the combo box and lists the class's nodes of the kind as "%6.2f km",
// selecting the first. Returns the count.
int FillClassPointCombo(platform::Hwnd combo, int cls, uint8_t kind);
// Empties the combo box and lists the distances as "%6.2f"; with `finish` "MAALI" is
// added and selected, else the first item is selected. Returns the item count.
int FillDistanceCombo(platform::Hwnd combo, const float* distances, int count, bool finish);
// When no item reads as the distance, adds it as "<distance> km" and selects it;
// otherwise the selection stays. Returns the item count.
int SelectDistanceInCombo(platform::Hwnd combo, float distance);
// The selected item's distance: -1 when nothing is selected, kFinishKey for a text
// beginning with "M" ("MAALI"), else the leading number ("," or "." as the point).
float GetSelectedDistance(platform::Hwnd combo);

}  // namespace tikora
