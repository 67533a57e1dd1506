// The follow windows that refresh themselves on timers: URHE (one competitor against
// his class, or the whole class), URHE in split mode (one competitor against the times
// at his next split point), MAALI (the best finishers of a class), VAIKA (the best
// times at a split point) and MAALITEX (one self-painted window per class). Also the
// class searches and row texts they share.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "core/time_value.h"
#include "platform/window/messages.h"
#include "results/class_best.h"
#include "services/window_placement.h"
#include "platform/window/paint.h"

namespace tikora {

inline constexpr int CmdFinishFollow = 40009;
inline constexpr int CmdBestSplits = 40031;
inline constexpr int CmdFollowClassOfRow = 1294;
inline constexpr int CmdClassFollowTitle = 201;  // to a MAALITEX window, lParam the class
// Control ids of the follow windows.
inline constexpr int kFollowList = 1091;
inline constexpr int kFollowFontButton = 1131;
inline constexpr int kFollowAllBox = 1288;  // "Kaikki"
inline constexpr int kFollowClassCombo = 201;
inline constexpr int kFollowPointCombo = 202;
// Timers.
inline constexpr uint32_t kCompetitorFollowTimer = 13354;
inline constexpr uint32_t kSplitFollowTimer = 33354;
inline constexpr uint32_t kFinishFollowTimer = 12354;
inline constexpr uint32_t kBestSplitsTimer = 212313;
inline constexpr uint32_t kClassFollowTimerBase = 454545;

// Indexes of a class's follow colours.
enum : int { kFollowBack = 0, kFollowText = 1, kFollowForecast = 2, kFollowNewest = 3 };

// Per class, for MAALITEX; entry 0 holds the default row height.
struct ClassFollowState {
  int32_t rowHeight = 0;
  int32_t clientHeight = 0;
  int32_t firstRow = 0;
  int32_t rowsPerPage = 0;
  int32_t newest = -1;
};

// A modeless follow window: its handle, and what it keeps for its next opening.
struct FollowWindowSlot {
  platform::Hwnd window = 0;
  std::optional<platform::Rect> placement;
  std::optional<platform::Font> font;
};

struct FollowWindowsData {
  FollowWindowSlot competitor, split, finish, bestSplits;
  int followed = -1;            // URHE
  int splitFollowed = -1;       // split mode
  float splitDistance = 0;
  std::vector<ClassFollowState> classStates;
  std::vector<platform::Font> classFonts;  // per class; face empty = none yet
  std::optional<platform::Rect> classPlacement;  // used once by the next MAALITEX
  bool hasFollowFont = false;   // the competition header's
  platform::Font followFont;
  std::string followFace = "System";

  void Reset() { *this = FollowWindowsData(); }
};
FollowWindowsData& FollowWindows();
void AllocClassFollowStates(int maxClasses);

// Searches over one class: an auxiliary class counts its members; competitors out of
// the results never count.
// The smallest value not below `limit` (results, else running times with penalties);
// values equal to the limit are passed over `skip` times first. -1 with 0 outputs
// when none.
int FindNextByResult(TimeValue limit, int cls, int skip, TimeValue clock, TimeValue* value, int* rank);
// Competitors of exactly the class with a result above `time`, ascending, at most
// `capacity`; the best result of all in `best`. The count.
int CollectClassResultsAfter(std::span<int16_t> indexes, TimeValue time, int cls, int capacity, TimeValue* best);
// The same over the times at a split distance (with penalty time for misses).
int CollectSplitTimesAfter(std::span<int16_t> indexes, std::span<TimeValue> times, TimeValue time, int cls,
                           int capacity, float distance, int32_t penaltyUnit);

// Row texts; each returns the text's length.
int FormatFollowLine(int competitor, std::string& text, TimeValue time, TimeValue gap, int rank,
                     TimeValue reference, float distance);
// Mode 7 a finished competitor, 15 one still running.
int FormatClassFollowLine(int mode, int competitor, std::string& text, TimeValue time, TimeValue gap, int rank,
                          int shooting);
int FormatCompetitorFollowLine(int competitor, std::string& text, TimeValue time, int rank, TimeValue reference,
                               float distance);
int FormatSplitFollowLine(int competitor, std::string& text, TimeValue time, TimeValue gap, float distance);


// The main window's commands.
platform::LResult ShowCompetitorFollow(platform::Hwnd mainWindow, platform::LParam competitor);
platform::LResult ShowSplitForecast(platform::Hwnd mainWindow, platform::LParam competitor);
platform::LResult ToggleFinishFollowWindow(platform::Hwnd mainWindow, platform::LParam lParam);
platform::LResult ToggleBestSplitsWindow(platform::Hwnd mainWindow, platform::LParam lParam);
platform::LResult ToggleClassFollowWindow(platform::Hwnd mainWindow, platform::WParam wParam, platform::LParam cls);
platform::LResult FollowClassOfRow(platform::Hwnd mainWindow);

platform::LResult CompetitorFollowProc(platform::Hwnd, uint32_t, platform::WParam, platform::LParam);
platform::LResult SplitFollowProc(platform::Hwnd, uint32_t, platform::WParam, platform::LParam);
platform::LResult FinishFollowProc(platform::Hwnd, uint32_t, platform::WParam, platform::LParam);
platform::LResult BestSplitsDlgProc(platform::Hwnd, uint32_t, platform::WParam, platform::LParam);
platform::LResult ClassFollowDlgProc(platform::Hwnd, uint32_t, platform::WParam, platform::LParam);

// MAALITEX painting, scrolling and its refresh-rate menu (returns the interval).
void PaintClassFollow(platform::Hwnd window, int cls);
void SetClassFollowScroll(platform::Hwnd window, int cls);
int UpdateFollowRateMenu(platform::Hwnd window, int interval);

}  // namespace tikora
