/*
 * Turns requests into tab-separated journal lines and shows them in an owner-drawn list, where the
 * first letter of a line picks its background colour. AddHistoryLine and AddHistorySplitLine both
 * end in RequestLine, which hands the request to the open window, and BuildHistoryLine makes the
 * text there. The window handle, line limit, colours, font and tab stops sit in one shared
 * HistoryWindowData. The colours and the limit are read as the dialog starts, the font and tab
 * stops by Layout, which has to run before lines are drawn as set up. Removed times take their own
 * path, with an id kept as item data for the restore.
 */
#include "services/history_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/service_hooks.h"
#include "core/time_value.h"
#include "services/class_selection.h"
#include "services/dialog_templates.h"
#include "services/fonts.h"
#include "services/settings.h"
#include "services/app_state.h"
#include "services/status_bar.h"
#include "services/time_list.h"
#include "services/window_placement.h"
#include "services/shell_hooks.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/menu.h"
#include "platform/window/message_box.h"
#include "platform/window/window.h"

namespace tikora {

using namespace platform;

namespace {

constexpr const char* kJournal = "Journal";
constexpr const char* kDefaultFace = "Trebuchet MS";
constexpr int kDefaultHeight = 16;

DialogTemplate MakeHistoryTemplate() {
  DialogTemplate t;
  t.name = "LAST5";
  t.caption = "Ajanoton historiaa";
  t.cx = 420;
  t.cy = 110;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  t.controls = {ListBox(kHistoryList, 2, 2, 416, 106,
                        LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_USETABSTOPS | LBS_NOTIFY | WS_VSCROLL | WS_BORDER)};
  return t;
}

// A class precision of 0 means the class has none of its own, and the clock's default applies.
TimePrecision PrecisionOf(const Competitor& c) {
  const uint8_t own = ClassAt(c.classIndex).precision;
  return own ? static_cast<TimePrecision>(own) : Clock().defaultPrecision;
}

std::string TimeText(TimeValue t, TimePrecision precision) {
  char text[kTimeTextSize];
  FormatTime(text, t, precision);
  return text;
}

// The buffer holds 64 bytes, so a longer result is cut at 63 characters. It serves short pieces
// such as numbers and ini keys; names and clubs are appended as strings instead.
std::string Printf(const char* format, auto... values) {
  char text[64];
  std::snprintf(text, sizeof text, format, values...);
  return text;
}

bool IsFitnessClass(const Competitor& c) { return ClassKindOf(ClassAt(c.classIndex)) == kKindFitness; }

// Gives two tab fields, time and rank, so a caller puts one tab before it. The texts used for
// fitness classes fill the same two fields.
std::string ResultAndPlacing(const Competitor& c, TimePrecision p) {
  return TimeText(c.totalTime, p) + Printf("\t%d.", c.rank);
}

void ReadColours() {
  HistoryWindowData& h = HistoryWindow();
  for (int i = 0; i < 5; ++i) {
    // A stored value of four characters or fewer, such as "0xFF", counts as white. Longer ones are
    // read with base 0, so a 0x prefix means hexadecimal and plain digits decimal.
    const std::string value = ProfileGetString(kJournal, Printf("Vari_%d", i), "0xFFFFFF", IniPath());
    h.colours[static_cast<size_t>(i)] =
        value.size() > 4 ? static_cast<Colour>(std::strtoul(value.c_str(), nullptr, 0)) : kWhite;
  }
}

void SetJournalMenuText(Hwnd mainWindow, const char* text) {
  // The item is found by its command and given the same command again, so only its text changes.
  // Without a menu nothing happens.
  if (Hmenu menu = GetMenu(mainWindow)) ModifyMenu(menu, CmdToggleJournal, MF_BYCOMMAND | MF_STRING, CmdToggleJournal, text);
}

// Reads the font from the ini file each time, which is why ChooseJournalFont only has to save its
// choice and send CmdHistoryLayout.
void Layout(Hwnd dialog) {
  HistoryWindowData& h = HistoryWindow();
  const Rect own = GetWindowRect(dialog);
  const int screenHeight = GetScreenSize().cy;
  const std::string face = ProfileGetString(kJournal, "Kirjasinlaji", kDefaultFace, IniPath());
  const int height = ProfileGetInt(kJournal, "Korkeus", kDefaultHeight, IniPath());
  h.font = CreateSwissFont(height, 0, face);
  const Hwnd list = GetDlgItem(dialog, kHistoryList);
  SetWindowFont(list, h.font);
  const TextMetrics m = MeasureFont(h.font);
  const int a = m.averageCharWidth;
  // The stops grow with the font: an average character width of 8 puts them at 64, 176, 288, 544,
  // 656 and 720. DrawLine uses the same stops.
  h.tabStops = {8 * a, 22 * a, 36 * a, 68 * a, 82 * a, 90 * a};
  // The height is kept and the bottom edge lands 36 above the screen's: on a screen of 1080, a
  // dialog 200 high gets its top at 844.
  const int top = screenHeight - own.Height() - 36;
  // As wide as its columns want, but never wider than the screen, and all of it on it.
  // A screen backend draws a dialog larger than the layer's pixels (it grows with its
  // font): the screen is measured in the dialog's own units.
  const int screenWidth = GetScreenSize().cx;
  const double scale = DialogScreenScale();
  int width = 600 + 90 * a;
  int left = own.left;
  if (screenWidth > 0) {
    // With a character width of 8 the columns want 600 + 720 = 1320; on a screen 1280 wide at
    // scale 1 the width becomes 1280 and left can only be 0.
    width = std::min(width, static_cast<int>(screenWidth / scale));
    // The inner max keeps the upper bound from going below 0 when rounding makes the scaled width
    // exceed the screen, since clamp needs its bounds in order.
    left = std::clamp(left, 0, std::max(0, screenWidth - static_cast<int>(std::lround(width * scale))));
  }
  MoveWindow(dialog, Rect{left, top, left + width, top + own.Height()});
  // The row height is only ever raised here, so a smaller font keeps the taller rows.
  if (ListBoxGetItemHeight(list) < m.height) ListBoxSetItemHeight(list, m.height);
}

void DrawLine(const DrawItem& item) {
  const HistoryWindowData& h = HistoryWindow();
  Surface& s = *item.surface;
  // The colour is worked out from the text at each draw and not stored with the line, so a changed
  // colour needs no more than a repaint.
  const Colour back = h.colours[static_cast<size_t>(HistoryColourIndex(item.text))];
  s.SelectFont(h.font);
  s.SetBackgroundMode(BackgroundMode::Opaque);
  s.SetBackColour(back);
  s.FillRect(item.rect, back);
  s.TabbedTextOut(item.rect.left, item.rect.top, item.text, h.tabStops, item.rect.left);
}

void InsertLine(Hwnd dialog, const HistoryRequest& request) {
  const std::string line = BuildHistoryLine(request);
  // An unknown kind or letter, or a competitor out of range, gives an empty text and adds no line.
  if (line.empty()) return;
  ListBoxInsertString(GetDlgItem(dialog, kHistoryList), 0, line);
  // Trimming to the line limit is left to the dialog's own handler, after the insertion.
  PostMessage(dialog, WM_COMMAND, CmdHistoryAdded, 0);
}

// On the GUI thread the line goes in at once; from elsewhere it is posted.
void RequestLine(const HistoryRequest& request) {
  // The atomic handle is read once and the copy used throughout, as the GUI thread may store 0 in
  // it meanwhile. With no window the request is dropped, not kept for a later opening.
  const Hwnd window = HistoryWindow().window.load();
  if (!window) return;
  if (IsGuiThread()) {
    if (IsWindow(window)) InsertLine(window, request);
    return;
  }
  // The payload carries only the request. The name, class and start or finish time are looked up
  // when the message is handled, so the line shows the data of that moment.
  PostOwned(window, MsgHistoryLine, 0, MakePayload(request));
}

// A removed time's line carries the time's id; other lines carry 0.
void InsertRemovedLine(Hwnd dialog, uint32_t id, int at) {
  const std::string line = BuildRemovedTimeLine(id);
  if (line.empty()) return;
  const Hwnd list = GetDlgItem(dialog, kHistoryList);
  // The id is attached at the index the insertion returned; RestoreRemovedTimeLine later reads it
  // from there.
  ListBoxSetItemData(list, ListBoxInsertString(list, at, line), static_cast<LParam>(id));
}

}  // namespace

// Empty when the id is not among the removed times. The first letter P matches no case in
// HistoryColourIndex, so these lines take colour 0.
std::string BuildRemovedTimeLine(uint32_t id) {
  const RemovedTime* r = FindRemovedTime(id);
  if (!r) return {};
  char time[kTimeTextSize];
  FormatTime(time, r->time, r->thousandths ? kPrecisionThousandths : kPrecisionHundredths);
  std::string line = std::string("Poistettu\t") + time;
  // A source that is a blank or a control character is left out; 'K' would add " (K)" after the
  // time.
  if (r->source > ' ') line += Printf(" (%c)", r->source);
  // The competitor number must be checked here, because AppendCompetitorTabRow looks it up without
  // a check of its own.
  if (r->competitor >= 0 && r->competitor < Event().CompetitorCount())
    AppendCompetitorTabRow(r->competitor, line, false);
  else
    line += "\t";
  return line + "\tpalautus: kaksoisnapsautus";
}

void NoteRemovedTime(uint32_t id) {
  if (!FindRemovedTime(id)) return;
  const Hwnd window = HistoryWindow().window.load();
  if (window && IsWindow(window)) {
    InsertRemovedLine(window, id, 0);
    PostMessage(window, WM_COMMAND, CmdHistoryAdded, 0);
  }
  // Told also when the window is closed: the removed time then gets its line from WM_INITDIALOG
  // the next time the window opens.
  SetStatusText("Aika poistettu, palautus: Kilpailu > Tapahtumaloki > Avaa, kaksoisnapsautus", 0);
}

bool RestoreRemovedTimeLine(Hwnd dialog, int line) {
  const Hwnd list = GetDlgItem(dialog, kHistoryList);
  const LParam data = ListBoxGetItemData(list, line);
  // Ordinary lines carry 0, and an index with no line, as when nothing is selected, gives LB_ERR.
  // Neither has a time to restore.
  if (data == LB_ERR || data <= 0) return false;
  const TimeEntry* row = RestoreRemovedTime(static_cast<uint32_t>(data));
  // The line stays in the list when the restore fails, and only the status bar tells of it.
  if (!row) {
    SetStatusText("Aikaa ei voitu palauttaa", 0);
    return false;
  }
  // Giving the time again writes its own line at the top, so the restored line is
  // found again by the time it carries rather than by where it was.
  for (int i = 0; i < ListBoxGetCount(list); ++i)
    if (ListBoxGetItemData(list, i) == data) {
      ListBoxDeleteString(list, i);
      break;
    }
  if (Hwnd main = MainWindow()) RefreshTimeView(main);
  char time[kTimeTextSize];
  FormatTime(time, row->time, (row->flags & kEntryThousandths) ? kPrecisionThousandths : kPrecisionHundredths);
  SetStatusText("Aika " + TrimmedField(time, kTimeTextSize) + " palautettu aikalistaan", 0);
  return true;
}

// Puts the fields back to their starting values with white colours. It clears the handle but does
// not destroy a window that is open.
void HistoryWindowData::Reset() {
  window.store(0);
  lineLimit = 500;
  colours.fill(kWhite);
  font = Font();
  tabStops.clear();
}

SplitRankHooks& SplitRanks() {
  static SplitRankHooks hooks;
  return hooks;
}

HistoryWindowData& HistoryWindow() {
  static HistoryWindowData data;
  return data;
}

// The template is built on the first call and lives to the end of the program, so the pointer
// stays valid.
const DialogTemplate* HistoryDialogTemplate() {
  static const DialogTemplate t = MakeHistoryTemplate();
  return &t;
}

// Tied to the first words written by BuildHistoryLine: Sakot and Seura give 1, L\xe4ht\xf6 gives
// 2, Kierros and Vaika 3, Maali and Muu 4, while Nimi falls to 0. Changing such a word can change
// the line's colour.
int HistoryColourIndex(const std::string& line) {
  switch (line.empty() ? 0 : line[0]) {
    case 'S': return 1;
    case 'L': return 2;
    case 'K':
    case 'V': return 3;
    case 'M': return 4;
    default: return 0;
  }
}

// The competitor must be valid, which both callers check first. The names are fixed-width fields,
// trimmed with their sizes given. The result is the length of the whole text, not of the part
// added.
int AppendCompetitorTabRow(int competitor, std::string& text, bool withClub) {
  const Competitor& c = CompetitorAt(competitor);
  text += Printf("\t%d  ", c.bib);
  text += TrimmedField(ClassAt(c.classIndex).code.data(), 6);
  text += "\t" + TrimmedField(c.name.data(), 32);
  if (withClub) text += "\t" + TrimmedField(c.club.data(), 36);
  return static_cast<int>(text.size());
}

// A nonzero kind decides alone; the letter counts only when kind is 0, as AddHistorySplitLine
// leaves it. The fields are separated by tabs to match the stops set in Layout.
std::string BuildHistoryLine(const HistoryRequest& r) {
  if (r.competitor < 0 || r.competitor >= Event().CompetitorCount()) return {};
  const Competitor& c = CompetitorAt(r.competitor);
  const TimePrecision p = PrecisionOf(c);
  std::string line;
  if (r.kind != 0) {
    switch (r.kind) {
      case kHistoryStart:
        line = "L\xe4ht\xf6\t" + TimeText(GetStartTime(r.competitor), p);
        AppendCompetitorTabRow(r.competitor, line, false);
        return line + "\t \t ";
      case kHistoryFinish:
        line = "Maali\t" + TimeText(GetFinishTime(r.competitor), p);
        AppendCompetitorTabRow(r.competitor, line, false);
        // A fitness class gets a plain "Maalissa" and "(-)" where others get the total time and
        // rank.
        return line + "\t" + (IsFitnessClass(c) ? std::string("Maalissa\t(-)") : ResultAndPlacing(c, p));
      case kHistoryAdjustment:
        line = "Muu +/-\t" + TimeText(c.penalty, p);
        AppendCompetitorTabRow(r.competitor, line, false);
        return line + "\t" + (IsFitnessClass(c) ? std::string(" \t ") : ResultAndPlacing(c, p));
      case kHistoryName:
        line = "Nimi\t";
        AppendCompetitorTabRow(r.competitor, line, false);
        return line + "\t \t";
      case kHistoryClub:
        line = "Seura\t";
        AppendCompetitorTabRow(r.competitor, line, true);
        return line + "\t";
      default: return {};
    }
  }
  const int cls = c.classIndex;
  switch (r.letter) {
    case 'B': {
      // The value is a hundredfold count: 300 shows as 3. A negative one shows N/A and, like 0,
      // leaves the time field empty.
      line = "Sakot\t" + (r.value < 0 ? std::string("N/A") : Printf("%d", r.value / 100));
      AppendCompetitorTabRow(r.competitor, line, false);
      line += "\t";
      // Multiplied before the division, so part counts survive: a unit of 600 and a value of 150
      // give 900. A negative unit counts as 0.
      if (r.value > 0) line += TimeText(std::max<int32_t>(0, GetClassPenaltyUnit(cls)) * r.value / 100, p);
      return line + Printf("\t \t%.2f km", static_cast<double>(r.distance));
    }
    case 'C': {
      line = "Kierros\t" + TimeText(r.value, p);
      AppendCompetitorTabRow(r.competitor, line, false);
      line += "\t";
      // A lap line carries the lap number as a negative distance: -3 means lap 3.
      const int lap = static_cast<int>(-r.distance);
      // Without a time there is no elapsed time to rank, so the hook is not asked and "(-)" stands
      // for the rank.
      if (r.value < 1) return line + Printf("\t(-)\t%d. kierros", lap);
      const TimeValue elapsed = r.value - GetStartTime(r.competitor);
      return line + TimeText(elapsed, p) + Printf("\t%d.\t%d. kierros", SplitRanks().rankAtLap(cls, elapsed, lap), lap);
    }
    case 'V':
    case 'R': {
      line = "Vaika\t" + TimeText(r.value, p);
      AppendCompetitorTabRow(r.competitor, line, false);
      line += "\t";
      if (r.value < 1) return line + Printf("\t(-)\t%.2f km", static_cast<double>(r.distance));
      TimeValue passing = 0;
      // The elapsed time is built from the passing time the hook gives, not from the request's
      // value, which is only shown. A passing 50000 after the start with two misses and a unit of
      // 600 ranks as 51200.
      const int misses = SplitRanks().timeAtPoint(r.competitor, r.distance, &passing);
      const TimeValue elapsed =
          passing - GetStartTime(r.competitor) + std::max<int32_t>(0, GetClassPenaltyUnit(cls)) * misses;
      // The hook needs somewhere to put the best time; the line does not show it.
      TimeValue best = NoTime;
      const int rank = SplitRanks().rankAtPoint(cls, elapsed, r.distance, &best);
      return line + TimeText(elapsed, p) + Printf("\t%d.\t%.2f km", rank, static_cast<double>(r.distance));
    }
    default: return {};
  }
}

int AddHistoryLine(int competitor, int kind) {
  HistoryRequest r;
  r.competitor = competitor;
  r.kind = kind;
  RequestLine(r);
  return 0;
}

// Returns the competitor whether or not a line was added.
int AddHistorySplitLine(int competitor, char letter, int32_t value, float distance) {
  HistoryRequest r;
  r.competitor = competitor;
  r.letter = letter;
  r.value = value;
  r.distance = distance;
  RequestLine(r);
  return competitor;
}

// Returns 1 for the messages and commands it handles and 0 for the rest. WM_INITDIALOG also
// returns 0, so that the dialog manager leaves the focus where it was just set.
LResult TimingHistoryDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  HistoryWindowData& h = HistoryWindow();
  switch (message) {
    case WM_INITDIALOG:
      h.lineLimit = ProfileGetInt(kJournal, "Lokirivit", 500, IniPath());
      ReadColours();
      // The times cleared before the window opened wait here to be restored, newest first.
      for (const RemovedTime& r : Times().removed) InsertRemovedLine(dialog, r.id, 0);
      // Posted, so the layout waits for the message loop instead of running inside the dialog's
      // creation.
      PostMessage(dialog, WM_COMMAND, CmdHistoryLayout, 0);
      if (Hwnd main = MainWindow()) SetFocus(main);
      return 0;
    case WM_COMMAND:
      switch (LowWord(wParam)) {
        case CmdHistoryLayout: Layout(dialog); return 1;
        case CmdHistoryAdded: {
          // New lines go in at the top, so the last line is the oldest and goes first. A negative
          // limit counts as 0, since an empty list's count would stay above it and the loop would
          // not end.
          const Hwnd list = GetDlgItem(dialog, kHistoryList);
          while (ListBoxGetCount(list) > std::max(h.lineLimit, 0)) ListBoxDeleteString(list, ListBoxGetCount(list) - 1);
          return 1;
        }
        case CmdHistoryClear: ListBoxResetContent(GetDlgItem(dialog, kHistoryList)); return 1;
        case kHistoryList:
          if (HighWord(wParam) == LBN_DBLCLK)
            RestoreRemovedTimeLine(dialog, ListBoxGetCurSel(GetDlgItem(dialog, kHistoryList)));
          return 1;
        case IDCANCEL:
          // Closing is left to the main window's toggle command. The 3 matters only as a nonzero
          // value: ToggleJournalWindow opens on 0 alone, so a repeated close cannot open the
          // window again.
          if (Hwnd main = MainWindow()) PostMessage(main, WM_COMMAND, CmdToggleJournal, 3);
          return 1;
        default: return 0;
      }
    case MsgHistoryLine:
      if (const HistoryRequest* r = PayloadValue<HistoryRequest>(lParam)) InsertLine(dialog, *r);
      return 1;
    case WM_DRAWITEM:
      // A negative itemId means there is no line to draw, as in an empty list.
      if (const auto* item = reinterpret_cast<const DrawItem*>(lParam); item && item->itemId >= 0) DrawLine(*item);
      return 1;
    case WM_SIZE:
      FitControlToDialog(dialog, kHistoryList, 0);
      // The focus goes back to the main window, so the journal does not hold the keyboard after a
      // resize.
      if (Hwnd main = MainWindow()) SetFocus(main);
      return 1;
    case WM_CLOSE:
      if (Hwnd main = MainWindow()) PostMessage(main, WM_COMMAND, CmdToggleJournal, 3);
      return 1;
    default: return 0;
  }
}

LResult ToggleJournalWindow(Hwnd mainWindow, LParam lParam) {
  HistoryWindowData& h = HistoryWindow();
  if (const Hwnd open = h.window.load(); open && IsWindow(open)) {
    // Cleared before the window is destroyed, so that other threads stop posting to it.
    h.window.store(0);
    DestroyWindow(open);
    SetJournalMenuText(mainWindow, "&Avaa");
    return 0;
  }
  // Drops a handle whose window is already gone; otherwise requests would go on being sent to it.
  h.window.store(0);
  if (lParam != 0) return 0;
  const Hwnd window = CreateDialog(mainWindow, *HistoryDialogTemplate(), TimingHistoryDlgProc, 0);
  if (!window) return 0;
  h.window.store(window);
  // The hook is set at an opening and stays after the window closes; RequestLine then finds no
  // handle and drops the lines.
  Services().addHistoryLine = AddHistoryLine;
  SetJournalMenuText(mainWindow, "&Sulje");
  return 0;
}

LResult ChooseJournalFont(Hwnd mainWindow) {
  const Hwnd open = HistoryWindow().window.load();
  if (open) InvalidateWindow(open);
  int height = ProfileGetInt(kJournal, "Korkeus", kDefaultHeight, IniPath());
  std::string face = ProfileGetString(kJournal, "Kirjasinlaji", kDefaultFace, IniPath());
  const Font initial = CreateSwissFont(height, 0, face);
  Font chosen;
  if (!ChooseFontFor(mainWindow, &initial, &height, &face, &chosen)) return -1;
  // Saved before the layout command, because Layout takes the font from the ini file.
  ProfileWriteString(kJournal, "Kirjasinlaji", face, IniPath());
  ProfileWriteString(kJournal, "Korkeus", std::to_string(height), IniPath());
  if (open) {
    // Sent and not posted, so the new font and tab stops are in place before the repaint that
    // follows.
    SendMessage(open, WM_COMMAND, CmdHistoryLayout, 0);
    InvalidateWindow(GetDlgItem(open, kHistoryList));
    UpdateWindow(open);
  }
  return 0;
}

// The index chosen here is the one HistoryColourIndex gives: command 40280 sets colour 4, used by
// the Maali and Muu lines.
LResult ChooseEventColour(Hwnd owner, int command) {
  HistoryWindowData& h = HistoryWindow();
  const Hwnd open = h.window.load();
  int index;
  switch (command) {
    case 40280: index = 4; break;
    case 40285: index = 2; break;
    case 40286: index = 3; break;
    case 40287: index = 1; break;
    case 40288: index = 0; break;
    case 40289:
      if (open)
        PostMessage(open, WM_COMMAND, CmdHistoryClear, 0);
      else
        SetStatusText("Tapahtumaloki ei ole auki", 0);
      return 0;
    default: return 0;
  }
  // With the window closed the colours may not have been read yet, and the chooser should start
  // from the saved one.
  if (!open) ReadColours();
  ColourRequest request;
  request.owner = owner;
  request.colour = h.colours[static_cast<size_t>(index)];
  request.customColours = &CustomColours();
  if (!ChooseColour(request)) return 0;
  h.colours[static_cast<size_t>(index)] = request.colour;
  // Written as 0x and at least six digits, for example Vari_4 as 0x00FF00, which is long enough
  // for ReadColours to accept.
  ProfileWriteString(kJournal, Printf("Vari_%d", index), Printf("0x%06lX", static_cast<unsigned long>(request.colour)),
                     IniPath());
  if (open) InvalidateWindow(GetDlgItem(open, kHistoryList));
  return 0;
}

}  // namespace tikora
