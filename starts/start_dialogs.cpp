/*
 * Runs two dialogs that give a common start time to the competitors of the ticked classes. A time
 * reaches the start-time edit from the clock, a captured time or typing, and that enables the
 * accept button; accepting parses the text and hands a list of competitor indices to
 * StartCompetitors. The sprint dialog starts the rows fetched into its list earlier, while the
 * mass dialog collects the ticked classes at the moment of accepting. StartCompetitors sets start
 * times, clears finishes if asked, reserves waiting rows in the time list and finally releases the
 * rows whose finishes were cleared. The options outlive a dialog, and
 * CaptureState().startDialogWindow is set while one is open.
 */
#include "starts/start_dialogs.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/log.h"
#include "core/relay_teams.h"
#include "core/result_computation.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "core/work_folder.h"
#include "services/capture.h"
#include "services/class_selection.h"
#include "services/app_state.h"
#include "services/status_bar.h"
#include "services/time_assign.h"
#include "services/time_list.h"
#include "services/window_placement.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/start_lists.h"
#include "starts/heat_classes.h"

namespace tikora {

using namespace platform;
using namespace start_dialog_ids;

namespace {

// Shared id of the frames and labels, which the code has no need to look up.
constexpr int kStatic = -1;
// Column and box limits for the builders of the class checkboxes: 60 boxes in 4 columns and 135 in
// 9 both come to 15 rows a column.
constexpr int kSprintColumns = 4;
constexpr int kSprintBoxes = 60;
constexpr int kMassColumns = 9;
constexpr int kMassBoxes = 135;
constexpr Colour kGreen = Rgb(0, 255, 0);

DialogTemplate MakeSprintTemplate() {
  DialogTemplate t{"SPRINTTISTARTTI", "Sprintti-Startti", 0, 0, 400, 240, {}};
  auto& c = t.controls;
  c.push_back(GroupBox(kStatic, "Jatkoer\xe4t", 5, 3, 160, 130));
  // The single box in the template; CreateHeatClassCheckboxes gets its id when the dialog opens
  // and makes the boxes for the heat classes.
  c.push_back(CheckBox(kClassBoxBase, "Check1", 10, 14, 36, 10, BS_AUTOCHECKBOX));
  c.push_back(Button(kFetch, "&Hae", 5, 137, 50, 14));
  c.push_back(GroupBox(kStatic, "Er\xe4n l\xe4ht\xf6", 5, 155, 160, 48));
  c.push_back(EditBox(kClassCode, 10, 166, 40, 12, ES_READONLY));
  c.push_back(EditBox(kClassName, 55, 166, 105, 12));
  c.push_back(Button(kRename, "&Korjaa sarjan nimi", 55, 183, 105, 14));
  c.push_back(ListBox(kList, 170, 5, 225, 150, LBS_NOTIFY | WS_VSCROLL | WS_BORDER));
  c.push_back(CheckBox(kClearFinish, "Nollaa maaliintulohetki", 170, 160, 110, 10, BS_AUTOCHECKBOX));
  c.push_back(CheckBox(kKeepOffTimeList, "\xc4l\xe4 j\xe4t\xe4 kilpailijoita ajanotton\xe4ytt\xf6\xf6n", 170, 172, 190, 10,
                       BS_AUTOCHECKBOX));
  // The literal is split because a hex escape takes in as many hex digits as follow: without the
  // break the "a" of "aika" would become part of \xf6. The same split recurs wherever this word is
  // written.
  c.push_back(Label(kStatic, "L\xe4ht\xf6" "aika:", 170, 189, 45, 10));
  c.push_back(EditBox(kStartTime, 215, 187, 80, 12));
  c.push_back(Button(kAccept, "&Hyv\xe4ksy", 300, 186, 50, 14));
  c.push_back(Button(kStartList, "&L\xe4ht\xf6lista", 5, 220, 60, 14));
  // kStart has the value of IDOK, so Enter works as START. It puts the clock time in the edit and
  // starts nobody; that takes the accept button.
  c.push_back(DefaultButton(kStart, "&START", 170, 210, 125, 24));
  c.push_back(Button(kDone, "&Valmis", 345, 220, 50, 14));
  return t;
}

DialogTemplate MakeMassTemplate() {
  DialogTemplate t{"YHTEISLAHTO", "Yhteisl\xe4ht\xf6", 0, 0, 360, 250, {}};
  auto& c = t.controls;
  c.push_back(GroupBox(kStatic, "N\xe4ytett\xe4v\xe4t sarjat", 5, 3, 200, 24));
  c.push_back(CheckBox(kIndividualBox, "Yksil\xf6sarjat/osuudet", 10, 13, 90, 10, BS_AUTOCHECKBOX));
  c.push_back(CheckBox(kTeamsBox, "Joukkueet", 110, 13, 60, 10, BS_AUTOCHECKBOX));
  c.push_back(Button(kTickAll, "&Merkkaa kaikki", 270, 10, 85, 14));
  c.push_back(GroupBox(kStatic, "L\xe4htev\xe4t sarjat", 5, 30, 350, 140));
  c.push_back(CheckBox(kClassBoxBase, "XXXXXX", 10, 41, 34, 10, BS_AUTOCHECKBOX));
  c.push_back(CheckBox(kClearFinish, "Nollaa maaliintulohetki", 5, 176, 110, 10, BS_AUTOCHECKBOX));
  c.push_back(Label(kStatic, "L\xe4ht\xf6" "aika :", 5, 194, 45, 10));
  c.push_back(EditBox(kStartTime, 50, 192, 80, 12));
  c.push_back(Button(kAccept, "&Hyv\xe4ksy", 135, 191, 50, 14));
  c.push_back(EditBox(kStarters, 195, 192, 50, 12, ES_READONLY));
  c.push_back(Label(kStatic, "l\xe4htij\xe4\xe4(kaikista)", 250, 194, 80, 10));
  c.push_back(Button(kFetch, "&Hae", 195, 174, 50, 14));
  c.push_back(Button(kStartList, "&L\xe4ht\xf6lista", 5, 230, 60, 14));
  c.push_back(DefaultButton(kStart, "&START", 135, 212, 110, 24));
  c.push_back(Button(kDone, "&Valmis", 305, 230, 50, 14));
  return t;
}

bool Checked(Hwnd dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// Drops leading blanks and keeps trailing ones; a text of nothing but blanks becomes empty.
std::string Trimmed(const char* text) {
  std::string s = text;
  const size_t first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

// Enabling the accept button marks the time as pending, which is also what Close looks at before
// it asks its question.
void ShowTime(Hwnd dialog, TimeValue time, bool thousandths) {
  char text[kTimeTextSize];
  FormatTime(text, time, thousandths ? kPrecisionThousandths : kPrecisionHundredths);
  SetDlgItemText(dialog, kStartTime, Trimmed(text));
  EnableDlgItem(dialog, kAccept, true);
}

// Returns table indices in ascending order, not bibs. A competitor whose class index is outside
// 1..ClassCount is passed over before its box is looked up.
std::vector<int> CompetitorsOfTickedClasses(Hwnd dialog) {
  std::vector<int> competitors;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const int cls = CompetitorAt(i).classIndex;
    if (cls >= 1 && cls <= Event().ClassCount() && ClassBoxTicked(dialog, cls)) competitors.push_back(i);
  }
  return competitors;
}

// Either flag is enough to count as not starting.
bool NotStarting(const Competitor& c) { return (c.flags & (kFlagDidNotStart | kFlagDoctorsNote)) != 0; }

// Starters first, then everybody in brackets: 12 starters among 15 give "12/(15)".
std::string CountText(const StartCount& n) {
  char text[32];
  std::snprintf(text, sizeof text, "%d/(%d)", n.starters, n.all);
  return text;
}

void PrintTickedStartLists(Hwnd dialog) {
  // The ini value works as a switch: 0 or a missing key prints with layout 1, any other number
  // with layout 20.
  const int layout = ProfileGetInt("Tulostus", "L\xe4ht\xf6listamalli", 0, WorkFilePath("Tikora.ini")) != 0 ? 20 : 1;
  for (int cls = 1; cls <= Event().ClassCount(); ++cls) {
    if (!ClassBoxTicked(dialog, cls)) continue;
    // One slot more than there are competitors, filled with the end mark beforehand, so a class
    // holding the whole table still has a mark after its last entry.
    std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
    const int count = CollectClassOrder(cls, order, kPlaceNone, kOrderStart);
    PrintClassStartList(-1, layout, cls, order, kAnyStartPlace, count);
  }
  // The page is ended once, after the last ticked class, and not between classes.
  EndPrintPage(0);
  PrintState().printLineNo = PrintLine(kPrintEnd);
}

// The clock, a captured time and typing all land in the start-time edit.
bool TakeTime(Hwnd dialog, int id, int code, LParam lParam) {
  // The low bit of the notification code tells a thousandths time from a hundredths one, and
  // lParam carries the time itself.
  if (id == CmdCapturedTime) {
    ShowTime(dialog, static_cast<TimeValue>(lParam), code & 1);
    return true;
  }
  if (id == kStart || id == IDOK) {
    ShowTime(dialog, GetClockTime(kPrecisionHundredths), false);
    return true;
  }
  // Typing makes the time pending as well; whether it is a time of day is checked at accepting,
  // not at each keystroke.
  if (id == kStartTime && code == static_cast<int>(EN_CHANGE)) {
    EnableDlgItem(dialog, kAccept, true);
    return true;
  }
  // False passes the command on to the switch of the dialog procedure that asked.
  return false;
}

void Open(Hwnd dialog, bool clearFinish) {
  if (Hwnd main = AppState().mainWindow) CenterWindowOver(dialog, main);
  CheckDlgButton(dialog, kClearFinish, clearFinish ? BST_CHECKED : BST_UNCHECKED);
  // Nothing can be accepted until a time arrives by one of the routes in TakeTime.
  EnableDlgItem(dialog, kAccept, false);
  // From here on captured times are sent to this dialog; Close must undo it before the window
  // goes.
  CaptureState().startDialogWindow = dialog;
}

// An empty or garbled field would start everybody at midnight and, by default, clear
// their finishes.
void RefuseStartText(Hwnd dialog, const std::string& text) {
  const std::string message = text.find_first_not_of(' ') == std::string::npos
                                  ? std::string("L\xe4ht\xf6" "aika puuttuu: kirjoita kellonaika, esim. 10.00.00,00")
                                  : "L\xe4ht\xf6" "aika \"" + text + "\" ei ole kellonaika (esim. 10.00.00,00): mit\xe4\xe4n ei muutettu";
  MessageBox(dialog, message, "L\xe4ht\xf6" "aika", MB_OK | MB_ICONEXCLAMATION);
  SetFocus(GetDlgItem(dialog, kStartTime));
}

// A team whose records cannot be collected is not started; the operator hears which.
void TellTeamsNotStarted(Hwnd dialog, const StartCount& n) {
  if (n.teamsNotStarted.empty()) return;
  std::string bibs;
  // At most 20 numbers are written out. With 23 teams the text shows 20 and ", ...", while the
  // count in brackets still says 23.
  for (size_t k = 0; k < n.teamsNotStarted.size() && k < 20; ++k)
    bibs += (k ? ", " : "") + std::to_string(n.teamsNotStarted[k]);
  if (n.teamsNotStarted.size() > 20) bibs += ", ...";
  MessageBox(dialog,
             "Joukkuetta ei l\xe4hetetty, sen osuudet eiv\xe4t ole kunnossa (" +
                 std::to_string(n.teamsNotStarted.size()) + "): numero " + bibs,
             "Joukkueet", MB_OK | MB_ICONEXCLAMATION);
}

// --- Sprint start ---

void ShowRowClass(Hwnd dialog, int competitor) {
  const int cls = CompetitorAt(competitor).classIndex;
  SetDlgItemText(dialog, kClassCode, ClassCodeField(cls));
  SetDlgItemText(dialog, kClassName, TrimmedField(ClassAt(cls).name.data(), 35));
}

// Refills the list from the ticked boxes. Ticking a box has no effect on the list, and so none on
// who is started, until this runs.
void FetchSprint(Hwnd dialog) {
  const Hwnd list = GetDlgItem(dialog, kList);
  ListBoxResetContent(list);
  int last = -1;
  for (int i : CompetitorsOfTickedClasses(dialog)) {
    const int row = ListBoxAddString(list, FormatHeatListRow(i, false, false));
    // The row's item data is the competitor index. Selecting, renaming and accepting go by it and
    // don't read the row text.
    ListBoxSetItemData(list, row, i);
    last = i;
  }
  if (last >= 0) {
    ShowRowClass(dialog, last);
  } else {
    SetDlgItemText(dialog, kClassCode, "");
    SetDlgItemText(dialog, kClassName, "Ei yht\xe4\xe4n sprinttisarjaa");
  }
}

void RenameClass(Hwnd dialog) {
  const Hwnd list = GetDlgItem(dialog, kList);
  // Without rows there is no competitor to lead to a class, so nothing is renamed.
  if (ListBoxGetCount(list) < 1) return;
  const int row = std::max(ListBoxGetCurSel(list), 0);
  const int competitor = static_cast<int>(ListBoxGetItemData(list, row));
  FillField(ClassAt(CompetitorAt(competitor).classIndex).name.data(), 35, GetDlgItemText(dialog, kClassName));
}

// Starts exactly the competitors in the list, whatever the boxes say now, including those marked
// as not starting, since the last argument is false.
void AcceptSprint(Hwnd dialog) {
  const std::string text = GetDlgItemText(dialog, kStartTime).substr(0, 15);
  AppendLog("Sprinttistartti:", text.c_str());
  const TypedStart start = ParseStartText(text);
  // Leaves before the options or any competitor is touched, with the accept button still enabled
  // for another try.
  if (!start.valid) return RefuseStartText(dialog, text);
  StartDialogOptionsData& o = StartDialogOptions();
  o.sprintClearFinish = Checked(dialog, kClearFinish);
  o.sprintKeepOffTimeList = Checked(dialog, kKeepOffTimeList);
  const Hwnd list = GetDlgItem(dialog, kList);
  std::vector<int> rows;
  for (int row = 0; row < ListBoxGetCount(list); ++row) rows.push_back(static_cast<int>(ListBoxGetItemData(list, row)));
  const StartCount n = StartCompetitors(rows, start, o.sprintClearFinish, o.sprintKeepOffTimeList, false);
  // The time is no longer pending: closing asks nothing, and a repeated start needs a new or
  // edited time.
  EnableDlgItem(dialog, kAccept, false);
  TellTeamsNotStarted(dialog, n);
}

// --- Mass start ---

void FetchMass(Hwnd dialog) {
  // A count for the operator before the start; it changes no competitor. Each relay record counts
  // by itself here.
  StartCount n;
  for (int i : CompetitorsOfTickedClasses(dialog)) {
    ++n.all;
    n.starters += !NotStarting(CompetitorAt(i));
  }
  SetDlgItemText(dialog, kStarters, CountText(n));
}

void AcceptMass(Hwnd dialog) {
  const std::string text = GetDlgItemText(dialog, kStartTime).substr(0, 15);
  AppendLog("Yhteisl\xe4ht\xf6:", text.c_str());
  const TypedStart start = ParseStartText(text);
  if (!start.valid) return RefuseStartText(dialog, text);
  StartDialogOptionsData& o = StartDialogOptions();
  o.massClearFinish = Checked(dialog, kClearFinish);
  // The tick boxes are read again here, so boxes changed after the last fetch count. The two fixed
  // arguments mean that waiting rows are reserved and that individuals marked as not starting are
  // left alone.
  const StartCount n =
      StartCompetitors(CompetitorsOfTickedClasses(dialog), start, o.massClearFinish, false, true);
  SetDlgItemText(dialog, kStarters, CountText(n));
  SetStatusTextColoured("L\xe4ht\xf6" "ajat muutettu", 4, 0, kGreen);
  EnableDlgItem(dialog, kAccept, false);
  TellTeamsNotStarted(dialog, n);
}

// A time still waiting for "&Hyväksy" is asked about before the dialog goes.
void Close(Hwnd dialog, void (*accept)(Hwnd)) {
  // Unregistered before the question appears, so a time captured while the box is open can't
  // replace the one being asked about.
  CaptureState().startDialogWindow = 0;
  // An enabled accept button is the sole sign of a pending time; no separate flag is kept.
  if (IsWindowEnabled(GetDlgItem(dialog, kAccept)) &&
      MessageBox(dialog, "Hyv\xe4ksyt\xe4\xe4nk\xf6 l\xe4ht\xf6" "ajat", "Varmistus", MB_YESNO | MB_ICONQUESTION) == IDYES)
    accept(dialog);
  EndDialog(dialog, 0);
}

}  // namespace

// One object for the whole run, handed out by reference, so the ticks stored at accepting are
// there when the dialog opens again.
StartDialogOptionsData& StartDialogOptions() {
  static StartDialogOptionsData options;
  return options;
}

// Works on at most 15 characters, the same cut the accept functions make. The default result has
// time 0, which is also midnight, so callers must test `valid` and not the time.
TypedStart ParseStartText(std::string_view text) {
  std::string copy(text.substr(0, std::min<size_t>(text.size(), 15)));
  if (copy.find_first_of("0123456789") == std::string::npos) return {};
  // Letters and signs are refused here: "10h00" and "-1.00" never reach the time reader.
  if (copy.find_first_not_of("0123456789.:, ") != std::string::npos) return {};
  // Splitting gets a writable copy of its own, so ReadTimeOfDay below still has the text whole.
  std::string walked = copy;
  char* fields[kMaxTimeFields] = {};
  const int count = SplitTimeFields(walked.data(), fields, static_cast<int>(walked.size()));
  if (count < 1 || count > kMaxTimeFields) return {};
  // A time of day as the class sheet reads it: "12.04.00" is four minutes past noon.
  bool thousandths = false;
  const TimeValue time = ReadTimeOfDay(copy, &thousandths);
  // A thousandths time is in units a tenth the size, so its upper limit is ten times as large.
  // Midnight (0) passes; a time equal to a full day does not.
  if (time < 0 || time >= (thousandths ? 10 : 1) * kDayHundredths) return {};
  return {time, thousandths, true};
}

namespace {

// Which relay team a record is of, named by the first record of its own team: two teams
// may carry one team number (two desks each numbered one), and each starts on its own.
// Each team is looked up once. -1 for a record without a team number.
class TeamKeys {
 public:
  // The first record in the team's own list is the key. If OwnTeamRecords gives 7, 8 and 9 for
  // record 8, the key is 7, and later questions about 7 or 9 are answered from the map.
  int Of(int record) {
    if (TeamNumber(CompetitorAt(record)) == 0) return -1;
    if (const auto known = keys_.find(record); known != keys_.end()) return known->second;
    const std::vector<int16_t> own = OwnTeamRecords(record);
    const int key = own.empty() ? record : own.front();
    for (int16_t i : own) keys_.emplace(i, key);
    // Stores the asked record even when the team's list is empty or lacks it; if the loop has
    // already stored it, emplace changes nothing.
    keys_.emplace(record, key);
    return key;
  }

 private:
  std::unordered_map<int, int> keys_;
};

// The finish a start clears is the operator's to give back: the time row that gave it
// is left linked but no longer used, so F1 on it gives the finish again.
void FreeClearedFinishRows(const std::unordered_map<int, TimeValue>& clearedFinish,
                           const std::unordered_map<int, int>& firstLegOfTeam, TeamKeys& keys) {
  if (clearedFinish.empty()) return;
  for (TimeEntry* row = Times().head; row; row = row->next) {
    if (!row->InUse() || row->Use() != kUseFinish || row->competitor < 0 ||
        row->competitor >= Event().CompetitorCount())
      continue;
    int holder = row->competitor;
    // A team's row may be linked to any of its records; only the first leg lost its finish.
    if (const int team = keys.Of(holder); team >= 0)
      if (const auto leg = firstLegOfTeam.find(team); leg != firstLegOfTeam.end()) holder = leg->second;
    const auto cleared = clearedFinish.find(holder);
    // The row must hold the very finish that was cleared. Another finish row of the same
    // competitor with a different time keeps its use.
    if (cleared == clearedFinish.end() || cleared->second != GetTimeEntryHundredths(row)) continue;
    // row->competitor stays as it is: the use and the assigned flag go, the link remains.
    row->SetUse(kUseNone);
    row->flags &= static_cast<uint8_t>(~kEntryAssigned);
  }
}

// Who already has a row waiting for a time (linked, no time yet): a competitor by its
// index, a relay team by its key. A start given again reserves no second row.
struct WaitingRows {
  std::unordered_set<int> competitors;
  std::unordered_set<int> teams;

  // Takes stock of the time list once; Reserve then keeps the sets up to date, so the list isn't
  // walked again for each starter.
  explicit WaitingRows(TeamKeys& keys) {
    for (TimeEntry* row = Times().head; row; row = row->next) {
      if (!row->InUse() || row->HasTime() || row->competitor < 0 || row->competitor >= Event().CompetitorCount())
        continue;
      competitors.insert(row->competitor);
      if (WorkedOutWithRelayTeam(row->competitor))
        if (const int team = keys.Of(row->competitor); team >= 0) teams.insert(team);
    }
  }
  // `team`: the key of the relay team the row is for, -1 for an individual.
  void Reserve(int competitor, int team) {
    // The team key catches what the index can't: a waiting row linked to leg 2 also stops a second
    // row for leg 1.
    if (competitors.contains(competitor) || (team >= 0 && teams.contains(team))) return;
    // A failed reservation isn't recorded, so it doesn't pass for a waiting row later.
    if (!ReserveWaitingRowForCompetitor(competitor)) return;
    competitors.insert(competitor);
    if (team >= 0) teams.insert(team);
  }
};

}  // namespace

// Goes through the indices once, treating individuals directly and relay teams at the first record
// met. The maps collect what the closing step needs: which finishes were cleared, and from which
// first leg.
StartCount StartCompetitors(std::span<const int> competitors, const TypedStart& start, bool clearFinish,
                            bool keepOffTimeList, bool skipNotStarting) {
  StartCount n;
  TeamKeys keys;
  std::unordered_map<int, bool> teams;          // team key: whether it started
  std::unordered_map<int, TimeValue> cleared;   // record: the finish taken from it
  std::unordered_map<int, int> firstLegOfTeam;  // team key: its first leg, finish cleared
  WaitingRows waiting(keys);
  for (int i : competitors) {
    // An index outside the table is dropped without being counted in `all`.
    if (i < 0 || i >= Event().CompetitorCount()) continue;
    const Competitor& c = CompetitorAt(i);
    const ClassRecord& k = ClassAt(c.classIndex);
    ++n.all;
    // A first leg in its leg class has legs == 0 too, so the leg number has to be tested as well
    // to send it to the team branch. A record of leg 2 in a class without legs is started by
    // itself.
    if (c.leg != 1 && k.legs == 0) {
      // Comes after the count of `all`: with 5 individuals of whom one is marked, the result reads
      // "4/(5)".
      if (skipNotStarting && NotStarting(c)) continue;
      // The old finish must be saved before it is set to 0 below, as it is what finds the time row
      // to release.
      if (clearFinish && GetFinishTime(i) > 0) cleared[i] = GetFinishTime(i);
      SetStartTimeConfirmed(i, start.time, false, start.thousandths);
      if (clearFinish) SetFinishTimeConfirmed(i, 0, false, start.thousandths);
      // A row waits for a finish to come; one kept (no "Nollaa maaliintulohetki") has
      // come, and a row reserved for it would take the next time without a bib.
      if (!keepOffTimeList && GetFinishTime(i) == 0) waiting.Reserve(i, -1);
      ++n.starters;
      continue;
    }
    // Every record of a team is listed, a first leg in its leg class too; the team is
    // checked and started once, with the legs of its relay class.
    const int team = keys.Of(i);
    // The sign test keeps records without a team number apart: they share the key -1, and one must
    // not pass for a repeat of another.
    if (const auto seen = teams.find(team); team >= 0 && seen != teams.end()) {
      // Adds 1 for a started team and 0 for one that wasn't. Three listed records of a started
      // team thus give 3 starters, in step with `all`.
      n.starters += seen->second;
      continue;
    }
    const int legs = GetTeamLegCount(c.classIndex, i);
    // Legs are numbered from 1, hence the extra slot. Slots left at -1 hold no record and are
    // skipped when results are recomputed.
    std::vector<int16_t> members(static_cast<size_t>(legs) + 1, -1);
    const bool whole = CheckRelayTeam(i, members, legs) >= 1;
    teams[team] = whole;
    if (!whole) {
      // The bib comes from the team's own record if there is one, otherwise from the record at
      // hand.
      const int record = OwnTeamRecord(i);
      n.teamsNotStarted.push_back(record >= 0 ? CompetitorAt(record).bib : c.bib);
      continue;
    }
    ++n.starters;
    const int firstLeg = members[1];
    // Read before SetTeamStartTime, which is told to clear the finish.
    if (clearFinish && GetFinishTime(firstLeg) > 0) {
      cleared[firstLeg] = GetFinishTime(firstLeg);
      firstLegOfTeam[team] = firstLeg;
    }
    SetTeamStartTime(members, start.time, clearFinish, start.thousandths);
    // The new start (and a cleared finish) changes the first leg's result and the team's,
    // and every leg is placed in its own class on what it now holds.
    for (int16_t m : members)
      if (m >= 0) RecomputeCompetitor(m);
    if (!keepOffTimeList && GetFinishTime(firstLeg) == 0) waiting.Reserve(firstLeg, team);
  }
  // Must wait until the loop is done: a time row may be linked to any leg, and both maps have to
  // be complete to match it.
  FreeClearedFinishRows(cleared, firstLegOfTeam, keys);
  return n;
}

// Built at the first call and kept, so the returned reference stays good for each later opening.
const DialogTemplate& SprintStartTemplate() {
  static const DialogTemplate t = MakeSprintTemplate();
  return t;
}

const DialogTemplate& MassStartTemplate() {
  static const DialogTemplate t = MakeMassTemplate();
  return t;
}

LResult SprintStartProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_INITDIALOG) {
    Open(dialog, StartDialogOptions().sprintClearFinish);
    CheckDlgButton(dialog, kKeepOffTimeList, StartDialogOptions().sprintKeepOffTimeList ? BST_CHECKED : BST_UNCHECKED);
    // Without heat classes the operator gets a message, but the dialog still opens.
    if (CreateHeatClassCheckboxes(dialog, kClassBoxBase, kSprintColumns, kSprintBoxes, false) == 0)
      MessageBox(dialog, "Ei yht\xe4\xe4n sprinttisarjaa", "Virhe", MB_OK | MB_ICONEXCLAMATION);
    return 1;
  }
  if (message == WM_CLOSE) {
    Close(dialog, AcceptSprint);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = static_cast<int>(LowWord(wParam));
  const int code = static_cast<int>(HighWord(wParam));
  // Runs before the switch, so START, captured times and edits of the time field are used up here
  // and need no case below.
  if (TakeTime(dialog, id, code, lParam)) return 1;
  switch (id) {
    case kFetch: FetchSprint(dialog); break;
    case kList:
      if (code == static_cast<int>(LBN_SELCHANGE)) {
        const Hwnd list = GetDlgItem(dialog, kList);
        if (const int row = ListBoxGetCurSel(list); row >= 0) ShowRowClass(dialog, static_cast<int>(ListBoxGetItemData(list, row)));
      }
      break;
    case kRename: RenameClass(dialog); break;
    case kAccept: AcceptSprint(dialog); break;
    case kStartList: PrintTickedStartLists(dialog); break;
    case kDone:
    // Cancel, "Valmis" and WM_CLOSE take the same way out, so a pending time is asked about in
    // each case.
    case IDCANCEL: Close(dialog, AcceptSprint); break;
    default: return 0;
  }
  return 1;
}

LResult MassStartProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_INITDIALOG) {
    Open(dialog, StartDialogOptions().massClearFinish);
    // The same two flags are given again when the boxes are rebuilt below, with the filter added.
    InitClassCheckboxes(dialog, kMassColumns, kMassBoxes, false, kNoHeader | kNoAuxiliary);
    return 1;
  }
  if (message == WM_CLOSE) {
    Close(dialog, AcceptMass);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const int id = static_cast<int>(LowWord(wParam));
  const int code = static_cast<int>(HighWord(wParam));
  if (TakeTime(dialog, id, code, lParam)) return 1;
  switch (id) {
    case kIndividualBox:
    case kTeamsBox:
      CreateClassCheckboxes(dialog, kClassBoxBase, -2, kMassColumns, kMassBoxes, false);
      // Bit 1 stands for the individual box and bit 2 for the teams box: both ticked give 3,
      // neither gives 0. The value is stored before the boxes are made again because the filter is
      // worked out from it.
      ClassSelection().filterBoxes = static_cast<uint8_t>((Checked(dialog, kIndividualBox) ? 1 : 0) | (Checked(dialog, kTeamsBox) ? 2 : 0));
      CreateClassCheckboxes(dialog, kClassBoxBase, kNoHeader | kNoAuxiliary | FilterOfBoxes(ClassSelection().filterBoxes),
                            kMassColumns, kMassBoxes, false);
      break;
    // The condition holds for any class, so no box is passed over.
    case kTickAll: TickClassBoxes(dialog, [](int) { return true; }); break;
    case kFetch: FetchMass(dialog); break;
    case kAccept: AcceptMass(dialog); break;
    case kStartList: PrintTickedStartLists(dialog); break;
    case kDone:
    case IDCANCEL: Close(dialog, AcceptMass); break;
    default: return 0;
  }
  return 1;
}

// Close ends the dialog with 0 whether or not a start was given, so the result doesn't tell the
// two apart.
LParam OpenSprintStartDialog(Hwnd owner) { return DialogBox(owner, SprintStartTemplate(), SprintStartProc); }
LParam OpenMassStartDialog(Hwnd owner) { return DialogBox(owner, MassStartTemplate(), MassStartProc); }

}  // namespace tikora
