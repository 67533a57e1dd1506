// The federation's FIS list, a delimited text file of athletes with FIS codes and FIS
// points: "Entries using FIS-datatable" (FISLIST) lists it filtered and sorted and
// enters an athlete; "Updating data from FIS-datatable (CSV)" (PISTEHAKU) gives the
// competitors already entered their FIS points and, when asked, their identity.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/window/dialog.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kCmdFisList = 40132;  // "&Entries using FIS-list"

// Column indexes of the list file from 0; -1 a column not in use. Loading and saving
// go through the settings, which count from 1.
struct FisListColumnsData {
  int surname = 3, forename = 4, sex = 5, birthdate = 6, club = 9, country = 7, fisCode = 2, fisPoints = -1;
  int sprintPoints = -1;  // PISTEHAKU only

  void Reset() { *this = FisListColumnsData{}; }
};
FisListColumnsData& FisListColumns();

// The eight column keys of `section` into the table as they stand (counting from 1).
void LoadFisListColumns(std::string_view section);
// The eight columns written as "%d".
void SaveFisListColumns(std::string_view section);

// [FISLIST] delimiter: "TAB..." the tab, else its first character (';' by default).
char FisListDelimiter();

// The field after the column-th delimiter, up to the next delimiter or control character
// (a tab is a control character only when it is not the delimiter), at most `width`
// characters. False when the row ends before it or the column is not in use.
bool FisListField(std::string_view row, char delimiter, int column, size_t width, std::string* out);

// The rows of the file in the list box, each "<sort field>: <row>" with its file position
// as item data, a tab delimiter shown as ';'. A country filter keeps rows whose country
// starts so (three characters, any case), a sex filter those whose sex letter is its
// first. The number listed; -1 when the file cannot be opened.
int FillListFromListFile(const std::string& path, platform::Hwnd list, char delimiter, std::string_view country,
                         std::string_view sex, int sortColumn);
// The row's fields in the entry fields of FISLIST.
void ShowFisListRow(std::string_view row, char delimiter, platform::Hwnd dialog);
// The row at the file position shown; the position, -1 when the line there has fewer
// than 10 characters or the file cannot be opened.
long ShowSelectedFisListRow(const std::string& path, platform::Hwnd dialog, char delimiter, long position);
// Every row whose FIS code names a competitor gives it the used columns. The number of
// rows that matched; -1 without a FIS-code column, -2 when the file cannot be opened.
int ApplyFisListPoints(const std::string& path, char delimiter);

namespace fis_list_ids {
enum : int {
  kFileName = 3001, kBrowse = 3002, kTabDelimiter = 3003, kOtherDelimiter = 3004, kDelimiterChar = 3005,
  kSurname = 3010, kForename = 3011, kBirthdate = 3012, kSex = 3013, kClub = 3014, kFisCode = 3015,
  kFisPoints = 3016, kCountry = 3017, kSort = 3018, kCountryFilter = 3020, kSexFilter = 3021, kSearch = 3022,
  kRefresh = 3023, kList = 3024, kListed = 3025,
  kRowCountry = 3030, kRowFisCode = 3031, kRowFisPoints = 3032, kRowClub = 3033, kRowName = 3034,
  kWoman = 3035, kMan = 3036, kRowBirthyear = 3037, kRowClass = 3038, kRowBib = 3039, kRowTags = 3040,
  kEnter = 3041, kExit = 3042,
  // PISTEHAKU: the copy box of each column is its letter field's id + 100.
  kDistPoints = 3050, kSprintPoints = 3051, kKey = 3052, kUpdate = 3053, kChanged = 3054, kCopyOffset = 100,
};
}  // namespace fis_list_ids

const platform::DialogTemplate& FisListTemplate();
const platform::DialogTemplate& FisPointsLookupTemplate();
platform::LResult FisListProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                              platform::LParam lParam);
platform::LResult FisPointsLookupProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                      platform::LParam lParam);
platform::LParam OpenFisListDialog(platform::Hwnd owner);
// With `parameter` 1 (the FIS draw) the columns come from [FISLIST] and both points
// columns are ticked.
platform::LParam OpenFisPointsLookup(platform::Hwnd owner, platform::LParam parameter);

}  // namespace tikora
