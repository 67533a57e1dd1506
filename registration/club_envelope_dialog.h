// SEURA_HOMMAT ("Seurat"): the clubs of the competition for the race office: compact club
// lists, the fee summary, the envelope lists and district start lists.
#pragma once

#include <cstdint>

#include "platform/window/dialog.h"

namespace tikora {

inline constexpr int kCmdClubEnvelopes = 1052;

// Ids of SEURA_HOMMAT.
enum : int {
  kClubsList = 3065,
  kClubsChosen = 185,
  kClubsMembers = 122,
  kClubsDistricts = 1434,
  kClubsStatus = 1373,
  kClubsMinimumLines = 1197,
  kClubsAllLists = 372,
  kClubsThisList = 373,
  kClubsFeeSummary = 374,
  kClubsEnvelopes = 376,
  kClubsDistrictList = 377,
  kClubsOwnPage = 1413,
  kClubsBreakdown = 1414,
  kClubsLeaveOutFree = 1415,
  kClubsDone = 1,
};

// The three check boxes, kept from one opening to the next.
struct ClubEnvelopeOptions {
  bool ownPage = false;
  bool breakdown = false;
  bool leaveOutFree = false;
  bool outputOpen = false;  // a club list left the output open
  int lastLines = -1;       // the line count of the last envelope list
  void Reset() { *this = ClubEnvelopeOptions{}; }
};
ClubEnvelopeOptions& ClubEnvelopes();

int OpenClubEnvelopeLists(platform::Hwnd owner);
platform::LResult ClubEnvelopeListsDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                           platform::LParam lParam);
const platform::DialogTemplate& ClubEnvelopeTemplate();

}  // namespace tikora
