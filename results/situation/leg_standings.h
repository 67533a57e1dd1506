// The leg standings window OSUUDET: the relay teams of the checked classes after a
// chosen leg, with the team time, its difference to the best and the leg runner's time
// and placing; the leg's results go to the printer or to an "osuus_%d.htm" page.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/window/dialog.h"

namespace tikora {

// A listed competitor's team by leg.
struct LegTeam {
  int legs = 0;      // of the listed competitor's class
  int running = 0;   // CheckRelayTeam's answer
  std::vector<int16_t> members;
  int16_t Member(int leg) const {
    return leg >= 0 && leg < static_cast<int>(members.size()) ? members[static_cast<size_t>(leg)] : -1;
  }
};

struct LegStandingsData {
  platform::Hwnd listView = 0;
  int16_t legShown = 1;
  int16_t windowClass = -1;
  std::vector<uint8_t> classBits;  // while the window is open
  int32_t bestTime = 0;
  int sortColumn = 3;
  int sortSign = 1;
  int selectedItem = -1;
  std::array<int, 5> widths{40, 60, 185, 145, 75};
  std::vector<uint16_t> order;  // the listed competitors, a ClassOrderList
  // Their teams, made once per refill: cells and sorting ask often.
  std::unordered_map<int, LegTeam> teams;
  void Reset() { *this = LegStandingsData{}; }
};
LegStandingsData& LegStandings();

platform::LParam OpenLegStandings(platform::Hwnd owner);
platform::LResult LegStandingsDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                      platform::LParam lParam);
platform::Hwnd CreateLegStandingsListView(platform::Hwnd dialog, int cls);
int AddLegStandingsColumns(platform::Hwnd list, std::span<const uint16_t> order, int legColumnWidth);
std::string FillLegStandingsRow(int competitor, int column, int sortColumn);
int CompareLegStandingRows(int a, int b, int column);

// "%s\\" with [Tulostus] "WWWKansio" (the working folder by default).
std::string WebFolder();
// [Tulostus] "HTMLKehys".
bool HtmlFrameMode();

}  // namespace tikora
