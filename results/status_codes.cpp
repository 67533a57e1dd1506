/*
 * Translates between a competitor's flags and result and a three-letter status text; reading a
 * text adds to the flags already set and clears none.
 */
#include "results/status_codes.h"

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
  // Each text has three characters, so four bytes take the NUL along; a longer code would need a
  // larger buffer.
  memcpy(out, text, 4);
  return 3;
}

int ParseFisStatusCode(Competitor& c, std::string_view text) {
  // Cleared before the length test, so even an empty text removes the placing.
  c.rank = 0;
  // A qualified competitor has no status flag, whatever its third letter.
  if (text.size() < 3 || text[0] == 'Q') return 0;
  switch (text[2]) {
    case 'F': c.flags |= kFlagDidNotFinish; break;
    case 'L': c.flags |= kFlagStatusRal; break;
    case 'P': c.flags |= text[0] == 'L' ? kFlagLapped : kFlagStatusCsp; break;
    case 'Q': c.flags |= kFlagDisqualified; break;
    case 'S': c.flags |= kFlagDidNotStart; break;
    default: break;
  }
  return 0;
}

}  // namespace tikora
