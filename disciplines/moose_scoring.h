// The moose scoring lives in results/moose_scoring.h; this name stays for the files
// that still include it here, until their include lines are changed.
#pragma once

#include "results/moose_scoring.h"
