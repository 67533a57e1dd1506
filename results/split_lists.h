// The split, lap and shooting rows of the competitor and class sheets' list boxes, the
// HTML cells of split and lap times, and the check of a lap passing against the class's
// lap-time limits.
#pragma once

#include <string>

#include "core/time_value.h"
#include "platform/window/messages.h"

namespace tikora {

// The list box that the lap, shooting and split-point fillers use.
inline constexpr int kPointListBoxId = 3078;

// Each row's item data is its node kind. Returns the number of rows.
int FillCompetitorSplitsList(platform::Hwnd dialog, int listId, int competitorIndex, int selectIndex,
                             int32_t penaltyPerMiss);
int FillCompetitorLapsList(platform::Hwnd dialog, int competitorIndex, int selectIndex);
// Returns the last penalty time listed (0 without shooting points).
int32_t FillClassShootingList(platform::Hwnd dialog, int selectIndex, int cls);
// Returns the number of split nodes looked at.
int FillClassSplitPointList(platform::Hwnd dialog, int cls);
// "%6.2f  " distance, fast time or blanks, " - ", slow time or blanks (whole seconds).
std::string FormatSplitPredictionRow(TimeValue fastTime, TimeValue slowTime, float distance);

// Cells of an HTML table row; bold when `bold` is 0 or more. Return the number of the
// class's split points and the number of laps written.
int WriteHtmlSplitCell(int file, int competitorIndex, int cls, TimePrecision precision, int bold,
                       float distance);
int WriteHtmlLapCell(int file, int competitorIndex, int cls, TimePrecision precision, int bold);

// A lap passing: the new lap count, -8 a passing before the previous one, -7 refused by
// the operator (the lap time lies outside the limits).
int CheckLapTimeLimits(int competitorIndex, TimeValue passing, TimeValue minLapTime,
                       TimeValue maxLapTime, platform::Hwnd ownerWindow);

}  // namespace tikora
