/*
 * Turns a placing into points, either by a fixed scale or by the caller's table plus a flat share.
 */
#include "results/series_points.h"

#include <algorithm>

namespace tikora {

int McPlacementPoints(int placing) {
  static constexpr int kTop[] = {100, 80, 60, 50, 45, 40, 36, 32, 29};
  if (placing >= 1 && placing <= 9) return kTop[placing - 1];
  if (placing >= 10 && placing <= 14) return 46 - 2 * placing;
  if (placing >= 15 && placing <= 30) return 31 - placing;
  return 0;
}

int SeriesPlacePoints(int placing, std::span<const int16_t> table, int participation) {
  if (placing < 1) return 0;
  int points = std::max(0, participation);
  // The size test guards short tables. The last entry of a 32-entry table is not read: placing 32
  // with participation 5 gives 5.
  if (placing <= 31 && static_cast<size_t>(placing) <= table.size())
    points += std::max<int>(0, table[static_cast<size_t>(placing - 1)]);
  return points;
}

}  // namespace tikora
