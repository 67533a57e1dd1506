/*
 * Turns a dialog's class choice into class numbers and competitor orders, and tells whether the
 * printed lines got through. A dialog keeps one class choice while it is open, takes the classes
 * from it at each run and fills a new order list for each class. Print checks compare the print
 * layer's running count of lost lines with its value when the check was made, so a check must be
 * created before the printing it judges. Settings writes are gathered in a writer, whose closing
 * call reports any failure once.
 */
#include "results/list_dialog_support.h"

#include <cstdio>

#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "core/work_folder.h"
#include "services/class_selection.h"
#include "platform/ini.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "results/list_dialogs.h"
#include "results/list_line.h"
#include "results/list_settings.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/settings/dialog_helpers.h"

namespace tikora {

using namespace platform;

// One entry more than the most classes possible, all set to the end mark, so an untouched list
// reads as no choice.
ListClassChoice::ListClassChoice() : list_(static_cast<size_t>(Event().MaxClasses()) + 1, kEndOfClasses) {}

int ListClassChoice::Choose(Hwnd owner, bool ordered) {
  return ordered ? ChooseOutputClassOrder(owner, list_) : ChooseOutputClasses(owner, list_);
}

// Reading stops at the end mark or a 0, and numbers above the class count are skipped. With five
// classes, 3, 1, end gives 3 and 1, while an untouched list gives 1 to 5.
std::vector<int> ListClassChoice::Classes() const {
  std::vector<int> classes;
  for (uint16_t v : list_) {
    if (v == kEndOfClasses || v < 1) break;
    if (v <= Event().ClassCount()) classes.push_back(v);
  }
  if (classes.empty())
    for (int cls = 1; cls <= Event().ClassCount(); ++cls) classes.push_back(cls);
  return classes;
}

std::vector<uint16_t> NewClassOrder() {
  return std::vector<uint16_t>(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
}

bool IsTeamResultClass(int cls) { return ClassKindOf(ClassAt(cls)) == kKindTeamResult; }

// Fitness is tested before points, so a fitness class is listed by name even when it is flagged
// for points.
int CollectResultOrder(int cls, std::vector<uint16_t>& order) {
  const ClassRecord& c = ClassAt(cls);
  if (ClassKindOf(c) == kKindFitness) return CollectClassOrder(cls, order, kPlaceNone, kOrderNameParts);
  return CollectClassOrder(cls, order, (c.flags[0] & kClassByPoints) ? kPlaceByPoints : 7, kOrderPlacing);
}

void ShowListStatus(Hwnd dialog, const char* format, int value) {
  char text[160];
  std::snprintf(text, sizeof text, format, value);
  SetDlgItemText(dialog, kListStatus, text);
}

void EndListPrintJob() {
  EndPrintPage(0);
  PrintState().printLineNo = PrintLine(kPrintEnd);
}

int EndListPrintRun(int rows) {
  const PrintRunCheck check;
  EndListPrintJob();
  return check.Printed(rows);
}

bool ListPrintPending() {
  const PrintStateData& ps = PrintState();
  return ps.printMode == kPrintModePrinter && ps.printer && ps.printerPageState >= 0;
}

PrintRunCheck::PrintRunCheck() : lostAtStart_(PrintState().lostLines) {}

// Without the flush, a write that fails later would not yet be in the count, and buffered lines
// would pass as printed.
bool PrintRunCheck::LostLines() const {
  FlushPrintFile();
  return PrintState().lostLines != lostAtStart_;
}

int PrintRunCheck::Printed(int rows) const { return LostLines() ? 0 : rows; }

std::string PrintRunCheck::Failure() const {
  if (!LostLines()) return {};
  if (PrintState().printMode == kPrintModeNone) return "tulostinta tai tulostustiedostoa ei ole valittu";
  return Format("%u rivi\xe4 j\xe4i tulostamatta", static_cast<unsigned>(PrintState().lostLines - lostAtStart_));
}

bool BoxChecked(Hwnd dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

void SetBoxChecked(Hwnd dialog, int id, bool on) { CheckDlgButton(dialog, id, on ? BST_CHECKED : BST_UNCHECKED); }

const char* CheckText(Hwnd dialog, int id) { return BoxChecked(dialog, id) ? "1" : "0"; }

void ListSettingsWriter::Write(const char* section, const char* key, const std::string& value) {
  if (!ProfileWriteString(section, key, value, WorkFilePath("Tikora.ini"))) ok_ = false;
}

// The failure mark lasts through later successful writes and is reset here, so the writer can be
// used again.
bool ListSettingsWriter::Done() {
  if (!ok_) ReportSettingsNotSaved(owner_, WorkFilePath("Tikora.ini"));
  const bool ok = ok_;
  ok_ = true;
  return ok;
}

std::string SecondsField(int32_t time) {
  char text[kTimeTextSize];
  FormatTime(text, time, kPrecisionSeconds);
  std::string field(text);
  // If the text is all blanks the search finds nothing and the whole field is erased, leaving it
  // empty.
  field.erase(0, field.find_first_not_of(' '));
  return field;
}

void SetOwnClubRows(Hwnd mainWindow, bool on) {
  ListSettings().ownClubRows = on;
  const Hmenu menu = mainWindow ? GetMenu(mainWindow) : 0;
  if (!menu) return;
  ModifyMenu(menu, kCmdOwnClubRows, MF_BYCOMMAND | MF_STRING, kCmdOwnClubRows,
             on ? "&Jokaisella oma seura n\xe4kyviss\xe4" : "&Ei omaa seuraa n\xe4kyviss\xe4");
  // Comes after the text change because ModifyMenu sets the item's state too and would clear the
  // check mark.
  CheckMenuItem(menu, kCmdOwnClubRows, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
}

}  // namespace tikora
