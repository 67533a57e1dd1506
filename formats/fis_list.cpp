/*
 * Two dialogs work on a delimited text list of competitors. FISLIST searches the list and enters a
 * chosen row as a new competitor; PISTEHAKU copies ticked columns into competitors already in the
 * event, matched by FIS code. Both share one set of column numbers, held from 0 with -1 for a
 * column not used, and one settings section. A search keeps each row's file offset in the list
 * box, a selection reads the row again from that offset into the edit fields, and Enter builds the
 * competitor from those fields. The offsets hold only while the file stays as it was searched.
 */
#include "formats/fis_list.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "services/class_selection.h"
#include "services/file_dialog.h"
#include "services/app_state.h"
#include "services/settings.h"
#include "platform/clock.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "registration/bib_check.h"
#include "registration/competitor_sheet.h"
#include "registration/licence_db.h"
#include "results/web/template_archives.h"

namespace tikora {

using namespace platform;
using namespace fis_list_ids;

namespace {

// The settings section of both dialogs: the column numbers, "Sort", "filename" and "delimiter" are
// kept here, so a file chosen in one dialog is offered in the other.
constexpr const char* kSection = "FISLIST";
// Bytes kept of one line. ReadRow still reads a longer line to its end, so the next call starts at
// a new row and not in the rest of this one.
constexpr size_t kRowLimit = 511;
// Rows shorter than this are passed over as holding no competitor, which also drops blank lines.
constexpr size_t kShortRow = 10;
constexpr int kStatic = -1;
// Stands for points that are missing. It is large so that std::min picks the other points column
// when only one of the two has a value.
constexpr double kNoPointsValue = 1000000.0;

// Ties a settings key to its column member and its edit field. Loading, saving and the FISLIST
// fields all run over the one table, so a new column is added in one place. The default counts
// from 1 as the settings do; the 0 of "FISPoints" becomes -1, no column.
struct ColumnKey {
  const char* key;
  int defaultValue;
  int FisListColumnsData::*column;
  int field;  // the dialogs' field
};
// The eight keys in the order they are loaded and saved.
const ColumnKey kColumnKeys[] = {
    {"Surname", 4, &FisListColumnsData::surname, kSurname},
    {"Forename", 5, &FisListColumnsData::forename, kForename},
    {"Sex", 6, &FisListColumnsData::sex, kSex},
    {"Birthdate", 7, &FisListColumnsData::birthdate, kBirthdate},
    {"Club", 10, &FisListColumnsData::club, kClub},
    {"Country", 8, &FisListColumnsData::country, kCountry},
    {"FIScode", 3, &FisListColumnsData::fisCode, kFisCode},
    {"FISPoints", 0, &FisListColumnsData::fisPoints, kFisPoints},
};

// One line of the file without its line end, cut to the row limit. False at the end.
bool ReadRow(FILE* file, std::string* row) {
  row->clear();
  int c = 0;
  // Tells an empty line from the end of the file: "\n" alone gives true with an empty row, so the
  // reading loops go on past it.
  bool any = false;
  while ((c = std::fgetc(file)) != EOF) {
    any = true;
    if (c == '\n') break;
    // Characters over the limit are read and dropped. The file is opened in binary, so a '\r'
    // before the line end is still in the row and is taken off below.
    if (row->size() < kRowLimit) row->push_back(static_cast<char>(c));
  }
  while (!row->empty() && row->back() == '\r') row->pop_back();
  return any;
}

// FIS codes compare by their numeric value; none below 1.
int FindCompetitorByFisCode(std::string_view code, int from) {
  // strtol skips leading blanks and zeros do not count, so "3420001" finds the right-justified "
  // 3420001". Text that does not start with a number gives 0 and matches nobody, not even a
  // competitor without a code.
  const long wanted = std::strtol(std::string(code).c_str(), nullptr, 10);
  if (wanted < 1) return -1;
  // The first match from `from` on is returned; with the same code on two competitors the later
  // one is found only by calling again with a higher `from`.
  for (int i = std::max(from, 0); i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    // The field is copied by its size because StoreFisCode can fill it to the last character,
    // leaving no closing zero for strtol to stop at.
    if (std::strtol(std::string(c.fisCode.data(), c.fisCode.size()).c_str(), nullptr, 10) == wanted) return i;
  }
  return -1;
}

// Takes off blanks only, at both ends; a text of nothing but blanks gives an empty one, which the
// points lookup treats as no value.
std::string Trim(std::string s) {
  const size_t first = s.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The year of a birth date as the lists write it: "1990", "90", "12.05.1990", "12.05.90",
// "1990-05-12", "05/12/1990", "12/05/90", "19900512", "12051990". A year of two digits is
// of this century unless that is still to come (85 is 1985, 05 is 2005). A date without
// its year ("12.05.", "1.5.") or a figure that is no year gives 0, which no update stores.
int BirthYear(const std::string& text) {
  // The runs of digits, whatever stands between them: "12.05.1990" gives "12", "05", "1990". The
  // rules below go by the number of groups and their lengths, not by the separators.
  std::vector<std::string> groups;
  for (size_t at = 0; at < text.size();) {
    if (!std::isdigit(static_cast<unsigned char>(text[at]))) {
      ++at;
      continue;
    }
    const size_t end = text.find_first_not_of("0123456789", at);
    groups.push_back(text.substr(at, end == std::string::npos ? std::string::npos : end - at));
    at = end == std::string::npos ? text.size() : end;
  }
  const int thisYear = platform::NowLocal().year;
  // A year outside 1900 to the current year counts as none, which also lets the eight-digit case
  // try its other end: in "12051990" the 1205 is refused and 1990 taken.
  auto fourDigits = [&](const std::string& g) {
    const int year = std::atoi(g.c_str());
    return year >= 1900 && year <= thisYear ? year : 0;
  };
  auto twoDigits = [&](const std::string& g) {
    const int year = 2000 + std::atoi(g.c_str());
    return year <= thisYear ? year : year - 100;
  };
  if (groups.size() == 1) {
    const std::string& g = groups[0];
    if (g.size() == 2) return twoDigits(g);
    if (g.size() == 4) return fourDigits(g);
    // 19900512, or 12051990
    if (g.size() == 8) return fourDigits(g.substr(0, 4)) ? fourDigits(g.substr(0, 4)) : fourDigits(g.substr(4));
    // A single figure of another length, such as "7" or "120590", is not taken for a year.
    return 0;
  }
  // A date: its year is the group of four digits, or a last group of two after the day
  // and the month.
  for (const std::string& g : groups)
    if (g.size() == 4) return fourDigits(g);
  // Three groups are needed for a two-digit year: "12.05.90" gives 1990, while "12.05." has only
  // two groups, and its 05 must not be read as 2005.
  if (groups.size() == 3 && groups[2].size() == 2) return twoDigits(groups[2]);
  return 0;
}

std::string Ini() { return IniPath(); }

// Sets the radio pair and the character box from the saved delimiter. With a tab the box is
// emptied and hidden, as the character could not be seen in it.
void ShowDelimiter(Hwnd dialog) {
  const char delimiter = FisListDelimiter();
  const bool tab = delimiter == '\t';
  CheckRadioButton(dialog, kTabDelimiter, kOtherDelimiter, tab ? kTabDelimiter : kOtherDelimiter);
  SetDlgItemText(dialog, kDelimiterChar, tab ? std::string() : std::string(1, delimiter));
  ShowDlgItem(dialog, kDelimiterChar, !tab);
}

// The delimiter as the operator chose it, written back to the settings.
char StoreDelimiter(Hwnd dialog) {
  // The tab is saved as the word "TAB", which FisListDelimiter turns back into '\t'; any other
  // delimiter is saved as its single character.
  if (IsDlgButtonChecked(dialog, kTabDelimiter) == BST_CHECKED) {
    ProfileWriteString(kSection, "delimiter", "TAB", Ini());
    return '\t';
  }
  const std::string text = GetDlgItemText(dialog, kDelimiterChar);
  // An empty box means ';', the same fallback FisListDelimiter uses, so the returned and the saved
  // delimiter agree.
  const char delimiter = text.empty() ? ';' : text[0];
  ProfileWriteString(kSection, "delimiter", std::string(1, delimiter), Ini());
  return delimiter;
}

std::string StoreFileName(Hwnd dialog) {
  const std::string path = GetDlgItemText(dialog, kFileName);
  ProfileWriteString(kSection, "filename", path, Ini());
  return path;
}

// The column numbers typed (from 1) saved, then held from 0.
void SaveColumnFields(Hwnd dialog) {
  // The operator counts columns from 1 and the shared set from 0, so a typed 4 is held as 3. A
  // typed 0 is held as -1, which FisListField refuses, and so switches the column off.
  FisListColumnsData& columns = FisListColumns();
  for (const ColumnKey& k : kColumnKeys) columns.*k.column = GetDlgItemInt(dialog, k.field) - 1;
  // The sort column is no member of the shared set and is written by itself; Search takes it
  // straight from the field.
  char sort[16];
  std::snprintf(sort, sizeof sort, "%d", GetDlgItemInt(dialog, kSort));
  ProfileWriteString(kSection, "Sort", sort, Ini());
  // Adds the 1 back, so the settings hold the numbers as they were typed.
  SaveFisListColumns(kSection);
}

bool Field(std::string_view row, char delimiter, int column, size_t width, std::string* out) {
  return FisListField(row, delimiter, column, width, out);
}

// ---- FISLIST ----

DialogTemplate MakeListTemplate() {
  DialogTemplate t{"FISLIST", "Entries using FIS-datatable", 0, 0, 470, 330, {}};
  auto& c = t.controls;
  c.push_back(Label(kStatic, "File", 5, 7, 30, 10));
  c.push_back(EditBox(kFileName, 35, 5, 250, 12));
  c.push_back(Button(kBrowse, "&Browse", 290, 4, 50, 14));
  c.push_back(RadioButton(kTabDelimiter, "TAB (0x09)", 350, 6, 55, 10, WS_GROUP | WS_TABSTOP));
  c.push_back(RadioButton(kOtherDelimiter, "Other", 410, 6, 35, 10));
  c.push_back(EditBox(kDelimiterChar, 448, 5, 15, 12));
  const char* labels[] = {"Surname", "Forename", "Birthdate", "Gender", "Club", "FIS-code", "FIS Points", "Country Region", "Sort"};
  const int ids[] = {kSurname, kForename, kBirthdate, kSex, kClub, kFisCode, kFisPoints, kCountry, kSort};
  // labels[k] belongs to ids[k], so both arrays must keep the same order and length. Nine pairs at
  // a step of 51 end at 5 + 51 * 8 + 50 = 463, inside the dialog's width of 470.
  for (int k = 0; k < 9; ++k) {
    c.push_back(Label(kStatic, labels[k], 5 + 51 * k, 22, 50, 10));
    c.push_back(EditBox(ids[k], 5 + 51 * k, 33, 30, 12));
  }
  c.push_back(Label(kStatic, "Country", 5, 52, 35, 10));
  c.push_back(EditBox(kCountryFilter, 42, 50, 30, 12));
  c.push_back(Label(kStatic, "Sex", 80, 52, 20, 10));
  c.push_back(EditBox(kSexFilter, 102, 50, 20, 12));
  c.push_back(DefaultButton(kSearch, "&Search", 130, 49, 50, 14));
  c.push_back(Button(kRefresh, "&Refresh", 185, 49, 50, 14));
  c.push_back(EditBox(kListed, 240, 50, 40, 12, ES_READONLY));
  // LBS_SORT orders the rows by their text. That is why the sort column is put in front of each
  // row, and why a row is found again by its item data and not by its place in the list.
  c.push_back(ListBox(kList, 5, 67, 460, 150, LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_HSCROLL | WS_BORDER));

  c.push_back(Label(kStatic, "Name of Competitor", 5, 224, 90, 10));
  c.push_back(EditBox(kRowName, 5, 235, 150, 12));
  c.push_back(Label(kStatic, "Sport Club", 160, 224, 90, 10));
  c.push_back(EditBox(kRowClub, 160, 235, 130, 12));
  c.push_back(Label(kStatic, "Country", 295, 224, 40, 10));
  c.push_back(EditBox(kRowCountry, 295, 235, 35, 12));
  c.push_back(Label(kStatic, "FIS-Code", 335, 224, 60, 10));
  c.push_back(EditBox(kRowFisCode, 335, 235, 60, 12));
  c.push_back(Label(kStatic, "FIS Points", 400, 224, 60, 10));
  c.push_back(EditBox(kRowFisPoints, 400, 235, 60, 12));
  c.push_back(RadioButton(kWoman, "Woman", 5, 254, 40, 10, WS_GROUP | WS_TABSTOP));
  c.push_back(RadioButton(kMan, "Man", 50, 254, 35, 10));
  c.push_back(Label(kStatic, "Birthyear", 90, 254, 40, 10));
  c.push_back(EditBox(kRowBirthyear, 132, 252, 30, 12));
  c.push_back(Label(kStatic, "Class", 170, 254, 25, 10));
  c.push_back(ComboBox(kRowClass, 197, 252, 60, 12));
  c.push_back(Label(kStatic, "Nr #", 265, 254, 20, 10));
  c.push_back(EditBox(kRowBib, 287, 252, 35, 12));
  c.push_back(Label(kStatic, "Token1;Token2", 330, 254, 60, 10));
  c.push_back(EditBox(kRowTags, 392, 252, 73, 12));
  // The four draw group buttons take the ids 640 to 643. WS_GROUP on the first starts a radio
  // group of their own, so choosing one does not clear Woman or Man.
  const char* groups[] = {"Alin", "2", "3", "Kuuma"};
  for (int g = 0; g < 4; ++g)
    c.push_back(RadioButton(640 + g, groups[g], 5 + 40 * g, 272, 38, 10, g == 0 ? WS_GROUP | WS_TABSTOP : 0));
  c.push_back(Button(kEnter, "&Enter", 330, 300, 60, 16));
  c.push_back(Button(kExit, "&Exit", 405, 300, 60, 16));
  return t;
}

// The columns are loaded first because the fields are filled from the shared set, with 1 added for
// the operator. The sort default of 4 is the default surname column.
void ListInit(Hwnd dialog) {
  LoadFisListColumns(kSection);
  for (const ColumnKey& k : kColumnKeys) SetDlgItemInt(dialog, k.field, FisListColumns().*k.column + 1);
  SetDlgItemText(dialog, kFileName, ProfileGetString(kSection, "filename", "fislist.csv", Ini()));
  SetDlgItemInt(dialog, kSort, ProfileGetInt(kSection, "Sort", 4, Ini()));
  ShowDelimiter(dialog);
  SetDlgItemText(dialog, kCountryFilter, "");
  SetDlgItemText(dialog, kSexFilter, "");
  FillClassCombo(GetDlgItem(dialog, kRowClass), 1, kNoHeader | kNoAuxiliary);
  SetDrawGroup(nullptr, dialog);
}

// The delimiter, file name and columns are saved before the list is filled. FillListFromListFile
// reads the shared column set, so without SaveColumnFields it would search by the old columns, and
// SelectRow later reads the saved delimiter.
void Search(Hwnd dialog) {
  const char delimiter = StoreDelimiter(dialog);
  const std::string path = StoreFileName(dialog);
  const std::string country = GetDlgItemText(dialog, kCountryFilter).substr(0, 11);
  const std::string sex = GetDlgItemText(dialog, kSexFilter).substr(0, 3);
  SaveColumnFields(dialog);
  const Hwnd list = GetDlgItem(dialog, kList);
  ListBoxResetContent(list);
  // The typed sort column counts from 1 and is passed from 0; a typed 0 becomes -1 and the rows
  // are listed without a sort prefix.
  SetDlgItemInt(dialog, kListed,
                FillListFromListFile(path, list, delimiter, country, sex, GetDlgItemInt(dialog, kSort) - 1));
}

void Browse(Hwnd dialog) {
  std::string path = GetDlgItemText(dialog, kFileName);
  // Any answer other than 1 leaves the file name, the list and the settings as they were.
  if (AskFileName(dialog, 0, "csv", "Mist\xe4 haetaan", path, "Text Files|*.csv;*.txt|") != 1) return;
  ProfileWriteString(kSection, "filename", path, Ini());
  SetDlgItemText(dialog, kFileName, path);
  // Rows of the earlier file must go before the preview, since their offsets belong to that file.
  ListBoxResetContent(GetDlgItem(dialog, kList));
  PreviewTransferFile(dialog, kList, path, 20, FisListDelimiter(), 6);
  SaveColumnFields(dialog);
}

// The item data is the file offset FillListFromListFile stored. The delimiter is the saved one, so
// a changed radio button counts only after the next search.
void SelectRow(Hwnd dialog) {
  const Hwnd list = GetDlgItem(dialog, kList);
  const int row = ListBoxGetCurSel(list);
  if (row < 0) return;
  ShowSelectedFisListRow(GetDlgItemText(dialog, kFileName), dialog, FisListDelimiter(),
                         static_cast<long>(ListBoxGetItemData(list, row)));
}

// The two tokens of the tag field: none clears both tags.
std::vector<std::string> TagTokens(const std::string& text) {
  // Blanks, tabs and ".;," all separate, and repeated separators count as one: "123; 456 789"
  // gives "123" and "456", and the third token is ignored.
  std::vector<std::string> tokens;
  size_t pos = 0;
  while (tokens.size() < 2 && pos < text.size()) {
    pos = text.find_first_not_of(" .;,\t", pos);
    if (pos == std::string::npos) break;
    // Without a further separator find_first_of gives npos, the largest value, so the smaller of
    // the two is the end of the text.
    const size_t end = std::min(text.find_first_of(" .;,\t", pos), text.size());
    tokens.push_back(text.substr(pos, end - pos));
    pos = end;
  }
  return tokens;
}

// A FIS code is kept as the competitor sheet keeps it: a positive number right-justified
// in the field ("   3420001"), other text as typed.
void StoreFisCode(Competitor& c, const std::string& text) {
  // Only the leading number is kept when there is one, so "3420001 A" is stored as 3420001.
  char* end = nullptr;
  const long number = std::strtol(text.c_str(), &end, 10);
  const int width = static_cast<int>(c.fisCode.size());
  if (number >= 1 && end != text.c_str()) {
    char digits[24];
    std::snprintf(digits, sizeof digits, "%*ld", width, number);
    // Copies exactly the field's width, without the closing zero. A shorter number already has its
    // leading blanks from the format; of a longer one the last digits are kept.
    std::memcpy(c.fisCode.data(), digits + std::max<int>(0, static_cast<int>(std::strlen(digits)) - width),
                static_cast<size_t>(width));
    return;
  }
  FillField(c.fisCode.data(), width, text);
  BlankControls(c.fisCode.data(), width);
}

// Makes a competitor of the edit fields. Each check that can stop the entry comes before
// AddCompetitor, so a refused entry leaves the event untouched, and the fields are filled in only
// once a place has been given.
void Enter(Hwnd dialog) {
  const std::string fisCode = GetDlgItemText(dialog, kRowFisCode).substr(0, 10);
  // A code already in the event is a question, not a refusal, and the default button is No. An
  // empty code or one without a number matches nobody and is not asked about.
  if (FindCompetitorByFisCode(fisCode, 0) >= 0 &&
      MessageBox(dialog, "Sama lisenssi l\xf6ytyy jo", "Lis\xe4t\xe4\xe4nk\xf6 silti", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDNO)
    return;
  const int cls = GetComboSelection(GetDlgItem(dialog, kRowClass));
  // Without a real class chosen nothing is entered and no message is shown.
  if (cls < 1 || cls > Event().ClassCount()) return;
  // A bib someone already wears, in this class or another, is given only on request.
  const int bib = GetDlgItemInt(dialog, kRowBib);
  // The clash check takes a list of bibs, here just one. A bib of 0 is no bib and several
  // competitors may have it, so it is not checked.
  const int bibs[] = {bib};
  if (bib > 0 && !ConfirmBibClash(dialog, FindBibClash(bibs, {}))) return;
  // The name is cut to the 32 characters of the field. A negative index means that there was no
  // room for another competitor.
  const int index = AddCompetitor(cls, bib, GetDlgItemText(dialog, kRowName).substr(0, 32), false);
  if (index < 0) {
    MessageBox(dialog, "Ei en\xe4\xe4 tilaa", "Lis\xe4tietoa", MB_OK | MB_ICONINFORMATION);
    return;
  }
  Competitor& c = CompetitorAt(index);
  std::string club = GetDlgItemText(dialog, kRowClub);
  // Padded to the full 36 first, because BlankControls is given a fixed length and must not run
  // past the text.
  club.resize(36, ' ');
  BlankControls(club.data(), 36);
  FillField(c.club.data(), 36, club);
  // The draw group is kept in the lowest three bits and the other bits must survive: 0x12 with
  // group 3 becomes 0x10 | 3 = 0x13.
  c.teamWord = static_cast<uint16_t>((c.teamWord & ~7u) | static_cast<uint16_t>(GetDrawGroup(dialog)));
  const std::vector<std::string> tags = TagTokens(GetDlgItemText(dialog, kRowTags));
  if (tags.empty()) {
    c.tag = TagId{};
    c.tag2 = TagId{};
  } else {
    // With one token only the first tag is set here, and the second stays as AddCompetitor left
    // it.
    StoreTag(c.tag, tags[0]);
    if (tags.size() > 1) StoreTag(c.tag2, tags[1]);
  }
  StoreFisCode(c, fisCode);
  std::string points = GetDlgItemText(dialog, kRowFisPoints);
  c.racePoints = static_cast<float>(ParseDecimal(points.data()));
  FillField(c.nation.data(), 6, GetDlgItemText(dialog, kRowCountry).substr(0, 6));
  c.yearOfBirth = static_cast<int16_t>(GetDlgItemInt(dialog, kRowBirthyear));
  c.gender = IsDlgButtonChecked(dialog, kMan) == BST_CHECKED ? 'M' : 'N';
  // Posted, not sent, so the main window handles it from its message queue after this function has
  // gone on. The new competitor's index travels as the second parameter.
  if (AppState().mainWindow) PostMessage(AppState().mainWindow, WM_COMMAND, MakeWParam(CmdShowClassStatus, 0), index);
  // Proposes the next bib of the same class, so that several competitors can be entered in a row:
  // after 57 as the highest, 58 is offered.
  SetDlgItemInt(dialog, kRowBib, HighestBibInClass(cls) + 1);
}

// ---- PISTEHAKU ----

struct LetterField {
  // The lookup dialog's columns with their edit fields. The FIS code is not among them: it is the
  // key that finds the competitor and is not copied.
  int FisListColumnsData::*column;
  int field;
};
// Each field also has a "copy" check box, whose id is the field's id plus kCopyOffset; a field
// added here needs that box in the template too.
const LetterField kLetterFields[] = {
    {&FisListColumnsData::surname, kSurname},   {&FisListColumnsData::forename, kForename},
    {&FisListColumnsData::birthdate, kBirthdate}, {&FisListColumnsData::sex, kSex},
    {&FisListColumnsData::club, kClub},         {&FisListColumnsData::country, kCountry},
    {&FisListColumnsData::fisPoints, kDistPoints}, {&FisListColumnsData::sprintPoints, kSprintPoints},
};

DialogTemplate MakeLookupTemplate() {
  DialogTemplate t{"PISTEHAKU", "Updating data from FIS-datatable (CSV)", 0, 0, 330, 200, {}};
  auto& c = t.controls;
  c.push_back(Label(kStatic, "File", 5, 7, 30, 10));
  c.push_back(EditBox(kFileName, 35, 5, 230, 12));
  c.push_back(Button(kBrowse, "&Browse", 270, 4, 55, 14));
  c.push_back(RadioButton(kTabDelimiter, "TAB (0x09)", 35, 22, 55, 10, WS_GROUP | WS_TABSTOP));
  c.push_back(RadioButton(kOtherDelimiter, "Other", 95, 22, 35, 10));
  c.push_back(EditBox(kDelimiterChar, 133, 21, 15, 12));
  c.push_back(Label(kStatic, "Column", 90, 38, 40, 10));
  c.push_back(Label(kStatic, "copy", 135, 38, 40, 10));
  const char* labels[] = {"FIS-code", "Surname", "Forename", "Birthdate", "Gender", "Club", "Country", "Dist. points", "Sprint points"};
  const int ids[] = {kFisCode, kSurname, kForename, kBirthdate, kSex, kClub, kCountry, kDistPoints, kSprintPoints};
  // ids[k] and labels[k] go together row by row. The first row is the FIS code, whose check box is
  // the key and so has an id of its own; the others are found by kCopyOffset.
  for (int k = 0; k < 9; ++k) {
    const int y = 50 + 14 * k;
    c.push_back(Label(kStatic, labels[k], 5, y + 2, 80, 10));
    c.push_back(EditBox(ids[k], 90, y, 25, 12));
    c.push_back(CheckBox(k == 0 ? kKey : ids[k] + kCopyOffset, k == 0 ? "Key" : "", 135, y + 1, 40, 10));
  }
  c.push_back(Button(kUpdate, "Update", 200, 50, 70, 16));
  c.push_back(EditBox(kChanged, 200, 72, 125, 12, ES_READONLY));
  c.push_back(Button(kExit, "&Exit", 255, 180, 70, 16));
  return t;
}

// The lookup dialog names columns by letter as a spreadsheet does: 0 is "A" and 6 is "G". An
// unused column gives an empty field.
std::string Letter(int column) { return column < 0 ? std::string() : std::string(1, static_cast<char>('A' + column)); }
// Takes the first character in either case, so "g" gives 6. Anything but A to Z, or an empty
// field, gives -1, a column not used.
int ColumnOfLetter(const std::string& text) {
  if (text.empty()) return -1;
  const int c = std::toupper(static_cast<unsigned char>(text[0]));
  return c >= 'A' && c <= 'Z' ? c - 'A' : -1;
}

// With parameter 1 the saved columns are loaded and both points columns are ticked for copying.
// Otherwise the letters come from the shared set as it stands in memory, and no copy box is
// ticked.
void LookupInit(Hwnd dialog, LParam parameter) {
  if (parameter == 1) LoadFisListColumns(kSection);
  const FisListColumnsData& columns = FisListColumns();
  SetDlgItemText(dialog, kFisCode, Letter(columns.fisCode));
  for (const LetterField& f : kLetterFields) SetDlgItemText(dialog, f.field, Letter(columns.*f.column));
  // Replaces what the loop above has put in the two points fields: G is column 6 and J column 9,
  // counted from 0.
  SetDlgItemText(dialog, kDistPoints, "G");
  SetDlgItemText(dialog, kSprintPoints, "J");
  // Ticked from the start because Update refuses to run without the key.
  CheckDlgButton(dialog, kKey, BST_CHECKED);
  if (parameter == 1) {
    CheckDlgButton(dialog, kDistPoints + kCopyOffset, BST_CHECKED);
    CheckDlgButton(dialog, kSprintPoints + kCopyOffset, BST_CHECKED);
  }
  SetDlgItemText(dialog, kFileName, ProfileGetString(kSection, "filename", "fislist.csv", Ini()));
  ShowDelimiter(dialog);
}

// Turns the letters and ticks into the shared column set and applies the file. The set is changed
// in memory only; ListInit loads the saved columns again when FISLIST is next opened.
void Update(Hwnd dialog) {
  if (IsDlgButtonChecked(dialog, kKey) != BST_CHECKED) {
    MessageBox(dialog, "ID-field (FIS-code) must be used", "Updating data from FIS-datatable (CSV)", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  FisListColumnsData& columns = FisListColumns();
  columns.fisCode = ColumnOfLetter(GetDlgItemText(dialog, kFisCode));
  // An unticked field gets column -1 whatever its letter says, which is how ApplyFisListPoints
  // knows to leave that value of the competitor alone.
  for (const LetterField& f : kLetterFields)
    columns.*f.column = IsDlgButtonChecked(dialog, f.field + kCopyOffset) == BST_CHECKED
                            ? ColumnOfLetter(GetDlgItemText(dialog, f.field))
                            : -1;
  const std::string path = GetDlgItemText(dialog, kFileName);
  // The added ";" makes sure there is a first character: an empty box gives ';', while "," gives
  // ",;" and so ','. The choice is used for this run and is not saved.
  const char delimiter = IsDlgButtonChecked(dialog, kTabDelimiter) == BST_CHECKED
                             ? '\t'
                             : (GetDlgItemText(dialog, kDelimiterChar) + ";")[0];
  char text[64];
  std::snprintf(text, sizeof text, "%d competitor changed", ApplyFisListPoints(path, delimiter));
  SetDlgItemText(dialog, kChanged, text);
}

void BrowseLookup(Hwnd dialog) {
  std::string path = GetDlgItemText(dialog, kFileName);
  if (AskFileName(dialog, 0, "csv", "Mist\xe4 haetaan", path, "Text Files|*.csv;*.txt|") != 1) return;
  ProfileWriteString(kSection, "filename", path, Ini());
  SetDlgItemText(dialog, kFileName, path);
}

}  // namespace

// The one column set, made at the first call and kept to the end of the program, so references to
// it stay valid.
FisListColumnsData& FisListColumns() {
  static FisListColumnsData columns;
  return columns;
}

// The settings count from 1, so the default 4 of "Surname" is held as 3. sprintPoints has no key
// and is not touched by loading or saving.
void LoadFisListColumns(std::string_view section) {
  FisListColumnsData& columns = FisListColumns();
  for (const ColumnKey& k : kColumnKeys) columns.*k.column = ProfileGetInt(section, k.key, k.defaultValue, Ini()) - 1;
}

void SaveFisListColumns(std::string_view section) {
  const FisListColumnsData& columns = FisListColumns();
  for (const ColumnKey& k : kColumnKeys) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", columns.*k.column + 1);
    ProfileWriteString(section, k.key, text, Ini());
  }
}

// Only the first three letters are compared, in either case, so "tab" also gives '\t'. Otherwise
// the first character counts, and an empty setting means ';'.
char FisListDelimiter() {
  const std::string text = ProfileGetString(kSection, "delimiter", ";", Ini());
  if (text.size() >= 3 && strncasecmp(text.c_str(), "TAB", 3) == 0) return '\t';
  return text.empty() ? ';' : text[0];
}

// Cuts field number `column`, counted from 0, out of the row, at most `width` bytes. Quotes have
// no special meaning. An empty field is still found: in "a;;c" column 1 gives true and an empty
// text, while column 3 gives false. On false *out is empty, which ShowFisListRow relies on to
// clear its fields.
bool FisListField(std::string_view row, char delimiter, int column, size_t width, std::string* out) {
  out->clear();
  if (column < 0) return false;
  size_t pos = 0;
  for (int n = 0; n < column; ++n) {
    const size_t next = row.find(delimiter, pos);
    if (next == std::string_view::npos) return false;
    pos = next + 1;
  }
  size_t end = pos;
  // A control character also ends the field, but a tab does so only when it is the delimiter, so
  // tabs inside the fields of a ';' file are kept.
  while (end < row.size() && row[end] != delimiter &&
         !(static_cast<unsigned char>(row[end]) < 32 && row[end] != '\t'))
    ++end;
  *out = std::string(row.substr(pos, std::min(end - pos, width)));
  return true;
}

// Lists the rows that pass the filters and returns their number, or -1 when the file cannot be
// opened. Rows are added to what the list box holds, so the caller empties it first.
int FillListFromListFile(const std::string& path, Hwnd list, char delimiter, std::string_view country,
                         std::string_view sex, int sortColumn) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return -1;
  const FisListColumnsData& columns = FisListColumns();
  // A filter counts only when it starts with something above a blank and its column is known;
  // otherwise rows of every country, or of both sexes, are listed.
  const bool byCountry = !country.empty() && static_cast<unsigned char>(country[0]) > ' ' && columns.country >= 0;
  const bool bySex = !sex.empty() && static_cast<unsigned char>(sex[0]) > ' ' && columns.sex >= 0;
  int listed = 0;
  std::string row;
  std::string field;
  // The offset is taken before each row is read, so it points at the row's first byte. Binary mode
  // keeps it a plain byte position that a later fseek can use.
  for (long position = std::ftell(file); ReadRow(file, &row); position = std::ftell(file)) {
    if (row.size() <= kShortRow) continue;
    if (byCountry) {
      if (!Field(row, delimiter, columns.country, 6, &field)) continue;
      // Compares at most three letters, in either case, and only as many as were typed: "FI" lets
      // "FIN" through, and "FINLAND" is compared as "FIN".
      if (strncasecmp(field.c_str(), std::string(country.substr(0, 3)).c_str(), std::min<size_t>(3, country.size())) != 0 ||
          field.size() < std::min<size_t>(3, country.size()))
        continue;
    }
    if (bySex && (!Field(row, delimiter, columns.sex, 3, &field) || field.empty() || field[0] != sex[0])) continue;
    // Only the copy is altered for display. `row` keeps its real delimiter, which the sort field
    // below is still cut by.
    std::string shown = row;
    if (static_cast<unsigned char>(delimiter) < ' ') std::replace(shown.begin(), shown.end(), delimiter, ';');
    // The sort value goes in front because the list box sorts by the text. A row without that
    // column is listed without a prefix.
    if (Field(row, delimiter, sortColumn, 20, &field)) shown = field + ": " + shown;
    // The index must come from the add itself: a sorted list box puts the new row anywhere, not at
    // the end.
    ListBoxSetItemData(list, ListBoxAddString(list, shown), position);
    ++listed;
  }
  std::fclose(file);
  return listed;
}

// Fills the edit fields from one list row, then proposes a class from the sex and birth year and a
// bib for that class. Nothing is stored in the event until Enter.
void ShowFisListRow(std::string_view row, char delimiter, Hwnd dialog) {
  const FisListColumnsData& columns = FisListColumns();
  std::string field;
  auto show = [&](int id, int column, size_t width) {
    // A missing column leaves `field` empty, so the control is cleared and nothing of the row
    // shown before remains.
    Field(row, delimiter, column, width, &field);
    SetDlgItemText(dialog, id, field);
  };
  show(kRowCountry, columns.country, 6);
  show(kRowFisCode, columns.fisCode, 10);
  show(kRowFisPoints, columns.fisPoints, 10);
  show(kRowClub, columns.club, 36);
  std::string surname;
  Field(row, delimiter, columns.surname, 63, &surname);
  std::string name = surname;
  if (Field(row, delimiter, columns.forename, 63, &field)) name = field + " " + surname;
  SetDlgItemText(dialog, kRowName, name);
  char sexLetter = 0;
  if (Field(row, delimiter, columns.sex, 3, &field) && !field.empty()) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(field[0])));
    if (c == 'D' || c == 'F' || c == 'L' || c == 'N') sexLetter = 'N';
    if (c == 'H' || c == 'M') sexLetter = 'M';
  }
  // An unknown or missing sex letter leaves the radio buttons as they are, and the class guess
  // below then goes by the button already chosen.
  if (sexLetter) CheckRadioButton(dialog, kWoman, kMan, sexLetter == 'M' ? kMan : kWoman);
  const int year = Field(row, delimiter, columns.birthdate, 12, &field) ? BirthYear(field) : 0;
  char text[16];
  std::snprintf(text, sizeof text, "%4d", year);
  SetDlgItemText(dialog, kRowBirthyear, text);
  const char sex = sexLetter ? sexLetter : (IsDlgButtonChecked(dialog, kMan) == BST_CHECKED ? 'M' : 'N');
  const int cls = GuessClassBySexAge(sex, year, 1);
  SelectClassInCombo(GetDlgItem(dialog, kRowClass), cls);
  // Without a class guessed the bib field keeps its number.
  if (cls >= 1 && cls <= Event().ClassCount()) SetDlgItemInt(dialog, kRowBib, HighestBibInClass(cls) + 1);
  SetDrawGroup(nullptr, dialog);
}

// Reads one row again from its offset and shows it. The position must be a row start stored for
// this same file; any other would start in the middle of a row. Gives the position back, or -1
// when the file or row cannot be read or the row is too short.
long ShowSelectedFisListRow(const std::string& path, Hwnd dialog, char delimiter, long position) {
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return -1;
  std::string row;
  const bool read = std::fseek(file, position, SEEK_SET) == 0 && ReadRow(file, &row);
  std::fclose(file);
  if (!read || row.size() < kShortRow) return -1;
  ShowFisListRow(row, delimiter, dialog);
  return position;
}

// Copies the chosen columns of each row to the competitor with its FIS code. Returns the rows
// matched, -1 without a code column and -2 when the file cannot be opened. Competitors who are not
// in the list keep their values.
int ApplyFisListPoints(const std::string& path, char delimiter) {
  const FisListColumnsData& columns = FisListColumns();
  if (columns.fisCode < 0) return -1;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return -2;
  int matched = 0;
  std::string row;
  std::string field;
  while (ReadRow(file, &row)) {
    if (row.size() < kShortRow || !Field(row, delimiter, columns.fisCode, 32, &field)) continue;
    const int index = FindCompetitorByFisCode(field, 0);
    // This also passes over a heading row, whose code column holds a title and no number.
    if (index < 0) continue;
    Competitor& c = CompetitorAt(index);
    auto points = [&](int column) {
      if (Field(row, delimiter, column, 32, &field) && !Trim(field).empty()) return ParseDecimal(field.data());
      return kNoPointsValue;
    };
    const bool distance = columns.fisPoints >= 0;
    const bool sprint = columns.sprintPoints >= 0;
    // With both columns ticked the lower points count: 45.2 and 60.1 give 45.2, a blank and 60.1
    // give 60.1, and two blanks give 1000000. With neither ticked the points are not touched.
    if (distance || sprint) {
      const double d = distance ? points(columns.fisPoints) : kNoPointsValue;
      const double s = sprint ? points(columns.sprintPoints) : kNoPointsValue;
      c.racePoints = static_cast<float>(distance && sprint ? std::min(d, s) : (distance ? d : s));
    }
    // The name is written anew from the ticked parts, so ticking the surname alone leaves only the
    // surname in the field.
    if (columns.surname >= 0 || columns.forename >= 0) {
      std::string name;
      if (columns.surname >= 0 && Field(row, delimiter, columns.surname, 32, &field)) name = Trim(field);
      if (columns.forename >= 0 && Field(row, delimiter, columns.forename, 32, &field)) name += " " + Trim(field);
      FillField(c.name.data(), 32, name.substr(0, 32));
    }
    if (columns.club >= 0 && Field(row, delimiter, columns.club, 36, &field)) {
      FillField(c.club.data(), 36, field);
    }
    if (columns.country >= 0 && Field(row, delimiter, columns.country, 6, &field)) {
      FillField(c.nation.data(), 6, field);
    }
    // "12.05.1990", "1990-05-12" and "1990" all give 1990; an empty cell, or a date
    // without its year, keeps the year the competitor has.
    if (columns.birthdate >= 0 && Field(row, delimiter, columns.birthdate, 12, &field)) {
      if (const int year = BirthYear(Trim(field)); year > 0) c.yearOfBirth = static_cast<int16_t>(year);
    }
    if (columns.sex >= 0 && Field(row, delimiter, columns.sex, 3, &field) && !field.empty()) {
      c.gender = field[0];
    }
    // Counts matched rows, whether or not a value differed; two rows with the same code count
    // twice, and the later one's values remain.
    ++matched;
  }
  std::fclose(file);
  return matched;
}

// Built at the first call and kept, so the reference stays valid as long as a dialog uses it.
const DialogTemplate& FisListTemplate() {
  static const DialogTemplate t = MakeListTemplate();
  return t;
}

const DialogTemplate& FisPointsLookupTemplate() {
  static const DialogTemplate t = MakeLookupTemplate();
  return t;
}

// Gives 1 for a message it has dealt with and 0 for the rest, which are left to the default
// handling.
LResult FisListProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  if (message == WM_INITDIALOG) {
    ListInit(dialog);
    return 1;
  }
  if (message == WM_CLOSE) {
    EndDialog(dialog, 0);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  // The notification code tells a new selection from the other events of the list and the class
  // box; the buttons do not look at it.
  const int code = static_cast<int>(HighWord(wParam));
  switch (static_cast<int>(LowWord(wParam))) {
    case kTabDelimiter:
    // Only shows or hides the character box. The delimiter is not saved before the next search.
    case kOtherDelimiter: ShowDlgItem(dialog, kDelimiterChar, IsDlgButtonChecked(dialog, kOtherDelimiter) == BST_CHECKED); break;
    case kSearch:
    case kRefresh: Search(dialog); break;
    case kBrowse: Browse(dialog); break;
    case kList:
      if (code == static_cast<int>(LBN_SELCHANGE) || code == static_cast<int>(LBN_DBLCLK)) SelectRow(dialog);
      break;
    case kRowClass:
      // Another class chosen: the bib above its highest is proposed.
      if (code == static_cast<int>(CBN_SELCHANGE)) {
        const int cls = GetComboSelection(GetDlgItem(dialog, kRowClass));
        if (cls >= 1 && cls <= Event().ClassCount()) SetDlgItemInt(dialog, kRowBib, HighestBibInClass(cls) + 1);
      }
      break;
    case kEnter: Enter(dialog); break;
    case kExit:
    // Escape arrives as IDCANCEL and closes the dialog as Exit does.
    case IDCANCEL: EndDialog(dialog, 0); break;
    default: return 0;
  }
  return 1;
}

LResult FisPointsLookupProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_INITDIALOG) {
    // The parameter given to OpenFisPointsLookup arrives here and decides which columns and ticks
    // the dialog starts with.
    LookupInit(dialog, lParam);
    return 1;
  }
  if (message == WM_CLOSE) {
    EndDialog(dialog, 0);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  switch (static_cast<int>(LowWord(wParam))) {
    case kTabDelimiter:
    case kOtherDelimiter: ShowDlgItem(dialog, kDelimiterChar, IsDlgButtonChecked(dialog, kOtherDelimiter) == BST_CHECKED); break;
    // The dialog stays open with the count shown, so another file or other columns can be applied
    // next.
    case kUpdate: Update(dialog); break;
    case kBrowse: BrowseLookup(dialog); break;
    case kExit:
    case IDCANCEL: EndDialog(dialog, 0); break;
    default: return 0;
  }
  return 1;
}

LParam OpenFisListDialog(Hwnd owner) { return DialogBox(owner, FisListTemplate(), FisListProc); }
// Modal: returns when the dialog has been closed, with the 0 given to EndDialog. A parameter of 1
// starts from the saved columns with the points ticked.
LParam OpenFisPointsLookup(Hwnd owner, LParam parameter) {
  return DialogBox(owner, FisPointsLookupTemplate(), FisPointsLookupProc, parameter);
}

}  // namespace tikora
