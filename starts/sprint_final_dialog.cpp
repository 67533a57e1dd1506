/*
 * Runs the dialog that fills a sprint final from up to five semi-finals. SprintFinalProc routes
 * each command to a helper; the combo boxes hold the chosen classes and the list boxes show their
 * competitors. The moves by place and by time read their number fields first, then move records,
 * call Sarjatarkistus and refill the final's list, so a rejected field stops them before a record
 * changes. Combos have to be filled before lists, because a list takes its class from its combo.
 * Closing keeps the bib choice in SprintFinalState and the two counts in Tikora.ini.
 */
#include "starts/sprint_final_dialog.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <cstdio>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/relay_teams.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "services/class_selection.h"
#include "services/operator_boxes.h"
#include "network/event_output.h"
#include "network/xml_transfer.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "results/placings.h"
#include "results/relay_rows.h"
#include "starts/heat_classes.h"
#include "starts/heat_dialogs.h"
#include "starts/sprint_overall.h"
#include "starts/sprint_scheme_dialog.h"

namespace tikora {

using namespace platform;
using namespace sprint_final_ids;

namespace {

// Shared id of labels and group boxes that the code does not address later.
constexpr int kStatic = -1;
constexpr int kMaxSelected = 30;

// The label sits two units lower than the given y, so that its text lines up with an edit box
// placed at the same y.
ControlTemplate Text(std::string text, int x, int y, int cx) { return Label(kStatic, std::move(text), x, y + 2, cx, 10); }
ControlTemplate Edit(int id, int x, int y, int cx, uint32_t extra = 0) {
  return EditBox(id, x, y, cx, 12, ES_AUTOHSCROLL | extra);
}

DialogTemplate MakeTemplate() {
  DialogTemplate t{"SPRINT_FINAL", "Parisprintti, ei-FIS-sprintti, v\xe4lierist\xe4 finaaleihin", 0, 0, 560, 330, {}};
  auto& c = t.controls;
  c.push_back(CheckBox(kKeepBibs, "Entiset numerot s\xe4ilyv\xe4t", 5, 5, 110, 10));
  c.push_back(Label(kNextBibLabel, "Seuraava l\xe4ht\xf6numero", 120, 7, 75, 10));
  c.push_back(Edit(kNextBib, 195, 5, 35));
  c.push_back(CheckBox(kHideLegs, "Ei n\xe4ytet\xe4 osuuksien sarjatunnuksia", 240, 5, 150, 10));
  c.push_back(Text("K\xe4ytett\xe4v\xe4n er\xe4tunnuksen alkuosa", 5, 20, 125));
  c.push_back(Edit(kPrefix, 130, 20, 40));
  c.push_back(Text("Jokaisesta er\xe4st\xe4 jatkaa", 5, 35, 95));
  c.push_back(Edit(kBest, 100, 35, 25));
  c.push_back(Text("lis\xe4ksi aikojen perusteella", 135, 35, 100));
  c.push_back(Edit(kByTime, 235, 35, 25));
  c.push_back(GroupBox(kStatic, "Viestiss\xe4 osuus erotetaan tunnuksesta", 395, 3, 160, 46));
  // WS_GROUP opens the radio group here. The three ids run on from 1563 to 1565, which lets Init
  // set the group with one CheckRadioButton range.
  c.push_back(RadioButton(kUnderscore, "Ala_viivalla", 400, 13, 100, 10, WS_GROUP | WS_TABSTOP));
  c.push_back(RadioButton(kDash, "V\xe4li-viivalla", 400, 24, 100, 10));
  c.push_back(RadioButton(kNoSeparatorRadio, "Ei eroteta", 400, 35, 100, 10));
  for (int k = 0; k < kSemiFinals; ++k) {
    // Columns are 92 units apart and 88 wide: x is 5, 97, 189, 281 and 373, so the fifth ends at
    // 461, just before the final's column at 465.
    const int x = 5 + 92 * k;
    char caption[32];
    std::snprintf(caption, sizeof caption, "V\xe4lier\xe4 numero %d", k + 1);
    c.push_back(Text(caption, x, 52, 88));
    // Combo and list ids are the first id plus k, so these ids must stay consecutive; the
    // procedure turns a combo id back into its column by subtraction.
    c.push_back(ComboBox(kSemiCombo1 + k, x, 64, 88, 12));
    c.push_back(ListBox(kSemiList1 + k, x, 80, 88, 150, kHeatListStyle));
  }
  c.push_back(Text("Loppukilpailu", 465, 52, 90));
  c.push_back(ComboBox(kFinalCombo, 465, 64, 90, 12));
  c.push_back(ListBox(kFinalList, 465, 80, 90, 150, kHeatListStyle));
  c.push_back(Text("DEL = Poistaa viimeksi valitun kilpailijan, F5 = Korjaa viimeksi valittua kilpailijaa", 5, 233, 400));
  c.push_back(Button(kHere, "T\xe4nne", 465, 233, 90, 14));
  c.push_back(Text("Loppukilpailusarjan tunnus", 5, 252, 100));
  c.push_back(Edit(kFinalId, 105, 252, 45));
  c.push_back(Button(kMakeFinal, "Tee &Finaalille sarja", 155, 251, 90, 14));
  c.push_back(CheckBox(kMakeLegs, "Tee my\xf6s osuudet", 250, 253, 85, 10));
  c.push_back(Button(kMoveByPlace, "Siirr\xe4 sijoituksen perusteella", 5, 270, 120, 14));
  c.push_back(Button(kShowByTime, "N\xe4yt\xe4 ajalla jatkajat", 130, 270, 95, 14));
  c.push_back(Button(kMoveByTime, "Siirr\xe4 ajalla jatkajat", 230, 270, 95, 14));
  c.push_back(GroupBox(kStatic, "Kopioita", 340, 250, 215, 38));
  c.push_back(Edit(kCopies, 345, 265, 25));
  c.push_back(Button(kFinalStartList, "&Finaalin l\xe4ht\xf6lista", 375, 264, 85, 14));
  c.push_back(Button(kSemiResults, "V\xe4lierien tulokset", 465, 264, 85, 14));
  c.push_back(EditBox(kStatus, 5, 294, 480, 12, ES_READONLY));
  c.push_back(DefaultButton(kDone, "&Valmis", 495, 310, 60, 14));
  return t;
}

std::string Ini() { return WorkFilePath("Tikora.ini"); }
bool Checked(Hwnd dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
bool ValidClass(int cls) { return cls >= 1 && cls <= Event().ClassCount(); }
void Status(Hwnd dialog, const std::string& text) { SetDlgItemText(dialog, kStatus, text); }

// Dash is the fallback, matching the radio button that Init checks.
int Separator(Hwnd dialog) {
  if (Checked(dialog, kUnderscore)) return kUnderscoreSeparator;
  if (Checked(dialog, kNoSeparatorRadio)) return tikora::kNoSeparator;
  return kDashSeparator;
}

// Shows the competitors of one class and clears the status line, so a message meant to stay has to
// be set after this call. With no valid class the list is left empty.
void FillList(Hwnd dialog, int listId, int cls) {
  const Hwnd list = GetDlgItem(dialog, listId);
  ListBoxResetContent(list);
  Status(dialog, "");
  if (!ValidClass(cls)) return;
  // The competitor's table index goes along as item data, which ties a row to its record whatever
  // the row's position in the list.
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (CompetitorAt(i).classIndex == cls) ListBoxSetItemData(list, ListBoxAddString(list, FormatHeatListRow(i, false, false)), i);
}

// Gives 0 for no usable choice, so callers can test the result as a condition.
int FinalClass(Hwnd dialog) {
  const int cls = GetComboSelection(GetDlgItem(dialog, kFinalCombo));
  return ValidClass(cls) ? cls : 0;
}

int RequireFinal(Hwnd dialog) {
  const int cls = FinalClass(dialog);
  if (!cls) {
    EnableDlgItem(dialog, kMakeFinal, true);
    Status(dialog, "Valitse finaaliin sarjatunnus");
  }
  return cls;
}

// Runners more by time: five semi-finals times this stays within the final's 30 places.
constexpr int kMaxByTime = 31 / kSemiFinals;

// An empty result means that the field was not accepted, and callers stop there. Zero is accepted
// and advances nobody by place.
std::optional<int> Best(Hwnd dialog) {
  return ReadNumberField(dialog, kBest, 0, kMaxSprintRows, "Parhaat välieristä");
}

std::optional<int> ByTimeCount(Hwnd dialog) {
  return ReadNumberField(dialog, kByTime, 0, kMaxByTime, "Lisäksi aikojen perusteella");
}

// The bib counter of the moves: 0 with kept bibs, else the next-bib field.
std::optional<int> BibCounter(Hwnd dialog) {
  return HeatBibOffset(dialog, kKeepBibs, kNextBib);
}

// The chosen classes stay chosen where the filter still offers them.
void FillCombos(Hwnd dialog) {
  for (int k = 0; k < kSemiFinals; ++k) {
    const Hwnd combo = GetDlgItem(dialog, kSemiCombo1 + k);
    // A combo without a choice can report a negative selection; it is passed on as 0, no class.
    FillSprintClassCombo(combo, std::max(GetComboSelection(combo), 0), Checked(dialog, kHideLegs));
  }
  const Hwnd final = GetDlgItem(dialog, kFinalCombo);
  FillSprintClassCombo(final, std::max(GetComboSelection(final), 0), Checked(dialog, kHideLegs));
}

// After a key's deletion or edit every list shows its class as it now is.
void RefillLists(Hwnd dialog) {
  for (int k = 0; k < kSemiFinals; ++k)
    FillList(dialog, kSemiList1 + k, GetComboSelection(GetDlgItem(dialog, kSemiCombo1 + k)));
  FillList(dialog, kFinalList, FinalClass(dialog));
}

// Runs at each change of the prefix and looks up the semi-final and final classes that belong to
// it. The prefix is cut to six characters and trailing blanks are dropped; below two characters
// nothing is looked up. An id already standing in the final's field is left alone.
void PrefixTyped(Hwnd dialog) {
  std::string prefix = GetDlgItemText(dialog, kPrefix).substr(0, 6);
  while (!prefix.empty() && prefix.back() == ' ') prefix.pop_back();
  if (prefix.size() < 2) return;
  if (GetDlgItemText(dialog, kFinalId).empty()) SetDlgItemText(dialog, kFinalId, prefix);
  const std::string letters = SprintStageLetters(false);
  const bool relays = HasRelayClasses();
  // The id is handed on by pointer and not set back to the prefix, so each pass, and the final
  // after the loop, builds on the id that the call before it left.
  std::string id = prefix;
  for (int k = 0; k < kSemiFinals; ++k) {
    ListBoxResetContent(GetDlgItem(dialog, kSemiList1 + k));
    if (relays)
      MakeHeatStageSuffix(&id, kStageSemis, letters, 0, Separator(dialog));
    else
      MakeHeatClassId(&id, kStageSemis, letters, false);
    std::string name;
    const int cls = CreateHeatClass(id, &name, 0, kStageSemis, letters, false, k + 1, false);
    // The first semi-final without a class ends the search; the combos from here on keep their
    // choice.
    if (cls < 1) break;
    SelectClassInCombo(GetDlgItem(dialog, kSemiCombo1 + k), cls);
    FillList(dialog, kSemiList1 + k, cls);
  }
  if (relays)
    MakeHeatStageSuffix(&id, kStageFinals, letters, 0, Separator(dialog));
  else
    MakeHeatClassId(&id, kStageFinals, letters, true);
  std::string name;
  const int final = CreateHeatClass(id, &name, 0, kStageFinals, letters, false, 0, false);
  if (final > 0) {
    SelectClassInCombo(GetDlgItem(dialog, kFinalCombo), final);
    FillList(dialog, kFinalList, final);
  }
}

// Creates the final class from the typed id, with the class in the first semi-final column as its
// template, or 0 when that column has no valid class. A template with legs makes it a relay final,
// whose id also gets the chosen separator.
void MakeFinal(Hwnd dialog) {
  std::string id = GetDlgItemText(dialog, kFinalId).substr(0, 6);
  while (!id.empty() && id.back() == ' ') id.pop_back();
  if (id.size() < 2) {
    MessageBox(dialog, "Liian lyhyt tunnus sarjatunnukseksi", "Virhe", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  int templateClass = GetComboSelection(GetDlgItem(dialog, kSemiCombo1));
  if (!ValidClass(templateClass)) templateClass = 0;
  const std::string letters = SprintStageLetters(false);
  bool legs = false;
  if (templateClass > 0 && ClassAt(templateClass).legs > 0) {
    MakeHeatStageSuffix(&id, kStageFinals, letters, 0, Separator(dialog));
    // The question appears only when the box is unchecked, since a checked box already settles the
    // answer.
    legs = Checked(dialog, kMakeLegs) ||
           MessageBox(dialog, "Perustetaanko osuudetkin ?", "Unohtuiko laittaa rasti ?", MB_YESNO | MB_ICONQUESTION) == IDYES;
  } else {
    MakeHeatClassId(&id, kStageFinals, letters, false);
  }
  std::string name;
  const int final = CreateHeatClass(id, &name, templateClass, kStageFinals, letters, true, 0, legs);
  if (final < 1) {
    Status(dialog, "Sarjatunnuksesta ei saatu kelpaavaa");
    return;
  }
  // The id was altered while the stage part was added, so the field is rewritten with the id
  // really used.
  SetDlgItemText(dialog, kFinalId, id);
  ClassAt(final).flags[1] |= kClassSprint;
  FillSprintClassCombo(GetDlgItem(dialog, kFinalCombo), final, Checked(dialog, kHideLegs));
  FillList(dialog, kFinalList, final);
}

// Moves places 1 to best of each semi-final, finishing one semi-final before starting the next.
// With best 2, five full semi-finals and a next bib of 101, the ten moves take bibs 101 to 110 and
// the field ends at 111.
void MoveByPlace(Hwnd dialog) {
  const int final = RequireFinal(dialog);
  if (!final) return;
  const std::optional<int> bestTyped = Best(dialog);
  if (!bestTyped) return;
  const std::optional<int> counterTyped = BibCounter(dialog);
  if (!counterTyped) return;
  int counter = *counterTyped;
  const int best = *bestTyped;
  for (int k = 0; k < kSemiFinals; ++k) {
    for (int p = 1; p <= best; ++p) {
      // A relay team takes the counter's bib with its legs (written over the team's
      // record alone, its legs would follow no team).
      const int copy = MovePlaceToHeatClass(dialog, kSemiList1 + k, final, p, false, NoticeBox(dialog), counter);
      // A negative copy means that nothing was moved, so the bib stays free for the next one. With
      // kept bibs the counter is 0 and never grows.
      if (copy >= 0 && counter >= 1) ++counter;
    }
  }
  if (!Checked(dialog, kKeepBibs)) SetDlgItemInt(dialog, kNextBib, counter);
  Sarjatarkistus();
  FillList(dialog, kFinalList, final);
}

// One runner who may go on by time: the result to compare, and the list id and row needed to
// select or move that runner.
struct Candidate {
  int32_t result;
  int list;
  int row;
};

// Serves both the show and the move button. Both select the fastest runners outside the direct
// places; only a move needs a final class and a bib, so showing works before the final exists.
void ByTime(Hwnd dialog, bool move) {
  const int final = FinalClass(dialog);
  if (!final) {
    EnableDlgItem(dialog, kMakeFinal, true);
    if (move) {
      Status(dialog, "Valitse finaaliin sarjatunnus");
      return;
    }
  }
  bool typed = false;
  // typed stays false when the field holds no number, and that case is left to ByTimeCount below.
  const int asked = GetDlgItemInt(dialog, kByTime, &typed, true);
  if (typed && asked > kMaxByTime) {
    MessageBox(dialog, "Liian monta jatkajaa, max 30.", "Virhe", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  const std::optional<int> extraTyped = ByTimeCount(dialog);
  if (!extraTyped) return;
  const std::optional<int> bestTyped = Best(dialog);
  if (!bestTyped) return;
  const int extra = *extraTyped;
  const int best = *bestTyped;
  // The bib field is checked before anything is selected or moved.
  std::optional<int> counter = 0;
  if (move && final) counter = BibCounter(dialog);
  if (!counter) return;
  std::vector<Candidate> candidates;
  for (int k = 0; k < kSemiFinals; ++k) {
    // Row -1 addresses all rows, so selections left from an earlier showing are cleared before the
    // new ones are made.
    ListBoxSetSel(GetDlgItem(dialog, kSemiList1 + k), false, -1);
    // One semi-final could supply all the extra runners, so each gives that many places after the
    // direct ones. With best 2 and extra 2, places 3 and 4 of five semi-finals make ten
    // candidates, of which two remain.
    for (int p = best + 1; p <= best + extra; ++p) {
      int32_t result = 0;
      int competitor = -1;
      const int row = FindListItemByPlace(dialog, kSemiList1 + k, p, &result, &competitor);
      if (row >= 0) candidates.push_back({result, kSemiList1 + k, row});
    }
  }
  // A stable sort keeps equal times in collecting order, so at the cut a tie goes to the
  // lower-numbered semi-final.
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) { return a.result < b.result; });
  if (static_cast<int>(candidates.size()) > extra) candidates.resize(static_cast<size_t>(extra));
  for (const Candidate& c : candidates) ListBoxSetSel(GetDlgItem(dialog, c.list), true, c.row);
  if (!move || !final) return;
  for (const Candidate& c : candidates) MoveListItemToHeatClass(dialog, c.list, final, c.row, *counter, false, true, NoticeBox(dialog));
  Sarjatarkistus();
  FillList(dialog, kFinalList, final);
}

// Moves the rows that the operator has selected by hand in the semi-final lists. The bib argument
// is 0, the value that stands for kept bibs, so the next-bib field is not read.
void Here(Hwnd dialog) {
  const int final = FinalClass(dialog);
  if (!final) {
    Status(dialog, "Valitse finaaliin sarjatunnus");
    return;
  }
  for (int k = 0; k < kSemiFinals; ++k) {
    std::vector<int> rows = ListBoxGetSelItems(GetDlgItem(dialog, kSemiList1 + k));
    if (rows.size() > kMaxSelected) rows.resize(kMaxSelected);
    // Rows are taken from the last to the first, so a row that leaves the list cannot shift the
    // numbers of those still to be moved.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) MoveListItemToHeatClass(dialog, kSemiList1 + k, final, *it, 0, false, true, NoticeBox(dialog));
    Sarjatarkistus();
  }
  FillList(dialog, kFinalList, final);
}

std::optional<int> Copies(Hwnd dialog) { return ReadCopiesField(dialog, kCopies); }

// The boxes are set before FillCombos runs, because the class filter reads the hide-legs box.
// Counts from the ini file are clamped, so a hand-edited value cannot put a negative number in the
// fields.
void Init(Hwnd dialog) {
  const SprintFinalStateData& s = SprintFinalState();
  SetDlgItemInt(dialog, kByTime, std::clamp(ProfileGetInt("Sprint", "Ajalla", 2, Ini()), 0, kMaxSprintRows));
  SetDlgItemInt(dialog, kBest, std::clamp(ProfileGetInt("Sprint", "Parasta", 2, Ini()), 0, kMaxSprintRows));
  SetDlgItemInt(dialog, kCopies, ProfileGetInt("Tulostus", "kopiot", 1, Ini()));
  CheckDlgButton(dialog, kKeepBibs, s.keepBibs ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemInt(dialog, kNextBib, HighestBibInEvent() + 1);
  // The next bib and its label show only while old bibs are not kept; the kKeepBibs command
  // maintains the same rule later.
  ShowDlgItem(dialog, kNextBib, !s.keepBibs);
  ShowDlgItem(dialog, kNextBibLabel, !s.keepBibs);
  CheckRadioButton(dialog, kUnderscore, kNoSeparatorRadio, kDash);
  const bool relays = HasRelayClasses();
  CheckDlgButton(dialog, kMakeLegs, relays ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kHideLegs, relays && SprintSchemeState().hideLegClasses ? BST_CHECKED : BST_UNCHECKED);
  FillCombos(dialog);
  EnableDlgItem(dialog, kMakeFinal, true);
}

// Both ways of leaving the dialog end here, so cancelling also saves the bib choice and the
// counts.
void Close(Hwnd dialog) {
  SprintFinalState().keepBibs = Checked(dialog, kKeepBibs);
  // Only a count that a later opening would accept is remembered.
  const std::pair<int, const char*> counts[] = {{kByTime, "Ajalla"}, {kBest, "Parasta"}};
  for (const auto& [id, key] : counts) {
    bool ok = false;
    const int value = GetDlgItemInt(dialog, id, &ok, true);
    if (ok && value >= 0 && value <= kMaxSprintRows) ProfileWriteString("Sprint", key, std::to_string(value), Ini());
  }
  Sarjatarkistus();
  EndDialog(dialog, 0);
}

}  // namespace

// The state is built on the first call and lives until the program ends, which carries the choice
// from one opening to the next.
SprintFinalStateData& SprintFinalState() {
  static SprintFinalStateData state;
  return state;
}

const DialogTemplate& SprintFinalTemplate() {
  static const DialogTemplate t = MakeTemplate();
  return t;
}

// Returns 1 for messages dealt with here and 0 for the rest. The key message is the exception: the
// list box expects an answer of its own, so HeatListKey's result goes back unchanged.
LResult SprintFinalProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_INITDIALOG) {
    Init(dialog);
    return 1;
  }
  if (message == WM_CLOSE) {
    Close(dialog);
    return 1;
  }
  if (message == WM_VKEYTOITEM) return HeatListKey(dialog, wParam, lParam, [dialog](HeatListChange) { RefillLists(dialog); });
  if (message != WM_COMMAND) return 0;
  const int id = static_cast<int>(LowWord(wParam));
  const int code = static_cast<int>(HighWord(wParam));
  // Handles the five semi-final combos by id range; id 2343, for example, is column 2 and refills
  // list 2013.
  if (id >= kSemiCombo1 && id < kSemiCombo1 + kSemiFinals) {
    if (code == static_cast<int>(CBN_SELCHANGE))
      FillList(dialog, kSemiList1 + (id - kSemiCombo1), GetComboSelection(GetDlgItem(dialog, id)));
    return 1;
  }
  switch (id) {
    case kFinalCombo:
      if (code == static_cast<int>(CBN_SELCHANGE)) FillList(dialog, kFinalList, FinalClass(dialog));
      break;
    case kPrefix:
      if (code == static_cast<int>(EN_CHANGE)) PrefixTyped(dialog);
      break;
    case kHideLegs:
      // The combos come first, since the filter may drop a chosen class and the lists then have to
      // follow the new choice.
      FillCombos(dialog);
      RefillLists(dialog);
      break;
    case kKeepBibs:
      ShowDlgItem(dialog, kNextBib, !Checked(dialog, kKeepBibs));
      ShowDlgItem(dialog, kNextBibLabel, !Checked(dialog, kKeepBibs));
      break;
    case kMakeFinal: MakeFinal(dialog); break;
    case kMoveByPlace: MoveByPlace(dialog); break;
    case kShowByTime: ByTime(dialog, false); break;
    case kMoveByTime: ByTime(dialog, true); break;
    case kHere: Here(dialog); break;
    case kFinalStartList: {
      const int final = RequireFinal(dialog);
      // Copies are asked for only when there is a final, so the operator gets one complaint at a
      // time.
      const std::optional<int> copies = final ? Copies(dialog) : std::nullopt;
      if (copies) {
        const std::vector<int> classes = {final, 0};
        PrintHeatStartLists(classes, *copies);
      }
      break;
    }
    case kSemiResults: {
      std::vector<int16_t> classes;
      for (int k = 0; k < kSemiFinals; ++k) {
        const int cls = GetComboSelection(GetDlgItem(dialog, kSemiCombo1 + k));
        if (ValidClass(cls)) classes.push_back(static_cast<int16_t>(cls));
      }
      // Only a pointer is passed to the printing call, so the 0 marks the end of the classes.
      classes.push_back(0);
      if (const std::optional<int> copies = Copies(dialog)) PrintClassResultsList(classes.data(), *copies);
      break;
    }
    case kDone:
    case IDCANCEL: Close(dialog); break;
    default: return 0;
  }
  return 1;
}

LParam OpenSprintFinalDialog(Hwnd owner) { return DialogBox(owner, SprintFinalTemplate(), SprintFinalProc); }

}  // namespace tikora
