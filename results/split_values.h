// What the rows, windows and pages show from the split-point lists: times and misses at
// a distance, ranks at split points and laps, penalty breakdowns, lap renumbering, and
// the shooting results that arrive from a shooting system.
#pragma once

#include <cstdint>
#include <string>

#include "core/point_nodes.h"
#include "core/event_data.h"
#include "core/records.h"
#include "core/time_value.h"
#include "platform/window/messages.h"

namespace tikora {

// "Sakolliset ajat": split times for ranking include the penalty time of misses so far.
struct SplitOptionsData {
  uint16_t penaltyInSplits = 0;
  void Reset() { *this = SplitOptionsData{}; }
};
SplitOptionsData& SplitOptions();

// Visits the nodes of a list in order while `visit` returns true.
template <typename Visit>
void WalkPointList(NodeHandle head, Visit visit) {
  PointNodePool& pool = Event().pointNodes;
  for (NodeHandle n = head; n != kNoNode; n = pool[n].next)
    if (!visit(pool[n])) break;
}

// Held with kMaxPenaltyUnit (core/point_nodes.h), so that no penalty arithmetic wraps.
inline constexpr int32_t kMaxMisses = 999;
// Misses held to 0..kMaxMisses.
int32_t BoundedMisses(int64_t misses);
// The penalty time of `misses` at `perMiss` each, both bounded first (nothing below 0).
int32_t PenaltyTime(int64_t misses, int64_t perMiss);

// Shooting and penalties. A result with misses outside 0..kMaxMisses is refused (-4).
int SetNextShootingPenalty(int bib, int misses);
// A shooting result read on the shooting system's thread goes to the GUI thread as this
// message; the main window hands it to OnShootingPenaltyMessage, which gives
// SetNextShootingPenalty's result (-2 also for a message without one) and, when asked,
// the result's bib (left as it was without one).
inline constexpr uint32_t kMsgShootingPenalty = platform::WM_APP + 0x41;
bool PostShootingPenalty(platform::Hwnd mainWindow, int bib, int misses);
int OnShootingPenaltyMessage(platform::LParam lParam, int* bib = nullptr);

int GetShootingNumber(int cls, float distance);
int32_t GetPenaltyTimeTotal(const Competitor& c);
// "1+0+2=3" (whole mode, limitDistance <= 0.1) or "1+0" up to the limit; N for a
// shooting not yet recorded. Returns the length.
int FormatPenaltyDetails(const Competitor& c, std::string* text, float limitDistance);
int ComparePenaltyDetails(const Competitor& a, const Competitor& b);
// The same over a relay team's legs (the class must have legs, the team a number).
int FormatTeamPenaltyDetails(const Competitor& team, std::string* text, float limitDistance);
// 0 when a leg of the team of record `team` (its own team, where two carry its number)
// has a miss count at the distance (sum their misses), else -1.
int SumTeamPenaltyAt(int team, float distance, int32_t* sum);

// Times and ranks at split points.
int GetTimeAtPoint(int competitorIndex, float distance, TimeValue* passing);
int RankAtPoint(int cls, TimeValue elapsed, float distance, TimeValue* best);
TimeValue GetSplitTimeExtreme(int cls, float distance, char which);

// Laps: key -k is lap k.
TimeValue GetLapNodeTime(int competitorIndex, int32_t key);
TimeValue GetLapSplitTime(int competitorIndex, int lapA, int lapB, TimeValue* endPassing);
int RankAtLap(int cls, TimeValue elapsed, int lap);
int RankAtLapSplit(int cls, TimeValue time, int lapA, int lapB);
void RenumberLaps(int competitorIndex);
// Puts the split times in distance order, the earliest at the shortest distance; the
// number of split nodes rewritten (0 for none).
int SortCompetitorSplitTimes(int competitorIndex);

}  // namespace tikora
