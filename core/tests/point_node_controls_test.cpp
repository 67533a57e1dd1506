/*
 * Checks how CheckClassPointButtons puts a state on a row of check boxes according to the points
 * of a class. The fixture gives class 1 nodes of several kinds, and the test makes buttons whose
 * consecutive ids follow the entries of a distance array.
 */
#include "core/point_node_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/event_data.h"
#include "core/point_nodes.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/tests/window_test_support.h"

namespace tikora {
namespace {

using namespace platform;

class PointNodeControlsTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    Event().Reset(8, 4);
    Event().Header().seq = 1;
    SetPointNode(false, 1, 2.5f, 100, 'V');
    SetPointNode(false, 1, 5.0f, 3, 'B');
    SetPointNode(false, 1, 5.0f, 200, 'V');
    SetPointNode(false, 1, 12.0f, 300, 'A');
    SetPointNode(false, 1, kFinishKey, 400, 'V');
    window = MakeRecordingWindow(&log);
  }
  Hwnd Make(WindowKind kind, int id) { return CreateControl(window, kind, id, "", WS_CHILD | WS_VISIBLE, Rect{0, 0, 50, 20}); }

  Hwnd window = 0;
  std::vector<Received> log;
};

TEST_F(PointNodeControlsTest, ClassPointButtonsTakeTheStateUpToTheEndMark) {
  for (int id = 100; id < 105; ++id) Make(WindowKind::AutoCheckBox, id);
  // 12 stands after the end mark and is never looked at; 2.5 has no button.
  const float distances[] = {5.0f, 7.5f, kFinishKey, 12.0f, 100000.0f};
  // Button 100 + i belongs to distances[i]. The class has 5.0, so 100 is checked, and it lacks
  // 7.5, so 101 stays clear. The class has a node at the finish key too, but here that key ends
  // the array, so 102 stays clear.
  CheckClassPointButtons(1, window, 100, distances, BST_CHECKED);
  std::vector<int> checked;
  for (int id = 100; id < 105; ++id) checked.push_back(IsDlgButtonChecked(window, id));
  EXPECT_EQ(checked, (std::vector<int>{1, 0, 0, 0, 0}));
  // Checked by hand, so that the unchecking call below has a state at 7.5 to leave alone.
  CheckDlgButton(window, 101, BST_CHECKED);
  CheckClassPointButtons(1, window, 100, distances, BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(window, 100), 0);
  EXPECT_EQ(IsDlgButtonChecked(window, 101), 1) << "a distance the class lacks keeps its state";
  CheckClassPointButtons(2, window, 100, distances, BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(window, 100), 0) << "a class without points checks nothing";
}

}  // namespace
}  // namespace tikora
