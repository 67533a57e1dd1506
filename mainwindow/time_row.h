// A row of the time list as the main window paints it: the prefix (sequence number,
// source letter, time, kind mark) and up to nine competitor fields at the columns the
// operator chose (section "Aikarivi"), in the colours of the row's channel. Also the
// same row as plain text for printing.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/records.h"
#include "services/time_list.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"

namespace tikora {

inline constexpr int kTimeRowColumns = 9;
// Column i shows the field of letter kTimeRowLetters[i].
inline constexpr const char* kTimeRowLetters = "efbgcahin";
inline constexpr uint8_t kColumnShown = 7;
inline constexpr uint8_t kNoColumn = 255;

struct TimeRowColumn {
  uint8_t start = 0;    // 0-based character column
  uint8_t width = 0;
  uint8_t enabled = 0;  // kColumnShown or 0
};

struct TimeRowLayoutData {
  std::array<TimeRowColumn, kTimeRowColumns> columns{};
  std::array<uint8_t, kTimeRowColumns> order{};  // column indexes by start; kNoColumn empty
  void Reset();  // the built-in layout, sorted
};
TimeRowLayoutData& TimeRowLayout();

// From section "Aikarivi" (9) or the built-in layout when it has no key (0).
int LoadTimeRowLayout();
// One column from its key (the letter, else its character code); the length of the
// value read, 0 when absent.
int ParseTimeRowColumn(char letter, int column, int defaultWidth);
// Writes an enabled column to "Aikarivi"; a disabled one writes nothing.
void SaveTimeRowColumn(char letter, int column);
void SortTimeRowColumns();

// The field into the row at the column's start, exactly its width. The new end.
int PlaceTimeRowField(std::string_view field, std::string& row, int end, int column);

// What the row shows of its competitor: the mode (-1 nothing, 0 result, 1 split,
// 2 lap, 7 unfinished and 8 finished fitness) and its values.
struct TimeRowValues {
  int mode = -1;
  int rank = 0;
  TimeValue time = 0;
  float distance = 0;
  int pointOrdinal = 0;
};
TimeRowValues ComputeTimeRowValues(int competitor, bool fitnessBranch);
// One field's text; its length (0 for an empty field).
int FormatTimeRowField(char letter, std::string& out, int competitor, const TimeRowValues& values);

// The row prefix into `out`; returns the colour slot (character - 32) of the row.
int FormatTimeListEntry(const TimeEntry* row, std::string& out);
// Colour slot of a row by its use or source.
int TimeRowSlot(const TimeEntry* row);

void PaintTimeRow(platform::Surface& surface, const TimeEntry* row, int y, const std::string& prefix);
void PaintTimeListHeader(platform::Surface& surface, int y);
// The row as plain text, every field at its own column; returns the length.
int BuildTimeRowText(const TimeEntry* row, std::string& out);

// WM_PAINT of the main window.
void PaintTimeList(platform::Hwnd window);

}  // namespace tikora
