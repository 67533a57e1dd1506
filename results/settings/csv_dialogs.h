// The two dialogs that write results of ticked classes as semicolon-separated files:
// CSV_HISTO (fixed rows with split fields, command 40077) and CSVTULOKSET (rows by the
// transfer column table, menu 1083).
#pragma once

#include "platform/window/dialog.h"

namespace tikora {

inline constexpr int kCmdCsvResults = 40077;
inline constexpr int kCmdCsvTransfer = 1083;

enum : int {
  kCsvFileEdit = 1197,
  kCsvTickAll = 1174,
  // CSV_HISTO.
  kCsvUntickAll = 179,
  kCsvTickComplete = 223,
  kCsvTickUnprinted = 224,
  kCsvUntickIncomplete = 226,
  kCsvUntickPrinted = 227,
  kCsvBrowse = 1315,
  kCsvElapsedBox = 1601,   // "Väliaika"
  kCsvPassingBox = 1602,   // "Ohitushetki"
  kCsvRankBox = 1604,      // "Sijoitus väliajoissa"
  kCsvSeconds = 61,        // precision "1"
  kCsvTenths = 62,         // "0,1"
  kCsvHundredths = 63,     // "0,01"
  // CSVTULOKSET.
  kCsvFileName = 180,
  kCsvRankingClasses = 1483,
  kCsvByExcelTable = 1482,
  kCsvRankingFile = 1481,
};

// CSV_HISTO.
platform::LResult CsvResultsDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                    platform::LParam lParam);
void OpenCsvResultsDialog(platform::Hwnd owner);
// CSVTULOKSET.
platform::LResult WriteCsvDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                  platform::LParam lParam);
void OpenWriteCsvDialog(platform::Hwnd owner);

const platform::DialogTemplate* CsvResultsTemplate();   // CSV_HISTO
const platform::DialogTemplate* WriteCsvTemplate();     // CSVTULOKSET

}  // namespace tikora
