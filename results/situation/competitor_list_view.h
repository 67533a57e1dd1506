// The competitor list view "KILPAILIJAT": a report-style list of competitors with columns
// the operator chooses, orders, sizes and saves in [KILPAILIJA]. Rows store only their
// bib label and the competitor index; every other cell is formatted when asked for.
// The label convention ("%d", "%d *", "%d !") and the row helpers serve the other list
// windows of results too.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/dialog.h"
#include "platform/window/paint.h"

namespace tikora {

inline constexpr int kMaxListColumns = 20;
inline constexpr int kCmdListViewEdit = 170;  // posted to the owner on a double click
inline constexpr const char* kListColumnSection = "KILPAILIJA";

// Ids of SARAKE_VALINTA.
enum : int {
  kColumnPosition = 1600,
  kColumnField = 1601,
  kColumnHeading = 1602,
  kColumnAdd = 1603,
  kColumnCancel = 1604,
};

struct ListColumn {
  uint8_t code = 0;     // field-catalogue code
  std::string heading;
  int16_t width = 0;    // 0 or less: sized to the contents
};

struct CompetitorListViewData {
  std::vector<ListColumn> columns;  // the built-in layout after Reset
  int sortColumn = 0;
  int sortSign = 1;
  int highlighted = -1;         // row last clicked or found
  int lastFound = -1;           // competitor last found in a list; the situation windows open on its class
  int16_t classListOrder = 0;   // order code of class lists; 0 the placing order
  void Reset();
};
CompetitorListViewData& CompetitorListView();

// The order code the start-management dialogs set for class lists (0: placing order).
int16_t& ClassListOrder();

// The colour a found or clicked row is painted with.
inline constexpr platform::Colour kListHighlightColour = platform::Rgb(0, 255, 255);

// "%d *" out of the results, else "%d !" with a comment, else "%d".
std::string ListRowLabel(int competitor);

platform::Hwnd CreateCompetitorListView(platform::Hwnd parent, bool fromSettings);
int AddListViewColumns(platform::Hwnd list, std::string_view section, bool fromSettings);
// `order` ends at kEndOfOrder. 0 after destroying the list when a row cannot be added.
int FillCompetitorListView(platform::Hwnd list, std::span<const uint16_t> order);
// WM_NOTIFY of the list, forwarded by its owner.
platform::LResult HandleCompetitorListViewNotify(platform::Hwnd owner, platform::LParam notification);

// The competitor of a row: -1 negative row, -3 unreadable, -2 negative data. A valid
// competitor is shown in the main window's class status line first.
int OpenListViewCompetitor(int row, platform::Hwnd list);
// The row labelled as the competitor, -1 none; remembers the competitor as last found.
int FindListViewBib(int competitor, platform::Hwnd list);
// Repaints one row with a text background, then restores the list's own.
void RedrawListViewItem(platform::Hwnd list, int row, platform::Colour colour);
// Repaints every row plainly, then finds the competitor's row, scrolls to it and
// paints it highlighted. The row, -1 when the competitor is not listed.
int HighlightListCompetitor(platform::Hwnd list, int competitor);
// A click on a column heading: the same column again turns the direction, another
// column sorts ascending.
void ChooseSortColumn(int column, int* sortColumn, int* sortSign);
// LVN_COLUMNCLICK on a list of competitor rows: the sort state follows the column, the
// rows are sorted by `sort`, and the competitor of row `selected` is highlighted again.
// Returns its new row.
int ResortOnColumnClick(platform::Hwnd list, platform::LParam notification, int selected, int* sortColumn,
                        int* sortSign, const std::function<void(platform::Hwnd)>& sort);

std::string FormatListViewCell(int competitor, int column);
int CompareListViewRows(int a, int b, int column);

int CountListColumns();
int SwapListColumns(int a, int b);          // -1 refused
int InsertListColumn(int position, int code, std::string_view heading);  // the code, -1 refused
int DeleteListColumn(int column);           // new count, -1 refused
void FreeListColumnHeadings();
int ReadListColumns(std::string_view section);
int WriteListColumns(platform::Hwnd list);  // -1 with fewer than 2 columns

// SARAKE_VALINTA, opened with the host's current column.
platform::LResult ColumnSelectDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                      platform::LParam lParam);
const platform::DialogTemplate& ColumnSelectTemplate();

}  // namespace tikora
