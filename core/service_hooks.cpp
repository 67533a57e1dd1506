#include "core/service_hooks.h"

#include "core/event_data.h"
#include "registration/aux_classes.h"

namespace tikora {
namespace {

int CountMembers(int cls, int* out, int* missing) {
  EventData& e = Event();
  int members = 0;
  int outCount = 0;
  int missingCount = 0;
  if (cls >= 0 && cls < e.MaxClasses()) {
    const bool aux = ClassKindOf(ClassAt(cls)) == kKindAuxiliary;
    for (int i = 0; i < e.CompetitorCount(); ++i) {
      const Competitor& c = CompetitorAt(i);
      if (aux ? !IsAuxClassMember(cls, i) : c.classIndex != cls) continue;
      ++members;
      if (c.flags & kFlagOutOfResults)
        ++outCount;
      else if (c.totalTime < 1)
        ++missingCount;
    }
  }
  if (out) *out = outCount;
  if (missing) *missing = missingCount;
  return members;
}

}  // namespace

void ServiceHooks::Reset() {
  computeClassPlacings = [](int) { return 0; };
  competitorPlacing = [](int competitor) { return static_cast<int>(CompetitorAt(competitor).rank); };
  penaltyTimeTotal = [](const Competitor&) { return int32_t{0}; };
  countClassCompetitors = CountMembers;
  addHistoryLine = [](int, int) {};
  setLampState = [](int, int) {};
  removeCommentSection = [](int) {};
  showClassErrors = [](int) {};
}

ServiceHooks& Services() {
  static ServiceHooks hooks = [] {
    ServiceHooks h;
    h.Reset();
    return h;
  }();
  return hooks;
}

}  // namespace tikora
