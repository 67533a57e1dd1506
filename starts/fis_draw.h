// The orders of the FIS draw: by FIS points (greatest or smallest first, competitors
// without points apart), at random inside draw groups, bibs shuffled inside groups, and
// the mixing of the last two blocks of the points order.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace tikora {

// A work record of the orders: equal keys are ordered by the random value.
struct FisOrderRecord {
  uint32_t random = 0;
  uint32_t key = 0;
  uint32_t value = 0;
};
// By key (signed, ascending), then by random value (signed difference, ascending).
int CompareFisPoints(const FisOrderRecord& a, const FisOrderRecord& b);

// Points of this much or less count as none.
inline constexpr float kNoFisPoints = 0.001f;
inline constexpr int32_t kNoFisPointsKey = 999900;

// The class's competitors in points order into `list`: key points x 100, none 999900,
// and greatest first 8640001 - key (so those without points come first). Returns the
// number listed; `withoutPoints` counts those without points.
int OrderByFisPoints(int cls, std::vector<uint16_t>* list, bool greatestFirst, int* withoutPoints);
// Draw groups ascending, random inside each. Returns the number listed.
int OrderByDrawGroupRandom(int cls, std::vector<uint16_t>* list);
// Bibs first bib + position, shuffled among the positions of each draw group of the
// list. `out` gets n bibs.
int ShuffleBibsInGroups(int n, int firstBib, std::span<const uint16_t> list, std::vector<int>* out);
// Rewrites the bibs of the last 2 x s positions (groups 3 and 4) so that they alternate,
// or with `reverseGroup3` only the last s; s is made even and at most half of n. The
// number of positions before the rewritten part, 0 when s is too small to mix.
int MixLastFisGroups(std::span<int> bibs, int n, int groupSize, bool reverseGroup3);

}  // namespace tikora
