// Check marks on the real screen follow the layer: a click on one radio button of a group
// clears the mark of the one checked before, and a check box the dialog sets or clears
// itself shows it.
#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/fltk/tests/screen_test_support.h"

#include <FL/Fl_Button.H>
#include <FL/x.H>

namespace tikora::platform {
namespace {

using screen::Image;
using screen::ScreenTest;

constexpr int kGroup1 = 301;
constexpr int kGroup2 = 302;
constexpr int kGroup3 = 303;
constexpr int kOrderByBib = 311;
constexpr int kOrderByName = 312;
constexpr int kSeeded = 321;
// The dialog's buttons in the order of its controls.
constexpr int kButtons[] = {kGroup1, kGroup2, kGroup3, kOrderByBib, kOrderByName, kSeeded};

// The widget the operator sees for the dialog's n-th button.
Fl_Button* ShownButton(Hwnd dialog, int n) {
  Fl_Window* window = fl_find(XWindowOf(dialog));
  for (int i = 0; window && i < window->children(); ++i) {
    if (auto* button = dynamic_cast<Fl_Button*>(window->child(i)); button && n-- == 0) return button;
  }
  return nullptr;
}

// The marks the screen holds, in the order of kButtons.
std::vector<int> ShownMarks(Hwnd dialog) {
  std::vector<int> marks;
  for (int n = 0; n < static_cast<int>(std::size(kButtons)); ++n) {
    const Fl_Button* button = ShownButton(dialog, n);
    marks.push_back(button ? button->value() : -1);
  }
  return marks;
}

std::vector<int> LayerMarks(Hwnd dialog) {
  std::vector<int> marks;
  for (int id : kButtons) {
    marks.push_back(IsDlgButtonChecked(dialog, id) == BST_CHECKED ? 1 : 0);
  }
  return marks;
}

// The dot of a radio button as painted: black at the middle of its circle when checked.
bool DotPainted(const Image& shot, const Fl_Button& radio) {
  const int d = std::min(13, radio.h());
  return shot.Pixel(radio.x() + d / 2, radio.y() + (radio.h() - d) / 2 + d / 2) == 0x000000u;
}

class CheckMarksTest : public ScreenTest {
 protected:
  // A click at the middle of a button where the server shows it.
  void ClickShown(Hwnd dialog, int id) {
    const auto n = std::find(std::begin(kButtons), std::end(kButtons), id) - std::begin(kButtons);
    const Fl_Button* button = ShownButton(dialog, static_cast<int>(n));
    ASSERT_NE(button, nullptr);
    int x = 0, y = 0;
    ::Window child;
    XTranslateCoordinates(display_, XWindowOf(dialog), DefaultRootWindow(display_), button->x() + button->w() / 2,
                          button->y() + button->h() / 2, &x, &y, &child);
    XTestFakeMotionEvent(display_, -1, x, y, 0);
    XTestFakeButtonEvent(display_, 1, True, 0);
    XTestFakeButtonEvent(display_, 1, False, 0);
    XFlush(display_);
  }
};

TEST_F(CheckMarksTest, AClickedRadioButtonClearsTheShownMarkOfTheOneBeforeIt) {
  DialogTemplate t{"ARVONTA", "Arvonta", 0, 0, 200, 110, {}};
  t.style = WS_VISIBLE | WS_CAPTION;
  t.controls = {RadioButton(kGroup1, "Ryhm\xe4 1", 8, 8, 80, 12, WS_GROUP),
                RadioButton(kGroup2, "Ryhm\xe4 2", 8, 22, 80, 12),
                RadioButton(kGroup3, "Ryhm\xe4 3", 8, 36, 80, 12),
                RadioButton(kOrderByBib, "Numeroj\xe4rjestys", 100, 8, 90, 12, WS_GROUP),
                RadioButton(kOrderByName, "Nimij\xe4rjestys", 100, 22, 90, 12),
                CheckBox(kSeeded, "Sijoitetut ensin", 8, 60, 120, 12, WS_GROUP)};
  const Hwnd dialog = CreateDialog(0, t, [&](Hwnd d, uint32_t m, WParam w, LParam) -> LResult {
    if (m == WM_INITDIALOG) {
      CheckRadioButton(d, kGroup1, kGroup3, kGroup1);
      CheckRadioButton(d, kOrderByBib, kOrderByName, kOrderByBib);
      return 1;
    }
    // The last group is drawn seeded first: the dialog sets the box itself, and clears
    // it again for the others.
    if (m == WM_COMMAND && HighWord(w) == BN_CLICKED && LowWord(w) >= kGroup1 && LowWord(w) <= kGroup3) {
      CheckDlgButton(d, kSeeded, LowWord(w) == kGroup3 ? BST_CHECKED : BST_UNCHECKED);
    }
    return 0;
  });
  ASSERT_NE(dialog, 0u);
  ASSERT_TRUE(RunUntil([&] { return Viewable(dialog); }));
  ASSERT_TRUE(RunUntil([&] { return ShownMarks(dialog) == LayerMarks(dialog); }));
  EXPECT_EQ(LayerMarks(dialog), (std::vector<int>{1, 0, 0, 1, 0, 0}));

  struct Step {
    int click;
    std::vector<int> marks;
  };
  const std::vector<Step> steps = {
      {kGroup3, {0, 0, 1, 1, 0, 1}},
      {kGroup2, {0, 1, 0, 1, 0, 0}},
      {kOrderByName, {0, 1, 0, 0, 1, 0}},
      {kGroup1, {1, 0, 0, 0, 1, 0}},
  };
  for (const Step& step : steps) {
    ClickShown(dialog, step.click);
    ASSERT_TRUE(RunUntil([&] { return LayerMarks(dialog) == step.marks; })) << "click on " << step.click << ": " << ::testing::PrintToString(LayerMarks(dialog));
    EXPECT_TRUE(RunUntil([&] { return ShownMarks(dialog) == step.marks; }))
        << "after the click on " << step.click << " the screen does not show the layer's marks";
  }

  // As painted: only the checked radio button of each group shows its dot.
  const Image shot = Screenshot(dialog, "radio_marks");
  const std::vector<int> marks = LayerMarks(dialog);
  for (int n = 0; n < 5; ++n) {
    const Fl_Button* radio = ShownButton(dialog, n);
    ASSERT_NE(radio, nullptr);
    EXPECT_EQ(DotPainted(shot, *radio), marks[n] == 1) << "radio button " << n + 1;
  }
  DestroyWindow(dialog);
}

}  // namespace
}  // namespace tikora::platform
