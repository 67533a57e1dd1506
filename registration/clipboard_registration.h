// LEIKEPOYTA ("Leikkaa-liimaa ilmoittautuminen"): entry rows pasted from a spreadsheet, a
// web page or plain text; a chosen row is split into columns that fill the registration
// form, which then registers as the licence-database desk does.
#pragma once

#include <string>
#include <string_view>

#include "core/records.h"
#include "platform/window/dialog.h"

namespace tikora {

inline constexpr int kCmdClipboardRegistration = 40040;

// Ids of LEIKEPOYTA besides those of the registration desk.
enum : int {
  kPasteLicenceColumn = 1249,
  kPasteNameColumn = 1250,
  kPasteYearColumn = 1251,
  kPasteClassColumn = 1252,
  kPasteClubColumn = 1253,
  kPasteFisColumn = 1255,
  kPasteRunLength = 1105,
  kPasteSeparators = 1106,
  kPasteDeleteRow = 1254,
  kPasteAppend = 1412,
  kPasteEmpty = 1413,
  kPasteStoreLayout = 1296,
};

// The column layout, read from [CLIPBOARD] at the first opening and kept after.
struct ClipboardLayout {
  bool read = false;
  int licence = 1, name = 2, year = 3, cls = 4, club = 5, fis = 0;
  int runLength = 2;
  std::string separators = "\\t, .:<>";
  void Reset() { *this = ClipboardLayout{}; }
};
ClipboardLayout& ClipboardColumns();

int OpenClipboardRegistration(platform::Hwnd owner);
platform::LResult ClipboardRegistrationDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                               platform::LParam lParam);
const platform::DialogTemplate& ClipboardRegistrationTemplate();

// The clipboard's text lines into the list (TAB, ',' and ':' as ';', quotes dropped, lines
// of more than three characters); 20.
int ReadClipboardLines(platform::Hwnd window, int listId);
// Splits a row by the layout and fills the form: licence, name, birth year, class (made
// when missing and the import settings allow it), club and FIS code; the class index or 0.
int SuggestClass(std::string_view row, platform::Hwnd window, int runLength, std::string_view separators);

}  // namespace tikora
