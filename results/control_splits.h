// Control split times of e-card punches: the accepted punches of a competitor are 'R'
// nodes of its split-point list (key the control ordinal in the course, 1 = the first
// control; value the punch's clock time in hundredths). The lists print them with their
// ranks in the class.
#pragma once

#include "core/time_value.h"

namespace tikora {

// The punch's clock time at the control, 0 when there is none.
TimeValue GetControlPunchTime(int competitor, int control);
// The punch time minus the punch before it (the start time before the first control);
// 0 when the control has no punch.
TimeValue GetControlLegTime(int competitor, int control);
// 1 + the number of the class's competitors whose time from their start to the control
// (a punch of at least 1) is positive and below `split`.
int RankControlSplitTime(int cls, TimeValue split, int control);
// 1 + the number of the class's competitors whose leg time to the control is at least 1
// and below `leg`.
int RankControlLegTime(int cls, TimeValue leg, int control);

}  // namespace tikora
