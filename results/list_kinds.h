// What every printed or written list shares: the list kind that selects a layout, the
// caption lines of each kind, the captions and values of the selectable columns, the
// class heading block, the rule line, the finish-order list and the two-times placing
// row. An output target is -1 for the print layer, else an open output file.
#pragma once

#include <string>
#include <string_view>

#include "core/time_value.h"
#include "results/list_line.h"

namespace tikora {

// Kinds up to 20 are start lists, above 20 result lists; 60 has no heading.
inline constexpr int kListNoHeading = 60;

// Page header and the caption line(s) of the kind. The result is a stop flag, never set.
bool PrintStartListHeader(int target, int kind);
bool PrintResultListHeader(int target, int kind);

// Caption of a free-row field code; -1 when the code has none.
int BuildColumnCaptions(int code, std::string* text);
// The caption line of the "Vapaa_rivi" layout.
void BuildFreeRowCaptionLine(ListLine* line);
// Caption of a result-column code 47..64, at most 12 characters.
int GetResultColumnCaption(std::string* text, int code);
// Optional start-list columns 0..5: caption (ten blanks for another code) and value.
std::string GetStartColumnCaption(int code);
std::string FormatStartColumnValue(int competitor, int code, int column);

// "10" / "7.5", with " km" when it fits the width.
int FormatDistanceKm(std::string* text, double km, int width);
// Minutes and seconds of the absolute time, with the precision's fraction.
int FormatMinutesTime(TimeValue time, std::string* text, TimePrecision precision);

int FormatClassHeading(ListLine* line, int column, int cls, std::string_view extra);
// Two empty lines, or a new page with the kind's heading when fewer than `linesNeeded`
// are left; then the heading, its underline, the class comment and an empty line.
// True when the page heading asked to stop.
bool PrintClassHeading(int target, int kind, int cls, std::string_view extra, int linesNeeded);
void PrintRuleLine(int target, char character);

// Every finish between the two times in time order; returns the rows.
int PrintFinishOrderRange(int target, TimeValue fromTime, TimeValue toTime);
void PrintFinishOrderList(int target, int competitor, int ordinal, int reserve);
// The competitor's penalty/credit value and net time, each with its placing in the class.
int WriteCompetitorPlacingRow(int target, int competitor, int cls);

}  // namespace tikora
