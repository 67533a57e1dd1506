// The status code of a competitor as the federation result files and the placing
// column show it: CSP, QLF, DNS, DSQ, LPD, DNF, RAL or " - ".
#pragma once

#include "core/records.h"

namespace tikora {

// Writes the code and a terminating NUL (out holds 4 characters); returns its length.
int StatusCodeText(char* out, const Competitor& c);

}  // namespace tikora
