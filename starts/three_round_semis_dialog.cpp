/*
 * Runs the dialog that fills five semi-final classes from the combined results of the chosen
 * qualification classes. Choosing classes fills the qualifier list in placing order, and typing or
 * creating a scheme code fills five code fields, through which the later steps find their
 * semi-final classes. Rank lists then say which placings go to which semi-final: they are first
 * gathered in an owner table indexed by placing, and athletes are moved only after the checks have
 * passed. The chosen classes and the template class live in one shared state object, which is
 * reset when the dialog opens and again when it closes. Classes must therefore be chosen and the
 * semi-finals exist before a move can succeed.
 */
#include "starts/three_round_semis_dialog.h"

#include <algorithm>
#include <cstdio>
#include <string>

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
#include "registration/competitor_sheet.h"
#include "results/placings.h"
#include "starts/heat_classes.h"
#include "starts/heat_dialogs.h"
#include "starts/heat_stage_dialog.h"
#include "starts/sprint_overall.h"
#include "starts/start_times.h"

namespace tikora {

using namespace platform;
using namespace three_round_ids;

namespace {

constexpr int kStatic = -1;
constexpr uint32_t kMultiList = LBS_NOTIFY | LBS_SORT | LBS_EXTENDEDSEL | WS_VSCROLL | WS_BORDER;
// Lanes are handed out downwards from this value while placings are taken from the last up, so the
// best placing of a semi-final gets its lowest lane.
constexpr int kFirstLane = 5;

ControlTemplate Text(std::string text, int x, int y, int cx) { return Label(kStatic, std::move(text), x, y + 2, cx, 10); }
ControlTemplate Edit(int id, int x, int y, int cx, uint32_t extra = 0) {
  return EditBox(id, x, y, cx, 12, ES_AUTOHSCROLL | extra);
}

// Controls repeated for each semi-final take consecutive ids, first id + h, and the handlers rely
// on that arithmetic. A new control must not use an id inside one of these runs of five.
DialogTemplate MakeTemplate() {
  DialogTemplate t{"KEIMOLASPRINT", "Keimola-sprintin karsintakaavio, karsinnasta v\xe4lieriin", 0, 0, 620, 350, {}};
  auto& c = t.controls;
  c.push_back(GroupBox(kStatic, "Jatkaa, karsinnan sarjojen valinta", 5, 3, 150, 44));
  c.push_back(Button(kChooseClasses, "&Karsinnan sarjavalinta", 10, 14, 100, 14));
  c.push_back(Edit(kGoingOn, 115, 15, 30));
  c.push_back(Edit(kAthletes, 10, 31, 30, ES_READONLY));
  c.push_back(Text("urheilijaa valituissa sarjoissa", 45, 31, 105));
  c.push_back(Text("Tunnus, jolla v\xe4lier\xe4t ja finaalit kilpaillaan", 5, 50, 150));
  c.push_back(Edit(kSchemeCode, 5, 63, 45));
  c.push_back(CheckBox(kKeepBibs, "Entiset numerot s\xe4ilyv\xe4t", 5, 79, 110, 10));
  c.push_back(Label(kNextBibLabel, "Seuraava l\xe4ht\xf6numero", 5, 93, 80, 10));
  c.push_back(Edit(kNextBib, 90, 91, 35));
  c.push_back(CheckBox(kClearTags, "Poista tunnistetiedot", 5, 106, 110, 10));
  c.push_back(Text("T\xe4ll\xe4 listalla korjataan tuplaklikkausella", 5, 119, 150));
  c.push_back(ListBox(kQualifiers, 5, 132, 150, 170, kMultiList));
  for (int h = 0; h < kThreeRoundSemis; ++h) {
    // Columns are 91 units apart: the fifth starts at 160 + 91 * 4 = 524 and its 87 wide list ends
    // at 611, inside the 620 wide dialog.
    const int x = 160 + 91 * h;
    c.push_back(Edit(kSemiCode1 + h, x, 3, 45, ES_READONLY));
    c.push_back(Button(kOneHeat1 + h, std::string("&") + static_cast<char>('1' + h) + ". er\xe4", x + 48, 2, 38, 14));
    c.push_back(ListBox(kSemiList1 + h, x, 19, 87, 170, kHeatListStyle));
    c.push_back(Edit(kRankList1 + h, x, 192, 87));
    char single[48];
    std::snprintf(single, sizeof single, "Yksitt\xe4issiirto v\xe4lier\xe4\xe4n %d", h + 1);
    c.push_back(Button(kSingle1 + h, single, x, 207, 87, 14));
  }
  c.push_back(Button(kCreate, "&Perusta v\xe4lier\xe4t (SF)", 160, 228, 110, 14));
  c.push_back(Button(kMoveAll, "Siirr\xe4 jatkajat sijoitusten mukaan v\xe4lieriin", 275, 228, 170, 14));
  c.push_back(CheckBox(kSaveLists, "Talleta er\xe4sijoituskaaviot, kun siirto tehd\xe4\xe4n", 160, 246, 200, 10));
  c.push_back(Button(kStartLists, "&V\xe4lierien (SF) l\xe4ht\xf6listat", 450, 228, 110, 14));
  c.push_back(Text("Kopioita listoista", 450, 246, 70));
  c.push_back(Edit(kCopies, 525, 246, 25));
  c.push_back(EditBox(kStatus, 160, 262, 455, 12, ES_READONLY));
  c.push_back(Text("F5 = Korjaa viimeksi valittua kilpailijaa, DEL = Poistaa viimeksi valitun kilpailijan", 5, 306, 380));
  c.push_back(DefaultButton(kDone, "&Valmis jatkamaan muita hommia", 475, 330, 140, 14));
  return t;
}

std::string Ini() { return WorkFilePath("Tikora.ini"); }
bool Checked(Hwnd dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void Status(Hwnd dialog, const std::string& text) { SetDlgItemText(dialog, kStatus, text); }

std::string SchemeCode(Hwnd dialog) { return StageCodeText(dialog, kSchemeCode); }

int SemiClass(Hwnd dialog, int h) { return HeatClassInField(dialog, kSemiCode1 + h); }

// Stops at the first code field that is too short or names no class, because Semis fills the
// fields in order and gives up at the first missing semi-final.
void RefreshSemis(Hwnd dialog) {
  for (int h = 0; h < kThreeRoundSemis; ++h) {
    const int cls = SemiClass(dialog, h);
    if (GetDlgItemText(dialog, kSemiCode1 + h).size() < 2 || !cls) break;
    FillHeatList(dialog, kSemiList1 + h, cls);
  }
}

// Ranks the members of all chosen classes as one list. Without a chosen class the qualifier list
// is left as it stands, but the semi-final lists are still refreshed.
void FillQualifiers(Hwnd dialog) {
  ThreeRoundStateData& s = ThreeRoundState();
  if (!s.chosen.empty() && s.chosen[0] >= 1 && s.chosen[0] != kEndOfClasses) {
    std::vector<int16_t> classes;
    for (uint16_t c : s.chosen) {
      // Either a zero or the end mark closes the choice; the copy passed on is closed with a zero
      // of its own.
      if (c < 1 || c == kEndOfClasses) break;
      classes.push_back(static_cast<int16_t>(c));
    }
    classes.push_back(0);
    // One entry more than there are competitors, so an end mark remains after the last one even if
    // everybody is listed.
    std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
    const int n = CollectClassListOrder(classes.data(), order, kPlaceByTime, kOrderPlacing);
    SetDlgItemInt(dialog, kAthletes, n);
    // An unreadable number of athletes going on leaves the old rows in place, although the athlete
    // count above has already been updated.
    if (const std::optional<int> goingOn = ReadGoingOn(dialog, kGoingOn))
      FillQualifierList(dialog, kQualifiers, kStatus, order, n, *goingOn);
  }
  RefreshSemis(dialog);
}

void ChooseClasses(Hwnd dialog) {
  ThreeRoundStateData& s = ThreeRoundState();
  // Zeroing the whole vector drops the previous choice and leaves room for every class plus an end
  // mark.
  s.chosen.assign(static_cast<size_t>(Event().ClassCount()) + 2, 0);
  const int count = ChooseClassesForDraw(dialog, s.chosen);
  char text[64];
  std::snprintf(text, sizeof text, "Valitsit karsinnasta %d sarjaa.", count);
  Status(dialog, text);
  FillQualifiers(dialog);
}

// Finds (or with `create` makes) semi-finals 1..5 of the scheme code, stopping at the
// first missing one. True when all five are there.
bool Semis(Hwnd dialog, bool create) {
  const std::string code = SchemeCode(dialog);
  const std::string letters = SprintStageLetters(false);
  for (int h = 0; h < kThreeRoundSemis; ++h) {
    // For h = 0 this gives heat character '1', number 1 and the fields kSemiCode1 and kSemiList1;
    // the last round gives '5', 5 and the fifth pair.
    const StageHeat semi = {kStageSemis, static_cast<char>('1' + h), h + 1, kSemiCode1 + h, kSemiList1 + h};
    if (!ShowStageHeat(dialog, code, letters, semi, create, ThreeRoundState().templateClass)) {
      Status(dialog, "V\xe4lier\xe4t (SF) perustamatta");
      return false;
    }
  }
  return true;
}

// Runs on each change of the code field, so it only looks classes up and never creates them. The
// status is cleared first because Semis writes its own message when a semi-final is missing.
void SchemeTyped(Hwnd dialog) {
  if (SchemeCode(dialog).size() < 2) return;
  Status(dialog, "");
  Semis(dialog, false);
}

void Create(Hwnd dialog) {
  if (SchemeCode(dialog).size() < 2) {
    Status(dialog, "Anna v\xe4lierien sarjatunnuksen alusta v\xe4h. 2 merkki\xe4.");
    return;
  }
  // On failure the message written by Semis stays visible.
  if (Semis(dialog, true)) Status(dialog, "Tunnukset on tehty.");
}

// The text is cut to 80 characters and, if saving is ticked, stored under V1SIJAT to V5SIJAT, the
// keys Init reads back. Storing happens before any check of the numbers, so a list is kept even
// when the move is then refused.
std::vector<int16_t> RankList(Hwnd dialog, int h) {
  const std::string text = GetDlgItemText(dialog, kRankList1 + h).substr(0, 80);
  if (Checked(dialog, kSaveLists))
    ProfileWriteString("KEIMOLA", "V" + std::to_string(h + 1) + "SIJAT", text, Ini());
  return ParseBibNumbers(text);
}

std::optional<int> BibOffset(Hwnd dialog) { return HeatBibOffset(dialog, kKeepBibs, kNextBib); }

// Moves the given positions (owner table: position -> semi-final 1..5) from the last up.
void MovePositions(Hwnd dialog, const std::vector<int>& owner, int offset) {
  const bool clearTags = Checked(dialog, kClearTags);
  int lanes[kThreeRoundSemis] = {kFirstLane, kFirstLane, kFirstLane, kFirstLane, kFirstLane};
  // Going upwards keeps row p - 1 valid for the placings still to come, even when a moved row
  // leaves the list.
  for (int p = static_cast<int>(owner.size()) - 1; p >= 1; --p) {
    const int h = owner[static_cast<size_t>(p)];
    if (h < 1) continue;
    const int semi = SemiClass(dialog, h - 1);
    const int copy = MoveListItemToHeatClass(dialog, kQualifiers, semi, p - 1, offset, false, clearTags, NoticeBox(dialog));
    // A lane is used up only when the move produced a competitor. With the list 1,6,9,10,13,18
    // placing 18 gets lane 5, 13 gets 4, and so on down to lane 0 for placing 1.
    if (copy >= 0) SetStartLane(CompetitorAt(copy), lanes[h - 1]--);
    FillHeatList(dialog, kSemiList1 + h - 1, semi);
  }
}

// The positions of one list given to semi-final h; false after reporting a repeat.
bool GivePositions(Hwnd dialog, int h, int goingOn, std::vector<int>* owner) {
  for (int16_t p : RankList(dialog, h)) {
    // Placings beyond the number going on are skipped silently, which also keeps the index inside
    // the owner table. With 24 going on, the list 19,22,23,26,27,30 gives only 19, 22 and 23.
    if (p < 1 || p > goingOn) continue;
    int& holder = (*owner)[static_cast<size_t>(p)];
    // Zero means the placing is free. The test catches a placing repeated within one list as well
    // as one already claimed by an earlier list.
    if (holder != 0) {
      char text[96];
      std::snprintf(text, sizeof text, "Sama sijoitus %d moneen eri er\xe4\xe4n %d %d!", p, h + 1, holder);
      Status(dialog, text);
      return false;
    }
    holder = h + 1;
  }
  return true;
}

// Every check comes before MovePositions, so a refused move leaves all athletes where they were.
void MoveAll(Hwnd dialog) {
  const std::optional<RankMoveFields> fields = ReadRankMoveFields(dialog, kGoingOn, kKeepBibs, kNextBib);
  if (!fields) return;
  const int goingOn = fields->goingOn;
  const int offset = fields->bibOffset;
  // One extra slot lets a placing index the table directly; slot 0 stays unused.
  std::vector<int> owner(static_cast<size_t>(goingOn) + 1, 0);
  for (int h = 0; h < kThreeRoundSemis; ++h) {
    const int semi = SemiClass(dialog, h);
    if (!semi) {
      Status(dialog, "Er\xe4t perustamatta");
      return;
    }
    // Refusing a filled semi-final keeps a second click from moving athletes on top of the first
    // transfer.
    if (CountClassMembers(semi) > 0) {
      MessageBox(dialog, "Nyt taitaa olla vahinkoklikkaus", "Sarjoissa on jo kilpailijoita", MB_OK | MB_ICONEXCLAMATION);
      Status(dialog, "Poista urheilijat v\xe4lierist\xe4.");
      return;
    }
    if (!GivePositions(dialog, h, goingOn, &owner)) return;
  }
  // Every placing from 1 to the number going on needs a semi-final. The default lists cover 1 to
  // 30, so 31 going on is refused because placing 31 has no owner.
  for (int p = 1; p <= goingOn; ++p) {
    if (owner[static_cast<size_t>(p)] != 0) continue;
    char text[64];
    std::snprintf(text, sizeof text, "Sijoitusta %d ei siirret\xe4 lainkaan!", p);
    Status(dialog, text);
    return;
  }
  MovePositions(dialog, owner, offset);
  // Advances the field past the numbers just used: offset 1 with 30 athletes leaves 31 for the
  // next transfer.
  if (!Checked(dialog, kKeepBibs)) SetDlgItemInt(dialog, kNextBib, offset + goingOn);
  Sarjatarkistus();
  Status(dialog, "Siirrot tehty");
}

// Checks only its own semi-final and list. Placings left out are accepted, and a clash with
// another semi-final's list goes unnoticed, because the owner table starts empty here.
void OneHeat(Hwnd dialog, int h) {
  const int semi = SemiClass(dialog, h);
  if (!semi) {
    Status(dialog, "Er\xe4 perustamatta");
    return;
  }
  if (CountClassMembers(semi) > 0) {
    MessageBox(dialog, "Nyt taitaa olla vahinkoklikkaus", "T\xe4ss\xe4 sarjassa on jo kilpailijoita", MB_OK | MB_ICONEXCLAMATION);
    Status(dialog, "Poista urheilijat t\xe4st\xe4 v\xe4lier\xe4st\xe4 tai siirr\xe4 yksitellen.");
    return;
  }
  const std::optional<RankMoveFields> fields = ReadRankMoveFields(dialog, kGoingOn, kKeepBibs, kNextBib);
  if (!fields) return;
  std::vector<int> owner(static_cast<size_t>(fields->goingOn) + 1, 0);
  if (!GivePositions(dialog, h, fields->goingOn, &owner)) return;
  MovePositions(dialog, owner, fields->bibOffset);
  Sarjatarkistus();
  FillHeatList(dialog, kSemiList1 + h, semi);
  Status(dialog, "Siirto tehty");
}

// Works on the rows selected in the qualifier list and ignores the rank lists. Unlike the other
// two moves it accepts a semi-final that already has members, so it serves for adding athletes
// afterwards.
void Single(Hwnd dialog, int h) {
  const int semi = SemiClass(dialog, h);
  if (!semi) {
    MessageBox(dialog, "Kokeile nappia Perusta v\xe4lier\xe4t (SF)", "Er\xe4t perustamatta", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  const std::optional<int> offset = BibOffset(dialog);
  if (!offset) return;
  MoveSelectedToHeat(dialog, kQualifiers, semi, kSemiList1 + h, *offset, false, Checked(dialog, kClearTags));
  Status(dialog, "Siirto tehty");
}

void StartLists(Hwnd dialog) { PrintStageClasses(dialog, kSemiCode1, kThreeRoundSemis, StagePrint::kStartLists, kCopies); }

void EditQualifier(Hwnd dialog) {
  if (EditOnlySelected(dialog, kQualifiers)) FillQualifiers(dialog);
}

// The state outlives the dialog, so it is reset before the template class is stored in it.
void Init(Hwnd dialog) {
  ThreeRoundStateData& s = ThreeRoundState();
  s.Reset();
  // A negative class number, meaning none listed, becomes 0.
  s.templateClass = std::max<int>(ListSummary().lastListedClass, 0);
  if (Hwnd main = AppState().mainWindow) CenterWindowOver(dialog, main);
  // The clamp protects against a hand-edited setting: 0 becomes 1 and too large a value becomes
  // kMaxSprintRows.
  SetDlgItemInt(dialog, kGoingOn, std::clamp(ProfileGetInt("Sprint", "Jatkoon", 30, Ini()), 1, kMaxSprintRows));
  SetDlgItemInt(dialog, kCopies, ProfileGetInt("Tulostus", "kopiot", 1, Ini()));
  SetDlgItemInt(dialog, kNextBib, 1);
  CheckDlgButton(dialog, kKeepBibs, ProfileGetInt("Sprint", "Samatnumerot", 1, Ini()) >= 1 ? BST_CHECKED : BST_UNCHECKED);
  // Must follow the setting of the check box, whose state decides whether the next number field is
  // shown.
  ShowNextBibField(dialog, kKeepBibs, kNextBib, kNextBibLabel);
  for (int h = 0; h < kThreeRoundSemis; ++h)
    SetDlgItemText(dialog, kRankList1 + h,
                   ProfileGetString("KEIMOLA", "V" + std::to_string(h + 1) + "SIJAT", DefaultThreeRoundList(h + 1), Ini()));
  CheckDlgButton(dialog, kClearTags, ProfileGetInt("Sprint", "Tunnistimet", 1, Ini()) != 0 ? BST_CHECKED : BST_UNCHECKED);
}

// Only this way out stores the two check box settings; the plain close handler in kStage resets
// the state without saving.
void Done(Hwnd dialog) {
  ProfileWriteString("Sprint", "Tunnistimet", Checked(dialog, kClearTags) ? "1" : "0", Ini());
  ProfileWriteString("Sprint", "Samatnumerot", Checked(dialog, kKeepBibs) ? "1" : "0", Ini());
  ThreeRoundState().Reset();
  CloseHeatDialog(dialog);
}

}  // namespace

ThreeRoundStateData& ThreeRoundState() {
  static ThreeRoundStateData state;
  return state;
}

const char* DefaultThreeRoundList(int semi) {
  static const char* kDefaults[] = {"1,6,9,10,13,18", "2,5,8,11,14,17", "3,4,7,12,15,16", "19,22,23,26,27,30",
                                    "20,21,24,25,28,29"};
  // Semi-finals are numbered from 1 here, while the handlers count from 0; a number outside 1 to 5
  // gives an empty list.
  return semi >= 1 && semi <= kThreeRoundSemis ? kDefaults[semi - 1] : "";
}

const DialogTemplate& ThreeRoundSemisTemplate() {
  static const DialogTemplate t = MakeTemplate();
  return t;
}

LResult ThreeRoundSemisProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  // An entry with a count covers that many consecutive ids and its handler gets the offset from
  // the first: kOneHeat1 + 2 calls OneHeat with h = 2, the third semi-final. The code field reacts
  // to EN_CHANGE and the qualifier list to double clicks only.
  static constexpr DialogCommand kCommands[] = {
      {kOneHeat1, OneHeat, kThreeRoundSemis},
      {kSingle1, Single, kThreeRoundSemis},
      {kChooseClasses, [](Hwnd d, int) { ChooseClasses(d); }},
      {kSchemeCode, [](Hwnd d, int) { SchemeTyped(d); }, 1, EN_CHANGE},
      {kKeepBibs, [](Hwnd d, int) { ShowNextBibField(d, kKeepBibs, kNextBib, kNextBibLabel); }},
      {kQualifiers, [](Hwnd d, int) { EditQualifier(d); }, 1, LBN_DBLCLK},
      {kCreate, [](Hwnd d, int) { Create(d); }},
      {kMoveAll, [](Hwnd d, int) { MoveAll(d); }},
      {kStartLists, [](Hwnd d, int) { StartLists(d); }},
      {kDone, [](Hwnd d, int) { Done(d); }},
  };
  // A deletion may free a qualifier row; an edit changes only the heat rows.
  static constexpr StageDialog kStage = {
      Init,
      [](Hwnd d) {
        ThreeRoundState().Reset();
        CloseHeatDialog(d);
      },
      [](Hwnd d, HeatListChange change) {
        if (change == HeatListChange::kDeleted)
          FillQualifiers(d);
        else
          RefreshSemis(d);
      },
      kCommands};
  return RunStageDialog(kStage, dialog, message, wParam, lParam);
}

LParam OpenThreeRoundSemis(Hwnd owner) { return DialogBox(owner, ThreeRoundSemisTemplate(), ThreeRoundSemisProc); }

}  // namespace tikora
