/*
 * Lists moose-skiing results class by class on the printer or in an HTML file, and keeps the row
 * style for both. The dialog procedure turns its buttons into print runs: PrintTicked collects the
 * order of each ticked class, PrintMooseResults prints the heading, and WriteMooseClassRows writes
 * the rows and what follows them. WriteMooseHtmlCmd asks for classes and a file and leaves the
 * page to WriteHtmlResultPage. The style lives in ListSettings().mooseRowModel, which
 * SetMooseListStyle changes together with the menu ticks and Tikora.ini, so it has to be set
 * before a list is started.
 */
#include "disciplines/moose_lists.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/event_data.h"
#include "core/work_folder.h"
#include "services/class_selection.h"
#include "services/file_dialog.h"
#include "services/status_bar.h"
#include "services/window_placement.h"
#include "platform/ini.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/window.h"
#include "results/comments.h"
#include "results/correct_estimates_text.h"
#include "results/html_pages.h"
#include "results/list_dialog_support.h"
#include "results/list_dialogs.h"
#include "results/list_headings.h"
#include "results/list_kinds.h"
#include "results/list_line.h"
#include "results/list_settings.h"
#include "results/moose_scoring.h"
#include "results/placings.h"
#include "results/press_texts.h"
#include "results/print_layer.h"
#include "results/result_list_rows.h"
#include "results/result_rows.h"
#include "results/settings/dialog_helpers.h"
#include "results/web/table_pages.h"

namespace tikora {

using namespace platform;

namespace {

constexpr int kGridColumns = 6;

// Pairs a style number with the word saved for it in Tikora.ini; an entry with a null name ends
// the table.
struct StyleName {
  uint16_t kind;
  const char* name;
};
// MooseListStyles.
constexpr StyleName kMooseListStyles[] = {{kMooseListMultiLine, "Monirivinen"}, {kMooseListCompact, "Tiivistetty"},
                                          {65535, nullptr}};

// A kind that is not in the table gets the first name, "Monirivinen". The end entry is compared
// too, so the caller must pass a real style, not 65535.
const char* StyleNameOf(int kind) {
  for (const StyleName& s : kMooseListStyles)
    if (s.kind == kind) return s.name;
  return kMooseListStyles[0].name;
}

int MethodOf(int cls) { return (ClassAt(cls).flags[2] & kClassPointsMethodMask) >> 5; }

// The tests are independent: a competitor with two of these flags adds to two groups, while not
// started and doctor's note together add only one.
void CountOut(const Competitor& c, StatusCounters* counters) {
  if (c.flags & kFlagDidNotFinish) ++(*counters)[kGroupDnf];
  if (c.flags & kFlagStatusCsp) ++(*counters)[kGroupCsp];
  if (c.flags & kFlagDisqualified) ++(*counters)[kGroupDsq];
  if (c.flags & (kFlagDidNotStart | kFlagDoctorsNote)) ++(*counters)[kGroupDns];
}

}  // namespace

// Writes the rows of one class and returns count unchanged, not the number of rows written. With
// pageControls null the controls go into a local set and their correct distances are written under
// the class. With a set given they are only added to it, and writing them is left to the caller.
int WriteMooseClassRows(int target, int cls, std::span<uint16_t> order, int count, int listKind,
                        EstimateControlSet* pageControls) {
  const int method = MethodOf(cls);
  StatusCounters counters{};
  EstimateControlSet own;
  EstimateControlSet& controls = pageControls ? *pageControls : own;
  PrintStateData& ps = PrintState();
  for (size_t p = 0; p < order.size() && static_cast<int>(p) < count; ++p) {
    const int i = order[p];
    if (i == kEndOfOrder || i >= Event().CompetitorCount()) break;
    const Competitor& c = CompetitorAt(i);
    // The first matching test decides. A competitor marked both RAL and lapped is counted as RAL
    // only, and one outside the competition gets neither a row nor a count.
    if (c.flags & kFlagOutOfResults) {
      CountOut(c, &counters);
      continue;
    }
    if (c.flags & kFlagStatusRal) {
      ++counters[kGroupRal];
      continue;
    }
    if (c.flags & kFlagLapped) {
      ++counters[kGroupLapped];
      continue;
    }
    if (c.flags & kFlagOutsideCompetition) continue;
    // A walk is judged by points, so 0 points drops the row whatever the time. The other methods
    // need a total time of at least 1, and a row with a time but no points stays.
    if (method == kMooseWalk ? c.points < 1 : c.totalTime < 1) continue;
    AddEstimateControl(controls, c.firControl);
    if (method == kMooseDouble || method == kMooseWalk) {
      if (target == -1 && ps.printLineNo + 5 >= ps.pageLines) PrintResultListHeader(target, listKind);
      AddEstimateControl(controls, c.secControl);
    }
    PrintResultListRow(target, listKind, i, c.totalTime, c.rank);
    if (c.flags & kFlagHasComment) OutputCompetitorComments(target, i);
  }
  // An unfinished class ends with the count of those still missing; the groups, club points and a
  // local set of correct distances are then left out. A walk carries on regardless.
  const int missing = ListSummary().listMissingCount;
  if (missing > 0 && method != kMooseWalk) {
    const std::string unit = GetHeaderText("kpl", "kpl");
    OutputListText(target, Format(" %s %3d %s", GetHeaderText("KESKEN", kClassIncompleteDefault), missing,
                                  unit.c_str()));
    return count;
  }
  int total = 0;
  // The group block is printed only when somebody was counted: two not finished and one not
  // started give a total of 3.
  for (int n : counters) total += n;
  if (total > 0)
    PrintNonFinisherGroups(target, cls, total, counters, order, count, ListSettings().resultDetailKind, nullptr, 0);
  if (ClassAt(cls).flags[1] & kClassInPoints) PrintClassClubPoints(target, order);
  if (!pageControls) WriteCorrectEstimatesHtml(target, &controls, true);
  return count;
}


// The print and HTML menus share one style, so a command from either moves the ticks in both. Any
// command other than the two multi-line ones means the compact style.
int SetMooseListStyle(Hwnd window, int command) {
  const bool multiLine = command == kCmdMooseResultsMultiLine || command == kCmdMooseHtmlMultiLine;
  const int kind = multiLine ? kMooseListMultiLine : kMooseListCompact;
  if (Hmenu menu = window ? GetMenu(window) : Hmenu{}) {
    for (int id : {kCmdMooseResultsMultiLine, kCmdMooseHtmlMultiLine})
      CheckMenuItem(menu, id, MF_BYCOMMAND | (multiLine ? MF_CHECKED : MF_UNCHECKED));
    for (int id : {kCmdMooseResultsCompact, kCmdMooseHtmlCompact})
      CheckMenuItem(menu, id, MF_BYCOMMAND | (multiLine ? MF_UNCHECKED : MF_CHECKED));
  }
  SetStatusText(multiLine ? "HH-tulokset monirivisin\xe4" : "HH-tulokset tiivistettyin\xe4", 0);
  uint8_t& style = ListSettings().mooseRowModel;
  // The ini file is written only when the style really changes; choosing the current style again
  // just refreshes the ticks and the status text.
  if (style != kind) {
    style = static_cast<uint8_t>(kind);
    ProfileWriteString("Tulostus", "Hirvimalli", StyleNameOf(kind), WorkFilePath("Tikora.ini"));
  }
  return command;
}

void ToggleCorrectEstimates(Hwnd window) {
  uint8_t& hidden = CorrectEstimates().hidden;
  // Any nonzero value turns to 0, and 0 turns to 7, so repeated calls alternate between 7 and 0.
  hidden = hidden ? 0 : 7;
  SetStatusText(hidden ? "Oikeat arviot j\xe4tet\xe4\xe4n pois HH-tuloksista"
                       : "Oikeat arviot mukaan HH-tuloksiin",
                0);
  if (Hmenu menu = window ? GetMenu(window) : Hmenu{}) {
    // Text and tick are replaced in one call. The command id is passed a second time as the id of
    // the changed item, so the next toggle still finds it.
    if (hidden)
      ModifyMenu(menu, kCmdToggleCorrectEstimates, MF_BYCOMMAND | MF_STRING | MF_UNCHECKED,
                 kCmdToggleCorrectEstimates, "Ei oikeita arvioita");
    else
      ModifyMenu(menu, kCmdToggleCorrectEstimates, MF_BYCOMMAND | MF_STRING | MF_CHECKED,
                 kCmdToggleCorrectEstimates, "Oikeat arviot mukaan");
  }
}

int PrintMooseResults(int cls, std::span<uint16_t> order, int count, int listKind) {
  if (count < 1) return 0;
  // A nonzero answer from the heading stops the class before it is marked as printed.
  if (PrintClassHeading(-1, listKind, cls, " ", 10)) return 0;
  ClassAt(cls).flags[1] |= kClassResultPrinted;
  return WriteMooseClassRows(-1, cls, order, count, listKind);
}

// The two style commands only store the style and return 0. The others write a page and return
// what WriteHtmlResultPage listed, or 0 when a choice is cancelled or the file fails.
int WriteMooseHtmlCmd(Hwnd window, int command) {
  if (command == kCmdMooseHtmlCompact || command == kCmdMooseHtmlMultiLine) {
    SetMooseListStyle(window, command);
    return 0;
  }
  // Prefilled with end marks, so the list is terminated however many classes are chosen; the
  // signed copy made below ends with 0 instead.
  std::vector<uint16_t> chosen(static_cast<size_t>(Event().ClassCount()) + 2, kEndOfClasses);
  const int n = command == kCmdMooseHtmlOrdered ? ChooseOutputClassOrder(window, chosen)
                                                : ChooseOutputClasses(window, chosen);
  if (n < 1) return 0;
  std::vector<int16_t> classes(chosen.begin(), chosen.begin() + n);
  classes.push_back(0);
  std::string name = ProfileGetString("Tulostus", "WWWKansio", WorkFolder(), WorkFilePath("Tikora.ini"));
  // Adds a separator only if the folder lacks one, so that the pattern lands inside the folder.
  // The same string goes into AskFileName as the pattern and is opened afterwards as the chosen
  // name.
  if (!name.empty() && name.back() != '\\' && name.back() != '/') name += '\\';
  name += "*.htm";
  if (!AskFileName(window, 1, "htm", "Minne HTML tuloste", name, "HTML-files(*.htm;*.html)|*.htm;*.html|"))
    return 0;
  int output = OpenHtmlOutput(name);  // a file that cannot be made is told
  if (output < 0) return 0;
  // The preformatted result page of the moose kinds; in frame mode it ends in the class
  // frame's file, the one left open.
  const int listed = WriteHtmlResultPage(&output, classes.data(), ListSettings().mooseRowModel,
                                         ListSettings().resultDetailKind);
  // The order matters: a negative handle must not reach the close call.
  if (output < 0 || !CloseOutputFileReported(output)) return 0;
  SetStatusText(Format("HH-tulokset kirjoitettu: %s", name.c_str()), 0);
  return listed;
}

namespace {

std::vector<int> TickedClasses(Hwnd dialog) {
  std::vector<int> classes;
  for (int cls = 1; cls <= Event().ClassCount(); ++cls)
    if (ClassBoxTicked(dialog, cls)) classes.push_back(cls);
  return classes;
}

// Prints the whole set of classes once per copy, as a print job of its own, so two copies of
// classes 1 and 2 come out as 1, 2, 1, 2. The reported total covers all copies: 30 competitors
// printed twice show as 60.
void PrintTicked(Hwnd dialog, int kind) {
  ListSettings().wholeSeconds = BoxChecked(dialog, kSlipsChampionship);
  const std::vector<int> classes = TickedClasses(dialog);
  const bool pageChange = BoxChecked(dialog, kSlipsPageChange);
  // Keeps the copy count usable: 0 becomes 1 and 250 becomes 99.
  const int copies = std::clamp(GetDlgItemInt(dialog, kSlipsCopies), 1, 99);
  int rows = 0;
  for (int copy = 0; copy < copies; ++copy) {
    for (int cls : classes) {
      std::vector<uint16_t> order = NewClassOrder();
      const int count = CollectClassOrder(cls, order, kPlaceByPoints, kOrderPlacing);
      rows += PrintMooseResults(cls, order, count, kind);
      // Without the page change the next class continues on the same page; the job end after the
      // last class finishes the copy.
      if (pageChange) EndPrintPage(0);
    }
    EndListPrintJob();
  }
  ShowListStatus(dialog, "Tulostettu %d kilpailijan rivit", rows);
}

// Takes only the ticks from the dialog; the copy count and the page change do not apply here. The
// list ends with -1, and a negative row count is shown as 0.
void PrintPress(Hwnd dialog) {
  std::vector<int16_t> classes;
  for (int cls : TickedClasses(dialog)) classes.push_back(static_cast<int16_t>(cls));
  classes.push_back(-1);
  const PressListSettings settings = LoadPressListSettings();
  const int rows = PrintPressTeamList(classes.data(), settings.width, settings.bestCount, settings.timeOptions);
  EndListPrintJob();
  ShowListStatus(dialog, "Tulostettu %d kilpailijan rivit", std::max(rows, 0));
}

}  // namespace

// Returns 1 for what it has handled and 0 for the rest. The title and the print button's text are
// set at the start, because the dialog is opened from the TULOKSET template.
LResult MooseResultsProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  if (message == WM_INITDIALOG) {
    SetWindowText(dialog, "Hirvenhiihto/-juoksu tulokset");
    if (Hwnd owner = GetOwner(dialog)) CenterWindowOver(dialog, owner);
    InitClassCheckboxes(dialog, kGridColumns, kClassBoxLimit, false, kNoHeader);
    SetDlgItemText(dialog, kSlipsPrint, "&Listaa rastitut");
    SetDlgItemInt(dialog, kSlipsCopies, std::max(ProfileGetInt("Tulostus", "kopiot", 1, WorkFilePath("Tikora.ini")), 1));
    SetBoxChecked(dialog, kSlipsChampionship, ListSettings().wholeSeconds);
    SetBoxChecked(dialog, kSlipsPageChange, PrintState().printOptions & kPrintPageChangeBetweenClasses);
    return 1;
  }
  if (message != WM_COMMAND) return 0;
  switch (LowWord(wParam)) {
    case kSlipsTickAll: TickClassesBy(dialog, ClassTick::All); return 1;
    case kSlipsTickComplete: TickClassesBy(dialog, ClassTick::Complete); return 1;
    case kSlipsTickUnprinted: TickClassesBy(dialog, ClassTick::Unprinted); return 1;
    case kSlipsUntickAll: TickClassesBy(dialog, ClassTick::None); return 1;
    case kSlipsUntickIncomplete: TickClassesBy(dialog, ClassTick::DropIncomplete); return 1;
    case kSlipsUntickPrinted: TickClassesBy(dialog, ClassTick::DropPrinted); return 1;
    case kIndividualBox:
    case kTeamsBox: RefilterClassCheckboxes(dialog, kGridColumns, kClassBoxLimit, false); return 1;
    // Takes effect at once, so the choice stays even if the dialog is closed without printing.
    case kSlipsChampionship: ListSettings().wholeSeconds = BoxChecked(dialog, kSlipsChampionship); return 1;
    case kSlipsPrint: PrintTicked(dialog, ListSettings().mooseRowModel); return 1;
    // Prints this run with another list kind and leaves the stored style as it was.
    case kSlipsOwnModel: PrintTicked(dialog, 20); return 1;
    case kSlipsPress: PrintPress(dialog); return 1;
    case kSlipsClose: EndDialog(dialog, 0); return 1;
    default: return 0;
  }
}

// The choose command opens the dialog with the style already stored; any other command sets the
// style first, since the print button reads it.
LResult ShowMooseResults(Hwnd window, int command) {
  if (command != kCmdMooseResultsChoose) SetMooseListStyle(window, command);
  DialogBox(window, "TULOKSET", MooseResultsProc);
  return 0;
}

}  // namespace tikora
