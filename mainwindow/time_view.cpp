/*
 * Drives the time list of the main window: keys, characters, mouse, scroll bar and menu commands
 * are turned into changes of the view or into actions on the selected row. The shared TimeView()
 * holds the first row shown and the selection as an offset from it, so a change to either moves
 * the selected row. Menu commands mostly reuse the key handlers, and most selection moves are
 * posted and arrive later in MoveTimeSelection. A refresh first takes in rows that arrived since
 * the last one, and only then tells the selected row to the rest of the program and repaints.
 */
#include "mainwindow/time_view.h"

#include <algorithm>

#include "core/event_data.h"
#include "services/capture.h"
#include "mainwindow/display_settings.h"
#include "services/history_window.h"
#include "mainwindow/main_window.h"
#include "services/settings.h"
#include "mainwindow/startup.h"
#include "services/status_bar.h"
#include "services/time_assign.h"
#include "services/time_list.h"
#include "mainwindow/time_row.h"
#include "platform/window/input_state.h"
#include "platform/window/menu.h"
#include "platform/window/window.h"
#include "registration/competitor_sheet.h"

namespace tikora {

using namespace platform;

namespace {

constexpr uint32_t kScrollTop = 6;
constexpr uint32_t kScrollBottom = 7;
// Directions carried in lParam of CmdMoveTimeSelection. Any other value, such as 0, leaves the
// target row where it is, but MoveTimeSelection still brings it into view and refreshes.
constexpr int kMoveUp = 1;
constexpr int kMoveDown = 2;
// Character columns of the time part of a row, for the mouse.
constexpr int kMouseTimeColumns = 19;
constexpr int kNoQuestionDelete = 120;

TimeEntry* SelectedEntry() { return GetTimeEntryAt(TimeView().SelectedRow()); }

// The competitor index is checked against the competition's current count, so callers may index
// the competitor table with it afterwards. A null row counts as having none.
bool HasCompetitor(const TimeEntry* row) {
  return row && row->competitor >= 0 && row->competitor < Event().CompetitorCount();
}

// Each half is cast to a signed 16-bit value, because mouse coordinates can be negative, for
// instance on a screen left of the main one: low word 0xFFF6 gives x = -10, not 65526.
Point PointOf(LParam lParam) {
  return Point{static_cast<int16_t>(LowWord(static_cast<uint64_t>(lParam))),
               static_cast<int16_t>(HighWord(static_cast<uint64_t>(lParam)))};
}

void PostToMain(Hwnd window, int command, int competitor) {
  PostMessage(window, WM_COMMAND, static_cast<WParam>(command), competitor);
}

// AIKA_KORJAUS on the row; OK moves the selection down.
void CorrectRow(Hwnd window, TimeEntry* row) {
  if (row && OpenTimeCorrection(window, row) == 1) PostMoveSelection(window, 1, kMoveDown);
}

// Texts are in code page 1252. The literal is split after \xf6 because a hex escape takes every
// hex digit that follows, so the "a" of "ajaksi" would otherwise become part of the character
// code.
MenuTemplate TimeMenu() {
  return MenuTemplate{"AIKAMENU",
                      {MenuPopup("&Aikakorjailut",
                                 {MenuCommand("&Poista t\xe4m\xe4 aika", CmdClearRowTime),
                                  MenuCommand("&Tee ajasta kopio", CmdCopyRowTime),
                                  MenuCommand("Muuta &Aikaa", CmdEditRowTime), MenuSeparator(),
                                  MenuCommand("&L\xe4ht\xf6" "ajaksi", CmdAssignAsStart),
                                  MenuCommand("&Maaliajaksi (F1)", CmdAssignAsFinish),
                                  MenuCommand("&V\xe4liajaksi  (F4)", CmdAssignAsSplit),
                                  MenuCommand("&Kierrosajaksi(F6)", CmdAssignAsLap),
                                  MenuCommand("Tarkista &rastit", 40032),
                                  MenuCommand("Tekstin v\xe4rin vaihto", CmdChannelTextColour),
                                  MenuCommand("&N\xe4yt\xf6n taustav\xe4rin vaihto", CmdChannelBackColour)})}};
}

MenuTemplate CompetitorMenu() {
  return MenuTemplate{"HENKILOMENU",
                      {MenuPopup("&Kilpailijakorjailut",
                                 {MenuCommand("&L\xe4ht\xf6" "ajaksi", CmdAssignAsStart),
                                  MenuCommand("&Maaliajaksi=F1", CmdAssignAsFinish),
                                  MenuCommand("&V\xe4liajaksi=F4", CmdAssignAsSplit),
                                  MenuCommand("&Kierrosajaksi=F6", CmdAssignAsLap),
                                  MenuCommand("Tarkista &rastit", 40032), MenuSeparator(),
                                  MenuCommand("M&uuta kilpailijaa", CmdEditRowCompetitor),
                                  MenuCommand("&Tulokset kilpailijan sarjasta", CmdShowRowClassResults),
                                  MenuCommand("&Ota seurantaan=Nro+S", CmdFollowRowCompetitor),
                                  MenuCommand("&Ennusta v\xe4liaikaa=Nro+V", CmdForecastRowSplit),
                                  MenuCommand("&N\xe4yt\xf6n taustav\xe4rin vaihto", CmdChannelBackColour),
                                  MenuCommand("Tekstin v\xe4rin vaihto", CmdChannelTextColour)})}};
}

void ShowMenu(Hwnd window, const MenuTemplate& menuTemplate, Point screen) {
  // The template's only top entry is the popup itself, so submenu 0 is what gets tracked. The menu
  // is built for each showing and destroyed here once tracking ends.
  const Hmenu menu = LoadMenu(menuTemplate);
  TrackPopupMenu(GetSubMenu(menu, 0), TPM_RIGHTBUTTON, screen.x, screen.y, window);
  DestroyMenu(menu);
}

// Del and Ctrl+F9: a cleared time is kept for the timing history to restore.
int DeleteSelectedTime(int selected, int key) {
  // DeleteTimeEntry reports through lastRemovedId whether it kept a time: only a changed id is
  // noted for the history. Its own return value goes back to the key handler, which uses it as the
  // direction of the selection move.
  const uint32_t before = Times().lastRemovedId;
  const int cleared = DeleteTimeEntry(selected, key);
  if (Times().lastRemovedId != before) NoteRemovedTime(Times().lastRemovedId);
  return cleared;
}

void ClearRowTime(Hwnd window) {
  TimeEntry* row = SelectedEntry();
  if (!row || !ConfirmTimeRemoval(row)) return;
  // The time must be kept before it is set to 0 on the next line, since the row is what it is
  // copied from.
  if (const uint32_t kept = KeepRemovedTime(row)) NoteRemovedTime(kept);
  SetTimeEntryTime(row, 0, row->flags & kEntryThousandths);
  // A row without a competitor, or one already assigned, has no more use once its time is gone and
  // is released. Otherwise the row stays in the list with its competitor, and the selection stays
  // on it (direction 0 only refreshes).
  const bool leaves = row->competitor < 0 || row->Assigned();
  if (leaves) row->flags &= static_cast<uint8_t>(~kEntryInUse);
  PostMoveSelection(window, 1, leaves ? kMoveUp : 0);
}

void AssignAsStart(Hwnd window) {
  TimeEntry* row = SelectedEntry();
  if (!row) return;
  // The row borrows the start gate's source letter while the F1 path assigns it, which makes the
  // finish key record a start. This works because OnKeyDown calls AssignTimeEntry before it
  // returns; only the selection move is posted. The row's own letter must be put back afterwards.
  const char own = row->source;
  row->source = StartupSettings().startGateSource;
  OnKeyDown(window, VK_F1);
  row->source = own;
}

// The commands of "Valittu aika" act on the selected row; without one (or without the
// competitor or time the command needs) the operator is told in the status bar rather
// than left with nothing.
struct RowCommand {
  int command;
  const char* name;
  bool needsCompetitor;
  bool needsTime;
};
constexpr RowCommand kRowCommands[] = {
    {CmdAssignAsStart, "L\xe4ht\xf6" "ajaksi", true, true},
    {CmdAssignAsSplit, "V\xe4liajaksi", true, true},
    {CmdAssignAsFinish, "Maaliajaksi", true, true},
    {CmdAssignAsLap, "Kierrosajaksi", true, true},
    {CmdCopyRowTime, "Tee ajasta kopio", false, true},
    {CmdClearRowTime, "Poista t\xe4m\xe4 aika", false, false},
    {CmdEditRowTime, "Muuta aikaa", false, false},
    {CmdEditRowCompetitor, "Muuta kilpailijaa", true, false},
    {CmdShowRowClassResults, "Tulokset kilpailijan sarjasta", true, false},
    {CmdFollowRowCompetitor, "Ota seurantaan", true, false},
    {CmdForecastRowSplit, "Ennusta v\xe4liaikaa", true, false},
};

// True when the command can act on `row`; otherwise says why in the status bar.
bool RowReady(int command, const TimeEntry* row) {
  // Commands outside the table pass without a check, even with no row selected, so their handlers
  // must cope with a null row. For those in the table a row in use is required in every case, and
  // the time is tested before the competitor, so a row lacking both is reported as having no time.
  for (const RowCommand& c : kRowCommands) {
    if (c.command != command) continue;
    const char* missing = nullptr;
    if (!row || !row->InUse() || (c.needsTime && !row->HasTime()))
      missing = "ei valittua aikaa";
    else if (c.needsCompetitor && !HasCompetitor(row))
      missing = "valitulla ajalla ei ole kilpailijaa";
    if (!missing) return true;
    SetStatusText(std::string(c.name) + ": " + missing, 0);
    return false;
  }
  return true;
}

void ToggleTimeFromNumber(Hwnd window) {
  uint32_t& options = StartupSettings().captureOptions;
  // The option bit itself is the state; the menu's check mark is set from it after the flip, so
  // the two agree. A window without a menu still gets the option changed.
  options ^= kCaptureTimeFromNumber;
  if (Hmenu menu = GetMenu(window))
    CheckMenuItem(menu, CmdTimeFromNumber,
                  MF_BYCOMMAND | ((options & kCaptureTimeFromNumber) ? MF_CHECKED : MF_UNCHECKED));
}

}  // namespace

TimeViewData& TimeView() {
  static TimeViewData view;
  return view;
}

int UpdateTimeViewScrollRange() {
  // The range is at least the number of rows that fit: 5 rows in a view of 20 give 0 to 20. The
  // number is returned even when there is no main window yet.
  const int rows = std::max(CountTimeListRows(), TimeView().rowsShown);
  if (Hwnd main = MainWindow()) SetScrollRange(main, 0, rows);
  return rows;
}

namespace {

// What the view showed at its last refresh, to see what arrived since.
struct FollowState {
  // -1 until the first refresh, so rows already in the list then do not count as arrivals.
  int rows = -1;
  int lastShown = 0;  // one past the last row in view
  // Only compared with entries of the list and never read through, so it does no harm if the entry
  // has since left the list.
  const TimeEntry* selected = nullptr;
};

FollowState& Followed() {
  static FollowState state;
  return state;
}

// Rows arrived since the last refresh. The selection stays on the row it was on (a time
// inserted above it must not hand the operator's typing to another row), and while the
// newest row was in view the view moves down with the list, so new times stay in sight.
void FollowArrivals() {
  TimeViewData& view = TimeView();
  FollowState& last = Followed();
  const int rows = CountTimeListRows();
  if (rows < last.rows || (rows > 0 && view.firstShown >= rows)) {
    // The list shrank under the view (compacted, emptied, another competition): the view
    // comes back onto its rows, or it would show nothing and never follow new times.
    view.firstShown = std::clamp(view.firstShown, 0, std::max(0, rows - view.rowsShown));
    // The offset is held within the rows that are both in view and in the list; with an empty list
    // both limits are 0, and so is the offset.
    view.selectedOffset = std::clamp(view.selectedOffset, 0, std::max(0, std::min(view.rowsShown, rows - view.firstShown) - 1));
  } else if (last.rows >= 0 && rows > last.rows) {
    // With 20 rows shown from row 80 of 100 and the last row (99) selected, three times added at
    // the end make 103 rows. Row 99 is still the same entry, the view moves to 83 and the offset
    // becomes 16, so the selected row is still 99.
    const int added = rows - last.rows;
    int selected = view.SelectedRow();
    if (last.selected && GetTimeEntryAt(selected) != last.selected) {
      // An insertion above can push the selected entry down by at most the number of rows added,
      // so the search stops there. If the entry is not found, the selection keeps its row number.
      for (int k = 1; k <= added; ++k) {
        if (GetTimeEntryAt(selected + k) == last.selected) {
          selected += k;
          break;
        }
      }
    }
    // Follows only if the previous view reached the end of the list as it was then; an operator
    // who has scrolled up to older rows is left there.
    if (last.lastShown >= last.rows && view.rowsShown > 0 && rows > view.firstShown + view.rowsShown)
      view.firstShown = rows - view.rowsShown;
    // May be negative or beyond the view when the view has moved on from the selection.
    // SelectedRow() still gives the right row, and MoveTimeSelection allows for such an offset.
    view.selectedOffset = selected - view.firstShown;
  }
  last.rows = rows;
  last.lastShown = view.firstShown + view.rowsShown;
  last.selected = GetTimeEntryAt(view.SelectedRow());
}

}  // namespace

void RefreshTimeViewWindow(Hwnd window) {
  // Must come before the selected row is read: it may change both the first row shown and the
  // offset.
  FollowArrivals();
  const int selected = TimeView().SelectedRow();
  SetSelectedTimeRow(selected);
  InvalidateWindow(window);
  // A burst of times paints the view once, when the queue has emptied, and not once for
  // each time: painting the rows costs far more than taking a time in.
  constexpr int kMostDeferred = 256;
  TimeViewData& view = TimeView();
  // The window is already invalidated, so a skipped update loses nothing: the paint comes when the
  // queue empties. The count makes every 256th deferred refresh paint anyway, so that a steady
  // stream of messages cannot freeze the picture.
  if (PendingMessages() == 0 || ++view.paintsDeferred >= kMostDeferred) {
    view.paintsDeferred = 0;
    UpdateWindow(window);
  }
  SetScrollPos(window, selected);
}

void ResetTimeView(Hwnd window, int purge) {
  CompactTimeList(purge);
  TimeView().firstShown = 0;
  TimeView().selectedOffset = 0;
  RefreshTimeView(window);
}

int RowFromPoint(Point client) {
  const TimeViewData& view = TimeView();
  const int height = std::max(1, view.rowHeight);
  const int last = CountTimeListRows() - view.firstShown - 1;
  // The result is an offset from the first row shown, not a row number. With the area starting at
  // y 30 and rows 16 pixels high, y 70 gives offset 2. Points below the last row take the last
  // row, points above the area the first, and an empty list gives 0.
  return std::max(0, std::min((client.y - view.listArea.top) / height, last));
}

void PostMoveSelection(Hwnd window, int rows, int direction) {
  // Posted rather than done at once, so the move runs after the current handler has finished with
  // the row. The row count travels in a 16-bit word.
  PostMessage(window, WM_COMMAND, MakeWParam(CmdMoveTimeSelection, static_cast<uint32_t>(rows)), direction);
}

void MoveTimeSelection(Hwnd window, WParam wParam, LParam lParam) {
  TimeViewData& view = TimeView();
  const int n = static_cast<int>(HighWord(wParam));
  const int rows = CountTimeListRows();
  int target = view.SelectedRow();
  if (lParam == kMoveUp) target = std::max(0, target - n);
  // The outer max covers an empty list, where rows - 1 is -1.
  if (lParam == kMoveDown) target = std::max(0, std::min(target + n, rows - 1));
  // The view may have followed new rows away from the selection: the target comes back
  // into view at the selection's place, or at the edge it left by.
  const int offset = std::clamp(view.selectedOffset, 0, std::max(0, view.rowsShown - 1));
  // The view moves only if the target lies outside it. With 20 rows shown from 0 and row 5
  // selected, a move of 25 gives target 30: the view starts at 25 and the offset stays 5. From
  // offset 19, one row down scrolls the view by one.
  if (target < view.firstShown || target >= view.firstShown + view.rowsShown)
    view.firstShown = std::max(0, target - offset);
  view.selectedOffset = target - view.firstShown;
  SetScrollRange(window, 0, std::max(rows, view.rowsShown));
  RefreshTimeView(window);
}

void LayoutMainWindow(Hwnd window) {
  TimeViewData& view = TimeView();
  const AppStateData& app = AppState();
  Rect area = GetClientRect(window);
  if (app.toolbar) area.top += GetWindowRect(app.toolbar).Height() + 4;
  if (app.statusBar) area.bottom -= GetWindowRect(app.statusBar).Height();
  view.listArea = area;
  // The font is made once and reused on later layouts until hasDisplayFont is cleared.
  if (!view.hasDisplayFont) {
    view.displayFont = CreateDisplayFont();
    view.hasDisplayFont = true;
  }
  // Has to precede the division below, since the row height is 0 until the font has been measured.
  MeasureDisplayFont();
  view.rowsShown = std::max(0, area.Height()) / view.rowHeight;
  // The selection goes to the first row shown, because an old offset could lie beyond the rows
  // that fit the new size.
  view.selectedOffset = 0;
  SetSelectedTimeRow(view.SelectedRow());
}

LResult OnKeyDown(Hwnd window, uint32_t key) {
  TimeViewData& view = TimeView();
  const bool shift = GetKeyModifiers() & MOD_SHIFT;
  const bool control = GetKeyModifiers() & MOD_CONTROL;
  const int selected = view.SelectedRow();
  switch (key) {
    // Enter is the keyboard's: the selected row's time correction, wherever the pointer
    // stands, so that what it opens and for which row never hangs on the mouse.
    case VK_RETURN: CorrectRow(window, SelectedEntry()); break;
    case VK_PRIOR: PostMoveSelection(window, view.rowsShown, kMoveUp); break;
    case VK_NEXT: PostMoveSelection(window, view.rowsShown, kMoveDown); break;
    // The large count is cut to the last row by MoveTimeSelection.
    case VK_END: PostMoveSelection(window, 9999, kMoveDown); break;
    case VK_HOME:
      InvalidateWindow(window);
      // Home asks for the assigned rows to be purged as the list is compacted; Shift+Home compacts
      // without purging.
      ResetTimeView(window, shift ? 0 : 1);
      break;
    case VK_UP:
    case VK_DOWN:
      // With Shift the entry itself is moved first, and the selection then goes one row the same
      // way to stay with it.
      if (shift) MoveTimeEntry(selected, key == VK_UP ? -1 : 1);
      PostMoveSelection(window, 1, key == VK_UP ? kMoveUp : kMoveDown);
      break;
    case VK_DELETE: PostMoveSelection(window, 1, DeleteSelectedTime(selected, kDelKey)); break;
    case VK_F1:
    case VK_F4:
    case VK_F6: {
      const int assignKey = key == VK_F1 ? kAssignFinishKey : key == VK_F4 ? kAssignSplitKey : kAssignLapKey;
      // A negative result means the time was not assigned, and the selection then stays for
      // another try.
      if (AssignTimeEntry(selected, assignKey) >= 0) PostMoveSelection(window, 1, kMoveDown);
      break;
    }
    case VK_F5: PostMessage(window, WM_COMMAND, CmdFetchNextArrival, 0); break;
    case VK_F9:
      if (control) {
        // Same as Del, but with the key value that leaves out the question.
        PostMoveSelection(window, 1, DeleteSelectedTime(selected, kNoQuestionDelete));
      } else {
        CompactTimeList(1);
        view.firstShown = 0;
        view.selectedOffset = 0;
        RefreshTimeView(window);
      }
      break;
    case VK_F10:
      // The clock is read here, as the key is handled, so a wait in the message queue does not
      // alter the time taken.
      PostMessage(window, MsgAddTime, TimeMessageWParam('T', false), GetClockTime(kPrecisionHundredths));
      break;
    default:
      // Shift is excluded for the digit row because Shift with a digit types another character: on
      // a Finnish keyboard Shift+0 is '=', which OnChar uses to duplicate the row. Numeric pad
      // keys have codes of their own and are turned into the same digits.
      if (key >= '0' && key <= '9' && !shift)
        OpenBibEntry(window, static_cast<char>(key));
      else if (key >= VK_NUMPAD0 && key <= VK_NUMPAD0 + 9)
        OpenBibEntry(window, static_cast<char>('0' + (key - VK_NUMPAD0)));
      break;
  }
  return 0;
}

LResult OnChar(Hwnd window, char c) {
  if (c == '=') {
    DuplicateTimeRow(TimeView().SelectedRow());
    RefreshTimeView(window);
    return 0;
  }
  const TimeEntry* row = SelectedEntry();
  if (!HasCompetitor(row)) return 0;
  // The competitor's index is sent, not the row, so the command still means the same competitor if
  // the list changes before it is handled.
  if (c == 'S' || c == 's') PostToMain(window, CmdCompetitorFollow, row->competitor);
  if (c == 'V' || c == 'v') PostToMain(window, CmdSplitForecast, row->competitor);
  return 0;
}

LResult OnLButtonDown(Hwnd window, LParam lParam) {
  TimeView().selectedOffset = RowFromPoint(PointOf(lParam));
  RefreshTimeView(window);
  return 0;
}

LResult OnLButtonDblClk(Hwnd window, LParam lParam) {
  const Point p = PointOf(lParam);
  TimeView().selectedOffset = RowFromPoint(p);
  // Told directly, without a refresh, so that the selection is current before the correction or
  // the competitor sheet opens.
  SetSelectedTimeRow(TimeView().SelectedRow());
  TimeEntry* row = SelectedEntry();
  if (!row) return 0;
  // The first 19 character columns are the time part: with characters 8 pixels wide, x below 152
  // corrects the time and anything to the right opens the competitor.
  if (p.x < kMouseTimeColumns * TimeView().charWidth)
    CorrectRow(window, row);
  else if (HasCompetitor(row))
    PostToMain(window, CmdEditCompetitor, row->competitor);
  return 0;
}

LResult OnContextMenu(Hwnd window, WParam wParam, LParam lParam) {
  const Point screen = PointOf(lParam);
  // WM_CONTEXTMENU gives screen coordinates. Finding the row and column needs client ones, while
  // the menu is placed by the screen point.
  const Point client = ScreenToClient(window, screen);
  TimeView().selectedOffset = RowFromPoint(client);
  // The selection is moved and shown before the menu opens, since the menu's commands act on the
  // selected row.
  RefreshTimeView(window);
  const TimeEntry* row = SelectedEntry();
  if (row && client.x < kMouseTimeColumns * TimeView().charWidth) {
    ShowMenu(window, TimeMenu(), screen);
    return 0;
  }
  if (HasCompetitor(row)) {
    ShowMenu(window, CompetitorMenu(), screen);
    return 0;
  }
  return DefWindowProc(window, WM_CONTEXTMENU, wParam, lParam);
}

LResult OnVScroll(Hwnd window, WParam wParam) {
  TimeViewData& view = TimeView();
  const int rows = CountTimeListRows();
  switch (LowWord(wParam)) {
    // Line and page steps change only the first row shown; the offset is kept, so the selected row
    // moves along with the view. Going past either end is corrected after the switch.
    case SB_LINEUP: --view.firstShown; break;
    case SB_LINEDOWN: ++view.firstShown; break;
    case SB_PAGEUP: view.firstShown -= view.rowsShown; break;
    case SB_PAGEDOWN: view.firstShown += view.rowsShown; break;
    case kScrollTop: view.firstShown = 0; break;
    case kScrollBottom: view.firstShown = rows - view.rowsShown; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: {
      // The bar's position is the selected row: the thumb takes the selection with it,
      // and the view keeps the selection where it was on the screen.
      const int target = std::clamp(ScrollThumbPosition(wParam), 0, std::max(0, rows - 1));
      // With 100 rows, 20 shown and offset 5, a thumb at 97 would start the view at 92; it is held
      // to 80 and the offset becomes 17, so row 97 is still the one selected.
      view.firstShown = std::clamp(target - view.selectedOffset, 0, std::max(0, rows - view.rowsShown));
      view.selectedOffset = target - view.firstShown;
      RefreshTimeView(window);
      return 0;
    }
    default: return 0;
  }
  // The order of these two limits matters: with fewer rows than fit, the first gives a negative
  // start, which the second raises to 0.
  if (rows - view.firstShown < view.rowsShown) view.firstShown = rows - view.rowsShown;
  view.firstShown = std::max(0, view.firstShown);
  RefreshTimeView(window);
  return 0;
}

LResult OnActivate(Hwnd window, WParam wParam) {
  // A low word of 0 means the window is being deactivated, which needs no refresh.
  if (LowWord(wParam) == 0) return 1;
  RefreshTimeView(window);
  return 0;
}

bool TimeListCommand(Hwnd window, int command, WParam wParam, LParam lParam) {
  TimeEntry* row = SelectedEntry();
  // A command that cannot act on the row counts as handled, since the operator has already been
  // told why.
  if (!RowReady(command, row)) return true;
  switch (command) {
    case CmdCaptureTimeKey: OnKeyDown(window, VK_F10); break;
    case CmdAssignAsFinish: OnKeyDown(window, VK_F1); break;
    case CmdAssignAsSplit: OnKeyDown(window, VK_F4); break;
    case CmdAssignAsLap: OnKeyDown(window, VK_F6); break;
    case CmdAssignAsStart: AssignAsStart(window); break;
    case CmdEditRowCompetitor:
      if (HasCompetitor(row)) PostToMain(window, CmdEditCompetitor, row->competitor);
      break;
    case CmdShowRowClassResults:
      if (HasCompetitor(row)) AssignServices().printClassResults(CompetitorAt(row->competitor).classIndex);
      break;
    case CmdFollowRowCompetitor: OnChar(window, 'S'); break;
    case CmdForecastRowSplit: OnChar(window, 'V'); break;
    case CmdClearRowTime: ClearRowTime(window); break;
    case CmdCopyRowTime:
      // The copy enters the list as a new time through the same message as F10, with source letter
      // K and the row's own precision.
      if (row && row->HasTime())
        PostMessage(window, MsgAddTime, TimeMessageWParam('K', row->flags & kEntryThousandths), row->time);
      break;
    case CmdEditRowTime: CorrectRow(window, row); break;
    case CmdRepaintTimeList:
      InvalidateWindow(window);
      ResetTimeView(window, 1);
      break;
    case CmdMoveTimeSelection: MoveTimeSelection(window, wParam, lParam); break;
    case CmdTimeFromNumber: ToggleTimeFromNumber(window); break;
    case CmdJoysticks: ToggleJoysticks(window); break;
    case CmdChannelTextColour: ChooseChannelTextColour(window); break;
    case CmdChannelBackColour: ChooseChannelBackColour(window); break;
    case CmdDisplayParams: OpenDisplayParams(window); break;
    case CmdEditCompetitor:
      // The index came in a posted message, and the competition may have changed since, so it is
      // checked again here.
      if (lParam >= 0 && lParam < Event().CompetitorCount()) EditCompetitor(window, static_cast<int>(lParam));
      break;
    // False leaves the command to the caller. That includes some posted from here, such as
    // CmdFetchNextArrival, CmdCompetitorFollow and CmdSplitForecast.
    default: return false;
  }
  return true;
}

}  // namespace tikora
