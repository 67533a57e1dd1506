// Text forms of the competitor status flags and the class flag bytes.
#pragma once

#include "core/records.h"

namespace tikora {

// "%08X" of the flags; returns 8. The output holds 9 characters.
int FormatFlagsHex(const Competitor& c, char* out);
// Reads the flags from hexadecimal text; a text that is not hexadecimal leaves them.
// Returns 0.
int ParseFlagsHex(Competitor& c, const char* text);
// One letter per set flag, in the order of "*HPKLYAJUTVC"; terminated; returns the
// length. The output holds 13 characters.
int FlagsToLetters(const Competitor& c, char* out);
// Letters of "ESKYPANV", then 'x' and eleven digits; terminated; returns the length.
// The output holds 21 characters.
int ClassFlagsToText(const ClassRecord& cls, char* out);
// The reverse. Letters up to an 'x' (in the first 9 characters) rebuild the first flag
// byte; the positions after the 'x' set the rest as far as the text goes, and positions
// the text does not reach keep their bits. Returns 0.
int ClassFlagsFromText(ClassRecord& cls, const char* text);

}  // namespace tikora
