/*
 * Compares the competitors of the event with a licence database, by licence number or by name, and
 * shows and prints what differs. MakeCheckRecord turns a competitor into a LicenceRecord,
 * CompareNumbers or CompareNames looks that up, and the findings go to two list boxes and through
 * PrintCheckRow to the printed list. Depending on the ticked options, both comparisons also write
 * database values straight into the competitor records. The print state in CheckRun lasts for one
 * opening of the dialog: Init resets it and begins the database session, and Close ends the page
 * and the session.
 */
#include "registration/checks_dialog.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "registration/registration_fillers.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "services/class_selection.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "registration/competitor_sheet.h"
#include "results/list_kinds.h"
#include "results/list_line.h"
#include "results/print_layer.h"

namespace tikora {

using namespace platform;

namespace {

// The labels can share one id because no code here looks them up.
constexpr int kStatic = -1;
constexpr int kDefaultLatestYear = 1989;

struct CheckRun {
  // -1 stands for not yet counted, as 0 is a possible count.
  int advertLines = -1;  // counted once by the first row
  bool headingDue = false;  // the dialog's list is headed by its first row: no rows, no list
};
// One instance serves the dialog and PrintCheckRow alike; it outlives the dialog, so Init has to
// reset it at each opening.
CheckRun& Run() {
  static CheckRun run;
  return run;
}

bool IsRecord(int index) { return index >= 0 && index < Event().CompetitorCount(); }

// Clears the whole array first and copies at most N - 1 characters, so the result ends in a zero
// byte even when the text is cut.
template <size_t N>
void CopyTrimmed(std::array<char, N>& out, const char* field, int width) {
  out.fill(0);
  const std::string text = TrimmedField(field, width);
  std::memcpy(out.data(), text.data(), std::min(text.size(), N - 1));
}

// The field need not be zero-terminated: reading stops at the first zero byte or at the width,
// whichever comes first.
std::string Text(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

// Runs of blanks and tabs from `from` on become ';'.
std::string Collapsed(std::string row, size_t from) {
  // A row that ends at or before `from` has no tail to collapse, and substr would throw for a
  // start beyond the end.
  if (row.size() <= from) return row;
  std::string tail = row.substr(from);
  std::vector<char> buffer(tail.begin(), tail.end());
  buffer.push_back(0);
  const int length = CollapseSeparatorRuns(buffer.data(), 2, ';', " \t");
  return row.substr(0, from) + std::string(buffer.data(), static_cast<size_t>(std::max(length, 0)));
}

// The licence is right-aligned in eight columns because the selection handler reads it back from
// the first eight characters of the row. Collapsing starts at position 11, past the number, the
// blank and two characters of the name, so the padding of a short number is not turned into ';'.
std::string DbRow(const LicenceRecord& r) {
  char head[16];
  snprintf(head, sizeof head, "%8u", r.licence);
  return Collapsed(std::string(head) + " " + Text(r.name.data(), 32) + " " + Text(r.club.data(), 36), 11);
}

int AddRow(Hwnd dialog, int listId, const std::string& row, LParam data) {
  Hwnd list = GetDlgItem(dialog, listId);
  // Position -1 appends the row at the end, which keeps the order in which the comparison found
  // it.
  const int item = ListBoxInsertString(list, -1, row);
  ListBoxSetItemData(list, item, data);
  return item;
}

// Puts the competitor index in front of the formatted text, so index 7 starts the row with
// "T0007". The attribute lets the compiler check the arguments against the format, and a body of
// more than 255 characters is cut.
std::string IndexRow(int index, const char* format, ...) __attribute__((format(printf, 2, 3)));
std::string IndexRow(int index, const char* format, ...) {
  char head[16];
  snprintf(head, sizeof head, "T%04d", index);
  char body[256];
  va_list args;
  va_start(args, format);
  vsnprintf(body, sizeof body, format, args);
  va_end(args);
  return std::string(head) + body;
}

void ShowCompetitor(Hwnd dialog, int index) {
  // SelectedOwn gives -1 when no usable row is selected; the fields then keep what they showed.
  if (!IsRecord(index)) return;
  const Competitor& c = CompetitorAt(index);
  SetDlgItemText(dialog, kCheckOwnName, TrimmedField(c.name.data(), 32));
  SetDlgItemText(dialog, kCheckOwnClub, TrimmedField(c.club.data(), 36));
  const int cls = c.classIndex;
  SetDlgItemText(dialog, kCheckOwnClass,
                 cls >= 0 && cls <= Event().ClassCount() ? TrimmedField(ClassAt(cls).code.data(), 6) : "");
  SetDlgItemText(dialog, kCheckOwnLicence, TrimmedField(c.licence.data(), 8));
}

void ShowAthlete(Hwnd dialog, const LicenceRecord& r) {
  SetDlgItemText(dialog, kCheckDbName, Text(r.name.data(), 32));
  SetDlgItemText(dialog, kCheckDbClub, Text(r.club.data(), 36));
  SetDlgItemInt(dialog, kCheckDbYear, r.birthYear);
  SetDlgItemInt(dialog, kCheckDbLicence, static_cast<int>(r.licence));
  // 'N' and 'D' select the female button; any other letter, a blank one included, selects the male
  // one.
  CheckRadioButton(dialog, kCheckMale, kCheckFemale, r.sex == 'N' || r.sex == 'D' ? kCheckFemale : kCheckMale);
}

std::string ClassCode(int cls) {
  // Class 0 and numbers beyond the class count give an empty code, so a suggested class outside
  // the event prints as blank.
  return cls >= 1 && cls <= Event().ClassCount() ? std::string(ClassAt(cls).code.data(), 6) : std::string();
}

void Progress(Hwnd dialog, bool on) {
  if (on) {
    const Rect client = GetClientRect(dialog);
    Hwnd bar = CreateControl(dialog, WindowKind::ProgressBar, kCheckProgress, "", WS_CHILD | WS_VISIBLE,
                             Rect{0, client.Height() - 14, client.Width(), client.Height()});
    // The range is at least 1, so that an event without competitors does not give the bar an empty
    // one.
    ProgressSetRange(bar, 0, std::max(Event().CompetitorCount(), 1));
    ProgressSetStep(bar, 1);
  } else if (Hwnd bar = GetDlgItem(dialog, kCheckProgress)) {
    DestroyWindow(bar);
  }
  // The Done button is disabled while a comparison runs and comes back when the bar is removed.
  EnableDlgItem(dialog, kCheckDone, !on);
}

void Step(Hwnd dialog) {
  if (Hwnd bar = GetDlgItem(dialog, kCheckProgress)) ProgressStepIt(bar);
}

void Empty(Hwnd dialog) {
  ListBoxResetContent(GetDlgItem(dialog, kCheckOwnList));
  ListBoxResetContent(GetDlgItem(dialog, kCheckDbList));
}

// Drops one leading '*' so that a marked name still equals the competitor's: "*ABC" compares as
// "ABC".
std::string NameOf(const LicenceRecord& r) {
  const std::string name = Text(r.name.data(), 32);
  return !name.empty() && name[0] == '*' ? name.substr(1) : name;
}

// Copies the sex, birth year and FIS code the database knows; a field it leaves blank
// (no FIS column, a year "*", a category without a sex letter) keeps the competitor's
// own value.
void CopyKnownFields(const LicenceRecord& db, Competitor* c) {
  // Just these two letters are copied; a 'D' leaves the competitor's own value, although
  // ShowAthlete shows it as female.
  const bool sexKnown = db.sex == 'M' || db.sex == 'N';
  if (sexKnown && c->gender != db.sex) {
    c->gender = db.sex;
  }
  if (db.birthYear > 0 && c->yearOfBirth != db.birthYear) {
    c->yearOfBirth = db.birthYear;
  }
  // Stored as the competitor sheet stores a typed one: a number right-justified.
  const std::string fis = TrimmedField(db.fisCode.data(), 11);
  // Both sides are trimmed before comparing, so a code that differs in padding alone is not
  // rewritten.
  if (!fis.empty() && TrimmedField(c->fisCode.data(), 10) != fis) FillCodeField(c->fisCode.data(), 10, fis);
}

// Sorts each competitor into one of four cases: no licence number, a number the database lacks, a
// record that agrees, or one whose name or club differs. Agreement adds no row; a difference adds
// one to each list, in the same order.
void CompareNumbers(Hwnd dialog) {
  Empty(dialog);
  const bool fixClubs = IsDlgButtonChecked(dialog, kCheckFixClubs) != 0;
  const bool copy = IsDlgButtonChecked(dialog, kCheckCopyFromDb) != 0;
  Progress(dialog, true);
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    Step(dialog);
    LicenceRecord own;
    // The name and club used below are copies taken before any change, so the rows show what the
    // competition held.
    const int32_t licence = MakeCheckRecord(CompetitorAt(i), &own);
    const std::string code = ClassCode(CompetitorAt(i).classIndex);
    const std::string name = Text(own.name.data(), 32), club = Text(own.club.data(), 36);
    if (licence == 0) {
      AddRow(dialog, kCheckOwnList, IndexRow(i, "  0 %s %s ", name.c_str(), club.c_str()), i);
      PrintCheckRow(0, code.c_str(), name.c_str(), club.c_str(), " ??");
      // A call with no number and no texts prints an empty line, which separates this competitor
      // from the next.
      PrintCheckRow(0, nullptr, nullptr, nullptr, nullptr);
      continue;
    }
    LicenceRecord db;
    if (FindLicenceRecord(static_cast<uint32_t>(licence), &db) != 0) {
      AddRow(dialog, kCheckOwnList, IndexRow(i, " %d puuttuu %s %s ", licence, name.c_str(), club.c_str()), i);
      PrintCheckRow(licence, code.c_str(), name.c_str(), club.c_str(), "Puute");
      PrintCheckRow(0, nullptr, nullptr, nullptr, nullptr);
      continue;
    }
    Competitor& c = CompetitorAt(i);
    // This comes before the comparison, so sex, birth year and FIS code are copied even when name
    // and club agree.
    if (copy) CopyKnownFields(db, &c);
    const bool nameDiffers = name != NameOf(db);
    const bool clubDiffers = club != Text(db.club.data(), 36);
    if (!nameDiffers && !clubDiffers) continue;
    AddRow(dialog, kCheckOwnList, IndexRow(i, " %d %s %s ", licence, name.c_str(), club.c_str()), i);
    PrintCheckRow(licence, code.c_str(), name.c_str(), club.c_str(), "Kisa");
    AddRow(dialog, kCheckDbList, Format("%u %s %s ", db.licence, db.name.data(), db.club.data()), static_cast<LParam>(db.licence));
    PrintCheckRow(static_cast<int32_t>(db.licence), ClassCode(db.suggestedClass).c_str(), db.name.data(), db.club.data(),
                  "Kanta");
    PrintCheckRow(0, nullptr, nullptr, nullptr, nullptr);
    // Correcting the club hangs on its own option and does not need the copying option to be
    // ticked.
    if (clubDiffers && fixClubs) {
      FillField(c.club.data(), 36, Text(db.club.data(), 36));
    }
    if (nameDiffers && copy) {
      FillField(c.name.data(), 32, Text(db.name.data(), 32));
    }
  }
  Progress(dialog, false);
}

// Searches the database by name for each competitor of a class, and treats no match, a single
// match and several matches differently. The outer loop goes by class, so the printout follows the
// class order; a competitor whose class index is outside 1 to the class count is not visited.
void CompareNames(Hwnd dialog) {
  Empty(dialog);
  const bool all = IsDlgButtonChecked(dialog, kCheckAll) != 0;
  const bool onlyFound = IsDlgButtonChecked(dialog, kCheckOnlyFound) != 0;
  const int latest = GetDlgItemInt(dialog, kCheckLatestYear);
  Progress(dialog, true);
  for (int cls = 1; cls <= Event().ClassCount(); ++cls) {
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      if (CompetitorAt(i).classIndex != cls) continue;
      Step(dialog);
      LicenceRecord own;
      const int32_t licence = MakeCheckRecord(CompetitorAt(i), &own);
      // Unless all are to be compared, those who already have a licence number are skipped.
      if (licence != 0 && !all) continue;
      const std::string name = Text(own.name.data(), 32), club = Text(own.club.data(), 36);
      const std::string code = ClassCode(cls);
      LicenceRecord match, previous;
      int matches = 0;
      long position = 0;
      // The position returned is where the next search goes on from; 0 starts at the beginning,
      // and a result of 0 or less ends the search.
      while ((position = FindLicenceRecordByName(name, &match, position, latest, false)) > 0) {
        // Rows lag one match behind, because a single match must not be listed here but go to its
        // own branch. With matches A, B and C, A is listed when B is found, B when C is found, and
        // C after the loop.
        if (matches > 0) {
          AddRow(dialog, kCheckDbList, DbRow(previous), static_cast<LParam>(previous.licence));
          PrintCheckRow(static_cast<int32_t>(previous.licence), nullptr, previous.name.data(), previous.club.data(), "");
        }
        previous = match;
        ++matches;
      }
      if (matches == 0) {
        AddRow(dialog, kCheckOwnList, Collapsed(IndexRow(i, " %s  %s", name.c_str(), club.c_str()), 7), i);
        // The option keeps a competitor without both number and match off the printout; the row in
        // the list box is added all the same.
        if (!(onlyFound && licence == 0)) {
          PrintCheckRow(licence, code.c_str(), name.c_str(), club.c_str(), "PUUTE");
          PrintCheckRow(0, nullptr, nullptr, nullptr, nullptr);
        }
      } else if (matches == 1) {
        // The only match carries the number the competitor already has, so there is nothing to
        // report.
        if (static_cast<int32_t>(previous.licence) == licence) continue;
        // Both persons are put in the fields first, so the operator can compare them while the
        // question is open.
        ShowCompetitor(dialog, i);
        ShowAthlete(dialog, previous);
        PrintCheckRow(licence, code.c_str(), name.c_str(), club.c_str(), "Kisa");
        PrintCheckRow(static_cast<int32_t>(previous.licence), nullptr, previous.name.data(), previous.club.data(),
                      "Oikea ?");
        PrintCheckRow(0, nullptr, nullptr, nullptr, nullptr);
        bool take = false;
        // Replacing an existing number needs a Yes, and No is the default. A missing number is
        // filled in without asking if the birth year is within the limit and the name has no '*':
        // with a limit of 1989, 1985 is taken and 1990 is not.
        if (licence != 0)
          take = MessageBox(dialog, "Eri lisenssinumerot", "Vaihdetaanko", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
        else
          take = previous.birthYear <= latest && previous.name[0] != '*';
        if (take) {
          // The ninth byte is for the terminator; the record's field takes the eight characters
          // without it.
          char text[9];
          FormatLicenceNumber(text, "", static_cast<int32_t>(previous.licence), true);
          std::memcpy(CompetitorAt(i).licence.data(), text, 8);
        }
      } else {
        // The last match is still held back by the loop and is listed here.
        AddRow(dialog, kCheckDbList, DbRow(previous), static_cast<LParam>(previous.licence));
        PrintCheckRow(static_cast<int32_t>(previous.licence), nullptr, previous.name.data(), previous.club.data(), nullptr);
        AddRow(dialog, kCheckOwnList, Collapsed(IndexRow(i, " %s %s", name.c_str(), club.c_str()), 7), i);
        PrintCheckRow(licence, code.c_str(), name.c_str(), club.c_str(), "Haettu");
        PrintCheckRow(0, nullptr, nullptr, nullptr, nullptr);
      }
    }
  }
  Progress(dialog, false);
}

void FindNumber(Hwnd dialog) {
  const int number = std::atoi(GetDlgItemText(dialog, kCheckDbLicence).c_str());
  // An empty field or text without a leading number reads as 0, and the shown athlete stays.
  if (number < 1) return;
  LicenceRecord r;
  if (FindLicenceRecord(static_cast<uint32_t>(number), &r) == 0)
    ShowAthlete(dialog, r);
  else
    SetDlgItemText(dialog, kCheckDbName, "Ei tietoa");
}

void FindInDb(Hwnd dialog) {
  const std::string name = GetDlgItemText(dialog, kCheckDbSearch).substr(0, 32);
  // The length is checked before the list is emptied, so a name that is too short leaves the
  // earlier results in place.
  if (name.size() < 3) {
    SetDlgItemText(dialog, kCheckMessage, "Liian lyhyt nimi");
    return;
  }
  ListBoxResetContent(GetDlgItem(dialog, kCheckDbList));
  const int latest = GetDlgItemInt(dialog, kCheckLatestYear);
  LicenceRecord r;
  long position = 0;
  while ((position = FindLicenceRecordByName(name, &r, position, latest, true)) > 0)
    AddRow(dialog, kCheckDbList, DbRow(r), static_cast<LParam>(r.licence));
}

// Returns the competitor of the selected row, or -1. The sign tells the two kinds of row data
// apart: -8 from the name search and 7 from a comparison both mean index 7.
int SelectedOwn(Hwnd dialog) {
  Hwnd list = GetDlgItem(dialog, kCheckOwnList);
  const int row = ListBoxGetCurSel(list);
  if (row < 0) return -1;
  const LParam data = ListBoxGetItemData(list, row);
  // The name search lists by -(index + 1); the comparisons by the index itself.
  const int index = data < 0 ? CompetitorOfNameRow(data) : static_cast<int>(data);
  return IsRecord(index) ? index : -1;
}

void Init(Hwnd dialog) {
  Run() = CheckRun{};
  // A missing database is told once for the whole run, not once per competitor.
  BeginLicenceDbSession(dialog);
  // The limit comes from the SVUOSI setting of the ini file, or 1989 without it, and the operator
  // can change it before a comparison.
  SetDlgItemInt(dialog, kCheckLatestYear,
                ProfileGetInt(Links().rankingSection(), "SVUOSI", kDefaultLatestYear, WorkFilePath("Tikora.ini")));
  for (int id : {kCheckOwnName, kCheckDbName}) EditSetLimit(GetDlgItem(dialog, id), 33);
  for (int id : {kCheckOwnClub, kCheckDbClub}) EditSetLimit(GetDlgItem(dialog, id), 37);
  EditSetLimit(GetDlgItem(dialog, kCheckOwnClass), 6);
  for (int id : {kCheckOwnLicence, kCheckDbLicence}) EditSetLimit(GetDlgItem(dialog, id), 9);
  // All four options start ticked, so a comparison changes competitor records unless the operator
  // unticks them first.
  for (int id : {kCheckAll, kCheckCopyFromDb, kCheckFixClubs, kCheckOnlyFound}) CheckDlgButton(dialog, id, BST_CHECKED);
  Run().headingDue = true;
}

// Ends the print page and then the database session that Init began; both have to stay open until
// the last comparison is over.
void Close(Hwnd dialog) {
  Run().headingDue = false;
  EndPrintPage(0);
  PrintState().printLineNo = PrintLine(kPrintEnd);
  EndLicenceDbSession();
  EndDialog(dialog, 0);
}

}  // namespace

int32_t MakeCheckRecord(const Competitor& competitor, LicenceRecord* out) {
  const std::string licence = TrimmedField(competitor.licence.data(), 8);
  // Text without a leading number gives 0 and a negative number is raised to 0, so callers can
  // take 0 as no licence.
  out->licence = static_cast<uint32_t>(std::max(0L, std::strtol(licence.c_str(), nullptr, 10)));
  CopyTrimmed(out->name, competitor.name.data(), 32);
  CopyTrimmed(out->club, competitor.club.data(), 36);
  const int cls = competitor.classIndex;
  // Class 0 is accepted here, unlike in ClassCode; an index out of range gives an empty category.
  if (cls >= 0 && cls <= Event().ClassCount())
    CopyTrimmed(out->category, ClassAt(cls).code.data(), 6);
  else
    out->category.fill(0);
  return static_cast<int32_t>(out->licence);
}

// Prints one row in fixed columns and returns its length. A licence of 0 and null texts leave
// their columns blank.
int PrintCheckRow(int32_t licence, const char* classCode, const char* name, const char* club, const char* remark) {
  CheckRun& run = Run();
  if (run.advertLines < 0) run.advertLines = EndPrintPage(1);
  PrintStateData& p = PrintState();
  if (run.headingDue || p.printLineNo > p.pageLines - run.advertLines) PrintResultListHeader(-1, kCheckListKind);
  run.headingDue = false;
  ListLine line;
  line.Blank();
  if (licence > 0) line.Put(1, Format("%7ld ", static_cast<long>(licence)));
  if (classCode) line.PutField(10, classCode, static_cast<int>(strnlen(classCode, 6)));
  if (name) line.PutField(18, name, static_cast<int>(strnlen(name, 32)));
  if (club) {
    std::string text(club, strnlen(club, 36));
    if (remark && text.size() > 24) text.resize(24);  // up to column 68
    line.PutField(44, text.c_str(), static_cast<int>(text.size()));
  }
  if (remark) line.Put(70, std::string(remark).substr(0, 10));
  std::string text = line.Text();
  if (text.size() > 80) text.resize(80);
  // For a row of blanks find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole text
  // is erased and an empty line goes out.
  text.erase(text.find_last_not_of(' ') + 1);
  OutputListText(-1, text);
  return static_cast<int>(text.size());
}

const DialogTemplate& ChecksTemplate() {
  // The template is built at the first call and reused, so the reference returned stays valid.
  static const DialogTemplate t = [] {
    DialogTemplate d{"TARKISTUS", "Tarkistukset", 0, 0, 420, 270, {}};
    d.controls = {
        Label(kStatic, "T\xe4m\xe4n kilpailun tiedot", 7, 5, 150, 10),
        ListBox(kCheckOwnList, 7, 16, 200, 110, LBS_NOTIFY | WS_VSCROLL | WS_BORDER),
        Label(kStatic, "Lisenssikannan kilpailijat", 213, 5, 150, 10),
        ListBox(kCheckDbList, 213, 16, 200, 110, LBS_NOTIFY | WS_VSCROLL | WS_BORDER),
        EditBox(kCheckOwnName, 7, 130, 130, 12),
        EditBox(kCheckOwnClass, 142, 130, 30, 12),
        EditBox(kCheckOwnLicence, 176, 130, 31, 12),
        EditBox(kCheckOwnClub, 7, 145, 200, 12),
        EditBox(kCheckDbName, 213, 130, 130, 12),
        EditBox(kCheckDbLicence, 347, 130, 38, 12),
        Button(kCheckFindNumber, "Hae &Lis.nroa", 347, 145, 66, 14),
        EditBox(kCheckDbClub, 213, 145, 130, 12),
        Label(kStatic, "Syntym\xe4vuosi", 213, 162, 50, 10),
        EditBox(kCheckDbYear, 265, 160, 35, 12),
        RadioButton(kCheckMale, "Mies", 305, 160, 35, 12, WS_GROUP | WS_TABSTOP),
        RadioButton(kCheckFemale, "Nainen", 342, 160, 45, 12),
        EditBox(kCheckOwnSearch, 7, 165, 130, 12),
        Button(kCheckFindOwn, "Hae &Nimell\xe4", 142, 164, 65, 14),
        EditBox(kCheckDbSearch, 213, 178, 130, 12),
        Button(kCheckFindDb, "Nimihaku", 347, 177, 66, 14),
        Label(kStatic, "Suurin kelpaava syntym\xe4vuosi", 7, 184, 110, 10),
        EditBox(kCheckLatestYear, 120, 182, 35, 12),
        Button(kCheckCompareNumbers, "Vertaa numerot", 7, 200, 70, 14),
        Button(kCheckCompareNames, "Vertaa nimet", 82, 200, 70, 14),
        CheckBox(kCheckAll, "Kaikki verrataan", 7, 218, 90, 12),
        CheckBox(kCheckOnlyFound, "Listaa vain l\xf6ytyneet", 100, 218, 95, 12),
        CheckBox(kCheckFixClubs, "Korjaa seuranimet", 213, 200, 90, 12),
        CheckBox(kCheckCopyFromDb, "Kopioi lisenssikannasta", 305, 200, 108, 12),
        Button(kCheckEdit, "&Korjaa", 213, 218, 60, 14),
        EditBox(kCheckMessage, 7, 236, 300, 12, ES_READONLY),
        DefaultButton(kCheckDone, "&Valmis", 343, 234, 70, 14),
    };
    return d;
  }();
  return t;
}

int OpenChecks(Hwnd owner) {
  DialogBox(owner, ChecksTemplate(), ChecksDlgProc, 0);
  return 0;
}

LResult ChecksDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  switch (message) {
    case WM_INITDIALOG: Init(dialog); return 1;
    case WM_COMMAND: {
      const int id = static_cast<int>(LowWord(wParam));
      const uint32_t code = HighWord(wParam);
      if (id == kCheckDbList && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
        Hwnd list = GetDlgItem(dialog, kCheckDbList);
        const int row = ListBoxGetCurSel(list);
        if (row < 0) return 1;
        const std::string number = ListBoxGetText(list, row).substr(0, 8);
        // The number found is put in the competitor's field as well, but for display: no record
        // changes here.
        SetDlgItemText(dialog, kCheckDbLicence, number);
        SetDlgItemText(dialog, kCheckOwnLicence, number);
        FindNumber(dialog);
        return 1;
      }
      if (id == kCheckOwnList && (code == LBN_SELCHANGE || code == LBN_DBLCLK)) {
        ShowCompetitor(dialog, SelectedOwn(dialog));
        return 1;
      }
      // Other notifications, such as those of the edit fields, are left unhandled; IDCANCEL passes
      // whatever its code.
      if (code != BN_CLICKED && id != IDCANCEL) return 0;
      switch (id) {
        case kCheckCompareNumbers: CompareNumbers(dialog); return 1;
        case kCheckCompareNames: CompareNames(dialog); return 1;
        case kCheckFindNumber: FindNumber(dialog); return 1;
        case kCheckFindOwn:
          // These rows carry the negative form of the index, which SelectedOwn decodes.
          FillCompetitorNameList(GetDlgItemText(dialog, kCheckOwnSearch).substr(0, 32), dialog, kCheckOwnList,
                                 kNameRowsByIndex);
          return 1;
        case kCheckFindDb: FindInDb(dialog); return 1;
        case kCheckEdit:
          if (const int index = SelectedOwn(dialog); index >= 0) {
            EditCompetitor(dialog, index);
            // The fields are filled again, as the edit may have changed the record.
            ShowCompetitor(dialog, index);
          }
          return 1;
        case kCheckDone:
        // Posting WM_CLOSE sends both ways out through Close, so printing and the database session
        // are ended there.
        case IDCANCEL: PostMessage(dialog, WM_CLOSE, 0, 0); return 1;
      }
      return 0;
    }
    case WM_CLOSE: Close(dialog); return 1;
  }
  return 0;
}

}  // namespace tikora
