// The program on a real X server, in this process: a key the server delivers reaches a
// handler that throws (the test's own, installed in the place of the time list's: the
// program ships no way to fail on purpose). The window thread catches it where it
// dispatched the key, the work is saved as at an emergency, the box on the screen tells
// it, Enter answers it, and the program goes on with its competition.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "mainwindow/tests/program_test_support.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/fltk/tests/screen_test_support.h"

namespace tikora {
namespace {

using namespace platform;
using namespace platform::screen;

class CommandFailureScreenTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    ResetProgramState();
    oldFolder_ = std::filesystem::current_path();
    setenv("TIKORA_HOME", dir_.path().c_str(), 1);
    std::ofstream(dir_.File("Tikora.ini"), std::ios::binary)
        << "[Tulostus]\r\nTiedosto=" << dir_.File("tuloste.txt") << "\r\n";
    std::filesystem::current_path(dir_.path());
    Event().Reset();
    AddCompetitor(CreateClass(0, "H21", 0), 5, "Virtanen Matti", false);
    competition_ = dir_.File("kisa.dat");
    ASSERT_GE(SaveCompetitionFile(competition_), 0);
    Event().Reset();
    int code = 0;
    ASSERT_TRUE(StartProgram(competition_, true, &code));
    started_ = true;
  }

  void TearDown() override {
    if (started_ && IsWindow(MainWindow())) DestroyWindow(MainWindow());
    if (!oldFolder_.empty()) std::filesystem::current_path(oldFolder_);
    if (started_) ResetProgramState();
    ScreenTest::TearDown();
  }

  tikora::testing::TempDir dir_;
  std::filesystem::path oldFolder_;
  std::string competition_;
  bool started_ = false;
};

// Answers the box that comes up while the loop runs inside it: its picture, then Enter
// as the operator gives it. A box left open past the bound is closed and fails the test.
class BoxAnswerer {
 public:
  BoxAnswerer(Display* display, std::filesystem::path shots) {
    WindowDescription description;
    description.text = "vastaaja";
    description.rect = Rect{0, 0, 10, 10};
    description.proc = [this, display, shots](Hwnd h, uint32_t m, WParam w, LParam l) -> LResult {
      if (m != WM_TIMER) return DefWindowProc(h, m, w, l);
      Fl_Window* box = Fl::modal();
      if (!box) return 0;
      if (caption_.empty()) {
        // Answered once it is on the screen: mapped and drawn, its picture taken.
        Fl::flush();
        XSync(fl_display, False);
        XWindowAttributes a {};
        const bool mapped = box->shown() && XGetWindowAttributes(fl_display, fl_xid(box), &a) && a.map_state == IsViewable;
        if ((!mapped || box->damage()) && ++ticks_ <= 400) return 0;
        ticks_ = 0;
        const std::filesystem::path working = std::filesystem::current_path();
        std::filesystem::current_path(shots);
        Image shot;
        CaptureWindowOf(display, fl_xid(box), "mainwindow_screen_command_failure_box", &shot);
        std::filesystem::current_path(working);
        caption_ = box->label() ? box->label() : "";
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Return), True, 0);
        XTestFakeKeyEvent(display, XKeysymToKeycode(display, XK_Return), False, 0);
        XFlush(display);
      } else if (++ticks_ > 400) {
        ADD_FAILURE() << "Enter did not answer the box \"" << caption_ << "\"";
        box->hide();
      }
      return 0;
    };
    window_ = CreateWindowFrom(description);
    SetTimer(window_, 1, 50);
  }
  ~BoxAnswerer() {
    if (IsWindow(window_)) DestroyWindow(window_);
  }
  const std::string& Caption() const { return caption_; }

 private:
  Hwnd window_ = 0;
  std::string caption_;
  int ticks_ = 0;
};

TEST_F(CommandFailureScreenTest, AKeyWhoseHandlerThrowsIsToldAndTheProgramGoesOn) {
  const Hwnd main = MainWindow();
  ASSERT_TRUE(RunUntil([&] { return Viewable(main); })) << "the main window was not shown";
  ASSERT_EQ(GetWindowText(main), competition_);
  MovePointerTo(main);
  // Work the competition file lacks: a time from F10.
  PressKeysym(XK_F10);
  ASSERT_TRUE(RunUntil([] { return CountTimeListRows() == 1; })) << "F10 made no row";

  const auto timeList = CommandRoutes().timeListMessage;
  int thrown = 0;
  CommandRoutes().timeListMessage = [timeList, &thrown](Hwnd w, uint32_t m, WParam wp, LParam lp) -> LResult {
    if (m == WM_KEYDOWN && wp == VK_F5) {
      ++thrown;
      throw std::runtime_error("testin oma vika");
    }
    return timeList(w, m, wp, lp);
  };
  BoxAnswerer answerer(display_, oldFolder_);
  PressKeysym(XK_F5);
  ASSERT_TRUE(RunUntil([&] { return thrown == 1 && !answerer.Caption().empty() && !Fl::modal(); }))
      << "the failure was not told in a box that Enter answered";
  EXPECT_EQ(answerer.Caption(), "Virhe");
  std::ifstream in(dir_.File("Tikora.log"), std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("Virhe: "), std::string::npos) << log;
  EXPECT_NE(log.find("testin oma vika"), std::string::npos) << log;
  EXPECT_TRUE(std::filesystem::exists(dir_.File("recovery.tmp"))) << "the work was not saved";

  // The program goes on with its competition: the next key is handled.
  ASSERT_TRUE(IsWindow(main));
  EXPECT_EQ(GetWindowText(main), competition_);
  EXPECT_EQ(Event().CompetitorCount(), 1);
  PressKeysym(XK_F10);
  EXPECT_TRUE(RunUntil([] { return CountTimeListRows() == 2; })) << "F10 after the failure made no row";
  CommandRoutes().timeListMessage = timeList;
}

}  // namespace
}  // namespace tikora
