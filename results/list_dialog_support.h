// What the list dialogs share: the classes chosen while a dialog is open, the class
// orders they print from, the status line and the end of a print job.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/messages.h"

namespace tikora {

class ListClassChoice {
 public:
  ListClassChoice();
  // VALINTA_LISTAAN when ordered, else VALINTA_BOXIT; the number chosen.
  int Choose(platform::Hwnd owner, bool ordered);
  // The classes chosen; all classes 1 .. N when none were.
  std::vector<int> Classes() const;

 private:
  std::vector<uint16_t> list_;
};

// An order list for every competitor and the end mark.
std::vector<uint16_t> NewClassOrder();
// The order of a result list: by points or time and placing, a fitness class by name.
// Returns the count.
int CollectResultOrder(int cls, std::vector<uint16_t>& order);
bool IsTeamResultClass(int cls);

// The dialog's status line: printf-style text.
void ShowListStatus(platform::Hwnd dialog, const char* format, int value);
// Every list dialog ends its print job so: the page, then the output.
void EndListPrintJob();
// A print run ends its job before its rows are reported, so that what the status line
// counts is at the printer or in its file: `rows`, or 0 when the end lost them (the
// printer refusing the document).
int EndListPrintRun(int rows);
// Whether a printer document is still open: its pages reach the printer, or the PDF
// file, only when the job ends.
bool ListPrintPending();
// The rows of a print run count as printed only when every line of the run reached the
// output: a run that lost lines (no destination, a page or a write refused) printed
// nothing the operator can count on.
class PrintRunCheck {
 public:
  PrintRunCheck();
  // The print file's buffered lines are written out first.
  bool LostLines() const;
  // `rows`, or 0 when lines were lost since the check began.
  int Printed(int rows) const;
  // Why lines were lost, for the operator: no destination chosen, or the count of lines
  // the printer or the print file refused. Empty when none was lost.
  std::string Failure() const;

 private:
  uint32_t lostAtStart_;
};

bool BoxChecked(platform::Hwnd dialog, int id);
void SetBoxChecked(platform::Hwnd dialog, int id, bool on);
// "1" / "0" for a check box of the dialog.
const char* CheckText(platform::Hwnd dialog, int id);
// Writes dialog settings to the INI file; Done tells the operator once when the file
// could not be written and is true when every value was.
class ListSettingsWriter {
 public:
  explicit ListSettingsWriter(platform::Hwnd owner) : owner_(owner) {}
  void Write(const char* section, const char* key, const std::string& value);
  bool Done();

 private:
  platform::Hwnd owner_;
  bool ok_ = true;
};
// A time as whole seconds without the leading blanks.
std::string SecondsField(int32_t time);

// The own-club display of the member rows, with menu item 40321 of the window to match.
void SetOwnClubRows(platform::Hwnd mainWindow, bool on);

}  // namespace tikora
