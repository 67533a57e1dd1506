/*
 * Runs two modal dialogs: one sets up the columns and options of a csv transfer and starts its
 * reading, previewing and writing, the other finds competitors by range conditions and changes,
 * edits or deletes them. The dialogs keep their choices in shared objects, TransferColumns() and
 * SearchAndChange(), rather than in the windows. In the transfer dialog column changes go to the
 * shared object at once, while the other controls are collected by ReadControls just before saving
 * or transferring. In the search dialog a search notes the identity of each listed record, and the
 * later operations check those notes before they touch the records.
 */
#include "formats/transfer_dialogs.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/field_catalogue.h"
#include "core/text_utils.h"
#include "core/result_computation.h"
#include "core/work_folder.h"
#include "core/xml_records.h"
#include "formats/csv_import.h"
#include "formats/race_xml.h"
#include "formats/relay_team_file.h"
#include "services/file_dialog.h"
#include "services/status_bar.h"
#include "network/event_output.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "registration/competitor_sheet.h"
#include "results/export_file.h"
#include "results/list_line.h"
#include "results/comments.h"
#include "results/list_settings.h"
#include "results/result_list_rows.h"
#include "results/settings/row_layout_dialog.h"
#include "results/transfer_params.h"
#include "results/web/template_archives.h"

namespace tikora {

// The program's settings file (services/settings.h, whose list options clash with the
// list settings' names here).
std::string IniPath();

using namespace platform;

namespace {

// Texts here are one-byte characters written as hex escapes, \xe4 being 'ä'. A hex escape swallows
// any hex digits that follow it, so a letter from a to f right after one needs the literal split
// in two.
constexpr const char* kChooseFirst = "Valitse ensin lis\xe4tt\xe4v\xe4/muutettava/poistettava tieto";
constexpr const char* kMoreInfo = "Lis\xe4tietoa";
// Only the first character of the chosen entry is stored as a column's kind, and ShowKind finds
// the entry again by it. The first characters must therefore stay different from each other.
constexpr const char* kKinds = " |Bin (dBase)|Erikseen|Yhteen|Asciina|Des.lukuna|Katkaistuna";

// WM_COMMAND packs the control id into the low 16 bits of wParam and the notification code into
// the high 16.
int Command16(WParam w) { return static_cast<int>(w & 0xFFFF); }
int Code16(WParam w) { return static_cast<int>((w >> 16) & 0xFFFF); }

// The code for an unused column gets its own text here instead of a catalogue lookup.
std::string FieldLabel(int code) {
  if (code == kFieldNotInUse) return "X, ohita t\xe4m\xe4 sarake";
  return FieldCatalogue(code).label;
}

// 'X' first, then the fields of the kinds wanted in code order.
void FillFieldList(Hwnd dialog, bool classFields) {
  const Hwnd list = GetDlgItem(dialog, kSacFields);
  ListBoxResetContent(list);
  // The field code travels as the row's item data, so ChosenField needs neither the row's position
  // nor its label to find the field.
  ListBoxSetItemData(list, ListBoxAddString(list, FieldLabel(kFieldNotInUse)), kFieldNotInUse);
  for (int code = 1; code < kFieldCodes; ++code) {
    const uint8_t kind = FieldCatalogue(code).kind;
    // The unused code is skipped because it already stands as the first row. Class fields come
    // along only for the transfer dialog; the search dialog passes false, as it works on
    // competitor records.
    if (code == kFieldNotInUse || !(kind == kFieldKindCompetitor || (classFields && kind == kFieldKindClass))) continue;
    ListBoxSetItemData(list, ListBoxAddString(list, FieldLabel(code)), code);
  }
}

// Gives -1 when no row is selected. Callers test for a code below 1, which covers that case.
int ChosenField(Hwnd dialog) {
  const Hwnd list = GetDlgItem(dialog, kSacFields);
  const int row = ListBoxGetCurSel(list);
  return row < 0 ? -1 : static_cast<int>(ListBoxGetItemData(list, row));
}

// ---- EXCEL_PARAMETRIT --------------------------------------------------------------

enum : int {
  kTfColumns = 122,
  kTfKindCombo = 1385,
  kTfKindShown = 185,
  kTfQuote = 1101,
  kTfDelimiter = 1102,
  kTfAll = 1103,
  kTfLines = 1104,
  kTfSpaces = 1105,
  kTfAddClasses = 1107,
  kTfFolder = 1163,
  kTfMatch = 1524,
  kTfAddMissing = 1525,
  kTfAddAll = 1526,
  // CheckRadioButton clears the whole id range between its first and last argument. The key ids
  // 345 to 349, the adding modes 1524 to 1526 and the precisions 61 to 63 must therefore stay
  // unbroken runs, with no other control's id inside them.
  kTfKeyClassBib = 345,
  kTfKeyBib = 346,
  kTfKeyLicence = 347,
  kTfKeyTag = 348,
  kTfKeyFis = 349,
  kTfSeconds = 61,
  kTfTenths = 62,
  kTfHundredths = 63,
  kTfAdd = 375,
  kTfRemove = 374,
  kTfChange = 377,
  kTfUpDown = 1267,
  kTfSave = 371,
  kTfRead = 372,
  kTfPreview = 373,
  kTfWrite = 379,
  kTfRelayFile = 1429,
  kTfArchive = 1430,
  kTfPreviewList = 3066,
};

// Ties a radio button to the number stored in the transfer settings, so that ReadControls and
// FillControls translate through one table in both directions.
struct KeyRadio {
  int id;
  int key;
};
// The numbers agree with the field codes in MatchFieldCondition: 97 is 'a' for the bib, 101 is 'e'
// for the licence, 113 is 'q' for the tag and 12 is the FIS code. Class with bib is stored as 98,
// which is 'b', the class.
constexpr KeyRadio kKeys[] = {{kTfKeyClassBib, 98}, {kTfKeyBib, 97}, {kTfKeyLicence, 101}, {kTfKeyTag, 113},
                              {kTfKeyFis, 12}};

// True from a choice in the kind combo until StoreKind or ConfirmKind has dealt with it. It is one
// static flag for the program, so TransferInit clears it each time the dialog opens.
bool& KindPending() {
  static bool pending = false;
  return pending;
}

// The enabled state of the save button doubles as the mark for unsaved changes; TransferLeave
// reads it to decide whether to ask.
void Changed(Hwnd dialog) { EnableDlgItem(dialog, kTfSave, true); }

// Copies the controls into the shared settings. Edits in these controls only mark the dialog as
// changed, so this has to run before anything that uses the settings, or the old values would
// apply. The column codes and kinds are not read here, since they are kept up to date as they
// change.
void ReadControls(Hwnd dialog) {
  TransferColumnsData& t = TransferColumns();
  t.allRows = IsDlgButtonChecked(dialog, kTfAll) == BST_CHECKED ? 10 : 0;
  // 0 matches by the key only, 1 adds a competitor when no match is found and 2 adds all. 2 is
  // also the result when none of the three buttons is checked.
  t.addIfNotFound = IsDlgButtonChecked(dialog, kTfMatch) == BST_CHECKED       ? 0
                    : IsDlgButtonChecked(dialog, kTfAddMissing) == BST_CHECKED ? 1
                                                                                : 2;
  t.addMissingClass = IsDlgButtonChecked(dialog, kTfAddClasses) == BST_CHECKED ? 1 : 0;
  // The key stays 0 if no key button is checked; FillControls then falls back to showing class
  // with bib.
  t.key = 0;
  for (const KeyRadio& k : kKeys)
    if (IsDlgButtonChecked(dialog, k.id) == BST_CHECKED) t.key = k.key;
  t.lines = GetDlgItemInt(dialog, kTfLines);
  t.spaces = GetDlgItemInt(dialog, kTfSpaces);
  const std::string quote = GetDlgItemText(dialog, kTfQuote);
  // Only the first character counts. An empty or blank text is stored as 0, which FillControls
  // shows as an empty edit again.
  t.quote = quote.empty() || quote[0] == ' ' ? 0 : static_cast<uint8_t>(quote[0]);
  const std::string delimiter = GetDlgItemText(dialog, kTfDelimiter);
  // Empty or blank means ';'. Otherwise 'x' with at least two more characters is a hex code: "x09"
  // passes "09" to strtol and gives 9, the tab. A lone "x" is too short for that and stands for
  // the letter itself.
  if (delimiter.empty() || delimiter[0] == ' ') t.delimiter = ';';
  else if (delimiter[0] == 'x' && delimiter.size() >= 3) t.delimiter = static_cast<uint8_t>(strtol(delimiter.substr(1, 2).c_str(), nullptr, 16));
  else t.delimiter = static_cast<uint8_t>(delimiter[0]);
  // The precision belongs to the shared clock settings, not to the transfer columns, so this
  // choice reaches beyond the transfer.
  Clock().defaultPrecision = IsDlgButtonChecked(dialog, kTfHundredths) == BST_CHECKED ? kPrecisionHundredths
                             : IsDlgButtonChecked(dialog, kTfTenths) == BST_CHECKED   ? kPrecisionTenths
                                                                                       : kPrecisionSeconds;
}

// The reverse of ReadControls. Setting an edit's text can come back as EN_CHANGE, which
// TransferCommand takes for a user's change, so both callers disable the save button after this
// and not before.
void FillControls(Hwnd dialog) {
  const TransferColumnsData& t = TransferColumns();
  SetDlgItemInt(dialog, kTfLines, t.lines);
  SetDlgItemInt(dialog, kTfSpaces, t.spaces);
  SetDlgItemText(dialog, kTfQuote, t.quote > ' ' ? std::string(1, static_cast<char>(t.quote)) : "");
  // Stays in force when the stored key is not in the table, so one button of the group gets
  // checked in any case.
  int key = kTfKeyClassBib;
  for (const KeyRadio& k : kKeys)
    if (k.key == t.key) key = k.id;
  CheckRadioButton(dialog, kTfKeyClassBib, kTfKeyFis, key);
  CheckRadioButton(dialog, kTfMatch, kTfAddAll, t.addIfNotFound == 0 ? kTfMatch : t.addIfNotFound == 1 ? kTfAddMissing : kTfAddAll);
  char delimiter[8];
  // A printable delimiter is shown as itself and anything else in the hex form that ReadControls
  // understands: ';' gives ";" and 9 gives "x09". A blank also takes the hex form, as a typed
  // blank would be read as ';'.
  if (t.delimiter > ' ' && t.delimiter < 127) snprintf(delimiter, sizeof delimiter, "%c", t.delimiter);
  else snprintf(delimiter, sizeof delimiter, "x%02X", t.delimiter);
  SetDlgItemText(dialog, kTfDelimiter, delimiter);
  CheckDlgButton(dialog, kTfAll, t.allRows ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kTfAddClasses, t.addMissingClass ? BST_CHECKED : BST_UNCHECKED);
  const TimePrecision p = Clock().defaultPrecision;
  CheckRadioButton(dialog, kTfSeconds, kTfHundredths, p == kPrecisionHundredths ? kTfHundredths : p == kPrecisionTenths ? kTfTenths : kTfSeconds);
}

int SelectedColumn(Hwnd dialog) { return ListBoxGetCurSel(GetDlgItem(dialog, kTfColumns)); }

// Rebuilding the list loses the selection, so the caller names the row to select; a negative row
// leaves none selected.
void RefillColumns(Hwnd dialog, int select) {
  FillTransferFieldList(dialog, kTfColumns);
  if (select >= 0) ListBoxSetCurSel(GetDlgItem(dialog, kTfColumns), select);
}

// Writes the first character of the combo's entry as the kind of the selected column, an empty
// entry counting as ' '. Without a selection in both lists nothing is stored, but the pending flag
// and the change button are reset all the same.
void StoreKind(Hwnd dialog) {
  const int column = SelectedColumn(dialog);
  const Hwnd combo = GetDlgItem(dialog, kTfKindCombo);
  const int row = ComboGetCurSel(combo);
  if (column >= 0 && row >= 0) {
    const std::string entry = ComboGetItemText(combo, row);
    TransferColumns().kinds[static_cast<size_t>(column)] = entry.empty() ? ' ' : entry[0];
    Changed(dialog);
  }
  KindPending() = false;
  EnableDlgItem(dialog, kTfChange, false);
}

// Called first by the operations that move columns, save or leave. A pending kind is tied to the
// current selection, which those operations change or discard, so the question has to come before
// them. Any answer but yes drops the pending choice.
void ConfirmKind(Hwnd dialog) {
  if (KindPending() && MessageBox(dialog, "Talletetaanko muutos", "Varmistus", MB_YESNO) == IDYES) StoreKind(dialog);
  KindPending() = false;
}

// Inserts the chosen field in front of the selected column, or at the beginning when none is
// selected. With columns a, c, f and row 1 selected, adding e gives a, e, c, f.
void AddColumn(Hwnd dialog) {
  ConfirmKind(dialog);
  TransferColumnsData& t = TransferColumns();
  const int code = ChosenField(dialog);
  if (code < 1) {
    MessageBox(dialog, kChooseFirst, kMoreInfo, MB_OK);
    return;
  }
  const int count = t.Count();
  // An insertion is refused before it could reach the last slot, which RemoveColumn keeps as an
  // end mark of -1. The highest index the shift below writes is the old count, at most
  // kTransferColumnSlots - 2.
  if (ListBoxGetCount(GetDlgItem(dialog, kTfColumns)) > 33 || count >= kTransferColumnSlots - 1) return;
  const int at = std::max(SelectedColumn(dialog), 0);
  // Runs from the end downwards so that each column is copied before its slot is overwritten.
  // Codes and kinds are parallel arrays and have to move together.
  for (int k = count; k > at; --k) {
    t.codes[static_cast<size_t>(k)] = t.codes[static_cast<size_t>(k - 1)];
    t.kinds[static_cast<size_t>(k)] = t.kinds[static_cast<size_t>(k - 1)];
  }
  t.codes[static_cast<size_t>(at)] = code;
  // Starting kinds are letters from kKinds: the name gets 'Y' for "Yhteen", the time fields 'g' to
  // 'j' get 'A' for "Asciina" and the rest get the blank kind.
  t.kinds[static_cast<size_t>(at)] = code == 'c' ? 'Y' : (code >= 'g' && code <= 'j') ? 'A' : ' ';
  RefillColumns(dialog, at);
  Changed(dialog);
}

void RemoveColumn(Hwnd dialog) {
  ConfirmKind(dialog);
  TransferColumnsData& t = TransferColumns();
  const int at = SelectedColumn(dialog);
  if (at < 0 || at >= t.Count()) {
    MessageBox(dialog, kChooseFirst, kMoreInfo, MB_OK);
    return;
  }
  // Closes the gap by moving every later slot one step down, the unused ones included, so the end
  // mark moves along with the columns.
  for (int k = at; k + 1 < kTransferColumnSlots; ++k) {
    t.codes[static_cast<size_t>(k)] = t.codes[static_cast<size_t>(k + 1)];
    t.kinds[static_cast<size_t>(k)] = t.kinds[static_cast<size_t>(k + 1)];
  }
  // The last slot still holds a copy of the one before it after the shift, so it is marked as
  // unused.
  t.codes.back() = -1;
  // Keeps the selection at the same row, or on the new last row when the last column went:
  // removing row 2 of three columns selects row 1. Removing the only column gives -1 and thus no
  // selection.
  RefillColumns(dialog, std::min(at, t.Count() - 1));
  Changed(dialog);
}

// Swaps the selected column with its neighbour and lets the selection follow it, so repeated
// clicks carry the same column further. Only the sign of delta counts; a negative one moves
// towards the start.
void MoveColumn(Hwnd dialog, int delta) {
  ConfirmKind(dialog);
  TransferColumnsData& t = TransferColumns();
  const int at = SelectedColumn(dialog);
  const int to = at + (delta < 0 ? -1 : 1);
  // With nothing selected, at is -1 and a forward step would give to = 0, a valid row. That is why
  // at is tested on its own.
  if (at < 0 || to < 0 || to >= t.Count()) return;
  std::swap(t.codes[static_cast<size_t>(at)], t.codes[static_cast<size_t>(to)]);
  std::swap(t.kinds[static_cast<size_t>(at)], t.kinds[static_cast<size_t>(to)]);
  RefillColumns(dialog, to);
  Changed(dialog);
}

// Shows the stored kind of the selected column. An empty entry counts as ' ' just as in StoreKind,
// so the blank kind is found whichever way the combo holds it.
void ShowKind(Hwnd dialog) {
  const int at = SelectedColumn(dialog);
  if (at < 0) return;
  const char kind = TransferColumns().kinds[static_cast<size_t>(at)];
  const Hwnd combo = GetDlgItem(dialog, kTfKindCombo);
  for (int row = 0; row < ComboGetCount(combo); ++row) {
    const std::string entry = ComboGetItemText(combo, row);
    if ((entry.empty() ? ' ' : entry[0]) == kind) {
      ComboSetCurSel(combo, row);
      SetDlgItemText(dialog, kTfKindShown, entry);
    }
  }
}

// The pending kind is settled first so that it gets into what is saved, and ReadControls has to
// come before SaveImportParams for the same reason. The folder is not part of the transfer
// settings and is written separately. Disabling the save button at the end marks the dialog as
// unchanged.
void SaveParams(Hwnd dialog) {
  ConfirmKind(dialog);
  ReadControls(dialog);
  SaveImportParams(IniPath(), "Excel");
  ProfileWriteString("Excel", "Kansio", GetDlgItemText(dialog, kTfFolder), IniPath());
  EnableDlgItem(dialog, kTfSave, false);
}

// Starts the file dialog from the folder and the pattern "*.csv", an empty folder giving the bare
// pattern. The path is a chosen file only when the result is true; after a cancel it may still
// hold the pattern, so callers must not use it.
bool ChooseCsv(Hwnd dialog, bool save, std::string* path) {
  std::string folder = GetDlgItemText(dialog, kTfFolder);
  if (!folder.empty() && folder.back() != '\\' && folder.back() != '/') folder += '/';
  *path = folder + "*.csv";
  return AskFileName(dialog, save ? 1 : 0, "csv", save ? "Minne siirret\xe4\xe4n" : "Mist\xe4 haetaan", *path,
                     "Excel Files|*.csv|") == 1;
}

// Position of the class column, code 'b', among the transfer columns, or -1 when there is none.
// The csv import is given this position.
int ClassColumn() {
  const TransferColumnsData& t = TransferColumns();
  for (int k = 0; k < t.Count(); ++k)
    if (t.codes[static_cast<size_t>(k)] == 'b') return k;
  return -1;
}

// The settings are loaded before the controls are filled from them. The buttons are disabled and
// the pending flag cleared only after the filling, because the filling itself can mark the dialog
// as changed.
void TransferInit(Hwnd dialog) {
  LoadImportParams(IniPath(), "EXCEL");
  FillFieldList(dialog, true);
  AddTokensToCombo(GetDlgItem(dialog, kTfKindCombo), kKinds);
  const Rect preview = GetClientRect(GetDlgItem(dialog, kTfPreviewList));
  Font font;
  font.face = "Courier New";
  // Sizes the font so that about 60 characters fit across the preview, taking a character as twice
  // as high as wide: a width of 600 gives 600 / 60 * 2 = 20. The height does not go below 8.
  font.height = std::max(preview.Width() / 60 * 2, 8);
  SetWindowFont(GetDlgItem(dialog, kTfPreviewList), font);
  FillControls(dialog);
  SetDlgItemText(dialog, kTfFolder, ProfileGetString("Excel", "Kansio", WorkFolder(), IniPath()));
  EnableDlgItem(dialog, kTfSave, false);
  EnableDlgItem(dialog, kTfChange, false);
  KindPending() = false;
  RefillColumns(dialog, -1);
}

// ConfirmKind comes first because storing a kind enables the save button, so the second question
// then covers that change too. Declining the save leaves the settings file alone but does not undo
// column changes already made in TransferColumns().
void TransferLeave(Hwnd dialog) {
  ConfirmKind(dialog);
  if (IsWindowEnabled(GetDlgItem(dialog, kTfSave)) &&
      MessageBox(dialog, "Pysyviksi muutoksiksi", "Varmistus", MB_YESNO) == IDYES)
    SaveParams(dialog);
  EndDialog(dialog, 0);
}

void TransferCommand(Hwnd dialog, int id, int code) {
  switch (id) {
    case kTfAdd: AddColumn(dialog); return;
    case kSacFields:
      if (code == static_cast<int>(LBN_DBLCLK)) AddColumn(dialog);
      return;
    case kTfRemove: RemoveColumn(dialog); return;
    case kTfChange: StoreKind(dialog); return;
    case kTfColumns:
      if (code == static_cast<int>(LBN_SELCHANGE)) ShowKind(dialog);
      return;
    case kTfKindCombo:
      // A choice in the combo only becomes pending; the column keeps its kind until the change
      // button or ConfirmKind stores it.
      if (code == static_cast<int>(CBN_SELCHANGE) && SelectedColumn(dialog) >= 0) {
        KindPending() = true;
        EnableDlgItem(dialog, kTfChange, true);
      }
      return;
    case kTfSave: SaveParams(dialog); return;
    // Edits send several notifications, such as those for focus, so only EN_CHANGE counts as a
    // change. The buttons in the next group need no such test.
    case kTfQuote: case kTfDelimiter: case kTfLines: case kTfSpaces: case kTfFolder:
      if (code == static_cast<int>(EN_CHANGE)) Changed(dialog);
      return;
    case kTfAll: case kTfAddClasses: case kTfMatch: case kTfAddMissing: case kTfAddAll:
    case kTfKeyClassBib: case kTfKeyBib: case kTfKeyLicence: case kTfKeyTag: case kTfKeyFis:
      Changed(dialog);
      return;
    case kTfRead: {
      // Reading the controls first lets a transfer run with the settings as shown, without saving
      // them to the settings file.
      ReadControls(dialog);
      std::string path;
      if (ChooseCsv(dialog, false, &path)) ImportCsvFile(dialog, path, ClassColumn());
      return;
    }
    case kTfPreview: {
      ReadControls(dialog);
      std::string path;
      if (ChooseCsv(dialog, false, &path))
        PreviewTransferFile(dialog, kTfPreviewList, path, 25, static_cast<char>(TransferColumns().delimiter), 60);
      return;
    }
    case kTfWrite: {
      ReadControls(dialog);
      std::string path;
      if (!ChooseCsv(dialog, true, &path)) return;
      // A negative count means that nothing was written and ends in a message; zero or more is the
      // number of rows, shown on the status line.
      const int rows = WriteExportFile(nullptr, path, false);
      if (rows < 0) {
        MessageBox(dialog, path, "Tiedostoa ei ole", MB_OK);
        return;
      }
      // Large enough for the fixed text and the longest int: 17 characters and at most 10 digits
      // for a count that is not negative.
      char text[48];
      snprintf(text, sizeof text, "Tehty rivej\xe4 %d kpl", rows);
      // Rows that carry a team's number or bib: two teams of one number would be read
      // as one team, a team under a clash bib with a negative bib.
      const std::string shared = ExportTeamNumberNotice(nullptr);
      // The rows have been written by now, so the notice is a warning and not a refusal. It goes
      // in front of the row count and turns the status line from green to red.
      if (!shared.empty()) {
        SetStatusTextColoured(shared + "; " + text, 4, 0, Rgb(255, 0, 0));
        return;
      }
      SetStatusTextColoured(text, 4, 0, Rgb(0, 255, 0));
      return;
    }
    case kTfRelayFile: {
      ReadControls(dialog);
      std::string path;
      if (ChooseCsv(dialog, false, &path)) ImportRelayTeamsFile(dialog, path, kTfPreviewList);
      return;
    }
    case kTfArchive:
      DialogBox(dialog, "OMATEXCELIT", ExcelTemplateArchiveDlgProc);
      // The controls and columns are filled again from the shared settings as they stand after the
      // archive dialog. The two buttons are disabled afterwards, since the filling can enable the
      // save button.
      FillControls(dialog);
      RefillColumns(dialog, -1);
      EnableDlgItem(dialog, kTfSave, false);
      EnableDlgItem(dialog, kTfChange, false);
      return;
    case IDOK:
    case IDCANCEL: TransferLeave(dialog); return;
    default: return;
  }
}

DialogTemplate MakeTransferTemplate() {
  DialogTemplate t{"EXCEL_PARAMETRIT", "Siirtotiedoston muoto", 0, 0, 470, 330, {}};
  auto& c = t.controls;
  c.push_back(Label(-1, "K\xe4ytett\xe4viss\xe4 olevat tiedot", 5, 5, 140, 9));
  c.push_back(ListBox(kSacFields, 5, 16, 140, 150, LBS_NOTIFY | WS_VSCROLL | WS_BORDER));
  c.push_back(Button(kTfAdd, "&Lis\xe4\xe4", 150, 30, 45, 14));
  c.push_back(Button(kTfRemove, "&Poista", 150, 48, 45, 14));
  // The arrows report through WM_NOTIFY and not WM_COMMAND, so their handling is in
  // TransferFormatDlgProc.
  c.push_back(UpDown(kTfUpDown, 165, 66, 14, 22, 0));
  c.push_back(Label(-1, "Tiedoston tietojen j\xe4rjestys", 200, 5, 140, 9));
  c.push_back(ListBox(kTfColumns, 200, 16, 140, 150, LBS_NOTIFY | WS_VSCROLL | WS_BORDER));
  c.push_back(Label(kTfKindShown, "", 345, 16, 120, 9));
  c.push_back(ComboBox(kTfKindCombo, 345, 28, 80, 12));
  c.push_back(Button(kTfChange, "&Muuta", 430, 27, 35, 14));
  // Adds a label and its edit as one row. The label sits 2 units lower to line up with the text in
  // the edit and is tall enough for two lines.
  auto field = [&](int id, const char* label, int y, int width) {
    c.push_back(Label(-1, label, 345, y + 2, 80, 18));
    c.push_back(EditBox(id, 430, y, width, 12));
  };
  field(kTfQuote, "Tekstien erotin", 46, 20);
  field(kTfDelimiter, "Kenttien erotin, x09 = TAB", 66, 30);
  field(kTfLines, "Rivien m\xe4\xe4r\xe4", 86, 20);
  field(kTfSpaces, "V\xe4lityhj\xe4t", 106, 20);
  c.push_back(CheckBox(kTfAll, "Kaikki mukaan", 345, 126, 120, 10, BS_AUTOCHECKBOX));
  c.push_back(CheckBox(kTfAddClasses, "Perusta sarjat", 345, 140, 120, 10, BS_AUTOCHECKBOX));
  c.push_back(GroupBox(-1, "Lis\xe4ys", 5, 170, 150, 52));
  // WS_GROUP on the first button of a set separates it from the set before. Without it the adding
  // modes, keys and precisions would act as one group, where checking one button clears the
  // others.
  c.push_back(RadioButton(kTfMatch, "Kohdista avaintiedolla", 10, 181, 140, 10, WS_GROUP));
  c.push_back(RadioButton(kTfAddMissing, "Lis\xe4\xe4 silloin, jos ei ole", 10, 194, 140, 10));
  c.push_back(RadioButton(kTfAddAll, "Lis\xe4\xe4 kaikki", 10, 207, 140, 10));
  c.push_back(GroupBox(-1, "Avaintieto", 160, 170, 150, 78));
  c.push_back(RadioButton(kTfKeyClassBib, "Sarja, l\xe4ht\xf6#", 165, 181, 140, 10, WS_GROUP));
  c.push_back(RadioButton(kTfKeyBib, "L\xe4ht\xf6numero", 165, 194, 140, 10));
  c.push_back(RadioButton(kTfKeyLicence, "Lisenssinro", 165, 207, 140, 10));
  c.push_back(RadioButton(kTfKeyTag, "Tunniste", 165, 220, 140, 10));
  c.push_back(RadioButton(kTfKeyFis, "FIS-koodi", 165, 233, 140, 10));
  c.push_back(GroupBox(-1, "Ajan tarkkuus", 315, 170, 150, 52));
  c.push_back(RadioButton(kTfSeconds, "1/1", 320, 181, 40, 10, WS_GROUP));
  c.push_back(RadioButton(kTfTenths, "1/10", 365, 181, 40, 10));
  c.push_back(RadioButton(kTfHundredths, "1/100", 410, 181, 45, 10));
  c.push_back(Label(-1, "Excel-siirron kansio", 5, 228, 150, 9));
  c.push_back(EditBox(kTfFolder, 5, 238, 150, 12));
  c.push_back(Button(kTfSave, "&Talleta muutokset", 315, 228, 150, 14));
  c.push_back(ListBox(kTfPreviewList, 5, 254, 460, 52, WS_VSCROLL | WS_HSCROLL | WS_BORDER));
  c.push_back(Button(kTfRead, "Lue &csv-tiedosto", 5, 310, 70, 14));
  c.push_back(Button(kTfPreview, "&N\xe4yt\xe4 csv-tiedoston alku", 78, 310, 100, 14));
  c.push_back(Button(kTfWrite, "&Kirjoita csv-tiedosto", 181, 310, 85, 14));
  c.push_back(Button(kTfRelayFile, "DaduzaZuziror Viesticsv", 269, 310, 90, 14));
  c.push_back(Button(kTfArchive, "&K\xe4yt\xe4 arkistoa", 362, 310, 55, 14));
  c.push_back(DefaultButton(IDOK, "&Valmis", 420, 310, 45, 14));
  return t;
}

// ---- MANIPULAATTORI -----------------------------------------------------------------

std::string Trimmed(const char* field, int width) {
  // Built with an explicit width because the fixed-width record fields need not end in a zero
  // byte.
  std::string text(field, static_cast<size_t>(width));
  text.resize(static_cast<size_t>(TrimmedLength(text.data(), width)));
  return text;
}

// Gives the sign of the bound compared with the field, byte by byte. Bytes are unsigned, so 'ä'
// (0xE4) comes after 'z', and the end of the bound counts as a zero byte: "Ab" against "Abc" gives
// -1 at the third byte. Only the first width bytes are compared, and equality ends early at a zero
// byte in both.
int CompareText(std::string_view bound, const char* field, int width) {
  for (int k = 0; k < width; ++k) {
    const unsigned char b = static_cast<size_t>(k) < bound.size() ? static_cast<unsigned char>(bound[static_cast<size_t>(k)]) : 0;
    const unsigned char v = static_cast<unsigned char>(field[k]);
    if (b != v) return b < v ? -1 : 1;
    if (b == 0) return 0;
  }
  return 0;
}

// Takes the difference as long long, so a large one is not cut down to an int with the wrong sign.
int Sign(long long v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

// A snapshot of what identifies the record, copied by value so that StillListed can later compare
// it with the live one.
SearchAndChangeState::Listed ListedAs(int i) {
  const Competitor& c = CompetitorAt(i);
  return {i, c.classIndex, c.bib, c.leg, c.name};
}

// After a change of the record the row stands for, the row stands for it as it is now.
void Relist(int i) {
  // Without this StillListed would take the dialog's own change for a foreign one and refuse the
  // next operation. Only the note changes; the text of the row in the list box stays as the search
  // wrote it.
  for (SearchAndChangeState::Listed& l : SearchAndChange().listed)
    if (l.index == i) l = ListedAs(i);
}

void ShowConditionLabels(Hwnd dialog) {
  const SearchAndChangeState& s = SearchAndChange();
  for (int k = 0; k < 5; ++k) {
    // Chosen codes are above zero and an unused slot holds -1, so f > 0 tells the two apart.
    const int f = s.conditions[static_cast<size_t>(k)];
    SetDlgItemText(dialog, kSacConditionLabel + k, f > 0 ? FieldLabel(f) : "");
  }
  // The or and and buttons use ids two apart, so the pair of row k is kSacOr + 2k and kSacAnd +
  // 2k. Four pairs are enough to join five conditions.
  for (int k = 0; k < 4; ++k)
    CheckRadioButton(dialog, kSacOr + 2 * k, kSacAnd + 2 * k, s.andMarks[static_cast<size_t>(k)] ? kSacAnd + 2 * k : kSacOr + 2 * k);
  SetDlgItemText(dialog, kSacChangeLabel, s.changeField > 0 ? FieldLabel(s.changeField) : "");
  CheckDlgButton(dialog, kSacCopy, s.copyField > 0 ? BST_CHECKED : BST_UNCHECKED);
}

// Builds the conditions from the chosen fields and typed bounds, then fills the list box and the
// notes in step. Reading stops at the first unused slot: with slots 0 and 2 chosen and slot 1
// empty, only slot 0 takes part.
void Search(Hwnd dialog) {
  SearchAndChangeState& s = SearchAndChange();
  std::vector<FieldCondition> conditions;
  for (int k = 0; k < 5 && s.conditions[static_cast<size_t>(k)] > 0; ++k) {
    FieldCondition c;
    c.field = s.conditions[static_cast<size_t>(k)];
    c.lower = GetDlgItemText(dialog, kSacLower + k);
    if (c.lower.empty()) c.lower = " ";
    c.upper = GetDlgItemText(dialog, kSacUpper + k);
    // An empty upper bound becomes the lower one, so a single typed value searches for just that
    // value. The bound used is written back to the edit, where the user can see it.
    if (c.upper.empty() || c.upper.compare(c.lower) < 0) c.upper = c.lower;
    SetDlgItemText(dialog, kSacUpper + k, c.upper);
    // The choice is also kept in the shared state, from which ShowConditionLabels restores the
    // buttons. The fifth condition has no buttons and keeps its default.
    if (k < 4) c.andNext = s.andMarks[static_cast<size_t>(k)] = IsDlgButtonChecked(dialog, kSacAnd + 2 * k) == BST_CHECKED;
    conditions.push_back(c);
  }
  const Hwnd list = GetDlgItem(dialog, kSacList);
  ListBoxResetContent(list);
  const std::vector<int> found = ListMatchingCompetitors(conditions);
  // The notes are made anew in the order of the list box, and Targets relies on row r of the box
  // being listed[r]. The two must be filled together, and the list box must not sort its rows.
  s.listed.clear();
  for (int i : found) {
    ListLine line;
    FormatFreeRow(&line, i, CompetitorAt(i).bib);
    ListBoxSetItemData(list, ListBoxAddString(list, line.Text()), i);
    s.listed.push_back(ListedAs(i));
  }
  SetDlgItemInt(dialog, kSacCount, static_cast<int>(found.size()));
}

// Still the record it was listed as (the name as the change left it is noted again).
bool StillListed(const SearchAndChangeState::Listed& l) {
  // The index is checked against the current count before it is used, since records may have been
  // deleted after the search. The identity then shows whether another record has moved into that
  // place.
  if (l.index < 0 || l.index >= Event().CompetitorCount()) return false;
  const Competitor& c = CompetitorAt(l.index);
  return c.classIndex == l.classIndex && c.bib == l.bib && c.leg == l.leg && c.name == l.name;
}

// The chosen lines, or after the question all of them, last first.
std::vector<int> Targets(Hwnd dialog, const char* question) {
  const Hwnd list = GetDlgItem(dialog, kSacList);
  std::vector<int> rows = ListBoxGetSelItems(list);
  if (rows.empty()) {
    // Nothing happens for an empty list or any answer but yes. No is the default button, so a
    // stray Enter does not reach the whole list.
    if (ListBoxGetCount(list) < 1 || MessageBox(dialog, question, kMoreInfo, MB_YESNO | MB_DEFBUTTON2) != IDYES) return {};
    for (int r = 0; r < ListBoxGetCount(list); ++r) rows.push_back(r);
  }
  const std::vector<SearchAndChangeState::Listed>& listed = SearchAndChange().listed;
  std::vector<int> competitors;
  // A search lists records in rising index order, so going backwards gives the highest index
  // first. A delete that moves later records down then leaves the remaining targets where they
  // were.
  for (auto r = rows.rbegin(); r != rows.rend(); ++r) {
    const size_t row = static_cast<size_t>(*r);
    // Every row is checked before any index is returned, so a stale row stops the operation before
    // its first write.
    if (row >= listed.size() || !StillListed(listed[row])) {
      // A record of the list is gone or moved: the list is made again and nothing is written.
      Search(dialog);
      MessageBox(dialog, "Listan kilpailijoita on poistettu tai muutettu. Lista haettiin uudelleen, valitse uudelleen.",
                 kMoreInfo, MB_OK | MB_ICONEXCLAMATION);
      return {};
    }
    competitors.push_back(listed[row].index);
  }
  return competitors;
}

// Another record with the class, bib and leg of record `i`; -1 when there is none.
int IdentityHolder(int i) {
  const Competitor& c = CompetitorAt(i);
  // Records without a class or a positive bib have no identity to clash with, so any number of
  // them may exist side by side.
  if (c.classIndex < 1 || c.bib <= 0) return -1;
  for (int j = 0; j < Event().CompetitorCount(); ++j) {
    const Competitor& other = CompetitorAt(j);
    if (j != i && other.classIndex == c.classIndex && other.bib == c.bib && other.leg == c.leg) return j;
  }
  return -1;
}

void TellIdentityTaken(Hwnd dialog, int holder, const Competitor& refused) {
  const Competitor& h = CompetitorAt(holder);
  char text[240];
  // Class code and names are fixed-width fields, hence the trimming to 6 and 32 bytes. The
  // temporary strings live until the call ends, so their c_str() pointers hold for snprintf.
  snprintf(text, sizeof text, "Numero %d on jo sarjassa %s: %s\nKilpailijaa %s ei muutettu.", h.bib,
           Trimmed(ClassAt(h.classIndex).code.data(), 6).c_str(), Trimmed(h.name.data(), 32).c_str(),
           Trimmed(refused.name.data(), 32).c_str());
  MessageBox(dialog, text, "Sama numero samassa sarjassa", MB_OK | MB_ICONEXCLAMATION);
}

// Writes one value, or each record's own value of another field, into the chosen field of the
// targets. Records are handled one at a time, so when the loop stops at a failure those already
// changed stay changed.
void SetValues(Hwnd dialog) {
  const SearchAndChangeState& s = SearchAndChange();
  const bool copying = IsDlgButtonChecked(dialog, kSacCopy) == BST_CHECKED;
  // Copying needs a field to copy into, as setting does.
  if (s.changeField < 1 || (copying && s.copyField < 1)) {
    MessageBox(dialog, kChooseFirst, kMoreInfo, MB_OK);
    return;
  }
  const bool add = IsDlgButtonChecked(dialog, kSacAdd) == BST_CHECKED;
  std::string value = GetDlgItemText(dialog, kSacValue);
  if (value.empty()) value = " ";
  // The field's own consequences follow, as from the competitor sheet: a result from its
  // times, a comment and the class counts with its bib and class.
  const bool timeField =
      s.changeField == kFieldStartTime || s.changeField == kFieldFinishTime || s.changeField == 'j';  // 'j' the penalty
  bool moved = false;
  for (int i : Targets(dialog, "Ei erikseen valittuja, muutetaanko kaikki listallaolijat ?")) {
    // Has to be a copy: SetFieldFromText changes the record in place, and the old values are
    // needed for the comparisons, for moving the comments and for putting the record back.
    const Competitor before = CompetitorAt(i);
    const TimePrecision precision = ListPrecision(before.classIndex);
    std::string text = value;
    if (copying) {
      char out[kFieldTextSize];
      const int n = FormatFieldValue(s.copyField, out, before, before.classIndex, precision, 0, false);
      text = Trimmed(out, n);
      // A blank source leaves the target field as it is, and the loop goes on with the next
      // record.
      if (text.empty()) continue;
    }
    if (SetFieldFromText(i, s.changeField, text, precision, add) < 0) break;
    const Competitor& now = CompetitorAt(i);
    // The clash is looked for after the write, when the record holds its final class, bib and leg.
    // It is searched only when one of these changed, so a duplicate from before does not block
    // changes to other fields.
    const bool otherIdentity = now.classIndex != before.classIndex || now.bib != before.bib || now.leg != before.leg;
    if (const int holder = otherIdentity ? IdentityHolder(i) : -1; holder >= 0) {
      // Two records of one class, bib and leg: neither a typed finish nor another
      // workstation could tell them apart. The record stays as it was.
      CompetitorAt(i) = before;
      TellIdentityTaken(dialog, holder, before);
      break;
    }
    if (now.classIndex != before.classIndex || now.bib != before.bib) {
      // Takes the new class and the record together with the old class and bib, which only the
      // copy still has.
      MoveCommentSection(now.classIndex, i, before.classIndex, before.bib);
      moved = true;
    }
    if (timeField) RecomputeCompetitor(i);
    Relist(i);
  }
  // Runs once after the loop, also when the loop broke off, because records handled before that
  // may have moved.
  if (moved) Sarjatarkistus();
}

// A negative result from the sheet ends the round for the remaining records as well. Each edited
// record is noted again, so that the list stays usable for the next operation.
void EditListed(Hwnd dialog) {
  for (int i : Targets(dialog, "Ei erikseen valittuja, korjataanko kaikkia listallaolijoita ?")) {
    if (EditCompetitor(dialog, i) < 0) break;
    Relist(i);
  }
}

void DeleteListed(Hwnd dialog) {
  // Depends on Targets giving the highest index first. The confirmation texts come in UTF-8 and
  // are converted to the one-byte characters of these dialogs. A negative result stops the
  // deleting.
  for (int i : Targets(dialog, "Ei valittuja, poistetaanko kaikki listallaolijat ?"))
    if (DeleteCompetitor(i, false, [&](const OperatorMessage& m) {
          return MessageBox(dialog, Utf8ToAnsi(m.text), Utf8ToAnsi(m.caption), MB_YESNO | MB_DEFBUTTON2) == IDYES;
        }) < 0)
      break;
  // The deletes moved the later records: the list shows what exists now.
  Search(dialog);
}

// The fields and or/and choices come back from the shared state of an earlier opening, while the
// bounds and the list start empty. Old notes may remain, but Targets goes by the rows of the list
// box and so does not reach them until a new search.
void SacInit(Hwnd dialog) {
  FillFieldList(dialog, false);
  Font font;
  font.face = "Courier New";
  SetWindowFont(GetDlgItem(dialog, kSacList), font);
  ShowConditionLabels(dialog);
  CheckDlgButton(dialog, kSacAdd, BST_UNCHECKED);
}

void SacCommand(Hwnd dialog, int id, int code) {
  SearchAndChangeState& s = SearchAndChange();
  // The five condition buttons have consecutive ids, so the distance from the first one is the
  // number of the slot.
  if (id >= kSacConditionButton && id < kSacConditionButton + 5) {
    const int field = ChosenField(dialog);
    if (field < 1) {
      MessageBox(dialog, kChooseFirst, kMoreInfo, MB_OK);
      return;
    }
    const int k = id - kSacConditionButton;
    // Choosing 'X' frees the slot and clears its bounds. Slots after a freed one stop taking part
    // in the search until it is filled again.
    s.conditions[static_cast<size_t>(k)] = field == kFieldNotInUse ? -1 : field;
    if (field == kFieldNotInUse) {
      SetDlgItemText(dialog, kSacLower + k, "");
      SetDlgItemText(dialog, kSacUpper + k, "");
    }
    ShowConditionLabels(dialog);
    return;
  }
  switch (id) {
    case kSacChangeField:
    case kSacCopyField: {
      const int field = ChosenField(dialog);
      if (field < 1) {
        MessageBox(dialog, kChooseFirst, kMoreInfo, MB_OK);
        return;
      }
      if (id == kSacChangeField) {
        s.changeField = field == kFieldNotInUse ? -1 : field;
      } else {
        s.copyField = field == kFieldNotInUse ? -1 : field;
        // One label serves both choices: it shows the field to copy from after this, and the field
        // to change once ShowConditionLabels runs. Picking a field to copy also checks the copy
        // box, and 'X' clears it.
        SetDlgItemText(dialog, kSacChangeLabel, s.copyField > 0 ? FieldLabel(s.copyField) : "");
        CheckDlgButton(dialog, kSacCopy, s.copyField > 0 ? BST_CHECKED : BST_UNCHECKED);
        return;
      }
      ShowConditionLabels(dialog);
      return;
    }
    case kSacCopy:
      SetDlgItemText(dialog, kSacChangeLabel,
                     s.copyField > 0 ? FieldLabel(s.copyField) : "Kopioitavaa tietoa ei ole valittuna");
      return;
    case kSacSearch: Search(dialog); return;
    case kSacSet: SetValues(dialog); return;
    case kSacEdit: EditListed(dialog); return;
    case kSacDelete: DeleteListed(dialog); return;
    case kSacLayout: ShowRowParamsDialog(dialog); return;
    case kSacDone:
    case IDCANCEL: EndDialog(dialog, 0); return;
    default: (void)code; return;
  }
}

DialogTemplate MakeSearchTemplate() {
  DialogTemplate t{"MANIPULAATTORI", "Kilpailijatietojen haku ja muutos", 0, 0, 470, 340, {}};
  auto& c = t.controls;
  c.push_back(ListBox(kSacFields, 5, 5, 130, 150, LBS_NOTIFY | WS_VSCROLL | WS_BORDER));
  for (int k = 0; k < 5; ++k) {
    // The condition rows are 28 units apart, at 5, 33, 61, 89 and 117, which leaves room for the
    // or/and buttons below each of the first four.
    const int y = 5 + k * 28;
    c.push_back(Button(kSacConditionButton + k, "Valittu tieto t\xe4h\xe4n", 140, y, 80, 12));
    c.push_back(Label(kSacConditionLabel + k, "", 224, y + 2, 100, 9));
    c.push_back(EditBox(kSacLower + k, 328, y, 65, 12));
    c.push_back(EditBox(kSacUpper + k, 398, y, 65, 12));
    if (k < 4) {
      // WS_GROUP on each or button makes every pair a group of its own, so that a choice in one
      // row does not clear another row's.
      c.push_back(RadioButton(kSacOr + 2 * k, "Tai", 328, y + 14, 30, 10, WS_GROUP));
      c.push_back(RadioButton(kSacAnd + 2 * k, "Ja", 362, y + 14, 30, 10));
    }
  }
  c.push_back(Button(kSacSearch, "&Hae alaosan listaan ehdot t\xe4ytt\xe4v\xe4t kilpailijat muuttamista tai poistamista varten",
                     5, 160, 380, 14));
  c.push_back(EditBox(kSacCount, 390, 160, 30, 12, ES_READONLY));
  c.push_back(Label(-1, "Urheilijaa", 424, 162, 40, 9));
  // LBS_EXTENDEDSEL allows several rows to be selected, which Targets reads. LBS_SORT must stay
  // out, as sorting would break the match between rows and notes.
  c.push_back(ListBox(kSacList, 5, 178, 460, 96, LBS_NOTIFY | LBS_EXTENDEDSEL | WS_VSCROLL | WS_HSCROLL | WS_BORDER));
  c.push_back(Button(kSacChangeField, "Muutettava tieto", 5, 280, 70, 14));
  c.push_back(Label(kSacChangeLabel, "", 80, 283, 100, 9));
  c.push_back(EditBox(kSacValue, 185, 280, 100, 12));
  c.push_back(Button(kSacCopyField, "Ota kopiotava tieto", 290, 280, 80, 14));
  c.push_back(CheckBox(kSacCopy, "Kopiointi", 375, 282, 45, 10, BS_AUTOCHECKBOX));
  c.push_back(CheckBox(kSacAdd, "Luku/aika lis\xe4t\xe4\xe4n", 5, 300, 90, 10, BS_AUTOCHECKBOX));
  c.push_back(Button(kSacSet, "&Aseta tieto annetuksi", 100, 298, 90, 14));
  c.push_back(Button(kSacEdit, "Korjaa listan urheilijoita", 195, 298, 100, 14));
  c.push_back(Button(kSacDelete, "Poista alalistan urheilijat", 300, 298, 100, 14));
  c.push_back(Button(kSacLayout, "&M\xe4\xe4rit\xe4 alaosassa n\xe4kyv\xe4 listamalli", 5, 318, 150, 14));
  c.push_back(DefaultButton(kSacDone, "&Valmis", 405, 318, 60, 14));
  return t;
}

}  // namespace

LResult TransferFormatDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_INITDIALOG: TransferInit(dialog); return 1;
    case WM_COMMAND: TransferCommand(dialog, Command16(wParam), Code16(wParam)); return 1;
    case WM_NOTIFY: {
      const NmHdr* h = NotifyHeader(lParam);
      // lParam may be read as NmUpDown only after the id and code have shown that the notice comes
      // from the arrows.
      if (h && h->idFrom == kTfUpDown && h->code == UDN_DELTAPOS)
        MoveColumn(dialog, reinterpret_cast<const NmUpDown*>(lParam)->delta);
      return 0;
    }
    case WM_CLOSE: TransferLeave(dialog); return 1;
    default: return 0;
  }
}

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const DialogTemplate& TransferFormatTemplate() {
  static const DialogTemplate t = MakeTransferTemplate();
  return t;
}

int ShowExcelParamsDialog(Hwnd owner) {
  return static_cast<int>(DialogBox(owner, TransferFormatTemplate(), TransferFormatDlgProc));
}

// One state for the program, outliving the dialog window, so a search can be set up in steps and
// taken up again later.
SearchAndChangeState& SearchAndChange() {
  static SearchAndChangeState state;
  return state;
}

// Gives the sign of the bound minus the record's value, so a value lies in a range when the lower
// bound gives 0 or less and the upper 0 or more. For bib 25 the bounds "20" and "30" give -1 and
// 1. A field not handled here gives 0 and so fits any range.
int MatchFieldCondition(int field, std::string_view bound, const Competitor& c, TimePrecision precision) {
  // Text without a leading number becomes 0, so a blank bound on a numeric field searches for
  // zero.
  const long long number = atoll(std::string(bound).c_str());
  auto numeric = [&](long long value) { return Sign(number - value); };
  auto time = [&](TimeValue value) { return Sign(static_cast<long long>(ParseTime(bound, precision)) - value); };
  switch (field) {
    case 2: return numeric(c.firControl);
    case 3: return numeric(c.firEstimate1);
    case 4: return numeric(c.firEstimate2);
    case 5: return numeric(c.firShooting);
    case 6: return numeric(c.secControl);
    case 7: return numeric(c.secEstimate1);
    case 8: return numeric(c.secEstimate2);
    case 9: return numeric(c.secShooting);
    case 14: return numeric(c.yearOfBirth);
    case 17: return numeric(c.timePoints);
    case 18: return numeric(c.firEstPoints);
    case 19: return numeric(c.secEstPoints);
    case 'a': return numeric(c.bib);
    case 'd': return numeric(c.leg);
    case 'k': return numeric(TeamNumber(c));
    // The group is counted from 0 internally and from 1 in what the user types, so 1 is added
    // before comparing; the start track below works the same way.
    case 'l': return numeric(DrawGroup(c) + 1);
    case 'n': return numeric(c.rank);
    case 'r': return numeric(c.rounds);
    case 'u': return numeric(StartTrack(c) + 1);
    case 12: {
      // One byte longer than the field and zeroed, so atoll finds an end even when all 10
      // characters are used.
      char code[11] = {};
      memcpy(code, c.fisCode.data(), 10);
      return numeric(atoll(code));
    }
    case 15: return Sign(static_cast<long long>(bound.empty() ? 0 : static_cast<unsigned char>(bound[0])) -
                         static_cast<unsigned char>(c.gender));
    case 13:
    case 'o': {
      // The bound is a view that need not end in a zero byte, and ParseDecimal is handed a
      // writable pointer, so it works on a copy.
      std::string copy(bound);
      const double b = ParseDecimal(copy.data());
      const double v = field == 13 ? c.racePoints : c.points;
      return b < v ? -1 : b > v ? 1 : 0;
    }
    case 1: return CompareText(bound, c.nation.data(), 6);
    case 16:
    case 'q': {
      char text[17] = {};
      UnpackTagDigits(8, text, (field == 16 ? c.tag2 : c.tag).data());
      return CompareText(bound, text, 8);
    }
    case 'b': return CompareText(bound, ClassAt(c.classIndex).code.data(), 6);
    case 'e': return CompareText(bound, c.licence.data(), 8);
    case 'f': return CompareText(bound, c.club.data(), 36);
    case 'c':
      // A bound beginning with '*' compares from the second word of the name.
      if (!bound.empty() && bound[0] == '*') {
        const char* blank = static_cast<const char*>(memchr(c.name.data(), ' ', 32));
        // For "Smith Anna" the blank is at 5, so the comparison starts at 6 and covers the
        // remaining 26 bytes; "*Anna" then finds the name.
        const int from = blank ? static_cast<int>(blank - c.name.data()) + 1 : 32;
        return CompareText(bound.substr(1), c.name.data() + from, 32 - from);
      }
      return CompareText(bound, c.name.data(), 32);
    // A record with the thousandths flag holds its clock times ten times finer, so they are
    // divided by 10 before being compared with the parsed bound: 123456 becomes 12345.
    case 'g': return time((c.flags & kFlagThousandths) ? c.startTime / 10 : c.startTime);
    case 'h': return time((c.flags & kFlagThousandths) ? c.finishTime / 10 : c.finishTime);
    case 'i': return time(c.totalTime);
    case 'j': return time(c.penalty);
    case 'p': {
      // Both times are brought to the same unit before subtracting. A finish that is not after the
      // start, as when no finish is recorded, counts as 0 instead of a negative time.
      const TimeValue start = (c.flags & kFlagThousandths) ? c.startTime / 10 : c.startTime;
      const TimeValue finish = (c.flags & kFlagThousandths) ? c.finishTime / 10 : c.finishTime;
      return time(finish > start ? finish - start : 0);
    }
    default: return 0;
  }
}

// Conditions joined by "and" form groups, and a record is accepted when any group holds in full.
// "A and B or C" therefore means (A and B) or C. Without conditions the result is empty rather
// than everyone, so an unfilled search cannot offer all records for deletion.
std::vector<int> ListMatchingCompetitors(std::span<const FieldCondition> conditions) {
  std::vector<int> found;
  if (conditions.empty()) return found;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    const TimePrecision precision = ListPrecision(c.classIndex);
    bool accepted = false, group = true;
    for (size_t k = 0; k < conditions.size(); ++k) {
      const FieldCondition& f = conditions[k];
      // Once one condition of a group has failed, the rest of the group is skipped without being
      // evaluated.
      if (group) {
        group = MatchFieldCondition(f.field, f.lower, c, precision) <= 0 &&
                MatchFieldCondition(f.field, f.upper, c, precision) >= 0;
      }
      // The last condition closes its group whatever its own mark says. Without that a final group
      // marked "and" would not be counted.
      const bool groupEnds = !f.andNext || k + 1 == conditions.size();
      if (groupEnds) {
        if (group) {
          accepted = true;
          break;
        }
        // A failed group does not decide the record; the next group starts afresh.
        group = true;
      }
    }
    if (accepted) found.push_back(i);
  }
  return found;
}

LResult SearchAndChangeDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  (void)lParam;
  switch (message) {
    case WM_INITDIALOG: SacInit(dialog); return 1;
    case WM_COMMAND: SacCommand(dialog, Command16(wParam), Code16(wParam)); return 1;
    case WM_CLOSE: EndDialog(dialog, 0); return 1;
    default: return 0;
  }
}

const DialogTemplate& SearchAndChangeTemplate() {
  static const DialogTemplate t = MakeSearchTemplate();
  return t;
}

int ShowManipulatorDialog(Hwnd owner) {
  return static_cast<int>(DialogBox(owner, SearchAndChangeTemplate(), SearchAndChangeDlgProc));
}

}  // namespace tikora
