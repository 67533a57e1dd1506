// A list box on a real X server shows the row the program scrolled to: a notes list
// the program appends to and scrolls down keeps its newest line in sight.
#include <string>

#include <FL/Fl_Browser.H>

#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/fltk/fltk_internal.h"
#include "platform/window/fltk/tests/screen_test_support.h"

namespace tikora::platform {
namespace {

using screen::ScreenTest;

constexpr int kNotes = 201;

DialogTemplate NotesDialog() {
  DialogTemplate t;
  t.name = "TESTI_HUOMAUTUKSET";
  t.caption = "Sarjakilpailut";
  t.cx = 240;
  t.cy = 90;
  // As the series window's notes: a line wider than the box brings a horizontal bar.
  t.controls = {ListBox(kNotes, 7, 7, 226, 58, LBS_NOTIFY | WS_VSCROLL | WS_HSCROLL | WS_BORDER),
                DefaultButton(IDOK, "OK", 183, 70, 50, 14)};
  return t;
}

// The rows of the list the window shows, 1-based as the browser counts them.
bool Displayed(Hwnd list, int row) {
  auto* browser = dynamic_cast<Fl_Browser*>(fltkui::MirrorWidget(list));
  return browser && browser->displayed(row);
}

// The program adds a note and scrolls to it, as a window that reports what a command did.
void Note(Hwnd list, const std::string& text) { ListBoxSetTopIndex(list, ListBoxInsertString(list, -1, text)); }

TEST_F(ScreenTest, ANotesListShowsTheNoteItScrolledTo) {
  const Hwnd dialog = CreateDialog(0, NotesDialog(), [](Hwnd, uint32_t, WParam, LParam) -> LResult { return 0; });
  ASSERT_NE(dialog, 0u);
  ShowWindow(dialog, true);
  ASSERT_TRUE(RunUntil([&] { return Viewable(dialog); }));
  const Hwnd list = GetDlgItem(dialog, kNotes);
  // Notes one at a time, each seen on the screen before the next: the list's texts change
  // with every note.
  int count = 0;
  for (; count < 12; ++count) {
    Note(list, "Huomautus " + std::to_string(count + 1) + ": tiedosto luettu");
    SyncFltkMirror();
    ASSERT_TRUE(RunUntil([&] { return Displayed(list, count + 1); })) << "note " << count + 1 << " not in sight";
  }
  EXPECT_FALSE(Displayed(list, 1)) << "twelve notes do not fit in the rows: the first has gone up";
  // Several notes at once, then the screen: the last one is in sight.
  for (; count < 20; ++count) {
    std::string text = "Huomautus " + std::to_string(count + 1) + ": tiedosto luettu";
    if (count == 15) text += ": /home/kilpailut/2026/sarja/osakilpailu_3/tulokset_hiihto.kil";
    Note(list, text);
  }
  SyncFltkMirror();
  EXPECT_TRUE(RunUntil([&] { return Displayed(list, count); })) << "the newest note is below the rows";
  Screenshot(dialog, "notes_list_newest_note");
  // Scrolled back to the first note, the list shows it again.
  ListBoxSetTopIndex(list, 0);
  SyncFltkMirror();
  EXPECT_TRUE(RunUntil([&] { return Displayed(list, 1); }));
  DestroyWindow(dialog);
}

}  // namespace
}  // namespace tikora::platform
