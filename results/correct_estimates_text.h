// The correct distances as text: the lines of the estimates dialog's list and the block
// listed under moose-skiing results.
#pragma once

#include <bitset>
#include <cstdint>

#include "platform/window/messages.h"
#include "results/moose_scoring.h"

namespace tikora {

// Estimate control numbers that the listed competitors used.
using EstimateControlSet = std::bitset<64>;

// Marks a control a listed competitor used; numbers outside the set are ignored.
inline void AddEstimateControl(EstimateControlSet& controls, int control) {
  if (control >= 0 && control < static_cast<int>(controls.size())) controls.set(static_cast<size_t>(control));
}

// True while the correct distances are left out of lists and pages.
inline bool HideCorrectEstimates() { return CorrectEstimates().hidden != 0; }

// Fills the list with "%2d = %d ja %d " per control with both distances set (item data
// the control number) and selects `select`. Returns the lines.
int FormatCorrectEstimates(platform::Hwnd list, int select);

// " Rasti: oikeat arviot" and a line per control (of `controls`, all when null) with a
// distance set, each ended by CR LF (`plain`, preformatted pages) or "<br>" and CR LF.
// Nothing while the distances are hidden. Returns the control lines.
int WriteCorrectEstimatesHtml(int output, const EstimateControlSet* controls, bool plain);

}  // namespace tikora
