/*
 * Lets the operator register competitors from clipboard rows, as a layer over the ordinary
 * registration desk. ReadClipboardLines turns the text into list rows; picking one makes
 * SuggestClass cut it into columns and write them into the desk's own fields. Column numbers and
 * separators live in one shared ClipboardLayout, which is loaded from the ini file once, refreshed
 * from the dialog's boxes when a row is picked, and written back on request. Messages not settled
 * here go on to RegistrationDlgProc, which must also see WM_INITDIALOG before this layer adds its
 * own contents.
 */
#include "registration/clipboard_registration.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "services/class_selection.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "registration/dialog_templates.h"
#include "registration/licence_db.h"
#include "registration/licence_registration.h"
#include "registration/registration_ids.h"
#include "results/club_names.h"
#include "results/transfer_params.h"

namespace tikora {

using namespace platform;
using namespace registration_ids;

namespace {

constexpr int kStatic = -1;
constexpr int kShift = 30;       // the desk's left column moves down for the layout rows
// Applies both when a row is read from the clipboard and when it is copied for cutting; the rest
// of a longer row is dropped.
constexpr size_t kRowLimit = 260;
constexpr const char* kSection = "CLIPBOARD";

std::string Ini() { return WorkFilePath("Tikora.ini"); }

// The typed separator set: "\t" is TAB, '\' and any other character are dropped, ';' too.
std::string SeparatorSet(std::string_view typed) {
  // The typed text \t, .:<> gives the seven characters TAB, comma, blank, dot, colon, < and >.
  std::string set;
  for (size_t k = 0; k < typed.size(); ++k) {
    if (typed[k] == '\\') {
      if (k + 1 < typed.size() && typed[k + 1] == 't') set += '\t';
      // Steps over the character after the backslash, whether or not it was a t.
      ++k;
      continue;
    }
    // Column cuts at ';' whatever is typed, so the set does not need it.
    if (typed[k] != ';') set += typed[k];
  }
  return set;
}

// Field n (from 1) of a collapsed row: the text after the (n - 1)th ';', a leading quote
// skipped, up to the next ';'.
std::string Column(const std::string& row, int n) {
  // Column number 0 stands for a field the rows do not have, and gives an empty text. In the row
  // 12;" AB ;1990 column 2 gives AB, and column 4, past the end, gives an empty text as well.
  if (n < 1) return {};
  size_t at = 0;
  for (int k = 1; k < n; ++k) {
    at = row.find(';', at);
    if (at == std::string::npos) return {};
    ++at;
  }
  if (at < row.size() && row[at] == '"') ++at;
  const size_t end = row.find(';', at);
  std::string field = row.substr(at, end == std::string::npos ? std::string::npos : end - at);
  const size_t first = field.find_first_not_of(' ');
  field = first == std::string::npos ? std::string() : field.substr(first);
  // For an empty field the search gives npos, and npos + 1 wraps to 0, so the erase does nothing.
  field.erase(field.find_last_not_of(' ') + 1);
  return field;
}

void ShowLayout(Hwnd dialog) {
  const ClipboardLayout& l = ClipboardColumns();
  const std::pair<int, int> columns[] = {{kPasteLicenceColumn, l.licence}, {kPasteNameColumn, l.name},
                                         {kPasteYearColumn, l.year},       {kPasteClassColumn, l.cls},
                                         {kPasteClubColumn, l.club},       {kPasteFisColumn, l.fis},
                                         {kPasteRunLength, l.runLength}};
  for (const auto& [id, value] : columns) SetDlgItemInt(dialog, id, value);
  SetDlgItemText(dialog, kPasteSeparators, l.separators);
}

// The boxes hold the operator's latest values, so they are copied into the shared layout before it
// is used or stored.
void ReadLayout(Hwnd dialog) {
  ClipboardLayout& l = ClipboardColumns();
  l.licence = GetDlgItemInt(dialog, kPasteLicenceColumn);
  l.name = GetDlgItemInt(dialog, kPasteNameColumn);
  l.year = GetDlgItemInt(dialog, kPasteYearColumn);
  l.cls = GetDlgItemInt(dialog, kPasteClassColumn);
  l.club = GetDlgItemInt(dialog, kPasteClubColumn);
  l.fis = GetDlgItemInt(dialog, kPasteFisColumn);
  l.runLength = GetDlgItemInt(dialog, kPasteRunLength);
  l.separators = GetDlgItemText(dialog, kPasteSeparators);
}

void LoadLayout() {
  ClipboardLayout& l = ClipboardColumns();
  // One read for the program's life: column numbers taken over from the dialog stay in force when
  // it is opened again, even if they were never written to the ini file.
  if (l.read) return;
  const std::string ini = Ini();
  l.licence = ProfileGetInt(kSection, "LISENSSI", 1, ini);
  l.name = ProfileGetInt(kSection, "NIMI", 2, ini);
  l.year = ProfileGetInt(kSection, "SVUOSI", 3, ini);
  l.cls = ProfileGetInt(kSection, "SARJA", 4, ini);
  l.club = ProfileGetInt(kSection, "SEURA", 5, ini);
  l.fis = ProfileGetInt(kSection, "FISKOODI", 0, ini);
  // The default holds a backslash and a t as two characters, the form the operator types;
  // SeparatorSet turns them into a TAB when a row is cut.
  l.separators = ProfileGetString(kSection, "Erottimet", "\\t, .:<>", ini);
  l.runLength = TransferColumns().spaces;
  l.read = true;
}

void StoreLayout(Hwnd dialog) {
  ReadLayout(dialog);
  const ClipboardLayout& l = ClipboardColumns();
  const std::string ini = Ini();
  // The run length is kept under "Excel", apart from the other layout values, because LoadLayout
  // takes it from the import parameters.
  ProfileWriteString("Excel", "spaces", std::to_string(l.runLength), ini);
  const std::pair<const char*, int> keys[] = {{"LISENSSI", l.licence}, {"NIMI", l.name}, {"SVUOSI", l.year},
                                              {"SARJA", l.cls},        {"SEURA", l.club}, {"FISKOODI", l.fis}};
  for (const auto& [key, value] : keys) ProfileWriteString(kSection, key, std::to_string(value), ini);
  ProfileWriteString(kSection, "Erottimet", l.separators, ini);
}

void ChooseRow(Hwnd dialog) {
  Hwnd list = GetDlgItem(dialog, kResultList);
  const int row = ListBoxGetCurSel(list);
  if (row < 0) return;
  const LParam data = ListBoxGetItemData(list, row);
  if (data < 0) {
    // A registered competitor from the name search: the desk shows it.
    SendMessage(dialog, WM_COMMAND, MakeWParam(kResultList, LBN_SELCHANGE), 0);
    return;
  }
  // Read again for each picked row, so a corrected column number takes effect by picking the row
  // once more.
  ReadLayout(dialog);
  SuggestClass(ListBoxGetText(list, row), dialog, ClipboardColumns().runLength,
               SeparatorSet(ClipboardColumns().separators));
}

// A pasted athlete missing from the database keeps the pasted name: the operator is told
// instead of the name field being overwritten.
bool LookUpRefused(Hwnd dialog) {
  const long number = std::strtol(GetDlgItemText(dialog, kLicenceEdit).substr(0, 8).c_str(), nullptr, 10);
  // Without a number there is nothing to refuse, and the desk's own look-up handles the button.
  if (number < 1) return false;
  LicenceRecord r;
  // A result of 0 lets the look-up go on to the desk. Anything else means the athlete was not
  // found, and the true returned below keeps the message from the desk.
  if (FindLicenceRecord(static_cast<uint32_t>(number), &r) == 0) return false;
  MessageBox(dialog, "Kilpailijaa ei lisenssikannassa", "Varmista", MB_OK | MB_ICONINFORMATION);
  return true;
}

// Pasted clubs come in any case: the trim puts the club in shape with the name.
void TrimClub(int index) {
  // The index comes from the desk's state and may name no competitor, so it is checked before the
  // record is touched.
  if (index < 0 || index >= Event().CompetitorCount()) return;
  Competitor& c = CompetitorAt(index);
  CapitalizeName(c.club.data(), static_cast<int>(c.club.size()));
  FixClubAbbreviations(c.club.data(), static_cast<int>(c.club.size()));
}

void Init(Hwnd dialog) {
  // LoadLayout takes the run length from TransferColumns(), so the import parameters are read
  // first.
  LoadImportParams(Ini(), "Excel");
  LoadLayout();
  ShowLayout(dialog);
  EditSetLimit(GetDlgItem(dialog, kPasteSeparators), 11);
  ListBoxResetContent(GetDlgItem(dialog, kResultList));
  ReadClipboardLines(dialog, kResultList);
}

}  // namespace

ClipboardLayout& ClipboardColumns() {
  static ClipboardLayout layout;
  return layout;
}

int ReadClipboardLines(Hwnd window, int listId) {
  const std::string text = GetClipboardText();
  Hwnd list = GetDlgItem(window, listId);
  size_t at = 0;
  while (at < text.size()) {
    // Either character ends a line, so a CR LF pair leaves an empty piece between the two, which
    // the length test below drops.
    size_t end = text.find_first_of("\r\n", at);
    if (end == std::string::npos) end = text.size();
    std::string line;
    // The skip over leading blanks takes TABs too, so columns count from the first cell that has
    // content.
    size_t k = at;
    while (k < end && static_cast<unsigned char>(text[k]) >= 1 && static_cast<unsigned char>(text[k]) <= 32) ++k;
    for (; k < end && line.size() < kRowLimit; ++k) {
      const char ch = text[k];
      // Quotes go, and TAB, comma and colon become ';' whatever separators the operator has set:
      // 7,"A B":N is listed as 7;A B;N.
      if (ch == '"') continue;
      line += (ch == '\t' || ch == ',' || ch == ':') ? ';' : ch;
    }
    // Rows of three characters or fewer are not listed.
    if (line.size() > 3) {
      const int item = ListBoxInsertString(list, -1, line);
      // Item data of 0 marks a pasted row; the dialog procedure leaves rows with negative data to
      // the desk.
      ListBoxSetItemData(list, item, 0);
    }
    at = end + 1;
  }
  return 20;
}

int SuggestClass(std::string_view rowText, Hwnd window, int runLength, std::string_view separators) {
  const ClipboardLayout& l = ClipboardColumns();
  // The separators are collapsed in place, so the work is done on a terminated copy of the row.
  std::vector<char> buffer(rowText.begin(), rowText.begin() + std::min(rowText.size(), kRowLimit));
  buffer.push_back(0);
  const std::string set(separators);
  const int length = CollapseSeparatorRuns(buffer.data(), std::max(runLength, 1), ';', set.c_str());
  const std::string row(buffer.data(), static_cast<size_t>(std::max(length, 0)));

  // Here and below, a field whose column number is 0 leaves its box as it was.
  if (l.licence > 0) {
    const long licence = std::strtol(Column(row, l.licence).c_str(), nullptr, 10);
    // Zeroed, so a row without a usable licence number clears the box instead of leaving the
    // previous athlete's number there.
    char text[9] = {};
    if (licence > 0) FormatLicenceNumber(text, "", static_cast<int32_t>(licence), true);
    std::string shown(text);
    // A text of nothing but blanks is erased whole, since the search then finds no position to
    // stop at.
    shown.erase(0, shown.find_first_not_of(' ') == std::string::npos ? shown.size() : shown.find_first_not_of(' '));
    SetDlgItemText(window, kLicenceEdit, shown);
  }
  const std::string name = Column(row, l.name).substr(0, 32);
  const std::string year = Column(row, l.year);
  const std::string code = Column(row, l.cls).substr(0, 6);
  const std::string club = Column(row, l.club).substr(0, 36);
  const std::string fis = Column(row, l.fis).substr(0, 11);
  // A missing code gives -1 and raises no message. For a given code, a result below 1 counts as
  // not found, because class 0 is the competition header.
  int cls = code.empty() ? -1 : FindClassByCode(code);
  if (!code.empty() && cls < 1) {
    if (TransferColumns().addMissingClass) {
      cls = CreateClass(1, code, 0);
      if (cls >= 1) {
        MessageBox(window, code, "Uusi sarja on lis\xe4tty", MB_OK | MB_ICONINFORMATION);
        // The list is filled again so that the new class is in it when it is selected below.
        FillClassCombo(GetDlgItem(window, kClassCombo), cls, kNoHeader | kNoAuxiliary | kNoRelay | kNoTeamResult);
      }
    } else {
      MessageBox(window, "Ehdotettua sarjaa ei ole", "Virhe", MB_OK | MB_ICONEXCLAMATION);
    }
  }
  if (cls >= 1) {
    SelectClassInCombo(GetDlgItem(window, kClassCombo), cls);
    // The desk proposes the class's next bib when its class changes.
    SendMessage(window, WM_COMMAND, MakeWParam(kClassCombo, CBN_SELCHANGE), 0);
  }
  // These boxes are written after the class message has been sent, so nothing the desk does on a
  // class change can replace the pasted values.
  if (l.fis > 0) SetDlgItemText(window, kFisEdit, fis);
  if (l.name > 0) SetDlgItemText(window, kNameEdit, name);
  if (l.club > 0) SetDlgItemText(window, kClubEdit, club);
  if (l.year > 0) SetDlgItemInt(window, kYearEdit, std::atoi(year.c_str()));
  // The sex is taken from the first letter of the class code: N or D selects female, as in D21.
  // Any other letter, or no code at all, selects male.
  const char sex = code.empty() ? 0 : code[0];
  CheckRadioButton(window, kFemaleRadio, kMaleRadio, sex == 'N' || sex == 'D' ? kFemaleRadio : kMaleRadio);
  return std::max(cls, 0);
}

const DialogTemplate& ClipboardRegistrationTemplate() {
  // Built on the first call and kept; the desk's template is copied, so the desk itself keeps its
  // own layout.
  static const DialogTemplate t = [] {
    DialogTemplate d = RegistrationTemplate();
    d.name = "LEIKEPOYTA";
    d.caption = "Leikkaa-liimaa ilmoittautuminen";
    // The dialog grows by as much as its left column moves down, so the shifted controls still
    // fit.
    d.cy += kShift;
    std::vector<ControlTemplate> kept;
    // Taken by value, because the position is changed before the control is kept.
    for (ControlTemplate c : d.controls) {
      const bool left = c.x < 210;
      // The desk's club search and its name options give way to the column layout.
      if (left && c.y < 33) continue;
      // Its number field here is the clipboard list's "&Vanha pois".
      if (c.id == kKeepBib) continue;
      // A left-hand control at y 40 ends up at 70, which clears the top for the layout rows; the
      // right-hand column stays where it was.
      if (left) c.y += kShift;
      kept.push_back(c);
    }
    d.controls = std::move(kept);
    // Labels sit two units lower than the edit boxes of the same row, so both are given the same y
    // below.
    auto label = [&](const char* text, int x, int y, int cx) { d.controls.push_back(Label(kStatic, text, x, y + 2, cx, 10)); };
    auto edit = [&](int id, int x, int y, int cx) { d.controls.push_back(EditBox(id, x, y, cx, 12)); };
    label("Lisenssi", 5, 5, 32);
    edit(kPasteLicenceColumn, 38, 5, 15);
    label("Nimi", 57, 5, 20);
    edit(kPasteNameColumn, 78, 5, 15);
    label("Synt.vuosi", 97, 5, 40);
    edit(kPasteYearColumn, 138, 5, 15);
    label("Sarja", 158, 5, 24);
    edit(kPasteClassColumn, 183, 5, 15);
    label("Seura", 5, 20, 32);
    edit(kPasteClubColumn, 38, 20, 15);
    label("FISkoodi", 57, 20, 36);
    edit(kPasteFisColumn, 94, 20, 15);
    label("Erotinmerkit", 113, 20, 48);
    edit(kPasteSeparators, 162, 20, 38);
    label("Erotinmerkkien m\xe4\xe4r\xe4", 5, 35, 80);
    edit(kPasteRunLength, 86, 35, 15);
    d.controls.push_back(Button(kPasteEmpty, "&Vanha pois", 105, 34, 45, 13));
    d.controls.push_back(Button(kPasteAppend, "&Uutta tilalle", 153, 34, 52, 13));
    d.controls.push_back(Label(kStatic, "Leikep\xf6yd\xe4n sis\xe4lt\xf6 ja kenttien j\xe4rjestys", 5, 52, 200, 10));
    // Given as a desk position plus the shift, in step with the controls moved above: 262 becomes
    // 292.
    d.controls.push_back(Button(kPasteDeleteRow, "Poista t\xe4m\xe4 &rivi", 85, 262 + kShift, 60, 14));
    d.controls.push_back(Button(kPasteStoreLayout, "&Tikora.iniin", 150, 262 + kShift, 55, 14));
    return d;
  }();
  return t;
}

int OpenClipboardRegistration(Hwnd owner) {
  DialogBox(owner, ClipboardRegistrationTemplate(), ClipboardRegistrationDlgProc, 0);
  return 0;
}

LResult ClipboardRegistrationDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_INITDIALOG) {
    // The desk prepares its controls first, and Init then empties the result list and puts the
    // clipboard rows in. The desk gets its variant in place of this dialog's own lParam.
    RegistrationDlgProc(dialog, message, wParam, kDeskVariant);
    Init(dialog);
    return 1;
  }
  if (message == WM_COMMAND) {
    const int id = static_cast<int>(LowWord(wParam));
    const uint32_t code = HighWord(wParam);
    Hwnd list = GetDlgItem(dialog, kResultList);
    if (id == kResultList && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
      const int row = ListBoxGetCurSel(list);
      // The list holds two sorts of rows. Pasted ones are handled here, while the results of the
      // desk's name search, and a click with nothing selected, go to the desk.
      if (row >= 0 && ListBoxGetItemData(list, row) >= 0) {
        ChooseRow(dialog);
        return 1;
      }
      return RegistrationDlgProc(dialog, message, wParam, lParam);
    }
    if (id == kLookUp && LookUpRefused(dialog)) return 1;
    // Deliberately without a return: the club is put in shape here, and the message then goes on
    // to the desk.
    if (id == kTrim && code == BN_CLICKED) TrimClub(LicenceRegistration().current);
    if (code == BN_CLICKED) {
      switch (id) {
        case kPasteDeleteRow:
          if (ListBoxGetCurSel(list) >= 0) ListBoxDeleteString(list, ListBoxGetCurSel(list));
          return 1;
        // New rows go after those already listed; emptying the list is a separate button.
        case kPasteAppend: ReadClipboardLines(dialog, kResultList); return 1;
        case kPasteEmpty: ListBoxResetContent(list); return 1;
        case kPasteStoreLayout: StoreLayout(dialog); return 1;
        default: break;
      }
    }
  }
  return RegistrationDlgProc(dialog, message, wParam, lParam);
}

}  // namespace tikora
