/*
 * Fills the two semi-finals of a sprint from its five quarter-finals. Choosing a class runs
 * CreateStep, which looks up or makes the seven heat classes and shows each one's code and list.
 * The later steps find their classes again through those code fields, so nothing can be moved
 * until CreateStep has filled them. A move copies competitors through the heat class functions,
 * then runs Sarjatarkistus, then recomputes the start lanes. Only the keep-bibs choice outlives
 * the dialog.
 */
#include "starts/fis_sprint_semis_dialog.h"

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
#include "starts/heat_classes.h"
#include "starts/heat_dialogs.h"
#include "starts/heat_stage_dialog.h"
#include "starts/sprint_overall.h"

namespace tikora {

using namespace platform;
using namespace semi_ids;

namespace {

constexpr int kStatic = -1;
constexpr int kComboFilter = kNoHeader | kNoAuxiliary | kOnlyFirstPhase;
constexpr int kMaxSelected = 30;
constexpr FisStageControls kStageControls = {kClassCombo, kKeepBibs, kNextBib, kNextBibLabel, kCopies};
constexpr int kLuckyLoserLane = 5;

// Placed 2 units lower and 10 high, so a caption given the same y as a 12-high field is level with
// its text.
ControlTemplate Text(std::string text, int x, int y, int cx) { return Label(kStatic, std::move(text), x, y + 2, cx, 10); }

DialogTemplate MakeTemplate() {
  // The texts are single-byte, with \xe4 for ä. A hex escape takes in every hex digit that
  // follows, so a text with a letter a to f straight after it must be split into two literals.
  DialogTemplate t{"FISSPRINSEMI", "FIS-Sprinttikisan kaavio, alkuerist\xe4 v\xe4lieriin", 0, 0, 600, 330, {}};
  auto& c = t.controls;
  c.push_back(ComboBox(kClassCombo, 5, 5, 60, 12));
  c.push_back(EditBox(kClassCode, 70, 5, 40, 12, ES_READONLY));
  c.push_back(CheckBox(kKeepBibs, "Entiset numerot s\xe4ilyv\xe4t", 120, 6, 110, 10));
  c.push_back(Label(kNextBibLabel, "Seuraava l\xe4ht\xf6numero", 235, 7, 80, 10));
  c.push_back(EditBox(kNextBib, 320, 5, 35, 12));
  for (int h = 0; h < kQuarterFinals; ++h) {
    // Columns 114 wide at steps of 118: the fifth starts at 5 + 118 * 4 = 477 and ends at 591,
    // inside the 600 of the dialog. The buttons below share that x of 477.
    const int x = 5 + 118 * h;
    char caption[32];
    std::snprintf(caption, sizeof caption, "QFinal, Heat %d", h + 1);
    c.push_back(Text(caption, x, 22, 70));
    c.push_back(EditBox(kQuarterCode1 + h, x + 72, 22, 42, 12, ES_READONLY));
    c.push_back(ListBox(kQuarterList1 + h, x, 37, 114, 110, kHeatListStyle));
  }
  for (int s = 0; s < kSemiFinals; ++s) {
    // The two lists start at 5 and 241 and are 232 wide, so the second ends at 473, just short of
    // the buttons.
    const int x = 5 + 236 * s;
    char caption[32];
    std::snprintf(caption, sizeof caption, "Semi Final, Heat %d", s + 1);
    c.push_back(Text(caption, x, 152, 80));
    c.push_back(EditBox(kSemiCode1 + s, x + 85, 152, 45, 12, ES_READONLY));
    c.push_back(Button(kHere1 + s, "T\xe4nne", x + 135, 151, 40, 14));
    c.push_back(ListBox(kSemiList1 + s, x, 168, 232, 110, kHeatListStyle));
  }
  c.push_back(Button(kCreate, "&Perusta v\xe4lier\xe4sarjat (SF)", 477, 152, 118, 14, WS_DISABLED));
  c.push_back(Button(kTwoBest, "Vie v\xe4lieriin QF:n 2 parasta", 477, 170, 118, 14));
  c.push_back(Button(kShowLuckyLosers, "N\xe4yt\xe4 QF:n lucky looserit", 477, 188, 118, 14));
  c.push_back(Button(kMoveLuckyLosers, "Siirr\xe4 QF:n lucky looserit", 477, 206, 118, 14));
  c.push_back(Button(kQuarterResults, "&Alkuerien (QF) tulokset", 477, 230, 118, 14));
  c.push_back(Button(kStartLists, "&V\xe4lierien (SF) l\xe4ht\xf6listat", 477, 248, 118, 14));
  c.push_back(Text("Kopioita", 477, 266, 40));
  c.push_back(EditBox(kCopies, 520, 266, 25, 12));
  c.push_back(Text("F5 = Korjaa viimeksi valittua kilpailijaa, DEL = Poistaa viimeksi valitun kilpailijan", 5, 284, 380));
  c.push_back(DefaultButton(kDone, "&Valmis", 535, 310, 60, 14));
  return t;
}

bool ValidClass(int cls) { return cls >= 1 && cls <= Event().ClassCount(); }
// Here h counts from 0 and is added to the first id, so the ids of the five code fields must stay
// consecutive. The same holds for the lists and for the semi-final controls.
int QuarterClass(Hwnd dialog, int h) { return HeatClassInField(dialog, kQuarterCode1 + h); }
int SemiClass(Hwnd dialog, int s) { return HeatClassInField(dialog, kSemiCode1 + s); }

// Quarter-finals 1..5 and semi-finals 1..2 found, or with `create` made.
void CreateStep(Hwnd dialog, bool create) {
  const int cls = ClassInCaption(dialog);
  if (!ValidClass(cls)) return;
  const std::string letters = SprintStageLetters(true);
  const std::string code = TrimmedField(ClassAt(cls).code.data(), 6);
  bool missing = false;
  auto step = [&](int stage, int heat, int codeId, int listId) {
    // The heat goes in both as a character and as a number; '0' + heat gives a digit only up to
    // heat 9.
    const StageHeat at = {stage, static_cast<char>('0' + heat), heat, codeId, listId};
    const int found = ShowStageHeat(dialog, code, letters, at, create, cls);
    // A heat that is not there is cleared from the dialog, so the code of an earlier class cannot
    // stay behind and be used by a move. The other heats are still handled.
    if (found < 1) {
      ClearStageHeat(dialog, at);
      missing = true;
      return;
    }
    // Set on classes that were found as well as on new ones.
    ClassAt(found).flags[1] |= kClassSprint;
  };
  for (int h = 0; h < kQuarterFinals; ++h) step(kStageHeats, h + 1, kQuarterCode1 + h, kQuarterList1 + h);
  for (int s = 0; s < kSemiFinals; ++s) step(kStageSemis, s + 1, kSemiCode1 + s, kSemiList1 + s);
  // The button is open only while at least one of the seven classes is missing, so a run that
  // makes them all closes it again.
  EnableDlgItem(dialog, kCreate, missing);
}

// Runs from quarter-final 5 down to 1. An absent one is not left out, so the positions stay fixed.
std::vector<int> QuartersFromLast(Hwnd dialog) {
  std::vector<int> classes;
  for (int h = kQuarterFinals - 1; h >= 0; --h) classes.push_back(QuarterClass(dialog, h));
  return classes;
}

// Does nothing for a semi-final without a class, which lets callers ask for both without checking.
void Lanes(Hwnd dialog, int s) {
  const int semi = SemiClass(dialog, s);
  if (!semi) return;
  const std::vector<int> quarters = QuartersFromLast(dialog);
  RecomputeStageLanes(dialog, kSemiList1 + s, semi, quarters, ClassInCaption(dialog));
}

void ChooseClass(Hwnd dialog, int cls) {
  if (!ValidClass(cls)) return;
  ChooseFisStageClass(dialog, kStageControls, cls);
  const ClassRecord& k = ClassAt(cls);
  // CreateStep takes its class from the caption, not from cls, so it comes after the choosing
  // above. With false it only looks the heats up; choosing a class never makes new ones.
  SetDlgItemText(dialog, kClassCode, TrimmedField(k.code.data(), 6));
  CreateStep(dialog, false);
}

// The quarter-final places into a semi-final, by placing, rows staying.
void MovePlaces(Hwnd dialog, int semi, std::initializer_list<std::pair<int, int>> places) {
  // Quarter-finals and places count from 1 here, hence the - 1. The result of a move is not looked
  // at, so one refused competitor does not stop the rest.
  for (const auto& [quarter, place] : places)
    if (QuarterClass(dialog, quarter - 1)) MovePlaceToHeatClass(dialog, kQuarterList1 + quarter - 1, semi, place, false, NoticeBox(dialog));
}

void TwoBest(Hwnd dialog) {
  const int semi1 = SemiClass(dialog, 0);
  if (!semi1) {
    EnableDlgItem(dialog, kCreate, true);
    return;
  }
  // Only the first semi-final is checked for competitors. No is the default button, so a bare
  // Enter moves nobody.
  if (CountClassMembers(semi1) > 0 &&
      MessageBox(dialog, "Siirret\xe4\xe4nk\xf6 p\xe4\xe4lle ?", "Sarjoissa on jo kilpailijoita", MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
    return;
  // Winners of heats 1 and 2 with the seconds of 1, 2 and 3; the other semi-final gets winners 3,
  // 4 and 5 with seconds 4 and 5. That makes five in each, and all ten places are used once.
  MovePlaces(dialog, semi1, {{1, 1}, {2, 1}, {1, 2}, {2, 2}, {3, 2}});
  Sarjatarkistus();
  Lanes(dialog, 0);
  const int semi2 = SemiClass(dialog, 1);
  if (!semi2) return;
  MovePlaces(dialog, semi2, {{3, 1}, {4, 1}, {5, 1}, {4, 2}, {5, 2}});
  Sarjatarkistus();
  Lanes(dialog, 1);
}

std::vector<LuckyLoser> LuckyLosers(Hwnd dialog) {
  std::vector<int> lists;
  for (int h = 0; h < kQuarterFinals; ++h) lists.push_back(kQuarterList1 + h);
  // Thirds and fourths of all five heats compete for the two extra places.
  const int places[] = {3, 4};
  return CollectLuckyLosers(dialog, lists, places);
}

void ShowLuckyLosers(Hwnd dialog) {
  const std::vector<LuckyLoser> entries = LuckyLosers(dialog);
  // Marks at most two rows and moves nobody. The marks are ordinary selections, so the "Tänne"
  // buttons would move these rows too.
  for (size_t k = 0; k < entries.size() && k < 2; ++k) ListBoxSetSel(GetDlgItem(dialog, entries[k].listId), true, entries[k].row);
}

int MoveLuckyLoser(Hwnd dialog, const LuckyLoser& entry, int semi) {
  // Offset 0 keeps the competitor's own bib. The row leaves the quarter-final list only when the
  // copy succeeds; a refusal gives a negative number, and then no lane is set.
  const int copy = MoveListItemToHeatClass(dialog, entry.listId, semi, entry.row, 0, true, true, NoticeBox(dialog));
  if (copy >= 0) SetStartLane(CompetitorAt(copy), kLuckyLoserLane);
  return copy;
}

void MoveLuckyLosers(Hwnd dialog) {
  // Row numbers are taken once, before any move, so the order of the moves below matters.
  const std::vector<LuckyLoser> entries = LuckyLosers(dialog);
  const int semi2 = SemiClass(dialog, 1);
  if (!semi2) {
    EnableDlgItem(dialog, kCreate, true);
    return;
  }
  // The slower first: removing its row cannot move the faster one's.
  if (entries.size() >= 2) MoveLuckyLoser(dialog, entries[1], semi2);
  FillHeatList(dialog, kSemiList1 + 1, semi2);
  const int semi1 = SemiClass(dialog, 0);
  // The faster one goes to the first semi-final, as does a lone candidate.
  if (semi1 && !entries.empty()) MoveLuckyLoser(dialog, entries[0], semi1);
  Sarjatarkistus();
  FillHeatList(dialog, kSemiList1, semi1);
  Lanes(dialog, 0);
  Lanes(dialog, 1);
}

void Here(Hwnd dialog, int s) {
  const int semi = SemiClass(dialog, s);
  if (!semi) {
    EnableDlgItem(dialog, kCreate, true);
    return;
  }
  for (int h = 0; h < kQuarterFinals; ++h) {
    std::vector<int> rows = ListBoxGetSelItems(GetDlgItem(dialog, kQuarterList1 + h));
    if (rows.empty()) continue;
    if (rows.size() > kMaxSelected) rows.resize(kMaxSelected);
    // Goes from the last row to the first because each move deletes its row. With rows 2 and 5
    // chosen, taking 2 first would shift the other to 4, and 5 would then be the wrong competitor.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) MoveListItemToHeatClass(dialog, kQuarterList1 + h, semi, *it, 0, true, true, NoticeBox(dialog));
    Sarjatarkistus();
    Lanes(dialog, s);
  }
}

void QuarterResults(Hwnd dialog) {
  PrintStageClasses(dialog, kQuarterCode1, kQuarterFinals, StagePrint::kResults, kCopies);
}

void SemiStartLists(Hwnd dialog) {
  PrintStageClasses(dialog, kSemiCode1, kSemiFinals, StagePrint::kStartLists, kCopies);
}

void Init(Hwnd dialog) {
  // Comes before the opening call, whose callback ends in CreateStep and sets this button by what
  // is missing.
  EnableDlgItem(dialog, kCreate, false);
  OpenFisStage(dialog, kStageControls, FisSemiState().keepBibs, kComboFilter,
               [dialog](int cls) { ChooseClass(dialog, cls); });
}

void Close(Hwnd dialog) {
  // The box must be read before the dialog is closed, while the control still exists.
  FisSemiState().keepBibs = IsDlgButtonChecked(dialog, kKeepBibs) == BST_CHECKED;
  CloseHeatDialog(dialog);
}

}  // namespace

FisSemiStateData& FisSemiState() {
  // Lives as long as the program, so a reopened dialog starts with the last choice.
  static FisSemiStateData state;
  return state;
}

const DialogTemplate& FisSprintSemisTemplate() {
  static const DialogTemplate t = MakeTemplate();
  return t;
}

LResult FisSprintSemisProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  // The first entry covers both "Tänne" buttons: 2041 stands for semi-final 0 and 2042 for 1, the
  // index Here expects.
  static constexpr DialogCommand kCommands[] = {
      {kHere1, Here, kSemiFinals},
      {kClassCombo, [](Hwnd d, int) { ChooseClass(d, GetComboSelection(GetDlgItem(d, kClassCombo))); }, 1,
       CBN_SELCHANGE},
      {kKeepBibs, [](Hwnd d, int) { ShowNextBibField(d, kKeepBibs, kNextBib, kNextBibLabel); }},
      {kCreate, [](Hwnd d, int) { CreateStep(d, true); }, 1, DialogCommand::kAnyCode, true},
      {kTwoBest, [](Hwnd d, int) { TwoBest(d); }, 1, DialogCommand::kAnyCode, true},
      {kShowLuckyLosers, [](Hwnd d, int) { ShowLuckyLosers(d); }},
      {kMoveLuckyLosers, [](Hwnd d, int) { MoveLuckyLosers(d); }, 1, DialogCommand::kAnyCode, true},
      {kQuarterResults, [](Hwnd d, int) { QuarterResults(d); }},
      {kStartLists, [](Hwnd d, int) { SemiStartLists(d); }},
      {kDone, [](Hwnd d, int) { Close(d); }},
  };
  // After an edit the missing classes are made as well.
  static constexpr StageDialog kStage = {
      Init, Close, [](Hwnd d, HeatListChange change) { CreateStep(d, change == HeatListChange::kEdited); }, kCommands};
  return RunStageDialog(kStage, dialog, message, wParam, lParam);
}

LParam OpenFisSprintSemis(Hwnd owner) { return DialogBox(owner, FisSprintSemisTemplate(), FisSprintSemisProc); }

}  // namespace tikora
