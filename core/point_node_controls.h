// Dialog controls over split points: check buttons for the distances a class has, and
// combo boxes listing a class's points or an array of distances, with the finish as
// "MAALI".
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/window/messages.h"
#include "platform/window/window.h"

namespace tikora {

// Sets check box firstId + i to `state` for every node of the class whose key equals
// entry i of `distances`; the array ends at its first entry of kFinishKey or more.
void CheckClassPointButtons(int cls, platform::Hwnd dialog, int firstId, const float* distances, int state);

// Empties the combo box and lists the class's nodes of the kind as "%6.2f km",
// selecting the first. Returns the count.
int FillClassPointCombo(platform::Hwnd combo, int cls, uint8_t kind);
// Empties the combo box and lists the distances as "%6.2f"; with `finish` "MAALI" is
// added and selected, else the first item is selected. Returns the item count.
int FillDistanceCombo(platform::Hwnd combo, const float* distances, int count, bool finish);
// When no item reads as the distance, adds it as "<distance> km" and selects it;
// otherwise the selection stays. Returns the item count.
int SelectDistanceInCombo(platform::Hwnd combo, float distance);
// The selected item's distance: -1 when nothing is selected, kFinishKey for a text
// beginning with "M" ("MAALI"), else the leading number ("," or "." as the point).
float GetSelectedDistance(platform::Hwnd combo);

// Rows of controls, one row per split point, cut from model controls of a dialog
// template: column k is modelled by the control with id kPointColumnIds[k], and row n's
// control in that column gets that id + n.
inline constexpr std::array<int, 5> kPointColumnIds = {2000, 2100, 2300, 2400, 2200};
inline constexpr int kMaxPointRows = 74;
inline constexpr int kPointRowsMeasure = -1;  // record the model controls, then remove them
inline constexpr int kPointRowsDestroy = -2;  // remove every row made

// The model controls as measured: one layout for the program, one dialog at a time.
struct PointControlLayout {
  struct Column {
    int left = 0;
    int width = 0;
    uint32_t style = 0;
    platform::Font font;
    platform::WindowKind kind = platform::WindowKind::Static;
  };
  std::array<Column, kPointColumnIds.size()> columns{};
  int top = 0;
  int height = 0;
  void Reset() { *this = PointControlLayout{}; }
};
PointControlLayout& PointControls();

// `modeOrRow` kPointRowsMeasure or kPointRowsDestroy, or the row's position (0 or more)
// with `row` its number in the ids. Column 0 shows `label` read-only; a button column
// gets a button "1". 0, -1 when a control could not be made, -2 when a model is missing.
int CreatePointControlRow(platform::Hwnd dialog, int modeOrRow, int row, std::string_view label, int columns);
// One row per distance ("%6.1f", "Maali" for the finish), or the two modes passed on.
// The number of rows, or -1 when a row failed.
int CreatePointControlRows(platform::Hwnd dialog, int mode, const float* distances, int count, int columns);

}  // namespace tikora
