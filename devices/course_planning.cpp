/*
 * Runs a modal dialog for editing courses, the classes linked to them and the finish codes. A
 * course is one key in the RADAT section of Tikora.ini, its controls separated by commas and each
 * control's codes held in parentheses. While a course is edited, the rows of the control list are
 * the only working copy: ControlRow writes them, CodesOfRow reads them back and SaveCourse joins
 * them into the ini value. The enabled state of the Save and Archive buttons serves as the record
 * of unsaved changes, so code that fills the fields must also set the buttons right.
 */
#include "devices/course_planning.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "devices/courses.h"
#include "devices/emit250.h"
#include "devices/emit_file.h"
#include "devices/punch_check.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"

namespace tikora {

using namespace platform;

namespace {

std::string Ini() { return WorkFilePath("Tikora.ini"); }

// strchr also finds the terminating NUL, so a NUL character inside the text counts as a separator
// too.
bool IsCodeSeparator(char c) { return std::strchr("( ),;:.-/", c) != nullptr; }

// Tokens that are not whole numbers from 0 to 255 are skipped without using up the limit:
// "31;300,4x 45" gives 31 and 45. The hyphen is a separator, so "12-14" means the two codes 12 and
// 14, not a range.
std::vector<int> Codes(const std::string& text, size_t limit) {
  std::vector<int> codes;
  size_t i = 0;
  while (i < text.size() && codes.size() < limit) {
    while (i < text.size() && IsCodeSeparator(text[i])) ++i;
    if (i >= text.size()) break;
    const size_t from = i;
    while (i < text.size() && !IsCodeSeparator(text[i])) ++i;
    char* end = nullptr;
    const long v = std::strtol(text.c_str() + from, &end, 10);
    // The end pointer must reach the end of the token, which turns away "4x"; a number too big for
    // long becomes LONG_MAX and fails the upper bound.
    if (end == text.c_str() + i && v >= 0 && v <= 255) codes.push_back(static_cast<int>(v));
  }
  return codes;
}

// The codes 250 and 100 become " 250, 100,", with a space before and a comma after each code. This
// one form is used both in the field and in the ini file.
std::string FinishCodesText(const std::vector<int>& codes) {
  std::string text;
  for (int c : codes) text += " " + std::to_string(c) + ",";
  return text;
}

DialogTemplate MakeTemplate() {
  DialogTemplate t;
  t.name = "EMITIT";
  t.caption = "EMIT-tunnusten sijoittelu reiteille";
  t.cx = 360;
  t.cy = 236;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  // Both the course and the control list are sorted, so a new row's position must be taken from
  // ListBoxAddString. LBS_NOTIFY is what makes them send the LBN_SELCHANGE that PlanningProc waits
  // for. Some strings are split after a hex escape because a following letter a to f would be read
  // as part of it.
  t.controls = {
      Label(-1, "Radat", 6, 4, 80, 9),
      ListBox(kPlanCourseList, 6, 14, 80, 120, LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER),
      Label(-1, "Radan tunnus", 6, 138, 80, 9),
      EditBox(kPlanCourseId, 6, 148, 80, 12),
      Button(kPlanNewCourse, "&Uusi rata", 6, 164, 80, 14),
      Button(kPlanDropCourse, "&H\xe4vit\xe4 rata", 6, 180, 80, 14),
      Label(-1, "Rastit", 94, 4, 120, 9),
      ListBox(kPlanControlList, 94, 14, 130, 120, LBS_SORT | LBS_NOTIFY | WS_VSCROLL | WS_BORDER),
      Label(-1, "Rasti", 94, 140, 26, 9), EditBox(kPlanOrdinal, 122, 138, 24, 12),
      EditBox(kPlanCodes, 150, 138, 74, 12),
      Button(kPlanChange, "&Muuta", 94, 154, 64, 14),
      Button(kPlanDelete, "&Poista", 160, 154, 64, 14),
      Label(-1, "Uusi", 94, 174, 26, 9), EditBox(kPlanNewOrdinal, 122, 172, 24, 12),
      EditBox(kPlanNewCodes, 150, 172, 74, 12),
      Button(kPlanAdd, "&Lis\xe4\xe4", 94, 188, 64, 14),
      Button(kPlanRenumber, "&Numeroi uudelleen", 160, 188, 64, 14),
      Button(kPlanSave, "&Talleta t\xe4m\xe4n radan muutokset", 94, 206, 130, 14),
      Label(-1, "Sarjat radalla", 232, 4, 120, 9),
      ListBox(kPlanClassList, 232, 14, 122, 50, WS_VSCROLL | WS_BORDER),
      ComboBox(kPlanClassCombo, 232, 68, 60, 12),
      Button(kPlanLink, "&Kytke sarjaan", 296, 67, 58, 14),
      Label(-1, "Maalin tunnukset", 232, 90, 122, 9),
      EditBox(kPlanFinishCodes, 232, 100, 122, 12),
      CheckBox(kPlanRealStart, "Tod. l\xe4ht\xf6" "aika", 232, 116, 122, 10),
      Button(kPlanArchive, "&Arkistoi", 232, 130, 60, 14),
      Label(-1, "Mallileimaukset", 232, 150, 122, 9),
      ComboBox(kPlanCardCombo, 232, 160, 60, 12),
      Button(kPlanFetchCards, "Hae &Emitit", 296, 159, 58, 14),
      Button(kPlanCourseFromCard, "T\xe4st\xe4 &rata", 232, 176, 60, 14),
      DefaultButton(kPlanDone, "&Valmis", 298, 216, 56, 14),
  };
  return t;
}

std::string Selected(Hwnd list) {
  const int row = ListBoxGetCurSel(list);
  return row < 0 ? std::string() : ListBoxGetText(list, row);
}

// The number is padded to two places so that " 9" sorts before "10" in the sorted list; this holds
// up to 99. A normalised control has at most 24 codes, 95 characters with separators, and fits the
// buffer.
std::string ControlRow(int ordinal, const std::string& codes) {
  char text[160];
  std::snprintf(text, sizeof text, "%2d: (%s)", ordinal, codes.c_str());
  return text;
}

void FillCourseList(Hwnd d) {
  const Hwnd list = GetDlgItem(d, kPlanCourseList);
  ListBoxResetContent(list);
  for (const std::string& key : ProfileKeys("RADAT", Ini())) ListBoxAddString(list, key);
}

// The value "(31;32),(45)" becomes the rows " 1: (31;32)" and " 2: (45)", and 3 is offered as the
// next ordinal. Parentheses are stripped first because ControlRow adds its own pair.
void FillControls(Hwnd d, const std::string& id) {
  const Hwnd list = GetDlgItem(d, kPlanControlList);
  ListBoxResetContent(list);
  const std::string value = ProfileGetString("RADAT", id, "", Ini()).substr(0, 600);
  int ordinal = 0;
  size_t at = 0;
  // The position may equal the size, so a comma at the very end gives one more, empty control;
  // SaveCourse leaves such rows out. An empty value gives no rows.
  while (!value.empty() && at <= value.size()) {
    size_t comma = value.find(',', at);
    if (comma == std::string::npos) comma = value.size();
    std::string control = value.substr(at, comma - at);
    control.erase(std::remove(control.begin(), control.end(), '('), control.end());
    control.erase(std::remove(control.begin(), control.end(), ')'), control.end());
    ListBoxAddString(list, ControlRow(++ordinal, control));
    at = comma + 1;
  }
  SetDlgItemInt(d, kPlanNewOrdinal, ordinal + 1);
}

void FillClasses(Hwnd d, const std::string& id) {
  const Hwnd list = GetDlgItem(d, kPlanClassList);
  ListBoxResetContent(list);
  for (int c = 1; c <= Event().ClassCount(); ++c) {
    // Compares at most 12 characters and ignores case. The test for an empty id is needed because
    // it would otherwise match each class that has no course.
    if (strncasecmp(TrimmedTrack(ClassAt(c)).c_str(), id.c_str(), 12) != 0 || id.empty()) continue;
    const auto& code = ClassAt(c).code;
    ListBoxAddString(list, std::string(code.data(), static_cast<size_t>(TrimmedLength(code.data(), 6))));
  }
}

// Takes the text between the first opening and the last closing parenthesis. A row without such a
// pair gives an empty text, which SaveCourse and Renumber take as a row to leave out.
std::string CodesOfRow(const std::string& row) {
  const size_t open = row.find('('), close = row.rfind(')');
  if (open == std::string::npos || close == std::string::npos || close < open) return {};
  return row.substr(open + 1, close - open - 1);
}

// Stores the rows under the id in the edit field, not under the selected list row, so saving after
// the id was changed writes to the new key and leaves the old one. An id shorter than two
// characters stores nothing and leaves the Save button as it was.
void SaveCourse(Hwnd d) {
  const std::string id = GetDlgItemText(d, kPlanCourseId);
  if (id.size() < 2) return;
  const Hwnd list = GetDlgItem(d, kPlanControlList);
  std::string value;
  const int rows = ListBoxGetCount(list);
  for (int r = 0; r < rows; ++r) {
    const std::string codes = CodesOfRow(ListBoxGetText(list, r));
    if (codes.empty()) continue;
    if (!value.empty()) value += ',';
    value += "(" + codes + ")";
  }
  ProfileWriteString("RADAT", id, value, Ini());
  // The last control's codes count as finishing too.
  if (rows > 0) {
    // This is a reference to the program's own list, so added codes take effect at once.
    // Duplicates are skipped and the list stops growing at seven: with 250 present, a last control
    // "100;250" adds only 100.
    std::vector<int>& finish = EmitFinishCodes();
    const size_t before = finish.size();
    for (int code : Codes(CodesOfRow(ListBoxGetText(list, rows - 1)), 24))
      if (std::find(finish.begin(), finish.end(), code) == finish.end() && finish.size() < 7) finish.push_back(code);
    if (finish.size() != before) {
      // Setting the text raises EN_CHANGE, which PlanningProc answers by enabling Archive. The
      // state is therefore read before and put back after.
      const bool edited = IsWindowEnabled(GetDlgItem(d, kPlanArchive));
      SetDlgItemText(d, kPlanFinishCodes, FinishCodesText(finish));
      ProfileWriteString("Maali", "EMIT", FinishCodesText(finish), Ini());
      EnableDlgItem(d, kPlanArchive, edited);  // what is shown is stored
    }
  }
  // A disabled Save button means nothing is left to store, which is what AskSave tests.
  EnableDlgItem(d, kPlanSave, false);
  FillCourseList(d);
}

// The text is parsed and then written back from the parsed codes, so the field, the program's list
// and the ini file show the same. The button is disabled last, because setting the field enables
// it again through EN_CHANGE. A text shorter than two characters changes nothing.
void Archive(Hwnd d) {
  const std::string text = GetDlgItemText(d, kPlanFinishCodes);
  if (text.size() < 2) return;
  EmitFinishCodes() = ParseFinishCodes(text);
  const std::string shown = FinishCodesText(EmitFinishCodes());
  SetDlgItemText(d, kPlanFinishCodes, shown);
  ProfileWriteString("Maali", "EMIT", shown, Ini());
  // The stored value is the reverse of the check box: checked is "0", unchecked is "1".
  // PlanningProc reads it back the same way.
  ProfileWriteString("EMIT", "Aikamuoto", IsDlgButtonChecked(d, kPlanRealStart) ? "0" : "1", Ini());
  EnableDlgItem(d, kPlanArchive, false);
}

// Asks only when the button is enabled, that is, when there are unsaved changes. The result is
// true on each path, so answering No does not hold the caller back.
bool AskSave(Hwnd d, int button, const char* question, void (*save)(Hwnd)) {
  if (!IsWindowEnabled(GetDlgItem(d, button))) return true;
  if (MessageBox(d, question, "Varmistus", MB_YESNO) == IDYES) save(d);
  return true;
}

// Collects the codes in list order before emptying the list, then numbers them from 1 without
// gaps: rows 1, 3 and 4 become 1, 2 and 3. Rows without codes disappear. The rebuild loses the
// selection, so a caller that wants one must set it afterwards.
void Renumber(Hwnd d) {
  const Hwnd list = GetDlgItem(d, kPlanControlList);
  std::vector<std::string> codes;
  for (int r = 0; r < ListBoxGetCount(list); ++r) {
    const std::string c = CodesOfRow(ListBoxGetText(list, r));
    if (!c.empty()) codes.push_back(c);
  }
  ListBoxResetContent(list);
  for (size_t i = 0; i < codes.size(); ++i) ListBoxAddString(list, ControlRow(static_cast<int>(i) + 1, codes[i]));
  SetDlgItemInt(d, kPlanOrdinal, static_cast<int>(codes.size()));
  SetDlgItemInt(d, kPlanNewOrdinal, static_cast<int>(codes.size()) + 1);
  EnableDlgItem(d, kPlanSave, true);
}

// A new course whose controls are the chosen card's punches, one code each.
void CourseFromCard(Hwnd d) {
  const Hwnd combo = GetDlgItem(d, kPlanCardCombo);
  const int chosen = ComboGetCurSel(combo);
  const EmitCard* card = chosen < 0 ? nullptr : FindEmitCard(static_cast<uint32_t>(ComboGetItemData(combo, chosen)));
  const std::string course = GetDlgItemText(d, kPlanCourseId);
  const Hwnd courses = GetDlgItem(d, kPlanCourseList);
  // This check must come before the card is used: without a chosen row the pointer is null, and
  // the lines below dereference it.
  if (!MayMakeCourseFromCard(d, card, course, courses)) return;
  // The course is added only to the list here; it reaches the ini file when the user saves.
  // Selecting a row from code sends no LBN_SELCHANGE in Win32, so the control and class lists are
  // filled by hand below.
  ListBoxSetCurSel(courses, ListBoxAddString(courses, course));
  const Hwnd list = GetDlgItem(d, kPlanControlList);
  ListBoxResetContent(list);
  const int punches = EmitCardPunchCount(*card);
  for (int i = 0; i < punches; ++i) ListBoxAddString(list, ControlRow(i + 1, std::to_string(card->code[i])));
  FillClasses(d, course);
  SetDlgItemInt(d, kPlanNewOrdinal, punches + 1);
  EnableDlgItem(d, kPlanSave, true);
}

// Nonzero from WM_INITDIALOG lets the dialog manager place the focus. The command cases return 0
// and leave their results in the controls and the ini file.
LResult PlanningProc(Hwnd d, uint32_t message, WParam wParam, LParam) {
  switch (message) {
    case WM_INITDIALOG: {
      FillCourseList(d);
      const Hwnd combo = GetDlgItem(d, kPlanClassCombo);
      for (int c = 1; c <= Event().ClassCount(); ++c) {
        const auto& code = ClassAt(c).code;
        const int at = ComboAddString(combo, std::string(code.data(), strnlen(code.data(), code.size())));
        // The class number travels with the row, so linking does not depend on the order of the
        // rows.
        ComboSetItemData(combo, at, c);
      }
      FillCardCombo(GetDlgItem(d, kPlanCardCombo));
      EditSetLimit(GetDlgItem(d, kPlanCourseId), 13);
      EnableDlgItem(d, kPlanSave, false);
      EnableDlgItem(d, kPlanArchive, false);
      CheckDlgButton(d, kPlanRealStart, ProfileGetInt("EMIT", "Aikamuoto", 0, Ini()) == 0);
      // Without a stored value the finish code is 250. Opening the dialog also replaces the
      // program's finish codes with those read here.
      std::string finish = ProfileGetString("Maali", "EMIT", "250", Ini());
      if (finish.size() > 80) finish.resize(80);
      EmitFinishCodes() = ParseFinishCodes(finish);
      SetDlgItemText(d, kPlanFinishCodes, FinishCodesText(EmitFinishCodes()));
      // Needed again, because filling the finish field just above raised EN_CHANGE and enabled
      // Archive.
      EnableDlgItem(d, kPlanArchive, false);
      return 1;
    }
    case WM_COMMAND: {
      const int id = static_cast<int>(LowWord(wParam));
      const uint32_t code = HighWord(wParam);
      switch (id) {
        case kPlanCourseList:
          if (code != LBN_SELCHANGE) return 0;
          // Has to come before the fields are refilled, since SaveCourse takes the id and the
          // controls from the dialog, which still shows the course being left.
          AskSave(d, kPlanSave, "Rata muuttunut, talletetaanko ensin", SaveCourse);
          {
            const std::string course = Selected(GetDlgItem(d, kPlanCourseList));
            FillControls(d, course);
            SetDlgItemText(d, kPlanCourseId, course);
            FillClasses(d, course);
          }
          // A course just loaded has no changes of its own, whatever was answered about the
          // previous one.
          EnableDlgItem(d, kPlanSave, false);
          return 0;
        case kPlanControlList: {
          if (code != LBN_SELCHANGE) return 0;
          const Hwnd list = GetDlgItem(d, kPlanControlList);
          // This is the row's position, not the number printed in it. With rows numbered 1, 2 and
          // 5, choosing the last one shows 3, and Change and Delete count the same way.
          SetDlgItemInt(d, kPlanOrdinal, ListBoxGetCurSel(list) + 1);
          SetDlgItemText(d, kPlanCodes, CodesOfRow(Selected(list)));
          return 0;
        }
        case kPlanChange: {
          const Hwnd list = GetDlgItem(d, kPlanControlList);
          const int ordinal = GetDlgItemInt(d, kPlanOrdinal, nullptr, true);
          if (ordinal < 1 || ordinal > ListBoxGetCount(list)) return 0;
          std::string codes = GetDlgItemText(d, kPlanCodes);
          // Checked before the old row is deleted, so an entry without a valid code leaves the
          // list untouched.
          if (NormaliseControlCodes(&codes) == 0) return 0;
          ListBoxDeleteString(list, ordinal - 1);
          // The row goes back into a sorted list, so its new position is taken from the call and
          // used for both the selection and the ordinal field.
          const int at = ListBoxAddString(list, ControlRow(ordinal, codes));
          ListBoxSetCurSel(list, at);
          SetDlgItemInt(d, kPlanOrdinal, at + 1);
          EnableDlgItem(d, kPlanSave, true);
          return 0;
        }
        case kPlanAdd: {
          std::string codes = GetDlgItemText(d, kPlanNewCodes);
          if (NormaliseControlCodes(&codes) == 0) return 0;
          const Hwnd list = GetDlgItem(d, kPlanControlList);
          // An ordinal already in use is not refused: both rows stay, and Renumber later gives
          // them separate numbers in list order.
          ListBoxAddString(list, ControlRow(GetDlgItemInt(d, kPlanNewOrdinal, nullptr, true), codes));
          // Counts rows rather than looking for the highest number, so after gaps the suggestion
          // may repeat an existing ordinal.
          SetDlgItemInt(d, kPlanNewOrdinal, ListBoxGetCount(list) + 1);
          EnableDlgItem(d, kPlanSave, true);
          return 0;
        }
        case kPlanDelete: {
          const Hwnd list = GetDlgItem(d, kPlanControlList);
          const int ordinal = GetDlgItemInt(d, kPlanOrdinal, nullptr, true);
          if (ordinal < 1 || ordinal > ListBoxGetCount(list)) return 0;
          ListBoxDeleteString(list, ordinal - 1);
          // Renumber closes the gap and also enables Save. It may drop further rows, so the count
          // is taken only after it.
          Renumber(d);
          const int left = ListBoxGetCount(list);
          // Selects the row that moved into the gap, or the new last one: deleting the fifth of
          // five leaves four, and min(4, 3) selects index 3.
          if (left > 0) ListBoxSetCurSel(list, std::min(ordinal - 1, left - 1));
          return 0;
        }
        case kPlanRenumber: Renumber(d); return 0;
        case kPlanNewCourse: {
          const std::string course = GetDlgItemText(d, kPlanCourseId);
          // The same least length as in SaveCourse, which would silently store nothing under a
          // shorter id.
          if (course.size() < 2) {
            MessageBox(d, "Radan tunnus liian lyhyt/puuttuu", "Virhe", MB_OK);
            SetDlgItemText(d, kPlanCourseId, "");
            return 0;
          }
          const Hwnd courses = GetDlgItem(d, kPlanCourseList);
          if (ListBoxFindStringExact(courses, -1, course) >= 0) {
            MessageBox(d, "Rata on jo", "Virhe", MB_OK);
            return 0;
          }
          // Save stays as it was, because a course without controls has nothing to store yet;
          // adding the first control enables it.
          ListBoxSetCurSel(courses, ListBoxAddString(courses, course));
          ListBoxResetContent(GetDlgItem(d, kPlanControlList));
          SetDlgItemInt(d, kPlanNewOrdinal, 1);
          SetDlgItemText(d, kPlanNewCodes, "");
          return 0;
        }
        case kPlanDropCourse: {
          const Hwnd courses = GetDlgItem(d, kPlanCourseList);
          const int row = ListBoxGetCurSel(courses);
          if (row < 0) return 0;
          // Takes effect in the ini file at once, without a question and without Save.
          ProfileWriteString("RADAT", ListBoxGetText(courses, row), std::nullopt, Ini());
          ListBoxDeleteString(courses, row);
          ListBoxResetContent(GetDlgItem(d, kPlanControlList));
          return 0;
        }
        case kPlanSave: SaveCourse(d); return 0;
        case kPlanCourseFromCard: CourseFromCard(d); return 0;
        case kPlanFetchCards: FillCardCombo(GetDlgItem(d, kPlanCardCombo)); return 0;
        case kPlanLink: {
          const std::string course = Selected(GetDlgItem(d, kPlanCourseList));
          const Hwnd combo = GetDlgItem(d, kPlanClassCombo);
          const int row = ComboGetCurSel(combo);
          if (course.empty() || row < 0) return 0;
          const int cls = static_cast<int>(ComboGetItemData(combo, row));
          if (TrimmedTrack(ClassAt(cls)) == course) return 0;
          auto& track = ClassAt(cls).track;
          // The field has a fixed length, so it is cleared first; otherwise a shorter id would
          // keep the tail of the old one. An id that fills the field leaves no terminating zero,
          // so readers must go by the length. Only the class record in memory is changed here.
          track.fill(0);
          std::memcpy(track.data(), course.data(), std::min(course.size(), track.size()));
          FillClasses(d, course);
          return 0;
        }
        case kPlanFinishCodes:
          // EN_CHANGE also comes when the program sets the text, so code that fills this field has
          // to settle the Archive button afterwards.
          if (code == EN_CHANGE) EnableDlgItem(d, kPlanArchive, true);
          return 0;
        case kPlanRealStart: EnableDlgItem(d, kPlanArchive, true); return 0;
        case kPlanArchive: Archive(d); return 0;
        case kPlanDone:
        case IDCANCEL:
          // Each kind of change has its own question, and the dialog closes whatever the answers
          // are. IDCANCEL takes the same path, so cancelling also offers to save.
          AskSave(d, kPlanSave, "Rata muuttunut, talletetaanko ensin", SaveCourse);
          AskSave(d, kPlanArchive, "Maalin tiedot muuttuneet, talletetaanko", Archive);
          EndDialog(d, 0);
          return 0;
        default: return 0;
      }
    }
    default: return 0;
  }
}

}  // namespace

// Rewrites the codes with semicolons, because a comma separates whole controls in the ini value:
// "(31, 32;300)" becomes "31;32" and returns 2. Without a valid code it returns 0 and leaves the
// text as it was.
int NormaliseControlCodes(std::string* text) {
  const std::vector<int> codes = Codes(*text, 24);
  if (codes.empty()) return 0;
  std::string out = std::to_string(codes[0]);
  for (size_t i = 1; i < codes.size(); ++i) out += ";" + std::to_string(codes[i]);
  *text = out;
  return static_cast<int>(codes.size());
}

const DialogTemplate& CoursePlanningTemplate() {
  // Built on the first call and kept, so the returned reference stays valid for later openings.
  static const DialogTemplate t = MakeTemplate();
  return t;
}

// The dialog is modal, so this returns only after PlanningProc has called EndDialog.
LResult OpenCoursePlanning(Hwnd owner) {
  DialogBox(owner, CoursePlanningTemplate(), PlanningProc, 0);
  return 0;
}

}  // namespace tikora
