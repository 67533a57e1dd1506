/*
 * Marks check boxes from a class's points: each node's key is looked up by exact comparison among
 * the caller's distances, and the first equal entry decides the box.
 */
#include "core/point_node_controls.h"

#include "core/point_nodes.h"
#include "platform/window/dialog.h"

namespace tikora {

using namespace platform;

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

}  // namespace tikora
