#include "core/point_node_controls.h"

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

}  // namespace tikora
