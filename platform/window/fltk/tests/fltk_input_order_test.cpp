// Keys and clicks from the X server are handled in the order they came: a click that
// comes while the messages of the keys before it still wait, waits behind them.
#include <string>
#include <vector>

#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/fltk/tests/screen_test_support.h"

namespace tikora::platform {
namespace {

using screen::ScreenTest;

constexpr int kButton = 7;

class InputOrderTest : public ScreenTest {};

TEST_F(InputOrderTest, AClickAfterKeysIsHandledAfterThem) {
  std::vector<std::string> handled;
  WindowDescription description;
  description.text = "J\xe4rjestys";
  description.rect = Rect{60, 60, 460, 360};
  description.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  description.proc = [&handled](Hwnd h, uint32_t m, WParam w, LParam l) -> LResult {
    if (m == WM_KEYDOWN) handled.push_back("key " + std::string(1, static_cast<char>(w)));
    if (m == WM_COMMAND && LowWord(w) == kButton) handled.push_back("click");
    return DefWindowProc(h, m, w, l);
  };
  const Hwnd main = CreateWindowFrom(description);
  const Hwnd button = CreateControl(main, WindowKind::PushButton, kButton, "Avaa", WS_VISIBLE, Rect{20, 20, 120, 50});
  SetActiveWindow(main);
  SetFocus(main);
  ASSERT_TRUE(RunUntil([&] { return Viewable(main); }));
  MovePointerTo(button);
  RunUntil([&] { return PendingMessages() == 0; });
  // Two keys and a click reach the program in one read: the first key's messages are
  // still queued when the second key and the click are read.
  PressKeysym(XK_a);
  PressKeysym(XK_b);
  XTestFakeButtonEvent(display_, 1, True, 0);
  XTestFakeButtonEvent(display_, 1, False, 0);
  XSync(display_, False);
  ASSERT_TRUE(RunUntil([&] { return handled.size() >= 3; })) << ::testing::PrintToString(handled);
  EXPECT_EQ(handled, (std::vector<std::string>{"key A", "key B", "click"}));
}

}  // namespace
}  // namespace tikora::platform
