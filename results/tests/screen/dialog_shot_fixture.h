// The running program on a real X server with a window of the test's own that
// photographs the modal dialog a command opens: the message is posted before the
// command, so the picture is taken from inside the dialog's own loop. The rooms' screen
// tests build their competitions on top of it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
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
      else if (message == kEndMessage && IsWindow(static_cast<Hwnd>(wParam))) EndDialog(static_cast<Hwnd>(wParam), IDCANCEL);
      else return DefWindowProc(window, message, wParam, lParam);
      return 0;
    };
    shooter_ = CreateWindowFrom(windowDescription);
    ASSERT_TRUE(IsWindow(shooter_));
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
    if (prepare_) prepare_(dialog);
    PumpMessages();
    shot_ = screen::ShootWindow(display_, dialog, prefix_ + name_, oldFolder_);
    CloseShotDialog(dialog);
    PostMessage(shooter_, kEndMessage, static_cast<WParam>(dialog), 0);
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
    tries_ = 0;
    platform::PostMessage(shooter_, kShootMessage, 0, 0);
    open();
    EXPECT_TRUE(shot_) << name;
    EXPECT_EQ(shotTemplate_, templateName) << name;
    AfterShot();
    platform::PumpMessages();
  }

  static constexpr uint32_t kShootMessage = platform::WM_APP + 1;
  static constexpr uint32_t kEndMessage = platform::WM_APP + 2;

  std::string prefix_;
  platform::Hwnd shooter_ = 0;
  tikora::testing::ListCompetition competition_;
  std::string name_;
  std::string shotTemplate_;
  std::function<void(platform::Hwnd)> prepare_;
  bool shot_ = false;
  int tries_ = 0;
};

}  // namespace tikora
