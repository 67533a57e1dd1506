// VIESTIT ("Viestijoukkueet"): relay teams registered one after another, each with all
// its leg records at once; the last one edited, moved with its legs or deleted.
#pragma once

#include <cstdint>

#include "platform/window/dialog.h"

namespace tikora {

inline constexpr int kCmdRelayTeams = 1088;

// Ids of VIESTIT.
enum : int {
  kTeamClassCombo = 201,
  kTeamNumber = 503,
  kTeamRegister = 504,
  kTeamClub = 507,
  kTeamName = 508,
  kTeamDone = 509,
  kTeamSend = 510,
  kTeamFindClub = 515,
  kTeamEdit = 530,
  kTeamLastClass = 532,
  kTeamDelete = 533,
  kTeamLastName = 534,
  kTeamLastBib = 535,
};

// Kept while the program runs: the last registered team survives closing the dialog and
// follows the table when records are deleted.
struct RelayTeamsState {
  int16_t cls = 0;
  int lastTeam = -1;
  void Reset();
};
RelayTeamsState& RelayTeams();

// Opens the dialog modally; 0.
int OpenRelayTeams(platform::Hwnd owner);
platform::LResult RelayTeamsDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                    platform::LParam lParam);
const platform::DialogTemplate& RelayTeamsTemplate();

}  // namespace tikora
