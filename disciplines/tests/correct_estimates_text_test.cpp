/*
 * Checks the two ways the correct distances of the estimate controls are shown: as lines of a list
 * box and as a text block in an output file. Both read the same global table, which the fixture
 * fills with three controls before each test and clears afterwards. The block is written to a
 * temporary file and read back, so the comparison covers the exact bytes, line ends included.
 */
#include "results/correct_estimates_text.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/files.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/tests/window_test_support.h"
#include "results/print_layer.h"

namespace tikora {
namespace {

using namespace platform;

class CorrectEstimatesTextTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    PrintState().Reset();
    CorrectEstimates().Reset();
    Set(3, 120, 155);
    Set(7, 80, 240);
    Set(12, 0, 90);  // one distance: a block line, not a list line
  }
  void TearDown() override {
    CorrectEstimates().Reset();
    PrintState().Reset();
    WindowTest::TearDown();
  }
  // The control number is used directly as the index into the table, and the distances are
  // narrowed to 16 bits.
  static void Set(int n, int first, int second) {
    CorrectEstimates().pairs[static_cast<size_t>(n)] = {static_cast<int16_t>(first), static_cast<int16_t>(second)};
  }
  // What the block writes to a file.
  std::string Block(const EstimateControlSet* controls, bool plain, int* lines) {
    std::string path = dir_.File("arviot.htm");
    int output = OpenOutputFile(path);
    EXPECT_GE(output, 0);
    *lines = WriteCorrectEstimatesHtml(output, controls, plain);
    EXPECT_TRUE(CloseOutputFile(output, nullptr));
    std::string data;
    ReadWholeFile(path, &data);
    // rfind with position 0 matches at the very start only, so three bytes are dropped when the
    // mark is there and none otherwise.
    return data.substr(data.rfind("\xEF\xBB\xBF", 0) == 0 ? 3 : 0);  // the output's byte order mark
  }
  testing::TempDir dir_;
};

TEST_F(CorrectEstimatesTextTest, ListLinesOfTheControlsWithBothDistances) {
  DialogTemplate t{"HIRVIARVIOT", "Arviot", 0, 0, 100, 100, {ListBox(100, 0, 0, 90, 90, LBS_NOTIFY)}};
  Hwnd dialog = CreateDialog(0, t, [](Hwnd, uint32_t, WParam, LParam) -> LResult { return 0; });
  Hwnd list = GetDlgItem(dialog, 100);
  // An old line is put in first to show that formatting replaces the list's content instead of
  // adding to it.
  ListBoxInsertString(list, -1, "vanha");
  EXPECT_EQ(FormatCorrectEstimates(list, 7), 2);
  ASSERT_EQ(ListBoxGetCount(list), 2);
  EXPECT_EQ(ListBoxGetText(list, 0), " 3 = 120 ja 155 ");
  EXPECT_EQ(ListBoxGetText(list, 1), " 7 = 80 ja 240 ");
  EXPECT_EQ(ListBoxGetItemData(list, 1), 7);
  // The 7 passed in is a control number, not a row: the line carrying it as item data, row 1,
  // becomes selected.
  EXPECT_EQ(ListBoxGetCurSel(list), 1);
  DestroyWindow(dialog);
}

TEST_F(CorrectEstimatesTextTest, BlockListsTheControlsUsedUnlessHidden) {
  struct Case {
    bool limited, plain, hidden;
    // The count leaves out the heading, so three controls give 3 although four lines are written.
    int lines;
    const char* text;
  } cases[] = {
      {false, true, false, 3,
       " Rasti: oikeat arviot\r\n   3:    120,   155\r\n   7:     80,   240\r\n  12:      0,    90\r\n"},
      {true, false, false, 1, " Rasti: oikeat arviot<br>\r\n   7:     80,   240<br>\r\n"},
      {false, false, true, 0, ""},
  };
  EstimateControlSet used;
  used.set(7);
  used.set(9);  // used, but without distances
  for (const Case& k : cases) {
    CorrectEstimates().hidden = k.hidden;
    // Starting from -1 makes the 0 of the hidden case a value that was really returned.
    int lines = -1;
    // A null set means no limit by use. With the set, 3 and 12 drop out as unused and 9 for lack
    // of distances, leaving control 7.
    EXPECT_EQ(Block(k.limited ? &used : nullptr, k.plain, &lines), k.text);
    EXPECT_EQ(lines, k.lines);
  }
}

}  // namespace
}  // namespace tikora
