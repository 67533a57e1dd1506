// The row of one competitor's start or finish time, as the start-time correction
// dialogs and the captured-times window list it.
#pragma once

#include <string>

namespace tikora {

// "<time>; M; <bib>; <class>; <name>; <club>" for the finish time, "; L;" for the start
// time. The time at hundredths, at thousandths when the competitor's times are kept so;
// the bib as " %3d; "; class code, name and club without blanks at their ends.
std::string FormatCompetitorTimeRow(int competitor, bool finish);

}  // namespace tikora
