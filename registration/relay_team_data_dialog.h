// JOUKKUETIEDOT ("Viestijoukkueen tietojen muutos"): the race-day tool for relay teams.
// It walks the relay classes and their teams, edits a team and each of its legs, and
// keeps the relay chain: a leg starts when the previous one finishes, the last leg's
// finish is the team's.
#pragma once

#include <cstdint>
#include <string>

#include "platform/window/dialog.h"
#include "registration/licence_db.h"

namespace tikora {

inline constexpr int kCmdRelayTeamData = 40038;

// Ids of JOUKKUETIEDOT.
enum : int {
  kDataClassCombo = 201,
  kDataPrevious = 221,
  kDataNext = 220,
  kDataClassList = 118,
  kDataTeamNumber = 601,
  kDataTeamName = 626,
  kDataClub = 507,
  kDataTeamBib = 614,
  kDataNewBib = 1414,
  kDataTeamResult = 616,
  kDataTeamDns = 1413,
  kDataTeamOutside = 1416,
  kDataOtherClass = 225,
  kDataTeamIndex = 1245,
  kDataLegList = 1276,
  kDataLeg = 602,
  kDataLegIndex = 1244,
  kDataLegName = 607,
  kDataLegBib = 606,
  kDataLegTags = 618,
  kDataLegLicence = 605,
  kDataFindLicence = 1415,
  kDataLegClass = 603,
  kDataLegStart = 608,
  kDataLegFinish = 612,
  kDataLegResult = 615,
  kDataLegMassStart = 633,
  kDataLegDnf = 1289,
  kDataAuto = 1428,
  kDataFromLegTime = 1429,
  kDataOwnClub = 1430,
  kDataRemoveStart = 228,
  kDataRemoveFinish = 227,
  kDataSwapNames = 229,
  kDataSaveLeg = 170,
  kDataSaveTeam = 1051,
  kDataMembers = 222,
  kDataPointSums = 230,
  kDataDone = 223,
  // Internal commands; the class in the high word where there is one.
  kDataShowTeam = 371,
  kDataRefillClass = 372,
  kDataEmpty = 373,
  kDataFillClass = 378,
};

struct RelayTeamDataState {
  LicenceRecord found;   // the athlete last found by "&Hae Sportti-ID"
  bool haveFound = false;
  void Reset() { *this = RelayTeamDataState{}; }
};
RelayTeamDataState& RelayTeamData();

int OpenRelayTeamData(platform::Hwnd owner);
platform::LResult RelayTeamDataDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                       platform::LParam lParam);
const platform::DialogTemplate& RelayTeamDataTemplate();

// "%3d " bib and the name; with `withClub` "; " and the club.
std::string FormatRelayMemberRow(int record, bool withClub);
// Mode 1 the name, 2 the times, 3 both; always the boxes, tags, licence, leg class, leg,
// bib and index.
void ShowLegRecord(platform::Hwnd dialog, int record, int mode);
// Name, licence, FIS code and nation change places; both marked changed and announced.
void SwapMemberIdentity(int a, int b);

}  // namespace tikora
