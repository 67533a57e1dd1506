#include "core/service_hooks.h"

#include "core/event_data.h"
#include "results/comments.h"
#include "results/placings.h"
#include "results/split_values.h"

namespace tikora {

void ServiceHooks::Reset() {
  computeClassPlacings = ComputeClassPlacings;
  competitorPlacing = GetCompetitorPlacing;
  penaltyTimeTotal = GetPenaltyTimeTotal;
  countClassCompetitors = CountClassCompetitors;
  addHistoryLine = [](int, int) {};
  setLampState = [](int, int) {};
  removeCommentSection = [](int competitor) {
    const Competitor& c = CompetitorAt(competitor);
    MoveCommentSection(-1, competitor, c.classIndex, c.bib);
  };
  showClassErrors = [](int) {};
  competitionOpened = [](std::string_view) {};
  competitionSaved = [](std::string_view) {};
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
