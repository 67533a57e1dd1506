// Corrections of a chain of times off by one competitor (template Olvar_Korjaus):
// "Aikapuutteet" moves finish times one row along the list after a missed or an extra
// finish time; "Lähtöaikojen siirto" moves start times after a starter's slip.
#pragma once

#include "platform/window/dialog.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kCmdTimeGapsDialog = 40017;     // "&Olvarin Korjaus"
inline constexpr int kCmdStarterErrorDialog = 40209; // "Lähettäjän kämmin h&oitaminen"

namespace correction_ids {
enum : int {
  kList = 1117, kFirstBib = 3046, kLastBib = 3048, kByBibs = 374, kFirstTime = 3045, kLastTime = 3047,
  kByTime = 372, kReuse = 162, kFreedTime = 104, kToLast = 1200, kKeepSelected = 1413, kToFirst = 1551,
  kRemoveRow = 179, kDone = 375, kMessage = 1197,
};
}  // namespace correction_ids

// The listing each dialog used last (374 or 372), kept while the program runs.
struct CorrectionsStateData {
  int timeGapsListing = 0;
  int starterListing = 0;

  void Reset() { *this = CorrectionsStateData{}; }
};
CorrectionsStateData& CorrectionsState();

const platform::DialogTemplate& CorrectionsTemplate();
platform::LResult TimeGapsProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                               platform::LParam lParam);
platform::LResult StarterErrorProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                   platform::LParam lParam);
platform::LParam OpenTimeGapsDialog(platform::Hwnd owner);
platform::LParam OpenStarterErrorDialog(platform::Hwnd owner);

}  // namespace tikora
