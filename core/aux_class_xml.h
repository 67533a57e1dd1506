// Auxiliary-class memberships as flat XML records, as the network copy sends them:
// "<extraclasses><extclass>" aux code "</extclass><class>" own class code
// "</class><Competitor>" bib "</Competitor></extraclasses>".
#pragma once

#include <string>
#include <string_view>

namespace tikora {

// The record of one membership; empty when the competitor or the class is not valid.
std::string FormatAuxClassMemberXml(int auxClass, int competitor);
// The record of a membership that ended: the same fields under "extraclassremoved", which
// a workstation that does not know it skips as a record of unknown fields.
std::string FormatAuxClassRemovalXml(int auxClass, int competitor);
inline constexpr const char* kAuxClassRemovalTag = "<extraclassremoved>";
// Adds each competitor, found by class and bib, to the named auxiliary class. Returns
// the memberships added, or the scanner's negative error code.
int ParseAuxClassMemberXml(std::string_view text);
// Takes each competitor out of the named auxiliary class. The memberships ended.
int ParseAuxClassRemovalXml(std::string_view text);

}  // namespace tikora
