// What a sweep of found changes (core/found_changes.h) found goes to the output ports
// and the other workstations here, as the records they already know.
#pragma once

#include <vector>

#include "core/found_changes.h"

namespace tikora {

// Sends the changes in their order; nothing while no output is on. A whole record that
// went has its changed bit cleared, as an XML transfer clears it.
void SendFoundChanges(const std::vector<FoundChange>& changes);

}  // namespace tikora
