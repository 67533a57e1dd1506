/*
 * Draws a two-digit countdown to the next start over the main window, with the starter's number,
 * start time and name, and plays sounds at five seconds and at zero. ToggleStartClock loads the
 * settings, finds the first starter and computes the layout; after that TickStartClock redraws
 * everything on each call and moves on to the next starter once a start has passed. A settings
 * dialog edits the same shared StartClock() state, previews it on the main window and saves it to
 * the ini file, while the colours are read from the ini file at each drawing. A separate modeless
 * window lists the starters of the next few minutes on its own timer.
 */
#include "devices/start_clock.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "services/device_messages.h"
#include "services/capture.h"
#include "services/file_dialog.h"
#include "services/settings.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/input_state.h"
#include <array>

#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"

namespace tikora {

using namespace platform;

namespace {

// The section name in single-byte characters; it must match the bytes in the ini file, or every
// setting falls back to its default.
const char kSection[] = "L\xe4ht\xf6kello";

// One row per digit 0 to 9, and row 10 with nothing lit for a blank. The columns follow the order
// of SetupDigitSegments: top, upper left, upper right, middle, lower left, lower right, bottom.
// Row 1, for example, lights columns 2 and 5, the two bars on the right.
constexpr bool kSegments[11][7] = {
    {1, 1, 1, 0, 1, 1, 1}, {0, 0, 1, 0, 0, 1, 0}, {1, 0, 1, 1, 1, 0, 1}, {1, 0, 1, 1, 0, 1, 1},
    {0, 1, 1, 1, 0, 1, 0}, {1, 1, 0, 1, 0, 1, 1}, {0, 1, 0, 1, 1, 1, 1}, {1, 0, 1, 0, 0, 1, 0},
    {1, 1, 1, 1, 1, 1, 1}, {1, 1, 1, 1, 0, 1, 0}, {0, 0, 0, 0, 0, 0, 0},
};

std::string Ini() { return WorkFilePath("Tikora.ini"); }

// Reads "x, y" as WritePoint stores it. Only an absent or empty value gives the default: "10, 500"
// becomes 10 and 500, but "10" alone becomes 10 and 0, since there is nothing left to parse for y.
Point ReadPoint(const char* key, Point def) {
  const std::string text = ProfileGetString(kSection, key, "", Ini());
  if (text.empty()) return def;
  Point p = def;
  char* end = nullptr;
  // strtol leaves end at the first character after x, from where the separators are skipped.
  p.x = static_cast<int>(std::strtol(text.c_str(), &end, 10));
  while (*end == ',' || *end == ' ' || *end == ';') ++end;
  p.y = static_cast<int>(std::strtol(end, nullptr, 10));
  return p;
}

void WritePoint(const char* key, Point p) {
  char text[32];
  std::snprintf(text, sizeof text, "%d, %d", p.x, p.y);
  ProfileWriteString(kSection, key, text, Ini());
}

void WriteInt(const char* key, int value) { ProfileWriteString(kSection, key, std::to_string(value), Ini()); }

// Colours live in the section "Ruutu", not in the clock's own section, and are not part of
// StartClockSettings.
Colour ScreenColour(const char* key, Colour def) {
  const std::string text = ProfileGetString("Ruutu", key, "", Ini());
  return text.empty() ? def : ParseColour(text);
}

// Both colours are read from the ini file on every call, so a newly chosen colour shows at the
// next drawing without a reload.
Colour Background() { return ScreenColour("Tausta", kWhite); }
Colour Foreground() { return ScreenColour("Teksti", kBlack); }

void PlaySoundFile(const std::string& path) { DeviceHooks().playSound(path); }

// The item keeps its command number 40080 while its text and check change, so the same command
// starts and stops the clock. A window without a menu is left alone.
void SetClockMenu(Hwnd window, bool running) {
  if (const Hmenu menu = GetMenu(window)) {
    ModifyMenu(menu, 40080, MF_BYCOMMAND | MF_STRING, 40080,
               running ? "Stoppaa l\xe4ht\xf6kello" : "Starttaa l\xe4ht\xf6kello");
    CheckMenuItem(menu, 40080, MF_BYCOMMAND | (running ? MF_CHECKED : MF_UNCHECKED));
  }
}

// Draws with the clock's own font and colours. The opaque background paints the cells behind the
// letters, so the text stays readable where it overlaps the digits.
void DrawText(Hwnd window, const std::string& text, Point at) {
  const StartClockSettings& s = StartClock().settings;
  Surface& surface = GetWindowSurface(window);
  Font font;
  font.face = s.face;
  font.height = s.fontHeight;
  font.pitch = FontPitch::Fixed;
  surface.SelectFont(font);
  surface.SetTextColour(Foreground());
  surface.SetBackColour(Background());
  surface.SetBackgroundMode(BackgroundMode::Opaque);
  surface.TextOut(at.x, at.y, text);
}

std::string NameOf(int competitor) {
  const Competitor& c = CompetitorAt(competitor);
  return std::string(c.name.data(), static_cast<size_t>(TrimmedLength(c.name.data(), 32)));
}

// Segments and digit boxes are kept in the state, not worked out while drawing, so this must run
// again after the digit settings or the scale change.
void Layout() {
  StartClockState& clock = StartClock();
  const StartClockSettings& s = clock.settings;
  SetupClockLayout(s.digits.x, s.digits.y, s.digitWidth, s.digitHeight, s.thickness, clock.scale);
}

}  // namespace

// The one state shared by the clock, both dialogs and the menu commands; it is created on first
// use and lives as long as the program.
StartClockState& StartClock() {
  static StartClockState state;
  return state;
}

// Fills the settings from the ini file, with a default for each missing key. It does not recompute
// the layout: the caller has to do that before the digits are drawn with the new sizes.
void LoadStartClockSettings() {
  StartClockSettings& s = StartClock().settings;
  const std::string ini = Ini();
  s.face = ProfileGetString(kSection, "Kirjasinlaji", "Trebuchet MS", ini).substr(0, 30);
  s.fontHeight = ProfileGetInt(kSection, "Korkeus", 72, ini);
  // Gate 0 stands for every gate; the clamp keeps a hand-edited value within 0 to 16.
  s.gate = std::clamp(ProfileGetInt(kSection, "Portti", 0, ini), 0, 16);
  s.digits = ReadPoint("Digit", {10, 10});
  s.number = ReadPoint("Numero", {10, 500});
  s.name = ReadPoint("Nimi", {10, 600});
  s.digitWidth = ProfileGetInt(kSection, "Leveys", 100, ini);
  s.digitHeight = ProfileGetInt(kSection, "PystyKoko", 400, ini);
  s.thickness = ProfileGetInt(kSection, "Paksuus", 30, ini);
  s.readySound = ProfileGetString(kSection, "VALMIUS", "c:\\tikora\\lahtokello\\paikoillenne.wav", ini).substr(0, 259);
  s.goSound = ProfileGetString(kSection, "NYT", "c:\\tikora\\lahtokello\\nyt.wav", ini).substr(0, 259);
}

// Writes every setting, changed or not, under the keys that LoadStartClockSettings reads.
void SaveStartClockSettings() {
  const StartClockSettings& s = StartClock().settings;
  ProfileWriteString(kSection, "Kirjasinlaji", "\"" + s.face + "\"", Ini());
  WriteInt("Korkeus", s.fontHeight);
  WriteInt("Portti", s.gate);
  WritePoint("Digit", s.digits);
  WritePoint("Numero", s.number);
  WritePoint("Nimi", s.name);
  WriteInt("Leveys", s.digitWidth);
  WriteInt("PystyKoko", s.digitHeight);
  WriteInt("Paksuus", s.thickness);
  ProfileWriteString(kSection, "VALMIUS", s.readySound, Ini());
  ProfileWriteString(kSection, "NYT", s.goSound, Ini());
}

// Lays the seven bars in the box x0, y0 to x1, y1; t is the height of the level bars and u the
// width of the upright ones. The middle is taken from the height alone, so y0 must be 0, as the
// caller passes it. With a 100 by 400 box and 30 for both, the top bar is 15, 0 to 85, 30 and the
// middle one 15, 185 to 85, 215.
void SetupDigitSegments(int x0, int y0, int x1, int y1, int t, int u) {
  auto& seg = StartClock().segments;
  // The level bars begin and end half an upright's width inside the box, so they overlap the
  // uprights and leave no gap at the corners.
  const int left = x0 + u / 2, right = x1 - u / 2;
  seg[0] = {left, y0, right, y0 + t};
  seg[1] = {x0, y0, x0 + u, (y1 - y0) / 2};
  seg[2] = {x1 - u, y0, x1, (y1 - y0) / 2};
  seg[3] = {left, (y1 - y0 - t) / 2, right, (y1 - y0 + t) / 2};
  seg[4] = {x0, (y1 - y0) / 2, x0 + u, y1};
  seg[5] = {x1 - u, (y1 - y0) / 2, x1, y1};
  seg[6] = {left, y1 - t, right, y1};
}

// The segments are laid out unscaled from the origin, since DrawClockDigit scales and moves them,
// while the boxes are scaled here. Each box has a margin of one thickness on every side: at 10, 10
// with width 100, height 400, thickness 30 and scale 1.0 they are 160 by 460, so the second starts
// at x = 170.
void SetupClockLayout(int x, int y, int w, int h, int t, double s) {
  SetupDigitSegments(0, 0, w, h, t, t);
  const int W = static_cast<int>((w + 2 * t) * s);
  const int H = static_cast<int>((h + 2 * t) * s);
  auto& r = StartClock().digitRects;
  r[0] = {x, y, x + W, y + H};
  r[1] = {x + W, y, x + 2 * W, y + H};
}

// Any digit or segment outside the table counts as dark, which keeps the lookup within its bounds.
bool SegmentLit(int digit, int segment) {
  if (digit < 0 || digit > 10 || segment < 0 || segment > 6) return false;
  return kSegments[digit][segment];
}

// Draws one digit into its box; the offset moves it in by the margin that SetupClockLayout allowed
// for.
void DrawClockDigit(Hwnd window, const Rect& box, int digit, int offset, double scale, bool fill) {
  Surface& surface = GetWindowSurface(window);
  // The fill clears the whole client area, not just this box. Only the first digit drawn may ask
  // for it, and the texts must come after, or they would be wiped out.
  if (fill) surface.FillRect(GetClientRect(window), Background());
  const Colour colour = Foreground();
  for (int i = 0; i < 7; ++i) {
    if (!SegmentLit(digit, i)) continue;
    const Rect& seg = StartClock().segments[static_cast<size_t>(i)];
    surface.RoundRect(Rect{box.left + static_cast<int>(seg.left * scale) + offset, box.top + static_cast<int>(seg.top * scale) + offset,
                           box.left + static_cast<int>(seg.right * scale) + offset,
                           box.top + static_cast<int>(seg.bottom * scale) + offset},
                      colour);
  }
}

// Finds the earliest start at or after the given time among those without a result and not out of
// the results, or -1 if there is none. The whole table is scanned, so its order does not matter.
// The skip index leaves one competitor out; -2 matches nobody.
int FindNextGateStarter(TimeValue from, int gate, int skip) {
  EventData& e = Event();
  int best = -1;
  TimeValue bestStart = 0;
  for (int i = 0; i < e.CompetitorCount(); ++i) {
    if (i == skip) continue;
    const Competitor& c = CompetitorAt(i);
    if (c.totalTime >= 1 || (c.flags & kFlagOutOfResults)) continue;
    // Tracks count from 0 and gates from 1, so track 0 belongs to gate 1.
    if (gate != 0 && StartTrack(c) + 1 != gate) continue;
    const TimeValue start = GetStartTime(i);
    if (start < from) continue;
    // The strict comparison gives a tie to the lower index; the other one is found by a second
    // call that skips the first.
    if (best < 0 || start < bestStart) {
      best = i;
      bestStart = start;
    }
  }
  return best;
}

// Stops a running clock, or loads the settings, asks the operator and starts it. With no start
// left to come the clock stays off.
LResult ToggleStartClock(Hwnd mainWindow) {
  StartClockState& clock = StartClock();
  if (clock.running) {
    clock.running = false;
    SetClockMenu(mainWindow, false);
    // The repaint removes the digits and brings back the window's own contents.
    InvalidateWindow(mainWindow);
    return 0;
  }
  LoadStartClockSettings();
  char question[80];
  if (clock.settings.gate != 0)
    std::snprintf(question, sizeof question, "Vain l\xe4ht\xf6portin %d l\xe4ht\xe4j\xe4t n\xe4ytet\xe4\xe4n", clock.settings.gate);
  else
    std::snprintf(question, sizeof question, "L\xe4ht\xf6portti on 0, kaikki l\xe4ht\xe4j\xe4t n\xe4ytet\xe4\xe4n");
  // Yes starts the clock; No, Esc and the box's close leave it off (a Yes/No box alone
  // would not go by Esc or its close button).
  if (MessageBox(mainWindow, question, "L\xe4ht\xf6kello", MB_YESNOCANCEL) != IDYES) return 0;
  const TimeValue now = GetClockTime(kPrecisionSeconds);
  clock.starter = FindNextGateStarter(now, clock.settings.gate, -2);
  if (clock.starter < 0) {
    SetClockMenu(mainWindow, false);
    InvalidateWindow(mainWindow);
    return 0;
  }
  clock.scale = 1.0;
  // Settings and scale are both in place by now, and the boxes must be filled before the first
  // tick draws into them.
  Layout();
  clock.running = true;
  SetClockMenu(mainWindow, true);
  return 0;
}

// Draws one frame for the given time, in hundredths, and returns the competitor shown, or -1 when
// nothing is drawn. It is meant to be called about once a second: the blink changes on each call,
// and a sound plays again on every call that falls in its second.
int TickStartClock(Hwnd mainWindow, TimeValue now) {
  StartClockState& clock = StartClock();
  if (!clock.running) return -1;
  // The window is painted afresh at once, then the clock alone is drawn (nothing of the
  // list shows through it); a clock that stops leaves the window as it paints itself.
  InvalidateWindow(mainWindow);
  UpdateWindow(mainWindow);
  const int gate = clock.settings.gate;
  // A start equal to now is kept, so the zero is still shown; the next starter is taken only once
  // the start is past. The index is checked first because the table may have become shorter since
  // the last tick.
  if (clock.starter < 0 || clock.starter >= Event().CompetitorCount() || GetStartTime(clock.starter) < now) {
    clock.starter = FindNextGateStarter(now, gate, -2);
    if (clock.starter < 0) {
      clock.running = false;
      return -1;
    }
  }
  BeginPaint(mainWindow);
  const int starter = clock.starter;
  const TimeValue start = GetStartTime(starter);
  int partner = -1;
  // Where a class starts in parallel, a second competitor with exactly the same start is named
  // too. Skipping the first starter makes the search return that one if there is one.
  if (ClassAt(CompetitorAt(starter).classIndex).parallel > 1) {
    const int next = FindNextGateStarter(now, gate, starter);
    if (next >= 0 && GetStartTime(next) == start) partner = next;
  }
  // Whole seconds, rounded down: with 599 hundredths left this is 5. It can't be negative here,
  // because a past start has been replaced above.
  const int seconds = (start - now) / 100;
  const int offset = static_cast<int>(clock.settings.thickness * clock.scale);
  const auto& r = clock.digitRects;
  if (seconds >= 60) {
    // Two digits can't show a minute or more, so a 60 blinks until then: 11 means that this call
    // draws the blank and sets 10, and any other value draws the 60 and sets 11.
    if (clock.blink == 11) {
      DrawClockDigit(mainWindow, r[0], 10, offset, clock.scale, true);
      DrawClockDigit(mainWindow, r[1], 10, offset, clock.scale, false);
      clock.blink = 10;
    } else {
      DrawClockDigit(mainWindow, r[0], 6, offset, clock.scale, true);
      DrawClockDigit(mainWindow, r[1], 0, offset, clock.scale, false);
      clock.blink = 11;
    }
  } else {
    if (seconds == 5) PlaySoundFile(clock.settings.readySound);
    // At most 59 gets here, so both digits stay within 0 to 9; 7 seconds shows as 07.
    DrawClockDigit(mainWindow, r[0], seconds / 10, offset, clock.scale, true);
    DrawClockDigit(mainWindow, r[1], seconds % 10, offset, clock.scale, false);
    if (seconds < 1) PlaySoundFile(clock.settings.goSound);
  }
  char line[40];
  // The number is padded and then cut to six characters, so the time starts in the same column for
  // any bib: 34 gives " 34   " and 1234 gives "1234  ".
  std::snprintf(line, sizeof line, "%3d     ", CompetitorAt(starter).bib);
  char time[kTimeTextSize];
  FormatTime(time, start, kPrecisionSeconds);
  std::string text = std::string(line).substr(0, 6) + time;
  DrawText(mainWindow, text, clock.settings.number);
  DrawText(mainWindow, NameOf(starter), clock.settings.name);
  // The partner's name goes one font height and 2 pixels below the first: at the default settings
  // y = 600 + 72 + 2 = 674.
  if (partner >= 0)
    DrawText(mainWindow, NameOf(partner), {clock.settings.name.x, clock.settings.name.y + clock.settings.fontHeight + 2});
  EndPaint(mainWindow);  // the drawing goes to the screen
  return starter;
}

// ---- LAHTIS ----

namespace {

// TakePointedPlace reaches a y box as its x box plus one, so each pair of position boxes must keep
// consecutive numbers.
constexpr int kHeightBox = 1407, kWidthBox = 1408, kThicknessBox = 1409, kDigitX = kClockDigitX, kDigitY = kClockDigitY;
constexpr int kReadySound = 1197, kGoSound = 1198, kBrowseReady = 1333, kBrowseGo = 1334;
constexpr int kNumberX = kClockNumberX, kNumberY = kClockNumberY, kNameX = kClockNameX, kNameY = kClockNameY, kGateBox = 1410;
constexpr int kReturn = 2;

// The digit sizes, the positions, the gate and the sound files have boxes here; the colours and
// the font are reached through the dialog's menu.
DialogTemplate MakeClockTemplate() {
  DialogTemplate t;
  t.name = "LAHTIS";
  t.caption = "L\xe4ht\xf6kelloasetukset";
  t.cx = 300;
  t.cy = 214;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  t.controls = {
      Label(-1, "Numerot", 6, 4, 140, 9),
      Label(-1, "Korkeus", 12, 18, 60, 9), EditBox(kHeightBox, 90, 16, 50, 12),
      Label(-1, "Leveys", 12, 34, 60, 9), EditBox(kWidthBox, 90, 32, 50, 12),
      Label(-1, "Paksuus", 12, 50, 60, 9), EditBox(kThicknessBox, 90, 48, 50, 12),
      Label(-1, "Paikka x, y", 12, 66, 56, 9), EditBox(kDigitX, 70, 64, 34, 12), EditBox(kDigitY, 106, 64, 34, 12),
      Label(-1, "Tekstit", 154, 4, 140, 9),
      Label(-1, "Numero x, y", 160, 18, 56, 9), EditBox(kNumberX, 218, 16, 34, 12), EditBox(kNumberY, 254, 16, 34, 12),
      Label(-1, "Nimi x, y", 160, 34, 56, 9), EditBox(kNameX, 218, 32, 34, 12), EditBox(kNameY, 254, 32, 34, 12),
      Label(-1, "L\xe4ht\xf6- portti", 160, 50, 56, 9), EditBox(kGateBox, 218, 48, 34, 12),
      Label(-1, "Paikoillenne, valmiit ( 5 sek)", 6, 100, 200, 9),
      EditBox(kReadySound, 6, 110, 232, 12), Button(kBrowseReady, "Selaa...", 244, 109, 50, 14),
      Label(-1, "Nyt (0 sek)", 6, 126, 200, 9),
      EditBox(kGoSound, 6, 136, 232, 12), Button(kBrowseGo, "Selaa...", 244, 135, 50, 14),
      Label(-1, "Paina nappia, osoita kursorilla paikkaa ja paina hiiren vasenta nappia.", 6, 154, 288, 9),
      Button(kClockNumberPlace, "&Numeron paikka", 6, 166, 70, 14),
      Button(kClockNamePlace, "N&imen paikka", 80, 166, 70, 14),
      Button(kClockDigitPlace, "&Rullaavan ajan paikan osoitus", 154, 166, 140, 14),
      DefaultButton(IDOK, "&Hyv\xe4ksy", 184, 194, 52, 14),
      Button(kReturn, "&Paluu", 242, 194, 52, 14),
  };
  return t;
}

// Shows the settings held in the state, so they must have been loaded before this is called.
void FillClockDialog(Hwnd dialog) {
  const StartClockSettings& s = StartClock().settings;
  SetDlgItemInt(dialog, kHeightBox, s.digitHeight);
  SetDlgItemInt(dialog, kWidthBox, s.digitWidth);
  SetDlgItemInt(dialog, kThicknessBox, s.thickness);
  SetDlgItemInt(dialog, kDigitX, s.digits.x);
  SetDlgItemInt(dialog, kDigitY, s.digits.y);
  SetDlgItemInt(dialog, kNumberX, s.number.x);
  SetDlgItemInt(dialog, kNumberY, s.number.y);
  SetDlgItemInt(dialog, kNameX, s.name.x);
  SetDlgItemInt(dialog, kNameY, s.name.y);
  SetDlgItemInt(dialog, kGateBox, s.gate);
  SetDlgItemText(dialog, kReadySound, s.readySound);
  SetDlgItemText(dialog, kGoSound, s.goSound);
}

// Takes the boxes into the shared settings, draws a sample on the main window and saves. The
// dialog stays open, so positions can be tried in turn. A running clock uses the new values from
// its next tick, since it reads the same state.
void AcceptClockDialog(Hwnd dialog) {
  StartClockState& clock = StartClock();
  StartClockSettings& s = clock.settings;
  const Hwnd main = GetOwner(dialog);
  // The boxes are read as signed numbers, so a position may be negative.
  auto box = [dialog](int id) { return GetDlgItemInt(dialog, id, nullptr, true); };
  s.digitHeight = box(kHeightBox);
  s.digitWidth = box(kWidthBox);
  s.thickness = box(kThicknessBox);
  s.digits = {box(kDigitX), box(kDigitY)};
  s.number = {box(kNumberX), box(kNumberY)};
  s.name = {box(kNameX), box(kNameY)};
  s.gate = std::clamp(box(kGateBox), 0, 16);
  s.readySound = GetDlgItemText(dialog, kReadySound).substr(0, 259);
  s.goSound = GetDlgItemText(dialog, kGoSound).substr(0, 259);
  // The sample is drawn at full scale, which is why the plain thickness serves as the offset
  // below.
  clock.scale = 1.0;
  Layout();
  if (main) {
    InvalidateWindow(main);
    UpdateWindow(main);
    BeginPaint(main);
    const int offset = s.thickness;
    // The first digit clears the window; the 8 lights all seven segments and so shows the full
    // extent of a digit.
    DrawClockDigit(main, clock.digitRects[0], 2, offset, 1.0, true);
    DrawClockDigit(main, clock.digitRects[1], 8, offset, 1.0, false);
    DrawText(main, "034  12:20:34", s.number);
    DrawText(main, "Etunimi Sukunimi", s.name);
    EndPaint(main);
  }
  SaveStartClockSettings();
}

// KELLO_MENU on the settings dialog: the clock's colours and its text font.
constexpr int kMenuBackground = 40062, kMenuDigit = 40063, kMenuBar = 40081, kMenuFont = 40066;

// Makes a new menu on each call; the dialog detaches and destroys it in WM_DESTROY.
Hmenu LoadClockMenu() {
  MenuTemplate t;
  t.name = "KELLO_MENU";
  t.items = {MenuCommand("&Tausta", kMenuBackground), MenuCommand("&Digit", kMenuDigit), MenuCommand("Palkki", kMenuBar),
             MenuCommand("&Font", kMenuFont)};
  return LoadMenu(t);
}

// A chosen font is saved at once, together with the other settings as last accepted; edits still
// waiting in the boxes are not included. Cancelling changes nothing.
void ChooseClockFont(Hwnd dialog) {
  StartClockSettings& s = StartClock().settings;
  FontRequest request;
  request.owner = dialog;
  request.font.face = s.face;
  request.font.height = s.fontHeight;
  if (!ChooseFont(request)) return;
  s.face = request.font.face.substr(0, 30);
  s.fontHeight = request.font.height;
  SaveStartClockSettings();
}

// Plays the chosen file as a trial and puts its name in the box; the setting itself changes only
// when the dialog is accepted.
void BrowseSound(Hwnd dialog, int box) {
  std::string name = GetDlgItemText(dialog, box);
  if (!AskFileName(dialog, 0, "wav", "\xc4\xe4nitiedosto", name, "\xc4\xe4nitys|*.wav|")) return;
  PlaySoundFile(name);
  SetDlgItemText(dialog, box, name);
}

// The point of the release, in the main window's client area, into the boxes of the
// position button that asked for it.
void TakePointedPlace(Hwnd dialog, LParam lParam) {
  StartClockState& clock = StartClock();
  const int button = clock.pointing;
  // Pointing ends before the capture is released, so no later mouse message is taken as a second
  // answer.
  clock.pointing = 0;
  ReleaseCapture();
  // With the mouse captured the pointer may be left of or above the dialog, so the two halves are
  // read as signed 16-bit values: 0xFFF6 is -10, not 65526.
  const Point atDialog{static_cast<int16_t>(LowWord(static_cast<WParam>(lParam))),
                       static_cast<int16_t>(HighWord(static_cast<WParam>(lParam)))};
  const Hwnd main = GetOwner(dialog);
  // The point goes through screen coordinates, as the two windows have different origins; without
  // an owner it stays in the dialog's own.
  const Point at = main ? ScreenToClient(main, ClientToScreen(dialog, atDialog)) : atDialog;
  const int xBox = button == kClockNumberPlace ? kNumberX : button == kClockNamePlace ? kNameX : kDigitX;
  SetDlgItemInt(dialog, xBox, at.x);
  SetDlgItemInt(dialog, xBox + 1, at.y);
}

// Pointing a place takes two steps: a position button stores its number and captures the mouse,
// then the next release of the left button, wherever the pointer is, arrives here and fills the
// boxes. A release without both the stored number and the capture is ignored.
LResult ClockDialogProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  switch (message) {
    case WM_LBUTTONUP:
      if (StartClock().pointing == 0 || GetCapture() != dialog) return 0;
      TakePointedPlace(dialog, lParam);
      return 1;
    case WM_MOUSEMOVE:
      // While a place is pointed the pointer is free to go over the main window.
      return StartClock().pointing != 0 ? 1 : 0;
    case WM_INITDIALOG:
      // The ini file is read afresh, so the dialog opens with the saved values.
      LoadStartClockSettings();
      StartClock().scale = 1.0;
      FillClockDialog(dialog);
      SetMenu(dialog, LoadClockMenu());
      return 1;
    case WM_DESTROY:
      // Closing in the middle of pointing must give the mouse back and clear the mark, or the next
      // opening would begin as if a place were being pointed.
      if (StartClock().pointing != 0 && GetCapture() == dialog) ReleaseCapture();
      StartClock().pointing = 0;
      if (const Hmenu menu = GetMenu(dialog)) {
        SetMenu(dialog, 0);
        DestroyMenu(menu);
      }
      return 0;
    case WM_COMMAND:
      switch (LowWord(wParam)) {
        case IDOK: AcceptClockDialog(dialog); return 0;
        case kBrowseReady: BrowseSound(dialog, kReadySound); return 0;
        case kBrowseGo: BrowseSound(dialog, kGoSound); return 0;
        case kMenuBackground:
        case kMenuDigit:
        case kMenuBar:
          // Accepting redraws the sample in the new colour; it also takes over and saves whatever
          // the boxes hold at that moment.
          if (ChooseClockColour(dialog, static_cast<int>(LowWord(wParam)))) AcceptClockDialog(dialog);
          return 0;
        case kMenuFont: ChooseClockFont(dialog); return 0;
        case kClockNumberPlace:
        case kClockNamePlace:
        case kClockDigitPlace:
          StartClock().pointing = static_cast<int>(LowWord(wParam));
          SetCapture(dialog);
          return 0;
        case kReturn: EndDialog(dialog, 0); return 0;  // also the close (IDCANCEL)
        default: return 0;
      }
    default: return 0;
  }
}

// ---- STARTIT ----

constexpr uint32_t kFollowTimer = 1;
constexpr int kFollowQuit = 2;
constexpr int kFollowFont = 1131;

DialogTemplate MakeFollowTemplate() {
  DialogTemplate t;
  t.name = "STARTIT";
  t.caption = "L\xe4hd\xf6n seuranta";
  t.cx = 260;
  t.cy = 180;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  t.controls = {
      DefaultButton(IDOK, "&P\xe4ivit\xe4 nyt", 4, 4, 60, 14),
      Button(kFollowQuit, "&Lopeta", 68, 4, 60, 14),
      Button(kFollowFont, "Fontti", 132, 4, 60, 14),
      ListBox(kStartFollowList, 4, 22, 252, 154, WS_VSCROLL | WS_BORDER),
  };
  return t;
}

// The window's last place and chosen font, kept between openings while the program runs; the two
// flags tell whether there is anything to restore.
struct FollowMemory {
  Rect placement{};
  bool placed = false;
  Font font;
  bool fontChosen = false;
};

FollowMemory& Follow() {
  static FollowMemory memory;
  return memory;
}

std::string Trimmed(const char* field, int width) { return std::string(field, static_cast<size_t>(TrimmedLength(field, width))); }

// Lists the competitors starting between now and the look-ahead, which is in seconds in the ini
// file: the default 150 becomes 15000 hundredths. Resuming the search at i + 1 lists each
// competitor once, in the order of the table and not of the start times.
void RefreshFollow(Hwnd dialog) {
  const TimeValue now = GetClockTime(kPrecisionSeconds);
  const int ahead = ProfileGetInt("L\xe4ht\xf6", "Odotus", 150, Ini());
  const Hwnd list = GetDlgItem(dialog, kStartFollowList);
  ListBoxResetContent(list);
  bool beep = false;
  for (int i = FindStarterInTimeRange(0, now, now + ahead * 100); i >= 0;
       i = FindStarterInTimeRange(i + 1, now, now + ahead * 100)) {
    const Competitor& c = CompetitorAt(i);
    char time[kTimeTextSize];
    FormatTime(time, GetStartTime(i), kPrecisionSeconds);
    char bib[24];
    // An asterisk in place of the comma marks a competitor out of the results; both forms are
    // equally wide, so the names stay in line.
    std::snprintf(bib, sizeof bib, (c.flags & kFlagOutOfResults) ? ", %4d* " : ", %4d, ", c.bib);
    ListBoxAddString(list, std::string(time) + bib + Trimmed(c.name.data(), 32) + ", " + Trimmed(c.club.data(), 36));
    // The clock is read again in hundredths, as now is only in whole seconds. A start within half
    // a second either way counts: 3600000 against 3599960 differs by 40. The flag makes it one
    // beep, however many start together.
    if (std::abs(GetStartTime(i) - GetClockTime(kPrecisionHundredths)) <= 50) beep = true;
  }
  if (beep) MessageBeep(StartupSettings().otherBeep);
}

// Refreshes the list on a timer and on request. The place is remembered when the window is
// destroyed, whichever way it was closed.
LResult FollowProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  switch (message) {
    case WM_INITDIALOG: {
      FollowMemory& memory = Follow();
      if (memory.placed) MoveWindow(dialog, memory.placement);
      if (memory.fontChosen) SetWindowFont(GetDlgItem(dialog, kStartFollowList), memory.font);
      // The refresh interval is in seconds, 2 by default; the lower limit of 1 keeps a zero or
      // negative value from reaching the timer.
      const int seconds = std::max(1, ProfileGetInt("L\xe4ht\xf6", "Seuranta", 2, Ini()));
      SetTimer(dialog, kFollowTimer, static_cast<int64_t>(seconds) * 1000);
      // Posted and not called directly, so the first filling comes after the dialog has been set
      // up.
      PostMessage(dialog, WM_COMMAND, IDOK, 0);
      return 1;
    }
    case WM_TIMER:
      if (wParam == kFollowTimer) RefreshFollow(dialog);
      return 0;
    case WM_DESTROY:
      Follow().placement = GetWindowRect(dialog);
      Follow().placed = true;
      KillTimer(dialog, kFollowTimer);
      // Cleared only if it still refers to this window, so that a newer one is not forgotten.
      if (StartClock().followWindow == dialog) StartClock().followWindow = 0;
      return 0;
    case WM_COMMAND:
      switch (LowWord(wParam)) {
        case IDOK: RefreshFollow(dialog); return 0;
        case kFollowFont: {
          // The font box opens with the font chosen earlier or, before any choice, with the one
          // the list has now.
          FontRequest request{dialog, Follow().fontChosen ? Follow().font : GetWindowFont(GetDlgItem(dialog, kStartFollowList))};
          if (!ChooseFont(request)) return 0;
          Follow().font = request.font;
          Follow().fontChosen = true;
          SetWindowFont(GetDlgItem(dialog, kStartFollowList), request.font);
          return 0;
        }
        case kFollowQuit:  // also the close (IDCANCEL)
          // The window does not destroy itself but leaves the closing to its owner, by way of a
          // posted command.
          PostMessage(GetOwner(dialog), WM_COMMAND, 40008, 3);
          return 0;
        default: return 0;
      }
    default: return 0;
  }
}

}  // namespace

const DialogTemplate& StartClockTemplate() {
  static const DialogTemplate t = MakeClockTemplate();
  return t;
}

const DialogTemplate& StartFollowTemplate() {
  static const DialogTemplate t = MakeFollowTemplate();
  return t;
}

// Lets the operator pick one of the colours in the ini file and stores it there. False means an
// unknown command or a cancelled choice, and nothing has been written then.
bool ChooseClockColour(Hwnd owner, int command) {
  const char* key = command == 40062 ? "Tausta" : command == 40063 ? "Palkki" : command == 40081 ? "Teksti" : nullptr;
  if (!key) return false;
  // The custom colours start out white on each call and are dropped at its end; the request only
  // points to them, so they must outlive ChooseColour.
  std::array<Colour, 16> custom;
  custom.fill(kWhite);
  ColourRequest request;
  request.owner = owner;
  request.colour = ScreenColour(key, command == 40062 ? kWhite : kBlack);
  request.customColours = &custom;
  if (!ChooseColour(request)) return false;
  char text[16];
  // Six hex digits with a prefix: the value 255 is stored as 0x0000FF.
  std::snprintf(text, sizeof text, "0x%06lX", static_cast<unsigned long>(request.colour));
  ProfileWriteString("Ruutu", key, text, Ini());
  return true;
}

// Modal, so the call returns only after the dialog has been closed.
LResult OpenStartClockDialog(Hwnd owner) {
  DialogBox(owner, StartClockTemplate(), ClockDialogProc, 0);
  return 0;
}

// Works as a toggle: an open window is closed and, when lParam is 0, a closed one is opened. Any
// other lParam can only close, so a repeated close request never brings the window back.
LResult OpenStartFollowWindow(Hwnd mainWindow, LParam lParam) {
  // A reference to the shared handle, the same one that the window's WM_DESTROY clears. IsWindow
  // guards against a handle whose window is already gone.
  Hwnd& window = StartClock().followWindow;
  if (window && IsWindow(window)) {
    DestroyWindow(window);
    window = 0;
    return 0;
  }
  if (lParam != 0) return 0;
  window = CreateDialog(mainWindow, StartFollowTemplate(), FollowProc, 0);
  if (window) ShowWindow(window, true);
  return 0;
}

}  // namespace tikora
