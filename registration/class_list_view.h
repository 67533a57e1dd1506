// The class list view "SARJAT" of the class maintenance window: one row per class, the
// columns of [Sarja], sorting by a column heading, a current row and a set of marked
// rows (click, Ctrl+click, Shift+click) that the window's commands act on.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/messages.h"
#include "platform/window/paint.h"

namespace tikora {

inline constexpr int kMaxClassListColumns = 20;
inline constexpr const char* kClassListSection = "Sarja";
inline constexpr int kCmdOpenClassSheet = 170;  // posted to the owner on a double click

struct ClassListColumn {
  uint8_t code = 0;  // 'A'..'Q' of the field catalogue
  std::string heading;
  int16_t width = 0;  // below 1: sized to the contents
};

// One class list exists at a time.
struct ClassListViewData {
  platform::Hwnd window = 0;
  std::vector<ClassListColumn> columns;
  std::vector<bool> marks;  // one per row
  int32_t anchor = -1;
  int32_t currentRow = 0;
  int32_t sortColumn = 0;
  int32_t sortSign = 1;
  void Reset();
};
ClassListViewData& ClassListView();

// The colour of a marked row.
inline constexpr platform::Colour kClassMarkColour = platform::Rgb(0, 255, 255);

// Reads the columns of [Sarja]; the built-in sixteen when the section holds fewer than
// three keys. Returns the number of columns.
int ReadClassListColumns();
// Creates the list over the owner's client area (refill false) or refills it; option
// bit 0 lists relay classes only. The list, or 0 after destroying it on a failure.
platform::Hwnd CreateClassListView(platform::Hwnd owner, bool refill, int options);
void DestroyClassListView();

std::string FormatClassListCell(int cls, int column);
int CompareClassListViewRows(int a, int b, int column);

// WM_NOTIFY of the list, forwarded by its owner: the class of the current row, -1 when
// the notification does not give one.
int HandleClassListViewNotify(platform::Hwnd owner, platform::LParam notification);
// Paints every row marked or plain and scrolls `row` into view.
void RedrawMarkedListViewItems(platform::Hwnd list, int row);
bool IsClassRowMarked(int row);
void SetClassRowMark(int row, bool marked);
void ClearClassRowMarks();

// The row's item value; -1 for a negative row.
int GetListViewItemParam(int row, platform::Hwnd list);
// The row whose text is the class's code (class 1 for an index outside 1..N).
int FindListViewClassRow(int cls, platform::Hwnd list);

}  // namespace tikora
