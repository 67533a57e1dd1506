/*
 * Builds and runs the dialog that takes the placed competitors of one class into the heats,
 * semi-finals and finals that follow it. The source class is kept in the dialog's caption and the
 * target heat as the class code in the kHeatId field, so both are read back from the dialog at
 * each action. ShowSource fills the left list, MakeHeat or FindHeat settles the heat, and
 * MoveQualifier copies one competitor across for both ways of moving. After a change to
 * competitors Sarjatarkistus runs, and then the lists are rebuilt from the tables. The ticks and
 * the stage outlive the dialog in SprintSchemeState.
 */
#include "starts/sprint_scheme_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/relay_teams.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "services/capture.h"
#include "services/class_selection.h"
#include "services/operator_boxes.h"
#include "network/event_output.h"
#include "network/xml_transfer.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "registration/competitor_copy.h"
#include "registration/competitor_sheet.h"
#include "registration/relay_team_records.h"
#include "results/list_dialogs.h"
#include "results/placings.h"
#include "results/relay_rows.h"
#include "starts/class_caption.h"
#include "starts/dialog_command_table.h"
#include "starts/heat_classes.h"
#include "starts/heat_dialogs.h"
#include "starts/pursuit.h"
#include "starts/sprint_overall.h"
#include "starts/start_times.h"

namespace tikora {

using namespace platform;
using namespace sprint_ids;

namespace {

// Shared by the labels that no code addresses; kNextBibLabel has an id of its own because
// ShowKeepBibs hides it.
constexpr int kStatic = -1;
// LBS_SORT orders rows by their text, so a row number says nothing about the competitor: each row
// carries the competitor index as item data. LBS_NOTIFY is what brings the double-click to the
// left list's command.
constexpr uint32_t kSortedList = LBS_NOTIFY | LBS_SORT | WS_VSCROLL | WS_BORDER;

// Labels sit two units lower than the edit fields given the same y, which lines up their text.
ControlTemplate Text(std::string text, int x, int y, int cx) { return Label(kStatic, std::move(text), x, y + 2, cx, 10); }
ControlTemplate Edit(int id, int x, int y, int cx, uint32_t extra = 0) {
  return EditBox(id, x, y, cx, 12, ES_AUTOHSCROLL | extra);
}

// The hex escapes are single Latin-1 bytes. C++ reads as many hex digits as follow, so a letter
// a-f or a digit straight after such an escape would be swallowed by it; split the literal there
// when changing a text.
DialogTemplate MakeTemplate() {
  DialogTemplate t{"SPRINTTI", "Sprintti-Parisprintti-Jatkokaaviot", 0, 0, 470, 320, {}};
  auto& c = t.controls;
  c.push_back(Text("Karsinta/alku/v\xe4lier\xe4, josta valitaan jatkoon p\xe4\xe4sij\xe4t", 5, 3, 220));
  c.push_back(ComboBox(kSourceCombo, 5, 16, 60, 12));
  c.push_back(Button(kShow, "&N\xe4yt\xe4 kilpailijat", 70, 15, 80, 14));
  c.push_back(Edit(kAthletes, 155, 16, 30, ES_READONLY));
  c.push_back(Text("kilpailijaa", 190, 16, 45));
  c.push_back(Text("Kilpailijaa jatkaa", 5, 33, 70));
  c.push_back(Edit(kGoingOn, 80, 33, 30));
  c.push_back(CheckBox(kKeepBibs, "Entiset numerot s\xe4ilyv\xe4t", 5, 48, 110, 10));
  c.push_back(Label(kNextBibLabel, "Seuraava l\xe4ht\xf6numero", 120, 50, 75, 10));
  c.push_back(Edit(kNextBib, 195, 48, 35));
  c.push_back(CheckBox(kHideLegs, "Ei n\xe4ytet\xe4 osuuksien sarjatunnuksia", 5, 61, 160, 10));
  c.push_back(Text("L\xe4ht\xf6rataa k\xe4yt\xf6ss\xe4", 5, 74, 75));
  c.push_back(Edit(kLanes, 80, 74, 25));

  c.push_back(RadioButton(kHeats, "Alkuer\xe4 (Q)", 245, 5, 60, 10, WS_GROUP | WS_TABSTOP));
  c.push_back(RadioButton(kSemis, "V\xe4lier\xe4 (S)", 310, 5, 60, 10));
  c.push_back(RadioButton(kFinals, "Finaali (F)", 375, 5, 60, 10));
  c.push_back(Text("Jatkoer\xe4n tunnus", 245, 18, 65));
  // CBS_DROPDOWN keeps the field editable: a heat's code can be typed as well as picked, and
  // MakeHeat writes the new code here.
  c.push_back(ComboBox(kHeatId, 310, 18, 60, 12, CBS_DROPDOWN | WS_VSCROLL));
  c.push_back(Button(kFind, "&Hae", 375, 17, 40, 14));
  c.push_back(CheckBox(kMakeLegs, "Tee my\xf6s osuudet", 245, 34, 90, 10));
  c.push_back(Button(kFirstHeat, "Tee &1. er\xe4", 340, 32, 60, 14));
  c.push_back(Button(kNextHeat, "&Tee seuraava er\xe4", 405, 32, 60, 14));
  c.push_back(Edit(kHeatName, 245, 50, 160));
  c.push_back(Button(kSaveName, "&Talleta", 410, 49, 55, 14));
  c.push_back(Text("Jatkavat sijoitukset", 245, 67, 70));
  c.push_back(Edit(kPlacings, 320, 67, 85));
  c.push_back(Button(kMovePlacings, "Siirr\xe4 &n\xe4m\xe4 sijoitukset", 245, 82, 110, 14));
  c.push_back(Button(kStartLists, "&L\xe4ht\xf6listat", 410, 82, 55, 14));

  c.push_back(Button(kMoveSelected, "&Siirr\xe4 vasemmasta listasta valittu jatkoon", 5, 100, 230, 14));
  c.push_back(Text("Rata, nro, nimi", 245, 102, 100));
  c.push_back(ListBox(kLeftList, 5, 117, 230, 175, kSortedList));
  c.push_back(ListBox(kRightList, 245, 117, 220, 175, kSortedList));
  c.push_back(Button(kResults, "&Tulokset", 5, 298, 50, 14));
  c.push_back(Button(kEditQualifier, "Korjaa karsijaa", 60, 298, 70, 14));
  c.push_back(Button(kEditHeatRunner, "&Korjaa jatkajaa", 245, 298, 70, 14));
  c.push_back(Button(kRemoveHeatRunner, "&Poista jatkaja", 320, 298, 65, 14));
  c.push_back(DefaultButton(kDone, "&Valmis", 405, 298, 60, 14));
  return t;
}

std::string Ini() { return WorkFilePath("Tikora.ini"); }
bool Checked(Hwnd dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
// Both combos follow the kHideLegs tick, so that box must be set before this is called, as Init
// does.
void FillCombos(Hwnd dialog, int source) {
  FillSprintClassCombo(GetDlgItem(dialog, kSourceCombo), source, Checked(dialog, kHideLegs));
  FillSprintClassCombo(GetDlgItem(dialog, kHeatId), 0, Checked(dialog, kHideLegs));
}
// Class numbers run from 1 to the class count; 0 stands for no class throughout this dialog.
bool ValidClass(int cls) { return cls >= 1 && cls <= Event().ClassCount(); }

// A class code has at most six characters; trailing blanks are cut so that a padded code and a
// typed one compare alike.
std::string HeatIdText(Hwnd dialog) {
  std::string id = GetDlgItemText(dialog, kHeatId).substr(0, 6);
  while (!id.empty() && id.back() == ' ') id.pop_back();
  return id;
}

// Looks the heat up afresh from the field's text at each call, so editing that text changes the
// target of the next move. Every failed lookup becomes 0.
int HeatClass(Hwnd dialog) {
  const int cls = CheckClassCode(0, HeatIdText(dialog));
  return cls > 0 ? cls : 0;
}

// For the moves, which can't go on without a heat: the operator is told, and 0 tells the caller to
// stop.
int RequireHeat(Hwnd dialog) {
  const int heat = HeatClass(dialog);
  if (!heat) MessageBox(dialog, "Perusta ensin jatkoer\xe4", "Varmista", MB_OK | MB_ICONINFORMATION);
  return heat;
}

// The typed counts and the next bib, each told and refused on a slip.
std::optional<int> GoingOn(Hwnd dialog) { return ReadGoingOn(dialog, kGoingOn); }
std::optional<int> Lanes(Hwnd dialog) {
  return ReadNumberField(dialog, kLanes, 1, kMaxStartLanes, "L\xe4ht\xf6rataa k\xe4yt\xf6ss\xe4");
}
std::optional<int> NextBib(Hwnd dialog) { return HeatBibOffset(dialog, kKeepBibs, kNextBib); }

bool RelayHeat(int heat) { return ValidClass(heat) && ClassAt(heat).legs > 0; }

// A relay heat's next bib comes from its teams: their legs' bibs follow theirs and are
// no team's bib (after team 3276 with legs 32761, 32762 the next team is not 32763). The
// field keeps a bib above the heat's highest team whose legs fit the bib field; else it
// takes the next bib after that team where its legs fit, else the heat's lowest free bib
// whose legs fit. Where no bib fits, the field stays and a move tells why.
void ProposeTeamBib(Hwnd dialog, int heat) {
  // Only rows with leg 0 count, which are the teams themselves; a heat without teams gives 0, and
  // the first proposal is then 1.
  int high = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (CompetitorAt(i).classIndex == heat && CompetitorAt(i).leg == 0) high = std::max<int>(high, CompetitorAt(i).bib);
  const int largest = std::min(LargestFittingTeamBib(heat), kHighestBib);
  const int current = GetDlgItemInt(dialog, kNextBib);
  // With the highest team 12 and a largest fitting bib of 3276, a field of 20 stays, while 12 or
  // 5000 becomes 13 below.
  if (current > high && current <= largest) return;
  if (high < largest) {
    SetDlgItemInt(dialog, kNextBib, high + 1);
    return;
  }
  // Reached when the highest team already wears the largest fitting bib or a higher one, so only a
  // gap lower down can be used.
  for (int bib = 1; bib <= largest; ++bib)
    if (RelayTeamBibHolder(heat, bib) < 0) {
      SetDlgItemInt(dialog, kNextBib, bib);
      return;
    }
}

// Unticking the box throws away the bib typed earlier and starts from the highest in the event
// plus one; for a relay heat ProposeTeamBib then has the last word. While bibs are kept, the field
// is hidden and left as it is.
void ShowKeepBibs(Hwnd dialog) {
  const bool keep = Checked(dialog, kKeepBibs);
  ShowDlgItem(dialog, kNextBib, !keep);
  ShowDlgItem(dialog, kNextBibLabel, !keep);
  if (keep) return;
  SetDlgItemInt(dialog, kNextBib, HighestBibInEvent() + 1);
  if (const int heat = HeatClass(dialog); RelayHeat(heat)) ProposeTeamBib(dialog, heat);
}

// Rebuilds the right list from the competitor table and brings the next bib, the stage buttons and
// the legs tick into line with the heat. The list is emptied before the class is checked, so an
// unknown heat shows no rows.
void FillRight(Hwnd dialog, int heat) {
  const Hwnd list = GetDlgItem(dialog, kRightList);
  ListBoxResetContent(list);
  if (!ValidClass(heat)) return;
  int high = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    if (CompetitorAt(i).classIndex != heat) continue;
    // The inner call returns the row where sorting put the text, and the index must be attached to
    // that very row.
    ListBoxSetItemData(list, ListBoxAddString(list, FormatHeatListRow(i, false, false)), i);
    high = std::max<int>(high, CompetitorAt(i).bib);
  }
  // For an individual heat the field is only ever raised: with 24 as the heat's highest bib, 10
  // becomes 25 but 40 stays.
  if (RelayHeat(heat))
    ProposeTeamBib(dialog, heat);
  else if (GetDlgItemInt(dialog, kNextBib) < high + 1)
    SetDlgItemInt(dialog, kNextBib, high + 1);
  // Phases 2 to 4 give the button ids 1642 to 1644, which must lie between kHeats and kFinals; a
  // class with another phase leaves the stage chosen earlier.
  const int phase = ClassAt(heat).flags[2] & kClassSprintPhaseMask;
  if (phase >= 2 && phase <= 4) CheckRadioButton(dialog, kHeats, kFinals, 1640 + phase);
  CheckDlgButton(dialog, kMakeLegs, ClassAt(heat).legs > 0 ? BST_CHECKED : BST_UNCHECKED);
}

// Makes a class the source: caption, combo, counts and left list. Each early return comes before
// the first change, so a bad count or a "no" to the question leaves the earlier source in place.
void ShowSource(Hwnd dialog, int cls) {
  if (!ValidClass(cls)) return;
  const std::optional<int> goingOnTyped = GoingOn(dialog);
  if (!goingOnTyped) return;
  ClassRecord& k = ClassAt(cls);
  if (!(k.flags[0] & kClassComplete) &&
      MessageBox(dialog, "Vaikka sarja ei ole valmis", "Varmistus", MB_YESNO | MB_ICONQUESTION) != IDYES)
    return;
  std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
  const int n = CollectClassOrder(cls, order, kPlaceByTime, kOrderPlacing);
  // From here on ClassInCaption gives this class, and MakeHeat, the results button and the list
  // refreshes depend on that.
  SetClassCaption(dialog, cls, "Sprintti");
  SelectClassInCombo(GetDlgItem(dialog, kSourceCombo), cls);
  CheckDlgButton(dialog, kMakeLegs, k.legs > 0 ? BST_CHECKED : BST_UNCHECKED);
  SetDlgItemInt(dialog, kAthletes, k.athletes);
  const Hwnd list = GetDlgItem(dialog, kLeftList);
  ListBoxResetContent(list);
  const int goingOn = *goingOnTyped;
  // A placing found twice is told but both rows are still listed. MovePlacings picks by placing,
  // so with two competitors placed third, asking for 3 tries to move both.
  std::set<int> seen;
  int listed = 0;
  // Competitors without a result are passed over and use up none of the count: with 16 going on,
  // the list ends at 16 rows with results or at the end of the class.
  for (int p = 0; p < n && listed < goingOn; ++p) {
    const int i = order[static_cast<size_t>(p)];
    if (!HasResult(i)) continue;
    const int rank = CompetitorAt(i).rank;
    if (!seen.insert(rank).second) {
      char text[64];
      std::snprintf(text, sizeof text, "Sijoitus %d useaan kertaan", rank);
      MessageBox(dialog, text, "Virhe", MB_OK | MB_ICONINFORMATION);
    }
    ListBoxSetItemData(list, ListBoxAddString(list, FormatHeatListRow(i, true, true)), i);
    ++listed;
  }
}

void SaveName(Hwnd dialog) {
  const int heat = HeatClass(dialog);
  // The enabled state of this button is the only mark of an unsaved name, so it is cleared even
  // when there is no heat to save to.
  EnableDlgItem(dialog, kSaveName, false);
  if (!heat) return;
  FillField(ClassAt(heat).name.data(), 35, GetDlgItemText(dialog, kHeatName));
}

// An enabled kSaveName means the name was edited since the last save or load. SaveName writes to
// the class in kHeatId, so this must be asked before that field gets another code.
void AskPendingName(Hwnd dialog) {
  if (IsWindowEnabled(GetDlgItem(dialog, kSaveName)) &&
      MessageBox(dialog, "Talletanko nimenmuutoksen", "Varmistus", MB_YESNO | MB_ICONQUESTION) == IDYES)
    SaveName(dialog);
}

// Returns the button's control id, which is also the stage form that the class-making calls and
// SprintSchemeState use.
int CheckedStage(Hwnd dialog) {
  for (int stage : {kHeats, kSemis, kFinals})
    if (Checked(dialog, stage)) return stage;
  return kHeats;
}

// Makes a heat class from the source class and shows it on the right. The first heat's code is
// built from the source's code, a following one from the code now in kHeatId.
void MakeHeat(Hwnd dialog, bool first) {
  // A slip in a field the heat will be filled by is mended before the heat is made.
  if (!GoingOn(dialog) || !Lanes(dialog) || !NextBib(dialog)) return;
  // Must come before kHeatId is overwritten below, or the pending name would go to the new heat.
  AskPendingName(dialog);
  const int source = ClassInCaption(dialog);
  if (!ValidClass(source)) return;
  const std::string letters = SprintStageLetters(false);
  const std::string sourceCode = TrimmedField(ClassAt(source).code.data(), 6);
  std::string id = first ? sourceCode : HeatIdText(dialog);
  // A code shorter than two characters is too little to continue from, so the source's code is
  // used as for a first heat.
  if (id.size() < 2) id = sourceCode;
  const int stage = CheckedStage(dialog);
  SprintSchemeState().stage = stage;
  // A relay source gets its stage suffix by another call than an individual one. The question
  // about the legs is put only when the box is unticked, as || stops at a tick.
  bool legs = false;
  if (ClassAt(source).legs > 0) {
    MakeHeatStageSuffix(&id, stage, letters, 0, kUnderscoreSeparator);
    legs = Checked(dialog, kMakeLegs) ||
           MessageBox(dialog, "Perustetaanko osuudetkin ?", "Unohtuiko laittaa rasti ?", MB_YESNO | MB_ICONQUESTION) == IDYES;
  } else {
    MakeHeatClassId(&id, stage, letters, first);
  }
  SetDlgItemText(dialog, kHeatId, id);
  // The heat's number is read from the code's last character: '3' gives 3, 'A' 10, 'B' 11, 'Z' 35,
  // and anything else 0. A first heat is 1 whatever its code.
  int number = 1;
  if (!first) {
    const char last = id.empty() ? '1' : id.back();
    number = last >= '0' && last <= '9' ? last - '0' : last >= 'A' && last <= 'Z' ? last - 'A' + 10 : 0;
  }
  std::string name;
  const int heat = CreateHeatClass(id, &name, source, stage, letters, true, number, legs);
  if (heat < 1) return;
  SetDlgItemText(dialog, kHeatName, name);
  // The part after the underscore is a key in [Sprint]: for "M_Q1" the placings are read from Q1,
  // and "1, 2, 3" is used when the key is absent. The text is cut at 39 characters.
  if (const size_t bar = id.find('_'); bar != std::string::npos) {
    std::string placings = ProfileGetString("Sprint", id.substr(bar + 1), "1, 2, 3", Ini());
    if (placings.size() > 39) placings.resize(39);
    SetDlgItemText(dialog, kPlacings, placings);
  }
  // Writing kHeatName above raises EN_CHANGE, which enables this button, so it has to be disabled
  // after the text is set.
  EnableDlgItem(dialog, kSaveName, false);
  FillSprintClassCombo(GetDlgItem(dialog, kHeatId), heat, Checked(dialog, kHideLegs));
  // Refilling the combo replaces its contents and selection, while HeatIdText needs the plain
  // code, so the code is written again.
  SetDlgItemText(dialog, kHeatId, id);
  FillRight(dialog, heat);
}

void FindHeat(Hwnd dialog) {
  const int heat = HeatClass(dialog);
  if (!heat) {
    MessageBox(dialog, "Perusta ensin jatkoer\xe4", "Varmista", MB_OK | MB_ICONINFORMATION);
    return;
  }
  SetDlgItemText(dialog, kHeatName, TrimmedField(ClassAt(heat).name.data(), 35));
  // Disabled after the name is set, since setting it counts as an edit through EN_CHANGE.
  EnableDlgItem(dialog, kSaveName, false);
  FillRight(dialog, heat);
}

enum class Moved { kYes, kRefused, kSlip };
// One qualifier into the heat on `lane` (from 1): kRefused when the copy failed, kSlip
// when the next bib is no bib, a relay team's legs would not fit under it, or another
// competitor of an individual heat wears it (told; the moves stop). A team of its own
// bib whose legs would not fit is told and refused; so is a qualifier keeping a bib that
// another of the heat wears (a team: its own or one of its legs'), which two qualifiers
// of two classes can both wear: two of one heat under one bib could not be told apart.
Moved MoveQualifier(Hwnd dialog, int heat, int row, int lane) {
  // The row is only valid until the next deletion or refill; the competitor is taken from its item
  // data and checked against the table before use.
  const Hwnd list = GetDlgItem(dialog, kLeftList);
  const int source = static_cast<int>(ListBoxGetItemData(list, row));
  if (source < 0 || source >= Event().CompetitorCount()) return Moved::kRefused;
  const bool keep = Checked(dialog, kKeepBibs);
  const std::optional<int> next = NextBib(dialog);
  if (!next) return Moved::kSlip;
  const int bib = keep ? CompetitorAt(source).bib : *next;
  int copy = -1;
  if (ClassAt(heat).legs > 0) {
    // Only the leg bibs' refusal and a kept bib worn are told: the copy's other refusals
    // keep the row as before.
    if (keep && !HeatBibsFree(heat, KeptTeamBibs(source, heat), source, NoticeBox(dialog))) return Moved::kRefused;
    // A kept bib that fails concerns this row alone, so later rows may still go; a bad next bib
    // would fail for each row after it, so the moves stop.
    if (!HeatTeamBibFits(heat, bib, false, NoticeBox(dialog))) return keep ? Moved::kRefused : Moved::kSlip;
    // Lanes count from 1 in this dialog, while both copying calls are given them from 0.
    copy = CopyRelayTeamToClass(source, heat, static_cast<uint32_t>(lane - 1), bib, keep);
  } else {
    if (!HeatCompetitorBibFree(heat, bib, source, NoticeBox(dialog))) return keep ? Moved::kRefused : Moved::kSlip;
    copy = CopyCompetitorToClass(source, heat, lane - 1, true, true);
    // The individual copy gets its bib only here, after the copy has succeeded: the source's own
    // when bibs are kept, else the proposed one.
    if (copy >= 0) CompetitorAt(copy).bib = static_cast<int16_t>(bib);
  }
  // A refused copy keeps the bib for the next one.
  if (copy < 0) return Moved::kRefused;
  // The next bib moves on only after a successful copy. For teams, one higher may be past the
  // largest bib whose legs fit, so ProposeTeamBib looks at it again.
  if (!keep) {
    SetDlgItemInt(dialog, kNextBib, bib + 1);
    if (RelayHeat(heat)) ProposeTeamBib(dialog, heat);
  }
  ClassAt(heat).flags[1] |= kClassSprint;
  // The rows below move up by one, so the same row number now means the next qualifier;
  // MovePlacings counts on this.
  ListBoxDeleteString(list, row);
  return Moved::kYes;
}

void MoveSelected(Hwnd dialog) {
  const int heat = RequireHeat(dialog);
  if (!heat) return;
  const int row = ListBoxGetCurSel(GetDlgItem(dialog, kLeftList));
  if (row < 0) return;
  const std::optional<int> lanes = Lanes(dialog);
  if (!lanes) return;
  // Set before the next line, which divides by StartLanes().
  SetStartLanes(*lanes);
  // The lane follows from how many the right list shows: with 4 lanes and 5 rows, 5 % 4 + 1 gives
  // lane 2.
  const int lane = ListBoxGetCount(GetDlgItem(dialog, kRightList)) % StartLanes() + 1;
  if (MoveQualifier(dialog, heat, row, lane) != Moved::kYes) return;
  Sarjatarkistus();
  FillRight(dialog, heat);
}

// Moves the listed qualifiers whose placing is among those typed, in the left list's order. All
// fields are checked before the first move; a slip later on stops the rest but keeps what has
// already moved.
void MovePlacings(Hwnd dialog) {
  const std::optional<int> goingOnTyped = GoingOn(dialog);
  if (!goingOnTyped) return;
  const int goingOn = *goingOnTyped;
  // Indexed by placing, with slot 0 unused. Typed placings outside 1 to the going-on count are
  // dropped: with 16 going on, "1, 4, 20" marks 1 and 4.
  std::vector<bool> marked(static_cast<size_t>(goingOn) + 1, false);
  for (int16_t p : ParseBibNumbers(GetDlgItemText(dialog, kPlacings)))
    if (p >= 1 && p <= goingOn) marked[static_cast<size_t>(p)] = true;
  const int heat = RequireHeat(dialog);
  if (!heat) return;
  const std::optional<int> lanes = Lanes(dialog);
  if (!lanes || !NextBib(dialog)) return;
  SetStartLanes(*lanes);
  const Hwnd list = GetDlgItem(dialog, kLeftList);
  // Lanes are dealt from 1 in each run, not from the heat's present size: with 3 lanes, four moves
  // get 1, 2, 3, 1.
  int lane = 1;
  // The row has no step here and the count is read anew each time, because a successful move
  // deletes the current row.
  for (int row = 0; row < ListBoxGetCount(list);) {
    const int competitor = static_cast<int>(ListBoxGetItemData(list, row));
    if (competitor < 0 || competitor >= Event().CompetitorCount()) break;
    const int rank = CompetitorAt(competitor).rank;
    // Ends the run at the first placing outside the range, which also keeps the index into marked
    // within bounds.
    if (rank < 1 || rank > goingOn) break;
    // An unmarked placing is treated like a refused copy: the row stays in the list and the loop
    // steps past it.
    const Moved moved = marked[static_cast<size_t>(rank)] ? MoveQualifier(dialog, heat, row, lane) : Moved::kRefused;
    if (moved == Moved::kSlip) break;
    if (moved == Moved::kRefused) {
      ++row;
      continue;
    }
    // Only a successful move uses up a lane, so refused rows leave no gap.
    if (++lane > StartLanes()) lane = 1;
  }
  Sarjatarkistus();
  FillRight(dialog, heat);
}

// Gives the competitor index of the chosen row, or -1 when none is chosen; 0 is a real competitor,
// so callers test for below 0.
int SelectedOf(Hwnd dialog, int listId) {
  const Hwnd list = GetDlgItem(dialog, listId);
  const int row = ListBoxGetCurSel(list);
  return row < 0 ? -1 : static_cast<int>(ListBoxGetItemData(list, row));
}

void RemoveHeatRunner(Hwnd dialog) {
  const int competitor = SelectedOf(dialog, kRightList);
  if (competitor < 0) return;
  // Read before the deletion, after which the index can no longer be relied on to mean this
  // competitor.
  const int heat = CompetitorAt(competitor).classIndex;
  if (ClassAt(heat).legs > 0)
    DeleteRelayTeam(competitor, true);
  else
    DeleteCompetitor(competitor, true);
  Sarjatarkistus();
  FillRight(dialog, heat);
}

// The order matters: the ticks are set before the calls that read them, and the going-on count
// before ShowSource, which lists nothing without a valid one.
void Init(Hwnd dialog) {
  SprintSchemeStateData& s = SprintSchemeState();
  const int source = std::max<int>(ListSummary().lastListedClass, 1);
  // The setting is held within 1 to kMaxSprintRows: 60 in the ini file shows as 42, and a missing
  // value as 16.
  SetDlgItemInt(dialog, kGoingOn, std::clamp(ProfileGetInt("Sprint", "Jatkoon", 16, Ini()), 1, kMaxSprintRows));
  SetDlgItemInt(dialog, kLanes, StartLanes());
  // The ini file is asked whenever the remembered tick is off, so a setting of 1 or more ticks the
  // box at each opening, even if it was unticked last time.
  if (!s.keepBibs) s.keepBibs = ProfileGetInt("Sprint", "Samatnumerot", 0, Ini()) >= 1;
  CheckDlgButton(dialog, kKeepBibs, s.keepBibs ? BST_CHECKED : BST_UNCHECKED);
  ShowKeepBibs(dialog);
  EnableDlgItem(dialog, kSaveName, false);
  CheckDlgButton(dialog, kHideLegs, s.hideLegClasses ? BST_CHECKED : BST_UNCHECKED);
  CheckRadioButton(dialog, kHeats, kFinals, s.stage);
  FillCombos(dialog, source);
  SetDlgItemText(dialog, kHeatId, "");
  ShowSource(dialog, source);
}

// The controls are read before EndDialog; the pending name comes first, as saving it needs both
// the name and the code fields.
void Close(Hwnd dialog) {
  AskPendingName(dialog);
  SprintSchemeState().keepBibs = Checked(dialog, kKeepBibs);
  SprintSchemeState().hideLegClasses = Checked(dialog, kHideLegs);
  Sarjatarkistus();
  EndDialog(dialog, 0);
}

}  // namespace

void FillSprintClassCombo(Hwnd combo, int selected, bool hideLegs) {
  FillClassCombo(combo, selected, kNoHeader | kNoAuxiliary | kOnlySprint);
  if (!hideLegs || !HasRelayClasses()) return;
  const int classes = Event().ClassCount();
  // A relay class's leg classes are those right after it: class 5 with 3 legs marks 6, 7 and 8.
  // The bound on cls + k keeps a relay at the end of the table inside the vector.
  std::vector<bool> leg(static_cast<size_t>(classes) + 1, false);
  for (int cls = 1; cls <= classes; ++cls)
    for (int k = 1; k <= ClassAt(cls).legs && cls + k <= classes; ++k) leg[static_cast<size_t>(cls + k)] = true;
  // Goes backwards because a deletion renumbers the items after it. A marked class that has legs
  // of its own is kept, as are items whose data is no class number.
  for (int item = ComboGetCount(combo) - 1; item >= 0; --item) {
    const int cls = static_cast<int>(ComboGetItemData(combo, item));
    if (cls >= 1 && cls <= classes && leg[static_cast<size_t>(cls)] && ClassAt(cls).legs == 0) ComboDeleteString(combo, item);
  }
}

// One state for the whole run of the program, returned by reference: what one opening stores, the
// next one reads.
SprintSchemeStateData& SprintSchemeState() {
  static SprintSchemeStateData state;
  return state;
}

const DialogTemplate& SprintSchemeTemplate() {
  static const DialogTemplate t = MakeTemplate();
  return t;
}

// Each message goes through the table below. Its handlers are lambdas without captures, so they
// know only the dialog and find the source, the heat and the rows through its controls.
LResult SprintSchemeProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  static constexpr DialogCommand kCommands[] = {
      {kSourceCombo, [](Hwnd d, int) { ShowSource(d, GetComboSelection(GetDlgItem(d, kSourceCombo))); }, 1,
       CBN_SELCHANGE},
      {kShow, [](Hwnd d, int) { ShowSource(d, GetComboSelection(GetDlgItem(d, kSourceCombo))); }},
      {kHeatId, [](Hwnd d, int) {
         // FindHeat looks the class up by the field's text, so the chosen item's code is put there
         // first.
         const int heat = GetComboSelection(GetDlgItem(d, kHeatId));
         if (ValidClass(heat)) SetDlgItemText(d, kHeatId, TrimmedField(ClassAt(heat).code.data(), 6));
         FindHeat(d);
       }, 1, CBN_SELCHANGE},
      {kFind, [](Hwnd d, int) { FindHeat(d); }},
      {kFirstHeat, [](Hwnd d, int) { MakeHeat(d, true); }},
      {kNextHeat, [](Hwnd d, int) { MakeHeat(d, false); }},
      {kHeatName, [](Hwnd d, int) { EnableDlgItem(d, kSaveName, true); }, 1, EN_CHANGE},
      {kSaveName, [](Hwnd d, int) { SaveName(d); }},
      {kMoveSelected, [](Hwnd d, int) { MoveSelected(d); }},
      {kLeftList, [](Hwnd d, int) { MoveSelected(d); }, 1, LBN_DBLCLK},
      {kMovePlacings, [](Hwnd d, int) { MovePlacings(d); }},
      {kKeepBibs, [](Hwnd d, int) { ShowKeepBibs(d); }},
      {kHideLegs, [](Hwnd d, int) { FillCombos(d, ClassInCaption(d)); }},
      {kEditHeatRunner, [](Hwnd d, int) {
         // The class is read after the editing, so if the competitor was moved to another class,
         // the list shows that class.
         if (const int c = SelectedOf(d, kRightList); c >= 0) {
           EditCompetitor(d, c);
           Sarjatarkistus();
           FillRight(d, CompetitorAt(c).classIndex);
         }
       }},
      {kEditQualifier, [](Hwnd d, int) {
         // Editing can change a result or a placing, so the whole source is listed again; for an
         // unfinished class this asks the question once more.
         if (const int c = SelectedOf(d, kLeftList); c >= 0) {
           EditCompetitor(d, c);
           Sarjatarkistus();
           ShowSource(d, ClassInCaption(d));
         }
       }},
      {kRemoveHeatRunner, [](Hwnd d, int) { RemoveHeatRunner(d); }},
      {kResults, [](Hwnd d, int) {
         // A list of one class, ended by 0.
         const int16_t classes[] = {static_cast<int16_t>(ClassInCaption(d)), 0};
         PrintClassResultsList(classes, 1);
       }},
      {kStartLists, [](Hwnd d, int) { DialogBox(d, "TULOKSET", TickedStartListsDlgProc); }},
  };
  static constexpr CommandDialog kDialog = {Init, Close, kDone, kCommands};
  return RunCommandDialog(kDialog, dialog, message, wParam, lParam);
}

LParam OpenSprintSchemeDialog(Hwnd owner) { return DialogBox(owner, SprintSchemeTemplate(), SprintSchemeProc); }

}  // namespace tikora
