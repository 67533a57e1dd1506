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
  std::vector<std::string> Items(Hwnd combo) {
    std::vector<std::string> items;
    for (int i = 0; i < ComboGetCount(combo); ++i) items.push_back(ComboGetItemText(combo, i));
    return items;
  }

  Hwnd window = 0;
  std::vector<Received> log;
};

TEST_F(PointNodeControlsTest, ClassPointButtonsTakeTheStateUpToTheEndMark) {
  for (int id = 100; id < 105; ++id) Make(WindowKind::AutoCheckBox, id);
  // 12 stands after the end mark and is never looked at; 2.5 has no button.
  const float distances[] = {5.0f, 7.5f, kFinishKey, 12.0f, 100000.0f};
  CheckClassPointButtons(1, window, 100, distances, BST_CHECKED);
  std::vector<int> checked;
  for (int id = 100; id < 105; ++id) checked.push_back(IsDlgButtonChecked(window, id));
  EXPECT_EQ(checked, (std::vector<int>{1, 0, 0, 0, 0}));
  CheckDlgButton(window, 101, BST_CHECKED);
  CheckClassPointButtons(1, window, 100, distances, BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(window, 100), 0);
  EXPECT_EQ(IsDlgButtonChecked(window, 101), 1) << "a distance the class lacks keeps its state";
  CheckClassPointButtons(2, window, 100, distances, BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(window, 100), 0) << "a class without points checks nothing";
}

// Each step works on one combo box; the items and the selected distance follow.
TEST_F(PointNodeControlsTest, DistanceCombos) {
  const Hwnd combo = Make(WindowKind::ComboBox, 200);
  const float legs[] = {2.5f, 5.0f};
  enum Op { kClassPoints, kDistances, kDistancesAndFinish, kSelect, kPick };
  const struct {
    Op op;
    float argument;  // kind, distance or item index
    int result;
    std::vector<std::string> items;
    float selected;
  } steps[] = {
      {kClassPoints, 'V', 3, {"  2.50 km", "  5.00 km", "99999.00 km"}, 2.5f},
      {kClassPoints, 'B', 1, {"  5.00 km"}, 5.0f},
      {kClassPoints, 'C', 0, {}, -1.0f},
      {kDistances, 0, 2, {"  2.50", "  5.00"}, 2.5f},
      {kDistancesAndFinish, 0, 3, {"  2.50", "  5.00", "MAALI"}, kFinishKey},
      {kSelect, 5.0f, 3, {"  2.50", "  5.00", "MAALI"}, kFinishKey},     // present: selection stays
      {kSelect, kFinishKey, 3, {"  2.50", "  5.00", "MAALI"}, kFinishKey},  // MAALI is the finish
      {kSelect, 10.0f, 4, {"  2.50", "  5.00", "MAALI", "10 km"}, 10.0f},
      {kSelect, 7.5f, 5, {"  2.50", "  5.00", "MAALI", "10 km", "7.5 km"}, 7.5f},  // never "8 km"
      {kSelect, 7.5f, 5, {"  2.50", "  5.00", "MAALI", "10 km", "7.5 km"}, 7.5f},
      {kPick, 1, 5, {"  2.50", "  5.00", "MAALI", "10 km", "7.5 km"}, 5.0f},
  };
  for (const auto& s : steps) {
    int result = 0;
    switch (s.op) {
      case kClassPoints: result = FillClassPointCombo(combo, 1, static_cast<uint8_t>(s.argument)); break;
      case kDistances: result = FillDistanceCombo(combo, legs, 2, false); break;
      case kDistancesAndFinish: result = FillDistanceCombo(combo, legs, 2, true); break;
      case kSelect: result = SelectDistanceInCombo(combo, s.argument); break;
      case kPick:
        ComboSetCurSel(combo, static_cast<int>(s.argument));
        result = ComboGetCount(combo);
        break;
    }
    SCOPED_TRACE(testing::Message() << "step " << (&s - steps));
    EXPECT_EQ(result, s.result);
    EXPECT_EQ(Items(combo), s.items);
    EXPECT_EQ(GetSelectedDistance(combo), s.selected);
  }
  ComboAddString(combo, "12,25 km");
  ComboSetCurSel(combo, ComboGetCount(combo) - 1);
  EXPECT_EQ(GetSelectedDistance(combo), 12.25f) << "a comma is the decimal point";
}

}  // namespace
}  // namespace tikora
