// The scroll bar of a window on a real X server: a thumb dragged in a range of more than
// 65,535 rows reports the row it was dragged to.
#include <algorithm>
#include <vector>

#include "platform/window/input_state.h"
#include "platform/window/fltk/tests/screen_test_support.h"

namespace tikora::platform {
namespace {

using screen::ScreenTest;

class ScrollThumbTest : public ScreenTest {};

TEST_F(ScrollThumbTest, DraggingTheThumbPastRow65535ReportsTheTrueRow) {
  constexpr int kRows = 200000;
  std::vector<int> tracked;
  WindowDescription description;
  description.text = "Ajat";
  description.rect = Rect{40, 40, 440, 440};
  description.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE | WS_VSCROLL;
  description.proc = [&tracked](Hwnd h, uint32_t m, WParam w, LParam l) -> LResult {
    if (m == WM_VSCROLL && LowWord(w) == SB_THUMBTRACK) {
      tracked.push_back(ScrollThumbPosition(w));
      SetScrollPos(h, ScrollThumbPosition(w));
      return 0;
    }
    return DefWindowProc(h, m, w, l);
  };
  const Hwnd window = CreateWindowFrom(description);
  SetScrollRange(window, 0, kRows);
  ASSERT_TRUE(RunUntil([&] { return Viewable(window); }));
  for (int pass = 0; pass < 5; ++pass) {  // the bar is drawn
    PumpMessages();
    GetBackend().WaitForEvents(0, 20);
  }
  const Rect r = ScreenRectOfWindow(window);
  const int x = r.right - 8;
  // The thumb starts under the bar's upper arrow; it is dragged most of the way down.
  XTestFakeMotionEvent(display_, -1, x, r.top + 22, 0);
  XTestFakeButtonEvent(display_, 1, True, 0);
  XFlush(display_);
  for (int y = r.top + 30; y <= r.top + (r.bottom - r.top) * 4 / 5; y += 10) {
    XTestFakeMotionEvent(display_, -1, x, y, 0);
    XSync(display_, False);
    // A hand moves a step at a time: each step is seen before the next.
    for (int pass = 0; pass < 3; ++pass) {
      PumpMessages();
      GetBackend().WaitForEvents(0, 10);
    }
  }
  XTestFakeButtonEvent(display_, 1, False, 0);
  XFlush(display_);
  ASSERT_TRUE(RunUntil([&] { return !tracked.empty() && tracked.back() > kRows / 2; }))
      << "last reported " << (tracked.empty() ? -1 : tracked.back()) << " of " << ::testing::PrintToString(tracked) << " rect " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
  // Most of the way down a bar of 200,000 rows: past row 65,535, never a row wrapped at 65,536.
  EXPECT_GT(tracked.back(), 65535);
  EXPECT_LT(tracked.back(), kRows);
  EXPECT_TRUE(std::is_sorted(tracked.begin(), tracked.end())) << "a row went back while the thumb went down";
  EXPECT_EQ(GetScrollPos(window), tracked.back());
}

}  // namespace
}  // namespace tikora::platform
