// The screen backend on a real X server: a hot key, painting, a dialog typed into, a
// message box answered with Enter and the clipboard, all through the server.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/window/bars.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "platform/window/fltk/tests/screen_test_support.h"

// Sends key presses, clicks and typed text through the X server and checks what reaches the window
// procedures, what is painted and what a dialog or box answers. TimeWindow is the main window of
// three of the tests, and its onTimer hook lets a test act while DialogBox or MessageBox holds the
// thread. Each test waits until its window is viewable before it goes on, because the window is
// shown by the server in its own time. The function here hands LeakSanitizer its suppressions; the
// sanitizer's runtime finds it by this exact name, hence the C linkage.
extern "C" const char* __lsan_default_suppressions() {
  return tikora::platform::screen::ScreenLeakSuppressions();
}

namespace tikora::platform {
namespace {

using screen::ScreenTest;

// An id for RegisterHotKey, not a key code: WM_HOTKEY brings it back in its WParam, while the key
// itself is given as VK_F10.
constexpr int kHotKeyF10 = 0xF10;
constexpr int kNameEdit = 101;
constexpr int kApproved = 102;
constexpr int kClubList = 103;

// A stand-in for the main window: F10 adds a time row, painted as the time list paints.
struct TimeWindow {
  std::vector<std::string> rows;
  // Run on WM_TIMER whatever the timer's id, and skipped while empty. The tests put lambdas here
  // that refer to their own locals, so the timer is killed before those go.
  std::function<void()> onTimer;
  Hwnd hwnd = 0;
  Hwnd status = 0;

  // The window procedure holds `this`, so the object must not be moved or copied away while its
  // window still gets messages.
  Hwnd Create() {
    WindowDescription windowDescription;
    windowDescription.text = "Ohjelma tulospalveluun - Hiihtokilpailu Hämeenlinnassa";
    windowDescription.rect = Rect{20, 20, 660, 380};
    windowDescription.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    windowDescription.proc = [this](Hwnd h, uint32_t m, WParam w, LParam l) -> LResult {
      switch (m) {
        case WM_CREATE:
          RegisterHotKey(h, kHotKeyF10, 0, VK_F10);
          return 0;
        case WM_HOTKEY:
          if (w == static_cast<WParam>(kHotKeyF10)) {
            char row[64];
            // With no rows yet this gives "  1" and 10:15:00,4; the next row gets 07 seconds, and
            // the tenth gets 9 * 7 % 60 = 3. The size limit counts bytes, and the accented letters
            // take two each in UTF-8.
            std::snprintf(row, sizeof row, "%3zu\t10:15:%02zu,4\tN\tMäkelä Åke\tÖstersundin Öljy",
                          rows.size() + 1, rows.size() * 7 % 60);
            rows.push_back(Utf8ToCp1252(row));
            // The row is not drawn here but at the next WM_PAINT, so a test that looks for it on
            // the surface has to keep the loop running.
            InvalidateWindow(h);
          }
          return 0;
        case WM_TIMER:
          if (onTimer) onTimer();
          return 0;
        case WM_PAINT: {
          Surface& s = BeginPaint(h);
          Font font;
          font.face = "Courier New";
          font.height = 16;
          font.pitch = FontPitch::Fixed;
          s.SelectFont(font);
          s.SetBackColour(Rgb(255, 255, 200));
          // Four stops part five columns. The rows below use the same stops, so a change here must
          // be made there too or the headings leave their columns.
          s.TabbedTextOut(8, 8, Utf8ToCp1252("Nro\tAika\tLähde\tNimi\tSeura"), {48, 180, 240, 380}, 8);
          s.SetBackColour(kWhite);
          int y = 34;
          for (auto& r : rows) {
            s.TabbedTextOut(8, y, r, {48, 180, 240, 380}, 8);
            y += 20;
          }
          EndPaint(h);
          return 0;
        }
        default:
          return DefWindowProc(h, m, w, l);
      }
    };
    // The procedure works with its own `h`, because `hwnd` is assigned after CreateWindowFrom has
    // returned.
    hwnd = CreateWindowFrom(windowDescription);
    status = CreateStatusBar(hwnd, 200, Utf8ToCp1252("Yhteys: ei käytössä"));
    StatusBarSetParts(status, {220, 440, -1});
    StatusBarSetText(status, 1, Utf8ToCp1252("Ajat: tallennettu"));
    StatusBarSetText(status, 2, Utf8ToCp1252("Lähtöajat ennallaan"));
    return hwnd;
  }
};

DialogTemplate NameDialog() {
  DialogTemplate t;
  t.name = "TESTI_NIMI";
  t.caption = Utf8ToCp1252("Kilpailijan tiedot – Äänekoski");
  t.cx = 220;
  t.cy = 130;
  t.controls = {
      Label(-1, Utf8ToCp1252("&Nimi (sukunimi ja etunimi):"), 8, 8, 120, 9),
      EditBox(kNameEdit, 8, 19, 204, 13),
      CheckBox(kApproved, Utf8ToCp1252("Hyväksytty lähtöön"), 8, 38, 120, 10),
      Label(-1, Utf8ToCp1252("Seura:"), 8, 52, 60, 9),
      ListBox(kClubList, 8, 62, 140, 44),
      DefaultButton(IDOK, "OK", 106, 110, 50, 14),
      Button(IDCANCEL, "Peruuta", 162, 110, 50, 14),
  };
  return t;
}

TEST_F(ScreenTest, HotKeyAddsARowAndADialogTakesTypedText) {
  TimeWindow main;
  Hwnd h = main.Create();
  ASSERT_NE(h, 0u);
  ASSERT_TRUE(RunUntil([&] { return Viewable(h); })) << "the main window was not shown";

  // F10 through the X server reaches the window as WM_HOTKEY, whichever window has focus.
  PressKeysym(XK_F10);
  ASSERT_TRUE(RunUntil([&] { return main.rows.size() == 1; })) << "F10 made no row";
  PressKeysym(XK_F10);
  ASSERT_TRUE(RunUntil([&] { return main.rows.size() == 2; }));
  bool painted = false;
  RunUntil([&] {
    // Each cell is looked for as a text of its own, and in CP1252, as the row was stored. Once
    // found, it stays found for the rest of the loop.
    for (auto& t : GetWindowSurface(h).Texts()) painted = painted || t.text == Utf8ToCp1252("Mäkelä Åke");
    return painted;
  });
  EXPECT_TRUE(painted) << "the new row was not painted";
  Screenshot(h, "main_window");

  // The operator types a name into a dialog and presses OK, all through the server.
  std::string typed;
  Hwnd dialog = 0;
  int step = 0;
  int ticks = 0;
  DialogProc proc = [&](Hwnd d, uint32_t m, WParam w, LParam) -> LResult {
    if (m == WM_INITDIALOG) {
      // Kept for the timer steps: DialogBox gives nothing back until the dialog has ended, and the
      // steps need the handle before that.
      dialog = d;
      for (const char* club : {"Äänekosken Huima", "Östersunds SK", "Vöyrin Urheilijat", "Hämeenlinnan Tarmo"}) {
        ListBoxAddString(GetDlgItem(d, kClubList), Utf8ToCp1252(club));
      }
      CheckDlgButton(d, kApproved, BST_CHECKED);
      return 1;
    }
    if (m == WM_COMMAND && LowWord(w) == IDOK) {
      typed = GetDlgItemText(d, kNameEdit);
      EndDialog(d, IDOK);
      return 1;
    }
    if (m == WM_COMMAND && LowWord(w) == IDCANCEL) {
      EndDialog(d, IDCANCEL);
      return 1;
    }
    return 0;
  };
  const std::string name = Utf8ToCp1252("Mäkelä Åke");
  // The steps run on the dialog's own loop, each when the screen is ready for it.
  SetTimer(h, 1, 50);
  main.onTimer = [&] {
    // At 50 ms a tick this is about 20 seconds for all the steps together. Ending the dialog with
    // -2 lets DialogBox return, and the result then differs from IDOK.
    if (++ticks > 400) {
      ADD_FAILURE() << "the dialog steps stopped at step " << step;
      EndDialog(dialog, -2);
      return;
    }
    Hwnd edit = GetDlgItem(dialog, kNameEdit);
    if (step == 0 && dialog && Viewable(dialog)) {
      UserSelectItem(GetDlgItem(dialog, kClubList), 3);
      Click(edit);
      step = 1;
    } else if (step == 1 && GetFocus() == edit) {
      // Typed after the focus has arrived, as keys sent right after the click could reach the
      // server before the edit box is ready for them.
      TypeText(name);
      step = 2;
    } else if (step == 2 && GetDlgItemText(dialog, kNameEdit) == name) {
      SyncFltkMirror();
      Screenshot(dialog, "dialog");
      Click(GetDlgItem(dialog, IDOK));
      step = 3;
    }
  };
  LParam result = DialogBox(h, NameDialog(), proc);
  // The hook refers to `dialog`, `step` and the other locals here, so no tick may come once they
  // are gone.
  KillTimer(h, 1);
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(typed, name);
}

TEST_F(ScreenTest, EnterAnswersAMessageBoxWithItsDefaultButton) {
  TimeWindow main;
  Hwnd h = main.Create();
  ASSERT_TRUE(RunUntil([&] { return Viewable(h); }));
  const std::string caption = Utf8ToCp1252("Varmistus");
  bool pressed = false;
  int ticks = 0;
  SetTimer(h, 1, 50);
  main.onTimer = [&] {
    Fl_Window* box = Fl::first_window();
    // FLTK keeps labels in UTF-8 while the caption is CP1252, hence the conversion before they are
    // compared. The caption tells the box from the main window, which may be first in FLTK's list
    // until the box is up.
    if (pressed || !box || !box->shown() || !box->label() || Utf8ToCp1252(box->label()) != caption) {
      if (++ticks > 400) ADD_FAILURE() << "the message box did not come up";
      return;
    }
    // Keys go to the window under the pointer on a server without a window manager.
    XTestFakeMotionEvent(display_, -1, box->x_root() + box->w() / 2, box->y_root() + 10, 0);
    XFlush(display_);
    PressKeysym(XK_Return);
    pressed = true;
  };
  // The second button of a Yes/No box is No, so IDNO shows that Enter followed the default; a box
  // that took its first button would answer IDYES.
  int answer = MessageBox(h, Utf8ToCp1252("Tallennetaanko muutokset ennen lopetusta?"), caption,
                          MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  KillTimer(h, 1);
  EXPECT_TRUE(pressed);
  EXPECT_EQ(answer, IDNO);
}

// The program puts a fixed-pitch column every so many average widths of the layer's
// metrics; the screen's face must not be wider, or a run is painted over by the next.
TEST_F(ScreenTest, FixedPitchRunsStayInsideTheirColumns) {
  const Colour marker = Rgb(255, 255, 0);
  const std::string run = "14.13.00,45=";
  for (int height : {13, 21, 32}) {
    SCOPED_TRACE(height);
    Font font;
    font.face = "Courier New";
    font.height = height;
    font.pitch = FontPitch::Fixed;
    const int cell = MeasureFont(font).averageCharWidth;
    WindowDescription windowDescription;
    windowDescription.text = "Ajat";
    windowDescription.rect = Rect{20, 20, 620, 120};
    windowDescription.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
    windowDescription.proc = [&](Hwnd h, uint32_t m, WParam w, LParam l) -> LResult {
      if (m != WM_PAINT) return DefWindowProc(h, m, w, l);
      Surface& s = BeginPaint(h);
      s.SelectFont(font);
      s.SetBackColour(marker);
      s.TextOut(10, 10, run);
      EndPaint(h);
      return 0;
    };
    const Hwnd h = CreateWindowFrom(windowDescription);
    ASSERT_TRUE(RunUntil([&] { return Viewable(h); }));
    // The run's opaque background is its extent on the screen.
    int left = 0, right = -1;
    ASSERT_TRUE(RunUntil([&] {
      screen::Image shot;
      if (!screen::CaptureWindow(display_, h, "fixed_pitch_" + std::to_string(height), &shot)) return false;
      // Starts past the right edge so that any marked pixel lowers it. With none found `right` is
      // still -1, the test below is false and another picture is taken.
      left = shot.width;
      for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
          if (shot.Pixel(x, y) == 0xFFFF00) {
            left = std::min(left, x);
            right = std::max(right, x);
          }
        }
      }
      return right >= left;
    })) << "the run was not drawn";
    // The run has 12 characters: with a cell of 8 pixels its columns take 96, and a width from 72
    // to 96 passes.
    const int columns = static_cast<int>(run.size()) * cell;
    EXPECT_LE(right - left + 1, columns) << "the run is wider than its columns";
    EXPECT_GE(right - left + 1, columns * 3 / 4) << "the face was shrunk more than it needed";
    DestroyWindow(h);
  }
}

TEST_F(ScreenTest, ClipboardTextRoundTripsThroughTheServer) {
  TimeWindow main;
  Hwnd h = main.Create();
  ASSERT_TRUE(RunUntil([&] { return Viewable(h); }));
  // The euro sign is in CP1252 but not in Latin-1, so a round trip through Latin-1 would lose it.
  const std::string text = Utf8ToCp1252("10:15:07,4\tMäkelä Åke €");
  ASSERT_TRUE(SetClipboardText(text));
  EXPECT_EQ(GetClipboardText(), text);
}

}  // namespace
}  // namespace tikora::platform
