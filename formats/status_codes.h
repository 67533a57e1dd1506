// The status codes live in results/status_codes.h; this name stays for the files
// that still include it here, until their include lines are changed.
#pragma once

#include "results/status_codes.h"
