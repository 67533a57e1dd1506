// LAAJAT_TULOSTEET: result lists of the chosen classes with the row model, columns and
// detail rows of the dialog; team, leg and relay results; the finish order; the
// defaults of those settings.
#include <algorithm>
#include <cstdio>
#include <string>

#include "core/event_data.h"
#include "core/time_value.h"
#include "core/work_folder.h"
#include "services/time_list.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "results/list_dialog_support.h"
#include "results/list_dialogs.h"
#include "results/list_headings.h"
#include "results/list_kinds.h"
#include "results/list_settings.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/relay_rows.h"
#include "results/result_rows.h"
#include "results/split_values.h"
#include "results/team_results.h"

namespace tikora {

using namespace platform;

namespace {

constexpr int kTwoLineModel = 22;

// Held as the dialog's user data from Init until Close or WM_DESTROY frees it. The printed flag is
// set once a run has been started, even if it counted no rows, and decides whether Close has a
// print job to end.
struct LargeListsState {
  ListClassChoice choice;
  bool printed = false;
};

LargeListsState* StateOf(Hwnd dialog) { return reinterpret_cast<LargeListsState*>(GetUserData(dialog)); }

int ComboData(Hwnd dialog, int id) { return GetComboSelectionData(GetDlgItem(dialog, id)); }
// Gives an empty string when nothing is selected, so -1 is not used as an item index.
std::string ComboText(Hwnd dialog, int id) {
  const Hwnd combo = GetDlgItem(dialog, id);
  const int selected = ComboGetCurSel(combo);
  return selected < 0 ? std::string() : ComboGetItemText(combo, selected);
}

// Changes only the given bit: 0x05 with bit 0x04 off becomes 0x01. The cast is needed because the
// operators work in int.
void SetBit(uint16_t& word, uint16_t bit, bool on) { word = static_cast<uint16_t>(on ? word | bit : word & ~bit); }

// Columns four to six belong to the two-line row model alone. This runs at the start and after
// each change of model, in step with TakeSettings, which stores those columns only for that model.
void EnableTwoLineColumns(Hwnd dialog) {
  const bool twoLines = ComboData(dialog, kLargeRowModel) == kTwoLineModel;
  for (int k = 3; k < 6; ++k) EnableDlgItem(dialog, kLargeColumnFirst + k, twoLines);
}

// The competitor of the time list's selected row, -1 when it has none.
int SelectedCompetitor() {
  const TimeEntry* row = GetTimeEntryAt(SelectedTimeRow());
  // The number is checked against the competitor count because Init uses it to index the
  // competitor records directly.
  if (!row || !(row->flags & kEntryInUse) || row->competitor < 0 || row->competitor >= Event().CompetitorCount())
    return -1;
  return row->competitor;
}

// Fills the controls from the current settings. The leg and the start of the finish range come
// from the competitor selected in the time list; without one they are leg 1 and time 0.
void Init(Hwnd dialog) {
  SetUserData(dialog, reinterpret_cast<LParam>(new LargeListsState));
  const ListSettingsData& s = ListSettings();
  FillRowKindCombo(GetDlgItem(dialog, kLargeRowModel), s.resultRowModel);
  for (int k = 0; k < 6; ++k)
    FillResultFieldCombo(GetDlgItem(dialog, kLargeColumnFirst + k), s.resultColumns[static_cast<size_t>(k)]);
  EnableTwoLineColumns(dialog);
  FillExtraRowCombo(GetDlgItem(dialog, kLargeExtraRow), s.resultDetailKind);
  SetBoxChecked(dialog, kLargeWholeSeconds, s.wholeSeconds);
  const int competitor = SelectedCompetitor();
  SetDlgItemInt(dialog, kLargeLeg, competitor >= 0 ? CompetitorAt(competitor).leg : 1);
  SetDlgItemInt(dialog, kLargePageLength, PrintState().pageLines);
  SetBoxChecked(dialog, kLargePenaltyTimes, SplitOptions().penaltyInSplits != 0);
  SetBoxChecked(dialog, kLargeOnlyResults, s.listOptions & kListOnlyResults);
  SetBoxChecked(dialog, kLargeRelayTeamLine, s.listOptions & kListRelayTeamLine);
  SetBoxChecked(dialog, kLargeRelayMembers, s.listOptions & kListRelayMemberLines);
  SetDlgItemText(dialog, kLargeFromTime, SecondsField(competitor >= 0 ? GetFinishTime(competitor) : 0));
  SetDlgItemText(dialog, kLargeDuration, "10.00 ");
}

// What every print button takes from the dialog first.
void TakeSettings(Hwnd dialog) {
  ListSettingsData& s = ListSettings();
  bool ok = false;
  const int pageLines = GetDlgItemInt(dialog, kLargePageLength, &ok);
  if (ok && pageLines > 0) PrintState().pageLines = static_cast<int16_t>(pageLines);
  SplitOptions().penaltyInSplits = BoxChecked(dialog, kLargePenaltyTimes) ? 1 : 0;
  s.wholeSeconds = BoxChecked(dialog, kLargeWholeSeconds);
  const int model = ComboData(dialog, kLargeRowModel);
  if (model >= 0) s.resultRowModel = s.rowKind = static_cast<uint8_t>(model);
  // Uses the model just stored, not the earlier one. With a one-line model only the first three
  // columns are taken, and the settings for the other three keep their values for the next
  // two-line list.
  const int columns = s.resultRowModel == kTwoLineModel ? 6 : 3;
  for (int k = 0; k < columns; ++k) {
    const int code = ComboData(dialog, kLargeColumnFirst + k);
    if (code >= 0) s.resultColumns[static_cast<size_t>(k)] = static_cast<uint8_t>(code);
  }
  const int extra = ComboData(dialog, kLargeExtraRow);
  if (extra >= 0) s.resultDetailKind = static_cast<uint8_t>(extra);
  SetBit(s.listOptions, kListOnlyResults, BoxChecked(dialog, kLargeOnlyResults));
}

enum class Run { Results, Teams, Leg, Relay, SprintRelay };

// The runs of this dialog go on one sheet until "Uusi arkki" or the close: what is
// printed to a printer reaches it, or its PDF file, only when the dialog closes, and
// the count says so.
void ShowPrinted(Hwnd dialog, const char* format, int rows) {
  ShowListStatus(dialog, format, rows);
  if (rows > 0 && ListPrintPending())
    SetDlgItemText(dialog, kListStatus, GetDlgItemText(dialog, kListStatus) + ", tulostuu kun ikkuna suljetaan");
}

// Offers the relay composition rows when another detail row is chosen.
void OfferRelayRows(Hwnd dialog) {
  if (ListSettings().resultDetailKind == kDetailRelay) return;
  if (MessageBox(dialog, "Haluatko viestikokoonpanon, ei nyt valittuna", "Varmista", MB_YESNO) != IDYES) return;
  ListSettings().resultDetailKind = kDetailRelay;
  FillExtraRowCombo(GetDlgItem(dialog, kLargeExtraRow), kDetailRelay);
}

// One class of a run; the rows printed, none when the print layer lost lines of it.
int PrintOne(Hwnd dialog, Run run, int cls, std::vector<uint16_t>& order, int count, int leg) {
  ListSettingsData& s = ListSettings();
  const PrintRunCheck check;
  switch (run) {
    case Run::Results: {
      const int rows = check.Printed(PrintClassResults(cls, order, count, s.rowKind));
      ShowListStatus(dialog, "Tulostettu %d kilpailijan rivit", rows);
      return rows;
    }
    case Run::Teams: {
      if (!IsTeamResultClass(cls)) {
        SetDlgItemText(dialog, kListStatus, "Ei joukkuekilpailu");
        return 0;
      }
      // The team list shows its members whatever detail row the dialog holds.
      const uint8_t detail = s.resultDetailKind;
      s.resultDetailKind = kDetailTeamMembers;
      const int rows = check.Printed(PrintTeamResults(cls, order));
      s.resultDetailKind = detail;
      ShowListStatus(dialog, "Tulostettu %d joukkueen rivit", rows);
      return rows;
    }
    case Run::Leg: {
      // A class without legs uses the leg of its first listed competitor. The parameter is a copy,
      // so the leg typed in the dialog still applies to the classes that follow.
      if (ClassAt(cls).legs == 0 && count > 0) leg = CompetitorAt(order[0]).leg;
      const int rows = check.Printed(PrintLegResults(cls, order, leg));
      ShowListStatus(dialog, "Tulostettu %d osuustulosta", rows);
      return rows;
    }
    case Run::Relay:
    case Run::SprintRelay: {
      if (ClassAt(cls).legs == 0) {
        SetDlgItemText(dialog, kListStatus, "Ei viestisarja");
        return 0;
      }
      // A negative result is raised to 0, otherwise it would be subtracted from the total of the
      // run.
      const int rows = check.Printed(std::max(PrintRelayClassResults(cls, order, false), 0));
      ShowListStatus(dialog, "Tulostettu %d joukkueen rivit", rows);
      return rows;
    }
  }
  return 0;
}

// The settings are taken first, since the relay question and every printing routine work from
// them. The plain and the sprint relay print through the same code in PrintOne; the sprint relay
// differs by setting the team line and member line bits beforehand.
void PrintRun(Hwnd dialog, Run run) {
  LargeListsState* state = StateOf(dialog);
  TakeSettings(dialog);
  const std::vector<int> classes = state->choice.Classes();
  if (run == Run::Relay || run == Run::SprintRelay) {
    // The question is asked at most once per run, and only if at least one of the classes has
    // legs.
    for (int cls : classes)
      if (ClassAt(cls).legs > 0) {
        OfferRelayRows(dialog);
        break;
      }
  }
  if (run == Run::SprintRelay) {
    SetBit(ListSettings().listOptions, kListRelayTeamLine, BoxChecked(dialog, kLargeRelayTeamLine));
    SetBit(ListSettings().listOptions, kListRelayMemberLines, BoxChecked(dialog, kLargeRelayMembers));
  }
  const int leg = GetDlgItemInt(dialog, kLargeLeg);
  int total = 0;
  for (int cls : classes) {
    std::vector<uint16_t> order = NewClassOrder();
    const int count = CollectResultOrder(cls, order);
    // This check also covers the page end below, which comes after PrintOne has made its own. If
    // PrintOne counts 12 rows and ending the page loses lines, the class adds 0 to the total.
    const PrintRunCheck check;
    const int rows = PrintOne(dialog, run, cls, order, count, leg);
    state->printed = true;
    if (PrintState().printOptions & kPrintPageChangeBetweenClasses) EndPrintPage(0);
    total += check.Printed(rows);
  }
  // Moves the field on to the next leg, so pressing the button again after leg 2 prints leg 3.
  if (run == Run::Leg) SetDlgItemInt(dialog, kLargeLeg, leg + 1);
  ShowPrinted(dialog, "Yhteens\xe4 tulostettuna %d kilpailijaa/joukkuetta", total);
}

// Both fields are scaled by 100 before use, and the second is a length, not an end time: parsed
// values of 36000 and 600 give a range from 3600000 to 3660000. The chosen classes play no part
// here.
void PrintFinishOrder(Hwnd dialog) {
  const TimeValue from = ParseSignedSeconds(GetDlgItemText(dialog, kLargeFromTime)) * 100;
  const TimeValue duration = ParseSignedSeconds(GetDlgItemText(dialog, kLargeDuration)) * 100;
  const PrintRunCheck check;
  const int rows = check.Printed(PrintFinishOrderRange(-1, from, from + duration));
  StateOf(dialog)->printed = true;
  ShowPrinted(dialog, "Tulostettu %d rivi\xe4", rows);
}

// Stores the dialog's values in the running settings as well as in the file. All six column texts
// are written whatever the row model, while the detail row is saved as its number. The status line
// reports success only when every write succeeded.
void SaveDefaults(Hwnd dialog) {
  TakeSettings(dialog);
  const ListSettingsData& s = ListSettings();
  ListSettingsWriter out(dialog);
  out.Write("Maali", "SMtulostus", CheckText(dialog, kLargeWholeSeconds));
  out.Write("Tulostus", "Rivimalli", ComboText(dialog, kLargeRowModel));
  for (int k = 0; k < 6; ++k) {
    char key[16];
    std::snprintf(key, sizeof key, "Sarake_%d", k + 1);
    out.Write("Tulostus", key, ComboText(dialog, kLargeColumnFirst + k));
  }
  out.Write("Tulostus", "vaintulos", CheckText(dialog, kLargeOnlyResults));
  out.Write("Tulostus", "HISTORIA", std::to_string(s.resultDetailKind));
  if (out.Done()) SetDlgItemText(dialog, kListStatus, WorkFilePath("Tikora.ini") + " p\xe4ivitetty");
}

// The two relay boxes are saved at every close, even when the defaults were not. The print job is
// ended before the state is freed, because the printed flag is read from it.
void Close(Hwnd dialog) {
  ListSettingsWriter out(dialog);
  out.Write("Tulostus", "SPVIESTIJOUKKUE", CheckText(dialog, kLargeRelayTeamLine));
  out.Write("Tulostus", "SPVIESTIVIEJ\xc4", CheckText(dialog, kLargeRelayMembers));
  out.Done();
  if (StateOf(dialog)->printed) EndListPrintJob();
  delete StateOf(dialog);
  // Cleared so that the WM_DESTROY that follows finds a null pointer and deletes nothing a second
  // time.
  SetUserData(dialog, 0);
  EndDialog(dialog, 0);
}

void ChooseClasses(Hwnd dialog, bool ordered) {
  ShowListStatus(dialog, "valittuna %d sarjaa, ei viel\xe4 tulostettu", StateOf(dialog)->choice.Choose(dialog, ordered));
}

}  // namespace

// Commands that arrive before Init has stored the state, or after Close has cleared it, are
// ignored, so the handlers can use the state without testing it.
LResult LargeListsDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  // A dialog torn down without "Paluu" (the program closing under it) still frees its state.
  if (message == WM_DESTROY) {
    delete StateOf(dialog);
    SetUserData(dialog, 0);
    return 0;
  }
  if (message == WM_INITDIALOG) {
    Init(dialog);
    return 1;
  }
  if (message != WM_COMMAND || !StateOf(dialog)) return 0;
  switch (LowWord(wParam)) {
    case kLargeRowModel:
      // The combo also sends other notifications, such as for focus or dropping down; only a
      // changed selection affects the columns.
      if (HighWord(wParam) == CBN_SELCHANGE) EnableTwoLineColumns(dialog);
      return 1;
    case kLargeChooseBoxes: ChooseClasses(dialog, false); return 1;
    case kLargeChooseOrder: ChooseClasses(dialog, true); return 1;
    case kLargePrint: PrintRun(dialog, Run::Results); return 1;
    case kLargePrintTeams: PrintRun(dialog, Run::Teams); return 1;
    case kLargePrintLeg: PrintRun(dialog, Run::Leg); return 1;
    case kLargePrintRelay: PrintRun(dialog, Run::Relay); return 1;
    case kLargePrintSprintRelay: PrintRun(dialog, Run::SprintRelay); return 1;
    case kLargePrintFinishOrder: PrintFinishOrder(dialog); return 1;
    // Ends the page but not the job, so the next run starts on a new sheet of the same document.
    case kLargeNewSheet:
      EndPrintPage(0);
      SetDlgItemText(dialog, kListStatus, "Uusi tulosliuska aloitettu");
      return 1;
    case kLargeSaveDefaults: SaveDefaults(dialog); return 1;
    case IDCANCEL: Close(dialog); return 1;
    default: return 0;
  }
}

}  // namespace tikora
