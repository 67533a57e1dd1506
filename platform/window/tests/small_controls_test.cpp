// The small controls that the program's dialogs lean on: up-down with its buddy, the
// progress bar, the simple combo box and the font chooser.
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/headless.h"
#include "platform/window/message_box.h"
#include "platform/window/tests/window_test_support.h"

namespace tikora::platform {
namespace {

// The template and the tests share these ids; GetDlgItem finds the controls by them.
enum { kEdit = 101, kSpin = 102, kWrapSpin = 103, kBar = 104, kCombo = 105 };

const DialogTemplate& SmallControls() {
  static const DialogTemplate t{"PIENET", "Pienet", 0, 0, 220, 120,
                                {EditBox(kEdit, 5, 5, 40, 12), UpDown(kSpin, 46, 5, 10, 12),
                                 UpDown(kWrapSpin, 60, 5, 10, 12, UDS_SETBUDDYINT | UDS_WRAP),
                                 ProgressBar(kBar, 5, 25, 150, 10),
                                 ComboBox(kCombo, 5, 40, 100, 60, CBS_SIMPLE),
                                 DefaultButton(IDOK, "OK", 5, 100, 50, 14)}};
  return t;
}

// Keeps one visible dialog open for the length of a test. Its procedure records what the controls
// report in the members below, and the tests set refuse to choose how it answers a spin.
class SmallControlsTest : public WindowTest {
 protected:
  void SetUp() override {
    // This resets the window system, so the dialog can only be created after it.
    WindowTest::SetUp();
    dialog = CreateDialog(0, SmallControls(), [this](Hwnd, uint32_t m, WParam w, LParam l) -> LResult {
      if (m == WM_NOTIFY && NotifyHeader(l)->code == UDN_DELTAPOS) {
        const auto* nm = reinterpret_cast<const NmUpDown*>(l);
        deltas.push_back(nm->delta);
        // The dialog member is set only once CreateDialog has returned; this line relies on spins
        // coming later, from the test body.
        SetDlgMsgResult(dialog, refuse ? 1 : 0);  // nonzero keeps the old position
        return 1;
      }
      if (m == WM_COMMAND && HighWord(w) == CBN_EDITCHANGE) ++editChanges;
      return 0;
    });
    ASSERT_NE(dialog, 0u);
    ShowWindow(dialog, true);
  }
  void TearDown() override {
    // The dialog goes while its window system still exists; the base then resets that system.
    DestroyWindow(dialog);
    WindowTest::TearDown();
  }

  Hwnd dialog = 0;
  std::vector<int> deltas;
  bool refuse = false;
  int editChanges = 0;
};

TEST_F(SmallControlsTest, UpDownKeepsItsRangeAndShowsItsPositionInTheBuddy) {
  Hwnd spin = GetDlgItem(dialog, kSpin);
  Hwnd edit = GetDlgItem(dialog, kEdit);
  UpDownSetBuddy(spin, edit);
  UpDownSetRange(spin, 1, 10);
  UpDownSetPos(spin, 9);
  // From position 9: +1 gives 10, another +1 is held at 10, -3 gives 7, -20 would give -13 and
  // stops at 1, and the refused +2 leaves 1.
  struct Step {
    int delta;
    bool refused;
    int pos;
  } steps[] = {{1, false, 10}, {1, false, 10}, {-3, false, 7}, {-20, false, 1}, {2, true, 1}};
  for (const Step& s : steps) {
    refuse = s.refused;
    // A spin that is clamped or refused still returns true; the disabled control at the end of the
    // test returns false.
    EXPECT_TRUE(UserSpin(spin, s.delta));
    EXPECT_EQ(UpDownGetPos(spin), s.pos) << s.delta;
    EXPECT_EQ(GetWindowText(edit), std::to_string(s.pos));
  }
  // The parent hears the delta as asked for, before clamping: -20, although the position moves
  // only by 6.
  EXPECT_EQ(deltas, (std::vector<int>{1, 1, -3, -20, 2})) << "the parent sees every spin first";

  // A wrapping one starts over at the other end.
  refuse = false;
  Hwnd wrap = GetDlgItem(dialog, kWrapSpin);
  UpDownSetRange(wrap, 0, 3);
  UpDownSetPos(wrap, 3);
  // One step past the top, 3, lands on 0, and one step below 0 lands on 3 again.
  UserSpin(wrap, 1);
  EXPECT_EQ(UpDownGetPos(wrap), 0);
  UserSpin(wrap, -1);
  EXPECT_EQ(UpDownGetPos(wrap), 3);

  EnableWindow(spin, false);
  EXPECT_FALSE(UserSpin(spin, 1)) << "a disabled control takes no input";
}

TEST_F(SmallControlsTest, ProgressBarStepsAndStartsOverPastItsEnd) {
  Hwnd bar = GetDlgItem(dialog, kBar);
  ProgressSetRange(bar, 0, 100);
  ProgressSetStep(bar, 30);
  // The fourth step would reach 120; it passes the end at 100 and carries the excess over, giving
  // 20.
  const int expected[] = {30, 60, 90, 20};
  for (int pos : expected) {
    ProgressStepIt(bar);
    EXPECT_EQ(ProgressGetPos(bar), pos);
  }
  ProgressSetPos(bar, 55);
  EXPECT_EQ(ProgressGetPos(bar), 55);
}

TEST_F(SmallControlsTest, SimpleComboTakesTypedTextAndPickedItems) {
  Hwnd combo = GetDlgItem(dialog, kCombo);
  ComboAddString(combo, "H21");
  ComboAddString(combo, "N21");
  EXPECT_TRUE(UserSetText(combo, "M40"));
  EXPECT_TRUE(UserType(combo, "S"));
  EXPECT_EQ(GetWindowText(combo), "M40S");
  // Replacing the whole text counts as one edit change and the typed character as another; adding
  // the items counted as none.
  EXPECT_EQ(editChanges, 2);
  EXPECT_TRUE(UserSelectItem(combo, ComboFindStringExact(combo, -1, "N21")));
  // Picking an item sets both the selection and the edit text; "N21" was added second, so its
  // index is 1.
  EXPECT_EQ(ComboGetCurSel(combo), 1);
  EXPECT_EQ(GetWindowText(combo), "N21");
}

TEST_F(SmallControlsTest, FontChooserGivesTheChosenFontOrLeavesTheRequest) {
  Font chosen;
  chosen.face = "Courier New";
  chosen.height = 21;
  chosen.weight = 700;
  FontRequest request;
  request.owner = dialog;
  request.font.face = "Arial";
  // Each script answers one ChooseFont call. False stands for a cancelled chooser, which must
  // leave the requested font untouched.
  ScriptFontChooser(false, chosen);
  EXPECT_FALSE(ChooseFont(request));
  EXPECT_EQ(request.font.face, "Arial");
  ScriptFontChooser(true, chosen);
  EXPECT_TRUE(ChooseFont(request));
  EXPECT_EQ(request.font, chosen);
}

TEST_F(SmallControlsTest, ADropDownListTakesNoTypedText) {
  // Without CBS_SIMPLE the combo has no edit field to type into. The id is the same as in the
  // fixture's dialog, but lookups go by dialog, so the two do not clash.
  Hwnd list = CreateDialog(0, DialogTemplate{"LISTA", "Lista", 0, 0, 100, 60, {ComboBox(kCombo, 5, 5, 80, 40)}},
                           [](Hwnd, uint32_t, WParam, LParam) -> LResult { return 0; });
  ShowWindow(list, true);
  EXPECT_FALSE(UserSetText(GetDlgItem(list, kCombo), "H21"));
  EXPECT_EQ(GetWindowText(GetDlgItem(list, kCombo)), "");
  // TearDown destroys only the fixture's own dialog, so this one is closed here.
  DestroyWindow(list);
}

}  // namespace
}  // namespace tikora::platform
