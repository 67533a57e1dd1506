// RankiDialog: the ranking points of a competition, group by group, into the
// competition's ".rnk" file; and the switch between normal and mass ranking.
#pragma once

#include <cstdint>

#include "platform/window/dialog.h"

namespace tikora {

enum : int {
  kRankCode = 1701,
  kRankRaisePercent = 1702,
  kRankGroupCombo = 1703,
  kRankLossLimit = 1704,
  kRankList = 1705,
  kRankSeparate = 1706,        // "Pidä sarjat erillään"
  kRankDropNoLicence = 1707,   // "Pudota lisenssittömät pois"
  kRankRaiseResult = 1708,
  kRankStatus = 1709,
  kRankBaseValue = 1710,
  kRankCount = 1711,
  kRankReferenceTime = 1712,
  kRankRaisedValue = 1713,
  kRankWinnerPoints = 1714,
  kRankCurrentClass = 1715,
  kRankFromGroup = 1720,       // "&Sarjaryhmästä"
  kRankFromTicked = 1721,      // "&Rastituista"
  kRankRaise = 1722,           // "Korota"
  kRankNotComputed = 1723,     // "&Ei lasketut"
  kRankLeaveOut = 1724,        // "&Jätä ranki-sarjat"
  kRankAccept = 1725,          // "Hyväksy"
};

inline constexpr int kCmdOpenRankingDialog = 40002;
inline constexpr int kCmdToggleRankingMode = 40025;

const platform::DialogTemplate& RankingTemplate();
platform::LResult RankiDialogProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                  platform::LParam lParam);
// Command 40002: RankiDialog, or MASSARANKI in mass ranking; -1 without a competition code.
platform::LResult OpenRankingDialog(platform::Hwnd window);
// Command 40025.
void ToggleRankingMode(platform::Hwnd window);

}  // namespace tikora
