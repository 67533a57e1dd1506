// LAHTO_LISTAT: the start lists by class, by teams, by lane, by start time and by bib,
// and the start-list settings.
#include <algorithm>
#include <climits>
#include <memory>
#include <string>

#include "core/event_data.h"
#include "core/time_value.h"
#include "services/class_selection.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"
#include "results/list_dialog_support.h"
#include "results/list_dialogs.h"
#include "results/list_headings.h"
#include "results/list_settings.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/relay_lists.h"
#include "results/settings/row_layout_dialog.h"
#include "results/start_lists.h"

namespace tikora {

using namespace platform;

namespace {

// Lives as long as the dialog: Init allocates it and hangs it on the window's user data, and Close
// or WM_DESTROY frees it. It keeps the chosen classes between the choice and the print buttons.
struct StartListsState {
  ListClassChoice choice;
};

// Null before WM_INITDIALOG and again after Close; the dialog procedure tests for this before it
// handles a command.
StartListsState* StateOf(Hwnd dialog) { return reinterpret_cast<StartListsState*>(GetUserData(dialog)); }


// Needs the seven radio buttons of a column to have consecutive ids from firstId. The result, 0 to
// 6, fits the four bits it gets in the print options; 6 is also the answer when none is checked.
int CheckedColumn(Hwnd dialog, int firstId) {
  for (int code = 0; code < 7; ++code)
    if (BoxChecked(dialog, firstId + code)) return code;
  return 6;
}

// Lowest and highest bib of a class's competitors; 0 and 0 without any.
void BibRange(int cls, int* lowest, int* highest) {
  *lowest = INT_MAX;
  *highest = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (c.classIndex != cls) continue;
    *lowest = std::min<int>(*lowest, c.bib);
    *highest = std::max<int>(*highest, c.bib);
  }
  // Keeps the INT_MAX used as the starting value from reaching the dialog when no bib was found.
  if (*highest == 0) *lowest = 0;
}

// The values are only a proposal: PrintTimeRange and PrintBibRange read the fields again when
// printing, with whatever the user has typed there.
void ShowRange(Hwnd dialog, int lowestBib, int highestBib, int32_t firstStart, int32_t lastStart, int interval) {
  SetDlgItemInt(dialog, kStartFirstBib, lowestBib);
  SetDlgItemInt(dialog, kStartLastBib, highestBib);
  SetDlgItemText(dialog, kStartFirstTime, SecondsField(firstStart));
  SetDlgItemText(dialog, kStartLastTime, SecondsField(lastStart));
  SetDlgItemInt(dialog, kStartSlotInterval, interval);
}

// The bib and time ranges are stretched over all the given classes: bibs 101 to 140 and 201 to 230
// are shown as 101 to 230. The slot interval cannot be merged in this way and is taken from the
// last class.
void ShowClassRange(Hwnd dialog, const std::vector<int>& classes) {
  int lowest = INT_MAX, highest = 0;
  int32_t first = INT32_MAX, last = 0;
  for (int cls : classes) {
    int low, high;
    BibRange(cls, &low, &high);
    // A class without competitors is left out here, since its 0 would pull the lowest bib down to
    // 0.
    if (high > 0) lowest = std::min(lowest, low), highest = std::max(highest, high);
    first = std::min(first, ClassAt(cls).firstStart);
    last = std::max(last, ClassAt(cls).latestStart);
  }
  // Must come before the call of back() below, which is not allowed on an empty vector.
  if (classes.empty()) return;
  if (highest == 0) lowest = 0;
  ShowRange(dialog, lowest, highest, first, last, ClassAt(classes.back()).interval);
}

// Unpacks what ReadStartListOptions packs. Bits 4 to 7 hold the model, 8 to 11 the choice for
// column 1 and 12 to 15 that for column 2, so 0x2310 shows the own model with choices 3 and 2. A
// change in the layout of the bits has to be made in both functions and in SaveStartSettings.
void ShowStartOptions(Hwnd dialog) {
  const uint32_t options = PrintState().printOptions;
  SetBoxChecked(dialog, kStartNoTimestampBox, ListSettings().listOptions & kListNoStartListDate);
  SetBoxChecked(dialog, kStartWindowsCharsetBox, options & 1);
  SetBoxChecked(dialog, kStartLeaveOutBox, options & kPrintLeaveOutNonStarters);
  SetBoxChecked(dialog, kStartDrawGroupGapBox, options & kPrintDrawGroupGaps);
  SetBoxChecked(dialog, kStartPageChangeBox, options & kPrintPageChangeBetweenClasses);
  CheckRadioButton(dialog, kStartStandardModel, kStartOwnModel,
                   ((options >> 4) & 0xF) ? kStartOwnModel : kStartStandardModel);
  // Four bits can hold up to 15, but there are seven buttons; larger values select the last one,
  // so that no id outside the group is checked.
  CheckRadioButton(dialog, kStartColumn1First, kStartColumn1First + 6,
                   kStartColumn1First + std::min<int>((options >> 8) & 0xF, 6));
  CheckRadioButton(dialog, kStartColumn2First, kStartColumn2First + 6,
                   kStartColumn2First + std::min<int>((options >> 12) & 0xF, 6));
}

void Init(Hwnd dialog, LParam lParam) {
  // Comes first so that the state is in place for any command the dialog handles later.
  SetUserData(dialog, reinterpret_cast<LParam>(new StartListsState));
  SetBoxChecked(dialog, kStartOwnClubBox, ListSettings().ownClubRows);
  // The button also serves as the mark of unsaved changes: it is enabled when a setting is
  // clicked, and Close asks about saving only while it is enabled.
  EnableDlgItem(dialog, kStartSaveSettings, false);
  SetDlgItemInt(dialog, kStartLaneCount, ListSettings().startLanes);
  // The class comes from the caller when lParam is a valid class number, otherwise from the last
  // selection. If that is out of range too, class 1 is used, or 0 when the event has no classes,
  // and the range fields are then left alone.
  int cls = lParam >= 1 && lParam <= Event().ClassCount() ? static_cast<int>(lParam) : ClassSelection().lastClass;
  if (cls < 1 || cls > Event().ClassCount()) cls = Event().ClassCount() >= 1 ? 1 : 0;
  if (cls > 0) {
    const ClassRecord& c = ClassAt(cls);
    // A class without a start place of its own gets the sign for any place. The second element
    // ends the string.
    const char place[2] = {c.startPlace > ' ' ? c.startPlace : kAnyStartPlace, 0};
    SetDlgItemText(dialog, kStartPlaceEdit, place);
    ShowClassRange(dialog, {cls});
  }
  SetBoxChecked(dialog, kStartSideBySide, false);
  SetBoxChecked(dialog, kStartWithEmptySlots, true);
  ShowStartOptions(dialog);
}

// Only the first character that is not a blank counts, and an empty field means any start place.
char StartPlace(Hwnd dialog) {
  const std::string text = GetDlgItemText(dialog, kStartPlaceEdit);
  const size_t at = text.find_first_not_of(' ');
  return at == std::string::npos ? kAnyStartPlace : text[at];
}

void SaveStartSettings(Hwnd dialog) {
  // Takes the controls into the print options first, so that the numbers written below are those
  // now on the screen.
  ReadStartListOptions(dialog);
  const uint32_t options = PrintState().printOptions;
  auto number = [](uint32_t v) { return std::to_string(v); };
  ListSettingsWriter out(dialog);
  out.Write("Tulostus", "L\xe4ht\xf6listamalli", number((options >> 4) & 0xF));
  out.Write("Tulostus", "L\xe4ht\xf6listasarake1", number((options >> 8) & 0xF));
  out.Write("Tulostus", "L\xe4ht\xf6listasarake2", number((options >> 12) & 0xF));
  out.Write("Tulostus", "Arvontaryhm\xe4t", CheckText(dialog, kStartDrawGroupGapBox));
  out.Write("Tulostus", "Windows", CheckText(dialog, kStartWindowsCharsetBox));
  out.Write("Tulostus", "Sivunvaihto", CheckText(dialog, kStartPageChangeBox));
  out.Write("Tulostus", "Poisj\xe4\xe4neet", CheckText(dialog, kStartLeaveOutBox));
  // If the writing did not succeed, the button stays enabled and the changes still count as
  // unsaved.
  if (out.Done()) EnableDlgItem(dialog, kStartSaveSettings, false);
}

// The options of the controls, then the dialog's own-club choice for the member rows.
void TakeOptions(Hwnd dialog) {
  ReadStartListOptions(dialog);
  SetOwnClubRows(GetOwner(dialog), BoxChecked(dialog, kStartOwnClubBox));
}

// `kind` selects the row layout and is passed on as it is: 1 from the ordinary print button, 20
// from the own-model button. Each class is collected, printed and checked by itself, and the rows
// are added up for the status line.
void PrintPersonal(Hwnd dialog, int kind) {
  TakeOptions(dialog);
  const char place = StartPlace(dialog);
  int rows = 0;
  for (int cls : StateOf(dialog)->choice.Classes()) {
    std::vector<uint16_t> order = NewClassOrder();
    const int count = CollectClassOrder(cls, order, kPlaceNone, kOrderStart);
    // A class with nobody to list is passed over before the page change, so it does not cause an
    // extra page.
    if (count < 1) continue;
    const PrintRunCheck check;
    const int printed = PrintClassStartList(-1, kind, cls, order, place, count);
    // Done after each class that had competitors, the last one included, and before the check is
    // asked for the class's rows.
    if (PrintState().printOptions & kPrintPageChangeBetweenClasses) EndPrintPage(0);
    rows += check.Printed(printed);
  }
  ShowListStatus(dialog, "%d kilpailijan rivit tulostettu", EndListPrintRun(rows));
}

// The kind of class decides the list: classes with legs get the relay list, classes with team
// results the team list, and others are skipped.
void PrintTeams(Hwnd dialog) {
  TakeOptions(dialog);
  int rows = 0;
  bool skipped = false;
  for (int cls : StateOf(dialog)->choice.Classes()) {
    std::vector<uint16_t> order = NewClassOrder();
    CollectClassOrder(cls, order, kPlaceNone, kOrderStart);
    const PrintRunCheck check;
    if (ClassAt(cls).legs > 0)
      rows += check.Printed(PrintRelayList(-1, cls, order));
    else if (IsTeamResultClass(cls))
      rows += check.Printed(PrintTeamList(-1, cls, order));
    else
      skipped = true;
  }
  // The run is ended first, because the message below depends on the row count that this returns.
  rows = EndListPrintRun(rows);
  // Skipped classes are mentioned only when nothing was printed; in a mixed choice the row count
  // is shown instead.
  if (skipped && rows == 0)
    SetDlgItemText(dialog, kListStatus, "Ei joukkuekilpailu, ohitettu");
  else
    ShowListStatus(dialog, "%d kilpailijan rivit tulostettu", rows);
}

void PrintLanes(Hwnd dialog) {
  TakeOptions(dialog);
  // The number is held to 1 to 16 and written back to the field, so the user sees what was used: 0
  // becomes 1 and 40 becomes 16.
  ListSettings().startLanes = std::clamp(GetDlgItemInt(dialog, kStartLaneCount), 1, 16);
  SetDlgItemInt(dialog, kStartLaneCount, ListSettings().startLanes);
  const bool sideBySide = BoxChecked(dialog, kStartSideBySide);
  int rows = 0;
  for (int cls : StateOf(dialog)->choice.Classes()) {
    std::vector<uint16_t> order = NewClassOrder();
    if (CollectClassOrder(cls, order, kPlaceNone, kOrderStart) < 1) continue;
    const PrintRunCheck check;
    rows += check.Printed(sideBySide ? PrintStartQueues(-1, cls, order) : PrintStartQualificationGroups(-1, cls, order));
  }
  ShowListStatus(dialog, "%d kilpailijan rivit tulostettu", EndListPrintRun(rows));
}

// The chosen classes play no part in the printing here; they only filled in the proposed range.
// What limits the list is the two times and the start place.
void PrintTimeRange(Hwnd dialog) {
  TakeOptions(dialog);
  // The fields are in seconds and the list functions take hundredths, so 60 seconds become 6000.
  const TimeValue from = ParseSignedSeconds(GetDlgItemText(dialog, kStartFirstTime)) * 100;
  const TimeValue to = ParseSignedSeconds(GetDlgItemText(dialog, kStartLastTime)) * 100;
  const PrintRunCheck check;
  int rows;
  if (BoxChecked(dialog, kStartWithEmptySlots)) {
    int interval = GetDlgItemInt(dialog, kStartSlotInterval);
    // An empty or zero interval would give slots without length, so anything below 1 is replaced
    // by 30.
    rows = PrintStartListBySlots(from, to, interval < 1 ? 30 : interval, StartPlace(dialog));
  } else {
    rows = PrintStartListByTime(from, to, StartPlace(dialog));
  }
  ShowListStatus(dialog, "%d kilpailijan rivit tulostettu", EndListPrintRun(check.Printed(rows)));
}

// As with the time range, the bibs and the start place select the rows, not the chosen classes.
void PrintBibRange(Hwnd dialog) {
  TakeOptions(dialog);
  const PrintRunCheck check;
  const int rows = PrintStartListByBib(GetDlgItemInt(dialog, kStartFirstBib), GetDlgItemInt(dialog, kStartLastBib),
                                       StartPlace(dialog));
  ShowListStatus(dialog, "%d kilpailijan rivit tulostettu", EndListPrintRun(check.Printed(rows)));
}

void ChooseClasses(Hwnd dialog, bool ordered) {
  StartListsState* state = StateOf(dialog);
  const int chosen = state->choice.Choose(dialog, ordered);
  // When nothing was chosen, the range fields keep their earlier values.
  if (chosen > 0) ShowClassRange(dialog, state->choice.Classes());
  ShowListStatus(dialog, "valittuna %d sarjaa, ei viel\xe4 tulostettuna.", chosen);
}

// Tells which clicks make the settings unsaved. The first test takes in all ids from
// kStartNoTimestampBox to kStartPageChangeBox, so a control given an id between them counts as a
// setting as well.
bool IsSettingControl(int id) {
  return (id >= kStartNoTimestampBox && id <= kStartPageChangeBox) || id == kStartStandardModel ||
         id == kStartOwnModel || (id >= kStartColumn1First && id < kStartColumn1First + 7) ||
         (id >= kStartColumn2First && id < kStartColumn2First + 7);
}

void Close(Hwnd dialog) {
  // The question has to be asked while the dialog's controls still exist, since saving reads them.
  if (IsWindowEnabled(GetDlgItem(dialog, kStartSaveSettings)) &&
      MessageBox(dialog, "Talletanko rivimuutokset", "Varmistus", MB_YESNO) == IDYES)
    SaveStartSettings(dialog);
  delete StateOf(dialog);
  // WM_DESTROY follows when the dialog ends and deletes the state again; with the pointer cleared,
  // that second delete does nothing.
  SetUserData(dialog, 0);
  EndListPrintJob();
  EndDialog(dialog, 0);
}

}  // namespace

void ReadStartListOptions(Hwnd dialog) {
  uint16_t& list = ListSettings().listOptions;
  // Changes one bit and keeps the others, which belong to other list settings.
  list = static_cast<uint16_t>(BoxChecked(dialog, kStartNoTimestampBox) ? list | kListNoStartListDate
                                                                     : list & ~kListNoStartListDate);
  // The lower 16 bits are built anew from the controls, while the upper 16 are kept as they were.
  // The own model with column choices 3 and 2 and no boxes checked gives 0x2310 in the lower part.
  uint32_t options = PrintState().printOptions & ~0xFFFFu;
  if (BoxChecked(dialog, kStartWindowsCharsetBox)) options |= 1;
  if (BoxChecked(dialog, kStartPageChangeBox)) options |= kPrintPageChangeBetweenClasses;
  if (BoxChecked(dialog, kStartLeaveOutBox)) options |= kPrintLeaveOutNonStarters;
  if (BoxChecked(dialog, kStartDrawGroupGapBox)) options |= kPrintDrawGroupGaps;
  // The radio buttons only tell the own model from the standard one, so any other model number
  // read from the settings becomes 1 here.
  if (BoxChecked(dialog, kStartOwnModel)) options |= 1u << 4;
  options |= static_cast<uint32_t>(CheckedColumn(dialog, kStartColumn1First)) << 8;
  options |= static_cast<uint32_t>(CheckedColumn(dialog, kStartColumn2First)) << 12;
  PrintState().printOptions = options;
}

// Returns 1 for the messages it has handled and 0 for those left to the default handling.
LResult StartListsDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  // A dialog torn down without "Paluu" (the program closing under it) still frees its state.
  if (message == WM_DESTROY) {
    delete StateOf(dialog);
    SetUserData(dialog, 0);
    return 0;
  }
  if (message == WM_INITDIALOG) {
    Init(dialog, lParam);
    return 1;
  }
  // Controls can send commands while the dialog is being set up or taken down, when there is no
  // state to work with.
  if (message != WM_COMMAND || !StateOf(dialog)) return 0;
  const int id = static_cast<int>(LowWord(wParam));
  // Stands before the switch because kStartOwnModel is both a setting and a print command, and its
  // case returns.
  if (IsSettingControl(id) && HighWord(wParam) == BN_CLICKED) EnableDlgItem(dialog, kStartSaveSettings, true);
  switch (id) {
    case kStartSaveSettings: SaveStartSettings(dialog); return 1;
    case kStartChooseBoxes: ChooseClasses(dialog, false); return 1;
    case kStartChooseOrder: ChooseClasses(dialog, true); return 1;
    case kStartPrintPersonal: PrintPersonal(dialog, 1); return 1;
    case kStartOwnModel:
      // Choosing the own model prints at once. The other notifications of the button must not
      // start a print run, hence the test for a click.
      if (HighWord(wParam) == BN_CLICKED) PrintPersonal(dialog, 20);
      return 1;
    case kStartPrintTeams: PrintTeams(dialog); return 1;
    case kStartPrintLanes: PrintLanes(dialog); return 1;
    case kStartPrintTimeRange: PrintTimeRange(dialog); return 1;
    case kStartPrintBibRange: PrintBibRange(dialog); return 1;
    // The interval matters only for lists with empty slots, so its field and label are shown only
    // while the box is checked.
    case kStartWithEmptySlots: {
      const bool shown = BoxChecked(dialog, kStartWithEmptySlots);
      ShowDlgItem(dialog, kStartSlotInterval, shown);
      ShowDlgItem(dialog, kStartSlotLabel, shown);
      return 1;
    }
    case kStartEditOwnModel:
      ShowRowParamsDialog(dialog);
      return 1;
    case kStartSchedule: {
      // Said printed only when every line reached the output; else why not.
      const PrintRunCheck check;
      PrintScheduleList();
      // The job is ended before the check is asked, so that a failure on closing the output is not
      // missed.
      EndListPrintJob();
      const std::string failure = check.Failure();
      SetDlgItemText(dialog, kListStatus,
                     failure.empty() ? std::string("Aikataulu tulostettu") : "Aikataulua ei tulostettu: " + failure);
      return 1;
    }
    // Windows sends this id also for the Esc key and the close box, so those ways out ask about
    // unsaved settings as well.
    case IDCANCEL: Close(dialog); return 1;
    default: return 0;
  }
}

}  // namespace tikora
