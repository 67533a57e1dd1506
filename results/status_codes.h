// The status code of a competitor as the federation result files and the placing
// column show it: CSP, QLF, DNS, DSQ, LPD, DNF, RAL or " - ".
#pragma once

#include <string_view>

#include "core/records.h"

namespace tikora {

// Writes the code and a terminating NUL (out holds 4 characters); returns its length.
int StatusCodeText(char* out, const Competitor& c);

// Reads a status text back: the placing becomes 0 and the third character adds its flag
// (F did not finish, L RAL, P lapped after an 'L' else CSP, Q disqualified, S did not
// start). "QLF", "LPD" and " - " add none. Returns 0.
int ParseFisStatusCode(Competitor& c, std::string_view text);

}  // namespace tikora
