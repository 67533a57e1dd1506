// ILMO_TILANNE ("Ilmoittautumistilanne"): who has registered so far, by class, by club
// or both; a double click opens the competitor; the entry lists as web pages.
#pragma once

#include <cstdint>

#include "platform/window/dialog.h"

namespace tikora {

inline constexpr int kCmdRegistrationStatus = 40073;

// Ids of ILMO_TILANNE.
enum : int {
  kStatusClassCombo = 201,
  kStatusClubCombo = 1298,
  kStatusList = 122,
  kStatusCount = 1299,
  kStatusSurnameFirst = 1098,
  kStatusNameFirst = 1099,
  kStatusWebByClub = 375,
  kStatusWebByClass = 378,
  kStatusBack = 1,
};

// The two name flags, kept between openings; the web lists follow them too.
struct RegistrationSortOptions {
  bool surnameFirst = false;  // the last word of the name first
  bool nameFirst = false;     // rows begin with the name: alphabetical
  void Reset() { *this = RegistrationSortOptions{}; }
};
RegistrationSortOptions& RegistrationSort();

int OpenRegistrationStatus(platform::Hwnd owner);
platform::LResult RegistrationStatusDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                            platform::LParam lParam);
const platform::DialogTemplate& RegistrationStatusTemplate();

// "%s; %s" licence and name (or name first), item data the competitor; the row length.
int AddRegisteredRow(int competitor, platform::Hwnd dialog, int listId);
// Every competitor of the class (-1: everyone) in table order; the rows.
int ListAllRegistered(int cls, platform::Hwnd dialog, int listId);
// The club of the competitor, its members of the class (-1: all); 0 without members,
// the list then untouched.
int ListClubRegistered(int clubOf, int cls, platform::Hwnd dialog, int listId);

}  // namespace tikora
