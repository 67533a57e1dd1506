// "Keimola-sprintin finaalien pistelaskenta" (KEIMOLASARJAT): final places of a
// three-round sprint turned into points in a points class of each athlete's own
// qualification class, and the points standings listed and printed.
#pragma once

#include <string>
#include <string_view>

#include "platform/window/dialog.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kCmdThreeRoundPoints = 40304;  // "&Pisteet finaalisijoituksista"

namespace points_ids {
enum : int {
  kSchemeCode = 1197, kShow = 642, kFinalList1 = 2011, kFinalCode1 = 2341, kPointTable1 = 1771, kFromFinal1 = 1778,
  kAll = 1560, kSaveTables = 1413, kShowStandings = 1453, kStandings = 2016, kResults = 1350, kCopies = 1372,
  kStatus = 1373, kDone = 223,
};
inline constexpr int kPointFinals = 5;
inline constexpr int kMaxPoints = 120;
}  // namespace points_ids

const char* DefaultPointTable(int final);
// "<code>P", with "_" between when the code is shorter than 4 characters.
std::string PointsClassCode(std::string_view qualificationCode);

const platform::DialogTemplate& ThreeRoundPointsTemplate();
platform::LResult ThreeRoundPointsProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                       platform::LParam lParam);
platform::LParam OpenThreeRoundPoints(platform::Hwnd owner);

}  // namespace tikora
