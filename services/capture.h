// The capture funnel: every time that enters the program (devices, readers, joystick
// buttons, hot keys, keys of the time list, copied rows) becomes a row of the time list
// here. Start-gate times are filtered against the last accepted one and matched to the
// competitor scheduled to start then; times that carry a bib or a competitor are linked
// to it and, with the option on, given to it at once.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/time_value.h"
#include "services/time_list.h"
#include "platform/window/messages.h"

namespace tikora {

// What the funnel keeps for the run of the program (not saved, not reset by opening a
// competition).
struct CaptureStateData {
  TimeValue lastStartGateTime = 0;  // hundredths; the last start-gate time matched or accepted
  bool joystickCaptured[2] = {false, false};  // command 1003: joysticks 1 and 2
  TimePrecision correctionPrecision = 0;  // AIKA_KORJAUS; 0 until first use
  // The open sprint-start or mass-start dialog, which gets a copy of each plain time;
  // its dialogs set and clear it.
  platform::Hwnd startDialogWindow = 0;
  // The last notice logged for a captured line the assigning could not take ("Ei
  // väliaikapisteitä", a lap before the start), so a run of them is logged once.
  std::string quietNoticeTold;
  void Reset() { *this = CaptureStateData(); }
};
CaptureStateData& CaptureState();

// Bibs that can name a competitor; another number is a bib nobody has.
inline constexpr int kHighestBib = 9999;

// 1 when `c` is above blank and among the first `length` characters of the set before
// its first character of 32 or less.
int IsChannelInSet(std::string_view set, char c, int length);

// A time without a bib: the number of rows for the scroll range (0 or more) when it was
// filtered, given to a starter or entered; -1 when no row could be had.
int Lisaa_Uusi_Aika(TimeValue time, char source, bool thousandths);
// A time with a bib (below 1: none). 0, or -1 when no row could be had.
int Lisaa_Uusi_Nro_Aika(TimeValue time, char source, int bib, bool thousandths);
// A time for a known competitor (below 0: none). 0, or -1.
int Lisaa_Uusi_Inde_Aika(TimeValue time, char source, int index, bool thousandths);

// The time of row n entered again as a new captured time with source 'T'; the row, or
// null when it has no time or the entry failed.
TimeEntry* DuplicateTimeRow(int n);

// Source of a time taken back from the captured-times window: it returns to the list
// to be assigned again, never given at once.
inline constexpr char kReturnedTimeSource = 'X';

// -1 no starter within the tolerance, 0 more than one, 1 the row was linked.
int MatchTimeToStarter(TimeEntry* row, int tolerance);
// The single starter within the tolerance gets the time as its start: its index, or
// negative when refused; -1 no starter, -2 more than one.
int FindStarterByTime(TimeValue time, int tolerance, bool thousandths);
// The first competitor at or after `from` whose start (hundredths) is a whole second in
// [low, high]; -1 when none.
int FindStarterInTimeRange(int from, TimeValue low, TimeValue high);

// The wParam of the three time messages: source in bits 16-23, thousandths in bit 26
// (bit 31 for a time with a bib), the bib or index in the low word.
platform::WParam TimeMessageWParam(char source, bool thousandths, int low = 0);

// Handlers of the main window's messages; 0, or -1 when the entry failed.
platform::LResult OnAddTime(platform::Hwnd window, platform::WParam wParam, platform::LParam lParam);
platform::LResult OnAddNumberTime(platform::Hwnd window, platform::WParam wParam, platform::LParam lParam);
platform::LResult OnAddCompetitorTime(platform::Hwnd window, platform::WParam wParam, platform::LParam lParam);
platform::LResult OnHotKey(platform::Hwnd window, platform::WParam wParam);
// Joystick 0 or 1 (the program's joysticks 1 and 2).
platform::LResult OnJoyButtonDown(platform::Hwnd window, int joystick, platform::WParam wParam);
// Command 1003: captures the joysticks that are present, or (after asking) releases
// them; the menu item is checked while one is captured.
void ToggleJoysticks(platform::Hwnd window);

// F2: the whole competition to "valitalletus.tmp" in the working folder. The result
// of the save.
int InterimSave(platform::Hwnd window);

// The open sprint-start or mass-start dialog that gets a copy of each plain time.
inline constexpr int CmdCapturedTime = 178;

}  // namespace tikora
