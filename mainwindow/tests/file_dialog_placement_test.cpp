/*
 * Checks the file name dialog and the placing of windows against scripted dialogs and a screen of
 * fixed size. Each dialog is scripted before the call that opens it, and the script's callback
 * copies the request out so that the flags and filters can be checked afterwards. The placement
 * test moves one small window around a main window and compares its whole rectangle after each
 * move.
 */
#include "services/file_dialog.h"
#include "services/window_placement.h"
#include "platform/window/bars.h"
#include "platform/window/message_box.h"
#include "platform/window/tests/window_test_support.h"

namespace tikora {
namespace {

using namespace platform;

class FileDialogPlacementTest : public WindowTest {
 protected:
  // Only the rectangle is set; the rest of the description keeps its defaults.
  Hwnd Make(Rect r) {
    WindowDescription description;
    description.rect = r;
    return CreateWindowFrom(description);
  }
};

TEST_F(FileDialogPlacementTest, AskFileNameModesAndFilter) {
  // Both the name proposed to the dialog and the place for its answer, so each call starts from
  // what the one before left here.
  std::string name = "kisa.dat";
  FileDialogRequest seen;
  ScriptFileDialog("/tmp/kisa2.dat", [&](const FileDialogRequest& r) { seen = r; });
  EXPECT_EQ(AskFileName(0, 0, "dat", "Avaa", name, "Kilpailut|*.dat|Kaikki|*.*|"), 1);
  EXPECT_EQ(name, "/tmp/kisa2.dat");
  EXPECT_FALSE(seen.save);
  EXPECT_EQ(seen.fileName, "kisa.dat");
  EXPECT_EQ(seen.flags, OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_READONLY);
  // The filter string is read as label and pattern pairs split by bars; the closing bar adds no
  // third, empty pair.
  ASSERT_EQ(seen.filters.size(), 2u);
  EXPECT_EQ(seen.filters[1], std::make_pair(std::string("Kaikki"), std::string("*.*")));
  EXPECT_EQ(seen.filterIndex, 1);

  ScriptFileDialog("", [&](const FileDialogRequest& r) { seen = r; });
  EXPECT_EQ(AskFileName(0, 1, "dat", "Talleta", name, "Kilpailut|*.dat|"), 0);
  EXPECT_EQ(name, "/tmp/kisa2.dat");  // a cancel keeps the buffer
  EXPECT_TRUE(seen.save);
  EXPECT_EQ(seen.flags, OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR);

  ScriptFileDialog("/tmp/new.dat", [&](const FileDialogRequest& r) { seen = r; });
  EXPECT_EQ(AskFileName(0, 3, "dat", "Uusi", name, "Kilpailut|*.dat|"), 1);
  EXPECT_EQ(seen.flags, OFN_CREATEPROMPT | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR);

  // Mode 2 asks nothing (an unexpected dialog would fail the test) and keeps the buffer.
  EXPECT_EQ(AskFileName(0, 2, "dat", "x", name, "Kilpailut|*.dat|"), 1);
  EXPECT_EQ(name, "/tmp/new.dat");

  // A chosen path longer than the buffer is refused and the buffer kept.
  ScriptFileDialog("/" + std::string(300, 'a'));
  EXPECT_EQ(AskFileName(0, 0, "dat", "Avaa", name, "Kilpailut|*.dat|"), 0);
  EXPECT_EQ(name, "/tmp/new.dat");
}

TEST_F(FileDialogPlacementTest, WindowsArePlacedRelativeToOthersAndClampedToTheScreen) {
  SetScreenSize(Size{1024, 768});
  Hwnd main = Make(Rect{100, 100, 700, 500});
  Hwnd bar = CreateStatusBar(main, 501, "Tikora / KLa");
  int barHeight = GetStatusBarHeight(bar);
  // With a height of 0 the two bottom cases could not tell whether the bar is taken into account.
  ASSERT_GT(barHeight, 0);
  Hwnd w = Make(Rect{0, 0, 200, 100});

  struct Case {
    const char* what;
    std::function<void()> place;
    Rect expected;
  } cases[] = {
      {"centre", [&] { CenterWindowOver(w, main); }, Rect{300, 250, 500, 350}},
      {"beside", [&] { PlaceWindowBeside(w, main); }, Rect{704, 100, 904, 200}},
      {"bottom right", [&] { PlaceWindowBottomRight(w, main, bar); },
       Rect{500, 396 - barHeight, 700, 496 - barHeight}},
      {"bottom left", [&] { PlaceWindowBottomLeft(w, main, bar); },
       Rect{100, 396 - barHeight, 300, 496 - barHeight}},
      {"stack 1", [&] { StackWindowAtScreenBottom(w, 1); }, Rect{2, 632, 202, 732}},
      {"stack 3", [&] { StackWindowAtScreenBottom(w, 3); }, Rect{22, 612, 222, 712}},
      {"stack 0", [&] { StackWindowAtScreenBottom(w, 0); }, Rect{2, 632, 202, 732}},
  };
  // The cases share one window, so each starts where the last one left it; only its size carries
  // into the result.
  for (const Case& c : cases) {
    c.place();
    EXPECT_EQ(GetWindowRect(w), c.expected) << c.what;
  }

  // Beside a window at the right edge the window stays on the screen.
  MoveWindow(main, Rect{900, 700, 1000, 760});
  // Unclamped, the left edge would be 1000 + 4 = 1004 and the right 1204; it is pulled back to
  // 1024 - 200 = 824, and the top from 700 to 768 - 100 = 668.
  PlaceWindowBeside(w, main);
  EXPECT_EQ(GetWindowRect(w), (Rect{824, 668, 1024, 768}));
  // The bottom-left placement keeps the other's left edge even off the screen.
  MoveWindow(main, Rect{-50, 100, 500, 500});
  PlaceWindowBottomLeft(w, main, 0);
  EXPECT_EQ(GetWindowRect(w).left, -50);
}

}  // namespace
}  // namespace tikora
