// The time list in the main window: the view (first row shown, selected row, rows that
// fit, row height and character width, the list area), the keys, characters, mouse,
// context menus and scrolling of the list, and the commands that act on the selected
// row.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "services/shell_hooks.h"

namespace tikora {

struct TimeViewData {
  int firstShown = 0;
  int selectedOffset = 0;   // the selected row relative to the first row shown
  int rowsShown = 0;
  int rowHeight = 0;        // pixels; 0 until the display font is measured
  int charWidth = 0;
  platform::Rect listArea;  // below the toolbar, above the status bar
  bool hasDisplayFont = false;
  platform::Font displayFont;
  std::string displayFontFace;
  bool headerRowRequest = false;  // the next paint shows the column header at the cursor
  int paintsDeferred = 0;         // refreshes left to the paint when the queue empties

  int SelectedRow() const { return firstShown + selectedOffset; }
  void Reset() { *this = TimeViewData(); }
};
TimeViewData& TimeView();

// Key codes of the time list's own commands.
inline constexpr int CmdCaptureTimeKey = 1287;
inline constexpr int CmdAssignAsFinish = 1281;
inline constexpr int CmdAssignAsStart = 1282;
inline constexpr int CmdAssignAsSplit = 1283;
inline constexpr int CmdAssignAsLap = 1284;
inline constexpr int CmdEditRowCompetitor = 1285;
inline constexpr int CmdShowRowClassResults = 1286;
inline constexpr int CmdFollowRowCompetitor = 40019;
inline constexpr int CmdForecastRowSplit = 40020;
inline constexpr int CmdClearRowTime = 1010;
inline constexpr int CmdCopyRowTime = 1009;
inline constexpr int CmdEditRowTime = 1171;
inline constexpr int CmdRepaintTimeList = 1011;
inline constexpr int CmdFetchNextArrival = 40027;
inline constexpr int CmdTimeFromNumber = 40039;

// Sets the scroll range to 0 .. the larger of the rows in use and the rows shown, and
// returns that number.
int UpdateTimeViewScrollRange();
// Invalidates and updates the window; the scroll position follows the selected row.
// While more messages wait (a burst of device times) the paint waits for the queue to
// empty, but never more than a few hundred refreshes.
void RefreshTimeViewWindow(platform::Hwnd window);
// Compacts the list (purging assigned rows when asked) and shows it from the top.
void ResetTimeView(platform::Hwnd window, int purge);
// The row offset under client y (within the rows in use after the first shown).
int RowFromPoint(platform::Point client);
// Posts CmdMoveTimeSelection: `rows` up (direction 1) or down (2).
void PostMoveSelection(platform::Hwnd window, int rows, int direction);
// CmdMoveTimeSelection: high word of wParam rows, lParam 1 up, 2 down.
void MoveTimeSelection(platform::Hwnd window, platform::WParam wParam, platform::LParam lParam);

// The list area, the display font's metrics and the rows that fit.
void LayoutMainWindow(platform::Hwnd window);

platform::LResult OnKeyDown(platform::Hwnd window, uint32_t key);
platform::LResult OnChar(platform::Hwnd window, char c);
platform::LResult OnLButtonDown(platform::Hwnd window, platform::LParam lParam);
platform::LResult OnLButtonDblClk(platform::Hwnd window, platform::LParam lParam);
platform::LResult OnContextMenu(platform::Hwnd window, platform::WParam wParam, platform::LParam lParam);
platform::LResult OnVScroll(platform::Hwnd window, platform::WParam wParam);
platform::LResult OnActivate(platform::Hwnd window, platform::WParam wParam);

// The commands of the time list and its context menus; false for another command.
bool TimeListCommand(platform::Hwnd window, int command, platform::WParam wParam, platform::LParam lParam);

}  // namespace tikora
