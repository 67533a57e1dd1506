// TULOKSET: result slips and start lists of the ticked classes. One template serves
// both; the start lists relabel its buttons and mark by printed start lists.
#include <algorithm>
#include <string>
#include <vector>

#include "core/event_data.h"
#include "core/work_folder.h"
#include "services/class_selection.h"
#include "services/window_placement.h"
#include "platform/ini.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "results/list_dialog_support.h"
#include "results/list_dialogs.h"
#include "results/list_settings.h"
#include "results/placings.h"
#include "results/press_texts.h"
#include "results/print_layer.h"
#include "results/relay_lists.h"
#include "results/settings/dialog_helpers.h"
#include "results/result_rows.h"
#include "results/start_lists.h"

namespace tikora {

using namespace platform;

namespace {

// Init and the refilter both pass this, so the class boxes keep the same grid when the filter
// changes.
constexpr int kGridColumns = 6;

// Init keeps the variant in the dialog's user data, from where Mark reads it back through
// StartListsOf.
enum class Slips : LParam { Results = 1, StartLists = 2 };

bool StartListsOf(Hwnd dialog) { return static_cast<Slips>(GetUserData(dialog)) == Slips::StartLists; }

// The results variant leaves TickClassesBy to its default test of what is printed; the start lists
// hand it their own.
void Mark(Hwnd dialog, ClassTick how) {
  if (StartListsOf(dialog))
    TickClassesBy(dialog, how, StartListPrinted);
  else
    TickClassesBy(dialog, how);
}

// Classes are numbered from 1, and the result is in class order, which is also the printing order.
std::vector<int> TickedClasses(Hwnd dialog) {
  std::vector<int> classes;
  for (int cls = 1; cls <= Event().ClassCount(); ++cls)
    if (ClassBoxTicked(dialog, cls)) classes.push_back(cls);
  return classes;
}

void Init(Hwnd dialog, Slips variant) {
  SetUserData(dialog, static_cast<LParam>(variant));
  if (Hwnd owner = GetOwner(dialog)) CenterWindowOver(dialog, owner);
  InitClassCheckboxes(dialog, kGridColumns, kClassBoxLimit, false, kNoHeader);
  // A stored count below 1 is raised to 1 here. The upper bound comes later, in Copies: a stored
  // 150 is shown as it is but prints 99.
  SetDlgItemInt(dialog, kSlipsCopies,
                std::max(ProfileGetInt("Tulostus", "kopiot", 1, WorkFilePath("Tikora.ini")), 1));
  const uint32_t options = PrintState().printOptions;
  SetBoxChecked(dialog, kSlipsPageChange, options & kPrintPageChangeBetweenClasses);
  if (variant == Slips::StartLists) {
    SetWindowText(dialog, "L\xe4ht\xf6listat");
    SetDlgItemText(dialog, kSlipsChampionship, "&Ryhm\xe4v\xe4li");
    SetDlgItemText(dialog, kSlipsPrint, "&Listaa rastitut");
    SetDlgItemText(dialog, kSlipsPress, "&Kokoonpanot");
    // The same box means group gaps in the start lists and whole seconds in the results, so each
    // variant fills it from its own setting.
    SetBoxChecked(dialog, kSlipsChampionship, options & kPrintDrawGroupGaps);
  } else {
    SetBoxChecked(dialog, kSlipsChampionship, ListSettings().wholeSeconds);
  }
}

// Read at printing time, so whatever was typed is held to 1..99: 0 prints one copy.
int Copies(Hwnd dialog) { return std::clamp(GetDlgItemInt(dialog, kSlipsCopies), 1, 99); }

// Result lists of the ticked classes, each copy in turn.
void PrintResultSlips(Hwnd dialog, int kind) {
  // Stored before the rows are printed, and the shared setting keeps this value after the run.
  ListSettings().wholeSeconds = BoxChecked(dialog, kSlipsChampionship);
  const std::vector<int> classes = TickedClasses(dialog);
  // Holds for this run only: unlike PrintStartSlips, this leaves printOptions as it was.
  const bool pageChange = BoxChecked(dialog, kSlipsPageChange);
  int rows = 0;
  // Copies are the outer loop, so the sets come out collated: classes 1 and 3 in two copies print
  // as 1, 3, 1, 3.
  for (int copy = Copies(dialog); copy > 0; --copy)
    for (int cls : classes) {
      std::vector<uint16_t> order = NewClassOrder();
      const int count = CollectResultOrder(cls, order);
      // Made before the print call and asked after it, once for each class; the total takes what
      // Printed() returns, not the raw count.
      const PrintRunCheck check;
      const int printed = PrintClassResults(cls, order, count, kind);
      if (pageChange) EndPrintPage(0);
      rows += check.Printed(printed);
    }
  // Called once after the last copy, and its return value is the number shown to the user.
  rows = EndListPrintRun(rows);
  ShowListStatus(dialog, "Tulostettu %d kilpailijan rivit", rows);
}

void PrintPressList(Hwnd dialog) {
  std::vector<int16_t> classes;
  for (int cls : TickedClasses(dialog)) classes.push_back(static_cast<int16_t>(cls));
  // The class list is passed as a bare pointer, so -1 marks its end: classes 1 and 4 go as 1, 4,
  // -1.
  classes.push_back(-1);
  const PressListSettings settings = LoadPressListSettings();
  const PrintRunCheck check;
  // A negative result is turned into 0 rows before it is counted. The number of copies plays no
  // part here.
  const int rows = check.Printed(std::max(PrintPressTeamList(classes.data(), settings.width, settings.bestCount,
                                                             settings.timeOptions),
                                          0));
  ShowListStatus(dialog, "Tulostettu %d kilpailijan rivit", EndListPrintRun(rows));
}

// Start lists (kind 1 or 20) or relay compositions (kind 0) of the ticked classes.
void PrintStartSlips(Hwnd dialog, int kind) {
  // A reference to the shared options: the two bits set from the boxes are kept after the run, and
  // the other bits stay untouched. They have to be set before the first list is printed.
  uint32_t& options = PrintState().printOptions;
  options = BoxChecked(dialog, kSlipsChampionship) ? options | kPrintDrawGroupGaps : options & ~kPrintDrawGroupGaps;
  options = BoxChecked(dialog, kSlipsPageChange) ? options | kPrintPageChangeBetweenClasses
                                               : options & ~kPrintPageChangeBetweenClasses;
  const std::vector<int> classes = TickedClasses(dialog);
  int rows = 0;
  for (int copy = Copies(dialog); copy > 0; --copy)
    for (int cls : classes) {
      std::vector<uint16_t> order = NewClassOrder();
      const int count = CollectClassOrder(cls, order, kPlaceNone, kOrderStart);
      // An empty class is skipped before the page change, so it adds no blank page.
      if (count < 1) continue;
      const PrintRunCheck check;
      const int printed = kind == 0 ? PrintRelayList(-1, cls, order)
                                    : PrintClassStartList(-1, kind, cls, order, kAnyStartPlace, count);
      if (options & kPrintPageChangeBetweenClasses) EndPrintPage(0);
      rows += check.Printed(printed);
    }
  rows = EndListPrintRun(rows);
  ShowListStatus(dialog, "%d kilpailijan rivit tulostettu", rows);
}

// The variant comes as a parameter because WM_INITDIALOG arrives before Init has stored it in the
// dialog. Handled messages return 1 and the rest 0.
LResult SlipsProc(Slips variant, Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  if (message == WM_INITDIALOG) {
    Init(dialog, variant);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  const bool startLists = variant == Slips::StartLists;
  switch (LowWord(wParam)) {
    case kSlipsTickAll: Mark(dialog, ClassTick::All); return 1;
    case kSlipsTickComplete: Mark(dialog, ClassTick::Complete); return 1;
    case kSlipsTickUnprinted: Mark(dialog, ClassTick::Unprinted); return 1;
    case kSlipsUntickAll: Mark(dialog, ClassTick::None); return 1;
    case kSlipsUntickIncomplete: Mark(dialog, ClassTick::DropIncomplete); return 1;
    case kSlipsUntickPrinted: Mark(dialog, ClassTick::DropPrinted); return 1;
    case kIndividualBox:
    case kTeamsBox: RefilterClassCheckboxes(dialog, kGridColumns, kClassBoxLimit, false); return 1;
    // In the results a click takes effect at once, without printing; in the start lists the box is
    // read when PrintStartSlips runs.
    case kSlipsChampionship:
      if (!startLists) ListSettings().wholeSeconds = BoxChecked(dialog, kSlipsChampionship);
      return 1;
    // The three print buttons share their ids between the variants. For start lists they differ by
    // kind: 1 here, 20 for kSlipsOwnModel and 0, the relay compositions, for kSlipsPress.
    case kSlipsPrint:
      if (startLists)
        PrintStartSlips(dialog, 1);
      else
        PrintResultSlips(dialog, ListSettings().resultRowModel);
      return 1;
    case kSlipsOwnModel:
      if (startLists)
        PrintStartSlips(dialog, 20);
      else
        PrintResultSlips(dialog, 32);
      return 1;
    case kSlipsPress:
      if (startLists)
        PrintStartSlips(dialog, 0);
      else
        PrintPressList(dialog);
      return 1;
    case kSlipsClose: EndDialog(dialog, 0); return 1;
    default: return 0;
  }
}

}  // namespace

// The two dialog procedures differ just in the variant they pass on, so a change in SlipsProc
// reaches both dialogs.
LResult ResultSlipsPrintDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  return SlipsProc(Slips::Results, dialog, message, wParam, lParam);
}

LResult TickedStartListsDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  return SlipsProc(Slips::StartLists, dialog, message, wParam, lParam);
}

}  // namespace tikora
