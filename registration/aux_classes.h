// The ".ESR" file of the auxiliary-class memberships beside the competition file. The
// memberships themselves are event data (core/aux_class_members.h).
#pragma once

#include <string_view>

#include "core/aux_class_members.h"

namespace tikora {

// The ".ESR" file beside the competition file. Writing returns the lines written, -1
// when there are no memberships (no file is left) and -2 when the file could not be
// written (the old one stays). Reading adds the memberships it finds; a missing file
// adds none. Returns the memberships added; a line naming no class, competitor or
// auxiliary class of the competition is refused, and the number refused and the first
// of them (1-based) go to the outputs given.
int WriteAuxClassFile(std::string_view competitionPath);
int ReadAuxClassFile(std::string_view competitionPath, int* refused = nullptr, int* firstRefused = nullptr);

}  // namespace tikora
