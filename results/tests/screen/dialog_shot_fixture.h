// The running program on a real X server with a window of the test's own that
// photographs the modal dialog a command opens: the message is posted before the
// command, so the picture is taken from inside the dialog's own loop. Each window is
// checked as well: it opened from its template (under its caption where the room's test
// asks), its Cancel closed it, and no dialog or box was left on the screen. The rooms'
// screen tests build their competitions on top of it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <utility>

#include "mainwindow/tests/screen/program_screen_fixture.h"
#include "platform/window/backend.h"
#include "platform/window/dialog.h"
#include "platform/window/fltk/tests/screen_test_support.h"
#include "results/tests/list_competition.h"

namespace tikora {

class DialogShotTest : public ProgramScreenTest {
 protected:
  // `prefix` starts the screenshot names of the room.
  explicit DialogShotTest(std::string prefix) : prefix_(std::move(prefix)) {}

  void SetUp() override {
    using namespace platform;
    ProgramScreenTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    WindowDescription windowDescription;
    windowDescription.style = 0;
    windowDescription.proc = [this](Hwnd window, uint32_t message, WParam wParam, LParam lParam) -> LResult {
      if (message == kShootMessage) ShootActiveDialog();
      else if (message == kEndMessage && IsWindow(static_cast<Hwnd>(wParam))) {
        leftOpen_ = true;
        EndDialog(static_cast<Hwnd>(wParam), IDCANCEL);
      }
      else return DefWindowProc(window, message, wParam, lParam);
      return 0;
    };
    shooter_ = CreateWindowFrom(windowDescription);
    ASSERT_TRUE(IsWindow(shooter_));
    // The main window is on the screen before the first dialog is counted over it.
    ASSERT_TRUE(screen::RunScreenUntil([&] { return ShownWindows() > 0; }));
  }

  void TearDown() override {
    if (platform::IsWindow(shooter_)) platform::DestroyWindow(shooter_);
    ProgramScreenTest::TearDown();
  }

  // Closed the way the operator closes it, so the dialog frees what it holds; one that
  // does not end on a cancel is ended when the next message comes.
  virtual void CloseShotDialog(platform::Hwnd dialog) {
    platform::SendMessage(dialog, platform::WM_COMMAND, platform::IDCANCEL, 0);
  }
  // After each picture, before the messages are pumped.
  virtual void AfterShot() {}

  // The dialog may still be initialising when the message comes (an init that pumps):
  // then the message waits for the next turn of the loop, a bounded number of times.
  void ShootActiveDialog() {
    using namespace platform;
    const Hwnd dialog = GetActiveWindow();
    if (!IsModalDialog(dialog) || !IsWindowVisible(dialog)) {
      if (++tries_ < 200) PostMessage(shooter_, kShootMessage, 0, 0);
      return;
    }
    shotTemplate_ = GetDialogTemplateName(dialog);
    shotCaption_ = GetWindowText(dialog);
    shotDialog_ = dialog;
    if (prepare_) prepare_(dialog);
    PumpMessages();
    shot_ = screen::ShootWindow(display_, dialog, prefix_ + name_, oldFolder_);
    EXPECT_GT(ShownWindows(), shownBefore_) << name_ << ": not on the screen";
    CloseShotDialog(dialog);
    PostMessage(shooter_, kEndMessage, static_cast<WParam>(dialog), 0);
  }

  // The caption the window named `name` shows: its template's unless captionOf_ says.
  std::string ExpectedCaption(const std::string& name, const std::string& templateName) const {
    if (auto it = captionOf_.find(name); it != captionOf_.end()) return it->second;
    const platform::DialogTemplate* t = platform::FindDialogTemplate(templateName);
    return t ? t->caption : "?";
  }

  // The windows mapped on the screen now, as the X server holds them: the main window
  // and the dialogs and boxes over it.
  int ShownWindows() {
    XSync(display_, False);
    ::Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count)) return -1;
    int n = 0;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a;
      n += XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable;
    }
    if (children) XFree(children);
    return n;
  }

  // Opens a window by its menu command, lets `prepare` fill it, photographs and closes it.
  void ShootCommand(int command, const std::string& name, const std::string& templateName,
                    std::function<void(platform::Hwnd)> prepare = {}, platform::LParam lParam = 0) {
    ShootOpened(
        [command, lParam] {
          platform::SendMessage(MainWindow(), platform::WM_COMMAND, static_cast<platform::WParam>(command), lParam);
        },
        name, templateName, std::move(prepare));
  }
  void ShootOpened(const std::function<void()>& open, const std::string& name, const std::string& templateName,
                   std::function<void(platform::Hwnd)> prepare = {}) {
    name_ = name;
    prepare_ = std::move(prepare);
    shot_ = false;
    shotTemplate_.clear();
    shotCaption_.clear();
    shotDialog_ = 0;
    leftOpen_ = false;
    tries_ = 0;
    platform::PumpMessages();
    shownBefore_ = ShownWindows();
    platform::PostMessage(shooter_, kShootMessage, 0, 0);
    open();
    EXPECT_TRUE(shot_) << name;
    EXPECT_EQ(shotTemplate_, templateName) << name;
    if (checkCaptions_) EXPECT_EQ(shotCaption_, ExpectedCaption(name, templateName)) << name;
    AfterShot();
    platform::PumpMessages();
    EXPECT_FALSE(leftOpen_) << name << ": closing it left it open";
    EXPECT_FALSE(platform::IsWindow(shotDialog_)) << name << ": still there after closing";
    // The server takes the dialog away once the program has handled its closing.
    EXPECT_TRUE(platform::screen::RunScreenUntil([&] { return ShownWindows() == shownBefore_; }))
        << name << ": " << ShownWindows() - shownBefore_ << " window(s) or box(es) left on the screen";
  }

  static constexpr uint32_t kShootMessage = platform::WM_APP + 1;
  static constexpr uint32_t kEndMessage = platform::WM_APP + 2;

  std::string prefix_;
  platform::Hwnd shooter_ = 0;
  tikora::testing::ListCompetition competition_;
  std::string name_;
  std::string shotTemplate_;
  std::string shotCaption_;
  platform::Hwnd shotDialog_ = 0;
  bool leftOpen_ = false;
  int shownBefore_ = 0;
  // With checkCaptions_, each window's caption is its template's, or the one
  // captionOf_ gives by the shot's name (a caption the window sets when it opens).
  bool checkCaptions_ = false;
  std::map<std::string, std::string> captionOf_;
  std::function<void(platform::Hwnd)> prepare_;
  bool shot_ = false;
  int tries_ = 0;
};

}  // namespace tikora
