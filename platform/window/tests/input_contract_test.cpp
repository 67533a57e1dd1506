// What controls and windows tell their parents of the operator's hand: a list box's keys
// (WM_VKEYTOITEM), a notifying button's focus, the mouse with and without capture, the
// colours of statics and edits, and sound files.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/tests/temp_dir.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/input_state.h"
#include "platform/window/tests/window_test_support.h"

namespace tikora::platform {
namespace {

constexpr int kList = 301;

class InputContractTest : public WindowTest {
 protected:
  // A parent window that records what it gets and answers WM_VKEYTOITEM with `keyAnswer`
  // and the colour requests with `colours`.
  Hwnd MakeParent() {
    WindowDescription description;
    description.text = "parent";
    description.rect = Rect{100, 50, 500, 450};
    description.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    description.proc = [this](Hwnd h, uint32_t m, WParam w, LParam l) -> LResult {
      if (m == WM_PAINT) return 0;
      log.push_back(Received{m, w, l});
      if (m == WM_VKEYTOITEM) return keyAnswer;
      if (m == WM_CTLCOLORSTATIC || m == WM_CTLCOLOREDIT) return colours;
      return DefWindowProc(h, m, w, l);
    };
    return CreateWindowFrom(description);
  }

  Hwnd MakeList(Hwnd parent, uint32_t style) {
    Hwnd list = CreateControl(parent, WindowKind::ListBox, kList, "", WS_VISIBLE | LBS_NOTIFY | style,
                              Rect{10, 10, 110, 90});
    for (const char* name : {"Aho", "Berg", "Carlsson", "Dahl", "Eronen", "Forsman"}) ListBoxAddString(list, name);
    return list;
  }

  std::vector<Received> Messages(uint32_t message) const {
    std::vector<Received> out;
    for (const auto& r : log)
      if (r.message == message) out.push_back(r);
    return out;
  }

  std::vector<uint32_t> Notifications() const {
    std::vector<uint32_t> out;
    for (const auto& r : Messages(WM_COMMAND)) out.push_back(HighWord(r.wParam));
    return out;
  }

  std::vector<Received> log;
  LResult keyAnswer = -1;
  LResult colours = 0;
};

// The parent sees each key with the caret and answers: -1 leaves the list box its default,
// -2 keeps it from doing anything, an index moves the caret (and the selection) there.
TEST_F(InputContractTest, AListBoxThatWantsItsKeysAsksItsParentAboutEach) {
  const Hwnd parent = MakeParent();
  const Hwnd list = MakeList(parent, LBS_WANTKEYBOARDINPUT);
  ListBoxSetCurSel(list, 2);
  SetFocus(list);
  const struct {
    uint32_t key;
    LResult answer;
    int caretAsked;
    int selectedAfter;
  } cases[] = {
      {VK_DOWN, -1, 2, 3},    // the default: one down
      {VK_UP, -1, 3, 2},      // and back up
      {VK_DELETE, -2, 2, 2},  // handled by the parent: the list box does nothing
      {VK_F5, -2, 2, 2},
      {VK_F5, 5, 2, 5},       // the parent names the item
      {VK_DOWN, -1, 5, 5},    // the last stays the last
      {VK_HOME, -1, 5, 0},
      {'D', -1, 0, 3},        // a letter: the next item starting with it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << "key " << c.key << " answered " << c.answer);
    log.clear();
    keyAnswer = c.answer;
    UserPressKey(c.key);
    PumpMessages();
    const std::vector<Received> asked = Messages(WM_VKEYTOITEM);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(LowWord(asked[0].wParam), c.key);
    EXPECT_EQ(static_cast<int>(HighWord(asked[0].wParam)), c.caretAsked);
    EXPECT_EQ(asked[0].lParam, static_cast<LParam>(list));
    EXPECT_EQ(ListBoxGetCurSel(list), c.selectedAfter);
    const bool moved = c.selectedAfter != c.caretAsked;
    EXPECT_EQ(Notifications(), moved ? std::vector<uint32_t>{LBN_SELCHANGE} : std::vector<uint32_t>{});
  }
}

// A list box that does not ask moves by the keys all the same; a dialog that does not
// answer the question leaves the list box its default, as a window procedure's default
// does.
TEST_F(InputContractTest, AListBoxMovesByItsKeysWhenNobodyAnswers) {
  const Hwnd parent = MakeParent();
  const Hwnd plain = MakeList(parent, 0);
  SetFocus(plain);
  UserPressKey(VK_DOWN);  // nothing selected: the first
  UserPressKey(VK_DOWN);
  UserPressKey(VK_END);
  UserPressKey(VK_UP);
  EXPECT_EQ(ListBoxGetCurSel(plain), 4);
  EXPECT_TRUE(Messages(WM_VKEYTOITEM).empty());

  DialogTemplate t{"LISTA", "Lista", 0, 0, 120, 80, {ListBox(kList, 5, 5, 100, 60, LBS_WANTKEYBOARDINPUT | LBS_NOTIFY)}};
  int asked = 0;
  const Hwnd dialog = CreateDialog(parent, t, [&](Hwnd, uint32_t m, WParam, LParam) -> LResult {
    if (m == WM_VKEYTOITEM) ++asked;
    return 0;
  });
  const Hwnd list = GetDlgItem(dialog, kList);
  for (const char* name : {"Aho", "Berg", "Carlsson"}) ListBoxAddString(list, name);
  SetFocus(list);
  UserPressKey(VK_DOWN);
  UserPressKey(VK_DOWN);
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(ListBoxGetCurSel(list), 1);
}

// BN_SETFOCUS and BN_KILLFOCUS come from buttons with BS_NOTIFY only.
TEST_F(InputContractTest, ANotifyingButtonTellsOfItsFocus) {
  const Hwnd parent = MakeParent();
  const Hwnd told = CreateControl(parent, WindowKind::PushButton, 11, "&Hae", WS_VISIBLE | BS_NOTIFY, Rect{0, 0, 60, 20});
  const Hwnd quiet = CreateControl(parent, WindowKind::PushButton, 12, "&Ohi", WS_VISIBLE, Rect{70, 0, 130, 20});
  log.clear();
  SetFocus(told);
  SetFocus(quiet);
  UserClick(told);
  std::vector<std::pair<int, uint32_t>> seen;
  for (const auto& r : Messages(WM_COMMAND)) seen.push_back({static_cast<int>(LowWord(r.wParam)), HighWord(r.wParam)});
  const std::vector<std::pair<int, uint32_t>> expected = {
      {11, BN_SETFOCUS}, {11, BN_KILLFOCUS}, {11, BN_SETFOCUS}, {11, BN_CLICKED}};
  EXPECT_EQ(seen, expected);
}

// The mouse goes to the window under it, with the point in its client coordinates; while
// another window holds the capture, to that one with the point in its own.
TEST_F(InputContractTest, TheMouseGoesToTheCaptureHolderWhileItHoldsIt) {
  std::vector<Received> other;
  const Hwnd parent = MakeParent();
  const Hwnd holder = MakeRecordingWindow(&other);  // at 10,10
  log.clear();
  other.clear();
  UserMouse(parent, WM_MOUSEMOVE, Point{40, 30}, MK_LBUTTON);
  ASSERT_EQ(Messages(WM_MOUSEMOVE).size(), 1u);
  EXPECT_EQ(Messages(WM_MOUSEMOVE)[0].lParam, MakeLParam(40, 30));
  EXPECT_EQ(Messages(WM_MOUSEMOVE)[0].wParam, MK_LBUTTON);

  EXPECT_EQ(SetCapture(holder), 0u);
  EXPECT_EQ(GetCapture(), holder);
  log.clear();
  for (uint32_t m : {WM_MOUSEMOVE, WM_LBUTTONUP}) UserMouse(parent, m, Point{40, 30});
  EXPECT_TRUE(log.empty());
  ASSERT_EQ(other.size(), 2u);
  EXPECT_EQ(other[0].message, WM_MOUSEMOVE);
  EXPECT_EQ(other[1].message, WM_LBUTTONUP);
  // 100 + 40 - 10, 50 + 30 - 10.
  EXPECT_EQ(other[1].lParam, MakeLParam(130, 70));
  EXPECT_EQ(GetCursorPos(), (Point{140, 80}));

  // Left of the holder: the point is negative, as a signed half of lParam.
  UserMouse(parent, WM_MOUSEMOVE, Point{-95, 0});
  EXPECT_EQ(static_cast<int16_t>(LowWord(other.back().lParam)), -5);

  EXPECT_TRUE(ReleaseCapture());
  EXPECT_EQ(GetCapture(), 0u);
  other.clear();
  UserMouse(parent, WM_LBUTTONDOWN, Point{1, 2});
  EXPECT_TRUE(other.empty());
  EXPECT_EQ(Messages(WM_LBUTTONDOWN).size(), 1u);
  // A holder that is gone holds nothing.
  SetCapture(holder);
  DestroyWindow(holder);
  EXPECT_EQ(GetCapture(), 0u);
}

// Before a static or an edit is drawn its parent is asked for the colours: a read-only
// field as a static, a field typed into as an edit; 0 keeps the defaults.
TEST_F(InputContractTest, StaticsAndEditsAreDrawnInTheColoursTheirParentAnswers) {
  const Hwnd parent = MakeParent();
  const Hwnd label = CreateControl(parent, WindowKind::Static, 21, "Aika", WS_VISIBLE, Rect{0, 0, 60, 16});
  const Hwnd shown = CreateControl(parent, WindowKind::Edit, 22, "12.00", WS_VISIBLE | ES_READONLY, Rect{0, 20, 60, 36});
  const Hwnd typed = CreateControl(parent, WindowKind::Edit, 23, "5", WS_VISIBLE, Rect{0, 40, 60, 56});
  const Colour red = Rgb(200, 0, 0), yellow = Rgb(255, 255, 0);
  colours = MakeControlColours(red, yellow);
  log.clear();
  PumpMessages();
  std::vector<std::pair<uint32_t, LParam>> asked;
  for (const auto& r : log)
    if (r.message == WM_CTLCOLORSTATIC || r.message == WM_CTLCOLOREDIT) asked.push_back({r.message, r.lParam});
  EXPECT_EQ(asked.size(), 3u);
  for (auto [control, message] : {std::pair{label, WM_CTLCOLORSTATIC}, {shown, WM_CTLCOLORSTATIC}, {typed, WM_CTLCOLOREDIT}}) {
    SCOPED_TRACE(GetWindowText(control));
    EXPECT_NE(std::find(asked.begin(), asked.end(), std::pair{message, static_cast<LParam>(control)}), asked.end());
    const auto& texts = GetWindowSurface(control).Texts();
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].textColour, red);
    EXPECT_EQ(texts[0].backColour, yellow);
    EXPECT_EQ(ControlColours(control), colours);
  }
  colours = 0;
  InvalidateWindow(label);
  PumpMessages();
  EXPECT_EQ(GetWindowSurface(label).Texts().at(0).textColour, kBlack);
  EXPECT_EQ(ControlColours(label), 0);
}

// A sound file is played when it is there; the layer keeps every request for tests.
TEST_F(InputContractTest, AWaveFileIsPlayedWhenItIsThere) {
  tikora::testing::TempDir dir;
  const std::string wav = dir.File("maali.wav");
  std::ofstream(wav, std::ios::binary) << "RIFF";
  EXPECT_TRUE(PlayWaveFile(wav));
  EXPECT_FALSE(PlayWaveFile(dir.File("puuttuu.wav")));
  EXPECT_EQ(TakePlayedSounds(), (std::vector<std::string>{wav, dir.File("puuttuu.wav")}));
  EXPECT_TRUE(TakePlayedSounds().empty());
}

}  // namespace
}  // namespace tikora::platform
