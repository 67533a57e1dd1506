// Start orders that follow an earlier result: the pursuit start (behind the class's first
// start by the gap to the winner), an even-interval start ordered by the result, a start
// order moved to a new first start, and the competitors without a result set apart.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tikora {

// Start lanes in use: [Lähtö] Karsinat, at most 16.
inline constexpr int kMaxStartLanes = 16;
int StartLanes();
void SetStartLanes(int lanes);

// The span (largest minus smallest) of the listed start times (in hundredths) or results,
// zeros skipped; `count` gets the values counted. A span above `limit` (when the limit is
// at least 1) gives `fallback`.
int32_t MeasureResultSpan(const std::vector<uint16_t>& list, int* count, bool useStarts, int32_t limit,
                          int32_t fallback);

// Pursuit start times over the listed competitors (sorted here by result): first start
// plus the gap to the leader, a gap above `gapLimit` replaced by `lateOffset`; lanes in
// turn, bibs from the class's first bib past the left-out ones (unless kept), finish and
// result cleared, the previous result kept as the penalty when asked. Competitors without
// a valid result are marked did not finish and out of results and start at first start +
// `lateOffset`. The number without a result.
int ComputePursuitStarts(std::vector<uint16_t>* list, bool cutToSeconds, bool keepBibs, bool keepResult, int cls,
                         int32_t gapLimit, int32_t lateOffset);
// The class's competitors ordered by result (best first or last; those without a result
// last or first) and started by the start-time formula. The number without a result.
int OrderStartsByResult(int cls, std::vector<uint16_t>* list, bool bestFirst, bool cutToSeconds, bool keepResult,
                        bool keepBibs);
// The listed order moved as it is to the class's first start. 0; -1 ("Ohjelmassa virhe")
// when the list is shorter than the class, those handled keeping their changes.
int RebaseStartTimes(int cls, const std::vector<uint16_t>& list, bool keepBibs);
// Competitors of the class without a valid result are marked out of results and, when
// `move`, moved to the class with `code` (made when missing; the class itself for a code
// of fewer than two characters). The number that went or would go to another class.
int MoveNoResultCompetitors(bool move, int cls, std::vector<uint16_t>* list, std::string_view code);

}  // namespace tikora
