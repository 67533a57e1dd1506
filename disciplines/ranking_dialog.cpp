/*
 * Runs the normal ranking dialog: ticks a group of classes, works out its comparison value and
 * reference time, and shows them for raising or acceptance. RankKind binds the control ids and
 * callbacks to the shared RunRankingDialog, which calls back into Init, Command, Raised and
 * GroupHeading. The class ticks drive the flow: FromGroup sets them from the group combo,
 * FromTicked collects the members behind them, and Compute fills the fields from those members.
 * Members and figures pass through RankingDialogData and RankingState, so a collection has to come
 * before Compute. The opener picks this dialog or mass ranking by the mode that ToggleRankingMode
 * flips.
 */
#include "disciplines/ranking_dialog.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "core/work_folder.h"
#include "disciplines/mass_ranking.h"
#include "disciplines/ranking_dialog_support.h"
#include "disciplines/ranking_points.h"
#include "services/class_selection.h"
#include "services/file_dialog.h"
#include "services/status_bar.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "results/list_kinds.h"
#include "results/list_line.h"
#include "results/placings.h"
#include "results/print_layer.h"

namespace tikora {

using namespace platform;

namespace {

std::string Ini() { return WorkFilePath("Tikora.ini"); }

RankingDialogState& D() { return RankingDialogData(); }

void CollectMembers(const std::vector<uint8_t>& group) { CollectGroupMembers(group); }

// Read from the box at the time of use, so a change of the tick counts at the next computation or
// acceptance.
bool RequireLicence(Hwnd dialog) { return IsDlgButtonChecked(dialog, kRankDropNoLicence) == BST_CHECKED; }

// Declared ahead because Compute needs the kind, while the kind's table names functions that lead
// back to Compute.
const RankingDialogKind& RankKind();

// Works on the members already in the state, so the caller collects them first. The raise percent
// and the loss limit are taken from their fields as they stand; the reference time goes both into
// the ranking state and into its field, from where the acceptance reads it back.
void Compute(Hwnd dialog) {
  RankingStateData& s = RankingState();
  const std::span<const uint16_t> members(D().members);
  int withResult = 0;
  const int found = CountRankedParticipants(&withResult, members, "Ranki");
  // These branches choose just the status text: 5 with a result but 2 found, for example, gives
  // the "Vain" line, as both counts must reach 3.
  if (found < 0)
    SetDlgItemText(dialog, kRankStatus, "Vertailupistetiedosto puuttuu! Lopeta laskenta.");
  else if (found >= 3 && withResult >= 3)
    SetDlgItemText(dialog, kRankStatus, Format("Urheilijoita %d kpl, joista alkupisteit\xe4 %d:lla.", withResult, found));
  else
    SetDlgItemText(dialog, kRankStatus, Format("Vain %d:lla rankipisteit\xe4, suorituksiakin vain %d kpl", found, withResult));
  int used = 0;
  const double comparison =
      ComputeComparisonPoints(GetDlgItem(dialog, kRankList), members, &withResult, &used, false);
  SetDlgItemText(dialog, kRankBaseValue, Format("%7.3f", comparison));
  SetDlgItemInt(dialog, kRankCount, withResult);
  const bool licence = RequireLicence(dialog);
  // The winner's time comes from the same function with a count of 1 and a fixed limit of 50.0, so
  // the loss limit typed does not move it.
  const TimeValue winner = ComputeReferenceTime(0, members, 1, 50.0, licence, false);
  const int n = ProfileGetInt("Ranki", "Ajat", 5, Ini());
  // Must be stored before ShowRaisedValue, which divides the state's reference time by the
  // winner's time.
  s.referenceTime = ComputeReferenceTime(0, members, n, DialogNumber(dialog, kRankLossLimit), licence, false);
  SetDlgItemText(dialog, kRankReferenceTime, RankingTimeText(s.referenceTime));
  // The percent field is read as a number despite its sign: a comparison value of 80 with "5.0 %"
  // shows 84.
  ShowRaisedValue(RankKind(), dialog, comparison * (1 + DialogNumber(dialog, kRankRaisePercent) / 100.0), winner);
  // The same figures once more, now with the list box handed in; the time is already stored, so
  // the result is dropped.
  ComputeReferenceTime(GetDlgItem(dialog, kRankList), members, n, DialogNumber(dialog, kRankLossLimit), licence, false);
}

// Ranked classes stay out even when their boxes are still ticked, because marking a class disables
// its box without clearing it.
void FromTicked(Hwnd dialog) {
  CollectMembers(TickedClassGroup(dialog, true));
  Compute(dialog);
}

// Turns the class codes of the chosen combo row into ticks. The first listed class that is known
// and not yet ranked becomes the current class and, unless classes are kept separate, decides the
// whole group.
void FromGroup(Hwnd dialog) {
  const Hwnd combo = GetDlgItem(dialog, kRankGroupCombo);
  const int at = ComboGetCurSel(combo);
  const std::string text = at >= 0 ? ComboGetItemText(combo, at) : std::string();
  // Cleared first, so ticks made by hand or left from the previous group do not mix into this one.
  for (int cls = 1; cls <= Event().ClassCount(); ++cls) CheckDlgButton(dialog, kClassBoxBase + cls, BST_UNCHECKED);
  D().currentClass = 0;
  size_t from = 0;
  // Takes at most 20 codes parted by semicolons. "H21;D21;" yields H21, D21 and an empty code
  // after the last semicolon, which is skipped below; then `from` is 9, past the size of 8, and
  // the loop ends.
  for (int k = 0; k < 20 && from <= text.size(); ++k) {
    size_t end = text.find(';', from);
    if (end == std::string::npos) end = text.size();
    const std::string code = text.substr(from, end - from);
    from = end + 1;
    const int cls = code.empty() ? -1 : FindClassByCode(code);
    // With "H21;H20" and H21 already ranked, H20 becomes the current class.
    if (cls < 1 || ClassBit(D().ranked, cls)) continue;
    CheckDlgButton(dialog, kClassBoxBase + cls, BST_CHECKED);
    if (D().currentClass == 0) D().currentClass = cls;
  }
  SetDlgItemText(dialog, kRankCurrentClass, D().currentClass ? ClassCodeField(D().currentClass) : std::string());
  // Kept separate, the ticks stay as listed. With no class found nothing is ticked, and the
  // computation still runs on the empty group so that the previous group's figures do not linger.
  if (IsDlgButtonChecked(dialog, kRankSeparate) == BST_CHECKED || D().currentClass == 0) {
    FromTicked(dialog);
    return;
  }
  // Replaces the ticks set above: a listed class outside the current class's group loses its tick
  // here.
  TickUnrankedGroupOf(dialog, D().currentClass, true);
  FromTicked(dialog);
}

// After "Korota": the raise as a share of the comparison value, and the group again.
void Raised(Hwnd dialog) {
  // The shared step has already multiplied the raised value, so the total raise is measured
  // against the base. A base of 80 raised by 10 % twice goes 88, then 96.8: the share is 121 and
  // the percent field shows 21.0. A base of zero gives share 0 instead of a division by zero.
  RankingStateData& s = RankingState();
  const double base = DialogNumber(dialog, kRankBaseValue);
  const double share = base > 0 ? s.comparisonValue / base * 100.0 : 0.0;
  SetDlgItemText(dialog, kRankRaiseResult, Format("Uudet pisteet %7.3f %c perus", share, '%') + "pisteist\xe4");
  SetDlgItemText(dialog, kRankRaisePercent, Format("%5.1f %c", share - 100.0, '%'));
  // Has to follow the percent field, from which Compute derives the raised value again. The ticks
  // come from the combo once more, not from boxes ticked by hand.
  FromGroup(dialog);
}

// The group's heading: its size and distance, told when its classes' distances differ.
std::string GroupHeading(Hwnd dialog, const std::vector<uint8_t>& group) {
  // -1 means that no class has been met yet; the first class of the group sets the distance the
  // others are compared with.
  float distance = -1;
  bool differ = false;
  for (int cls = 1; cls <= Event().ClassCount(); ++cls) {
    if (!ClassBit(group, cls)) continue;
    if (distance < 0) distance = ClassAt(cls).distance;
    else if (ClassAt(cls).distance != distance) differ = true;
  }
  if (differ) MessageBox(dialog, "Eiv\xe4t samat", "Sarjojen matkat", MB_OK);
  // The first class's distance is printed even when they differ, and an empty group prints 0.0.
  return Format("Ryhm\xe4   %6d kappaletta, matka %.1f km", GetDlgItemInt(dialog, kRankCount),
                static_cast<double>(std::max(distance, 0.0f)));
}

void Init(Hwnd dialog) {
  SetDlgItemText(dialog, kRankCode, CompetitionCode());
  SetDlgItemText(dialog, kRankRaisePercent, Format("%5.1f %c", 0.0, '%'));
  const Hwnd combo = GetDlgItem(dialog, kRankGroupCombo);
  // Keys "1" to "19" must follow one another: the first value shorter than three characters ends
  // the list, so a gap at "4" hides "5" and later.
  for (int k = 1; k <= 19; ++k) {
    const std::string value = ProfileGetString("Ranki", std::to_string(k), "", Ini());
    if (value.size() < 3) break;
    ComboSetItemData(combo, ComboAddString(combo, value), k);
  }
  ComboSetCurSel(combo, 0);
  SetDlgItemText(dialog, kRankLossLimit, ProfileGetString("Ranki", "tappioraja", "50.0", Ini()));
  ListBoxSetTabStops(GetDlgItem(dialog, kRankList), {40, 115, 145});
  CheckDlgButton(dialog, kRankSeparate, ProfileGetInt("Ranki", "Sarjoittain", 0, Ini()) ? BST_CHECKED : BST_UNCHECKED);
  CheckDlgButton(dialog, kRankDropNoLicence, BST_CHECKED);
  SetDlgItemText(dialog, kRankRaiseResult, "Ei korotettu");
  // Comes last, since the computation reads the raise, the loss limit and the boxes set above.
  FromGroup(dialog);
}

// Gets the ids the shared procedure does not handle itself; false tells it that the message was
// not dealt with.
bool Command(Hwnd dialog, int id, WParam wParam) {
  switch (id) {
    case kRankGroupCombo:
      if (HighWord(wParam) == CBN_SELCHANGE) FromGroup(dialog);
      return true;
    case kRankDropNoLicence:
    case kRankFromGroup: FromGroup(dialog); return true;
    case kRankFromTicked: FromTicked(dialog); return true;
    // Changes the ticks without computing; "Rastituista" then takes them up.
    case kRankNotComputed:
      for (int cls = 1; cls <= Event().ClassCount(); ++cls)
        CheckDlgButton(dialog, kClassBoxBase + cls, ClassBit(D().ranked, cls) ? BST_UNCHECKED : BST_CHECKED);
      return true;
    // Classes outside the ranking ages are marked as ranked without any points being written, so
    // later groups pass them over and "Ei lasketut" no longer ticks them.
    case kRankLeaveOut:
      for (int cls = 1; cls <= Event().ClassCount(); ++cls)
        if (!IsRankingAgeClass(cls)) {
          CheckDlgButton(dialog, kClassBoxBase + cls, BST_CHECKED);
          MarkClassRanked(dialog, cls);
        }
      return true;
    default: return false;
  }
}

// Built at the first call and shared afterwards. The entry after Init is empty, as nothing more
// follows an acceptance here; the raise callback ignores the percent because Raised works the
// share out itself.
const RankingDialogKind& RankKind() {
  static const RankingDialogKind kind{
      kRankBaseValue, kRankRaisePercent, kRankRaisedValue, kRankReferenceTime, kRankWinnerPoints, kRankRaise,
      kRankAccept, 3, 66, "Ranki", "Rankipisteet t\xe4st\xe4 kilpailusta",
      /*unrankedOnly=*/true, /*valueRight=*/78, ParseClockText, GroupHeading,
      [](Hwnd dialog, FILE** rnk, std::span<const uint16_t> members) {
        WriteRankingPointRows(dialog, rnk, members, RequireLicence(dialog), false);
      },
      Init, nullptr, [](Hwnd dialog, double) { Raised(dialog); }, Command};
  return kind;
}

}  // namespace

LResult RankiDialogProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  return RunRankingDialog(RankKind(), dialog, message, wParam);
}

LResult OpenRankingDialog(Hwnd window) {
  // The code names the ".rnk" file, so without one neither dialog is opened.
  const std::string code = CompetitionCode();
  if (code.empty()) {
    MessageBox(window, code, "Kilpailun tunnus virheellinen", MB_OK);
    return -1;
  }
  if (RankingState().mode == kMassRanking)
    DialogBox(window, MassRankingTemplate(), MassRankingDlgProc);
  else
    DialogBox(window, RankingTemplate(), RankiDialogProc);
  return 0;
}

void ToggleRankingMode(Hwnd window) {
  // A reference, so the assignments below change the shared state. Without a window there is no
  // menu to alter, but the mode still flips.
  uint16_t& mode = RankingState().mode;
  const Hmenu menu = window ? GetMenu(window) : Hmenu{};
  // Chosen before the flip, so the text names the mode being switched to.
  SetStatusText(mode == kMassRanking ? "Rankilaskenta: normaaliranki" : "Rankilaskenta: massaranki", 0);
  if (mode == kMassRanking) {
    mode = 0;
    if (menu)
      ModifyMenu(menu, kCmdToggleRankingMode, MF_BYCOMMAND | MF_STRING | MF_CHECKED, kCmdToggleRankingMode,
                 "Normaaliranki");
  } else {
    mode = kMassRanking;
    if (menu)
      ModifyMenu(menu, kCmdToggleRankingMode, MF_BYCOMMAND | MF_STRING | MF_UNCHECKED, kCmdToggleRankingMode,
                 "Massaranki");
  }
}

namespace {

DialogTemplate MakeRanking() {
  DialogTemplate t{"RankiDialog", "Ranking, sarjatiedot", 0, 0, 460, 300, {}};
  auto& c = t.controls;
  c.push_back(Label(-1, "Kilpailu", 7, 8, 36, 9));
  c.push_back(Label(kRankCode, "", 46, 8, 50, 9));
  c.push_back(Label(-1, "Sarjaryhm\xe4", 100, 8, 46, 9));
  c.push_back(ComboBox(kRankGroupCombo, 148, 6, 120, 12));
  c.push_back(Button(kRankFromGroup, "&Sarjaryhm\xe4st\xe4", 272, 5, 66, 14));
  c.push_back(Button(kRankFromTicked, "&Rastituista", 342, 5, 60, 14));
  c.push_back(Label(-1, "Sarja", 406, 8, 22, 9));
  c.push_back(Label(kRankCurrentClass, "", 428, 8, 28, 9));
  c.push_back(ListBox(kRankList, 7, 24, 260, 120, LBS_NOTIFY | LBS_USETABSTOPS | WS_VSCROLL | WS_BORDER));
  c.push_back(Label(kRankStatus, "", 7, 148, 260, 9));
  c.push_back(Label(-1, "Vertailuarvo", 7, 162, 60, 9));
  c.push_back(EditBox(kRankBaseValue, 70, 160, 50, 12));
  c.push_back(Label(-1, "Tuloksia", 130, 162, 40, 9));
  c.push_back(EditBox(kRankCount, 172, 160, 30, 12));
  c.push_back(Label(-1, "Vertailuaika", 7, 178, 60, 9));
  c.push_back(EditBox(kRankReferenceTime, 70, 176, 60, 12));
  c.push_back(Label(-1, "Tappioraja %", 140, 178, 50, 9));
  c.push_back(EditBox(kRankLossLimit, 192, 176, 30, 12));
  c.push_back(Label(-1, "Korotus", 7, 194, 60, 9));
  c.push_back(EditBox(kRankRaisePercent, 70, 192, 50, 12));
  c.push_back(Button(kRankRaise, "Korota", 126, 191, 44, 14));
  c.push_back(Label(kRankRaiseResult, "", 174, 194, 93, 9));
  c.push_back(Label(-1, "Korotettu arvo", 7, 210, 60, 9));
  c.push_back(EditBox(kRankRaisedValue, 70, 208, 50, 12));
  c.push_back(Label(-1, "Voittajan pisteet", 126, 210, 64, 9));
  c.push_back(Label(kRankWinnerPoints, "", 192, 210, 50, 9));
  c.push_back(CheckBox(kRankSeparate, "Pid\xe4 sarjat erill\xe4\xe4n", 7, 228, 120, 10));
  c.push_back(CheckBox(kRankDropNoLicence, "Pudota lisenssitt\xf6m\xe4t pois", 130, 228, 137, 10));
  c.push_back(Label(-1, "Sarjat", 276, 24, 60, 9));
  // Classes are numbered from 1 and use kClassBoxBase + cls, so this box with the bare base id
  // belongs to no class.
  c.push_back(CheckBox(kClassBoxBase, "Check1", 276, 35, 44, 10));
  c.push_back(Button(kRankNotComputed, "&Ei lasketut", 7, 246, 80, 14));
  c.push_back(Button(kRankLeaveOut, "&J\xe4t\xe4 ranki-sarjat", 91, 246, 90, 14));
  c.push_back(DefaultButton(kRankAccept, "Hyv\xe4ksy", 300, 278, 74, 14));
  c.push_back(Button(IDCANCEL, "&Lopeta", 378, 278, 74, 14));
  return t;
}

}  // namespace

// Built once and kept for the program's life, so the reference stays valid while a dialog uses it.
const DialogTemplate& RankingTemplate() {
  static const DialogTemplate t = MakeRanking();
  return t;
}

}  // namespace tikora
