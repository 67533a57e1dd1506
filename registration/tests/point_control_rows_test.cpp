// The split-point control rows of core, as the class and reader-placement dialogs use
// them: measured from model controls, one row per distance, removed again.
#include <gtest/gtest.h>

#include "core/point_node_controls.h"
#include "core/point_nodes.h"
#include "platform/window/dialog.h"
#include "platform/window/tests/window_test_support.h"

namespace tikora {
namespace {

using namespace platform;

// Takes the rows through their whole life in one dialog: measure, create, destroy. The template's
// controls 2000, 2100 and 2300 are the models of three columns, and row n of a column has the
// model's id plus n. Measuring has to come before creating, since it supplies the geometry and
// frees the models' ids for the first row.
class PointControlRowsTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // PointControls() is shared state that outlives a single test, so it is cleared before the
    // models are measured.
    PointControls().Reset();
    DialogTemplate t{"RIVIT", "Rivit", 0, 0, 200, 200, {}};
    t.controls = {EditBox(2000, 5, 20, 30, 12), EditBox(2100, 40, 20, 40, 12),
                  CheckBox(2300, "x", 90, 20, 20, 12)};
    dialogTemplate = t;
    dialog = CreateDialog(0, dialogTemplate, [](Hwnd, uint32_t, WParam, LParam) -> LResult { return 0; }, 0);
    ASSERT_TRUE(dialog);
  }
  DialogTemplate dialogTemplate;
  Hwnd dialog = 0;
};

TEST_F(PointControlRowsTest, RowsFollowTheModelsAndGoAgain) {
  // Read before the measuring call, which destroys this window.
  const Rect model = GetWindowRect(GetDlgItem(dialog, 2100));
  EXPECT_EQ(CreatePointControlRows(dialog, kPointRowsMeasure, nullptr, 0, 3), 0);
  EXPECT_FALSE(GetDlgItem(dialog, 2000)) << "the models go once measured";
  const float distances[] = {2.5f, 12.0f, kFinishKey};
  ASSERT_EQ(CreatePointControlRows(dialog, 0, distances, 3, 3), 3);
  // Distances are padded to six characters with one decimal; kFinishKey gives a word instead of a
  // number.
  EXPECT_EQ(GetWindowText(GetDlgItem(dialog, 2000)), "   2.5");
  EXPECT_EQ(GetWindowText(GetDlgItem(dialog, 2001)), "  12.0");
  EXPECT_EQ(GetWindowText(GetDlgItem(dialog, 2002)), "Maali");
  EXPECT_TRUE(GetWindowStyle(GetDlgItem(dialog, 2000)) & ES_READONLY);
  const Rect second = GetWindowRect(GetDlgItem(dialog, 2101));
  EXPECT_EQ(second.left, model.left);
  EXPECT_EQ(second.Width(), model.Width());
  // Rows lie one model height plus 2 apart.
  EXPECT_EQ(second.top, model.top + model.Height() + 2);
  EXPECT_EQ(GetWindowKind(GetDlgItem(dialog, 2302)), WindowKind::PushButton);
  EXPECT_EQ(GetWindowText(GetDlgItem(dialog, 2302)), "1");
  EXPECT_EQ(CreatePointControlRows(dialog, kPointRowsDestroy, nullptr, 0, 3), 0);
  // The first and last row of each column stand for the rest.
  for (int id : {2000, 2002, 2100, 2102, 2300, 2302}) EXPECT_FALSE(GetDlgItem(dialog, id)) << id;
}

TEST_F(PointControlRowsTest, AMissingModelIsRefused) {
  // Column 4 would need control 2000 + 4 * 100, which the template lacks.
  EXPECT_EQ(CreatePointControlRow(dialog, kPointRowsMeasure, 0, {}, 4), -2) << "no model 2400";
}

}  // namespace
}  // namespace tikora
