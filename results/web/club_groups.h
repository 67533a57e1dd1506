// Club groups: a set of clubs chosen by the operator (the clubs of a district, say), held
// as one representative competitor per club. The group's results are printed as an
// extract and written as pages; the first results of every class are shown whatever the
// club, after them only the group's. The dialog SEURA_TULOKSET builds the group.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/messages.h"

namespace tikora::platform {
struct DialogTemplate;
}

namespace tikora {

// Competitors in classes above 0 whose club begins with the text (case ignored); the
// last of them in `lastIndex`, -1 when none.
int CountClubMembers(std::string_view clubText, int* lastIndex);
// The group entry whose club matches the competitor's (case ignored, over the shorter of
// the two trimmed clubs; a relay team's name matches too), -1 when none.
int FindClubInList(int competitor, const int16_t* clubs, int clubCount);
// 1 when a competitor of the order, from the first one with a result on, is of the group.
int ClassHasGroupClubs(const uint16_t* order, int count, const int16_t* clubs, int clubCount);
// The nation field of every competitor of the group's clubs, each marked changed.
// Returns the count.
int SetClubGroupNation(const int16_t* clubs, int clubCount, std::string_view code);

// The printed extract of the classes (ended by 65535 or a value below 1). Returns the
// rows printed.
int PrintClubGroupResults(const int16_t* clubs, int clubCount, const uint16_t* classes, std::string_view title,
                          int bestCount);
// The preformatted results summary; asks the file. Returns the rows and detail rows
// written, 0 when nothing was written.
int WriteClubGroupHtml(const uint16_t* classes, int listKind, int detailKind, std::string_view title,
                       int clubCount, const int16_t* clubs, int bestCount);

// Controls of SEURA_TULOKSET.
enum : int {
  kClubAllList = 1601,       // "Kilpailussa mukana olevat seurat"
  kClubGroupList = 1602,     // "Tuloksiin valitut seurat"
  kClubSelected = 1603,      // "Valittu seura", also status texts
  kClubMemberCount = 1604,
  kClubListCount = 1605,     // clubs in a list
  kClubListCaption = 1606,
  kClubBestCount = 1607,     // "Sarjan alusta otetaan parhaita listalle"
  kClubHighlight = 1608,     // "Korosta valitut seurat"
  kClubBorder = 1609,        // "WEB-listan kehyksen leveys, 0=ei kehystä"
  kClubRenumber = 1610,      // "Sijoitus uusiksi valinnassa"
  kClubGroupName = 1611,     // the club list file / report title
  kClubNation = 1612,        // "Maa/piiritunnus"
  kClubAdd = 1620,
  kClubRemove = 1621,
  kClubAll = 1622,
  kClubClear = 1623,
  kClubCheck = 1624,
  kClubKeepPresent = 1625,
  kClubLoad = 1626,
  kClubSave = 1627,
  kClubRename = 1628,
  kClubSetNation = 1629,
  kClubClasses = 1630,
  kClubExtract = 1631,
  kClubHtml = 1632,
  kClubOwnHtml = 1633,
  kClubStartList = 1634,
  kClubPressList = 1635,
  kClubRankingHtml = 1636,
  kClubDone = 1637,
};

// Menu command "&Seuramuutoksia ja -tulostuksia".
inline constexpr int kCmdClubGroups = 1048;
platform::LResult ClubGroupDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                   platform::LParam lParam);
void OpenClubGroups(platform::Hwnd owner);
const platform::DialogTemplate* ClubGroupTemplate();

}  // namespace tikora
