// Joysticks as time sources. Joystick 0 and 1 are the program's joysticks 1 and 2; a
// window that captures one gets MM_JOY1BUTTONDOWN / MM_JOY2BUTTONDOWN for each button
// pressed, wParam holding the changed-button bit (JOY_BUTTON1CHG ...) and the bits of
// the buttons held down (JOY_BUTTON1 ...).
#pragma once

#include <cstdint>

#include "platform/window/window.h"

namespace tikora::platform {

constexpr int kJoystickCount = 2;
constexpr uint32_t JOY_BUTTON1 = 0x1;
constexpr uint32_t JOY_BUTTON2 = 0x2;
constexpr uint32_t JOY_BUTTON3 = 0x4;
constexpr uint32_t JOY_BUTTON4 = 0x8;
constexpr uint32_t JOY_BUTTON1CHG = 0x100;
constexpr uint32_t JOY_BUTTON2CHG = 0x200;
constexpr uint32_t JOY_BUTTON3CHG = 0x400;
constexpr uint32_t JOY_BUTTON4CHG = 0x800;

// Whether a joystick is plugged in: the screen backend tells from its devices, tests
// set it themselves.
void SetJoystickPresent(int joystick, bool present);
bool JoystickPresent(int joystick);
int JoystickCount();  // how many are present

// False when the joystick is missing, the window is gone or another window holds it.
bool JoySetCapture(Hwnd hwnd, int joystick);
bool JoyReleaseCapture(int joystick);
Hwnd JoyCaptureWindow(int joystick);

// The operator presses (or lets go of) button 1-4. A press posts the button message to
// the capturing window; false when nobody holds the joystick or the button is unknown.
bool UserJoystickButton(int joystick, int button, bool pressed = true);

}  // namespace tikora::platform
