// The overall results of a sprint: every heat, semi-final and final result linked to the
// competitor's row of the qualification class, the rows in overall order, the placings
// written back, and the overall list on paper and as an HTML page.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/messages.h"

namespace tikora {

// Stages of a row: 0 qualification, 1 heat, 2 semi-final, 3 final B, 4 final A. Slot k
// is the stage's time, k + 5 its placing (999: not run), k + 10 the competitor index
// (-1: none); 15 carried along, 16 the FIS number, 17 the licence number.
using SprintOverallRow = std::array<int32_t, 18>;
inline constexpr int kSprintStages = 5;
inline constexpr int kMaxSprintRows = 42;
inline constexpr int kNotRun = 999;
// [0] rows made, [1] heat, [2] semi-final, [3] final B, [4] final A results linked.
using StageCounts = std::array<uint16_t, 5>;

// [Sprint] Jatkoon (default 30, at most 42).
int SprintGoingOn();
// [FIS] HEATS for a FIS sprint, else [Sprint] Tunnukset; "QSFX" by default.
std::string SprintStageLetters(bool fis);

// The heat class of the qualification class's id for a stage (heats, semi-finals,
// finals) and heat character; 0 when there is none.
int FindStageClass(int qualification, std::string_view letters, int stage, char heat);

// Final A or B: the class of that letter, else the final numbered 1 or 2.
int FindFinalClass(int qualification, std::string_view letters, char letter);

int CompareSprintRank(const SprintOverallRow& a, const SprintOverallRow& b);
// Links a heat copy to the row of the same FIS number (else licence number); the row, or
// -1 when none matches (logged).
int LinkStageResult(std::vector<SprintOverallRow>& rows, int copy, int stage);
// The rows of the first `maximum` qualified, linked and in overall order.
int RankSprintOverall(int cls, std::string_view letters, int maximum, std::vector<SprintOverallRow>* rows,
                      StageCounts* counts);
// The overall order written into the qualification class as fixed placings and points
// (5 qualified only, 4 heat, 3 semi-final, 2 final B, 1 final A); finalists take their
// final's time. The number of rows.
int ApplySprintOverallRanks(int cls, std::string_view letters, int maximum);

// Classes ended by a value below 1. The row count of the last class.
int PrintSprintOverall(std::span<const uint16_t> classes, bool fis);
int WriteSprintOverallHtml(platform::Hwnd owner, std::span<const uint16_t> classes, bool fis);
// Writes the HTML list to `path` without asking; the row count of the last class.
int WriteSprintOverallHtmlTo(platform::Hwnd owner, const std::string& path, std::span<const uint16_t> classes, bool fis);

inline constexpr int kCmdSprintOverallPaperBoxes = 40315;
inline constexpr int kCmdSprintOverallPaperOrder = 40316;
inline constexpr int kCmdSprintOverallHtmlBoxes = 40317;
inline constexpr int kCmdSprintOverallHtmlOrder = 40318;
// The menu commands 40315-40318: the classes chosen, then paper or HTML.
int PrintSprintOverallCmd(platform::Hwnd owner, int command);

}  // namespace tikora
