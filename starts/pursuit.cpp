#include "starts/pursuit.h"

#include <algorithm>
#include <string>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/result_computation.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "platform/window/message_box.h"
#include "results/list_settings.h"
#include "results/placings.h"
#include "starts/heat_classes.h"
#include "starts/start_times.h"

namespace tikora {

namespace {

// The new starts leave the class without results: no place is kept beside the results
// cleared, here as at the workstations the starts reach.
void WorkOut(const std::vector<uint16_t>& list) {
  for (uint16_t i : list) RecomputeCompetitor(i);
}

bool ValidResult(const Competitor& c) { return c.totalTime >= 1 && !(c.flags & kFlagOutOfResults); }

int32_t Cut(int32_t t, bool cut) { return cut ? t / 100 * 100 : t; }

void SortStartOrder(std::vector<uint16_t>* list) {
  std::stable_sort(list->begin(), list->end(), [](uint16_t a, uint16_t b) { return CompareStartOrder(a, b) < 0; });
}

// The next bib at or after `bib` that is not left out.
int NextFreeBib(int bib) {
  while (LoadMissingBibs(bib, false) == -1) ++bib;
  return bib;
}

void DropThousandths(Competitor& c) { c.flags &= ~static_cast<uint32_t>(kFlagThousandths); }

}  // namespace

int StartLanes() { return ListSettings().startLanes; }
void SetStartLanes(int lanes) { ListSettings().startLanes = std::clamp(lanes, 1, kMaxStartLanes); }

int32_t MeasureResultSpan(const std::vector<uint16_t>& list, int* count, bool useStarts, int32_t limit,
                          int32_t fallback) {
  int32_t low = INT32_MAX, high = INT32_MIN;
  int n = 0;
  for (uint16_t i : list) {
    if (i >= Event().CompetitorCount()) continue;
    const int32_t v = useStarts ? GetStartTime(i) : CompetitorAt(i).totalTime;
    if (v == 0) continue;
    low = std::min(low, v);
    high = std::max(high, v);
    ++n;
  }
  if (count) *count = n;
  if (n == 0) return 0;
  const int32_t span = high - low;
  return limit >= 1 && span > limit ? fallback : span;
}

int ComputePursuitStarts(std::vector<uint16_t>* list, bool cutToSeconds, bool keepBibs, bool keepResult, int cls,
                         int32_t gapLimit, int32_t lateOffset) {
  int without = 0;
  int32_t leader = NoTime;
  std::vector<int32_t> results(static_cast<size_t>(Event().CompetitorCount()), 0);
  for (uint16_t i : *list) {
    Competitor& c = CompetitorAt(i);
    DropThousandths(c);
    results[i] = c.totalTime;
    if (ValidResult(c)) {
      c.startTime = c.totalTime;
    } else {
      c.startTime = NoTime;
      c.flags |= kFlagOutOfResults;
      ++without;
    }
    leader = std::min(leader, c.startTime);
  }
  SortStartOrder(list);
  leader = Cut(leader, cutToSeconds);
  ClassRecord& k = ClassAt(cls);
  int bib = k.firstNumber;
  int lane = 0;
  const int lanes = std::max(StartLanes(), 1);
  for (uint16_t i : *list) {
    Competitor& c = CompetitorAt(i);
    const int32_t result = Cut(results[i], cutToSeconds);
    c.penalty = keepResult ? result : 0;
    SetStartLane(c, lane);
    if (c.startTime == NoTime) {
      c.startTime = k.firstStart + lateOffset;
      c.flags |= kFlagDidNotFinish | kFlagOutOfResults;
    } else {
      int32_t gap = result - leader;
      if (gap > gapLimit) gap = lateOffset;
      c.startTime = k.firstStart + gap;
      k.latestStart = c.startTime;
    }
    bib = NextFreeBib(bib);
    if (!keepBibs) c.bib = static_cast<int16_t>(bib++);
    c.finishTime = 0;
    c.totalTime = 0;
    if (++lane >= lanes) lane = 0;
  }
  WorkOut(*list);
  return without;
}

int OrderStartsByResult(int cls, std::vector<uint16_t>* list, bool bestFirst, bool cutToSeconds, bool keepResult,
                        bool keepBibs) {
  int without = 0;
  list->clear();
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    Competitor& c = CompetitorAt(i);
    if (c.classIndex != cls) continue;
    DropThousandths(c);
    const bool valid = ValidResult(c);
    if (valid) {
      c.startTime = bestFirst ? c.totalTime : NoTime - c.totalTime;
    } else {
      c.startTime = bestFirst ? NoTime : 0;
      c.flags |= kFlagOutOfResults;
      ++without;
    }
    c.penalty = keepResult ? Cut(c.totalTime, cutToSeconds) : 0;
    list->push_back(static_cast<uint16_t>(i));
  }
  SortStartOrder(list);
  const ClassRecord& k = ClassAt(cls);
  int number = k.firstNumber;
  for (uint16_t i : *list) {
    Competitor& c = CompetitorAt(i);
    number = NextFreeBib(number);
    if (!keepBibs) c.bib = static_cast<int16_t>(number);
    c.startTime = CalcStartTime(number, k.firstNumber, k.firstStart, k.parallel, k.interval);
    SetStartLane(c, 0);
    c.totalTime = 0;
    ++number;
    c.finishTime = 0;
  }
  WorkOut(*list);
  return without;
}

int RebaseStartTimes(int cls, const std::vector<uint16_t>& list, bool keepBibs) {
  ClassRecord& k = ClassAt(cls);
  k.latestStart = k.firstStart;
  auto fail = [] {
    platform::MessageBox(0, "Ohjelmassa virhe", "Soita Kalmolle", platform::MB_OK | platform::MB_ICONSTOP);
    return -1;
  };
  if (list.empty() || list[0] >= Event().CompetitorCount()) return fail();
  const int32_t offset = k.firstStart - GetStartTime(list[0]);
  int bib = k.firstNumber;
  int lane = 0;
  const int lanes = std::max(StartLanes(), 1);
  constexpr uint32_t kCleared = kFlagDidNotFinish | kFlagOutOfResults | kFlagDisqualified | kFlagStatusCsp | kFlagLapped |
                                kFlagDidNotStart | kFlagDoctorsNote;
  for (int position = 0; position < k.athletes; ++position) {
    if (static_cast<size_t>(position) >= list.size() || list[static_cast<size_t>(position)] >= Event().CompetitorCount())
      return fail();
    const int i = list[static_cast<size_t>(position)];
    Competitor& c = CompetitorAt(i);
    const int32_t start = GetStartTime(i) + offset;
    DropThousandths(c);
    c.startTime = start;
    if (!keepBibs) {
      bib = NextFreeBib(bib);
      c.bib = static_cast<int16_t>(bib++);
    }
    c.totalTime = 0;
    c.finishTime = 0;
    c.flags &= ~kCleared;
    SetStartLane(c, lane);
    if (++lane >= lanes) lane = 0;
    k.latestStart = start;
  }
  WorkOut(list);
  return 0;
}

int MoveNoResultCompetitors(bool move, int cls, std::vector<uint16_t>* list, std::string_view code) {
  int target = cls;
  std::string trimmed(code.substr(0, std::min<size_t>(code.size(), 6)));
  while (!trimmed.empty() && trimmed.back() == ' ') trimmed.pop_back();
  while (!trimmed.empty() && trimmed.front() == ' ') trimmed.erase(trimmed.begin());
  if (trimmed.size() >= 2) {
    target = FindClassByCode(trimmed);
    if (target < 1) target = CreateClass(0, trimmed, 0);
    if (target < 1) target = cls;
  }
  int counted = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    Competitor& c = CompetitorAt(i);
    if (c.classIndex != cls || ValidResult(c)) continue;
    c.flags |= kFlagOutOfResults;
    if (target == cls) continue;
    ++counted;
    if (move) {
      c.classIndex = static_cast<int16_t>(target);
    }
  }
  Sarjatarkistus();
  std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
  const int n = CollectClassOrder(cls, order, kPlaceNone, kOrderStart);
  list->assign(order.begin(), order.begin() + n);
  return counted;
}

}  // namespace tikora
