// MAALITEX: one self-painted window per class listing every competitor by result or
// running time, the newest finisher and those still running in colours of their own.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "core/event_data.h"
#include "services/class_selection.h"
#include "mainwindow/display_settings.h"
#include "mainwindow/follow_windows.h"
#include "mainwindow/main_window.h"
#include "services/settings.h"
#include "mainwindow/startup.h"
#include "services/time_assign.h"
#include "mainwindow/time_view.h"
#include "services/window_placement.h"
#include "platform/ini.h"
#include "platform/window/dialog.h"
#include "platform/window/input_state.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"

namespace tikora {

using namespace platform;

namespace {

// Scroll requests for the two ends of the list, handled in Scroll beside the SB_ codes.
constexpr int kScrollTop = 6;
constexpr int kScrollBottom = 7;
constexpr int kSizeMinimised = 1;
enum : int {
  kMenuForecast = 40060,
  kMenuBackground = 40062,
  kMenuText = 40063,
  kMenuFaster = 40064,
  kMenuSlower = 40065,
  kMenuFont = 40066,
  kMenuNewest = 40067,
  kMenuSaveColours = 40068,
  kMenuNext = 40113,
  kMenuPrevious = 40114,
};

// The dialog has no controls; its whole client area is drawn in PaintClassFollow.
DialogTemplate MakeClassFollowTemplate() {
  DialogTemplate t;
  t.name = "MAALITEX";
  t.caption = "Maalin seuranta";
  t.cx = 260;
  t.cy = 160;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VSCROLL | WS_VISIBLE;
  return t;
}

// The precision items use the precision values themselves as command ids, which lets OnCommand
// cast the id straight to a TimePrecision.
MenuTemplate ClassFollowMenu() {
  return MenuTemplate{
      "TOIMINNOT",
      {MenuPopup("V\xe4rivalinnat", {MenuCommand("&Pohja", kMenuBackground), MenuCommand("&Ennuste", kMenuForecast),
                                      MenuCommand("&Valmiit", kMenuText), MenuCommand("&Uusin", kMenuNewest),
                                      MenuSeparator(), MenuCommand("&Kirjasinlaji", kMenuFont),
                                      MenuCommand("&Tallenna", kMenuSaveColours)}),
       MenuPopup("P\xe4ivitys", {MenuCommand("Tihenn\xe4", kMenuFaster), MenuCommand("Harvenna", kMenuSlower)}),
       MenuPopup("Siirry", {MenuCommand("Seuraavaan", kMenuNext), MenuCommand("Edelliseen", kMenuPrevious)}),
       MenuPopup("Tarkkuus", {MenuCommand("&Sekunteja", kPrecisionSeconds), MenuCommand("&Kymmenesosia", kPrecisionTenths),
                              MenuCommand("sadas&Osia", kPrecisionHundredths)})}};
}

// Valid only after Open has stored the class number in the window.
int ClassOf(Hwnd window) { return static_cast<int>(GetUserData(window)); }

// The competitors of the class as the window lists them (the count kept in the class
// record waits for the next recount).
int ClassSize(int cls) {
  int size = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) size += CompetitorAt(i).classIndex == cls;
  return size;
}

// The arrays are allocated at the first use and sized by the largest possible class count, so the
// class number must stay below MaxClasses. Slot 0 belongs to no class and holds the row height
// measured last.
ClassFollowState& StateOf(int cls) {
  auto& states = FollowWindows().classStates;
  if (states.size() <= static_cast<size_t>(cls)) AllocClassFollowStates(Event().MaxClasses());
  return states[static_cast<size_t>(cls)];
}

Font& FontOf(int cls) {
  // Called for its side effect: the allocation must have been done before the font array is
  // indexed.
  StateOf(cls);
  return FollowWindows().classFonts[static_cast<size_t>(cls)];
}

// Must run after each change of a class's font, because scrolling and painting both use the stored
// height. The copy in slot 0 serves a window that gets a size before its own rows are measured.
void MeasureRows(int cls) {
  const int height = MeasureFont(FontOf(cls)).height + MeasureFont(FontOf(cls)).externalLeading;
  StateOf(cls).rowHeight = height;
  StateOf(0).rowHeight = height;
}

// UpdateWindow makes the painting happen at once instead of when the message queue is next idle.
void Repaint(Hwnd window) {
  InvalidateWindow(window);
  UpdateWindow(window);
}

void CheckPrecision(Hwnd window) {
  Hmenu menu = GetMenu(window);
  for (int id : {kPrecisionSeconds, kPrecisionTenths, kPrecisionHundredths})
    CheckMenuItem(menu, static_cast<uint32_t>(id),
                  MF_BYCOMMAND | (id == StartupSettings().followPrecision ? MF_CHECKED : MF_UNCHECKED));
}

// Each class has a timer id of its own, the base plus the class number. The interval is in
// seconds; zero or less stops the timer.
void SetIntervalTimer(Hwnd window, int cls, int interval) {
  const uint32_t timer = kClassFollowTimerBase + static_cast<uint32_t>(cls);
  if (interval > 0)
    SetTimer(window, timer, 1000LL * interval);
  else
    KillTimer(window, timer);
}

// The class keeps the interval of its own window, while the header keeps the one the next opened
// window starts with.
void SetInterval(int cls, int interval) {
  ClassAt(cls).word0 = static_cast<uint32_t>(interval);
  Event().Header().word0 = static_cast<uint32_t>(interval);
}

void ChangeRate(Hwnd window, int cls, bool faster) {
  const uint32_t timer = kClassFollowTimerBase + static_cast<uint32_t>(cls);
  int interval = static_cast<int32_t>(ClassAt(cls).word0);
  if (faster) {
    // A window that is not refreshing starts at three seconds, the figure its menu offers.
    if (interval <= 0) {
      interval = 3;
      SetIntervalTimer(window, cls, interval);
    } else {
      KillTimer(window, timer);
      --interval;
      if (interval >= 1)
        SetIntervalTimer(window, cls, interval);
      else
        interval = 3;
    }
  } else {
    KillTimer(window, timer);
    // Adds two seconds, so 3 becomes 5, and a stopped window at 0 begins to refresh every 2
    // seconds.
    interval += 2;
    SetIntervalTimer(window, cls, interval);
  }
  SetInterval(cls, UpdateFollowRateMenu(window, interval));
}

// The new colour goes to the class for this window and to the header, from which windows opened
// later and SaveColours take it. Windows already open on other classes keep theirs, and cancelling
// changes nothing.
void ChooseFollowColour(Hwnd window, int cls, int which) {
  ColourRequest request;
  request.owner = window;
  request.colour = ClassAt(cls).followColours[static_cast<size_t>(which)];
  request.customColours = &CustomColours();
  if (!ChooseColour(request)) return;
  ClassAt(cls).followColours[static_cast<size_t>(which)] = request.colour;
  Event().Header().followColours[static_cast<size_t>(which)] = request.colour;
  Repaint(window);
}

void SaveColours() {
  const auto& colours = Event().Header().followColours;
  // The keys must stand in the order of the header's colour array, since the index alone pairs
  // them.
  const char* keys[4] = {"Seurantatausta", "Seurantateksti", "Seurantaennuste", "Seurantauusin"};
  for (int i = 0; i < 4; ++i) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%06X", colours[static_cast<size_t>(i)]);
    ProfileWriteString("Ruutu", keys[i], text, IniPath());
  }
}

void ChooseClassFont(Hwnd window, int cls) {
  FollowWindowsData& f = FollowWindows();
  Font initial = CreateFixedFont(12, 9, f.followFace);
  int height = 12;
  std::string face = f.followFace;
  Font chosen;
  if (!ChooseFontFor(window, &initial, &height, &face, &chosen)) return;
  // The chosen font also becomes the default for classes that have none yet; a class that already
  // has a font keeps it.
  FontOf(cls) = chosen;
  f.followFont = chosen;
  f.hasFollowFont = true;
  f.followFace = chosen.face;
  // The order matters: the row height decides how many rows fit, and the scroll range has to be
  // set from that before the repaint.
  MeasureRows(cls);
  SetClassFollowScroll(window, cls);
  Repaint(window);
}

void ShowTitle(Hwnd window, int cls) {
  const ClassRecord& c = ClassAt(cls);
  char head[32];
  std::snprintf(head, sizeof head, "%d: %6.6s ", cls, ClassCodeField(cls).c_str());
  std::string name(c.name.data(), c.name.size());
  // The name is a fixed-width field padded with blanks. For a field of blanks alone the search
  // gives npos, and adding 1 wraps to 0, so the whole text is erased.
  name.erase(name.find_last_not_of(' ') + 1);
  SetWindowText(window, head + name);
}

void Scroll(Hwnd window, int cls, int request, int position) {
  ClassFollowState& s = StateOf(cls);
  const int size = ClassSize(cls);
  switch (request) {
    case SB_LINEUP: --s.firstRow; break;
    case SB_LINEDOWN: ++s.firstRow; break;
    // Before the first size calculation the page may be zero rows; the step is then one row.
    case SB_PAGEUP: s.firstRow -= std::max(s.rowsPerPage, 1); break;
    case SB_PAGEDOWN: s.firstRow += s.rowsPerPage; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: s.firstRow = position; break;
    case kScrollTop: s.firstRow = 0; break;
    case kScrollBottom: s.firstRow = size - s.rowsPerPage; break;
    default: return;
  }
  // The outer max must come last: 30 competitors and 12 rows a page allow first rows 0 to 18, but
  // when the class has shrunk below a page the difference is negative and 0 has to win.
  s.firstRow = std::max(0, std::min(s.firstRow, size - s.rowsPerPage));
  SetScrollPos(window, s.firstRow);
  Repaint(window);
}

void OnKey(Hwnd window, int cls, uint32_t key) {
  switch (key) {
    case VK_END: Scroll(window, cls, kScrollBottom, 0); break;
    case VK_PRIOR: Scroll(window, cls, SB_PAGEUP, 0); break;
    case VK_NEXT: Scroll(window, cls, SB_PAGEDOWN, 0); break;
    case VK_UP: Scroll(window, cls, SB_LINEUP, 0); break;
    case VK_DOWN: Scroll(window, cls, SB_LINEDOWN, 0); break;
    default: break;
  }
  // The time list keeps its keys while a follow window has the focus.
  if (Hwnd main = MainWindow()) OnKeyDown(main, key);
}

void Open(Hwnd window, int cls) {
  FollowWindowsData& f = FollowWindows();
  // Stored before anything else, because the calls below can bring messages to this window, and
  // its dialog procedure finds the class through this value.
  SetUserData(window, cls);
  // The menu has to be in place before the check marks and the rate texts are set, as both look it
  // up from the window.
  SetMenu(window, LoadMenu(ClassFollowMenu()));
  CheckPrecision(window);
  // The first follow window of the session sets up the common default font; later ones copy it
  // unless their class already has a font.
  if (!f.hasFollowFont) {
    f.followFont = CreateFixedFont(14, 9, "System");
    f.followFace = "System";
    f.hasFollowFont = true;
    FontOf(cls) = f.followFont;
    MeasureRows(cls);
  }
  if (FontOf(cls).face.empty()) FontOf(cls) = f.followFont;
  if (StateOf(cls).rowHeight < 1) MeasureRows(cls);
  ClassFollowState& s = StateOf(cls);
  // No competitor is marked as the newest until a CmdClassChanged names one.
  s.newest = -1;
  s.firstRow = 0;
  s.clientHeight = GetClientRect(window).Height();
  // A new window takes over the interval last set in any follow window; anything below 1 is
  // treated as stopped.
  const int headerInterval = static_cast<int32_t>(Event().Header().word0);
  const int interval = headerInterval >= 1 ? headerInterval : 0;
  ClassAt(cls).word0 = static_cast<uint32_t>(interval);
  UpdateFollowRateMenu(window, interval);
  SetIntervalTimer(window, cls, interval);
  // The place of the follow window closed last is used once and then forgotten, so further windows
  // are stacked at the bottom of the screen.
  if (f.classPlacement) {
    MoveWindow(window, *f.classPlacement);
    f.classPlacement.reset();
  } else {
    StackWindowAtScreenBottom(window, cls);
  }
  // Hands the focus back so that typing continues in the main window.
  if (Hwnd main = MainWindow()) SetFocus(main);
}

void AskClose(int cls) {
  // The 3 in the high word means close only. Going through the main window's queue also keeps the
  // window from being destroyed inside its own message handler.
  if (Hwnd main = MainWindow())
    PostMessage(main, WM_COMMAND, MakeWParam(static_cast<uint32_t>(CmdClassFollow), 3), cls);
}

void MoveToClass(int cls, int step) {
  // Wraps at both ends: with 8 classes, forward from 8 leads to 1 and back from 1 leads to 8.
  int next = cls + step;
  if (next > Event().ClassCount()) next = 1;
  if (next < 1) next = Event().ClassCount();
  // The close request must be posted before the open request: destroying the old window saves its
  // place, which the new window then takes.
  AskClose(cls);
  if (Hwnd main = MainWindow()) PostMessage(main, WM_COMMAND, CmdClassFollow, next);
}

LResult OnCommand(Hwnd window, int cls, WParam wParam, LParam lParam) {
  const int id = static_cast<int>(LowWord(wParam));
  switch (id) {
    case CmdClassChanged:
      StateOf(cls).newest = static_cast<int16_t>(HighWord(wParam));
      [[fallthrough]];
    case CmdClassFollowTitle:
      // The class number sent along is only checked for range; what gets refreshed is the window's
      // own class.
      if (lParam >= 1 && lParam <= Event().ClassCount()) {
        SetClassFollowScroll(window, cls);
        ShowTitle(window, cls);
        Repaint(window);
      }
      return 1;
    case IDOK:
      PostMessage(window, WM_COMMAND, CmdClassChanged, cls);
      return 1;
    case IDCANCEL: AskClose(cls); return 1;
    case kPrecisionSeconds:
    case kPrecisionTenths:
    case kPrecisionHundredths:
      StartupSettings().followPrecision = static_cast<TimePrecision>(id);
      CheckPrecision(window);
      Repaint(window);
      return 1;
    case kMenuBackground: ChooseFollowColour(window, cls, kFollowBack); return 1;
    case kMenuForecast: ChooseFollowColour(window, cls, kFollowForecast); return 1;
    case kMenuText: ChooseFollowColour(window, cls, kFollowText); return 1;
    case kMenuNewest: ChooseFollowColour(window, cls, kFollowNewest); return 1;
    case kMenuSaveColours: SaveColours(); return 1;
    case kMenuFont: ChooseClassFont(window, cls); return 1;
    case kMenuFaster: ChangeRate(window, cls, true); return 1;
    case kMenuSlower: ChangeRate(window, cls, false); return 1;
    case kMenuNext: MoveToClass(cls, 1); return 1;
    case kMenuPrevious: MoveToClass(cls, -1); return 1;
    default: return 0;
  }
}

}  // namespace

const DialogTemplate* ClassFollowTemplate() {
  static const DialogTemplate t = MakeClassFollowTemplate();
  return &t;
}

int UpdateFollowRateMenu(Hwnd window, int interval) {
  Hmenu menu = GetMenu(window);
  char text[48];
  // The figures in the texts are the intervals the choices lead to: at 3 seconds the menu offers 2
  // and 5, and a stopped window offers to start at 3.
  if (interval < 1)
    std::snprintf(text, sizeof text, "Aloita (3) p\xe4ivitys");
  else
    std::snprintf(text, sizeof text, "Tihenn\xe4 (%d) p\xe4ivityst\xe4", interval - 1);
  ModifyMenu(menu, kMenuFaster, MF_BYCOMMAND | MF_STRING, kMenuFaster, text);
  std::snprintf(text, sizeof text, "Harvenna (%d) p\xe4ivityst\xe4", interval + 2);
  ModifyMenu(menu, kMenuSlower, MF_BYCOMMAND | MF_STRING, kMenuSlower, text);
  Event().Header().word0 = static_cast<uint32_t>(interval);
  return interval;
}

void SetClassFollowScroll(Hwnd window, int cls) {
  ClassFollowState& s = StateOf(cls);
  const int size = ClassSize(cls);
  // A window 200 high with rows of 16 holds 12, so a class of 30 gets the scroll range 0 to 18.
  // The max guards the division while the row height is still unset.
  s.rowsPerPage = std::min(size, s.clientHeight / std::max(s.rowHeight, 1));
  SetScrollRange(window, 0, std::max(0, size - s.rowsPerPage));
  SetScrollPos(window, s.firstRow);
}

void PaintClassFollow(Hwnd window, int cls) {
  Surface& surface = BeginPaint(window);
  const ClassRecord& c = ClassAt(cls);
  const ClassFollowState& s = StateOf(cls);
  surface.SelectFont(FontOf(cls));
  surface.FillRect(GetClientRect(window), c.followColours[kFollowBack]);
  std::array<float, 64> points{};
  const int shooting = GetClassPointDistances(cls, points, 'B');
  const TimeValue clock = GetClockTime(kPrecisionSeconds);
  int leader;
  // This search takes the clock into account; the one with 0 in its place further down supplies
  // the value that the gaps are measured from.
  const TimeValue leaderValue = FindBestResultInClass(cls, &leader, clock);
  if (leader < 0) {
    // Painting has to be ended on this way out too, as every BeginPaint needs its EndPaint.
    EndPaint(window);
    return;
  }
  int finisher;
  const TimeValue bestFinished = FindBestResultInClass(cls, &finisher, 0);
  // Without a reference result there is nothing to compare with, so the gap is 0.
  auto gapTo = [bestFinished](TimeValue v) { return bestFinished == NoTime ? 0 : std::abs(bestFinished - v); };
  surface.SetBackgroundMode(BackgroundMode::Transparent);
  int painted = 0;
  std::string text;
  auto paintRow = [&](int row, int competitor, TimeValue value, int rank) {
    // Rows above the first visible one are walked but not drawn. The height on screen comes from
    // the count of painted rows, so with first row 10, row 10 lands at the top.
    if (row < s.firstRow) return;
    const Competitor& who = CompetitorAt(competitor);
    // A total time alone is not enough for the finished layout; a competitor without a rank is
    // laid out as unfinished.
    const bool finished = who.totalTime >= 1 && rank > 0;
    FormatClassFollowLine(finished ? 7 : 15, competitor, text, finished ? who.totalTime : value, gapTo(value), rank,
                          shooting);
    Colour colour = c.followColours[kFollowText];
    // Being the newest outranks the other colours, so it is tested before the missing total time.
    if (competitor == s.newest)
      colour = c.followColours[kFollowNewest];
    else if (who.totalTime < 1)
      colour = c.followColours[kFollowForecast];
    surface.SetTextColour(colour);
    surface.TextOut(1, s.rowHeight * painted, text);
    ++painted;
  };
  const Competitor& first = CompetitorAt(leader);
  // A leader with a total time but no rank yet is shown as first; rank 0 marks one without a
  // total.
  paintRow(0, leader, leaderValue, first.totalTime >= 1 ? std::max<int>(first.rank, 1) : 0);
  TimeValue limit = leaderValue;
  int skip = 1;
  // Each search continues from the last value, and skip counts the competitors already listed at
  // it. For 100, 100, 105 the first step finds 100 again and raises skip to 2; the next finds 105
  // and sets it back to 1. Without the count, tied competitors would repeat or be lost. The
  // competitor count bounds the loop.
  for (int row = 1; row <= Event().CompetitorCount(); ++row) {
    TimeValue value;
    int rank;
    const int next = FindNextByResult(limit, cls, skip, clock, &value, &rank);
    if (next < 0) break;
    if (value == limit) {
      ++skip;
    } else {
      limit = value;
      skip = 1;
    }
    paintRow(row, next, value, rank);
  }
  EndPaint(window);
}

LResult ClassFollowDlgProc(Hwnd window, uint32_t message, WParam wParam, LParam lParam) {
  if (message == WM_INITDIALOG) {
    Open(window, static_cast<int>(lParam));
    // Returning 0 tells the dialog system to leave the focus alone, which Open has just given to
    // the main window.
    return 0;
  }
  const int cls = ClassOf(window);
  // Class 0 is no class, so a message that finds no class number in the window is ignored before
  // it can reach the class tables.
  if (cls < 1 || cls >= Event().MaxClasses()) return 0;
  switch (message) {
    case WM_COMMAND: return OnCommand(window, cls, wParam, lParam);
    case WM_TIMER:
      if (wParam == kClassFollowTimerBase + static_cast<uint32_t>(cls)) Repaint(window);
      return 1;
    case WM_PAINT: PaintClassFollow(window, cls); return 1;
    case WM_LBUTTONDOWN: PostMessage(window, WM_COMMAND, CmdClassChanged, cls); return 1;
    case WM_VSCROLL:
      Scroll(window, cls, static_cast<int>(LowWord(wParam)), ScrollThumbPosition(wParam));
      return 1;
    case WM_KEYDOWN: OnKey(window, cls, static_cast<uint32_t>(wParam)); return 1;
    case WM_SIZE: {
      // Leaves before the client height is stored, so the last real height survives minimising.
      if (wParam == kSizeMinimised) {
        if (Hwnd main = MainWindow()) SetFocus(main);
        return 1;
      }
      ClassFollowState& s = StateOf(cls);
      s.clientHeight = static_cast<int>(HighWord(static_cast<uint64_t>(lParam)));
      if (s.rowHeight < 1) s.rowHeight = StateOf(0).rowHeight;
      SetClassFollowScroll(window, cls);
      return 1;
    }
    // Only remembers the place and asks for closing; the window goes away when the main window
    // handles the request.
    case WM_CLOSE:
      FollowWindows().classPlacement = GetWindowRect(window);
      AskClose(cls);
      return 1;
    case WM_DESTROY:
      // Saved here as well because a window closed by its toggle command gets no WM_CLOSE.
      FollowWindows().classPlacement = GetWindowRect(window);
      KillTimer(window, kClassFollowTimerBase + static_cast<uint32_t>(cls));
      return 1;
    default: return 0;
  }
}

LResult ToggleClassFollowWindow(Hwnd mainWindow, WParam wParam, LParam lParam) {
  if (lParam < 1 || lParam > Event().ClassCount()) return 0;
  const int cls = static_cast<int>(lParam);
  ClassRecord& c = ClassAt(cls);
  if (c.followWindow && IsWindow(c.followWindow)) {
    const Hwnd open = c.followWindow;
    // Cleared before the window is destroyed, so that code running during the destruction does not
    // find a dying window in the class record.
    c.followWindow = 0;
    DestroyWindow(open);
    return 0;
  }
  // Drops a handle whose window no longer exists. A close-only request then ends here and does not
  // open a new window.
  c.followWindow = 0;
  if (HighWord(wParam) == 3) return 0;
  // Copied before the dialog is created, since the window may paint during creation.
  c.followColours = Event().Header().followColours;
  const Hwnd window = CreateDialog(mainWindow, *ClassFollowTemplate(), ClassFollowDlgProc, cls);
  if (!window) return 0;
  c.followWindow = window;
  // Sets the title and the scroll range and repaints once creation is complete; the class number
  // is sent along because the handler checks it.
  PostMessage(window, WM_COMMAND, CmdClassFollowTitle, cls);
  SetActiveWindow(mainWindow);
  return 0;
}

}  // namespace tikora
