// URHE, URHE in split mode, MAALI and VAIKA: list windows refreshed by a timer, and
// the main window's commands that open and close every follow window.
#include "mainwindow/follow_windows.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

#include "core/event_data.h"
#include "services/class_selection.h"
#include "mainwindow/display_settings.h"
#include "mainwindow/main_window.h"
#include "services/settings.h"
#include "mainwindow/startup.h"
#include "services/status_bar.h"
#include "services/time_list.h"
#include "services/time_assign.h"
#include "mainwindow/time_view.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "results/list_kinds.h"
#include "results/placings.h"
#include "results/split_values.h"

namespace tikora {

using namespace platform;

namespace {

// The section name is matched as bytes, with \xe4 for the letter ä. A hex escape runs on through
// following hex digits, so it works here because the next letter, l, is not one.
constexpr const char* kSplitSection = "V\xe4liaika";
// How many competitors URHE and its split mode list after the followed one, so at most ten rows
// with his own.
constexpr int kCollected = 9;

// The check box and the class combo share the place at x 80, so a template takes one or the other.
DialogTemplate MakeListFollowTemplate(const char* name, const char* caption, bool allBox, bool combos) {
  DialogTemplate t;
  t.name = name;
  t.caption = caption;
  t.cx = 260;
  t.cy = 120;
  t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE;
  t.controls.push_back(Button(kFollowFontButton, "Fontti...", 2, 2, 40, 12));
  t.controls.push_back(DefaultButton(IDOK, "Nyt", 45, 2, 30, 12));
  if (allBox) t.controls.push_back(CheckBox(kFollowAllBox, "Kaikki", 80, 3, 40, 10, BS_AUTOCHECKBOX));
  if (combos) {
    t.controls.push_back(ComboBox(kFollowClassCombo, 80, 2, 50, 12));
    // The second combo depends on this exact name, which BestSplitsTemplate passes.
    if (std::string(name) == "VAIKA") t.controls.push_back(ComboBox(kFollowPointCombo, 135, 2, 60, 12));
  }
  // LBS_SORT orders the rows by their text. The row formats therefore begin with the untrimmed
  // time, and the last rows are the ones KeepRows can cut.
  t.controls.push_back(ListBox(kFollowList, 2, 16, 256, 102, LBS_SORT | WS_VSCROLL | WS_BORDER));
  return t;
}

// A whole-seconds timer; an interval of 0 (or less) in the settings still gives one
// second, not a timer that fires without pause.
void StartSecondsTimer(Hwnd window, uint32_t id, int seconds) {
  // The timer counts milliseconds: a setting of 2 gives 2000. The LL makes the product 64 bits
  // wide, so a large setting does not overflow it.
  SetTimer(window, id, 1000LL * std::max(seconds, 1));
}

// The row limits are asked for at each refresh, while the timer intervals are asked for once, when
// a window opens.
int Setting(const char* section, const char* key, int def) { return ProfileGetInt(section, key, def, IniPath()); }

// Finds a slot only between OpenSlot and the window's WM_DESTROY, as the handle is stored in
// between.
FollowWindowSlot* SlotOf(Hwnd dialog) {
  FollowWindowsData& f = FollowWindows();
  for (FollowWindowSlot* s : {&f.competitor, &f.split, &f.finish, &f.bestSplits})
    if (s->window == dialog) return s;
  return nullptr;
}

// Has to run in WM_INITDIALOG: FollowInSlot looks at the stored handle as soon as CreateDialog
// returns. The placement and font are left from an earlier opening, if there was one.
void OpenSlot(Hwnd dialog, FollowWindowSlot& slot) {
  slot.window = dialog;
  if (slot.placement) MoveWindow(dialog, *slot.placement);
  if (slot.font) SetWindowFont(GetDlgItem(dialog, kFollowList), *slot.font);
}

// A cancelled choice changes nothing. A chosen font goes both to the list now and to the slot for
// the next opening.
void ChooseListFont(Hwnd dialog) {
  FollowWindowSlot* slot = SlotOf(dialog);
  const Hwnd list = GetDlgItem(dialog, kFollowList);
  const Font initial = GetWindowFont(list);
  int height = initial.height;
  std::string face = initial.face;
  Font chosen;
  if (!ChooseFontFor(dialog, &initial, &height, &face, &chosen)) return;
  SetWindowFont(list, chosen);
  if (slot) slot->font = chosen;
}

// What the list windows do alike; true when the message was theirs.
bool CommonMessage(Hwnd dialog, uint32_t message, WParam wParam, uint32_t timer, int closeCommand) {
  switch (message) {
    case WM_TIMER:
      // Another timer's message is left to the window's own procedure.
      if (wParam != timer) return false;
      // The timer takes the same path as the "Nyt" button, so a refresh has one entry in each
      // procedure.
      PostMessage(dialog, WM_COMMAND, IDOK, 0);
      return true;
    case WM_SIZE: FitControlToDialog(dialog, kFollowList, kFollowFontButton); return true;
    case WM_CLOSE:
      // The window does not destroy itself but asks the main window with lParam -1. The Show
      // functions read a negative value as close, and ToggleSlot does not reopen for a value other
      // than 0.
      if (Hwnd main = MainWindow()) PostMessage(main, WM_COMMAND, static_cast<WParam>(closeCommand), -1);
      return true;
    case WM_DESTROY:
      if (FollowWindowSlot* slot = SlotOf(dialog)) {
        // The rectangle must be read while the window still exists, and the handle cleared after
        // that, so that the next command makes a new window.
        slot->placement = GetWindowRect(dialog);
        slot->window = 0;
      }
      KillTimer(dialog, timer);
      return true;
    case WM_COMMAND:
      if (LowWord(wParam) == kFollowFontButton) {
        ChooseListFont(dialog);
        return true;
      }
      // Escape arrives as IDCANCEL and closes the same way as WM_CLOSE.
      if (LowWord(wParam) == IDCANCEL) {
        if (Hwnd main = MainWindow()) PostMessage(main, WM_COMMAND, static_cast<WParam>(closeCommand), -1);
        return true;
      }
      return false;
    default: return false;
  }
}

void AddRow(Hwnd dialog, const std::string& text) { ListBoxAddString(GetDlgItem(dialog, kFollowList), text); }

// Rows go from the end, which in the sorted list means the largest times. A limit of 0 or less
// empties the list.
void KeepRows(Hwnd dialog, int kept) {
  const Hwnd list = GetDlgItem(dialog, kFollowList);
  while (ListBoxGetCount(list) > std::max(kept, 0)) ListBoxDeleteString(list, ListBoxGetCount(list) - 1);
}

TimeValue ClockSeconds() { return GetClockTime(kPrecisionSeconds); }

// Without a valid selected competitor this falls back on the class that MAALI or VAIKA last
// showed.
int ClassOfSelection() {
  const int competitor = CurrentSelection().competitor;
  if (competitor >= 0 && competitor < Event().CompetitorCount()) return CompetitorAt(competitor).classIndex;
  return ClassSelection().lastClass;
}

// Classes are numbered from 1, so 0 is not a class here.
bool ValidClass(int cls) { return cls >= 1 && cls <= Event().ClassCount(); }

// ---- URHE ----

void RefreshCompetitorFollow(Hwnd dialog) {
  // The list is rebuilt from nothing at each refresh, so the early returns below leave it empty.
  ListBoxResetContent(GetDlgItem(dialog, kFollowList));
  const int followed = FollowWindows().followed;
  // The index is -1 until a competitor is given, and it is tested against the current count again
  // at each refresh.
  if (followed < 0 || followed >= Event().CompetitorCount()) return;
  const Competitor& me = CompetitorAt(followed);
  const int cls = me.classIndex;
  const TimeValue clock = ClockSeconds();
  std::string row;
  // With "Kaikki" checked the whole class is listed, finished or not. The followed competitor then
  // matters only for his class.
  if (IsDlgButtonChecked(dialog, kFollowAllBox) == BST_CHECKED) {
    int bestIndex;
    const TimeValue best = FindBestResultInClass(cls, &bestIndex, 0);
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      const Competitor& c = CompetitorAt(i);
      if (c.classIndex != cls || (c.flags & kFlagOutOfResults)) continue;
      const bool done = c.totalTime >= 1;
      // A finished row stands still, while an unfinished one grows with the clock and gets rank 0,
      // which prints as dashes.
      const TimeValue time = done ? c.totalTime : std::max<TimeValue>(0, clock - GetStartTime(i) + c.penalty);
      FormatCompetitorFollowLine(i, row, time, done ? c.rank : 0, best, 0);
      AddRow(dialog, row);
    }
    return;
  }
  // Once he has a result there is no running time to compare, and the list stays empty unless
  // "Kaikki" is checked.
  if (me.totalTime >= 1) return;
  const TimeValue running = std::max<TimeValue>(0, clock - GetStartTime(followed) + me.penalty);
  std::array<int16_t, kCollected> next{};
  TimeValue best = NoTime;
  const int n = CollectClassResultsAfter(next, running, cls, kCollected, &best);
  // The collected results are strictly above the running time, so a real gap is at least 1 and
  // cannot be taken for the 0 of an ordinary row. Running 600 against a next result of 615 gives
  // 15. With nobody left above, -100 serves just by its sign and prints "Viim.".
  const TimeValue gap = n > 0 ? CompetitorAt(next[0]).totalTime - running : -100;
  FormatFollowLine(followed, row, running, gap, 0, best, 0);
  AddRow(dialog, row);
  // Gap 0 makes these ordinary rows, with the difference to the class's best and the rank. Their
  // times are larger than his.
  for (int k = 0; k < n; ++k) {
    const Competitor& c = CompetitorAt(next[static_cast<size_t>(k)]);
    FormatFollowLine(next[static_cast<size_t>(k)], row, c.totalTime, 0, c.rank, best, 0);
    AddRow(dialog, row);
  }
}

// ---- split mode ----

void FollowSplit(Hwnd dialog, int competitor) {
  FollowWindowsData& f = FollowWindows();
  f.splitFollowed = competitor;
  // Cleared first, so that a competitor without a usable point leaves 0 and RefreshSplitFollow
  // shows nothing.
  f.splitDistance = 0;
  const Competitor& c = CompetitorAt(competitor);
  std::array<float, 64> points{};
  const int n = GetClassPointDistances(c.classIndex, points, 'V');
  // Takes the first of the class's points, in the order they are given, for which the competitor
  // has a 'V' value, and names it in the title.
  for (int k = 0; k < n; ++k) {
    uint32_t value = 0;
    if (GetCompetitorPointValue(c, points[static_cast<size_t>(k)], 'V', &value) == 0) continue;
    f.splitDistance = points[static_cast<size_t>(k)];
    std::string km;
    FormatDistanceKm(&km, f.splitDistance, 12);
    SetWindowText(dialog, "V\xe4liaikaseuranta " + km);
    return;
  }
}

void RefreshSplitFollow(Hwnd dialog) {
  ListBoxResetContent(GetDlgItem(dialog, kFollowList));
  const FollowWindowsData& f = FollowWindows();
  const int followed = f.splitFollowed;
  // A distance of 0 means that FollowSplit found no point.
  if (followed < 0 || followed >= Event().CompetitorCount() || f.splitDistance <= 0) return;
  const Competitor& me = CompetitorAt(followed);
  uint32_t there = 0;
  // The list stays empty once he has a result or no longer has a value at the point.
  if (me.totalTime >= 1 || GetCompetitorPointValue(me, f.splitDistance, 'V', &there) == 0) return;
  const int cls = me.classIndex;
  // A negative penalty unit counts as none, so misses cannot shorten a time.
  const int32_t unit = std::max<int32_t>(0, GetClassPenaltyUnit(cls));
  TimeValue ignored = 0;
  // Just the number of misses is wanted here; his own time at the point is replaced by the running
  // clock.
  const int misses = GetTimeAtPoint(followed, f.splitDistance, &ignored);
  const TimeValue running = std::max<TimeValue>(0, ClockSeconds() - GetStartTime(followed) + unit * misses);
  std::array<int16_t, kCollected> next{};
  std::array<TimeValue, kCollected> times{};
  // The same unit goes to the others' times, so both sides of the comparison carry their penalties
  // alike.
  const int n = CollectSplitTimesAfter(next, times, running, cls, kCollected, f.splitDistance, unit);
  std::string row;
  // As in URHE, the value for nobody above matters only by its sign: -10 prints "Viim.".
  FormatSplitFollowLine(followed, row, running, n > 0 ? times[0] - running : -10, f.splitDistance);
  AddRow(dialog, row);
  for (int k = 0; k < n; ++k) {
    const int i = next[static_cast<size_t>(k)];
    if (i < 0 || i >= Event().CompetitorCount()) break;
    FormatSplitFollowLine(i, row, times[static_cast<size_t>(k)], 0, f.splitDistance);
    AddRow(dialog, row);
  }
}

// ---- MAALI ----

void RefreshFinishFollow(Hwnd dialog) {
  ListBoxResetContent(GetDlgItem(dialog, kFollowList));
  const int cls = GetComboSelection(GetDlgItem(dialog, kFollowClassCombo));
  if (!ValidClass(cls)) return;
  // Remembered so that a MAALI or VAIKA window opened later can start from this class.
  ClassSelection().lastClass = cls;
  const int kept = Setting("Maali", "Parhaat", 15);
  int bestIndex;
  const TimeValue best = FindBestResultInClass(cls, &bestIndex, 0);
  // NoTime sets no limit to begin with; the limit comes down as the list fills.
  TimeValue limit = NoTime;
  const Hwnd list = GetDlgItem(dialog, kFollowList);
  std::string row;
  // The search goes on after the competitor just added. The add returns the row's place in the
  // sorted list, counted from 0: with 15 rows kept, place 15 is the sixteenth row, and its result
  // becomes the new limit.
  for (int i = FindNextResultUpTo(limit, cls, 0); i >= 0; i = FindNextResultUpTo(limit, cls, i + 1)) {
    const Competitor& c = CompetitorAt(i);
    FormatFollowLine(i, row, c.totalTime, 0, c.rank, best, 0);
    // Once the kept rows are full, later competitors with larger results need no row.
    if (ListBoxAddString(list, row) >= kept) limit = c.totalTime;
  }
  // Rows pushed past the limit by better ones added later are still in the list and are removed
  // here.
  KeepRows(dialog, kept);
}

// ---- VAIKA ----

void FillPointCombo(Hwnd dialog, int cls) {
  // Emptied before the class is tested, so points of the former class cannot stay behind; with no
  // item chosen RefreshBestSplits lists nothing.
  const Hwnd combo = GetDlgItem(dialog, kFollowPointCombo);
  ComboResetContent(combo);
  if (!ValidClass(cls)) return;
  std::array<float, 64> points{};
  const int n = GetClassPointDistances(cls, points, 'V');
  for (int k = 0; k < n; ++k) {
    std::string km;
    FormatDistanceKm(&km, points[static_cast<size_t>(k)], 12);
    const int item = ComboAddString(combo, km);
    // Item data is a whole number, so the distance is kept in thousandths: 2.5 is stored as 2500
    // and RefreshBestSplits divides it back. Changing one side means changing the other.
    ComboSetItemData(combo, item, std::lround(points[static_cast<size_t>(k)] * 1000.0));
  }
  if (n > 0) ComboSetCurSel(combo, 0);
}

void RefreshBestSplits(Hwnd dialog) {
  ListBoxResetContent(GetDlgItem(dialog, kFollowList));
  const int cls = GetComboSelection(GetDlgItem(dialog, kFollowClassCombo));
  const Hwnd points = GetDlgItem(dialog, kFollowPointCombo);
  const int item = ComboGetCurSel(points);
  // Nothing is listed without both a class and a chosen point.
  if (!ValidClass(cls) || item < 0) return;
  ClassSelection().lastClass = cls;
  const float distance = static_cast<float>(ComboGetItemData(points, item)) / 1000.0f;
  const int32_t unit = std::max<int32_t>(0, GetClassPenaltyUnit(cls));
  std::string row;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    if (CompetitorAt(i).classIndex != cls) continue;
    TimeValue passing = 0;
    const int misses = GetTimeAtPoint(i, distance, &passing);
    // Time of day less start, plus penalties: passing 5000, start 4000 and one miss of 30 give
    // 1030.
    const TimeValue time = passing - GetStartTime(i) + unit * misses;
    // No passing, or a sum of 0 or less, gives no row; this is tested before the rank is looked
    // up.
    if (passing < 1 || time <= 0) continue;
    TimeValue best = NoTime;
    const int rank = RankAtPoint(cls, time, distance, &best);
    FormatFollowLine(i, row, time, 0, rank, best, distance);
    AddRow(dialog, row);
  }
  // Rows are added for the whole class and cut afterwards, which works because the list sorts them
  // as they come in.
  KeepRows(dialog, Setting(kSplitSection, "Parhaat", 10));
}

// DestroyWindow sends WM_DESTROY before it returns, and the handler finds the slot by its handle
// to save the placement. Clearing the handle first would lose the placement.
LResult CloseSlot(FollowWindowSlot& slot) {
  if (slot.window && IsWindow(slot.window)) DestroyWindow(slot.window);
  slot.window = 0;
  return 0;
}

// Opens a modeless window of the slot, or closes the open one.
LResult ToggleSlot(Hwnd mainWindow, FollowWindowSlot& slot, const DialogTemplate& t, DialogProc proc, LParam lParam) {
  // Must be read before CloseSlot, which clears the handle.
  const bool wasOpen = slot.window && IsWindow(slot.window);
  CloseSlot(slot);
  // Opens only for lParam 0 and when no window was open. The -1 sent by a closing window can
  // therefore close it but not open it again.
  if (!wasOpen && lParam == 0) CreateDialog(mainWindow, t, std::move(proc), 0);
  return 0;
}

// The URHE window of the slot (made when needed) follows the competitor.
LResult FollowInSlot(Hwnd mainWindow, FollowWindowSlot& slot, DialogProc proc, int command, LParam competitor);

}  // namespace

// Built on the first call and kept for the rest of the run, so the returned pointer stays valid.
const DialogTemplate* CompetitorFollowTemplate() {
  static const DialogTemplate t = MakeListFollowTemplate("URHE", "Kilpailijaseuranta", true, false);
  return &t;
}

const DialogTemplate* FinishFollowTemplate() {
  static const DialogTemplate t = MakeListFollowTemplate("MAALI", "Maalin seuranta", false, true);
  return &t;
}

const DialogTemplate* BestSplitsTemplate() {
  static const DialogTemplate t = MakeListFollowTemplate("VAIKA", "Parhaat v\xe4liajat", false, true);
  return &t;
}

namespace {

// Both URHE modes come here with their own slot, procedure and command, but share one template.
LResult FollowInSlot(Hwnd mainWindow, FollowWindowSlot& slot, DialogProc proc, int command, LParam competitor) {
  // The new dialog stores its handle in the slot during WM_INITDIALOG, which is why the next line
  // tests the slot again; it stays 0 if no window was made.
  if (!slot.window || !IsWindow(slot.window)) CreateDialog(mainWindow, *CompetitorFollowTemplate(), std::move(proc), 0);
  // Sent, not posted, so the competitor is set before this returns, after WM_INITDIALOG has put
  // the index to -1.
  if (slot.window) SendMessage(slot.window, WM_COMMAND, static_cast<WParam>(command), competitor);
  return 0;
}

}  // namespace

LResult CompetitorFollowProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  // Common messages come first. WM_INITDIALOG is not among them, so it still reaches the code
  // below.
  if (CommonMessage(dialog, message, wParam, kCompetitorFollowTimer, CmdCompetitorFollow)) return 1;
  if (message == WM_INITDIALOG) {
    OpenSlot(dialog, FollowWindows().competitor);
    SetWindowText(dialog, "Seuranta");
    FollowWindows().followed = -1;
    StartSecondsTimer(dialog, kCompetitorFollowTimer, Setting("Maali", "Seuranta", 2));
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
    return 0;
  }
  if (message != WM_COMMAND) return 0;
  switch (LowWord(wParam)) {
    case CmdCompetitorFollow:
      if (lParam >= 0 && lParam < Event().CompetitorCount()) {
        FollowWindows().followed = static_cast<int>(lParam);
        // Placings are computed when a competitor is chosen, before the first rows show ranks.
        // Timer refreshes print the ranks as they then stand.
        ComputeClassPlacings(static_cast<int>(lParam));
        RefreshCompetitorFollow(dialog);
      }
      return 1;
    case IDOK:
    case kFollowAllBox: RefreshCompetitorFollow(dialog); return 1;
    default: return 0;
  }
}

LResult SplitFollowProc(Hwnd dialog, uint32_t message, WParam wParam, LParam lParam) {
  if (CommonMessage(dialog, message, wParam, kSplitFollowTimer, CmdSplitForecast)) return 1;
  if (message == WM_INITDIALOG) {
    OpenSlot(dialog, FollowWindows().split);
    SetWindowText(dialog, "V\xe4liaikaseuranta");
    // The shared template brings the "Kaikki" box, which the split mode has no use for.
    ShowDlgItem(dialog, kFollowAllBox, false);
    FollowWindows().splitFollowed = -1;
    // No refresh is posted here, as there is nobody to follow until CmdSplitForecast arrives.
    StartSecondsTimer(dialog, kSplitFollowTimer, Setting(kSplitSection, "Seuranta", 1));
    return 0;
  }
  if (message != WM_COMMAND) return 0;
  switch (LowWord(wParam)) {
    case CmdSplitForecast:
      if (lParam >= 0 && lParam < Event().CompetitorCount()) {
        // The point is chosen once per command, and the timer's refreshes keep to it.
        FollowSplit(dialog, static_cast<int>(lParam));
        RefreshSplitFollow(dialog);
      }
      return 1;
    case IDOK: RefreshSplitFollow(dialog); return 1;
    default: return 0;
  }
}

LResult FinishFollowProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  if (CommonMessage(dialog, message, wParam, kFinishFollowTimer, CmdFinishFollow)) return 1;
  if (message == WM_INITDIALOG) {
    OpenSlot(dialog, FollowWindows().finish);
    // The combo must be filled before the posted IDOK arrives, since the refresh reads the class
    // from it.
    FillClassCombo(GetDlgItem(dialog, kFollowClassCombo), ClassOfSelection(), kNoHeader);
    StartSecondsTimer(dialog, kFinishFollowTimer, Setting("Maali", "P\xe4ivitys", 1));
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
    return 0;
  }
  if (message != WM_COMMAND) return 0;
  switch (LowWord(wParam)) {
    case kFollowClassCombo:
      // A combo also reports opening, closing and focus; just a completed choice refreshes the
      // list.
      if (HighWord(wParam) != CBN_SELENDOK) return 0;
      [[fallthrough]];
    case IDOK: RefreshFinishFollow(dialog); return 1;
    default: return 0;
  }
}

LResult BestSplitsDlgProc(Hwnd dialog, uint32_t message, WParam wParam, LParam) {
  if (CommonMessage(dialog, message, wParam, kBestSplitsTimer, CmdBestSplits)) return 1;
  const Hwnd classes = GetDlgItem(dialog, kFollowClassCombo);
  if (message == WM_INITDIALOG) {
    OpenSlot(dialog, FollowWindows().bestSplits);
    FillClassCombo(classes, ClassOfSelection(), kNoHeader | kNoAuxiliary | kOnlyWithSplits);
    // Needs the class selected in the line above, and must itself come before the first refresh,
    // which reads the point.
    FillPointCombo(dialog, GetComboSelection(classes));
    StartSecondsTimer(dialog, kBestSplitsTimer, Setting(kSplitSection, "Seuranta", 10));
    PostMessage(dialog, WM_COMMAND, IDOK, 0);
    return 0;
  }
  if (message != WM_COMMAND) return 0;
  switch (LowWord(wParam)) {
    case kFollowClassCombo:
      if (HighWord(wParam) != CBN_SELENDOK) return 0;
      // The points belong to the class, so they are replaced before the refresh; the first one
      // becomes the choice.
      FillPointCombo(dialog, GetComboSelection(classes));
      RefreshBestSplits(dialog);
      return 1;
    case kFollowPointCombo:
      if (HighWord(wParam) != CBN_SELENDOK) return 0;
      [[fallthrough]];
    case IDOK: RefreshBestSplits(dialog); return 1;
    default: return 0;
  }
}

// A negative competitor closes the window. One past the end still opens it, but the procedure
// ignores the index and the list stays empty.
LResult ShowCompetitorFollow(Hwnd mainWindow, LParam competitor) {
  if (competitor < 0) return CloseSlot(FollowWindows().competitor);
  return FollowInSlot(mainWindow, FollowWindows().competitor, CompetitorFollowProc, CmdCompetitorFollow, competitor);
}

LResult ShowSplitForecast(Hwnd mainWindow, LParam competitor) {
  // Closing comes before the other tests, so it works whatever is selected.
  if (competitor < 0) return CloseSlot(FollowWindows().split);
  if (competitor >= Event().CompetitorCount()) return 0;
  const CurrentSelectionData& s = CurrentSelection();
  bool hasSplit = false;
  // The count is held to the array's size, as it sets the end of the search below.
  const int count = std::min(s.splitCount, static_cast<int>(s.splitDistances.size()));
  // The flag is assigned anew at each 'V' point, so the walk has to end at the first match or a
  // later point could clear it; returning !hasSplit asks for that.
  WalkPointList(CompetitorAt(static_cast<int>(competitor)).pointList, [&](const PointNode& n) {
    if (n.kind == 'V')
      hasSplit = std::find(s.splitDistances.begin(), s.splitDistances.begin() + count, n.key) != s.splitDistances.begin() + count;
    return !hasSplit;
  });
  if (!hasSplit) {
    // Nothing to forecast from: said, so the key or the menu is not taken as ignored.
    SetStatusText("Ennusta v\xe4liaikaa: kilpailijalla ei ole v\xe4liaikaa", 0);
    return 0;
  }
  return FollowInSlot(mainWindow, FollowWindows().split, SplitFollowProc, CmdSplitForecast, competitor);
}

// MAALI needs no competitor, so the command is a plain toggle: lParam 0 opens or closes, another
// value just closes.
LResult ToggleFinishFollowWindow(Hwnd mainWindow, LParam lParam) {
  return ToggleSlot(mainWindow, FollowWindows().finish, *FinishFollowTemplate(), FinishFollowProc, lParam);
}

LResult ToggleBestSplitsWindow(Hwnd mainWindow, LParam lParam) {
  return ToggleSlot(mainWindow, FollowWindows().bestSplits, *BestSplitsTemplate(), BestSplitsDlgProc, lParam);
}

LResult FollowClassOfRow(Hwnd mainWindow) {
  const TimeEntry* row = GetTimeEntryAt(SelectedTimeRow());
  // A row can hold a time with no competitor, or an index past the current count. The message
  // tells a time in use without a competitor from no time at all.
  if (!row || row->competitor < 0 || row->competitor >= Event().CompetitorCount()) {
    SetStatusText(row && row->InUse() ? "Aloita sarjan seuranta: valitulla ajalla ei ole kilpailijaa"
                                      : "Aloita sarjan seuranta: ei valittua aikaa",
                  0);
    return 0;
  }
  // The class goes in lParam and the command is posted, so the class window opens after this
  // handler has returned.
  PostMessage(mainWindow, WM_COMMAND, CmdClassFollow, CompetitorAt(row->competitor).classIndex);
  return 0;
}

}  // namespace tikora
