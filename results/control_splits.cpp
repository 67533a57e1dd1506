#include "results/control_splits.h"

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/point_nodes.h"

namespace tikora {

namespace {

// The punch at the control and the punch before it (the start when none); false when
// the control has no punch. Only punches of at least 1 count, as the lists show them.
bool FindPunch(int competitor, int control, TimeValue* punch, TimeValue* previous) {
  PointNodePool& pool = Event().pointNodes;
  *previous = GetStartTime(competitor);
  for (NodeHandle n = CompetitorAt(competitor).pointList; n != kNoNode; n = pool[n].next) {
    const PointNode& node = pool[n];
    if (node.kind != 'R' || node.value < 1) continue;
    if (static_cast<int>(node.key) == control) {
      *punch = static_cast<TimeValue>(node.value);
      return true;
    }
    *previous = static_cast<TimeValue>(node.value);
  }
  return false;
}

template <class TimeOf>
int RankInClass(int cls, TimeValue time, TimeOf timeOf) {
  int rank = 1;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    if (CompetitorAt(i).classIndex != cls) continue;
    const TimeValue t = timeOf(i);
    if (t >= 1 && t < time) ++rank;
  }
  return rank;
}

}  // namespace

TimeValue GetControlPunchTime(int competitor, int control) {
  TimeValue punch = 0, previous = 0;
  return FindPunch(competitor, control, &punch, &previous) ? punch : 0;
}

TimeValue GetControlLegTime(int competitor, int control) {
  TimeValue punch = 0, previous = 0;
  return FindPunch(competitor, control, &punch, &previous) ? punch - previous : 0;
}

int RankControlSplitTime(int cls, TimeValue split, int control) {
  return RankInClass(cls, split, [control](int i) {
    const TimeValue punch = GetControlPunchTime(i, control);
    return punch >= 1 ? punch - GetStartTime(i) : 0;
  });
}

int RankControlLegTime(int cls, TimeValue leg, int control) {
  return RankInClass(cls, leg, [control](int i) { return GetControlLegTime(i, control); });
}

}  // namespace tikora
