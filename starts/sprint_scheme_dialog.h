// "Sprintti-Parisprintti-Jatkokaaviot" (SPRINTTI): an ordinary sprint or pair sprint
// carried from one stage to the next; the heat classes are made one by one and the
// qualifiers moved into them singly, by placings or by a double-click.
#pragma once

#include <string>

#include "platform/window/dialog.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kCmdSprintScheme = 40308;  // "Karsinnasta erävaiheeseen"

namespace sprint_ids {
enum : int {
  kGoingOn = 1129, kAthletes = 3048, kKeepBibs = 117, kNextBib = 1410, kNextBibLabel = 1411, kSourceCombo = 201,
  kShow = 1382, kHideLegs = 1428, kHeatName = 1132, kSaveName = 1331, kHeats = 1642, kSemis = 1643, kFinals = 1644,
  kHeatId = 1125, kFind = 1126, kMakeLegs = 1414, kFirstHeat = 1124, kNextHeat = 1123, kStartLists = 1286,
  kPlacings = 1130, kMovePlacings = 1131, kMoveSelected = 1127, kLanes = 1412, kLeftList = 118, kRightList = 119,
  kResults = 173, kEditQualifier = 178, kEditHeatRunner = 170, kRemoveHeatRunner = 179, kDone = 1,
};
}  // namespace sprint_ids

// The options of the scheme, kept while the program runs.
struct SprintSchemeStateData {
  int stage = 1642;
  bool keepBibs = false;
  bool hideLegClasses = true;

  void Reset() { *this = SprintSchemeStateData{}; }
};
SprintSchemeStateData& SprintSchemeState();

// A class combo of the sprint dialogs: the sprint classes, `selected` chosen; with
// "Ei näytetä osuuksien sarjatunnuksia" ticked (`hideLegs`) without the leg classes of
// the relay classes (leg k of relay class c is class c + k).
void FillSprintClassCombo(platform::Hwnd combo, int selected, bool hideLegs);

const platform::DialogTemplate& SprintSchemeTemplate();
platform::LResult SprintSchemeProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                   platform::LParam lParam);
platform::LParam OpenSprintSchemeDialog(platform::Hwnd owner);

}  // namespace tikora
