// An exception that a window procedure throws ends only the work the loop was
// dispatching: the handler hears what it was, and the loop goes on with the next.
#include <memory>
#include <stdexcept>

#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/tests/window_test_support.h"

namespace tikora::platform {
namespace {

constexpr uint32_t kMsgBlock = WM_APP + 0x31;
constexpr uint32_t kMsgInner = WM_APP + 0x32;
constexpr int kThrowingCommand = 40307;

struct Counted {
  explicit Counted(int* live) : live(live) { ++*live; }
  Counted(const Counted& other) : live(other.live) { ++*live; }
  Counted& operator=(const Counted&) = delete;
  ~Counted() { --*live; }
  int* live;
};

class DispatchFailureTest : public WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    previous_ = SetDispatchFailureHandler([this](const DispatchFailure& f) { caught.push_back(f); });
  }
  void TearDown() override {
    SetDispatchFailureHandler(std::move(previous_));
    WindowTest::TearDown();
  }

  // A window whose command 40307 throws, and whose kMsgInner sends that command to itself:
  // the failure names the message the loop dispatched, not only the inner one.
  Hwnd ThrowingWindow() {
    WindowDescription description;
    description.text = "p\xe4\xe4ikkuna";
    description.proc = [this](Hwnd h, uint32_t m, WParam w, LParam l) -> LResult {
      if (m == WM_COMMAND && LowWord(w) == kThrowingCommand) {
        std::vector<int> candidates;
        candidates.resize(static_cast<size_t>(-1));  // std::length_error
      }
      if (m == kMsgInner) return SendMessage(h, WM_COMMAND, kThrowingCommand, 0);
      if (m == WM_TIMER) throw std::runtime_error("timer failed");
      if (m == kMsgBlock) {
        ++handled;
        if (w == 1) throw std::runtime_error("block refused");
      }
      return DefWindowProc(h, m, w, l);
    };
    return CreateWindowFrom(description);
  }

  std::vector<DispatchFailure> caught;
  int handled = 0;

 private:
  DispatchFailureHandler previous_;
};

TEST_F(DispatchFailureTest, PostedMessagesTimersAndNestedSendsAreCaughtAndTheLoopGoesOn) {
  const Hwnd main = ThrowingWindow();
  int live = 0;
  PostMessage(main, WM_COMMAND, MakeWParam(kThrowingCommand, 0), 0);
  PostOwned(main, kMsgBlock, 1, MakePayload(Counted(&live)));
  PostMessage(main, kMsgInner, 7, 0);
  PostMessage(main, kMsgBlock, 2, 0);  // after three failures, still handled
  PumpMessages();
  EXPECT_EQ(handled, 2);
  EXPECT_EQ(live, 0);  // the refused block's payload is freed with it
  ASSERT_EQ(caught.size(), 3u);
  struct Expected {
    uint32_t message;
    WParam wParam;
    const char* source;
  };
  const Expected expected[] = {
      {WM_COMMAND, kThrowingCommand, "posted message"},
      {kMsgBlock, 1, "posted message"},
      {kMsgInner, 7, "posted message"},  // the outermost of the two it passed
  };
  for (size_t i = 0; i < caught.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(caught[i].hwnd, main);
    EXPECT_EQ(caught[i].message, expected[i].message);
    EXPECT_EQ(caught[i].wParam, expected[i].wParam);
    EXPECT_STREQ(caught[i].source, expected[i].source);
  }
  EXPECT_EQ(caught[1].error, "block refused");

  // A timer that throws fires again at its next period.
  caught.clear();
  SetTimer(main, 9, 1000);
  AdvanceTestClock(1000);
  PumpMessages();
  AdvanceTestClock(1000);
  PumpMessages();
  ASSERT_EQ(caught.size(), 2u);
  EXPECT_EQ(caught[0].message, static_cast<uint32_t>(WM_TIMER));
  EXPECT_EQ(caught[0].wParam, 9u);
  EXPECT_STREQ(caught[0].source, "timer");
  EXPECT_EQ(caught[0].error, "timer failed");
}

// A dialog's button that throws leaves the dialog open, where the operator can still
// answer it; the failure names the dialog and the button.
TEST_F(DispatchFailureTest, ADialogButtonThatThrowsLeavesTheDialogToBeAnswered) {
  const Hwnd main = ThrowingWindow();
  const DialogTemplate t{"HEITTO", "Heitto", 0, 0, 120, 60,
                         {Button(kThrowingCommand, "N\xe4yt\xe4", 5, 5, 50, 14), Button(IDCANCEL, "Peruuta", 60, 5, 50, 14)}};
  auto proc = [](Hwnd dialog, uint32_t m, WParam w, LParam) -> LResult {
    if (m == WM_COMMAND && LowWord(w) == kThrowingCommand) throw std::length_error("vector::_M_default_append");
    if (m == WM_COMMAND && LowWord(w) == IDCANCEL) return EndDialog(dialog, 5);
    return m == WM_INITDIALOG;
  };
  Hwnd shown = 0;
  ScriptDialog("HEITTO", [&](Hwnd d) {
    shown = d;
    UserClick(GetDlgItem(d, kThrowingCommand));
  });
  ScriptDialog("HEITTO", [&](Hwnd d) {
    EXPECT_EQ(d, shown);
    UserClick(GetDlgItem(d, IDCANCEL));
  });
  EXPECT_EQ(DialogBox(main, t, proc), 5);
  ASSERT_EQ(caught.size(), 1u);
  EXPECT_EQ(caught[0].hwnd, shown);
  EXPECT_EQ(caught[0].message, static_cast<uint32_t>(WM_COMMAND));
  EXPECT_EQ(LowWord(caught[0].wParam), static_cast<uint32_t>(kThrowingCommand));
  EXPECT_STREQ(caught[0].source, "input");
}

// A dialog that throws while it fills itself is gone again, and its owner takes input:
// the program is not left with a disabled main window.
TEST_F(DispatchFailureTest, ADialogThatThrowsAtItsStartGivesItsOwnerBack) {
  const Hwnd main = ThrowingWindow();
  const DialogTemplate t{"ALKUVIRHE", "Alkuvirhe", 0, 0, 120, 60, {Button(IDCANCEL, "Peruuta", 60, 5, 50, 14)}};
  SetWindowProc(main, [&t](Hwnd h, uint32_t m, WParam w, LParam l) -> LResult {
    if (m == WM_COMMAND) {
      DialogBox(h, t, [](Hwnd, uint32_t message, WParam, LParam) -> LResult {
        if (message == WM_INITDIALOG) throw std::out_of_range("no such class");
        return 0;
      });
    }
    return DefWindowProc(h, m, w, l);
  });
  PostMessage(main, WM_COMMAND, 1234, 0);
  PumpMessages();
  ASSERT_EQ(caught.size(), 1u);
  EXPECT_EQ(caught[0].wParam, 1234u);
  EXPECT_EQ(caught[0].error, "no such class");
  EXPECT_TRUE(IsWindowEnabled(main));
  // No dialog is left behind as the active window.
  EXPECT_TRUE(GetActiveWindow() == 0 || GetActiveWindow() == main) << GetWindowText(GetActiveWindow());
}

// Without a handler the failure is a fault the test sees.
TEST_F(DispatchFailureTest, WithoutAHandlerTheFailureIsReported) {
  const Hwnd main = ThrowingWindow();
  const DispatchFailureHandler mine = SetDispatchFailureHandler({});
  expectFailures = true;
  PostMessage(main, WM_COMMAND, kThrowingCommand, 0);
  PumpMessages();
  SetDispatchFailureHandler(mine);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_NE(failures[0].find("40307"), std::string::npos) << failures[0];
}

}  // namespace
}  // namespace tikora::platform
