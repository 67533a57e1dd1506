// Cup points by placing, as the series scoring and the series rows of lists use them.
#pragma once

#include <cstdint>
#include <span>

namespace tikora {

// Places 1-9: 100, 80, 60, 50, 45, 40, 36, 32, 29; 10-14: 46 - 2 x place; 15-30:
// 31 - place; any other place 0.
int McPlacementPoints(int placing);

// What one race gives to a place-points series total, and so what the lists show for it:
// the table's points of places 1-31 (none below 0) and, for any placing, the
// participation points. A race without a placing gives 0.
int SeriesPlacePoints(int placing, std::span<const int16_t> table, int participation);

}  // namespace tikora
