/*
 * Computes times, misses, ranks and penalties from competitors' point lists, and writes shooting
 * results and reordered times back into them. A shooting result is packed by PostShootingPenalty,
 * unpacked by OnShootingPenaltyMessage and stored by SetNextShootingPenalty. The ranking functions
 * scan all competitors of a class and count those who are strictly faster, so equal times share a
 * rank. Miss counts pass through BoundedMisses before they are multiplied. Lookups rely on
 * ascending keys, and the functions that reorder times keep the keys in that order.
 */
#include "results/split_values.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <span>
#include <vector>

#include "core/event_data.h"
#include "core/log.h"
#include "core/point_nodes.h"
#include "core/relay_teams.h"
#include "results/own_teams.h"
#include "services/history_window.h"
#include "platform/window/window.h"

namespace tikora {

namespace {

// The message's payload, holding plain values so that nothing in it points into the sender's data.
struct ShootingResult {
  int bib;
  int misses;
};

// Gives the number of distances filled in, which the callers use as their loop limit; the array
// has room for 64.
int ShootingDistances(int cls, std::array<float, 64>& out) {
  return GetClassPointDistances(cls, std::span<float, 64>(out), 'B');
}

}  // namespace

int32_t BoundedMisses(int64_t misses) {
  // The argument is 64-bit so that a long sum can be held to the range before it is narrowed: -3
  // becomes 0 and 1200 becomes 999.
  return static_cast<int32_t>(std::clamp<int64_t>(misses, 0, kMaxMisses));
}

int32_t PenaltyTime(int64_t misses, int64_t perMiss) {
  // The clamped unit is 64-bit, so the product is formed in 64 bits and narrowed on return. 3
  // misses at 6000 each give 18000.
  return BoundedMisses(misses) * std::clamp<int64_t>(perMiss, 0, kMaxPenaltyUnit);
}

SplitOptionsData& SplitOptions() {
  // One object for the whole program, made at the first call; a change through the returned
  // reference is seen by all later rankings.
  static SplitOptionsData options;
  return options;
}

// The result carries no shooting number, so it goes to the first shooting of the class that the
// competitor has no count for: with shootings at 2.5, 5.0 and 7.5 and only 2.5 recorded, it lands
// at 5.0. Returns the competitor's index, or -2 for an unknown bib, -4 for a bad count, -1 for a
// class without shootings and -3 when all are already recorded.
int SetNextShootingPenalty(int bib, int misses) {
  int index = -1;
  for (int i = 0; i < Event().CompetitorCount() && index < 0; ++i)
    if (CompetitorAt(i).bib == bib) index = i;
  if (index < 0) return -2;
  // This must come before the cast to unsigned below, where -1 would turn into 4294967295.
  if (misses < 0 || misses > kMaxMisses) {
    AppendLog("Ammunnan tulos ei kelpaa", (std::to_string(bib) + ": " + std::to_string(misses)).c_str());
    return -4;
  }
  std::array<float, 64> distances{};
  int count = ShootingDistances(CompetitorAt(index).classIndex, distances);
  if (count == 0) return -1;
  for (int k = 0; k < count; ++k) {
    int32_t recorded;
    if (GetPenaltyCountAt(CompetitorAt(index), distances[static_cast<size_t>(k)], &recorded) == 0) continue;
    const float distance = distances[static_cast<size_t>(k)];
    SetPointNode(true, index, distance, static_cast<uint32_t>(misses), 'B');
    // The history line takes the count times 100, so 3 misses go in as 300, while the node holds
    // the plain 3.
    AddHistorySplitLine(index, 'B', misses * 100, distance);
    return index;
  }
  return -3;
}

// Only wraps the two numbers; the search for the competitor and the change of the point list wait
// until the message is handled.
bool PostShootingPenalty(platform::Hwnd mainWindow, int bib, int misses) {
  return platform::PostOwned(mainWindow, kMsgShootingPenalty, 0,
                             platform::MakePayload(ShootingResult{bib, misses}));
}

int OnShootingPenaltyMessage(platform::LParam lParam, int* bib) {
  const ShootingResult* result = platform::PayloadValue<ShootingResult>(lParam);
  if (!result) return -2;
  // Set before the result is stored, so the caller learns the bib even when SetNextShootingPenalty
  // refuses the result.
  if (bib) *bib = result->bib;
  return SetNextShootingPenalty(result->bib, result->misses);
}

// Shootings are numbered from 1 in list order. The comparison is exact, so `distance` should be a
// value taken from the point lists, not one computed anew. Gives -1 when no shooting matches.
int GetShootingNumber(int cls, float distance) {
  std::array<float, 64> distances{};
  int count = ShootingDistances(cls, distances);
  for (int k = 0; k < count; ++k)
    if (distances[static_cast<size_t>(k)] == distance) return k + 1;
  return -1;
}

int32_t GetPenaltyTimeTotal(const Competitor& c) {
  int32_t unit = GetClassPenaltyUnit(c.classIndex);
  // A negative unit means that the class has no penalty time per miss.
  if (unit < 0) return 0;
  int64_t misses = 0;
  WalkPointList(c.pointList, [&](const PointNode& n) {
    if (n.kind == 'B') misses += n.value;
    return true;
  });
  // The bound applies to the sum, not to each shooting: 400 and 700 misses count as 999.
  return PenaltyTime(misses, unit);
}

namespace {

// The breakdown over the class's shootings; `missesAt` gives 0 and the misses of a
// shooting that is recorded.
template <typename MissesAt>
int FormatBreakdown(int cls, std::string* text, float limitDistance, MissesAt missesAt) {
  text->clear();
  std::array<float, 64> distances{};
  int count = ShootingDistances(cls, distances);
  if (count == 0) return 0;
  // With misses 1, none recorded and 2 at 2.5, 5.0 and 7.5, limit 0 gives "1+N+2=3" and limit 5.0
  // gives "1+N".
  bool whole = limitDistance <= 0.1f;
  long total = 0;
  for (int k = 0; k < count; ++k) {
    float d = distances[static_cast<size_t>(k)];
    // The distances come in ascending order, so no later one can be within the limit.
    if (!whole && d > limitDistance) break;
    int32_t misses;
    if (missesAt(d, &misses) != 0) {
      *text += "N+";
    } else {
      *text += std::to_string(misses) + "+";
      total += misses;
    }
  }
  // Each shooting leaves a plus sign behind it, and the last one has to go. The text is empty when
  // the limit lies before the first shooting.
  if (!text->empty()) text->pop_back();
  if (whole) *text += "=" + std::to_string(total);
  return static_cast<int>(text->size());
}

}  // namespace

int FormatPenaltyDetails(const Competitor& c, std::string* text, float limitDistance) {
  return FormatBreakdown(c.classIndex, text, limitDistance,
                         [&](float d, int32_t* misses) { return GetPenaltyCountAt(c, d, misses); });
}

// One recorded leg is enough for a result of 0; legs without a count add nothing. With no recorded
// leg the -1 makes the team's breakdown show N.
int SumTeamPenaltyAt(int team, float distance, int32_t* sum) {
  int64_t total = 0;
  int found = -1;
  *sum = 0;
  if (team < 0 || team >= Event().CompetitorCount() || TeamNumber(CompetitorAt(team)) < 1) return found;
  for (int16_t i : OwnTeamRecords(team)) {
    const Competitor& c = CompetitorAt(i);
    int32_t misses;
    if (c.leg < 1 || GetPenaltyCountAt(c, distance, &misses) != 0) continue;
    total += BoundedMisses(misses);
    found = 0;
  }
  *sum = BoundedMisses(total);
  return found;
}

int FormatTeamPenaltyDetails(const Competitor& team, std::string* text, float limitDistance) {
  text->clear();
  if (ClassAt(team.classIndex).legs < 1 || TeamNumber(team) < 1) return 0;
  // The record of the table: a team number may be held by two teams.
  const int index = TableIndexOfTeamRecord(team);
  if (index < 0) return 0;
  return FormatBreakdown(team.classIndex, text, limitDistance, [&](float d, int32_t* misses) {
    return SumTeamPenaltyAt(index, d, misses);
  });
}

// Compares the two texts character by character over the length of the shorter one: "0+1+0=1"
// comes before "0+2+0=2". Returns 0 also when either text is empty, as for a class without
// shootings.
int ComparePenaltyDetails(const Competitor& a, const Competitor& b) {
  std::string x, y;
  FormatPenaltyDetails(a, &x, 0);
  FormatPenaltyDetails(b, &y, 0);
  if (x.empty() || y.empty()) return 0;
  size_t n = std::min(x.size(), y.size());
  return x.compare(0, n, y, 0, n);
}

// The result is the misses of the shootings up to and including the distance, counted whether or
// not a passing is found there. A missing passing is given as 0.
int GetTimeAtPoint(int i, float distance, TimeValue* passing) {
  int64_t misses = 0;
  *passing = 0;
  bool found = false;
  WalkPointList(CompetitorAt(i).pointList, [&](const PointNode& n) {
    // Keys ascend, so nothing beyond this node can matter.
    if (n.key > distance) return false;
    if (n.kind == 'B') misses += n.value;
    if (n.kind == 'V' && n.key == distance) {
      *passing = static_cast<TimeValue>(n.value);
      found = true;
    }
    return true;
  });
  // The finish may have no split node of its own; the finish time then serves as its passing.
  if (!found && distance == kFinishKey) *passing = GetFinishTime(i);
  return BoundedMisses(misses);
}

// `time` must include penalties on the same terms as the times formed here. Among 300, 310, 310
// and 320, the time 310 ranks 2 and 320 ranks 4. `best` stays NoTime when nobody in the class has
// a time at the point.
int RankAtPoint(int cls, TimeValue time, float distance, TimeValue* best) {
  const int32_t perMiss = SplitOptions().penaltyInSplits ? std::max<int32_t>(0, GetClassPenaltyUnit(cls)) : 0;
  *best = NoTime;
  int rank = 1;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    if (CompetitorAt(i).classIndex != cls) continue;
    TimeValue passing;
    int misses = GetTimeAtPoint(i, distance, &passing);
    TimeValue t = passing - GetStartTime(i) + PenaltyTime(misses, perMiss);
    if (passing < 1 || t < 1) continue;
    if (t < time) ++rank;
    *best = std::min(*best, t);
  }
  return rank;
}

TimeValue GetSplitTimeExtreme(int cls, float distance, char which) {
  // 'A' asks for the fastest time, any other letter for the slowest. Without any passing these
  // starting values are returned, NoTime or 0.
  TimeValue extreme = which == 'A' ? NoTime : 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    if (CompetitorAt(i).classIndex != cls) continue;
    uint32_t value;
    if (GetCompetitorPointValue(CompetitorAt(i), distance, 'V', &value) < 0 || value < 1) continue;
    TimeValue elapsed = static_cast<TimeValue>(value) - GetStartTime(i);
    extreme = which == 'A' ? std::min(extreme, elapsed) : std::max(extreme, elapsed);
  }
  return extreme;
}

TimeValue GetLapNodeTime(int i, int32_t key) {
  TimeValue value = 0;
  WalkPointList(CompetitorAt(i).pointList, [&](const PointNode& n) {
    if (n.kind == 'C' && n.key == static_cast<float>(key)) {
      value = static_cast<TimeValue>(n.value);
      return false;
    }
    return true;
  });
  return value;
}

TimeValue GetLapSplitTime(int i, int lapA, int lapB, TimeValue* endPassing) {
  int low = std::min(lapA, lapB), high = std::max(lapA, lapB);
  // Lap 0 stands for the start, which has no lap node.
  TimeValue start = low == 0 ? GetStartTime(i) : GetLapNodeTime(i, -low);
  // The last lap ends at the finish.
  TimeValue end = CompetitorAt(i).rounds == lapB - 1 ? GetFinishTime(i) : 0;
  // A recorded passing of the ending lap goes before the finish time.
  TimeValue node = GetLapNodeTime(i, -high);
  if (node != 0) end = node;
  if (endPassing) *endPassing = end;
  return end - start;
}

int RankAtLap(int cls, TimeValue time, int lap) {
  int rank = 1;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    if (CompetitorAt(i).classIndex != cls) continue;
    TimeValue t = GetLapNodeTime(i, -lap) - GetStartTime(i);
    // Someone without this lap has passing 0, and a difference below 1 is not counted as a faster
    // time.
    if (t >= 1 && t < time) ++rank;
  }
  return rank;
}

int RankAtLapSplit(int cls, TimeValue time, int lapA, int lapB) {
  int rank = 1;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    // Competitors who have not completed lapA have not begun this stretch.
    if (c.classIndex != cls || c.rounds < 1 || c.rounds < lapA) continue;
    TimeValue t = GetLapSplitTime(i, lapA, lapB, nullptr);
    if (t >= 1 && t < time) ++rank;
  }
  return rank;
}

// Nodes stay where they are in the list; only their keys and values are rewritten. Three laps with
// passings 800, 400 and 1200 end up as key -3 with 1200, key -2 with 800 and key -1 with 400, and
// the round count becomes 3.
void RenumberLaps(int i) {
  std::vector<uint32_t> values;
  WalkPointList(CompetitorAt(i).pointList, [&](const PointNode& n) {
    if (n.kind == 'C') values.push_back(n.value);
    return true;
  });
  std::sort(values.begin(), values.end());
  int laps = static_cast<int>(values.size());
  CompetitorAt(i).rounds = static_cast<int16_t>(laps);
  // In list order the keys run from -N up to -1, so the latest passing comes first.
  int k = 0;
  PointNodePool& pool = Event().pointNodes;
  for (NodeHandle n = CompetitorAt(i).pointList; n != kNoNode; n = pool[n].next) {
    if (pool[n].kind != 'C') continue;
    pool[n].key = static_cast<float>(k - laps);
    pool[n].value = values[static_cast<size_t>(laps - 1 - k)];
    ++k;
  }
}

// Only the values move between the nodes: 900 at 2.5 and 600 at 5.0 become 600 at 2.5 and 900 at
// 5.0.
int SortCompetitorSplitTimes(int i) {
  std::vector<uint32_t> values;
  WalkPointList(CompetitorAt(i).pointList, [&](const PointNode& n) {
    if (n.kind == 'V') values.push_back(n.value);
    return true;
  });
  std::sort(values.begin(), values.end());
  // The list keeps its keys ascending, so the earliest passing goes to the shortest distance.
  size_t k = 0;
  PointNodePool& pool = Event().pointNodes;
  for (NodeHandle n = CompetitorAt(i).pointList; n != kNoNode && k < values.size(); n = pool[n].next)
    if (pool[n].kind == 'V') pool[n].value = values[k++];
  return static_cast<int>(k);
}


}  // namespace tikora
