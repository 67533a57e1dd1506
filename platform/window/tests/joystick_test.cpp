/*
 * Checks that joystick button presses reach the window holding the capture, and when a capture is
 * granted, refused or lost. The tests mark a joystick present before capturing it, because a
 * capture without one fails. Button changes are then fed in by UserJoystickButton, and the queue
 * is pumped before the recorded log is read.
 */
#include "platform/window/joystick.h"

#include "platform/window/tests/window_test_support.h"

namespace tikora::platform {
namespace {

class JoystickTest : public WindowTest {};

TEST_F(JoystickTest, ButtonsReachTheCapturingWindowWithChangedAndHeldBits) {
  std::vector<Received> log;
  Hwnd main = MakeRecordingWindow(&log);
  SetJoystickPresent(0, true);
  SetJoystickPresent(1, true);
  ASSERT_TRUE(JoySetCapture(main, 0));
  ASSERT_TRUE(JoySetCapture(main, 1));

  struct Case {
    int joystick;
    int button;
    bool pressed;
    uint32_t message;  // 0 = nothing posted
    WParam wParam;
  };
  const Case cases[] = {
      {0, 1, true, MM_JOY1BUTTONDOWN, JOY_BUTTON1CHG | JOY_BUTTON1},
      // Button 1 still held when 3 goes down.
      {0, 3, true, MM_JOY1BUTTONDOWN, JOY_BUTTON3CHG | JOY_BUTTON1 | JOY_BUTTON3},
      {0, 1, false, 0, 0},
      {0, 3, false, 0, 0},
      {1, 4, true, MM_JOY2BUTTONDOWN, JOY_BUTTON4CHG | JOY_BUTTON4},
  };
  // The rows share the held-button state of the joysticks, so their order matters: row two expects
  // button 1 held only because row one pressed it.
  for (const Case& c : cases) {
    log.clear();
    // A release returns true as well, so the result does not tell whether a button-down message
    // was posted.
    EXPECT_TRUE(UserJoystickButton(c.joystick, c.button, c.pressed));
    PumpMessages();
    std::vector<Received> joy;
    // Other messages to the window are left out, so a release row proves only that no button-down
    // came.
    for (auto& r : log) {
      if (r.message == MM_JOY1BUTTONDOWN || r.message == MM_JOY2BUTTONDOWN) joy.push_back(r);
    }
    if (c.message == 0) {
      EXPECT_TRUE(joy.empty()) << "joystick " << c.joystick << " button " << c.button;
    } else {
      ASSERT_EQ(joy.size(), 1u) << "joystick " << c.joystick << " button " << c.button;
      EXPECT_EQ(joy[0].message, c.message);
      EXPECT_EQ(joy[0].wParam, c.wParam);
    }
  }
}

TEST_F(JoystickTest, CaptureNeedsAPresentJoystickAndAFreeOne) {
  std::vector<Received> log;
  Hwnd first = MakeRecordingWindow(&log);
  Hwnd second = MakeRecordingWindow(&log);
  EXPECT_FALSE(JoySetCapture(first, 0)) << "no joystick plugged in";
  EXPECT_EQ(JoystickCount(), 0);
  SetJoystickPresent(0, true);
  EXPECT_EQ(JoystickCount(), 1);
  EXPECT_FALSE(JoySetCapture(first, 2)) << "only two joysticks";
  ASSERT_TRUE(JoySetCapture(first, 0));
  EXPECT_FALSE(JoySetCapture(second, 0)) << "held by another window";
  // Joystick 0 is captured here, so the button number alone causes the refusal.
  EXPECT_FALSE(UserJoystickButton(0, 5)) << "buttons 1-4 only";

  // A button with nobody holding the joystick goes nowhere.
  EXPECT_TRUE(JoyReleaseCapture(0));
  EXPECT_FALSE(JoyReleaseCapture(0));
  EXPECT_FALSE(UserJoystickButton(0, 1));

  // A destroyed holder frees the joystick.
  ASSERT_TRUE(JoySetCapture(first, 0));
  // There is no JoyReleaseCapture first: destroying the window must clear the capture by itself,
  // or the second window could not take it below.
  DestroyWindow(first);
  EXPECT_EQ(JoyCaptureWindow(0), 0u);
  EXPECT_FALSE(UserJoystickButton(0, 1));
  EXPECT_TRUE(JoySetCapture(second, 0));
  PumpMessages();
}

}  // namespace
}  // namespace tikora::platform
