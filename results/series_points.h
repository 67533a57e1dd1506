// Cup points by placing, as the series scoring and the series rows of lists use them.
#pragma once

namespace tikora {

// Places 1-9: 100, 80, 60, 50, 45, 40, 36, 32, 29; 10-14: 46 - 2 x place; 15-30:
// 31 - place; any other place 0.
int McPlacementPoints(int placing);

}  // namespace tikora
