/*
 * Runs the dialog that takes competitors from two semi-final classes into finals A and B, then
 * prints lists, results and the overall order. The dialog's own controls carry the state: the
 * caption holds the qualification class, and read-only code fields name the stage classes that the
 * moves read back. Choosing a class therefore comes first, since it lets Refresh fill those
 * fields. CreateFinal makes a missing final; MovePlaces, MoveLuckyLosers and Here fill it, with
 * Sarjatarkistus and new lanes after the moves. MakeResultClass copies the time trial away before
 * the overall ranks are written.
 */
#include "starts/fis_sprint_finals_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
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
#include "results/placings.h"
#include "results/relay_rows.h"
#include "starts/class_caption.h"
#include "registration/competitor_copy.h"
#include "starts/heat_classes.h"
#include "starts/heat_dialogs.h"
#include "starts/heat_stage_dialog.h"
#include "starts/sprint_overall.h"

namespace tikora {

using namespace platform;
using namespace final_ids;

namespace {

constexpr int kStatic = -1;
constexpr int kComboFilter = kNoHeader | kNoAuxiliary | kOnlyFirstPhase;
constexpr int kMaxSelected = 30;
// Filled by position with plain ids, so a changed field order in FisStageControls would still
// compile but point the shared helpers at the wrong controls.
constexpr FisStageControls kStageControls = {kClassCombo, kKeepBibs, kNextBib, kNextBibLabel, kCopies};

// The label starts 2 units below the row's y, so its 10 units of height end level with a 12-unit
// field placed at the same y.
ControlTemplate Text(std::string text, int x, int y, int cx) { return Label(kStatic, std::move(text), x, y + 2, cx, 10); }

// The semi columns start at x 5 and 140, the final columns at 285 and 420; lists are 130 wide,
// which leaves 5 units inside each pair. A hex escape such as \xe4 swallows any hex digits after
// it, so a text with a digit or a letter from a to f right behind one must be split into two
// literals.
DialogTemplate MakeTemplate() {
  DialogTemplate t{"FISSPRINFIN", "FIS-Sprinttikisan kaavio, v\xe4lierist\xe4 Finaaleihin", 0, 0, 560, 330, {}};
  auto& c = t.controls;
  c.push_back(ComboBox(kClassCombo, 5, 5, 60, 12));
  c.push_back(CheckBox(kKeepBibs, "Entiset numerot s\xe4ilyv\xe4t", 75, 6, 110, 10));
  c.push_back(Label(kNextBibLabel, "Seuraava l\xe4ht\xf6numero", 190, 7, 80, 10));
  c.push_back(EditBox(kNextBib, 275, 5, 35, 12));
  const char* semis[] = {"Semi Final, Heat 1", "Semi Final, Heat 2"};
  for (int s = 0; s < 2; ++s) {
    const int x = 5 + 135 * s;
    c.push_back(Text(semis[s], x, 22, 80));
    c.push_back(EditBox(kSemiCode1 + s, x + 85, 22, 45, 12, ES_READONLY));
    c.push_back(ListBox(kSemiList1 + s, x, 38, 130, 170, kHeatListStyle));
  }
  const char* finals[] = {"Final, Heat A", "Final, Heat B"};
  const int finalLists[] = {kFinalListA, kFinalListB};
  const int finalCodes[] = {kFinalCodeA, kFinalCodeB};
  const int here[] = {kHereA, kHereB};
  for (int f = 0; f < 2; ++f) {
    const int x = 285 + 135 * f;
    c.push_back(Text(finals[f], x, 22, 60));
    c.push_back(EditBox(finalCodes[f], x + 60, 22, 40, 12, ES_READONLY));
    c.push_back(Button(here[f], "T\xe4nne", x + 102, 21, 28, 14));
    c.push_back(ListBox(finalLists[f], x, 38, 130, 170, kHeatListStyle));
  }
  c.push_back(Button(kCreateA, "Perusta &A-Finaali", 285, 212, 130, 14, WS_DISABLED));
  c.push_back(Button(kCreateB, "Perusta &B-Finaali", 420, 212, 130, 14, WS_DISABLED));
  c.push_back(Button(kMoveToA, "Siirr\xe4 A-finaaliin 1. ja 2.", 285, 230, 130, 14));
  c.push_back(Button(kMoveToB, "Siirr\xe4 B-finaaliin 5. ja 6.", 420, 230, 130, 14));
  c.push_back(Button(kShowLuckyLosers, "N\xe4yt\xe4 SF:n Lucky Looserit", 285, 248, 130, 14));
  c.push_back(Button(kMoveLuckyLosers, "K\xe4sittele SF:n sijat 3. ja 4. (LuLot)", 420, 248, 130, 14));
  c.push_back(Button(kSemiResults, "V\xe4lierien (SF) tulokset", 5, 212, 110, 14));
  c.push_back(Button(kStartLists, "&Finaalien l\xe4ht\xf6listat", 120, 212, 110, 14));
  c.push_back(Button(kOverall, "Kokonaistulokset", 5, 230, 110, 14));
  c.push_back(Button(kHtml, "&HTML-listaus", 120, 230, 110, 14));
  c.push_back(Text("Kopioita", 235, 214, 40));
  c.push_back(EditBox(kCopies, 235, 228, 25, 12));
  c.push_back(GroupBox(kStatic, "Lopputulossarjan teko", 5, 250, 270, 32));
  c.push_back(Text("Aikaajon kopio", 10, 262, 60));
  c.push_back(EditBox(kCopyCode, 75, 262, 45, 12));
  c.push_back(Button(kMakeResultClass, "&Muokkaa sarja", 130, 261, 80, 14));
  c.push_back(Text("F5 = Korjaa viimeksi valittua kilpailijaa, DEL = Poistaa viimeksi valitun kilpailijan", 5, 290, 380));
  c.push_back(DefaultButton(kDone, "&Valmis", 495, 310, 60, 14));
  return t;
}

// Class numbers start at 1, so 0 means no class and ClassCount() itself is still valid.
bool ValidClass(int cls) { return cls >= 1 && cls <= Event().ClassCount(); }
// Here s is 0 or 1. The class is resolved from the shown code at each call instead of being
// stored, and callers take 0 as no class.
int SemiClass(Hwnd dialog, int s) { return HeatClassInField(dialog, kSemiCode1 + s); }
int FinalA(Hwnd dialog) { return HeatClassInField(dialog, kFinalCodeA); }
int FinalB(Hwnd dialog) { return HeatClassInField(dialog, kFinalCodeB); }

// Needs a valid class in the caption, because the number goes straight to ClassAt; Refresh tests
// that before it gets here.
std::string Code(Hwnd dialog) { return TrimmedField(ClassAt(ClassInCaption(dialog)).code.data(), 6); }

// Looks a stage class up (never creates); shows its code and list or clears them.
int LookUp(Hwnd dialog, int stage, char heat, int codeId, int listId) {
  const StageHeat at = {stage, heat, 0, codeId, listId};
  const int cls = ShowStageHeat(dialog, Code(dialog), SprintStageLetters(true), at, false, ClassInCaption(dialog));
  // Without the clearing, a code left from the previously chosen class would stay in the field and
  // the moves would take it for a current stage class.
  if (cls < 1) ClearStageHeat(dialog, at);
  return cls;
}

// A Create button goes on only when its lookup gives 0, so a final that is already shown cannot be
// created again from here.
void Refresh(Hwnd dialog) {
  if (!ValidClass(ClassInCaption(dialog))) return;
  LookUp(dialog, kStageSemis, '1', kSemiCode1, kSemiList1);
  LookUp(dialog, kStageSemis, '2', kSemiCode1 + 1, kSemiList1 + 1);
  EnableDlgItem(dialog, kCreateA, LookUp(dialog, kStageFinals, 'A', kFinalCodeA, kFinalListA) == 0);
  EnableDlgItem(dialog, kCreateB, LookUp(dialog, kStageFinals, 'B', kFinalCodeB, kFinalListB) == 0);
}

// Works out the final's lanes from the semi classes named in the fields, so it has to run after
// the moves. The second semi is passed first; keep that order, since the vector carries no other
// sign of which is which.
void FinalLanes(Hwnd dialog, int listId, int final) {
  if (!final) return;
  const std::vector<int> semis = {SemiClass(dialog, 1), SemiClass(dialog, 0)};
  RecomputeStageLanes(dialog, listId, final, semis, ClassInCaption(dialog));
}

// A failed creation leaves the field and the button as they were, so the operator can try again.
// On success the code goes into the field, because later moves find the final only through it.
void CreateFinal(Hwnd dialog, bool a) {
  const std::string letters = SprintStageLetters(true);
  std::string name;
  const int cls = CreateHeatClass(StageHeatId(Code(dialog), kStageFinals, letters, a ? 'A' : 'B'), &name,
                                  ClassInCaption(dialog), kStageFinals, letters, true, a ? 1 : 2, false);
  if (cls < 1) return;
  SetDlgItemText(dialog, a ? kFinalCodeA : kFinalCodeB, TrimmedField(ClassAt(cls).code.data(), 6));
  EnableDlgItem(dialog, a ? kCreateA : kCreateB, false);
  // The OR adds the sprint bit and keeps the other flags of the class.
  ClassAt(cls).flags[1] |= kClassSprint;
  FinalLanes(dialog, a ? kFinalListA : kFinalListB, cls);
}

// Both semis give places 1 and 2 to final A, or 5 and 6 to final B: four competitors per final
// when there are no ties. Places 3 and 4 are left to MoveLuckyLosers, which can add two to each
// and so bring a final to six. Without the final class nothing moves; the Create button is turned
// on instead.
void MovePlaces(Hwnd dialog, bool a) {
  const int final = a ? FinalA(dialog) : FinalB(dialog);
  if (!final) {
    EnableDlgItem(dialog, a ? kCreateA : kCreateB, true);
    return;
  }
  const int first = a ? 1 : 5;
  for (int s = 0; s < 2; ++s)
    for (int place = first; place <= first + 1; ++place)
      if (SemiClass(dialog, s)) MovePlaceToHeatClass(dialog, kSemiList1 + s, final, place, false, NoticeBox(dialog));
  Sarjatarkistus();
  FinalLanes(dialog, a ? kFinalListA : kFinalListB, final);
}

// Candidates carry the list and row they had at this moment, so the result goes stale as soon as a
// row is removed from a semi list.
std::vector<LuckyLoser> LuckyLosers(Hwnd dialog) {
  const int lists[] = {kSemiList1, kSemiList1 + 1};
  const int places[] = {3, 4};
  return CollectLuckyLosers(dialog, lists, places);
}

// The first two candidates go to final A and the next two to B. All rows were read in one go, so B
// is served first: taking out A's faster pair would shift the rows behind it. With three
// candidates B gets only e[2], and a final that does not exist is passed over.
void MoveLuckyLosers(Hwnd dialog) {
  const std::vector<LuckyLoser> e = LuckyLosers(dialog);
  // The slower of each pair first: removing its row cannot shift the other's.
  if (const int b = FinalB(dialog)) {
    if (e.size() >= 4) MoveListItemToHeatClass(dialog, e[3].listId, b, e[3].row, 0, true, true, NoticeBox(dialog));
    if (e.size() >= 3) MoveListItemToHeatClass(dialog, e[2].listId, b, e[2].row, 0, true, true, NoticeBox(dialog));
    Sarjatarkistus();
    FinalLanes(dialog, kFinalListB, b);
  }
  if (const int a = FinalA(dialog)) {
    if (e.size() >= 2) MoveListItemToHeatClass(dialog, e[1].listId, a, e[1].row, 0, true, true, NoticeBox(dialog));
    if (e.size() >= 1) MoveListItemToHeatClass(dialog, e[0].listId, a, e[0].row, 0, true, true, NoticeBox(dialog));
    Sarjatarkistus();
    FinalLanes(dialog, kFinalListA, a);
  }
}

void Here(Hwnd dialog, bool a) {
  const int final = a ? FinalA(dialog) : FinalB(dialog);
  if (!final) return;
  for (int s = 0; s < 2; ++s) {
    std::vector<int> rows = ListBoxGetSelItems(GetDlgItem(dialog, kSemiList1 + s));
    if (rows.empty()) continue;
    // At most 30 rows are taken from each semi; rows selected beyond that stay where they are.
    if (rows.size() > kMaxSelected) rows.resize(kMaxSelected);
    // Going from the last row up keeps the remaining indexes valid. With rows 2 and 5 selected,
    // removing 2 first would make index 5 point at the old row 6.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) MoveListItemToHeatClass(dialog, kSemiList1 + s, final, *it, 0, true, true, NoticeBox(dialog));
    Sarjatarkistus();
    FinalLanes(dialog, a ? kFinalListA : kFinalListB, final);
  }
}

// The time trial kept in a class of its own, then the overall order into the
// qualification class.
void MakeResultClass(Hwnd dialog) {
  const int cls = ClassInCaption(dialog);
  const int goingOn = SprintGoingOn();
  // Only the first six characters count, and trailing blanks are dropped so that a padded entry is
  // checked like the bare code.
  std::string code = GetDlgItemText(dialog, kCopyCode).substr(0, 6);
  while (!code.empty() && code.back() == ' ') code.pop_back();
  const int found = CheckClassCode(0, code);
  int target = 0;
  if (found == -2 || code.size() < 2) {
    MessageBox(dialog, code, "Tunnus on liian lyhyt", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  if (found > 0) {
    char text[64];
    // The text takes at most 36 characters (17 of wording, a space, 11 for the number, the equals
    // sign and 6 of code), so it fits the buffer.
    std::snprintf(text, sizeof text, "%s %d=%6.6s", "Sama tunnus on jo", found, ClassCodeField(found).c_str());
    // No is the default button, so pressing Enter alone does not copy into a class that already
    // exists.
    if (MessageBox(dialog, text, "Siihenk\xf6 kopio ?", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES) return;
    target = found;
  } else {
    target = CreateClass(cls, code, 0);
    if (target < 1) return;
    FillClassCombo(GetDlgItem(dialog, kClassCombo), cls, kNoHeader | kNoAuxiliary);
  }
  // One slot more than there are competitors, all preset to the end mark, so even a class with
  // everyone in it has an end mark after it.
  std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
  const int n = CollectClassOrder(cls, order, kPlaceByTime, kOrderPlacing);
  // A negative count becomes an empty range here instead of an end that lies before the beginning.
  const std::vector<uint16_t> taken(order.begin(), order.begin() + std::max(n, 0));
  for (uint16_t i : taken) {
    if (!HasResult(i)) continue;
    if (CopyCompetitorToClass(i, target, 0, false, false) < 0) break;
  }
  Sarjatarkistus();
  // Has to follow the copying: it puts the overall order into the same class the copies are taken
  // from, and done earlier it would replace the time-trial order.
  ApplySprintOverallRanks(cls, SprintStageLetters(true), goingOn);
}

// The shared helper runs before Refresh, which takes its class from the caption and not from an
// argument.
void ChooseClass(Hwnd dialog, int cls) {
  if (!ValidClass(cls)) return;
  ChooseFisStageClass(dialog, kStageControls, cls);
  const ClassRecord& k = ClassAt(cls);
  std::string copy = TrimmedField(k.code.data(), 6);
  // Suggests a code for the copy by filling up with A to six characters: M21 becomes M21AAA.
  copy.resize(6, 'A');
  SetDlgItemText(dialog, kCopyCode, copy);
  Refresh(dialog);
}

// PrintStageClasses gets a first id and a count, so the code fields of a pair must keep
// consecutive ids: 2341 and 2342 for the semis, 1345 and 1346 for the finals.
void PrintClasses(Hwnd dialog, bool results) {
  if (results)
    PrintStageClasses(dialog, kSemiCode1, 2, StagePrint::kResults, kCopies);
  else
    PrintStageClasses(dialog, kFinalCodeA, 2, StagePrint::kStartLists, kCopies);
}

// Both Create buttons stay off until a class has been chosen and Refresh has found a final
// missing.
void Init(Hwnd dialog) {
  EnableDlgItem(dialog, kCreateA, false);
  EnableDlgItem(dialog, kCreateB, false);
  OpenFisStage(dialog, kStageControls, FisFinalState().keepBibs, kComboFilter,
               [dialog](int cls) { ChooseClass(dialog, cls); });
}

// The tick is kept in memory for the next opening, and has to be read before the dialog closes.
void Close(Hwnd dialog) {
  FisFinalState().keepBibs = IsDlgButtonChecked(dialog, kKeepBibs) == BST_CHECKED;
  CloseHeatDialog(dialog);
}

}  // namespace

// Built at the first call and alive until the program ends, so the tick outlasts the dialog.
FisFinalStateData& FisFinalState() {
  static FisFinalStateData state;
  return state;
}

const DialogTemplate& FisSprintFinalsTemplate() {
  static const DialogTemplate t = MakeTemplate();
  return t;
}

LResult FisSprintFinalsProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  static constexpr DialogCommand kCommands[] = {
      {kClassCombo, [](Hwnd d, int) { ChooseClass(d, GetComboSelection(GetDlgItem(d, kClassCombo))); }, 1,
       CBN_SELCHANGE},
      {kKeepBibs, [](Hwnd d, int) { ShowNextBibField(d, kKeepBibs, kNextBib, kNextBibLabel); }},
      {kCreateA, [](Hwnd d, int) { CreateFinal(d, true); }, 1, DialogCommand::kAnyCode, true},
      {kCreateB, [](Hwnd d, int) { CreateFinal(d, false); }, 1, DialogCommand::kAnyCode, true},
      {kMoveToA, [](Hwnd d, int) { MovePlaces(d, true); }, 1, DialogCommand::kAnyCode, true},
      {kMoveToB, [](Hwnd d, int) { MovePlaces(d, false); }, 1, DialogCommand::kAnyCode, true},
      {kShowLuckyLosers,
       [](Hwnd d, int) {
         const std::vector<LuckyLoser> e = LuckyLosers(d);
         // Marks at most two rows, the same e[0] and e[1] that MoveLuckyLosers would send to final
         // A.
         for (size_t k = 0; k < e.size() && k < 2; ++k) ListBoxSetSel(GetDlgItem(d, e[k].listId), true, e[k].row);
       }},
      {kMoveLuckyLosers, [](Hwnd d, int) { MoveLuckyLosers(d); }, 1, DialogCommand::kAnyCode, true},
      {kHereA, [](Hwnd d, int) { Here(d, true); }, 1, DialogCommand::kAnyCode, true},
      {kHereB, [](Hwnd d, int) { Here(d, false); }, 1, DialogCommand::kAnyCode, true},
      {kSemiResults, [](Hwnd d, int) { PrintClasses(d, true); }},
      {kStartLists, [](Hwnd d, int) { PrintClasses(d, false); }},
      {kOverall,
       [](Hwnd d, int cls) {
         // 0 is no class number, so it can close the list after the one class.
         const std::vector<uint16_t> classes = {static_cast<uint16_t>(cls), 0};
         const std::optional<int> copies = ReadCopiesField(d, kCopies);
         // A copies field that gives no value counts as 0, and nothing is printed.
         for (int copy = 0; copy < copies.value_or(0); ++copy) PrintSprintOverall(classes, true);
       },
       1, DialogCommand::kAnyCode, true},
      {kHtml,
       [](Hwnd d, int cls) {
         const std::vector<uint16_t> classes = {static_cast<uint16_t>(cls), 0};
         WriteSprintOverallHtml(d, classes, true);
       },
       1, DialogCommand::kAnyCode, true},
      {kMakeResultClass, [](Hwnd d, int) { MakeResultClass(d); }, 1, DialogCommand::kAnyCode, true},
      {kDone, [](Hwnd d, int) { Close(d); }},
  };
  // Del refreshes the lists; an edit only recounts.
  static constexpr StageDialog kStage = {
      Init, Close,
      [](Hwnd d, HeatListChange change) {
        if (change == HeatListChange::kDeleted) Refresh(d);
      },
      kCommands};
  return RunStageDialog(kStage, dialog, message, wParam, lParam);
}

LParam OpenFisSprintFinals(Hwnd owner) { return DialogBox(owner, FisSprintFinalsTemplate(), FisSprintFinalsProc); }

}  // namespace tikora
