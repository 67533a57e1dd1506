/*
 * Checks where painted text lands and in which colours, by reading the runs that a Surface records
 * instead of looking at pixels. Text is drawn by a window's WM_PAINT handler, straight on a
 * free-standing Surface, or by list boxes, one of which asks its parent to draw the rows. Painting
 * is queued, so the window tests pump messages before they read the surface.
 */
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/tests/window_test_support.h"

namespace tikora::platform {
namespace {

class PaintTest : public WindowTest {};

TEST_F(PaintTest, TabStopsAndColoursOfPaintedRowsLandWhereAsked) {
  Font fixed{"Courier New", 16, 8, 400, false, FontPitch::Fixed, FontFamily::Modern};
  WindowDescription description;
  description.style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  description.rect = Rect{0, 0, 800, 600};
  description.proc = [&](Hwnd h, uint32_t m, WParam, LParam) -> LResult {
    if (m != WM_PAINT) return 0;
    Surface& s = BeginPaint(h);
    s.SelectFont(fixed);
    // Two rows as the time list paints them: prefix, then fields at tab stops.
    s.SetTextColour(Rgb(255, 0, 0));
    s.SetBackColour(Rgb(0, 0, 255));
    // Columns 20 and 45 of an 8-pixel font plus the left margin of 10 give stops at 170 and 370.
    // The tab origin passed below is 0, so these are surface positions as they stand.
    std::vector<int> stops{20 * 8 + 10, 45 * 8 + 10};
    s.TabbedTextOut(10, 40, "  1: A 10.00.00,00\t12\tVirtanen", stops, 0);
    s.SetTextColour(kBlack);
    s.SetBackColour(Rgb(255, 255, 0));
    s.TabbedTextOut(10, 56, "  2:\t\tx", stops, 0);
    s.TextOut(10, 72, "  3: B");
    EndPaint(h);
    return 0;
  };
  Hwnd w = CreateWindowFrom(description);
  PumpMessages();
  const Surface& s = GetWindowSurface(w);
  auto row1 = s.TextsAt(40);
  ASSERT_EQ(row1.size(), 3u);
  EXPECT_EQ(row1[0].x, 10);
  EXPECT_EQ(row1[1].x, 170);
  EXPECT_EQ(row1[1].text, "12");
  EXPECT_EQ(row1[2].x, 370);
  EXPECT_EQ(row1[2].textColour, Rgb(255, 0, 0));
  EXPECT_EQ(row1[2].backColour, Rgb(0, 0, 255));
  EXPECT_EQ(row1[2].font.face, "Courier New");
  // Empty fields still move the pen to the next stop.
  auto row2 = s.TextsAt(56);
  ASSERT_EQ(row2.size(), 2u);
  EXPECT_EQ(row2[1].x, 370);
  EXPECT_EQ(row2[1].backColour, Rgb(255, 255, 0));

  // A repaint starts from an empty record.
  InvalidateWindow(w);
  PumpMessages();
  // The three rows leave 3 + 2 + 1 = 6 runs; if the first paint's record were kept there would be
  // 12.
  EXPECT_EQ(GetWindowSurface(w).Texts().size(), 6u);
}

TEST_F(PaintTest, TabbedTextPastTheStopsAndWithOneStop) {
  Surface s;
  s.SelectFont(Font{"Courier New", 16, 8});
  // "a" ends at 8 and moves on to 20; "b" ends at 28 and moves on to 40.
  s.TabbedTextOut(0, 0, "a\tb\tc", {20}, 0);  // one stop repeats every 20 pixels
  EXPECT_EQ(s.Texts()[1].x, 20);
  EXPECT_EQ(s.Texts()[2].x, 40);
  s.Clear();
  // "abc" ends at 5 + 24 = 29, short of the first default stop, 8 characters of 8 pixels from the
  // origin 5.
  s.TabbedTextOut(5, 0, "abc\tx", {}, 5);  // none: every eight characters from the origin
  EXPECT_EQ(s.Texts()[1].x, 5 + 64);
}

TEST_F(PaintTest, ListBoxRowsUseTheirTabStopsAndOwnerDrawnRowsAskTheParent) {
  const DialogTemplate t{"LISTA", "", 0, 0, 200, 120,
                         {ListBox(1295, 0, 0, 200, 50,
                                  LBS_NOTIFY | LBS_USETABSTOPS | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS),
                          ListBox(119, 0, 60, 200, 50, LBS_NOTIFY | LBS_USETABSTOPS)}};
  std::vector<DrawItem> drawn;
  auto proc = [&](Hwnd, uint32_t m, WParam, LParam l) -> LResult {
    if (m == WM_DRAWITEM) {
      const DrawItem* di = reinterpret_cast<const DrawItem*>(l);
      // The item is copied because the checks run after the handler has returned.
      drawn.push_back(*di);
      // Only the "Maali" row turns green, so the colour check below shows that the parent's choice
      // reached the list's surface.
      di->surface->SetBackColour(di->text[0] == 'M' ? Rgb(0, 255, 0) : kWhite);
      di->surface->TabbedTextOut(di->rect.left, di->rect.top, di->text, {48}, 0);
      return 1;
    }
    return 0;
  };
  Hwnd dlg = CreateDialog(0, t, proc);
  ShowWindow(dlg, true);
  Hwnd history = GetDlgItem(dlg, 1295);
  ListBoxAddString(history, "Maali\t12");
  ListBoxAddString(history, "Lähtö\t13");
  Hwnd list = GetDlgItem(dlg, 119);
  SetWindowFont(list, Font{"MS Sans Serif", 13, 6});
  ListBoxSetTabStops(list, {12, 24, 50});
  ListBoxAddString(list, " 12.\t A\t Virtanen");
  PumpMessages();
  ASSERT_EQ(drawn.size(), 2u);
  EXPECT_EQ(drawn[0].itemId, 0);
  // Row 1 starts one item height down, so the rectangles are relative to the list, not the dialog.
  EXPECT_EQ(drawn[1].rect.top, ListBoxGetItemHeight(history));
  auto runs = GetWindowSurface(history).TextsAt(0);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_EQ(runs[0].backColour, Rgb(0, 255, 0));
  // Dialog-unit tab stops: 12 and 24 units of a 6-pixel character are 18 and 36 pixels.
  auto plain = GetWindowSurface(list).Texts();
  ASSERT_EQ(plain.size(), 3u);
  EXPECT_EQ(plain[1].x, 36);  // " 12." ends at 24 px, past the first stop
  // " A" runs from 36 to 48, so the next field goes to the third stop, 50 * 6 / 4 = 75.
  EXPECT_EQ(plain[2].x, 75);
}

}  // namespace
}  // namespace tikora::platform
