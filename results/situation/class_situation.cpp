/*
 * Runs the dialog that lists one class at a time and lets the operator step between classes,
 * correct, delete and print. ClassStateDlgProc receives the messages and OnCommand hands the
 * buttons and menu choices to small functions. Most of these end in ShowClass, which collects the
 * class anew, or in Refresh, which refills the list from the order already held. The order, the
 * list handle and the clicked cell live in the single ClassSituation object, and the highlighted
 * row in CompetitorListView. The number of the class shown is kept only in the window title, so
 * the title must be set before ClassOfTitle is asked.
 */
#include "results/situation/class_situation.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/relay_teams.h"
#include "core/result_computation.h"
#include "core/text_utils.h"
#include "services/class_selection.h"
#include "services/delete_asked.h"
#include "services/app_state.h"
#include "services/operator_boxes.h"
#include "platform/window/controls.h"
#include "platform/window/input_state.h"
#include "platform/window/list_view.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "results/club_names.h"
#include "results/list_hooks.h"
#include "results/list_settings.h"
#include "results/moose_scoring.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/result_rows.h"
#include "results/situation/competitor_list_view.h"
#include "results/situation/situation_layout.h"
#include "results/situation/situation_templates.h"
#include "results/team_results.h"

namespace tikora {

using namespace platform;

namespace {

// Given to LayOutSituation both when the list is made and when the window is resized, so the two
// layouts agree.
constexpr int kButtons[] = {kSituationNameSwap, kSituationTrim,       kSituationSlip,
                            kSituationRenew,    kSituationEdit,       kSituationDelete,
                            kSituationTeamResult, kSituationFollow,   kSituationDone};

bool ByPoints(int cls) { return (ClassAt(cls).flags[0] & kClassByPoints) != 0; }

// Takes the highlighted row, then the remembered one, then the control's own selection, and turns
// the row into a competitor index through its item data. An index outside the present competitors
// gives -1, so callers need only test for a negative result.
int SelectedCompetitor() {
  ClassSituationData& s = ClassSituation();
  int row = CompetitorListView().highlighted;
  if (row < 0) row = s.selectedRow;
  if (row < 0) row = ListViewGetNextItem(s.listView, -1, LVNI_SELECTED);
  bool ok = false;
  LParam data = ListViewGetItemParam(s.listView, row, &ok);
  return ok && data >= 0 && data < Event().CompetitorCount() ? static_cast<int>(data) : -1;
}

// Ends the dialog with 1; the 0 from WM_INITDIALOG means that it could not be shown.
void Close(Hwnd dialog, bool minimised) {
  ClassSituationData& s = ClassSituation();
  // Read while the window still exists; the next opening moves the dialog back to this rectangle.
  s.placement = GetWindowRect(dialog);
  s.placementValid = true;
  if (s.listView) DestroyWindow(s.listView);
  // WM_SIZE and the context menu test this handle, so it must not keep the value of a destroyed
  // window.
  s.listView = 0;
  FreeListColumnHeadings();
  EndDialog(dialog, 1);
  if (minimised && MainWindow()) SetFocus(MainWindow());
}

// Page Down and Page Up step the classes while the window or its list has the focus.
void TakeListKeys(Hwnd dialog, Hwnd list) {
  // Returning 0 after passing the key on keeps the list from handling it as well. The dialog
  // handle is captured by value, and Close destroys the list before it ends the dialog.
  SetWindowProc(list, [dialog](Hwnd hwnd, uint32_t message, WParam wParam, LParam lParam) -> LResult {
    if (message == WM_KEYDOWN && (wParam == VK_NEXT || wParam == VK_PRIOR)) {
      SendMessage(dialog, WM_KEYDOWN, wParam, lParam);
      return 0;
    }
    return DefWindowProc(hwnd, message, wParam, lParam);
  });
}

// fromSettings is true when the dialog opens and false when the list is rebuilt after a column
// change that may not have been written yet. On failure the handle is left 0 and the caller ends
// the dialog.
bool MakeList(Hwnd dialog, bool fromSettings) {
  ClassSituationData& s = ClassSituation();
  s.listView = CreateCompetitorListView(dialog, fromSettings);
  if (!s.listView) return false;
  TakeListKeys(dialog, s.listView);
  LayOutSituation(dialog, s.listView, kButtons);
  return true;
}

// Fills the list from the current class list and selects the competitor.
void ShowList(Hwnd dialog, int cls, int competitor) {
  ClassSituationData& s = ClassSituation();
  // A refill ends the state in which a name swap concerns just the competitor that was
  // right-clicked.
  s.contextMenu = false;
  // Comes early because Refresh and the commands find the current class by reading this title.
  SetSituationTitle(dialog, cls);
  SelectClassInCombo(GetDlgItem(dialog, kSituationCombo), cls);
  if (!FillCompetitorListView(s.listView, s.order)) {
    // Cleared before Close, which would otherwise destroy the list window itself.
    s.listView = 0;
    Close(dialog, false);
    return;
  }
  // No heading is cut to "Kilpa...": a column is at least as wide as its heading and texts.
  for (int c = 0; c < ListViewColumnCount(s.listView); ++c) {
    // If the column is 120 wide and the heading needs 80, 120 is put back; if the heading needs
    // 150, 150 stays.
    const int width = ListViewGetColumnWidth(s.listView, c);
    ListViewSetColumnWidth(s.listView, c, LVSCW_AUTOSIZE_USEHEADER);
    if (ListViewGetColumnWidth(s.listView, c) < width) ListViewSetColumnWidth(s.listView, c, width);
  }
  InvalidateWindow(dialog);
  // Both row numbers belong to the previous contents. They are cleared before the search, so a
  // competitor who is no longer listed leaves no stale row selected.
  CompetitorListView().highlighted = -1;
  s.selectedRow = -1;
  if (competitor < 0) return;
  int row = FindListViewBib(competitor, s.listView);
  if (row < 0) return;
  ListViewEnsureVisible(s.listView, row);
  RedrawListViewItem(s.listView, row, kListHighlightColour);
  // Both are set, since SelectedCompetitor reads the highlighted row first and the remembered one
  // only when that is negative.
  CompetitorListView().highlighted = row;
  s.selectedRow = row;
}

// The class list collected anew, which places the class as it now stands.
int CollectShownClass(int cls) {
  // An order of 0 means none has been chosen, and the list then goes by placing.
  int orderCode = ClassListOrder() ? static_cast<int>(ClassListOrder()) : static_cast<int>(kOrderPlacing);
  return CollectSituationOrder(cls, ClassSituation().order, orderCode);
}

// Takes a number one step outside the range, as the stepping commands give it. CollectShownClass
// must come before ShowList, which fills the list from the order collected here.
void ShowClass(Hwnd dialog, int cls) {
  ClassSituationData& s = ClassSituation();
  cls = WrapClass(cls);
  int count = CollectShownClass(cls);
  int first = -1;
  // An empty class leaves first at -1: the main window is not told, but the empty list is still
  // shown.
  if (count > 0) {
    first = s.order[0];
    // Posted, not sent, so the main window handles it after this function is done. The class
    // travels in the high word and its first competitor in lParam.
    if (MainWindow()) PostMessage(MainWindow(), WM_COMMAND, MakeWParam(CmdShowClassStatus, cls), first);
  }
  ShowList(dialog, cls, first);
}

// Does not collect the class again, so the rows keep their order; use ShowClass where places or
// membership may have changed.
void Refresh(Hwnd dialog, int competitor) { ShowList(dialog, ClassOfTitle(dialog), competitor); }

void RebuildList(Hwnd dialog) {
  ClassSituationData& s = ClassSituation();
  // A column change is shown by replacing the whole list window; the handle is set again by
  // MakeList.
  if (s.listView) DestroyWindow(s.listView);
  if (!MakeList(dialog, false)) {
    Close(dialog, false);
    return;
  }
  Refresh(dialog, SelectedCompetitor());
}

void DeleteSelected(Hwnd dialog) {
  // The class and the competitor are read before any question opens, so the answer concerns the
  // one who was selected at the click.
  const int cls = ClassOfTitle(dialog);
  const int competitor = SelectedCompetitor();
  if (competitor < 0 || ClassAt(cls).athletes == 0) return;
  // Blocks received while the question is open may move or delete the one asked about.
  int left = ClassAt(cls).legs > 0
                 ? DeleteRelayTeam(competitor, false, QuestionBox(dialog), NoticeBox(dialog))
                 : DeleteCompetitorAsked(dialog, competitor);
  if (left == -1) ShowClass(dialog, cls);  // he went meanwhile: the list shows that he is gone
  if (left < 0) return;
  Sarjatarkistus();
  // A result of 0 moves to the class before. From class 1 that is 0, which ShowClass turns into
  // the last class.
  ShowClass(dialog, left == 0 ? cls - 1 : cls);
}

void SwapNames(Hwnd dialog) {
  ClassSituationData& s = ClassSituation();
  int answer = MessageBox(dialog, "Onko t\xe4ss\xe4 sukunimi ensimm\xe4isen\xe4?", "Nimen nykyinen esitystapa",
                          MB_YESNOCANCEL | MB_ICONQUESTION);
  if (answer == IDCANCEL) return;
  auto swap = [answer](int i) {
    // The question is whether the surname now comes first; Yes and No rotate the name in opposite
    // ways, and Cancel has already left.
    RotateNameOrder(CompetitorAt(i).name.data(), 32, answer == IDNO);
  };
  const int selected = SelectedCompetitor();
  // From the context menu only the selected competitor is changed; from the button the whole class
  // shown is.
  if (s.contextMenu && selected >= 0) {
    swap(selected);
  } else {
    // The order is longer than the class, and kEndOfOrder marks where its competitors end.
    for (size_t p = 0; p < s.order.size() && s.order[p] != kEndOfOrder; ++p) swap(s.order[p]);
  }
  Refresh(dialog, selected);
}

void TrimNames(Hwnd dialog) {
  ClassSituationData& s = ClassSituation();
  for (size_t p = 0; p < s.order.size() && s.order[p] != kEndOfOrder; ++p) {
    Competitor& c = CompetitorAt(s.order[p]);
    TrimMiddleNames(c.name.data(), 32);
    CutAtControl(c.name.data(), 32);
    // The length is measured after the two cuts above, so capitalising covers just what is left of
    // the name.
    CapitalizeName(c.name.data(), TrimmedLength(c.name.data(), 32));
    CapitalizeName(c.club.data(), TrimmedLength(c.club.data(), 36));
    // Comes after capitalising, which could otherwise alter the abbreviations it has put right.
    FixClubAbbreviations(c.club.data(), 36);
  }
  Refresh(dialog, SelectedCompetitor());
}

void PrintSlip(Hwnd dialog) {
  const int cls = ClassOfTitle(dialog);
  // A separate order, so printing by placing does not disturb the one behind the list on the
  // screen.
  std::vector<uint16_t> order;
  int count;
  if (ClassKindOf(ClassAt(cls)) == kKindFitness) {
    // CollectClassOrder is called directly here, so the array must be sized and filled with end
    // marks first; CollectSituationOrder does this itself. Fitness classes are collected by name
    // and without places.
    order.assign(static_cast<size_t>(Event().MaxCompetitors()) + 1, kEndOfOrder);
    count = CollectClassOrder(cls, order, kPlaceNone, kOrderNameParts);
  } else {
    count = CollectSituationOrder(cls, order, kOrderPlacing);
  }
  if (count > 0) PrintClassResults(cls, order, count, ListSettings().rowKind);
  // The page and the print job are ended even when the class was empty and no rows were printed.
  EndPrintPage(0);
  PrintLine(kPrintEnd);
}

void Renew(Hwnd dialog) {
  const int cls = ClassOfTitle(dialog);
  RecomputeAllResults(false);
  // The method is held in the bits from bit 5 up: a masked value of 64 gives method 2. 0 means no
  // such scoring, and the step is skipped.
  int method = (ClassAt(cls).flags[2] & kClassPointsMethodMask) >> 5;
  if (method) RecomputeMooseClassPoints(cls, method);
  // Comes last, so the list is collected from the recomputed results and points.
  ShowClass(dialog, cls);
}

void MergeTeamMembers(Hwnd dialog) {
  ClassSituationData& s = ClassSituation();
  int members = 0;
  // The team records take their members' results; what that changed is found after the
  // command like every other change.
  CollectClassMembers(ClassOfTitle(dialog), s.order, &members);
  Refresh(dialog, SelectedCompetitor());
}

void EditSelected(Hwnd dialog) {
  const int competitor = SelectedCompetitor();
  if (competitor < 0) return;
  // Remembered before the sheet opens, because the edit may move the competitor to another class.
  const int before = CompetitorAt(competitor).classIndex;
  ListHooks().editCompetitor(dialog, competitor);
  // The count is tested first: the competitor may be gone when the sheet closes, and his index
  // must not be read then.
  if (competitor < Event().CompetitorCount() && CompetitorAt(competitor).classIndex == before) {
    // A status or a time changed on the sheet moves the others' places too: the class is
    // collected and placed again, the edited competitor still selected.
    CollectShownClass(before);
    ShowList(dialog, before, competitor);
  } else {
    // Moved or gone: the class in the title is shown again, with its first competitor selected.
    ShowClass(dialog, ClassOfTitle(dialog));
  }
}

// Each choice is reduced to one number: 0 or more means that the columns changed and the list must
// be rebuilt, a negative one that nothing happened.
void ColumnCommand(Hwnd dialog, int id) {
  ClassSituationData& s = ClassSituation();
  const int column = s.clickedColumn;
  int changed = -1;
  switch (id) {
    case kMenuColumnAdd:
      changed = static_cast<int>(DialogBox(dialog, ColumnSelectTemplate(), ColumnSelectDlgProc, column));
      // The dialog's result of 1 or more becomes 0, and anything less becomes -1, to fit the test
      // at the end.
      changed = changed >= 1 ? 0 : -1;
      break;
    // Column 0 cannot be removed, and neither can the -1 left by a click outside the columns.
    case kMenuColumnRemove: changed = column >= 1 ? DeleteListColumn(column) : -1; break;
    case kMenuColumnLeft: changed = SwapListColumns(column - 1, column); break;
    case kMenuColumnRight: changed = SwapListColumns(column, column + 1); break;
    // Writing the present columns changes nothing on the screen, so this returns without a
    // rebuild.
    case kMenuColumnsSave: WriteListColumns(s.listView); return;
    default: return;
  }
  if (changed >= 0) RebuildList(dialog);
}

LResult OnCommand(Hwnd dialog, WParam wParam, LParam lParam) {
  const int id = static_cast<int>(LowWord(wParam));
  // The stepping commands are tried first; when one of them was handled, the switch below is not
  // reached.
  if (HandleClassStepCommand(dialog, wParam, lParam, [dialog](int cls) { ShowClass(dialog, cls); },
                             [dialog](int competitor) { Refresh(dialog, competitor); }))
    return 1;
  switch (id) {
    case kSituationEdit: EditSelected(dialog); break;
    case kSituationDelete: DeleteSelected(dialog); break;
    case kSituationNameSwap: SwapNames(dialog); break;
    case kSituationTrim: TrimNames(dialog); break;
    case kSituationSlip: PrintSlip(dialog); break;
    case kSituationRenew: Renew(dialog); break;
    case kSituationTeamResult: MergeTeamMembers(dialog); break;
    case kSituationFollow:
      if (MainWindow()) PostMessage(MainWindow(), WM_COMMAND, CmdClassFollow, ClassOfTitle(dialog));
      break;
    case kMenuLicenceOff: {
      int competitor = SelectedCompetitor();
      if (competitor >= 0) {
        // The licence is a field of eight characters filled with spaces, so it is blanked with
        // spaces and not with zero bytes.
        memset(CompetitorAt(competitor).licence.data(), ' ', 8);
        Refresh(dialog, competitor);
      }
      break;
    }
    case kSituationDone:
    case IDCANCEL: Close(dialog, false); break;
    // Ids not listed above are tried as column commands, and ColumnCommand ignores those it does
    // not know.
    default: ColumnCommand(dialog, id); break;
  }
  return 1;
}

}  // namespace

// One object for the whole run: the window's placement outlives the dialog, and two such dialogs
// could not be open side by side without sharing a list handle.
ClassSituationData& ClassSituation() {
  static ClassSituationData data;
  return data;
}

// With 12 classes, 13 becomes 1 and 0 becomes 12. It does not count round: 15 also becomes 1.
int WrapClass(int cls) {
  const int classes = Event().ClassCount();
  if (cls < 1) return classes;
  if (cls > classes) return 1;
  return cls;
}

// Returns true when the command was one of its own. Next and Previous pass a number that may be 0
// or one above the last class, so show has to wrap it.
bool HandleClassStepCommand(Hwnd dialog, WParam wParam, LParam lParam, const std::function<void(int)>& show,
                            const std::function<void(int)>& refresh) {
  switch (static_cast<int>(LowWord(wParam))) {
    // The high word is read as signed, so 0xFFFF arrives as -1 and not as 65535.
    case kSituationShowClass: show(static_cast<int16_t>(HighWord(wParam))); return true;
    case kSituationRefresh: refresh(static_cast<int>(lParam)); return true;
    case kSituationNext: show(ClassOfTitle(dialog) + 1); return true;
    case kSituationPrevious: show(ClassOfTitle(dialog) - 1); return true;
    case kSituationCombo:
      // Other notices from the combo box are taken as handled but change nothing.
      if (HighWord(wParam) == CBN_SELCHANGE) {
        int cls = GetComboSelection(GetDlgItem(dialog, kSituationCombo));
        if (cls > 0) show(cls);
      }
      return true;
    default: return false;
  }
}

// atoi stops at the colon, so a title beginning "12: " gives 12. A title without a leading number
// gives 0.
int ClassOfTitle(Hwnd dialog) { return atoi(GetWindowText(dialog).c_str()); }

void SetSituationTitle(Hwnd dialog, int cls) {
  const ClassRecord& c = ClassAt(cls);
  // The longest int takes 11 characters; with the colon and space, six of code, a space and the
  // end mark that makes 21, which fits in 32. The code is copied by length because a full field
  // need not have an end mark.
  char head[32];
  snprintf(head, sizeof head, "%d: %6.6s ", cls, std::string(c.code.data(), 6).c_str());
  SetWindowText(dialog, std::string(head) + TrimmedField(c.name.data(), static_cast<int>(c.name.size())));
}

int CollectSituationOrder(int cls, std::vector<uint16_t>& order, int orderCode) {
  // One slot more than the largest number of competitors: with a maximum of 500 there are 501, so
  // a full list still ends in kEndOfOrder.
  order.assign(static_cast<size_t>(Event().MaxCompetitors()) + 1, kEndOfOrder);
  return CollectClassOrder(cls, order, ByPoints(cls) ? kPlaceByPoints : 7, orderCode);
}

void ShowCompetitorChangeMenu(Hwnd window, int x, int y) {
  Hmenu menu = LoadMenu(CompetitorChangeMenu());
  // The item chosen comes to the window as a WM_COMMAND message, so the menu can be destroyed as
  // soon as this returns.
  TrackPopupMenu(GetSubMenu(menu, 0), TPM_RIGHTBUTTON, x, y, window);
  DestroyMenu(menu);
}

Point ListViewCellScreenPoint(Hwnd listView, int row, int column) {
  // The view's own layout, as HitTestListViewCell reads it: the heading line, then the
  // rows from the top one shown.
  const int rowHeight = MeasureFont(GetWindowFont(listView)).height + 2;
  // A row scrolled above the top one shown is treated as the first visible line.
  const int line = std::max(0, row - ListViewGetTopIndex(listView));
  int left = 0;
  for (int c = 0; c < column && c < ListViewColumnCount(listView); ++c) left += ListViewGetColumnWidth(listView, c);
  const Rect client = GetClientRect(listView);
  // Aims four pixels into the cell and at half the row's height: with rows of 18 the first one
  // gives y = 18 + 9 = 27. The limits keep the point inside the client area, where a popup is
  // accepted.
  const Point inside{std::min(left + 4, std::max(0, client.Width() - 1)),
                     std::min(rowHeight * (line + 1) + rowHeight / 2, std::max(0, client.Height() - 1))};
  return ClientToScreen(listView, inside);
}

// Returns the column and sets *row, or returns -1 and leaves *row alone, so callers must give it a
// starting value.
int HitTestListViewCell(Hwnd listView, LParam packedScreenPoint, int* row) {
  // Each half is read as signed, because screen coordinates can be negative left of or above the
  // main monitor.
  const Point at = ScreenToClient(listView, Point{static_cast<int16_t>(LowWord(static_cast<uint64_t>(packedScreenPoint))),
                                                  static_cast<int16_t>(HighWord(static_cast<uint64_t>(packedScreenPoint)))});
  // The heading line first, then the rows from the top one shown, as the view lays them.
  const int rowHeight = MeasureFont(GetWindowFont(listView)).height + 2;
  if (at.x < 0 || at.y < rowHeight || at.x >= GetClientRect(listView).Width()) return -1;
  // With rows of 18, the top row 10 and y = 40, (40 - 18) / 18 is 1, which gives row 11.
  const int hit = ListViewGetTopIndex(listView) + (at.y - rowHeight) / rowHeight;
  if (hit >= ListViewGetItemCount(listView)) return -1;
  int left = 0;
  for (int column = 0; column < ListViewColumnCount(listView); ++column) {
    // After the addition left is the right edge of this column, so the first edge beyond x names
    // the column.
    left += ListViewGetColumnWidth(listView, column);
    if (at.x < left) {
      *row = hit;
      return column;
    }
  }
  return -1;
}

// Takes screen coordinates and returns 0, with no menu shown, when they fall outside the window's
// client area.
int ShowPopupIfInClient(Hwnd window, int x, int y) {
  const Point at = ScreenToClient(window, Point{x, y});
  const Rect client = GetClientRect(window);
  if (at.x < 0 || at.y < 0 || at.x >= client.Width() || at.y >= client.Height()) return 0;
  ShowCompetitorChangeMenu(window, x, y);
  return 1;
}

LResult OnClassStateContextMenu(Hwnd window, uint32_t message, WParam wParam, LParam lParam) {
  ClassSituationData& s = ClassSituation();
  s.contextMenu = true;
  int row = -1;
  if (s.listView) {
    // A miss sets the clicked column to -1 but leaves row at -1, so the selection made earlier is
    // kept.
    s.clickedColumn = HitTestListViewCell(s.listView, lParam, &row);
    if (row >= 0) s.selectedRow = row, CompetitorListView().highlighted = row;
  }
  const int x = static_cast<int16_t>(LowWord(static_cast<uint64_t>(lParam)));
  const int y = static_cast<int16_t>(HighWord(static_cast<uint64_t>(lParam)));
  // The menu has been shown and the message ends here; a point outside the client area goes on to
  // the default handling.
  if (ShowPopupIfInClient(window, x, y)) return 0;
  return DefWindowProc(window, message, wParam, lParam);
}

LResult ClassStateDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  ClassSituationData& s = ClassSituation();
  switch (message) {
    case WM_INITDIALOG: {
      if (Event().ClassCount() < 1) {
        EndDialog(dialog, 0);
        return 1;
      }
      if (s.placementValid) MoveWindow(dialog, s.placement);
      ShowDlgItem(dialog, kSituationDifferences, false);
      // A reference, so the value brought into range is also stored. The clamp needs at least one
      // class, which the test above has made sure of.
      uint16_t& last = ListSummary().lastListedClass;
      last = static_cast<uint16_t>(std::clamp<int>(last, 1, Event().ClassCount()));
      FillClassCombo(GetDlgItem(dialog, kSituationCombo), last, kNoHeader);
      // The class of the competitor last found is opened if his index is still valid, otherwise
      // the class last listed.
      int found = CompetitorListView().lastFound;
      int cls = found >= 0 && found < Event().CompetitorCount() ? CompetitorAt(found).classIndex : last;
      if (!MakeList(dialog, true)) {
        EndDialog(dialog, 0);
        return 1;
      }
      ShowClass(dialog, cls);
      return 1;
    }
    case WM_COMMAND: return OnCommand(dialog, wParam, lParam);
    case WM_KEYDOWN:
      if (wParam == VK_NEXT) ShowClass(dialog, ClassOfTitle(dialog) + 1);
      else if (wParam == VK_PRIOR) ShowClass(dialog, ClassOfTitle(dialog) - 1);
      return 1;
    case WM_NOTIFY: {
      const NmHdr* header = NotifyHeader(lParam);
      // Notices from other controls are left unhandled.
      if (header->from != s.listView) return 0;
      if (header->code == NM_RCLICK) {
        const auto* click = reinterpret_cast<const NmItemActivate*>(lParam);
        // Set before the menu opens, so that a name swap chosen there concerns the clicked
        // competitor alone.
        s.contextMenu = true;
        s.clickedColumn = click->subItem;
        s.selectedRow = click->item;
        CompetitorListView().highlighted = click->item;
        // The menu opens where the operator clicked: on the clicked cell.
        const Point at = ListViewCellScreenPoint(s.listView, click->item, click->subItem);
        ShowPopupIfInClient(dialog, at.x, at.y);
        return 1;
      }
      // A dialog procedure's return value says only that the message was handled, so the answer
      // meant for the list is stored separately.
      SetDlgMsgResult(dialog, HandleCompetitorListViewNotify(dialog, lParam));
      return 1;
    }
    case WM_CONTEXTMENU: OnClassStateContextMenu(dialog, message, wParam, lParam); return 1;
    case WM_SIZE:
      // Minimising closes the dialog and gives the focus to the main window.
      if (wParam == 1) Close(dialog, true);
      else if (s.listView) LayOutSituation(dialog, s.listView, kButtons);
      return 1;
    case WM_CLOSE: Close(dialog, false); return 1;
    default: return 0;
  }
}

// Returns when the dialog closes: 1 after it was shown, 0 when there were no classes or the list
// could not be made at opening.
LParam OpenClassStandingDialog(Hwnd owner) { return DialogBox(owner, SituationTemplate(), ClassStateDlgProc, 0); }

}  // namespace tikora
