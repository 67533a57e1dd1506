// TARKISTUS ("Tarkistukset"): the competitors' identities against the athletes' licence
// database, by licence number and by name, with a printed check list and corrections.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/records.h"
#include "platform/window/dialog.h"
#include "registration/licence_db.h"

namespace tikora {

inline constexpr int kCmdChecks = 40006;
inline constexpr int kCheckListKind = 31;

// Ids of TARKISTUS.
enum : int {
  kCheckOwnList = 1026,
  kCheckDbList = 1033,
  kCheckOwnName = 1053,
  kCheckOwnClub = 1057,
  kCheckOwnClass = 1046,
  kCheckOwnLicence = 1044,
  kCheckDbName = 1030,
  kCheckDbClub = 1055,
  kCheckDbYear = 1042,
  kCheckDbLicence = 1036,
  kCheckMale = 1038,
  kCheckFemale = 1039,
  kCheckFindNumber = 1059,
  kCheckOwnSearch = 1031,
  kCheckFindOwn = 1028,
  kCheckDbSearch = 1032,
  kCheckFindDb = 1021,
  kCheckLatestYear = 1043,
  kCheckCompareNumbers = 1097,
  kCheckCompareNames = 1024,
  kCheckAll = 1061,
  kCheckOnlyFound = 1062,
  kCheckFixClubs = 1100,
  kCheckCopyFromDb = 1101,
  kCheckEdit = 1102,
  kCheckMessage = 1197,
  kCheckDone = 1051,
  kCheckProgress = 1198,
};

// The competitor as a check record (licence, name, club and class code); the licence.
int32_t MakeCheckRecord(const Competitor& competitor, LicenceRecord* out);
// One row of the check list; any text may be null. The printed length.
int PrintCheckRow(int32_t licence, const char* classCode, const char* name, const char* club, const char* remark);

int OpenChecks(platform::Hwnd owner);
platform::LResult ChecksDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                platform::LParam lParam);
const platform::DialogTemplate& ChecksTemplate();

}  // namespace tikora
