/*
 * Runs the dialog that spreads a sprint's time trial over five quarter-final classes. Init loads
 * ranking lists and options from Tikora.ini and chooses a class; ChooseClass puts it in the
 * caption, from which LookUpHeats and FillQualifiers read it. Distribute fills the heats by the
 * ranking lists, taking a row of the qualifier list as a time-trial place, while Here moves rows
 * picked by hand. Both find the heat classes through the code fields, so LookUpHeats must have
 * filled those first. SaveLists writes the ranking lists back, and Done two of the options.
 */
#include "starts/fis_sprint_quarters_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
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
#include "starts/class_caption.h"
#include "starts/heat_classes.h"
#include "starts/heat_dialogs.h"
#include "starts/heat_stage_dialog.h"
#include "starts/sprint_overall.h"
#include "starts/start_times.h"

namespace tikora {

using namespace platform;
using namespace quarter_ids;

namespace {

constexpr int kStatic = -1;
constexpr int kComboFilter = kNoHeader | kNoAuxiliary | kOnlyFirstPhase;
// LBS_SORT orders added rows by their text, while Distribute takes row p - 1 as place p, so the
// row texts have to sort in ranking order. LBS_NOTIFY is what makes the list report the
// double-click that opens a competitor for editing.
constexpr uint32_t kMultiList = LBS_NOTIFY | LBS_SORT | LBS_EXTENDEDSEL | WS_VSCROLL | WS_BORDER;
// The least length of a ranking list in characters, not entries: 1,2,3,4,5 has 9 and is refused.
constexpr size_t kShortList = 10;
constexpr int kMaxEntries = 10;

ControlTemplate Text(std::string text, int x, int y, int cx) { return Label(kStatic, std::move(text), x, y + 2, cx, 10); }
// ES_AUTOHSCROLL lets text run past the right edge of the box, which the ranking lists need in
// their narrow fields.
ControlTemplate Edit(int id, int x, int y, int cx, uint32_t extra = 0) {
  return EditBox(id, x, y, cx, 12, ES_AUTOHSCROLL | extra);
}

// Heat columns start at x = 160 + 88 * h; the fifth starts at 512 and ends at 596, just inside the
// 600 units of the dialog, so another heat would need a new layout.
DialogTemplate MakeTemplate() {
  DialogTemplate t{"FISSPRINTTI", "FIS-Sprinttikisan kaavio, karsinnasta alkueriin", 0, 0, 600, 340, {}};
  auto& c = t.controls;
  c.push_back(Text("Aika-ajon sarjatunnus ja jatkajat", 5, 3, 130));
  c.push_back(ComboBox(kClassCombo, 5, 16, 60, 12));
  c.push_back(Edit(kClassCode, 70, 16, 40, ES_READONLY));
  c.push_back(Edit(kGoingOn, 115, 16, 25));
  c.push_back(CheckBox(kKeepBibs, "Entiset numerot s\xe4ilyv\xe4t", 5, 32, 110, 10));
  c.push_back(Label(kNextBibLabel, "Seuraava l\xe4ht\xf6numero", 5, 46, 80, 10));
  c.push_back(Edit(kNextBib, 90, 44, 35));
  c.push_back(CheckBox(kClearTags, "Poista tunnistetiedot", 5, 59, 110, 10));
  c.push_back(Text("T\xe4ll\xe4 listalla korjataan tuplaklikkausella", 5, 72, 150));
  c.push_back(ListBox(kQualifiers, 5, 85, 150, 200, kMultiList));
  for (int h = 0; h < kQuarterFinals; ++h) {
    const int x = 160 + 88 * h;
    char caption[32];
    std::snprintf(caption, sizeof caption, "QFinal, Heat %d", h + 1);
    c.push_back(Text(caption, x, 3, 84));
    c.push_back(Edit(kHeatCode1 + h, x, 16, 45, ES_READONLY));
    c.push_back(Button(kHere1 + h, "T\xe4nne", x + 48, 15, 36, 14));
    c.push_back(ListBox(kHeatList1 + h, x, 32, 84, 178, kHeatListStyle));
  }
  c.push_back(GroupBox(kStatic, "Karsinnan jatkosijoitukset", 160, 214, 435, 44));
  // One numeral per heat: a larger kQuarterFinals needs more entries here and in
  // DefaultQuarterList.
  const char* numerals[] = {"I", "II", "III", "IV", "V"};
  for (int h = 0; h < kQuarterFinals; ++h) {
    const int x = 165 + 86 * h;
    c.push_back(Text(numerals[h], x, 224, 14));
    c.push_back(Edit(kRankList1 + h, x + 14, 224, 68));
  }
  c.push_back(Button(kSaveLists, "Talleta sij. kaavion muutokset", 165, 240, 130, 14, WS_DISABLED));
  c.push_back(Button(kCreate, "&Perusta sarjat nelj\xe4nneserille (QF)", 160, 262, 150, 14, WS_DISABLED));
  c.push_back(Button(kDistribute, "Tee nelj\xe4nneser\xe4jako (QF)", 315, 262, 120, 14));
  c.push_back(Button(kStartLists, "&Alkuerien (QF) l\xe4ht\xf6listat", 440, 262, 110, 14));
  c.push_back(GroupBox(kStatic, "Kopioita", 555, 255, 40, 26));
  c.push_back(Edit(kCopies, 562, 265, 25));
  c.push_back(Text("F5 = Korjaa viimeksi valittua kilpailijaa", 5, 288, 150));
  c.push_back(Text("DEL = Poistaa viimeksi valitun kilpailijan", 5, 300, 150));
  c.push_back(EditBox(kStatus, 160, 284, 435, 12, ES_READONLY));
  c.push_back(DefaultButton(kDone, "&Valmis", 535, 320, 60, 14));
  return t;
}

std::string Ini() { return WorkFilePath("Tikora.ini"); }
bool Checked(Hwnd dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
void Status(Hwnd dialog, const std::string& text) { SetDlgItemText(dialog, kStatus, text); }
bool ValidClass(int cls) { return cls >= 1 && cls <= Event().ClassCount(); }

int HeatClassOf(Hwnd dialog, int h) { return HeatClassInField(dialog, kHeatCode1 + h); }

// Shows (or, with `create`, makes) the five heat classes; the create button stays on
// while one is missing.
void LookUpHeats(Hwnd dialog, bool create) {
  const int cls = ClassInCaption(dialog);
  if (!ValidClass(cls)) return;
  const std::string letters = SprintStageLetters(true);
  const std::string code = TrimmedField(ClassAt(cls).code.data(), 6);
  bool missing = false;
  for (int h = 0; h < kQuarterFinals; ++h) {
    // For h = 2 this means heat character '3', number 3 and the third code field and list, so the
    // ids of each group must be consecutive.
    const StageHeat at = {kStageHeats, static_cast<char>('1' + h), h + 1, kHeatCode1 + h, kHeatList1 + h};
    const int heat = ShowStageHeat(dialog, code, letters, at, create, cls);
    if (heat < 1) {
      if (create) Status(dialog, "Alkuer\xe4t (QF) perustamatta");
      ClearStageHeat(dialog, at);
      missing = true;
      // One missing heat does not stop the loop; the others are still shown or made.
      continue;
    }
    // Set on heats that were only looked up as well, so an existing class gets the sprint bit as
    // soon as it is shown.
    ClassAt(heat).flags[1] |= kClassSprint;
  }
  EnableDlgItem(dialog, kCreate, missing);
}

// Collects the class again in time order and passes on how many go forward. If that number cannot
// be read, the old list stays as it is; an invalid class is passed on as 0 rows.
void FillQualifiers(Hwnd dialog) {
  const int cls = ClassInCaption(dialog);
  std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
  const std::optional<int> goingOn = ReadGoingOn(dialog, kGoingOn);
  if (!goingOn) return;
  const int n = ValidClass(cls) ? CollectClassOrder(cls, order, kPlaceByTime, kOrderPlacing) : 0;
  FillQualifierList(dialog, kQualifiers, kStatus, order, n, *goingOn);
}

// The caption has to be set before the last two calls, which take the class from it. An invalid
// number changes nothing, and a new class starts the bib field from 1 again.
void ChooseClass(Hwnd dialog, int cls) {
  if (!ValidClass(cls)) return;
  const ClassRecord& k = ClassAt(cls);
  SetClassCaption(dialog, cls, "Sprintti");
  SelectClassInCombo(GetDlgItem(dialog, kClassCombo), cls);
  SetDlgItemInt(dialog, kNextBib, 1);
  SetDlgItemText(dialog, kClassCode, TrimmedField(k.code.data(), 6));
  LookUpHeats(dialog, false);
  FillQualifiers(dialog);
}

std::optional<int> BibOffset(Hwnd dialog) { return HeatBibOffset(dialog, kKeepBibs, kNextBib); }

// Goes through the heats in order and stops at the first that is missing, already has members or
// has too short a list. Heats filled before the stop keep their competitors, so another run stops
// at heat 1 until they are removed. The number going on and the bib offset are read once before
// any move; if they cannot be read, nobody moves.
void Distribute(Hwnd dialog) {
  if (!ValidClass(ClassInCaption(dialog))) return;
  const std::optional<RankMoveFields> fields = ReadRankMoveFields(dialog, kGoingOn, kKeepBibs, kNextBib);
  if (!fields) return;
  const int goingOn = fields->goingOn;
  const int offset = fields->bibOffset;
  // Written before the loop so that the text of a problem met later replaces it.
  Status(dialog, "Siirrot meni OK");
  const bool clearTags = Checked(dialog, kClearTags);
  int processed = 0;
  for (int h = 0; h < kQuarterFinals; ++h) {
    const int heat = HeatClassOf(dialog, h);
    if (!heat) {
      MessageBox(dialog, "Kokeile nappia Perusta sarjat nelj\xe4nneserille(QF)", "Er\xe4t perustamatta", MB_OK | MB_ICONEXCLAMATION);
      break;
    }
    if (CountClassMembers(heat) > 0) {
      MessageBox(dialog, "Nyt taitaa olla vahinkoklikkaus", "Sarjoissa on jo kilpailijoita", MB_OK | MB_ICONEXCLAMATION);
      Status(dialog, "Poista urheilijat nelj\xe4nneserist\xe4");
      break;
    }
    const std::string text = GetDlgItemText(dialog, kRankList1 + h);
    if (text.size() < kShortList) {
      Status(dialog, "Sijoitustietoja on liian v\xe4h\xe4n.");
      break;
    }
    std::vector<int16_t> entries = ParseBibNumbers(text);
    if (entries.size() > kMaxEntries) entries.resize(kMaxEntries);
    int lane = 0;
    for (int16_t p : entries) {
      // With 30 going on, 31 is reported and skipped, and the rest of the same list is still
      // handled.
      if (p < 1 || p > goingOn) {
        char message[64];
        std::snprintf(message, sizeof message, "Er\xe4\xe4n %d tarkoitettu sijoitus %d ohitettu", h + 1, p);
        Status(dialog, message);
        continue;
      }
      ++processed;
      // Place p is row p - 1, so place 10 is row 9. This holds only while the qualifiers keep
      // their rows through the whole distribution.
      const int copy = MoveListItemToHeatClass(dialog, kQualifiers, heat, p - 1, offset, false, clearTags, NoticeBox(dialog));
      // The lane advances only after a successful move, so a skipped or failed place leaves no
      // gap: 1,10,11,20,21,30 gives lanes 0 to 5.
      if (copy >= 0) SetStartLane(CompetitorAt(copy), lane++);
    }
    FillHeatList(dialog, kHeatList1 + h, heat);
  }
  // The field moves on only when old bibs are not kept. The five default lists with 30 going on
  // process 30 places, so it becomes offset + 30.
  if (!Checked(dialog, kKeepBibs)) SetDlgItemInt(dialog, kNextBib, offset + processed);
  Sarjatarkistus();
}

// The manual counterpart of Distribute, with h from 0 to 4. Unlike Distribute it accepts a heat
// that already has members, so it can complete one. The heat class and the bib offset must both be
// there before anything moves.
void Here(Hwnd dialog, int h) {
  const int heat = HeatClassOf(dialog, h);
  if (!heat) {
    MessageBox(dialog, "Kokeile nappia Perusta alkuer\xe4t (QF)", "Er\xe4t perustamatta", MB_OK | MB_ICONEXCLAMATION);
    return;
  }
  const std::optional<int> offset = BibOffset(dialog);
  if (!offset) return;
  MoveSelectedToHeat(dialog, kQualifiers, heat, kHeatList1 + h, *offset, true, Checked(dialog, kClearTags));
  Status(dialog, "Siirto tehty");
}

// Stores the lists under QUARTER_1 to QUARTER_5, the keys Init reads. A list shorter than 10
// characters is left out and keeps its stored value, while the others are still written.
void SaveLists(Hwnd dialog) {
  for (int h = 0; h < kQuarterFinals; ++h) {
    const std::string text = GetDlgItemText(dialog, kRankList1 + h);
    if (text.size() < kShortList) {
      Status(dialog, "Sijoitustietoja on liian v\xe4h\xe4n.");
      continue;
    }
    ProfileWriteString("FIS", "QUARTER_" + std::to_string(h + 1), text, Ini());
  }
  EnableDlgItem(dialog, kSaveLists, false);
}

void StartLists(Hwnd dialog) { PrintStageClasses(dialog, kHeatCode1, kQuarterFinals, StagePrint::kStartLists, kCopies); }

// An edit can change what the order is built from, so the whole list is collected again and not
// just the one row.
void EditQualifier(Hwnd dialog) {
  if (EditOnlySelected(dialog, kQualifiers)) FillQualifiers(dialog);
}

void Init(Hwnd dialog) {
  if (Hwnd main = AppState().mainWindow) CenterWindowOver(dialog, main);
  for (int h = 0; h < kQuarterFinals; ++h) {
    // The built-in list applies until one has been stored for this heat.
    std::string list = ProfileGetString("FIS", "QUARTER_" + std::to_string(h + 1), DefaultQuarterList(h + 1), Ini());
    SetDlgItemText(dialog, kRankList1 + h, list);
  }
  // Has to be set before ChooseClass, because FillQualifiers reads this field. A stored number is
  // held between 1 and kMaxSprintRows.
  SetDlgItemInt(dialog, kGoingOn, std::clamp(ProfileGetInt("Sprint", "Jatkoon", 30, Ini()), 1, kMaxSprintRows));
  SetDlgItemInt(dialog, kCopies, ProfileGetInt("Tulostus", "kopiot", 1, Ini()));
  CheckDlgButton(dialog, kKeepBibs, ProfileGetInt("Sprint", "Samatnumerot", 0, Ini()) >= 1 ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kClearTags, ProfileGetInt("Sprint", "Tunnistimet", 1, Ini()) != 0 ? BST_CHECKED : BST_UNCHECKED);
  ShowNextBibField(dialog, kKeepBibs, kNextBib, kNextBibLabel);
  EnableDlgItem(dialog, kCreate, false);
  // Filling the ranking fields above sends EN_CHANGE, which the command table answers by turning
  // this button on; it should come on only when the operator edits a list.
  EnableDlgItem(dialog, kSaveLists, false);
  const int shown = FillClassCombo(GetDlgItem(dialog, kClassCombo), std::max<int>(ListSummary().lastListedClass, 1), kComboFilter);
  // With no class to show, nothing is looked up and the Create button stays off.
  if (shown > 0) ChooseClass(dialog, GetComboSelection(GetDlgItem(dialog, kClassCombo)));
  EnableDlgItem(dialog, kSaveLists, false);
}

// Reached through the kDone button; the dialog's general close handler is CloseHeatDialog itself,
// which skips these two writes.
void Done(Hwnd dialog) {
  ProfileWriteString("Sprint", "Tunnistimet", Checked(dialog, kClearTags) ? "1" : "0", Ini());
  ProfileWriteString("Sprint", "Samatnumerot", Checked(dialog, kKeepBibs) ? "1" : "0", Ini());
  CloseHeatDialog(dialog);
}

}  // namespace

// Heats count from 1, and a number outside the range gives an empty text. The lists use places 1
// to 30 once each, mirrored inside every ten: heat 1 gets 1 and 10, heat 2 gets 4 and 7. Each such
// pair in the first ten adds up to 11, and the six places of each heat to 93.
const char* DefaultQuarterList(int heat) {
  static const char* kDefaults[] = {"1,10,11,20,21,30", "4,7,14,17,24,27", "5,6,15,16,25,26", "2,9,12,19,22,29",
                                    "3,8,13,18,23,28"};
  return heat >= 1 && heat <= kQuarterFinals ? kDefaults[heat - 1] : "";
}

const DialogTemplate& FisSprintQuartersTemplate() {
  static const DialogTemplate t = MakeTemplate();
  return t;
}

LResult FisSprintQuartersProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  // With a count of kQuarterFinals one entry serves five consecutive ids, and Here gets the
  // distance from the first as h.
  static constexpr DialogCommand kCommands[] = {
      {kHere1, Here, kQuarterFinals},
      {kRankList1, [](Hwnd d, int) { EnableDlgItem(d, kSaveLists, true); }, kQuarterFinals, EN_CHANGE},
      {kClassCombo, [](Hwnd d, int) { ChooseClass(d, GetComboSelection(GetDlgItem(d, kClassCombo))); }, 1,
       CBN_SELCHANGE},
      {kKeepBibs, [](Hwnd d, int) { ShowNextBibField(d, kKeepBibs, kNextBib, kNextBibLabel); }},
      {kQualifiers, [](Hwnd d, int) { EditQualifier(d); }, 1, LBN_DBLCLK},
      {kCreate, [](Hwnd d, int) { LookUpHeats(d, true); }, 1, DialogCommand::kAnyCode, true},
      {kDistribute, [](Hwnd d, int) { Distribute(d); }, 1, DialogCommand::kAnyCode, true},
      {kSaveLists, [](Hwnd d, int) { SaveLists(d); }},
      {kStartLists, [](Hwnd d, int) { StartLists(d); }, 1, DialogCommand::kAnyCode, true},
      {kDone, [](Hwnd d, int) { Done(d); }},
  };
  // The kind of change is ignored: an edit and a delete both look all heats up again, which also
  // sets the Create button anew.
  static constexpr StageDialog kStage = {
      Init, CloseHeatDialog, [](Hwnd d, HeatListChange) { LookUpHeats(d, false); }, kCommands};
  return RunStageDialog(kStage, dialog, message, wParam, lParam);
}

LParam OpenFisSprintQuarters(Hwnd owner) { return DialogBox(owner, FisSprintQuartersTemplate(), FisSprintQuartersProc); }

}  // namespace tikora
