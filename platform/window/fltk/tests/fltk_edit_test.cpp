// Typing into edit fields on the real screen, with and without a window manager: a
// digit typed in the main window opens a bib dialog with that digit in its field, and
// what follows, typed ahead or at leisure, lands in the field where the caret is.
#include <string>
#include <vector>

#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/fltk/tests/screen_test_support.h"

#include <FL/Fl_Input_.H>
#include <FL/x.H>

namespace tikora::platform {
namespace {

using screen::ManagedScreenTest;
using screen::Image;
using screen::XServer;

constexpr int kField = 201;
constexpr int kTimerId = 7;

DialogTemplate BibTemplate() {
  DialogTemplate t;
  t.name = "TESTI_NUMERO";
  t.caption = "Numerosy\xf6tt\xf6";
  t.cx = 120;
  t.cy = 50;
  t.controls = {EditBox(kField, 7, 7, 50, 12), DefaultButton(IDOK, "T\xe4m\xe4 CR", 7, 28, 50, 14),
                Button(IDCANCEL, "Ohi ESC", 62, 28, 50, 14)};
  return t;
}

DialogTemplate CommentTemplate() {
  DialogTemplate t;
  t.name = "TESTI_HUOMAUTUS";
  t.caption = "Huomautukset";
  t.cx = 330;
  t.cy = 110;
  t.controls = {EditBox(kField, 7, 7, 316, 76, ES_MULTILINE | WS_VSCROLL),
                DefaultButton(IDOK, "OK", 219, 90, 50, 14), Button(IDCANCEL, "Peruuta", 273, 90, 50, 14)};
  return t;
}

// The input the operator sees in a shown dialog.
Fl_Input_* ShownInput(Hwnd dialog) {
  Fl_Window* window = fl_find(XWindowOf(dialog));
  for (int i = 0; window && i < window->children(); ++i) {
    if (auto* input = dynamic_cast<Fl_Input_*>(window->child(i))) return input;
  }
  return nullptr;
}

// The main window: a digit opens the bib dialog, as the time list does.
struct Bench {
  Hwnd main = 0;
  Hwnd dialog = 0;
  std::function<void()> onTimer;
  std::string result;
  LParam ended = 0;
  std::vector<char> strayChars;  // what reached the main window while the dialog was open

  Hwnd Create() {
    WindowDescription windowDescription;
    windowDescription.text = "Maali";
    windowDescription.rect = Rect{40, 40, 640, 440};
    windowDescription.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    windowDescription.proc = [this](Hwnd h, uint32_t m, WParam w, LParam l) -> LResult {
      if (m == WM_TIMER && onTimer) onTimer();
      if (m == WM_CHAR) {
        const char c = static_cast<char>(w);
        if (dialog) strayChars.push_back(c);
        else if (c >= '0' && c <= '9') OpenBibDialog(c);
        return 0;
      }
      return DefWindowProc(h, m, w, l);
    };
    main = CreateWindowFrom(windowDescription);
    return main;
  }

  void OpenBibDialog(char first) {
    DialogProc proc = [this](Hwnd d, uint32_t m, WParam w, LParam l) -> LResult {
      if (m == WM_INITDIALOG) {
        dialog = d;
        // Placed after it was made, at the main window's bottom right.
        Rect own = GetWindowRect(d), of = GetWindowRect(main);
        MoveWindow(d, Rect{of.right - own.Width(), of.bottom - own.Height(), of.right, of.bottom});
        const Hwnd edit = GetDlgItem(d, kField);
        EditSetLimit(edit, 10);
        SetDlgItemText(d, kField, std::string(1, static_cast<char>(l)));
        SetFocus(edit);
        EditSetSel(edit, 1, 1);
        return 1;
      }
      if (m == WM_COMMAND && LowWord(w) == IDOK) {
        result = GetDlgItemText(d, kField);
        EndDialog(d, 1);
        return 1;
      }
      if (m == WM_COMMAND && LowWord(w) == IDCANCEL) {
        EndDialog(d, 0);
        return 1;
      }
      return 0;
    };
    ended = DialogBox(main, BibTemplate(), proc, static_cast<unsigned char>(first));
    dialog = 0;
  }
};

class EditTypingTest : public ManagedScreenTest {
 protected:
  // The main window shown and holding the keyboard: with a manager it gives the focus,
  // without one the keys go to the window under the pointer.
  void ShowMain(Bench& bench) {
    ASSERT_NE(bench.Create(), 0u);
    ASSERT_TRUE(RunUntil([&] { return Viewable(bench.main); })) << "the main window was not shown";
    MovePointerTo(bench.main);
  }

  // A window manager gives the focus back to the main window when a dialog closes.
  void WaitForKeyboard(Hwnd main) {
    if (!GetParam()) return;
    ASSERT_TRUE(RunUntil([&] { return HoldsKeyboard(main); })) << "the window manager gave the main window no focus";
  }

  void PressKeys(const std::vector<KeySym>& keys) {
    for (KeySym k : keys) PressKeysym(k);
  }

  // The field drawn whole: its frame all along the top and the left, not the dialog's
  // background where a partial redraw wiped it.
  void ExpectFieldDrawn(Hwnd dialog, const std::string& name) {
    const Image shot = Screenshot(dialog, name);
    const Rect window = ScreenRectOfWindow(dialog);
    const Rect field = ScreenRectOfWindow(GetDlgItem(dialog, kField));
    const int left = field.left - window.left, top = field.top - window.top;
    const uint32_t background = shot.Pixel(1, 1);
    int wiped = 0;
    for (int x = left + 2; x < left + field.Width() - 2; ++x) wiped += shot.Pixel(x, top) == background;
    for (int y = top + 2; y < top + field.Height() - 2; ++y) wiped += shot.Pixel(left, y) == background;
    EXPECT_EQ(wiped, 0) << "the field's frame is missing in " << name;
  }

  std::string Name(const char* what) { return std::string(what) + (GetParam() ? "_openbox" : "_bare"); }
};

// The digits, a correction at the start, one at the end and a letter beyond ASCII:
// 1 2 -> "12", Home 0 -> "012", End 3 -> "0123", BackSpace 4 -> "0124", ä -> "0124ä".
const std::vector<KeySym> kAfterFirstDigit = {XK_2, XK_Home, XK_0, XK_End, XK_3, XK_BackSpace, XK_4, XK_adiaeresis};
const std::string kExpected = "0124\xe4";

TEST_P(EditTypingTest, TypedBibReachesTheFieldAsTyped) {
  Bench bench;
  ShowMain(bench);
  if (HasFatalFailure()) return;
  SetTimer(bench.main, kTimerId, 30);

  // Typed ahead: every key is in the server before the dialog exists. At leisure: the
  // rest follows once the dialog is on the screen and has the keyboard.
  for (bool ahead : {true, false}) {
    SCOPED_TRACE(ahead ? "typed ahead" : "typed after the dialog showed");
    bench.result.clear();
    bench.strayChars.clear();
    bench.ended = -1;
    int step = 0, ticks = 0;
    bench.onTimer = [&] {
      Hwnd dialog = bench.dialog;
      if (!dialog) return;
      if (++ticks > 300) {
        ADD_FAILURE() << "stuck at step " << step << " with \"" << GetDlgItemText(dialog, kField) << "\"";
        EndDialog(dialog, -2);
        return;
      }
      const Hwnd edit = GetDlgItem(dialog, kField);
      if (step == 0 && Viewable(dialog) && (ahead || HoldsKeyboard(dialog))) {
        if (!ahead) PressKeys(kAfterFirstDigit);
        step = 1;
      } else if (step == 1 && GetDlgItemText(dialog, kField) == kExpected) {
        SyncFltkMirror();
        Fl_Input_* input = ShownInput(dialog);
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(std::string(input->value()), Cp1252ToUtf8(kExpected));
        // The caret after the ä: five characters, six bytes in UTF-8.
        EXPECT_EQ(input->position(), 6);
        EXPECT_EQ(input->mark(), 6);
        int start = -1, end = -1;
        EditGetSel(edit, &start, &end);
        EXPECT_EQ(start, 5);
        EXPECT_EQ(end, 5);
        ExpectFieldDrawn(dialog, Name(ahead ? "bib_typed_ahead" : "bib_typed"));
        PressKeysym(XK_Return);
        step = 2;
      }
    };
    WaitForKeyboard(bench.main);
    if (HasFatalFailure()) return;
    PressKeysym(XK_1);
    if (ahead) PressKeys(kAfterFirstDigit);
    ASSERT_TRUE(RunUntil([&] { return bench.ended != -1; })) << "no dialog came and went";
    EXPECT_EQ(bench.ended, 1);
    EXPECT_EQ(bench.result, kExpected);
    EXPECT_EQ(std::string(bench.strayChars.begin(), bench.strayChars.end()), "");
  }
  KillTimer(bench.main, kTimerId);
}

TEST_P(EditTypingTest, MultiLineFieldKeepsItsLinesAndCaret) {
  Bench bench;
  ShowMain(bench);
  WaitForKeyboard(bench.main);
  if (HasFatalFailure()) return;
  std::string result;
  Hwnd dialog = 0;
  DialogProc proc = [&](Hwnd d, uint32_t m, WParam w, LParam) -> LResult {
    if (m == WM_INITDIALOG) {
      dialog = d;
      SetDlgItemText(d, kField, "Suksi rikki\r\nVaihto 5 km");
      SetFocus(GetDlgItem(d, kField));
      EditSetSel(GetDlgItem(d, kField), 11, 11);
      return 0;
    }
    if (m == WM_COMMAND && (LowWord(w) == IDOK || LowWord(w) == IDCANCEL)) {
      result = GetDlgItemText(d, kField);
      EndDialog(d, LowWord(w));
      return 1;
    }
    return 0;
  };
  int step = 0, ticks = 0;
  auto text = [&] { return GetDlgItemText(dialog, kField); };
  auto selection = [&] {
    int start = -1, end = -1;
    EditGetSel(GetDlgItem(dialog, kField), &start, &end);
    return std::pair{start, end};
  };
  bench.onTimer = [&] {
    if (!dialog) return;
    if (++ticks > 300) {
      ADD_FAILURE() << "stuck at step " << step << " with \"" << text() << "\"";
      EndDialog(dialog, -2);
      return;
    }
    Fl_Input_* input = ShownInput(dialog);
    if (step == 0 && Viewable(dialog) && input) {
      // The lines as the widget shows them, the caret where the program put it.
      EXPECT_EQ(std::string(input->value()), "Suksi rikki\nVaihto 5 km");
      EXPECT_EQ(input->position(), 11);
      PressKeysym(XK_exclam, true);
      step = 1;
    } else if (step == 1 && text() == "Suksi rikki!\r\nVaihto 5 km") {
      EXPECT_EQ(selection(), (std::pair{12, 12}));
      PressKeys({XK_Down, XK_End, XK_adiaeresis});
      step = 2;
    } else if (step == 2 && text() == "Suksi rikki!\r\nVaihto 5 km\xe4") {
      EXPECT_EQ(selection(), (std::pair{26, 26}));
      // Back over the line break: both of its characters go.
      PressKeys({XK_Home, XK_BackSpace});
      step = 3;
    } else if (step == 3 && text() == "Suksi rikki!Vaihto 5 km\xe4") {
      EXPECT_EQ(selection(), (std::pair{12, 12}));
      EXPECT_EQ(std::string(input->value()), Cp1252ToUtf8("Suksi rikki!Vaihto 5 km\xe4"));
      // Ctrl+Enter breaks the line; Enter alone is the dialog's, as in any dialog.
      KeyCode control = XKeysymToKeycode(display_, XK_Control_L);
      XTestFakeKeyEvent(display_, control, True, 0);
      PressKeysym(XK_Return);
      XTestFakeKeyEvent(display_, control, False, 0);
      XFlush(display_);
      step = 4;
    } else if (step == 4 && text() == "Suksi rikki!\r\nVaihto 5 km\xe4") {
      EXPECT_EQ(selection(), (std::pair{14, 14}));
      ExpectFieldDrawn(dialog, Name("comment_typed"));
      PressKeysym(XK_Return);
      step = 5;
    }
  };
  SetTimer(bench.main, kTimerId, 30);
  LParam ended = DialogBox(bench.main, CommentTemplate(), proc);
  KillTimer(bench.main, kTimerId);
  EXPECT_EQ(ended, IDOK);
  EXPECT_EQ(result, "Suksi rikki!\r\nVaihto 5 km\xe4");
}

INSTANTIATE_TEST_SUITE_P(Screen, EditTypingTest, ::testing::Values(false, true), screen::WindowManagerName);

}  // namespace
}  // namespace tikora::platform
