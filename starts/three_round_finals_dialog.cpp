/*
 * Runs a dialog that moves competitors from five semi-finals into the finals A to E. The class
 * code typed by the operator finds the heat classes, whose codes are kept in read-only fields; the
 * moves read their source and target classes back from those fields, so Show or Create must have
 * filled them first. A whole semi-final is moved by its letter list, one letter to a row, or
 * chosen rows are sent to one final. The letter lists live in Tikora.ini between uses. The shared
 * stage dialog code dispatches the commands and asks for a redraw when heat lists change.
 */
#include "starts/three_round_finals_dialog.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/event_data.h"
#include "core/work_folder.h"
#include "services/class_selection.h"
#include "services/operator_boxes.h"
#include "services/app_state.h"
#include "services/window_placement.h"
#include "network/event_output.h"
#include "network/xml_transfer.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "results/relay_rows.h"
#include "starts/heat_classes.h"
#include "starts/heat_dialogs.h"
#include "starts/heat_stage_dialog.h"
#include "starts/sprint_overall.h"

namespace tikora {

using namespace platform;
using namespace three_final_ids;

namespace {

// Shared by the controls that are never looked up by id.
constexpr int kStatic = -1;
// The most rows that SelectedTo takes from one semi-final list.
constexpr int kMaxSelected = 30;
// The most rows that MoveSemi handles in one semi-final; rows below that are not touched.
constexpr int kMaxRows = 43;

ControlTemplate Text(std::string text, int x, int y, int cx) { return Label(kStatic, std::move(text), x, y + 2, cx, 10); }

DialogTemplate MakeTemplate() {
  DialogTemplate t{"KEIMOLAFINAALI", "Keimola-sprintin finaalien teko", 0, 0, 600, 360, {}};
  auto& c = t.controls;
  c.push_back(Text("V\xe4lieriss\xe4 k\xe4ytetty tunnus", 5, 5, 90));
  c.push_back(EditBox(kSchemeCode, 100, 5, 45, 12));
  c.push_back(Button(kShow, "&N\xe4yt\xe4 tunnuksen sarjat", 150, 4, 90, 14));
  c.push_back(Button(kCreate, "&Perusta sarjat finaaleille", 245, 4, 100, 14));
  c.push_back(CheckBox(kClearTags, "Nollaa tunnistimet", 350, 6, 90, 10));

  // Column k uses each base id plus k, and the handlers rely on it. Base ids must therefore lie at
  // least five apart: kDestList1 takes 1771 to 1775 and kMoveSemi1 1778 to 1782. The last column
  // starts at 5 + 118 * 4 = 477 and ends at 591, inside the width of 600.
  for (int k = 0; k < kThreeRoundHeats; ++k) {
    const int x = 5 + 118 * k;
    char caption[40];
    std::snprintf(caption, sizeof caption, "%d. v\xe4lier\xe4n tulokset", k + 1);
    c.push_back(Text(caption, x, 22, 70));
    c.push_back(EditBox(kSemiCode1 + k, x + 72, 22, 42, 12, ES_READONLY));
    c.push_back(ListBox(kSemiList1 + k, x, 37, 114, 95, kHeatListStyle));
    c.push_back(EditBox(kDestList1 + k, x, 134, 114, 12));
    std::snprintf(caption, sizeof caption, "Siirr\xe4 %d. v\xe4lier\xe4n jatkajat", k + 1);
    c.push_back(Button(kMoveSemi1 + k, caption, x, 149, 114, 14));
    const char letter = static_cast<char>('A' + k);
    std::snprintf(caption, sizeof caption, "%c-Finaali", letter);
    c.push_back(Text(caption, x, 170, 70));
    c.push_back(EditBox(kFinalCode1 + k, x + 72, 170, 42, 12, ES_READONLY));
    c.push_back(ListBox(kFinalList1 + k, x, 185, 114, 95, kHeatListStyle));
    std::snprintf(caption, sizeof caption, "Valittu siirtyy %c-finaaliin", letter);
    c.push_back(Button(kSelectedTo1 + k, caption, x, 282, 114, 14));
  }
  c.push_back(Button(kMoveAll, "Tee kaikki siirrot yhdell\xe4 kertaa", 5, 302, 120, 14));
  c.push_back(CheckBox(kSaveLists, "Talleta finaalien muutokset, kun siirto tehd\xe4\xe4n", 130, 304, 165, 10));
  c.push_back(GroupBox(kStatic, "Tulostus paperille", 300, 298, 295, 30));
  c.push_back(Button(kStartLists, "&Finaalien l\xe4ht\xf6listat", 305, 309, 90, 14));
  c.push_back(Button(kSemiResults, "&V\xe4lierien tulokset", 400, 309, 90, 14));
  c.push_back(EditBox(kCopies, 500, 310, 25, 12));
  c.push_back(EditBox(kStatus, 5, 322, 290, 12, ES_READONLY));
  c.push_back(DefaultButton(kDone, "&Valmis", 535, 340, 60, 14));
  return t;
}

std::string Ini() { return WorkFilePath("Tikora.ini"); }
bool Checked(Hwnd dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void Status(Hwnd dialog, const std::string& text) { SetDlgItemText(dialog, kStatus, text); }

std::string SchemeCode(Hwnd dialog) { return StageCodeText(dialog, kSchemeCode); }


// Looks up (or makes) one stage class of the code; shows its code and list.
int Stage(Hwnd dialog, int stage, char heat, int number, int codeId, int listId, bool create, int templateClass) {
  return ShowStageHeat(dialog, SchemeCode(dialog), SprintStageLetters(false), {stage, heat, number, codeId, listId},
                       create, templateClass);
}

// Guards Show and Create. Show also runs at every change of the code field, so the hint appears
// while the first character is being typed and goes away when Show succeeds.
bool CodeOk(Hwnd dialog) {
  if (SchemeCode(dialog).size() >= 2) return true;
  Status(dialog, "Anna v\xe4lierien sarjatunnuksen alusta v\xe4h. 2 merkki\xe4.");
  return false;
}

// Only looks classes up and makes none. Each loop ends at the first heat without a class, but a
// gap among the semi-finals does not keep the finals from being looked up.
void Show(Hwnd dialog) {
  if (!CodeOk(dialog)) return;
  for (int k = 0; k < kThreeRoundHeats; ++k)
    if (!Stage(dialog, kStageSemis, static_cast<char>('1' + k), k + 1, kSemiCode1 + k, kSemiList1 + k, false, 0)) break;
  for (int k = 0; k < kThreeRoundHeats; ++k)
    if (!Stage(dialog, kStageFinals, static_cast<char>('A' + k), k + 1, kFinalCode1 + k, kFinalList1 + k, false, 0)) break;
  Status(dialog, "");
}

// Makes the finals only when all five semi-finals exist. After the first loop, last holds the
// fifth semi-final's class, which serves as the template for each final. Finals made before a
// failure are not taken back.
void Create(Hwnd dialog) {
  if (!CodeOk(dialog)) return;
  int last = 0;
  for (int k = 0; k < kThreeRoundHeats; ++k) {
    last = Stage(dialog, kStageSemis, static_cast<char>('1' + k), k + 1, kSemiCode1 + k, kSemiList1 + k, false, 0);
    if (!last) {
      Status(dialog, "V\xe4lier\xe4tkin ovat perustamatta!");
      return;
    }
  }
  for (int k = 0; k < kThreeRoundHeats; ++k) {
    if (!Stage(dialog, kStageFinals, static_cast<char>('A' + k), k + 1, kFinalCode1 + k, kFinalList1 + k, true, last)) {
      Status(dialog, "Finaalit (F) perustamatta");
      return;
    }
  }
  Status(dialog, "Finaalit on perustettu.");
}

// Moves the rows of semi-final k to the finals named in its letter list. Rows that cannot be
// placed are counted and skipped, and the count goes to EndMoveFromHeat.
void MoveSemi(Hwnd dialog, int k) {
  const int semi = HeatClassInField(dialog, kSemiCode1 + k);
  if (!StartMoveFromHeat(dialog, kStatus, semi)) return;
  const Hwnd list = GetDlgItem(dialog, kSemiList1 + k);
  const int rows = std::min(ListBoxGetCount(list), kMaxRows);
  const std::string text = GetDlgItemText(dialog, kDestList1 + k).substr(0, 80);
  // The key goes by the semi-final's position, not by a final: "AF" holds the list of the first
  // semi-final, "EF" that of the fifth. Init reads the same keys.
  if (Checked(dialog, kSaveLists))
    ProfileWriteString("KEIMOLA", std::string(1, static_cast<char>('A' + k)) + "F", text, Ini());
  const std::vector<int> destination = DestinationLetters(text, rows);
  int errors = 0;
  // From the bottom up, so that a change to the list at one row cannot shift the rows still to be
  // handled.
  for (int row = rows - 1; row >= 0; --row) {
    // A row without a letter gets -1 and counts as an error. With "A,A,B,B,C,C" and seven rows,
    // rows 0 and 1 go to final A and row 6 goes nowhere.
    const int to = static_cast<size_t>(row) < destination.size() ? destination[static_cast<size_t>(row)] : -1;
    const int final = to >= 0 ? HeatClassInField(dialog, kFinalCode1 + to) : 0;
    if (!final || MoveListItemToHeatClass(dialog, kSemiList1 + k, final, row, 0, false, Checked(dialog, kClearTags), NoticeBox(dialog)) < 0) {
      ++errors;
      continue;
    }
    FillHeatList(dialog, kFinalList1 + to, final);
  }
  EndMoveFromHeat(dialog, kStatus, errors);
}

// Sends the rows selected in any of the five semi-final lists to final f, whatever the letter
// lists say. The target's list is refilled once, after all the moves.
void SelectedTo(Hwnd dialog, int f) {
  const int final = HeatClassInField(dialog, kFinalCode1 + f);
  if (!final) {
    Status(dialog, "Anna v\xe4lierien sarjatunnuksen alusta v\xe4h. 2 merkki\xe4.");
    return;
  }
  for (int k = 0; k < kThreeRoundHeats; ++k) {
    std::vector<int> rows = ListBoxGetSelItems(GetDlgItem(dialog, kSemiList1 + k));
    if (rows.size() > kMaxSelected) rows.resize(kMaxSelected);
    // The highest selected row goes first, for the same reason as in MoveSemi.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) MoveListItemToHeatClass(dialog, kSemiList1 + k, final, *it, 0, true, true, NoticeBox(dialog));
  }
  Sarjatarkistus();
  FillHeatList(dialog, kFinalList1 + f, final);
}

void Print(Hwnd dialog, bool startLists) {
  PrintStageClasses(dialog, startLists ? kFinalCode1 : kSemiCode1, kThreeRoundHeats,
                    startLists ? StagePrint::kStartLists : StagePrint::kResults, kCopies);
}

void Init(Hwnd dialog) {
  if (Hwnd main = AppState().mainWindow) CenterWindowOver(dialog, main);
  for (int k = 0; k < kThreeRoundHeats; ++k)
    SetDlgItemText(dialog, kDestList1 + k,
                   ProfileGetString("KEIMOLA", std::string(1, static_cast<char>('A' + k)) + "F", DefaultDestinationList(k + 1), Ini()));
  SetDlgItemInt(dialog, kCopies, ProfileGetInt("Tulostus", "kopiot", 1, Ini()));
}

}  // namespace

// Takes the semi-final's number from 1; any other number gives an empty text. The defaults fill
// each final with six: A, B and C get two from each of semi-finals 1 to 3, D and E three from each
// of semi-finals 4 and 5.
const char* DefaultDestinationList(int semi) {
  static const char* kDefaults[] = {"A,A,B,B,C,C", "A,A,B,B,C,C", "A,A,B,B,C,C", "D,D,D,E,E,E", "D,D,D,E,E,E"};
  return semi >= 1 && semi <= kThreeRoundHeats ? kDefaults[semi - 1] : "";
}

// Characters that are passed over use up no row: "A,x,B" sends row 0 to A and row 1 to B.
// Lower-case letters are passed over too. The result may be shorter than rows but not longer, so
// callers must check the index.
std::vector<int> DestinationLetters(std::string_view text, int rows) {
  std::vector<int> out;
  for (char c : text) {
    if (static_cast<int>(out.size()) >= rows) break;
    if (c >= 'A' && c <= 'E') out.push_back(c - 'A');
  }
  return out;
}

// Built at the first call and kept, so the reference stays valid for as long as the program runs.
const DialogTemplate& ThreeRoundFinalsTemplate() {
  static const DialogTemplate t = MakeTemplate();
  return t;
}

LResult ThreeRoundFinalsProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  // The entries with a count cover a run of consecutive ids, and their handler gets the offset k
  // within the run. EN_CHANGE on the code field refreshes the lists as the operator types.
  static constexpr DialogCommand kCommands[] = {
      {kMoveSemi1, MoveSemi, kThreeRoundHeats},
      {kSelectedTo1, SelectedTo, kThreeRoundHeats},
      {kSchemeCode, [](Hwnd d, int) { Show(d); }, 1, EN_CHANGE},
      {kShow, [](Hwnd d, int) { Show(d); }},
      {kCreate, [](Hwnd d, int) { Create(d); }},
      {kMoveAll,
       [](Hwnd d, int) {
         Status(d, "Kertasiirto alkaa");
         // Semi-finals go in order, and one that cannot be moved does not stop the rest. The
         // closing text replaces any status that the single moves have left.
         for (int k = 0; k < kThreeRoundHeats; ++k) MoveSemi(d, k);
         Status(d, "Kertasiirto loppui");
       }},
      {kStartLists, [](Hwnd d, int) { Print(d, true); }},
      {kSemiResults, [](Hwnd d, int) { Print(d, false); }},
      {kDone, [](Hwnd d, int) { CloseHeatDialog(d); }},
  };
  static constexpr StageDialog kStage = {Init, CloseHeatDialog, [](Hwnd d, HeatListChange) { Show(d); }, kCommands};
  return RunStageDialog(kStage, dialog, message, wParam, lParam);
}

LParam OpenThreeRoundFinals(Hwnd owner) { return DialogBox(owner, ThreeRoundFinalsTemplate(), ThreeRoundFinalsProc); }

}  // namespace tikora
