// The program's entry and exit: the working folder and Tikora.ini, the main window,
// the start-up sequence (settings, tables, recent files, device ports, network roles),
// the competition of the command line, the message loop, and the closing questions,
// stops and log line. Also the emergency save when the session ends and the one-file
// drop onto the main window.
#pragma once

#include <functional>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/operator_message.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"
#include "services/app_state.h"

namespace tikora {

inline constexpr const char* kDefaultWindowPlacement = "10,10, 800, 600";

// The program: the command line is the path of one competition file (quotes removed).
// The last message's code after the loop, 0 when the window cannot be made, -1 when
// Tikora.ini is missing.
int WinMain(std::string_view commandLine, bool show = true);

// WinMain up to the message loop: false when the program ends at once, with WinMain's
// result in `exitCode`. Tests drive the loop themselves after it.
bool StartProgram(std::string_view commandLine, bool show, int* exitCode);

int StartUp(platform::Hwnd mainWindow);
platform::LResult OnCreate(platform::Hwnd window, uint32_t message, platform::WParam wParam,
                           platform::LParam lParam);
platform::LResult OnDropFiles(platform::Hwnd window, uint32_t message, platform::WParam wParam,
                              platform::LParam lParam);
platform::LResult OnClose(platform::Hwnd window, uint32_t message, platform::WParam wParam,
                          platform::LParam lParam);
platform::LResult OnDestroy(platform::Hwnd window, uint32_t message, platform::WParam wParam,
                            platform::LParam lParam);
// What OnClose does once the operator consented: follow windows closed, printer
// released, devices and network stopped (threads joined), window destroyed, end logged.
void CloseMainWindow(platform::Hwnd window);
// Writes the competition to "recovery.tmp" in the working folder and makes it the last
// opened competition ("Oletus" "File"); the changes still count as unsaved. A failure
// goes to `notice`. SaveCompetitionFile's result, or kNothingToRescue when nothing was
// unsaved (no file is written and the next start offers nothing). Not a count of
// competitors nor a failure the save returns: a competition of one is rescued too.
inline constexpr int kNothingToRescue = -1000;
int EmergencySave(platform::Hwnd window, const OperatorNotice& notice);
// Unsaved changes, a save that an interim save stands in for, or captured times that
// the competition file does not hold as they are.
bool HasUnsavedWork();
// The time list differs from what the competition file holds (rows came, went or
// changed since the file was opened or saved).
bool TimeListUnsavedHere();
// The time list as it stands is what the competition file holds: after a save or open.
void TakeTimeListAsSaved();
// The rescue written by EmergencySave is no longer offered at the next start.
void ForgetRescue();
// The emergency saves the operator declined at a start are offered again, newest first, and
// opened as the competition it came from on Kyllä, after `clear`: 1 opened, 0 none or
// declined, -1 the open failed.
int OfferDeclinedRescue(platform::Hwnd window, const std::function<void()>& clear);
// The interim save declined at a start was opened by hand: it is not offered again.
void ForgetDeclinedInterimSave();
// Before F2 writes the interim save: one the operator declined at a start holds another
// run's work, which moves aside (as the emergency save moves a declined rescue) and stays
// offered under its new name.
void KeepDeclinedInterimSaveAside();
platform::LResult OnQueryEndSession(platform::Hwnd window, uint32_t message, platform::WParam wParam,
                                    platform::LParam lParam);

// The window's part of opening a competition: the relay lamp, the title, the moose
// estimates, [Oletus] "File" and the file menu.
void AfterCompetitionOpened(platform::Hwnd window, std::string_view path);

// Window placement " %d,%d, %d,%d " (left, top, right, bottom); the default when the
// text does not give four numbers with a positive size.
platform::Rect ParseWindowPlacement(std::string_view text);

// '0'-'9', 'A'-'F', 'a'-'f' to 0-15; anything else 0.
int HexDigitValue(char c);
// `length` hexadecimal characters, two per byte; (length + 1) / 2 bytes written. An odd
// length takes the character after the text as the last low half.
int HexToBytes(const char* text, uint8_t* out, int length);

// The system's message for errno.
std::string SystemErrorText(int error);

}  // namespace tikora
