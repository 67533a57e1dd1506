// The timing history LAST5 ("Ajanoton historiaa"): a modeless journal of starts,
// finishes, adjustments, splits, laps and penalties, newest first, coloured by kind and
// limited to [Journal] "Lokirivit" lines. Lines may be asked for from any thread; they
// reach the window as posted messages and are built and inserted on the GUI thread.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/window/messages.h"
#include "core/time_value.h"
#include "platform/window/paint.h"

namespace tikora {

inline constexpr int CmdToggleJournal = 40279;
inline constexpr int CmdJournalFont = 40277;
inline constexpr int CmdHistoryAdded = 6528;
inline constexpr int CmdHistoryLayout = 371;
inline constexpr int CmdHistoryClear = 372;
inline constexpr int kHistoryList = 1295;
// A line asked for: its payload is a HistoryRequest.
inline constexpr uint32_t MsgHistoryLine = platform::WM_APP + 0x52;

// Kinds of AddHistoryLine besides start and finish (core/service_hooks.h).
inline constexpr int kHistoryAdjustment = 519;
inline constexpr int kHistoryName = 525;
inline constexpr int kHistoryClub = 526;

struct HistoryRequest {
  int competitor = -1;
  int kind = 0;        // 517.. for AddHistoryLine; 0 for a split line
  char letter = 0;     // 'B', 'C', 'V', 'R' for a split line
  int32_t value = 0;
  float distance = 0;
};

struct HistoryWindowData {
  std::atomic<platform::Hwnd> window{0};
  int lineLimit = 500;
  std::array<platform::Colour, 5> colours{};
  platform::Font font;
  std::vector<int> tabStops;

  void Reset();
};
HistoryWindowData& HistoryWindow();

// What a split or lap line shows of the class, from the results once they are installed
// (before: no rank, no passing): the rank of an elapsed time at a lap or a split point,
// and a competitor's passing time and misses at a point.
struct SplitRankHooks {
  std::function<int(int cls, TimeValue elapsed, int lap)> rankAtLap = [](int, TimeValue, int) { return 0; };
  std::function<int(int competitor, float distance, TimeValue* passing)> timeAtPoint =
      [](int, float, TimeValue* passing) {
        *passing = 0;
        return 0;
      };
  std::function<int(int cls, TimeValue elapsed, float distance, TimeValue* best)> rankAtPoint =
      [](int, TimeValue, float, TimeValue* best) {
        *best = 0;
        return 0;
      };
};
SplitRankHooks& SplitRanks();

// 40279: opens the window (only with lParam 0) or closes it; the menu item follows.
platform::LResult ToggleJournalWindow(platform::Hwnd mainWindow, platform::LParam lParam);
// 40277: the journal font; -1 when none was chosen.
platform::LResult ChooseJournalFont(platform::Hwnd mainWindow);
// 40280, 40285-40288 change a line colour; 40289 empties the window.
platform::LResult ChooseEventColour(platform::Hwnd owner, int command);

// Kinds 517 start, 518 finish, 519 adjustment, 525 name, 526 club. 0.
int AddHistoryLine(int competitor, int kind);
// 'B' penalty (value misses x 100), 'C' lap, 'V' split, 'R' punch (value the clock
// time there); distance in km. The competitor.
int AddHistorySplitLine(int competitor, char letter, int32_t value, float distance);

// A time cleared from the time list (its id among the removed times): its line goes to
// the open window, and the status bar says where it can be restored. A double click on
// such a line puts the time back into the time list.
void NoteRemovedTime(uint32_t id);
std::string BuildRemovedTimeLine(uint32_t id);
// The line's removed time back into the time list; false when the line holds none.
bool RestoreRemovedTimeLine(platform::Hwnd dialog, int line);

// The text of a line; empty for a kind that adds none.
std::string BuildHistoryLine(const HistoryRequest& request);
// "\t%d  " bib, class code, tab, name, and with `withClub` a tab and the club.
int AppendCompetitorTabRow(int competitor, std::string& text, bool withClub);
// The background colour index (0..4) of a line by its first letter.
int HistoryColourIndex(const std::string& line);

platform::LResult TimingHistoryDlgProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                       platform::LParam lParam);

}  // namespace tikora
