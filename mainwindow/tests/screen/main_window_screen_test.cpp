// The program's own main window on a real X server: F10 pressed through the server makes
// a time row, the operator types the bib into NUMERO and F1 stores the finish, all as
// keys the server delivers. The window is written to screenshots/mainwindow_main.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/result_computation.h"
#include "core/text_utils.h"
#include "mainwindow/tests/program_test_support.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/dialog.h"
#include "platform/window/fltk/tests/screen_test_support.h"

namespace tikora {
namespace {

using namespace platform;
using namespace platform::screen;

constexpr TimeValue kMinute = 60 * 100;

class MainWindowScreenTest : public ManagedScreenTest {
 protected:
  void SetUp() override {
    ManagedScreenTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ResetProgramState();
    oldFolder_ = std::filesystem::current_path();
    setenv("TIKORA_HOME", dir_.path().c_str(), 1);
    std::ofstream(dir_.File("Tikora.ini"), std::ios::binary)
        << "[Tulostus]\r\nTiedosto=" << dir_.File("tuloste.txt") << "\r\n";
    std::filesystem::current_path(dir_.path());
    int code = 0;
    ASSERT_TRUE(StartProgram("", true, &code));
    started_ = true;

    const int men = CreateClass(0, "H21", 0);
    const char* names[] = {"M\xe4kel\xe4 \xc5ke", "\xd6hman Olli", "Lepp\xe4nen Lauri"};
    const char* clubs[] = {"\xc4\xe4nekosken Huima", "Vuokatin Urheilijat", "Lahden Hiihtoseura"};
    // Noon on the program's clock whatever the hour, so the start times are on the same day.
    Clock().clockOffset = 0;
    const int32_t offset = 12 * 60 * kMinute - GetClockTime(kPrecisionHundredths);
    Clock().clockOffset = offset - offset % 100;  // whole seconds, as the PC clock's own
    const TimeValue now = GetClockTime(kPrecisionSeconds);
    for (int i = 0; i < 3; ++i) {
      const int index = AddCompetitor(men, 11 + i, names[i], false);
      FillField(CompetitorAt(index).club.data(), 36, clubs[i]);
      SetStartTime(index, now - (12 + i) * kMinute, false, false);
    }
    InvalidateWindow(MainWindow());
  }

  void TearDown() override {
    if (started_ && IsWindow(MainWindow())) DestroyWindow(MainWindow());
    if (!oldFolder_.empty()) std::filesystem::current_path(oldFolder_);
    if (started_) ResetProgramState();
    ManagedScreenTest::TearDown();
  }

  bool RowPainted(const std::string& text) {
    for (const DrawnText& t : GetWindowSurface(MainWindow()).Texts())
      if (t.text.find(text) != std::string::npos) return true;
    return false;
  }

  tikora::testing::TempDir dir_;
  std::filesystem::path oldFolder_;
  bool started_ = false;
};

// Ends a modal dialog or message box that typed keys did not close, so a broken build
// fails the test instead of hanging in the dialog's loop.
class ModalWatch {
 public:
  ModalWatch() {
    WindowDescription windowDescription;
    windowDescription.text = "watch";
    windowDescription.rect = Rect{0, 0, 10, 10};
    windowDescription.proc = [this](Hwnd h, uint32_t m, WParam w, LParam l) -> LResult {
      if (m != WM_TIMER) return DefWindowProc(h, m, w, l);
      const Hwnd active = GetActiveWindow();
      Fl_Window* box = Fl::modal();
      if (!IsModalDialog(active) && !box) {
        ticks_ = 0;
        return 0;
      }
      if (++ticks_ <= 400) return 0;
      if (IsModalDialog(active)) {
        ADD_FAILURE() << "the dialog " << GetDialogTemplateName(active) << " was left open";
        EndDialog(active, 0);
      } else {
        ADD_FAILURE() << "the box \"" << (box->label() ? box->label() : "") << "\" was left open";
        box->hide();
      }
      return 0;
    };
    window_ = CreateWindowFrom(windowDescription);
    SetTimer(window_, 1, 50);
  }
  ~ModalWatch() {
    if (IsWindow(window_)) DestroyWindow(window_);
  }

 private:
  Hwnd window_ = 0;
  int ticks_ = 0;
};

TEST_P(MainWindowScreenTest, F10ThenBibAndF1FromTheKeyboardStoreTheFinish) {
  const Hwnd main = MainWindow();
  ASSERT_TRUE(RunUntil([&] { return Viewable(main); })) << "the main window was not shown";
  // Wide enough for the whole row, as an operator would have it.
  MoveWindow(main, Rect{0, 0, 1280, 400});
  // Keys go to the window under the pointer on a server without a window manager; a
  // window manager hands the keyboard to the window some time after it shows.
  MovePointerTo(main);
  if (GetParam()) { ASSERT_TRUE(RunUntil([&] { return HoldsKeyboard(main); })) << "the main window never got the keyboard"; }
  ModalWatch watch;

  // Two finishers, the later one faster: the first loses first place.
  const struct {
    const char* bib;
    const char* name;
  } finishers[] = {{"12", "\xd6hman Olli"}, {"11", "M\xe4kel\xe4 \xc5ke"}};
  std::vector<TimeEntry*> rows;
  for (const auto& f : finishers) {
    SCOPED_TRACE(f.bib);
    const int competitor = FindCompetitorByBib(std::atoi(f.bib), 0);
    ASSERT_GE(competitor, 0);

    // F10 is grabbed on the root window: it reaches the program wherever the focus is.
    const int before = CountTimeListRows();
    PressKeysym(XK_F10);
    ASSERT_TRUE(RunUntil([&] { return CountTimeListRows() == before + 1; })) << "F10 made no row";
    TimeEntry* row = GetTimeEntryAt(before);
    ASSERT_NE(row, nullptr);
    rows.push_back(row);
    EXPECT_EQ(row->source, 'N');
    EXPECT_FALSE(row->Assigned());
    // The cursor stays where it was when a time arrives: the operator moves it down.
    if (SelectedTimeRow() < before) {
      PressKeysym(XK_Down);
      ASSERT_TRUE(RunUntil([&] { return SelectedTimeRow() == before; })) << "Down did not move to the new row";
    }

    // The first digit opens NUMERO; the rest of the bib and Enter are typed before it shows.
    TypeText(f.bib);
    PressKeysym(XK_Return);
    ASSERT_TRUE(RunUntil([&] { return row->competitor == competitor; })) << "the typed bib did not reach the row";
    // The bib is taken inside NUMERO, before it closes. A key sent while it is still
    // open goes to it, and under a window manager one sent before the manager has handed
    // the keyboard back to the main window is lost: F1 waits for NUMERO to be gone, for
    // what its Enter posted to have been handled and for the main window to hold the
    // keyboard again.
    ASSERT_TRUE(RunUntil([&] {
      return !IsModalDialog(GetActiveWindow()) && !Fl::modal() && PendingMessages() == 0 &&
             (!GetParam() || HoldsKeyboard(main));
    })) << "NUMERO did not give the keyboard back to the main window";
    // The bib goes to the first free row at or after the cursor: on a loaded machine the
    // Down above can land before the new row is listed, leaving the cursor on the row
    // before. F1 stores the time of the cursor's row, so the operator moves it first.
    if (SelectedTimeRow() != before) {
      PressKeysym(XK_Down);
      ASSERT_TRUE(RunUntil([&] { return SelectedTimeRow() == before; })) << "the cursor did not reach the new row";
    }

    PressKeysym(XK_F1);
    ASSERT_TRUE(RunUntil([&] { return row->Assigned(); })) << "F1 did not store the finish";
    const Competitor& c = CompetitorAt(competitor);
    EXPECT_EQ(row->Use(), kUseFinish);
    EXPECT_EQ(c.finishTime, row->time);
    EXPECT_NEAR(c.totalTime, row->time - c.startTime, 9);  // in tenths
    EXPECT_TRUE(RunUntil([&] { return RowPainted(f.name); })) << "the stored row was not painted";
  }
  EXPECT_EQ(CompetitorAt(rows[1]->competitor).rank, 1);
  EXPECT_EQ(CompetitorAt(rows[0]->competitor).rank, 2);

  // Beside the other screenshots, not in the competition's folder.
  std::filesystem::current_path(oldFolder_);
  Screenshot(main, GetParam() ? "mainwindow_main_openbox" : "mainwindow_main");
  std::filesystem::current_path(dir_.path());
}

// Without a window manager, and under openbox where one is installed (as scripts/run has it).
INSTANTIATE_TEST_SUITE_P(Screen, MainWindowScreenTest, ::testing::Values(false, true), WindowManagerName);

}  // namespace
}  // namespace tikora
