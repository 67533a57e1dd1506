// The best result of a class, counting its auxiliary members and passing over those out
// of the results.
#pragma once

#include "core/time_value.h"

namespace tikora {

// The smallest result; with a clock above 0 running times compete too. NoTime and -1
// when none.
TimeValue FindBestResultInClass(int cls, int* index, TimeValue clock);

}  // namespace tikora
