/*
 * Turns a competitor's flags and total time into one three-letter code; a counted result outranks
 * the start, disqualification, lapping and finish flags.
 */
#include "formats/status_codes.h"

#include <cstring>

namespace tikora {

int StatusCodeText(char* out, const Competitor& c) {
  const uint32_t f = c.flags;
  const bool inResults = !(f & kFlagOutOfResults) && c.totalTime > 0;
  const char* text = " - ";
  // The first test that holds decides.
  if (f & kFlagStatusCsp)
    text = "CSP";
  else if (inResults)
    text = "QLF";
  else if (f & (kFlagDidNotStart | kFlagDoctorsNote))
    text = "DNS";
  else if (f & kFlagDisqualified)
    text = "DSQ";
  else if (f & kFlagLapped)
    text = "LPD";
  else if (f & kFlagDidNotFinish)
    text = "DNF";
  else if (f & kFlagStatusRal)
    text = "RAL";
  // Four bytes take the terminating zero along, so `out` needs room for four though the length
  // returned is three.
  memcpy(out, text, 4);
  return 3;
}

}  // namespace tikora
