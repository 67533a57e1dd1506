// A key held down, its presses repeated by the server with no release between (or, to a
// connection that did not ask otherwise, as release and press of the same time): Enter
// and the function keys act once for the hold, letters repeat as typed, and a press
// after a release, or long after a release that never came, acts again.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/window/fltk/tests/screen_test_support.h"
// After gtest: Xlib's None would hide gtest's own.
#include "platform/window/fltk/key_repeat.h"

namespace tikora::platform {
namespace {

using screen::ScreenTest;

class KeyRepeatTest : public ScreenTest {
 protected:
  // A key event as the server sends it to the window, at server time `time` (ms).
  void Send(unsigned long xid, KeySym sym, bool press, Time time) {
    XEvent e{};
    e.xkey.type = press ? KeyPress : KeyRelease;
    e.xkey.display = display_;
    e.xkey.window = xid;
    e.xkey.root = DefaultRootWindow(display_);
    e.xkey.subwindow = None;
    e.xkey.time = time;
    e.xkey.same_screen = True;
    e.xkey.keycode = XKeysymToKeycode(display_, sym);
    XSendEvent(display_, xid, True, press ? KeyPressMask : KeyReleaseMask, &e);
  }
  // `presses` presses 30 ms apart and the release, from `*time` on; `pairs`: each repeat
  // with a release of its time before it.
  void Hold(unsigned long xid, KeySym sym, int presses, Time* time, bool pairs = false) {
    for (int i = 0; i < presses; ++i, *time += 30) {
      if (pairs && i > 0) Send(xid, sym, false, *time);
      Send(xid, sym, true, *time);
    }
    Send(xid, sym, false, *time);
    *time += 500;
  }
};

TEST_F(KeyRepeatTest, AHeldEnterOrFunctionKeyActsOnce) {
  std::vector<std::string> handled;
  WindowDescription description;
  description.text = "Ilmoittautumiset";
  description.rect = Rect{60, 60, 460, 360};
  description.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  description.proc = [&handled](Hwnd h, uint32_t m, WParam w, LParam l) -> LResult {
    if (m == WM_KEYDOWN)
      handled.push_back(w == VK_RETURN ? "Enter" : w == VK_F1 ? "F1" : std::string(1, static_cast<char>(w)));
    return DefWindowProc(h, m, w, l);
  };
  const Hwnd main = CreateWindowFrom(description);
  SetActiveWindow(main);
  SetFocus(main);
  ASSERT_TRUE(RunUntil([&] { return Viewable(main); }));
  MovePointerTo(main);
  RunUntil([&] { return PendingMessages() == 0; });
  const unsigned long xid = XWindowOf(main);

  Time time = 100000;
  Hold(xid, XK_Return, 4, &time);
  Hold(xid, XK_F1, 3, &time, true);
  Hold(xid, XK_a, 3, &time);
  Hold(xid, XK_Return, 1, &time);
  // A press whose release never came, and the same key pressed again seconds later.
  Send(xid, XK_Return, true, time);
  time += 5000;
  Hold(xid, XK_Return, 2, &time);
  Hold(xid, XK_b, 1, &time);
  XSync(display_, False);
  ASSERT_TRUE(RunUntil([&] { return !handled.empty() && handled.back() == "B"; }))
      << ::testing::PrintToString(handled);
  EXPECT_EQ(handled, (std::vector<std::string>{"Enter", "F1", "A", "A", "A", "Enter", "Enter", "Enter", "B"}));
}

// The hot keys' connection keeps its own account by the same rule.
TEST_F(KeyRepeatTest, HeldKeysTellRepeatsByTheirTimes) {
  fltkui::HeldKeys held;
  auto event = [this](int type, Time time, KeySym sym = XK_F10) {
    XEvent e{};
    e.xkey.type = type;
    e.xkey.time = time;
    e.xkey.keycode = XKeysymToKeycode(display_, sym);
    return e;
  };
  EXPECT_FALSE(held.Repeats(display_, event(KeyPress, 1000)));
  EXPECT_TRUE(held.Repeats(display_, event(KeyPress, 1660)));
  EXPECT_TRUE(held.Repeats(display_, event(KeyPress, 1700)));
  EXPECT_FALSE(held.Repeats(display_, event(KeyPress, 1710, XK_F2))) << "another key";
  EXPECT_FALSE(held.Repeats(display_, event(KeyRelease, 1740)));
  EXPECT_FALSE(held.Repeats(display_, event(KeyPress, 1800))) << "pressed anew after its release";
  EXPECT_FALSE(held.Repeats(display_, event(KeyPress, 9000))) << "its release lost, pressed anew";
  EXPECT_TRUE(fltkui::ActsOncePerPress(XK_Return));
  EXPECT_TRUE(fltkui::ActsOncePerPress(XK_F10));
  EXPECT_FALSE(fltkui::ActsOncePerPress(XK_a));
  EXPECT_FALSE(fltkui::ActsOncePerPress(XK_Down));
}

}  // namespace
}  // namespace tikora::platform
