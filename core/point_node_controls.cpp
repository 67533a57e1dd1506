#include "core/point_node_controls.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "core/point_nodes.h"
#include "core/text_utils.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"

namespace tikora {

using namespace platform;

namespace {

constexpr const char* kFinishItem = "MAALI";

float ItemDistance(std::string text) {
  if (!text.empty() && text[0] == 'M') return kFinishKey;
  return static_cast<float>(ParseDecimal(text.data()));
}

// The fewest decimals that read back as the distance: a whole number of km keeps its
// short form, and 7.5 km never turns into an item that reads 8.
std::string DistanceItem(float distance) {
  char text[64];
  for (int decimals = 0; decimals <= 6; ++decimals) {
    snprintf(text, sizeof text, "%.*f km", decimals, static_cast<double>(distance));
    if (ItemDistance(text) == distance) break;
  }
  return text;
}

}  // namespace

void CheckClassPointButtons(int cls, Hwnd dialog, int firstId, const float* distances, int state) {
  VisitClassPoints(cls, [&](const PointNode& node) {
    for (int i = 0; distances[i] < kFinishKey; ++i) {
      if (distances[i] != node.key) continue;
      CheckDlgButton(dialog, firstId + i, state);
      break;
    }
    return true;
  });
}

int FillClassPointCombo(Hwnd combo, int cls, uint8_t kind) {
  ComboResetContent(combo);
  int count = 0;
  VisitClassPoints(cls, [&](const PointNode& node) {
    if (node.kind != kind) return true;
    char text[48];
    snprintf(text, sizeof text, "%6.2f km", static_cast<double>(node.key));
    ComboAddString(combo, text);
    ++count;
    return true;
  });
  if (count > 0) ComboSetCurSel(combo, 0);
  return count;
}

int FillDistanceCombo(Hwnd combo, const float* distances, int count, bool finish) {
  ComboResetContent(combo);
  for (int i = 0; i < count; ++i) {
    char text[48];
    snprintf(text, sizeof text, "%6.2f", static_cast<double>(distances[i]));
    ComboAddString(combo, text);
  }
  if (finish)
    ComboSetCurSel(combo, ComboAddString(combo, kFinishItem));
  else if (count > 0)
    ComboSetCurSel(combo, 0);
  return ComboGetCount(combo);
}

int SelectDistanceInCombo(Hwnd combo, float distance) {
  const int count = ComboGetCount(combo);
  for (int i = 0; i < count; ++i)
    if (ItemDistance(ComboGetItemText(combo, i)) == distance) return count;
  ComboSetCurSel(combo, ComboAddString(combo, DistanceItem(distance)));
  return ComboGetCount(combo);
}

float GetSelectedDistance(Hwnd combo) {
  const int selected = ComboGetCurSel(combo);
  if (selected < 0) return -1.0f;
  return ItemDistance(ComboGetItemText(combo, selected));
}

PointControlLayout& PointControls() {
  static PointControlLayout layout;
  return layout;
}

namespace {

bool IsButtonKind(WindowKind kind) {
  return kind == WindowKind::PushButton || kind == WindowKind::DefPushButton || kind == WindowKind::CheckBox ||
         kind == WindowKind::AutoCheckBox || kind == WindowKind::RadioButton || kind == WindowKind::AutoRadioButton;
}

int MeasurePointColumns(Hwnd dialog, int columns) {
  PointControlLayout& layout = PointControls();
  for (int k = 0; k < columns; ++k) {
    Hwnd model = GetDlgItem(dialog, kPointColumnIds[static_cast<size_t>(k)]);
    if (!model) return -2;
    const Rect at = GetWindowRect(model);
    PointControlLayout::Column& column = layout.columns[static_cast<size_t>(k)];
    column.left = at.left;
    column.width = at.Width();
    column.style = GetWindowStyle(model);
    column.font = GetWindowFont(model);
    column.kind = GetWindowKind(model);
    layout.top = at.top;
    layout.height = at.Height();
  }
  for (int k = 0; k < columns; ++k) DestroyWindow(GetDlgItem(dialog, kPointColumnIds[static_cast<size_t>(k)]));
  return 0;
}

void DestroyPointRows(Hwnd dialog, int columns) {
  for (int k = 0; k < columns; ++k) {
    for (int n = 0; n < kMaxPointRows; ++n) {
      Hwnd control = GetDlgItem(dialog, kPointColumnIds[static_cast<size_t>(k)] + n);
      if (!control) break;
      DestroyWindow(control);
    }
  }
}

}  // namespace

int CreatePointControlRow(Hwnd dialog, int modeOrRow, int row, std::string_view label, int columns) {
  columns = std::clamp(columns, 0, static_cast<int>(kPointColumnIds.size()));
  if (modeOrRow == kPointRowsMeasure) return MeasurePointColumns(dialog, columns);
  if (modeOrRow == kPointRowsDestroy) {
    DestroyPointRows(dialog, columns);
    return 0;
  }
  if (modeOrRow < 0 || row < 0 || row >= kMaxPointRows) return -1;
  const PointControlLayout& layout = PointControls();
  const int top = layout.top + modeOrRow * (layout.height + 2);
  for (int k = 0; k < columns; ++k) {
    const PointControlLayout::Column& column = layout.columns[static_cast<size_t>(k)];
    const Rect at{column.left, top, column.left + column.width, top + layout.height};
    const int id = kPointColumnIds[static_cast<size_t>(k)] + row;
    Hwnd control = 0;
    if (k == 0)
      control = CreateControl(dialog, column.kind, id, label, WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_READONLY, at);
    else if (IsButtonKind(column.kind))
      control = CreateControl(dialog, WindowKind::PushButton, id, "1", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, at);
    else
      control = CreateControl(dialog, column.kind, id, "", WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP, at);
    if (!control) return -1;
    SetWindowFont(control, column.font);
  }
  return 0;
}

int CreatePointControlRows(Hwnd dialog, int mode, const float* distances, int count, int columns) {
  if (mode == kPointRowsMeasure || mode == kPointRowsDestroy)
    return CreatePointControlRow(dialog, mode, 0, {}, columns);
  for (int n = 0; n < count; ++n) {
    char label[32];
    if (distances[n] >= kFinishKey)
      snprintf(label, sizeof label, "Maali");
    else
      snprintf(label, sizeof label, "%6.1f", static_cast<double>(distances[n]));
    if (CreatePointControlRow(dialog, n, n, label, columns) < 0) return -1;
  }
  return count;
}

}  // namespace tikora
