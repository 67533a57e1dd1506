/*
 * Keeps each joystick's presence, capturing window and held buttons in arrays of the shared
 * State(). A window has to capture a present joystick before UserJoystickButton can post presses
 * to it.
 */
#include "platform/window/joystick.h"

#include "platform/window/window_internal.h"

namespace tikora::platform {

using detail::State;

namespace {

bool Valid(int joystick) { return joystick >= 0 && joystick < kJoystickCount; }

}  // namespace

void SetJoystickPresent(int joystick, bool present) {
  if (!Valid(joystick)) return;
  State().joyPresent[joystick] = present;
  // Unplugging ends the capture, so the window must capture again after the joystick returns.
  if (!present) State().joyCapture[joystick] = 0;
}

bool JoystickPresent(int joystick) { return Valid(joystick) && State().joyPresent[joystick]; }

int JoystickCount() {
  int n = 0;
  for (int j = 0; j < kJoystickCount; ++j) n += JoystickPresent(j) ? 1 : 0;
  return n;
}

bool JoySetCapture(Hwnd hwnd, int joystick) {
  if (!JoystickPresent(joystick) || !IsWindow(hwnd)) return false;
  Hwnd& holder = State().joyCapture[joystick];
  // A holder whose window is gone does not block a new one. The same window may capture again,
  // which also forgets the held buttons.
  if (holder != 0 && holder != hwnd && IsWindow(holder)) return false;
  holder = hwnd;
  State().joyButtons[joystick] = 0;
  return true;
}

bool JoyReleaseCapture(int joystick) {
  if (!Valid(joystick) || State().joyCapture[joystick] == 0) return false;
  State().joyCapture[joystick] = 0;
  return true;
}

Hwnd JoyCaptureWindow(int joystick) {
  if (!Valid(joystick)) return 0;
  Hwnd h = State().joyCapture[joystick];
  return IsWindow(h) ? h : 0;
}

bool UserJoystickButton(int joystick, int button, bool pressed) {
  if (!Valid(joystick) || button < 1 || button > 4) return false;
  Hwnd target = JoyCaptureWindow(joystick);
  if (target == 0) return false;
  uint32_t bit = 1u << (button - 1);
  uint32_t& held = State().joyButtons[joystick];
  // Letting go only updates the held bits; no message is posted.
  if (!pressed) {
    held &= ~bit;
    return true;
  }
  held |= bit;
  uint32_t message = joystick == 0 ? MM_JOY1BUTTONDOWN : MM_JOY2BUTTONDOWN;
  // Button 3 pressed while button 1 is held: bit is 4, held is 5, wParam is 0x405.
  return PostMessage(target, message, (bit << 8) | held, 0);
}

}  // namespace tikora::platform
