// JOUKKOSARJA: the teams of a team-result or points competition formed out of
// competitors entered in other classes, by club or by hand, with the club points by
// placing collected into them; and SIJAPISTEET, the table of points by placing.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/dialog.h"

namespace tikora {

// The controls of JOUKKOSARJA and SIJAPISTEET, in a namespace of their own: the relay
// teams' window (registration/relay_teams_dialog.h) names its controls alike.
namespace team_formation_ids {

// JOUKKOSARJA controls.
enum : int {
  kTeamClassCombo = 1501,
  kTeamSize = 1502,
  kTeamNextBib = 1503,
  kTeamNumber = 1504,
  kTeamName = 1505,
  kTeamCompetitors = 1506,
  kTeamList = 1507,
  kTeamShowTime = 1508,      // "Aika"
  kTeamShowPlacing = 1509,   // "Sija"
  kTeamOnePerClub = 1510,
  kTeamWithResultOnly = 1511,
  kTeamNoOneWordClubs = 1512,
  kTeamNoPointLimits = 1513,
  kTeamPointsClassesOnly = 1514,
  kTeamShowTeams = 1520,
  kTeamListCompetitors = 1521,
  kTeamShowMembers = 1522,
  kTeamResults = 1523,
  kTeamStartNew = 1524,
  kTeamAddMember = 1525,
  kTeamRemoveMember = 1526,
  kTeamByClubName = 1527,
  kTeamOnePerEachClub = 1528,
  kTeamCollectPoints = 1529,
  kTeamDefinePoints = 1530,
  kTeamHeading = 1531,
  kTeamDone = 223,
  kTeamListTeam = 237,  // lists team HIWORD(wParam) into the list box lParam
};

// SIJAPISTEET controls.
enum : int {
  kPointsMemberLimit = 1540,
  kPointsParticipation = 1541,
  kPointsTable = 1542,
  kPointsSave = 1543,
};

}  // namespace team_formation_ids

// Kept while the program runs.
struct TeamFormationStateData {
  uint32_t pointsClassesOnly = 1;  // PointsClassesOnly
  int lastClass = 0;
  void Reset() { *this = TeamFormationStateData{}; }
};
TeamFormationStateData& TeamFormationState();

const platform::DialogTemplate& TeamFormationTemplate();
const platform::DialogTemplate& PlacePointsTemplate();

platform::LResult TeamFormationDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                       platform::LParam lParam);
platform::LResult PlacePointsDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                     platform::LParam lParam);
// Menu command 40023.
platform::LResult OpenTeamCompetitionsDialog(platform::Hwnd window);
// The points table as its box and [Pisteet] "Jako" show it: "%2d," per place up to the
// first below 1, the last comma removed.
std::string FormatPlacePoints();

}  // namespace tikora
