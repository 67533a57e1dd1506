// The operator's hand on the screen as the windows' procedures hear of it: the pointer's
// place, the mouse held by a capture, a list box's keys asked of its parent, a notifying
// button's focus and a static drawn in the colours its parent answers.
#include <algorithm>
#include <vector>

#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/input_state.h"
#include "platform/window/fltk/tests/screen_test_support.h"

namespace tikora::platform {
namespace {

using screen::Image;
using screen::ScreenTest;

struct Heard {
  uint32_t message;
  WParam wParam;
  LParam lParam;
};

// A plain window whose procedure records the mouse; one that captures the mouse on a
// press and lets it go on the release.
Hwnd MakeFrame(const char* title, Rect rect, std::vector<Heard>* heard, bool captures) {
  WindowDescription description;
  description.text = title;
  description.rect = rect;
  description.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  description.proc = [heard, captures](Hwnd h, uint32_t m, WParam w, LParam l) -> LResult {
    if (m == WM_MOUSEMOVE || m == WM_LBUTTONDOWN || m == WM_LBUTTONUP) heard->push_back(Heard{m, w, l});
    if (captures && m == WM_LBUTTONDOWN) SetCapture(h);
    if (captures && m == WM_LBUTTONUP) ReleaseCapture();
    return DefWindowProc(h, m, w, l);
  };
  return CreateWindowFrom(description);
}

Point PointOf(LParam l) {
  return Point{static_cast<int16_t>(LowWord(static_cast<uint64_t>(l))),
               static_cast<int16_t>(HighWord(static_cast<uint64_t>(l)))};
}

// The pointer's place comes from the server; while one window holds the capture, the
// moves and the press over another window are the holder's, in its own coordinates.
TEST_F(ScreenTest, ThePointerIsWhereTheServerHasItAndTheCaptureHoldsTheMouse) {
  std::vector<Heard> mine, other;
  const Hwnd holder = MakeFrame("Pito", Rect{20, 20, 320, 220}, &mine, true);
  const Hwnd beside = MakeFrame("Toinen", Rect{400, 20, 700, 220}, &other, false);
  ASSERT_TRUE(RunUntil([&] { return Viewable(holder) && Viewable(beside); }));
  const Rect at = ScreenRectOfWindow(holder);
  const Rect there = ScreenRectOfWindow(beside);

  XTestFakeMotionEvent(display_, -1, at.left + 30, at.top + 40, 0);
  XFlush(display_);
  ASSERT_TRUE(RunUntil([&] { return GetCursorPos() == Point{at.left + 30, at.top + 40}; }))
      << GetCursorPos().x << "," << GetCursorPos().y;
  EXPECT_EQ(ScreenToClient(holder, GetCursorPos()), (Point{30, 40}));
  EXPECT_EQ(ClientToScreen(holder, Point{30, 40}), GetCursorPos());

  SetCapture(holder);
  mine.clear();
  other.clear();
  // Over the other window: its moves and its press go to the holder. (FLTK hands on the
  // moves of a batch of events after the rest: the press waits until they came.) The two
  // moves come as one or, to a loaded program, one by one: the wait is for the last.
  XTestFakeMotionEvent(display_, -1, there.left + 10, there.top + 15, 0);
  XTestFakeMotionEvent(display_, -1, there.left + 12, there.top + 15, 0);
  XFlush(display_);
  auto heard = [&](uint32_t message) {
    return std::find_if(mine.begin(), mine.end(), [&](const Heard& h) { return h.message == message; });
  };
  const Point last{there.left + 12 - at.left, 15};
  ASSERT_TRUE(RunUntil([&] {
    return std::any_of(mine.begin(), mine.end(),
                       [&](const Heard& h) { return h.message == WM_MOUSEMOVE && PointOf(h.lParam) == last; });
  })) << "the holder heard no move to the last point; moves heard: " << mine.size();
  // Every move heard is in the holder's own coordinates (one over the holder itself, from
  // before, may come late).
  for (const Heard& h : mine)
    if (h.message == WM_MOUSEMOVE) {
      const Point p = PointOf(h.lParam);
      EXPECT_TRUE(p == last || p == (Point{there.left + 10 - at.left, 15}) || p == (Point{30, 40}))
          << "a move not in the holder's own coordinates: " << p.x << "," << p.y;
    }
  XTestFakeButtonEvent(display_, 1, True, 0);
  XTestFakeButtonEvent(display_, 1, False, 0);
  XFlush(display_);
  ASSERT_TRUE(RunUntil([&] { return heard(WM_LBUTTONUP) != mine.end(); })) << "the holder did not get the release";
  ASSERT_NE(heard(WM_LBUTTONDOWN), mine.end()) << "the holder did not get the press";
  EXPECT_EQ(PointOf(heard(WM_LBUTTONDOWN)->lParam), (Point{there.left + 12 - at.left, 15}));
  // (Once the capture is let go, the window under the pointer hears where it is.)
  for (const Heard& h : other) EXPECT_EQ(h.message, WM_MOUSEMOVE) << "the press went to the window under the pointer";
  EXPECT_EQ(GetCapture(), 0u) << "the holder let it go on the release";

  // Without a capture the other window hears its own mouse again.
  mine.clear();
  other.clear();
  XTestFakeMotionEvent(display_, -1, there.left + 20, there.top + 25, 0);
  XFlush(display_);
  ASSERT_TRUE(RunUntil([&] { return !other.empty() && PointOf(other.back().lParam) == Point{20, 25}; }));
  EXPECT_TRUE(mine.empty());
  DestroyWindow(beside);
  DestroyWindow(holder);
}

constexpr int kList = 201;
constexpr int kNotifying = 202;
constexpr int kLabel = 203;

// Del, F5, Up and Down typed in a list box that wants its keys reach its dialog as
// WM_VKEYTOITEM; a click on a notifying button brings BN_SETFOCUS; the static is drawn in
// the colours the dialog answers.
TEST_F(ScreenTest, AListBoxAsksItsDialogAboutItsKeysAndAStaticTakesItsColours) {
  DialogTemplate t{"NAPIT", "Kilpailijat", 0, 0, 200, 120, {}};
  t.style = WS_VISIBLE | WS_CAPTION;
  t.controls = {ListBox(kList, 5, 5, 120, 80, LBS_WANTKEYBOARDINPUT | LBS_NOTIFY | WS_BORDER),
                Button(kNotifying, "&Hae", 135, 5, 55, 14, BS_NOTIFY),
                Label(kLabel, "Maali", 135, 30, 55, 12)};
  std::vector<uint32_t> keys;
  std::vector<uint32_t> focusNotes;
  const Colour blue = Rgb(0, 0, 200);
  const Hwnd dialog = CreateDialog(0, t, [&](Hwnd, uint32_t m, WParam w, LParam) -> LResult {
    if (m == WM_INITDIALOG) return 1;
    if (m == WM_VKEYTOITEM) {
      keys.push_back(LowWord(w));
      // Del and F5 are the dialog's own; the arrows move the list.
      return LowWord(w) == VK_DELETE || LowWord(w) == VK_F5 ? -2 : -1;
    }
    if (m == WM_CTLCOLORSTATIC) return MakeControlColours(Rgb(255, 255, 255), blue);
    if (m == WM_COMMAND && LowWord(w) == kNotifying && HighWord(w) != BN_CLICKED) focusNotes.push_back(HighWord(w));
    return 0;
  });
  ASSERT_NE(dialog, 0u);
  const Hwnd list = GetDlgItem(dialog, kList);
  for (const char* name : {"Aho", "Berg", "Carlsson", "Dahl"}) ListBoxAddString(list, name);
  ListBoxSetCurSel(list, 1);
  SetFocus(list);
  ASSERT_TRUE(RunUntil([&] { return Viewable(dialog); }));
  MovePointerTo(dialog);
  for (KeySym key : {XK_Delete, XK_F5, XK_Up, XK_Down, XK_Down}) PressKeysym(key);
  ASSERT_TRUE(RunUntil([&] { return keys.size() >= 5; })) << keys.size() << " keys heard";
  EXPECT_EQ(keys, (std::vector<uint32_t>{VK_DELETE, VK_F5, VK_UP, VK_DOWN, VK_DOWN}));
  EXPECT_EQ(ListBoxGetCurSel(list), 2);

  Click(GetDlgItem(dialog, kNotifying));
  ASSERT_TRUE(RunUntil([&] { return !focusNotes.empty(); })) << "no BN_SETFOCUS";
  EXPECT_EQ(focusNotes.front(), BN_SETFOCUS);

  const Image shot = Screenshot(dialog, "static_coloured");
  const Rect window = ScreenRectOfWindow(dialog);
  const Rect label = ScreenRectOfWindow(GetDlgItem(dialog, kLabel));
  EXPECT_EQ(shot.Pixel(label.right - window.left - 3, label.bottom - window.top - 2), 0x0000C8u)
      << "the static's background is not the dialog's blue";
  DestroyWindow(dialog);
}

}  // namespace
}  // namespace tikora::platform
