// The on-screen start clock: the main window turns into a large countdown of the
// seconds to the next starter in two seven-segment digits, with the starter's bib,
// start time and name (and the partner of a parallel start), and a sound five seconds
// before and at the start. Settings in section "Lähtökello"; LAHTIS edits them. The
// start follow window STARTIT lists the starters of the next minutes.
#pragma once

#include <array>
#include <string>

#include "core/time_value.h"
#include "platform/window/dialog.h"
#include "platform/window/messages.h"
#include "platform/window/paint.h"

namespace tikora {

struct StartClockSettings {
  std::string face = "Trebuchet MS";  // "Kirjasinlaji"
  int fontHeight = 72;                 // "Korkeus"
  int gate = 0;                        // "Portti": 0 all starters, 1..16 one start queue
  platform::Point digits{10, 10};      // "Digit"
  platform::Point number{10, 500};     // "Numero"
  platform::Point name{10, 600};       // "Nimi"
  int digitWidth = 100;                // "Leveys"
  int digitHeight = 400;               // "PystyKoko"
  int thickness = 30;                  // "Paksuus"
  std::string readySound = "c:\\tikora\\lahtokello\\paikoillenne.wav";  // "VALMIUS"
  std::string goSound = "c:\\tikora\\lahtokello\\nyt.wav";              // "NYT"
};

struct StartClockState {
  StartClockSettings settings;
  bool running = false;
  int starter = -1;
  int blink = 10;
  double scale = 1.0;
  std::array<platform::Rect, 2> digitRects{};
  std::array<platform::Rect, 7> segments{};
  platform::Hwnd followWindow = 0;
  int pointing = 0;  // LAHTIS: the position button whose point the next click gives

  void Reset() { *this = StartClockState(); }
};

StartClockState& StartClock();

void LoadStartClockSettings();
void SaveStartClockSettings();

// The seven segments of one digit in the box (x0, y0) - (x1, y1): bars t thick, u wide.
void SetupDigitSegments(int x0, int y0, int x1, int y1, int t, int u);
// Segments for a digit w x h with thickness t, and the two digit boxes at (x, y), scaled.
void SetupClockLayout(int x, int y, int w, int h, int t, double s);
// Segment rows of the digits 0..9 and 10 (blank).
bool SegmentLit(int digit, int segment);
// Draws a digit (0..10) on the window; with `fill` the client area is cleared first.
void DrawClockDigit(platform::Hwnd window, const platform::Rect& box, int digit, int offset, double scale, bool fill);

// The earliest starter without a result, not out, starting at or after `from`, of the
// gate (start queue + 1) unless it is 0; never `skip` (-2 skips none). -1 none.
int FindNextGateStarter(TimeValue from, int gate, int skip);

// Command 40080: starts (after the question) or stops the clock. 0.
platform::LResult ToggleStartClock(platform::Hwnd mainWindow);
// The main window's one-second timer while the clock runs: the current starter or -1.
int TickStartClock(platform::Hwnd mainWindow, TimeValue now);
// Command 40079: the modal LAHTIS. Command 40008: STARTIT toggled.
platform::LResult OpenStartClockDialog(platform::Hwnd owner);
platform::LResult OpenStartFollowWindow(platform::Hwnd mainWindow, platform::LParam lParam);

const platform::DialogTemplate& StartClockTemplate();
// The colour dialog for a clock colour of [Ruutu] by the menu command: 40062 "Tausta",
// 40063 the one under "Palkki", 40081 the one under "Teksti". True when one was chosen
// and written.
bool ChooseClockColour(platform::Hwnd owner, int command);
const platform::DialogTemplate& StartFollowTemplate();

inline constexpr int kStartFollowList = 1087;
// LAHTIS: the number, name and digit position buttons and their boxes.
inline constexpr int kClockNumberPlace = 1413;
inline constexpr int kClockNamePlace = 1414;
inline constexpr int kClockDigitPlace = 1415;
inline constexpr int kClockNumberX = 1401, kClockNumberY = 1402, kClockNameX = 1403, kClockNameY = 1404;
inline constexpr int kClockDigitX = 1405, kClockDigitY = 1406;

}  // namespace tikora
