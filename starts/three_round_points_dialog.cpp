/*
 * Gives points to the competitors of finals A to E and gathers them in points classes, one for
 * each qualification class. For each row of a final the dialog finds the competitor's
 * qualification record by name, finds or makes the points class of that qualification class,
 * copies the record there and writes the points for the row's position. Points classes have tick
 * boxes, and the ticks choose which of them go into the standings list and the printed results.
 * The finals must be shown first, since the moves read their classes from the code fields. The
 * point tables are kept in Tikora.ini.
 */
#include "starts/three_round_points_dialog.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/work_folder.h"
#include "services/class_selection.h"
#include "services/app_state.h"
#include "services/window_placement.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "results/placings.h"
#include "results/relay_rows.h"
#include "registration/competitor_copy.h"
#include "starts/heat_classes.h"
#include "starts/heat_dialogs.h"
#include "starts/heat_stage_dialog.h"
#include "starts/sprint_overall.h"
#include "starts/start_times.h"

namespace tikora {

using namespace platform;
using namespace points_ids;

namespace {

constexpr int kStatic = -1;
constexpr int kBoxesPerRow = 5;
constexpr int kMaxBoxes = 60;
// The most rows of one final that FromFinal handles.
constexpr int kMaxRows = 43;

ControlTemplate Text(std::string text, int x, int y, int cx) { return Label(kStatic, std::move(text), x, y + 2, cx, 10); }

DialogTemplate MakeTemplate() {
  DialogTemplate t{"KEIMOLASARJAT", "Keimola-sprintin finaalien pistelaskenta", 0, 0, 600, 360, {}};
  auto& c = t.controls;
  c.push_back(GroupBox(kStatic, "V\xe4lierien/finaalien tunnusosa", 5, 3, 250, 28));
  c.push_back(Text("Finaaleissa ja v\xe4lieriss\xe4 k\xe4ytetty tunnus", 10, 13, 150));
  c.push_back(EditBox(kSchemeCode, 160, 13, 40, 12));
  c.push_back(Button(kShow, "&N\xe4yt\xe4 tunnuksen sarjat", 260, 12, 90, 14));
  for (int k = 0; k < kPointFinals; ++k) {
    const int x = 5 + 118 * k;
    const char letter = static_cast<char>('A' + k);
    char caption[40];
    std::snprintf(caption, sizeof caption, "%c-Finaali", letter);
    c.push_back(Text(caption, x, 36, 60));
    c.push_back(EditBox(kFinalCode1 + k, x + 62, 36, 50, 12, ES_READONLY));
    c.push_back(ListBox(kFinalList1 + k, x, 51, 114, 100, kHeatListStyle));
    c.push_back(EditBox(kPointTable1 + k, x, 154, 114, 12));
    std::snprintf(caption, sizeof caption, "&%c-Finaalista", letter);
    c.push_back(Button(kFromFinal1 + k, caption, x, 169, 114, 14));
  }
  c.push_back(Button(kAll, "&Kaikki siirrot tehd\xe4\xe4n kerralla", 5, 188, 140, 14));
  c.push_back(CheckBox(kSaveTables, "Talleta pisteiden muutokset Tikora.ini-tiedostoon, kun siirto tehd\xe4\xe4n", 150, 190, 300, 10));
  c.push_back(GroupBox(kStatic, "Pistesarjat", 5, 206, 290, 90));
  // A placeholder that holds the position, size and font for the class boxes. Class boxes have the
  // id kClassBoxBase plus the class index, and class indexes start at 1, so the placeholder's id
  // is never that of a class.
  c.push_back(CheckBox(kClassBoxBase, "...", 10, 218, 52, 10, BS_AUTOCHECKBOX));
  c.push_back(Button(kShowStandings, "N\xe4yt\xe4 rastittujen sarjojen pistetilanteet", 5, 300, 170, 14));
  // The list sorts by text, so a row's position is known only from what ListBoxAddString returns.
  c.push_back(ListBox(kStandings, 300, 206, 295, 110, LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER));
  c.push_back(Button(kResults, "&Pistesarjojen tulokset", 180, 300, 100, 14));
  c.push_back(Text("Kopioita tuloksista", 300, 320, 75));
  c.push_back(EditBox(kCopies, 380, 320, 25, 12));
  c.push_back(EditBox(kStatus, 5, 320, 290, 12, ES_READONLY));
  c.push_back(DefaultButton(kDone, "&Valmis", 535, 340, 60, 14));
  return t;
}

std::string Ini() { return WorkFilePath("Tikora.ini"); }
void Status(Hwnd dialog, const std::string& text) { SetDlgItemText(dialog, kStatus, text); }

// Both flags are needed: sprint alone does not make a points class. FindOrMakePointsClass sets the
// same two on a class it makes.
bool PointsClass(int cls) {
  const ClassRecord& k = ClassAt(cls);
  return (k.flags[1] & kClassSprint) && (k.flags[0] & kClassByPoints);
}

int FinalClass(Hwnd dialog, int k) { return HeatClassInField(dialog, kFinalCode1 + k); }

// Fills the five final columns for the typed code without making classes, and stops at the first
// final that has none.
void Show(Hwnd dialog) {
  const std::string code = StageCodeText(dialog, kSchemeCode);
  if (code.size() < 2) {
    Status(dialog, "Anna finaalien sarjatunnuksen alusta v\xe4h. 2 merkki\xe4.");
    return;
  }
  const std::string letters = SprintStageLetters(false);
  for (int k = 0; k < kPointFinals; ++k) {
    const StageHeat final = {kStageFinals, static_cast<char>('A' + k), k + 1, kFinalCode1 + k, kFinalList1 + k};
    if (!ShowStageHeat(dialog, code, letters, final, false, 0)) break;
  }
  Status(dialog, "");
}

// A box for a points class made while the dialog is open, behind the others, ticked.
void AddBox(Hwnd dialog, int cls) {
  if (GetDlgItem(dialog, kClassBoxBase + cls)) return;
  Hwnd model = GetDlgItem(dialog, kClassBoxBase);
  int made = 0;
  // Counts the class boxes already there, which gives the new one its place. The new class is
  // already included in ClassCount but has no box yet, so it is passed over.
  for (int c = 1; c <= Event().ClassCount(); ++c) {
    const Hwnd box = c == cls ? Hwnd{} : GetDlgItem(dialog, kClassBoxBase + c);
    if (!box) continue;
    // With the placeholder gone, the first class box becomes the model. It has to be the first, as
    // the grid positions are counted from it.
    if (!made && !model) model = box;
    ++made;
  }
  if (!model) return;
  // Size and font are read before the placeholder is destroyed below, and the new box is built
  // from these copies.
  const Rect r = GetWindowRect(model);
  const Font font = GetWindowFont(model);
  const bool placeholder = model == GetDlgItem(dialog, kClassBoxBase);
  if (placeholder) DestroyWindow(model);
  // The made boxes fill rows of five. With seven made, the new one goes to column 2 of row 1: for
  // a box of 52 by 10 that is 108 to the right and 12 down from the model.
  const int x = r.left + (r.Width() + 2) * (made % kBoxesPerRow);
  const int y = r.top + (r.Height() + 2) * (made / kBoxesPerRow);
  char text[8];
  // Exactly six characters, padded or cut, so the text and its terminator fit the buffer.
  std::snprintf(text, sizeof text, "%6.6s", ClassCodeField(cls).c_str());
  const Hwnd box = CreateControl(dialog, WindowKind::AutoCheckBox, kClassBoxBase + cls, text,
                                 WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, Rect{x, y, x + r.Width(), y + r.Height()});
  if (!box) return;
  SetWindowFont(box, font);
  ButtonSetCheck(box, BST_CHECKED);
}

// Returns the points class for a qualification class, or -1 if the code is refused or the class
// cannot be made. A class that already has the code is returned as it is, without its flags being
// touched; only a new one gets the flags and a box.
int FindOrMakePointsClass(Hwnd dialog, int qualification) {
  const std::string code = PointsClassCode(TrimmedField(ClassAt(qualification).code.data(), 6));
  int cls = CheckClassCode(0, code);
  if (cls < 0) return -1;
  if (cls == 0) {
    cls = CreateClass(qualification, code, 0);
    if (cls < 1) return -1;
    ClassAt(cls).flags[0] |= kClassByPoints;
    ClassAt(cls).flags[1] |= kClassSprint;
    // The new class is made from the qualification class, whose phase is 1. If the phase stayed,
    // QualificationRecord would take the copies in the points class for qualification records.
    ClassAt(cls).flags[2] &= static_cast<uint8_t>(~kClassSprintPhaseMask);
    AddBox(dialog, cls);
  }
  return cls;
}

// Finds the competitor's record in a class of phase 1 by name, as records in different classes are
// separate. A record is accepted only if the name lookup in its class leads back to that same
// record. The first in table order wins, and -1 means that there is none.
int QualificationRecord(int competitor) {
  const std::string_view name(CompetitorAt(competitor).name.data(), 32);
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const int cls = CompetitorAt(i).classIndex;
    if ((ClassAt(cls).flags[2] & kClassSprintPhaseMask) != 1) continue;
    if (FindClassMemberByName(name, cls) == i) return i;
  }
  return -1;
}

// Copies the rows of final k to their points classes. A row that fails is reported or just
// counted, and the others go on. The final itself only supplies the row order and the names: the
// record copied is the one from the qualification.
void FromFinal(Hwnd dialog, int k) {
  const int final = FinalClass(dialog, k);
  if (!StartMoveFromHeat(dialog, kStatus, final)) return;
  const Hwnd list = GetDlgItem(dialog, kFinalList1 + k);
  const int rows = std::min(ListBoxGetCount(list), kMaxRows);
  const std::string text = GetDlgItemText(dialog, kPointTable1 + k).substr(0, 80);
  // Saved before any row is handled, so the table is kept even if rows fail. Final A uses the key
  // "AFPISTEET", the same one that Init reads.
  if (IsDlgButtonChecked(dialog, kSaveTables) == BST_CHECKED)
    ProfileWriteString("KEIMOLA", std::string(1, static_cast<char>('A' + k)) + "FPISTEET", text, Ini());
  std::vector<int> values;
  for (int16_t v : ParseValueList(text)) {
    if (static_cast<int>(values.size()) >= rows) break;
    // A value over the limit is dropped and leaves no gap: if it stood between 50 and 45, row 0
    // would get 50 and row 1 would get 45. Values beyond the number of rows are not examined, as
    // the loop has ended by then.
    if (v > kMaxPoints) {
      MessageBox(dialog, "Ohitettu v\xe4\xe4r\xe4 pistem\xe4\xe4r\xe4", "Pistein\xe4 sallitaan 0..120", MB_OK | MB_ICONEXCLAMATION);
      continue;
    }
    values.push_back(v);
  }
  int errors = 0;
  for (int row = 0; row < rows; ++row) {
    const int i = static_cast<int>(ListBoxGetItemData(list, row));
    if (i < 0 || i >= Event().CompetitorCount()) {
      MessageBox(dialog, "Jotain h\xe4mminki\xe4", "Urheilijaa ei l\xf6ydy.", MB_OK | MB_ICONEXCLAMATION);
      ++errors;
      continue;
    }
    // A competitor without a placing gets no points, but the row still uses up its place in the
    // table: the next row takes the next value.
    if (CompetitorAt(i).rank < 1) {
      MessageBox(dialog, "Jotain h\xe4mminki\xe4", "Urheilijalla ei sijoitusta.", MB_OK | MB_ICONEXCLAMATION);
      ++errors;
      continue;
    }
    const int qualifier = QualificationRecord(i);
    if (qualifier < 0) {
      MessageBox(dialog, "Jotain h\xe4mminki\xe4", "Urheilijalta ei l\xf6ydy karsintasarjaa.", MB_OK | MB_ICONEXCLAMATION);
      ++errors;
      continue;
    }
    const int points = FindOrMakePointsClass(dialog, CompetitorAt(qualifier).classIndex);
    if (points < 1) {
      ++errors;
      continue;
    }
    const int copy = CopyCompetitorToClass(qualifier, points, 0, false, true);
    // Running the same final again meets the copies made earlier: each counts as an error, and the
    // points already given stay as they are.
    if (copy < 0) {
      if (copy == kCopyDuplicate) MessageBox(dialog, "Turha lis\xe4ys", "Urheilija oli jo pistesarjassa.", MB_OK | MB_ICONINFORMATION);
      ++errors;
      continue;
    }
    // A class made just now was ticked by AddBox; this also ticks one that existed before, so that
    // the standings show every class that has received points.
    CheckDlgButton(dialog, kClassBoxBase + points, BST_CHECKED);
    // Rows past the end of the table get -1, not 0, which is a permitted value in the table. With
    // the six default values, row 6 is the first to get -1.
    CompetitorAt(copy).points = static_cast<size_t>(row) < values.size() ? static_cast<float>(values[static_cast<size_t>(row)]) : -1.0f;
  }
  EndMoveFromHeat(dialog, kStatus, errors);
}

void ShowStandings(Hwnd dialog) {
  const Hwnd list = GetDlgItem(dialog, kStandings);
  ListBoxResetContent(list);
  // The copies came with their qualification placings: the standings place by points.
  std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
  // All the ticked classes are placed before any row is formatted, since the rows below are made
  // from the records. One order buffer serves every class in turn; its size allows for all
  // competitors in one class and an end mark.
  for (int cls = 1; cls <= Event().ClassCount(); ++cls)
    if (PointsClass(cls) && ClassBoxTicked(dialog, cls)) CollectClassOrder(cls, order, kPlaceByPoints, kOrderPoints);
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const int cls = CompetitorAt(i).classIndex;
    if (!PointsClass(cls) || !ClassBoxTicked(dialog, cls)) continue;
    // The item data goes to the index returned by the add, because sorting can put the row
    // anywhere in the list.
    ListBoxSetItemData(list, ListBoxAddString(list, FormatHeatPointsRow(i, false, true)), i);
  }
}

void PrintResults(Hwnd dialog) {
  std::vector<int16_t> classes;
  for (int cls = 1; cls <= Event().ClassCount(); ++cls)
    if (PointsClass(cls) && ClassBoxTicked(dialog, cls)) classes.push_back(static_cast<int16_t>(cls));
  // Zero ends the list of classes, so it is added even when nothing is ticked.
  classes.push_back(0);
  // Without a readable number of copies nothing is printed.
  if (const std::optional<int> copies = ReadCopiesField(dialog, kCopies)) PrintClassResultsList(classes.data(), *copies);
}

void Init(Hwnd dialog) {
  if (Hwnd main = AppState().mainWindow) CenterWindowOver(dialog, main);
  for (int k = 0; k < kPointFinals; ++k)
    SetDlgItemText(dialog, kPointTable1 + k,
                   ProfileGetString("KEIMOLA", std::string(1, static_cast<char>('A' + k)) + "FPISTEET", DefaultPointTable(k + 1), Ini()));
  // Boxes are made only if some points class exists. Otherwise the placeholder stays, and AddBox
  // replaces it when the first class is made.
  bool any = false;
  for (int cls = 1; cls <= Event().ClassCount(); ++cls) any = any || PointsClass(cls);
  if (any) CreatePointsClassCheckboxes(dialog, kClassBoxBase, kBoxesPerRow, kMaxBoxes, false, 0);
  SetDlgItemInt(dialog, kCopies, ProfileGetInt("Tulostus", "kopiot", 1, Ini()));
}

}  // namespace

// Takes the final's number from 1 and gives an empty text for any other. The default tables do not
// overlap: the sixth in A gets 41 and the winner of B 40, and so on down to E, whose winner's 10
// is below the 11 of the sixth in D.
const char* DefaultPointTable(int final) {
  static const char* kDefaults[] = {"50,47,45,43,42,41", "40,37,35,33,32,31", "30,27,25,23,22,21", "20,17,15,13,12,11",
                                    "10,7,5,3,2,1"};
  return final >= 1 && final <= kPointFinals ? kDefaults[final - 1] : "";
}

// Makes the points class code from a qualification code: "H21" becomes "H21_P" and "H21A" becomes
// "H21AP". Trailing spaces are dropped first, since they would otherwise count towards the length
// that decides on the underscore.
std::string PointsClassCode(std::string_view qualificationCode) {
  std::string code(qualificationCode);
  while (!code.empty() && code.back() == ' ') code.pop_back();
  if (code.size() < 4) code += '_';
  return code + 'P';
}

const DialogTemplate& ThreeRoundPointsTemplate() {
  static const DialogTemplate t = MakeTemplate();
  return t;
}

LResult ThreeRoundPointsProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  static constexpr DialogCommand kCommands[] = {
      {kFromFinal1, FromFinal, kPointFinals},
      {kSchemeCode, [](Hwnd d, int) { Show(d); }, 1, EN_CHANGE},
      {kShow, [](Hwnd d, int) { Show(d); }},
      {kAll,
       [](Hwnd d, int) {
         // Finals go from A to E, and one that cannot be handled does not stop those after it. The
         // order also decides in which order new points classes and their boxes appear.
         for (int k = 0; k < kPointFinals; ++k) FromFinal(d, k);
       }},
      {kShowStandings, [](Hwnd d, int) { ShowStandings(d); }},
      {kResults, [](Hwnd d, int) { PrintResults(d); }},
      {kDone, [](Hwnd d, int) { CloseHeatDialog(d); }},
  };
  // Any change to a heat list leads to Show, which reads all the finals again from the code field.
  static constexpr StageDialog kStage = {Init, CloseHeatDialog, [](Hwnd d, HeatListChange) { Show(d); }, kCommands};
  return RunStageDialog(kStage, dialog, message, wParam, lParam);
}

LParam OpenThreeRoundPoints(Hwnd owner) { return DialogBox(owner, ThreeRoundPointsTemplate(), ThreeRoundPointsProc); }

}  // namespace tikora
