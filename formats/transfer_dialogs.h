// The transfer-format dialog (EXCEL_PARAMETRIT), where the operator builds and saves the
// column table of delimited files and starts their runs, and the search-and-change dialog
// (MANIPULAATTORI), which lists the competitors meeting up to five range conditions and
// then sets, copies into, edits or deletes them in bulk.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/records.h"
#include "core/time_value.h"
#include "platform/window/dialog.h"

namespace tikora {

platform::LResult TransferFormatDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                        platform::LParam lParam);
const platform::DialogTemplate& TransferFormatTemplate();  // EXCEL_PARAMETRIT
int ShowExcelParamsDialog(platform::Hwnd owner);

// One range condition of the search.
struct FieldCondition {
  int field = -1;
  std::string lower, upper;
  bool andNext = false;  // "Ja" toward the next condition
};
// The sign of bound minus the competitor's value of the field (numbers, texts over the
// field width, times at the precision); 0 for a field without a comparison.
int MatchFieldCondition(int field, std::string_view bound, const Competitor& c, TimePrecision precision);
// The competitors whose conditions hold, AND binding before OR.
std::vector<int> ListMatchingCompetitors(std::span<const FieldCondition> conditions);

// The search-and-change settings kept for the life of the program.
struct SearchAndChangeState {
  std::array<int, 5> conditions{-1, -1, -1, -1, -1};
  std::array<bool, 4> andMarks{};
  int changeField = -1;
  int copyField = -1;
  // Who each row of the found list stood for when listed: a row whose record has since
  // gone or moved (a delete compacts the table) must not be written to.
  struct Listed {
    int index = -1;
    int16_t classIndex = 0;
    int16_t bib = 0;
    uint8_t leg = 0;
    std::array<char, 32> name{};
  };
  std::vector<Listed> listed;
  void Reset() { *this = SearchAndChangeState{}; }
};
SearchAndChangeState& SearchAndChange();

platform::LResult SearchAndChangeDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                         platform::LParam lParam);
const platform::DialogTemplate& SearchAndChangeTemplate();  // MANIPULAATTORI
int ShowManipulatorDialog(platform::Hwnd owner);

// Controls of MANIPULAATTORI that the tests drive (the rest are in the dialog's source).
enum SearchAndChangeIds : int {
  kSacFields = 1392,
  kSacConditionButton = 2500,  // + condition
  kSacConditionLabel = 1373,
  kSacLower = 2521,
  kSacUpper = 2531,
  kSacOr = 1691,   // + 2 * gap
  kSacAnd = 1692,  // + 2 * gap
  kSacSearch = 379,
  kSacCount = 1197,
  kSacList = 2508,
  kSacChangeField = 2509,
  kSacChangeLabel = 1378,
  kSacValue = 1208,
  kSacCopyField = 373,
  kSacCopy = 1435,
  kSacAdd = 1413,
  kSacSet = 372,
  kSacEdit = 1279,
  kSacDelete = 1278,
  kSacLayout = 1453,
  kSacDone = 223,
};

}  // namespace tikora
