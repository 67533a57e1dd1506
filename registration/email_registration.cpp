/*
 * Registers competitors from a saved e-mail text file on top of the registration desk dialog. The
 * Email button lets the operator pick a file; FindEmailLabel takes the club from its heading and
 * leaves the file open, and ReadEmailRegistration then reads entry after entry, each call starting
 * at the byte position the one before returned. Each complete entry becomes a list row, and
 * choosing a row posts a lookup that fills the form from the licence records or else from the row
 * text. The open file, labels and name-order choices are shared through EmailRegistration(), so
 * the labels must be loaded before a file is read. Messages not handled here go on to
 * RegistrationDlgProc.
 */
#include "registration/email_registration.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "services/class_selection.h"
#include "services/file_dialog.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "registration/licence_registration.h"
#include "registration/registration_ids.h"

namespace tikora {

using namespace platform;
using namespace registration_ids;

namespace {

constexpr const char* kSection = "Email";
// The position of a key is the index of its label in EmailLabels::labels, which the readers
// address by kEmailClub and its like. Reordering the keys would feed a setting into another field.
constexpr const char* kKeys[4] = {"f", "e", "c", "b"};

std::string Ini() { return WorkFilePath("Tikora.ini"); }

// Empty text gives `def`; otherwise the low byte of the hexadecimal number counts, so "3A" gives
// 0x3A, the colon.
char HexByte(const std::string& text, char def) {
  if (text.empty()) return def;
  return static_cast<char>(std::strtol(text.c_str(), nullptr, 16) & 0xFF);
}

// Compares a prefix without regard to case, by cp1252 rules: the label "Nimi" matches "NIMI: x"
// and also "Nimike: x". An empty label matches no line; without that test it would match every
// one.
bool StartsWithLabel(const std::string& line, std::string_view label) {
  if (label.empty() || line.size() < label.size()) return false;
  for (size_t k = 0; k < label.size(); ++k)
    if (Cp1252ToUpper(static_cast<unsigned char>(line[k])) != Cp1252ToUpper(static_cast<unsigned char>(label[k])))
      return false;
  return true;
}

// The value after the first delimiter: leading blanks skipped, up to the first control
// character.
std::string ValueOf(const std::string& line, char delimiter) {
  // Only the first delimiter divides the line, so "Seura: A:B" gives "A:B". A line without one
  // gives an empty value.
  const size_t at = line.find(delimiter);
  if (at == std::string::npos) return {};
  size_t k = at + 1;
  while (k < line.size() && line[k] == ' ') ++k;
  std::string value;
  // The cast keeps cp1252 letters above 0x7F, negative where char is signed, from ending the value
  // as control characters would.
  for (; k < line.size() && static_cast<unsigned char>(line[k]) >= ' '; ++k) value += line[k];
  return value;
}

// False at the end of the file; an empty line is true with an empty string. A line longer than the
// buffer holds (259 characters) arrives over several calls.
bool ReadLine(std::FILE* file, std::string* line) {
  char buffer[260];
  if (!std::fgets(buffer, sizeof buffer, file)) return false;
  *line = buffer;
  while (!line->empty() && (line->back() == '\n' || line->back() == '\r')) line->pop_back();
  return true;
}

// Clears the whole field first, so nothing of a longer earlier text remains, and copies at most N
// - 1 characters, so the last byte is always zero.
template <size_t N>
void Store(std::array<char, N>& field, std::string_view text) {
  field.fill(0);
  std::memcpy(field.data(), text.data(), std::min(text.size(), N - 1));
}

std::string Rotated(std::string name) {
  // One byte more than the 32 that are filled and rotated, so a zero stays behind them.
  char buffer[33] = {};
  FillField(buffer, 32, name);
  RotateNameOrder(buffer, 32, true);
  return TrimmedField(buffer, 32);
}

// Writes the row in the column order that ReadRegistrationRow splits again at ';', and hangs the
// licence number on the item, where ChooseRow finds it without parsing.
void AddEntry(Hwnd dialog, const LicenceRecord& r) {
  const EmailRegistrationState& s = EmailRegistration();
  // Eight characters even without a number, so that the name stays the second field.
  char number[16];
  snprintf(number, sizeof number, "%8u", r.licence);
  std::string name = TrimmedField(r.name.data(), 32);
  if (s.lastWordFirst) name = Rotated(name);
  char row[160];
  if (s.nameFirst)
    snprintf(row, sizeof row, "%s  %u  %6.6s", name.c_str(), r.licence, r.category.data());
  else
    snprintf(row, sizeof row, "%s  %s  %6.6s", number, name.c_str(), r.category.data());
  std::vector<char> text(row, row + strlen(row) + 1);
  // Columns are told apart by runs of blanks; the right-aligned number is not split.
  const size_t from = s.nameFirst ? 5 : strlen(number);
  // Number first, licence 12345 is "   12345" and `from` is 8: its three leading blanks lie before
  // the start and stay, and the blanks after it become the first separator. Name first, the start
  // is five characters into the row.
  if (text.size() > from + 1) CollapseSeparatorRuns(text.data() + from, 2, ';', " \t");
  Hwnd list = GetDlgItem(dialog, kResultList);
  const int item = ListBoxInsertString(list, -1, text.data());
  ListBoxSetItemData(list, item, static_cast<LParam>(r.licence));
}

void ReadMail(Hwnd dialog) {
  EmailRegistrationState& s = EmailRegistration();
  // The choices are taken over together with emptying the list: ReadRegistrationRow parses by
  // them, so listed rows must have been written under the same ones.
  s.lastWordFirst = IsDlgButtonChecked(dialog, kLastWordFirst) != 0;
  s.nameFirst = IsDlgButtonChecked(dialog, kNameFirst) != 0;
  SetDlgItemText(dialog, kClubEdit, "");
  SetDlgItemText(dialog, kSearchEdit, "");
  ListBoxResetContent(GetDlgItem(dialog, kResultList));
  std::string path = ProfileGetString(kSection, "Kansio", WorkFolder(), Ini());
  if (!path.empty() && path.back() != '\\' && path.back() != '/') path += '\\';
  path += "*.txt";
  if (!AskFileName(dialog, 0, "txt", "Mist\xe4 Email", path, "Text Files|*.txt|")) return;
  SetWindowText(dialog, "Email - " + path);
  std::string club;
  long position = FindEmailLabel(dialog, path, &club, s.labels.labels[kEmailClub], s.labels.delimiter);
  if (position < 0) return;
  // FindEmailLabel pads the club to 36 characters. For an all-blank club the search gives npos,
  // and npos + 1 is 0, so the whole string is erased.
  club.erase(club.find_last_not_of(' ') + 1);
  SetDlgItemText(dialog, kClubEdit, club);
  SetDlgItemText(dialog, kSearchEdit, club);
  while (true) {
    LicenceRecord record;
    Store(record.club, club);
    position = ReadEmailRegistration(&record, s.labels.labels[kEmailLicence], s.labels.labels[kEmailName],
                                     s.labels.labels[kEmailClass], s.labels.delimiter, position);
    // An entry cut off by the end of the file ends the loop here before it is added, so the list
    // holds complete entries only.
    if (position < 1) break;
    AddEntry(dialog, record);
  }
}

void SelectClass(Hwnd dialog, int cls) {
  // Class 0 stands for no class found, and leaves the operator's current choice alone.
  if (cls < 1) return;
  SelectClassInCombo(GetDlgItem(dialog, kClassCombo), cls);
  // The desk lists the class and proposes its next bib.
  SendMessage(dialog, WM_COMMAND, MakeWParam(kClassCombo, CBN_SELCHANGE), 0);
}

// A number found in the licence records fills the form from there. Otherwise the selected row is
// parsed, so the selection must still stand when the posted command arrives.
void LookUp(Hwnd dialog, long number) {
  EmailRegistrationState& s = EmailRegistration();
  const std::string club = GetDlgItemText(dialog, kClubEdit);
  if (number >= 1 && FindLicenceRecord(static_cast<uint32_t>(number), &s.record) == 0) {
    CheckRadioButton(dialog, kFemaleRadio, kMaleRadio,
                     s.record.sex == 'N' || s.record.sex == 'D' || s.record.sex == 'K' ? kFemaleRadio : kMaleRadio);
    SetDlgItemInt(dialog, kYearEdit, s.record.birthYear);
    SelectClass(dialog, s.record.suggestedClass);
  } else {
    ReadRegistrationRow(dialog, kResultList, &s.record);
    // The row knows no birth year or FIS code: the form must not keep those of the entry
    // looked up before. Its class tells the sex, as a pasted row's does.
    SetDlgItemText(dialog, kYearEdit, "");
    SetDlgItemText(dialog, kFisEdit, "");
    const char sex = s.record.category[0];
    if (sex > ' ')
      CheckRadioButton(dialog, kFemaleRadio, kMaleRadio, sex == 'N' || sex == 'D' ? kFemaleRadio : kMaleRadio);
    // The row has a licence number that the records lack: the form is filled from the row, with
    // the club already on the form, before the operator is told.
    if (number >= 1) {
      SetDlgItemText(dialog, kNameEdit, TrimmedField(s.record.name.data(), 32));
      SetDlgItemText(dialog, kClubEdit, club);
      SelectClass(dialog, s.record.suggestedClass);
      MessageBox(dialog, "Kilpailijaa ei lisenssikannassa", "Varmista", MB_OK | MB_ICONEXCLAMATION);
      return;
    }
    SelectClass(dialog, s.record.suggestedClass);
  }
  SetDlgItemText(dialog, kNameEdit, TrimmedField(s.record.name.data(), 32));
  const std::string recordClub = TrimmedField(s.record.club.data(), 36);
  SetDlgItemText(dialog, kClubEdit, recordClub.empty() ? club : recordClub);
  SetDlgItemText(dialog, kSearchEdit, recordClub.empty() ? club : recordClub);
  SetDlgItemText(dialog, kNationEdit, "");
}

void ChooseRow(Hwnd dialog) {
  Hwnd list = GetDlgItem(dialog, kResultList);
  const int row = ListBoxGetCurSel(list);
  if (row < 0) return;
  const long number = static_cast<long>(ListBoxGetItemData(list, row));
  SetDlgItemText(dialog, kLicenceEdit, number > 0 ? std::to_string(number) : std::string("--"));
  // Posted, not sent, so that the lookup runs after the list's own notification has returned.
  PostMessage(dialog, WM_COMMAND, kCmdEmailLookUp, number);
}

}  // namespace

void EmailRegistrationState::Reset() {
  // The file must be closed first: the assignment below overwrites the only pointer to it.
  if (file) std::fclose(file);
  *this = EmailRegistrationState{};
}

EmailRegistrationState& EmailRegistration() {
  static EmailRegistrationState state;
  return state;
}

// Returns 0 when all four labels are set, otherwise minus the number missing, such as -2 for two.
// A missing label is stored as empty text.
int LoadEmailSettings(EmailLabels* table) {
  int missing = 0;
  for (int k = 0; k < 4; ++k) {
    std::string label = ProfileGetString(kSection, kKeys[k], "", Ini()).substr(0, 143);
    if (label.empty()) {
      // The key alone would be a box saying "f": name the setting and where it is missing.
      MessageBox(0, std::string("Tikora.ini: [Email] ") + kKeys[k] + " puuttuu, kentt\xe4 j\xe4\xe4 tyhj\xe4ksi",
                 "S\xe4hk\xf6postin tunniste puuttuu", MB_OK | MB_ICONEXCLAMATION);
      ++missing;
    }
    table->labels[static_cast<size_t>(k)] = label;
  }
  table->quote = HexByte(ProfileGetString(kSection, "quote", "22", Ini()), '"');
  table->delimiter = HexByte(ProfileGetString(kSection, "delimiter", "3A", Ini()), ':');
  return -missing;
}

void CloseEmailFile() {
  EmailRegistrationState& s = EmailRegistration();
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
}

// Returns the position just after the club line, with the file left open for
// ReadEmailRegistration; -1 when the file does not open, which the operator is told, and -2 when
// no club line is found, with the file closed.
long FindEmailLabel(Hwnd window, const std::string& path, std::string* value, std::string_view label,
                    char delimiter) {
  CloseEmailFile();
  EmailRegistrationState& s = EmailRegistration();
  // Binary mode makes ftell and fseek plain byte offsets, whatever line ends the mail has;
  // ReadLine strips the carriage returns itself.
  s.file = std::fopen(NativePath(path).c_str(), "rb");
  if (!s.file) {
    MessageBox(window, path, "Tiedostoa ei ole", MB_OK | MB_ICONEXCLAMATION);
    return -1;
  }
  std::string line;
  while (ReadLine(s.file, &line)) {
    if (StartsWithLabel(line, label) && line.find(delimiter) != std::string::npos) {
      std::string found = ValueOf(line, delimiter).substr(0, 36);
      found.resize(36, ' ');
      *value = found;
      return std::ftell(s.file);
    }
    // The search covers the heading only: the first line under 15 characters that is not the club
    // line ends it. The label is tested before the length, so a short club line is still taken.
    if (line.size() < 15) break;
  }
  CloseEmailFile();
  return -2;
}

long ReadEmailRegistration(LicenceRecord* record, std::string_view licenceLabel, std::string_view nameLabel,
                           std::string_view classLabel, char delimiter, long position) {
  EmailRegistrationState& s = EmailRegistration();
  if (!s.file || std::fseek(s.file, position, SEEK_SET) != 0) return -1;
  // The three lines of an entry may come in any order, and the entry is complete once each was
  // seen. A label repeated before that overwrites its earlier value.
  bool seen[3] = {false, false, false};
  std::string line;
  while (!(seen[0] && seen[1] && seen[2])) {
    if (!ReadLine(s.file, &line)) {
      CloseEmailFile();
      return -1;
    }
    if (line.size() < 3) continue;
    if (StartsWithLabel(line, licenceLabel)) {
      // Text that is no number, or a negative one, gives licence 0, which LookUp treats as no
      // licence.
      record->licence = static_cast<uint32_t>(std::max(0L, std::strtol(ValueOf(line, delimiter).c_str(), nullptr, 10)));
      seen[0] = true;
    } else if (StartsWithLabel(line, nameLabel)) {
      Store(record->name, ValueOf(line, delimiter).substr(0, 32));
      seen[1] = true;
    } else if (StartsWithLabel(line, classLabel)) {
      // The code is squeezed to at most six upper-case characters without blanks and then padded:
      // "h 21 a" becomes "H21A  ".
      std::string code;
      for (char ch : ValueOf(line, delimiter))
        if (static_cast<unsigned char>(ch) > ' ' && code.size() < 6)
          code += static_cast<char>(Cp1252ToUpper(static_cast<unsigned char>(ch)));
      code.resize(6, ' ');
      Store(record->category, code);
      record->suggestedClass = static_cast<int16_t>(std::max(FindClassByCode(code), 0));
      seen[2] = true;
    }
  }
  return std::ftell(s.file);
}

int ReadRegistrationRow(Hwnd window, int listId, LicenceRecord* record) {
  Hwnd list = GetDlgItem(window, listId);
  const int row = ListBoxGetCurSel(list);
  if (row < 0) return -1;
  const std::string text = ListBoxGetText(list, row);
  std::vector<std::string> fields;
  size_t at = 0;
  while (true) {
    const size_t end = text.find(';', at);
    fields.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  const EmailRegistrationState& s = EmailRegistration();
  // The loop above pushes at least one field, so fields[0] exists even for an empty row; the later
  // ones are checked.
  const std::string numberField = s.nameFirst ? (fields.size() > 1 ? fields[1] : "") : fields[0];
  std::string name = s.nameFirst ? fields[0] : (fields.size() > 1 ? fields[1] : "");
  name = name.substr(0, 32);
  // For a blank name the search gives npos, which min turns into the length, so the name becomes
  // empty instead of erase getting a bad count.
  name.erase(0, std::min(name.find_first_not_of(' '), name.size()));
  name.erase(name.find_last_not_of(' ') + 1);
  if (s.lastWordFirst) name = Rotated(name);
  Store(record->name, name);
  std::string code = fields.size() > 2 ? fields[2].substr(0, 6) : std::string();
  code.erase(0, std::min(code.find_first_not_of(' '), code.size()));
  Store(record->category, code);
  record->suggestedClass = static_cast<int16_t>(code.empty() ? 0 : std::max(FindClassByCode(code), 0));
  const long number = std::strtol(numberField.c_str(), nullptr, 10);
  // A number in the text wins; without one the item data serves, and its negative values, which
  // mark the desk's own rows, become 0.
  record->licence = static_cast<uint32_t>(number > 0 ? number : std::max<LParam>(ListBoxGetItemData(list, row), 0));
  record->birthYear = -1;
  record->fisCode.fill(0);
  return 0;
}

int OpenEmailRegistration(Hwnd owner) {
  EmailRegistrationState& s = EmailRegistration();
  // The result is not needed: a missing label has been reported already, and the dialog opens all
  // the same.
  LoadEmailSettings(&s.labels);
  DialogBox(owner, "LISENSSIT", EmailRegistrationDlgProc, 0);
  CloseEmailFile();
  return 0;
}

LResult EmailRegistrationDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_INITDIALOG) {
    // The desk sets itself up first, as kDeskVariant, and the e-mail title and button text then
    // replace its own. The check boxes show the choices kept from the last reading.
    RegistrationDlgProc(dialog, message, wParam, kDeskVariant);
    SetWindowText(dialog, "Email - Ilmoittautuminen");
    SetDlgItemText(dialog, kSearchButton, "Email");
    const EmailRegistrationState& s = EmailRegistration();
    CheckDlgButton(dialog, kLastWordFirst, s.lastWordFirst ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(dialog, kNameFirst, s.nameFirst ? BST_CHECKED : BST_UNCHECKED);
    return 1;
  }
  if (message == WM_COMMAND) {
    const int id = static_cast<int>(LowWord(wParam));
    const uint32_t code = HighWord(wParam);
    if (id == kSearchButton && code == BN_CLICKED) {
      // Returning here keeps the click from the desk, which shares this button.
      ReadMail(dialog);
      return 1;
    }
    if (id == kCmdEmailLookUp) {
      LookUp(dialog, static_cast<long>(lParam));
      return 1;
    }
    if (id == kResultList && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
      Hwnd list = GetDlgItem(dialog, kResultList);
      const int row = ListBoxGetCurSel(list);
      // A registered competitor from the name search is the desk's own row.
      if (row >= 0 && ListBoxGetItemData(list, row) < 0) return RegistrationDlgProc(dialog, message, wParam, lParam);
      ChooseRow(dialog);
      return 1;
    }
  }
  return RegistrationDlgProc(dialog, message, wParam, lParam);
}

}  // namespace tikora
