// The progress bar lives in services/progress_bar.h; this name stays for the files
// that still include it here, until their include lines are changed.
#pragma once

#include "services/progress_bar.h"
