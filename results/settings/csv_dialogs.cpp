// CSV_HISTO and CSVTULOKSET: class boxes, a file name and the writers of
// results/csv_results.h and formats/export_file.h. A file that cannot be written is
// reported; the writers leave nothing partial behind.
#include "results/settings/csv_dialogs.h"

#include <string>
#include <vector>

#include "core/event_data.h"
#include "core/time_value.h"
#include "core/work_folder.h"
#include "services/bit_sets.h"
#include "services/class_selection.h"
#include "services/file_dialog.h"
#include "services/settings.h"
#include "services/status_bar.h"
#include "services/window_placement.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "platform/window/paint.h"
#include "platform/window/window.h"
#include "results/csv_results.h"
#include "results/export_file.h"
#include "results/list_line.h"
#include "results/print_layer.h"
#include "results/settings/dialog_helpers.h"
#include "results/transfer_params.h"

namespace tikora {

using namespace platform;

namespace {

// Used both where the class box grid is built and where it is refiltered, so the two agree on the
// layout.
constexpr int kGridColumns = 6;
constexpr int kOutputStatusPart = 4;

std::string Ini() { return WorkFilePath("Tikora.ini"); }

void ReportUnwritable(Hwnd dialog, const std::string& path, const char* caption) {
  MessageBox(dialog, "Tiedostoa " + path + " ei voi kirjoittaa", caption, MB_ICONEXCLAMATION);
}

// ---- CSV_HISTO ----

constexpr int kPrecisionButtons[] = {kCsvSeconds, kCsvTenths, kCsvHundredths};
// Runs parallel to kPrecisionButtons: the same index must mean the same precision in both, since
// SetPrecision and ChosenPrecision translate through it in opposite directions.
constexpr TimePrecision kPrecisions[] = {kPrecisionSeconds, kPrecisionTenths, kPrecisionHundredths};

// Any precision other than seconds or tenths selects the hundredths button, so one button of the
// group is chosen whatever value comes in.
void SetPrecision(Hwnd dialog, TimePrecision precision) {
  int chosen = precision == kPrecisionSeconds ? 0 : precision == kPrecisionTenths ? 1 : 2;
  CheckRadioButton(dialog, kCsvSeconds, kCsvHundredths, kPrecisionButtons[chosen]);
}

TimePrecision ChosenPrecision(Hwnd dialog) {
  for (int k = 0; k < 3; ++k)
    if (IsDlgButtonChecked(dialog, kPrecisionButtons[k]) == BST_CHECKED) return kPrecisions[k];
  // Reached when no button of the group is checked; the clock's default is also what the dialog
  // starts with.
  return Clock().defaultPrecision;
}

// Combines the ticked boxes into one bit mask; with none ticked it is 0 and goes to the writer as
// such.
int ChosenColumns(Hwnd dialog) {
  int columns = 0;
  if (IsDlgButtonChecked(dialog, kCsvElapsedBox) == BST_CHECKED) columns |= kCsvElapsed;
  if (IsDlgButtonChecked(dialog, kCsvPassingBox) == BST_CHECKED) columns |= kCsvPassing;
  if (IsDlgButtonChecked(dialog, kCsvRankBox) == BST_CHECKED) columns |= kCsvRank;
  return columns;
}

// Gathers the file name, the ticked classes, the precision and the columns from the controls, then
// makes one call to the writer. Nothing is kept between calls, so each press of OK uses what the
// dialog shows at that moment.
void WriteChosenResults(Hwnd dialog) {
  const std::string path = GetDlgItemText(dialog, kCsvFileEdit);
  if (path.size() < 2) {
    MessageBox(dialog, "Anna ensin tiedoston nimi", "Tilanne", MB_ICONEXCLAMATION);
    return;
  }
  std::vector<int16_t> classes;
  for (int cls = 1; cls <= Event().ClassCount(); ++cls)
    if (ClassBoxTicked(dialog, cls)) classes.push_back(static_cast<int16_t>(cls));
  // The writer gets a bare pointer without a length, so the 0 marks the end: classes 2 and 5 are
  // passed as {2, 5, 0}. Class numbers start from 1 and cannot be mistaken for it.
  classes.push_back(0);
  const int rows = WriteCsvResults(path, classes.data(), ChosenPrecision(dialog), ChosenColumns(dialog));
  // A negative count means failure and must be tested before the message; 0 rows still counts as a
  // written file.
  if (rows < 0) {
    ReportUnwritable(dialog, path, "Tilanne");
    return;
  }
  MessageBox(dialog, Format("Tulostettu %d rivi\xe4", rows), "Tilanne", MB_OK);
}

// The selection buttons of CSV_HISTO go by the CSV-written mark, not the printed one.
bool CsvWritten(int cls) { return (ClassAt(cls).flags[1] & kClassFileWritten) != 0; }

// Returns 1 for the ids handled here and 0 for others. OK leaves the dialog open, so several files
// can be written in one visit; Cancel is the branch that closes it.
LResult CsvResultsCommand(Hwnd dialog, int id) {
  switch (id) {
    case kCsvTickAll: TickClassesBy(dialog, ClassTick::All); return 1;
    case kCsvUntickAll: TickClassesBy(dialog, ClassTick::None); return 1;
    case kCsvTickComplete: TickClassesBy(dialog, ClassTick::Complete); return 1;
    case kCsvTickUnprinted: TickClassesBy(dialog, ClassTick::Unprinted, CsvWritten); return 1;
    case kCsvUntickIncomplete: TickClassesBy(dialog, ClassTick::DropIncomplete); return 1;
    case kCsvUntickPrinted: TickClassesBy(dialog, ClassTick::DropPrinted, CsvWritten); return 1;
    case kCsvBrowse:
      BrowseIntoEdit(dialog, kCsvFileEdit, 1, "Tulostustiedosto", "CSV-tiedosto|*.csv|", "csv");
      return 1;
    case IDOK: WriteChosenResults(dialog); return 1;
    case IDCANCEL:
      EndPrintPage(0);
      // The value returned for kPrintEnd goes to the shared print state, which outlives this
      // dialog.
      PrintState().printLineNo = PrintLine(kPrintEnd);
      EndDialog(dialog, 0);
      return 1;
    default: return 0;
  }
}

// ---- CSVTULOKSET ----

bool AskExportName(Hwnd dialog) {
  // A name shorter than three characters is replaced by a suggestion: the folder from "Kansio" in
  // the "Excel" section, or else the work folder, joined with "*.csv". When the file question is
  // not accepted, the edit control keeps its old text and false is returned.
  std::string name = GetDlgItemText(dialog, kCsvFileEdit);
  if (name.size() < 3) name = JoinPath(ProfileGetString("Excel", "Kansio", WorkFolder(), Ini()), "*.csv");
  if (!AskFileName(dialog, 1, "csv", "Minne siirret\xe4\xe4n", name, "Excel Files|*.csv|")) return false;
  SetDlgItemText(dialog, kCsvFileEdit, name);
  return true;
}

// The ranking variant writes by the built-in column set; the "Excel" table is in force
// again afterwards.
void WriteExport(Hwnd dialog, bool ranking) {
  // WriteExportFile takes no column set as an argument, so the wanted one has to be in force
  // before the call.
  if (ranking) SetDefaultImportColumns();
  else LoadImportParams(Ini(), "Excel");
  if (GetDlgItemText(dialog, kCsvFileEdit).size() < 3) AskExportName(dialog);
  // Read again from the control, because AskExportName leaves its answer there. After a cancelled
  // question the text is still short, and the length test below skips the writing.
  const std::string path = GetDlgItemText(dialog, kCsvFileEdit);
  if (path.size() > 4) {
    // Bits are set by class number from 1, so bit ClassCount() itself needs room: 16 classes take
    // 16 / 8 + 1 = 3 bytes.
    std::vector<uint8_t> classes(static_cast<size_t>(Event().ClassCount()) / 8 + 1);
    for (int cls = 1; cls <= Event().ClassCount(); ++cls)
      if (ClassBoxTicked(dialog, cls)) SetBit(classes.data(), cls);
    const int rows = WriteExportFile(classes.data(), path, ranking);
    if (rows < 0) {
      ReportUnwritable(dialog, path, "CSV-siirtotiedosto");
    } else if (const std::string shared = ExportTeamNumberNotice(classes.data()); !shared.empty()) {
      // Two relay teams of one number, or one under a clash bib: the file is written,
      // the operator told before it is sent.
      SetStatusTextColoured(shared + "; " + Format("Tehty rivej\xe4 %d kpl", rows), kOutputStatusPart, 0, Rgb(255, 0, 0));
    } else {
      SetStatusTextColoured(Format("Tehty rivej\xe4 %d kpl", rows), kOutputStatusPart, 0, StartupSettings().changeColour);
    }
  }
  // Runs after a failed or skipped write too, because nothing above returns early. An early return
  // added there would leave the built-in columns in force for later users of the table.
  if (ranking) LoadImportParams(Ini(), "Excel");
}

LResult WriteCsvCommand(Hwnd dialog, int id) {
  switch (id) {
    case kIndividualBox:
    case kTeamsBox: RefilterClassCheckboxes(dialog, kGridColumns, kClassBoxLimit, false); return 1;
    case kCsvFileName: AskExportName(dialog); return 1;
    case kCsvTickAll: TickClassesBy(dialog, ClassTick::All); return 1;
    case kCsvTickComplete: TickClassesBy(dialog, ClassTick::Complete); return 1;
    // Ticks the classes whose code, trimmed from its six-character field, yields an age above 0.
    case kCsvRankingClasses:
      TickClassBoxes(dialog, [](int cls) { return GetClassAgeFromCode(TrimmedField(ClassAt(cls).code.data(), 6)) > 0; });
      return 1;
    case kCsvByExcelTable:
    // Both buttons share this path; the id alone decides whether the ranking variant is written.
    case kCsvRankingFile: WriteExport(dialog, id == kCsvRankingFile); return 1;
    case IDCANCEL: EndDialog(dialog, 0); return 1;
    default: return 0;
  }
}

}  // namespace

// Sets up the controls once on WM_INITDIALOG and passes each WM_COMMAND on by its id. Returning 0
// for the rest leaves those messages to the default dialog handling.
LResult CsvResultsDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  if (message == WM_INITDIALOG) {
    if (Hwnd owner = GetOwner(dialog)) CenterWindowOver(dialog, owner);
    CreateClassCheckboxes(dialog, kClassBoxBase, -1, kGridColumns, kClassBoxLimit, false);
    CreateClassCheckboxes(dialog, kClassBoxBase, kNoHeader, kGridColumns, kClassBoxLimit, false);
    SetPrecision(dialog, Clock().defaultPrecision);
    // A results file carries the results: the times and the ranks unless unticked.
    CheckDlgButton(dialog, kCsvElapsedBox, BST_CHECKED);
    CheckDlgButton(dialog, kCsvRankBox, BST_CHECKED);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  // The low word of wParam is the control id; the high word holds the notification code, which is
  // not looked at.
  return CsvResultsCommand(dialog, static_cast<int>(LowWord(wParam)));
}

void OpenCsvResultsDialog(Hwnd owner) { DialogBox(owner, *CsvResultsTemplate(), CsvResultsDlgProc, 0); }

LResult WriteCsvDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  if (message == WM_INITDIALOG) {
    if (Hwnd owner = GetOwner(dialog)) CenterWindowOver(dialog, owner);
    // Builds the class boxes before any command can arrive; RefilterClassCheckboxes and
    // WriteExport both work on these boxes.
    InitClassCheckboxes(dialog, kGridColumns, kClassBoxLimit, false, kNoHeader);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  return WriteCsvCommand(dialog, static_cast<int>(LowWord(wParam)));
}

void OpenWriteCsvDialog(Hwnd owner) { DialogBox(owner, *WriteCsvTemplate(), WriteCsvDlgProc, 0); }

}  // namespace tikora
