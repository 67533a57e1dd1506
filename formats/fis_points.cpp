/*
 * Runs the dialog that works out a penalty from the points of the best-placed finishers and from
 * it the race points of the ticked classes. Define gathers the order, lists the candidates and
 * fills the penalty and best time fields. Calculate runs Define again, settles which penalty to
 * use, and lists the new points with each competitor's index as item data. Nothing reaches the
 * competitors until Approve reads those lines back. The enabled state of the Approve button is the
 * only record that a calculation is waiting, so code that enables or disables it changes what
 * Define and Close allow. The collected order is kept in State() between the steps.
 */
#include "formats/fis_points.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/competition_merge.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "formats/form_dialog.h"
#include "services/bit_sets.h"
#include "services/class_selection.h"
#include "services/settings.h"
#include "services/app_state.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/message_box.h"
#include "results/comments.h"
#include "results/placings.h"

namespace tikora {

using namespace platform;

namespace {

constexpr int kMaxCandidates = 20;
constexpr int kClassFilter = kNoHeader | kNoRelay | kNoTeamResult | kNoAuxiliary;
constexpr const char* kNotApproved = "Calculation is not yet approved or rejected";

// A total time of zero or less counts as no result, even when the out-of-results flag is clear.
bool InResults(const Competitor& c) { return !(c.flags & kFlagOutOfResults) && c.totalTime > 0; }

std::string Text(Hwnd dialog, int id) { return GetDlgItemText(dialog, id); }
double Decimal(Hwnd dialog, int id) {
  std::string text = Text(dialog, id);
  return ParseDecimal(text.data());
}
void SetText(Hwnd dialog, int id, const char* format, double value) {
  char text[32];
  snprintf(text, sizeof text, format, value);
  SetDlgItemText(dialog, id, text);
}

// The name is a fixed-width field, so it is copied by its full size and then cut at the trimmed
// length.
std::string TrimmedName(const Competitor& c) {
  std::string name(c.name.data(), c.name.size());
  name.resize(static_cast<size_t>(TrimmedLength(name.data(), static_cast<int>(name.size()))));
  return name;
}

// "%7.2f\t", the placing, the name and the result.
std::string ListLine(double value, const Competitor& c, bool placed) {
  // The value must stay first on the line: Approve reads it back with atof, which stops at the
  // tab. A value of 12.5 for rank 3 starts the line "  12.50", tab, "3.", tab.
  char head[48];
  if (placed) snprintf(head, sizeof head, "%7.2f\t%d.\t", value, c.rank);
  else snprintf(head, sizeof head, "%7.2f\t --\t", value);
  char time[kTimeTextSize];
  FormatTime(time, c.totalTime, Clock().defaultPrecision);
  return head + TrimmedName(c) + "\t" + time;
}

void AddLine(Hwnd list, const std::string& line, LParam data) {
  const int row = ListBoxAddString(list, line);
  ListBoxSetItemData(list, row, data);
}

// Shared by the handlers of the dialog: Define refills the order and Calculate walks the same one.
// It is a single static object, so it outlives the dialog, and Init sets only the file name anew.
struct PointsState {
  std::string infoFile;
  std::vector<uint16_t> order;
};
PointsState& State() {
  static PointsState state;
  return state;
}

void CollectTicked(Hwnd dialog) {
  // Class numbers start at 1, so the bit of the highest number must fit as well: 100 classes give
  // 12 + 2 = 14 bytes, or 112 bits.
  std::vector<uint8_t> bits(static_cast<size_t>(Event().MaxClasses()) / 8 + 2);
  for (int cls = 1; cls <= Event().ClassCount(); ++cls)
    if (ClassBoxTicked(dialog, cls)) SetBit(bits.data(), cls);
  std::vector<uint16_t>& order = State().order;
  // Sized for every competitor and filled with the end mark, then cut to the number collected, so
  // that order.size() is the count of competitors and empty() means none.
  order.assign(static_cast<size_t>(Event().CompetitorCount()) + 2, kEndOfOrder);
  order.resize(static_cast<size_t>(CollectClassSetOrder(bits.data(), order, 17, kOrderPlacing)));
}

// The values match the defaults behind the radio buttons in Command; a value other than 800 or
// 1200 selects mass start. The three ids must stay consecutive, because CheckRadioButton clears
// the whole range between the first and the last.
void SetRaceKind(Hwnd dialog, int fValue) {
  CheckRadioButton(dialog, kFisDistance, kFisMass,
                   fValue == 800 ? kFisDistance : fValue == 1200 ? kFisSprint : kFisMass);
}

void Init(Hwnd dialog) {
  State().infoFile = RaceInfoFile();
  // Without a comments file there is nowhere to keep the values used, so the dialog ends before
  // its fields are filled.
  if (State().infoFile.empty()) {
    MessageBox(dialog, "No race file open", "Please open race file first", MB_OK);
    EndDialog(dialog, 0);
    return;
  }
  ListBoxSetTabStops(GetDlgItem(dialog, kFisList), {30, 50, 150});
  CreateClassCheckboxes(dialog, kClassBoxBase, -1, 8, 0, false);
  CreateClassCheckboxes(dialog, kClassBoxBase, kClassFilter, 8, 56, false);
  CheckDlgButton(dialog, kFisSkipZero, BST_CHECKED);
  CheckDlgButton(dialog, kFisNoPenalty, BST_CHECKED);
  const std::string ini = IniPath();
  const int best = ProfileGetInt("FIS", "Best", 5, ini);
  SetDlgItemInt(dialog, kFisBest, best);
  // Only a message: the number stays in the field, and FindFisPenaltyCandidates caps it at 20
  // itself. Below 1 the search finds no candidates and the sum is 0.
  SetDlgItemText(dialog, kFisStatus, best > kMaxCandidates || best < 1 ? "Max 20 competitor can be included into search" : "");
  SetDlgItemInt(dialog, kFisAverage, ProfileGetInt("FIS", "Average", 3, ini));
  auto decimal = [&](const char* key, const char* def) {
    std::string text = ProfileGetString("FIS", key, def, ini);
    return ParseDecimal(text.data());
  };
  SetText(dialog, kFisDivisor, "%5.2f ", decimal("Divisor", "3.75"));
  SetText(dialog, kFisMaxPenalty, "%6.0f ", decimal("Maximum", "176"));
  SetText(dialog, kFisMinPenalty, "%6.0f ", decimal("Minimum", "15"));
  const int fValue = GetFisFValue("MYL");
  SetDlgItemInt(dialog, kFisFactor, fValue);
  SetRaceKind(dialog, fValue);
  EnableDlgItem(dialog, kFisApprove, false);
  // Calculate stays off until the penalty field changes; Command enables it on that field's
  // EN_CHANGE.
  EnableDlgItem(dialog, kFisCalculate, false);
}

// The penalty of the ticked classes; false when a calculation waits for approval.
bool Define(Hwnd dialog) {
  SetDlgItemText(dialog, kFisStatus, "");
  EnableDlgItem(dialog, kFisListPoints, true);
  EnableDlgItem(dialog, kFisReject, true);
  // Recomputing now would replace the listed points that Approve is to store, so the operator must
  // approve or reject first.
  if (IsWindowEnabled(GetDlgItem(dialog, kFisApprove))) {
    SetDlgItemText(dialog, kFisStatus, kNotApproved);
    return false;
  }
  CollectTicked(dialog);
  const std::vector<uint16_t>& order = State().order;
  SetDlgItemInt(dialog, kFisCompetitors, static_cast<int>(order.size()));
  // Still true, since no calculation is waiting; Calculate checks the competitor count for itself.
  if (order.empty()) return true;
  const double sum = ListFisPenaltyCandidates(dialog, kFisList, order, GetDlgItemInt(dialog, kFisAverage),
                                              GetDlgItemInt(dialog, kFisBest),
                                              IsDlgButtonChecked(dialog, kFisSkipZero) == BST_CHECKED);
  // A sum of 83 with divisor 3.75 gives 22.13. A divisor of zero, or one that reads as zero, gives
  // penalty 0 instead of a division by zero.
  const double divisor = Decimal(dialog, kFisDivisor);
  const double penalty = divisor != 0 ? sum / divisor : 0;
  SetText(dialog, kFisPenalty, "%7.2f", penalty);
  // The limits only warn; the penalty is not clamped to them.
  if (Decimal(dialog, kFisMaxPenalty) < penalty)
    SetDlgItemText(dialog, kFisStatus, "Penalty is bigger than maximum value, please check");
  if (Decimal(dialog, kFisMinPenalty) > penalty)
    SetDlgItemText(dialog, kFisStatus, "Penalty is less than minimum value, please check");
  // The order is by placing, so the first competitor in results supplies the best time. The number
  // passed over before that one is shown as having no result.
  size_t first = 0;
  while (first < order.size() && !InResults(CompetitorAt(order[first]))) ++first;
  SetDlgItemInt(dialog, kFisNoResult, static_cast<int>(first));
  if (first < order.size()) {
    char time[kTimeTextSize];
    FormatTime(time, CompetitorAt(order[first]).totalTime, Clock().defaultPrecision);
    SetDlgItemText(dialog, kFisBestTime, time);
  }
  return true;
}

void Calculate(Hwnd dialog) {
  // Read before Define, which overwrites the field. This is how a penalty typed by the operator
  // survives to be compared with the fresh one.
  std::string earlierText = Text(dialog, kFisPenalty);
  const double earlier = ParseDecimal(earlierText.data());
  if (!Define(dialog) || GetDlgItemInt(dialog, kFisCompetitors) < 1) return;
  // The winner's time is read back from the text Define wrote at the default precision.
  // FisRacePoints truncates each time to the same precision, so the winner compares equal and gets
  // 0 points before the penalty.
  const TimeValue winner = ParseTime(Text(dialog, kFisBestTime), Clock().defaultPrecision);
  std::string penaltyText = Text(dialog, kFisPenalty);
  // The values used are kept for the FIS outputs; a file that cannot take them is told,
  // and the points are still worked out from the dialog's values.
  bool written = WriteCommentFileValue("RACEINFO", "CALCPENALTY", penaltyText);
  double penalty = ParseDecimal(penaltyText.data());
  // Both values normally carry two decimals, so a real difference is at least 0.01 and the margin
  // only absorbs rounding noise. With 12.00 typed and 11.47 computed the operator is asked: Yes
  // uses 11.47, No goes back to 12.00.
  if (std::fabs(penalty - earlier) > 0.001) {
    char question[96];
    snprintf(question, sizeof question, "now %7.2f, before %7.2f, value %7.2f in use", penalty, earlier, penalty);
    if (MessageBox(dialog, question, "Choose penalty", MB_YESNO) == IDNO) {
      penalty = earlier;
      SetText(dialog, kFisPenalty, "%7.2f", penalty);
      // The write stands before the && so that it is attempted even when an earlier one failed;
      // the same holds for the F-value below.
      written = WriteCommentFileValue("RACEINFO", "APPPENALTY", Text(dialog, kFisPenalty)) && written;
    }
  }
  const std::string fText = Text(dialog, kFisFactor);
  written = WriteCommentFileValue("RACEINFO", "FVALUE", fText) && written;
  if (!written) ReportRaceInfoNotWritten(dialog, State().infoFile);
  const double f = Decimal(dialog, kFisFactor);
  // The box says "without penalty", so the sense is turned round here.
  const bool withPenalty = IsDlgButtonChecked(dialog, kFisNoPenalty) != BST_CHECKED;
  const Hwnd list = GetDlgItem(dialog, kFisList);
  ListBoxResetContent(list);
  int finishers = 0;
  // The competitor index goes along as item data, which is how Approve finds whom a line belongs
  // to. Those without a result are listed with 0, and approval stores that 0 for them too.
  for (uint16_t i : State().order) {
    const Competitor& c = CompetitorAt(i);
    if (InResults(c)) {
      ++finishers;
      AddLine(list, ListLine(FisRacePoints(c.totalTime, winner, f, penalty, withPenalty), c, true), i);
    } else {
      AddLine(list, ListLine(0, c, false), i);
    }
  }
  // From here a calculation is waiting: Define refuses and Close stays open until Approve or
  // Reject disables the button.
  EnableDlgItem(dialog, kFisApprove, true);
  EnableDlgItem(dialog, kFisReject, true);
  EnableDlgItem(dialog, kFisListPoints, false);
  char status[96];
  snprintf(status, sizeof status, "%d/(%d) race points calculated, must approve or reject", finishers,
           ListBoxGetCount(list));
  SetDlgItemText(dialog, kFisStatus, status);
}

// Stores what the list shows, so the points kept are rounded to the two decimals of the line.
void Approve(Hwnd dialog) {
  const Hwnd list = GetDlgItem(dialog, kFisList);
  for (int row = 0; row < ListBoxGetCount(list); ++row) {
    const LParam i = ListBoxGetItemData(list, row);
    // Candidate lines carry -2 and are passed over, as is an index beyond the present competitors.
    if (i < 0 || i >= Event().CompetitorCount()) continue;
    CompetitorAt(static_cast<int>(i)).racePoints = static_cast<float>(atof(ListBoxGetText(list, row).c_str()));
  }
  // The next Define enables the listing and Reject buttons again.
  for (int id : {kFisApprove, kFisReject, kFisListPoints}) EnableDlgItem(dialog, id, false);
}

void ListCurrentPoints(Hwnd dialog) {
  const Hwnd list = GetDlgItem(dialog, kFisList);
  ListBoxResetContent(list);
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    // Goes through competitors by index, not by placing. The class test comes first because a
    // class index below 1 has no box to ask about.
    if (c.classIndex >= 1 && ClassBoxTicked(dialog, c.classIndex)) AddLine(list, ListLine(c.racePoints, c, true), i);
  }
}

void Command(Hwnd dialog, int id, int code) {
  switch (id) {
    case kFisDefine: Define(dialog); break;
    case kFisCalculate: Calculate(dialog); break;
    case kFisApprove: Approve(dialog); break;
    // Only the list is dropped; the competitors' points are untouched, since Approve alone writes
    // them.
    case kFisReject:
      ListBoxResetContent(GetDlgItem(dialog, kFisList));
      EnableDlgItem(dialog, kFisApprove, false);
      EnableDlgItem(dialog, kFisReject, false);
      break;
    case kFisListPoints: ListCurrentPoints(dialog); break;
    case kFisPenalty:
      if (code == static_cast<int>(EN_CHANGE)) EnableDlgItem(dialog, kFisCalculate, true);
      break;
    case kFisDistance:
    case kFisSprint:
    case kFisMass: {
      const char* key = id == kFisDistance ? "FVALUE" : id == kFisSprint ? "FVALUESPRINT" : "FVALUEMASS";
      const int def = id == kFisDistance ? 800 : id == kFisSprint ? 1200 : 1400;
      // The settings can override the F-value of each race kind; 800, 1200 and 1400 apply when the
      // key is absent.
      SetDlgItemInt(dialog, kFisFactor, ProfileGetInt("RACEINFO", key, def, IniPath()));
      break;
    }
    case kFisClose:
      if (IsWindowEnabled(GetDlgItem(dialog, kFisApprove))) SetDlgItemText(dialog, kFisStatus, kNotApproved);
      else EndDialog(dialog, 0);
      break;
    // Unlike Close, Cancel ends the dialog even with a calculation waiting, and that calculation
    // is then lost.
    case IDCANCEL: EndDialog(dialog, 0); break;
    default:
      // A class box was clicked while a calculation waits. The beep is only a reminder that the
      // listed points belong to the earlier choice; the tick itself stands.
      if (id > kClassBoxBase && id <= kClassBoxBase + Event().ClassCount() &&
          IsWindowEnabled(GetDlgItem(dialog, kFisApprove)))
        MessageBeep(MB_BEEP_SIMPLE);
      break;
  }
}

DialogTemplate MakeTemplate() {
  DialogTemplate t{"FISPOINTS", "FIS, race penalty and points", 0, 0, 470, 300, {}};
  auto& c = t.controls;
  c.push_back(Label(-1, "Factor", 8, 10, 50, 9));
  c.push_back(EditBox(kFisFactor, 60, 8, 40, 12));
  c.push_back(RadioButton(kFisDistance, "Distance", 108, 9, 45, 10, WS_GROUP));
  c.push_back(RadioButton(kFisSprint, "Sprint", 155, 9, 40, 10));
  c.push_back(RadioButton(kFisMass, "Mass start", 197, 9, 50, 10));
  c.push_back(Label(-1, "Divisor", 8, 26, 50, 9));
  c.push_back(EditBox(kFisDivisor, 60, 24, 40, 12));
  c.push_back(Label(-1, "Max. pen", 108, 26, 35, 9));
  c.push_back(EditBox(kFisMaxPenalty, 145, 24, 35, 12));
  c.push_back(Label(-1, "Min. pen", 186, 26, 35, 9));
  c.push_back(EditBox(kFisMinPenalty, 222, 24, 35, 12));
  c.push_back(Label(-1, "Top N of", 8, 42, 50, 9));
  c.push_back(EditBox(kFisBest, 60, 40, 25, 12));
  c.push_back(EditBox(kFisAverage, 90, 40, 25, 12));
  c.push_back(Label(-1, "the race", 120, 42, 40, 9));
  c.push_back(CheckBox(kFisSkipZero, "Skip Zero points", 8, 58, 110, 10, BS_AUTOCHECKBOX));
  c.push_back(CheckBox(kFisNoPenalty, "Racepoints without penalty", 120, 58, 137, 10, BS_AUTOCHECKBOX));
  c.push_back(Button(kFisDefine, "&Define", 8, 74, 60, 14));
  c.push_back(Label(-1, "Competitors", 8, 94, 50, 9));
  c.push_back(EditBox(kFisCompetitors, 60, 92, 40, 12, ES_READONLY));
  c.push_back(Label(-1, "No result", 108, 94, 40, 9));
  c.push_back(EditBox(kFisNoResult, 150, 92, 40, 12, ES_READONLY));
  c.push_back(Label(-1, "Penalty", 8, 110, 50, 9));
  // Editable, unlike the two counts: a value typed here is the one Calculate sets against its own.
  c.push_back(EditBox(kFisPenalty, 60, 108, 40, 12));
  c.push_back(Label(-1, "Best time", 108, 110, 40, 9));
  c.push_back(EditBox(kFisBestTime, 150, 108, 60, 12));
  c.push_back(Button(kFisCalculate, "Calculate &Points", 8, 126, 80, 14));
  c.push_back(Button(kFisListPoints, "&FIS-points of checked class's", 94, 126, 120, 14));
  c.push_back(Button(kFisApprove, "Approve", 8, 144, 60, 14));
  c.push_back(Button(kFisReject, "&Reject", 74, 144, 60, 14));
  c.push_back(DefaultButton(kFisClose, "&Close", 197, 144, 60, 14));
  c.push_back(Label(kFisStatus, "", 8, 162, 250, 18));
  c.push_back(Label(-1, "Best points, ranks, names and results", 265, 8, 200, 9));
  // LBS_USETABSTOPS is what lines up the tab-separated parts of ListLine at the stops set in Init.
  c.push_back(ListBox(kFisList, 265, 20, 198, 160, LBS_NOTIFY | LBS_USETABSTOPS | WS_VSCROLL | WS_BORDER));
  c.push_back(GroupBox(-1, "Classes to be calculated together", 5, 184, 460, 110));
  // Holds the base id itself. Class boxes are numbered from one above it, so the range test in
  // Command leaves this one out.
  c.push_back(CheckBox(kClassBoxBase, "", 10, 196, 52, 10, BS_AUTOCHECKBOX));
  return t;
}

}  // namespace

// Keeps the candidates sorted by insertion while walking the order. With best 5, average 3, zeros
// skipped and finishers 1 to 5 holding 40, 0, 20, 35 and 28 points, the slots become 20, 28, 35,
// 40 and the sum is 20 + 28 + 35 = 83.
FisPenaltyCandidates FindFisPenaltyCandidates(std::span<const uint16_t> order, int average, int best, bool skipZero) {
  best = std::min(best, kMaxCandidates);
  std::vector<int> slots;
  int finishers = 0;
  for (uint16_t i : order) {
    // Allows an order that still has its end mark as well as one already cut to length.
    if (i == kEndOfOrder) break;
    const Competitor& c = CompetitorAt(i);
    if (!InResults(c)) continue;
    // Counted before the filters below, so a finisher without points still uses up one of the
    // `best` places.
    ++finishers;
    if (skipZero && c.racePoints == 0) continue;
    if (c.rank > best) continue;
    // Before the first slot with strictly higher points; the last one falls out.
    size_t at = 0;
    while (at < slots.size() && CompetitorAt(slots[at]).racePoints <= c.racePoints) ++at;
    // When the slots are full and no points in them are higher, `at` equals `best` and the
    // competitor is left out.
    if (static_cast<int>(at) < best) {
      slots.insert(slots.begin() + static_cast<long>(at), i);
      if (static_cast<int>(slots.size()) > best) slots.pop_back();
    }
    if (finishers >= best) break;
  }
  FisPenaltyCandidates result{slots, 0};
  int summed = 0;
  for (int i : slots) {
    if (summed >= average) break;
    const float points = CompetitorAt(i).racePoints;
    // Zeros kept in the slots do not count towards `average`: 0, 20 and 30 with average 2 sum to
    // 50.
    if (points > 0) {
      result.sum += points;
      ++summed;
    }
  }
  return result;
}

double ListFisPenaltyCandidates(Hwnd dialog, int listId, std::span<const uint16_t> order, int average, int best,
                                bool skipZero) {
  const FisPenaltyCandidates found = FindFisPenaltyCandidates(order, average, best, skipZero);
  const Hwnd list = GetDlgItem(dialog, listId);
  ListBoxResetContent(list);
  // The data -2 is no competitor index, so Approve can never take a candidate line for a result.
  for (int i : found.competitors) AddLine(list, ListLine(CompetitorAt(i).racePoints, CompetitorAt(i), true), -2);
  return found.sum;
}

float FisRacePoints(TimeValue time, TimeValue winner, double fValue, double penalty, bool withPenalty) {
  // Without a winner's time there is no ratio to form, and the division below would be by zero.
  if (winner <= 0) return withPenalty ? static_cast<float>(penalty) : 0.0f;
  const TimeValue t = TruncateTime(time, Clock().defaultPrecision);
  // With F 800, winner 1000 and time 1050 this is trunc(4000.499) / 100 = 40.00; a penalty of
  // 22.13 makes it 62.13. Adding 0.499 rather than 0.5 sends an exact half of a hundredth down.
  double points = std::trunc(100.0 * fValue * (static_cast<double>(t) / winner - 1.0) + 0.499) / 100.0;
  if (withPenalty) points += penalty;
  return static_cast<float>(points);
}

std::string RaceInfoFile() {
  // The comments file follows the main window's title, the competition file's path.
  CommentFileData& f = CommentFile();
  // Looked up once and then kept; it has to be set before the name is worked out from its title.
  if (!f.mainWindow) f.mainWindow = MainWindow();
  FixCommentFileName();
  return f.fileName;
}

void ReportRaceInfoNotWritten(Hwnd owner, std::string_view file) {
  MessageBox(owner, "Tiedostoa " + std::string(file) + " ei voi kirjoittaa", "Tallennus", MB_ICONEXCLAMATION);
}

const DialogTemplate& FisPointsTemplate() {
  // Built on the first call and kept, so the returned reference stays valid.
  static const DialogTemplate t = MakeTemplate();
  return t;
}

int ShowFisPoints(Hwnd owner) {
  return ShowForm(owner, FisPointsTemplate(), {Init, Command, [](Hwnd dialog) { EndDialog(dialog, 0); }});
}

}  // namespace tikora
