// Start lists: per class in start order, over a start-time range, over start slots, over
// a bib range, grouped by start lane, and as start queues in which printing assigns each
// competitor a lane. Every row goes through PrintStartListRow.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "core/time_value.h"

namespace tikora {

// The start-place id that selects every class.
inline constexpr char kAnyStartPlace = '*';

// One row by start-list kind; competitor -1 is an empty start slot with the bib.
void PrintStartListRow(int target, int kind, int competitor, TimeValue startTime, int bib);
int PrintClassStartList(int target, int kind, int cls, std::span<const uint16_t> order,
                        char startPlace, int maxPositions);
int PrintStartQualificationGroups(int target, int cls, std::span<const uint16_t> order);
int PrintStartQueues(int target, int cls, std::span<const uint16_t> order);
// These three print to the print layer.
int PrintStartListByTime(TimeValue from, TimeValue to, char startPlace);
int PrintStartListBySlots(TimeValue from, TimeValue to, int intervalSeconds, char startPlace);
int PrintStartListByBib(int fromBib, int toBib, char startPlace);
// The club heading of the registration list by club; true when the heading asked to stop.
bool PrintRegisteredList(int target, std::string_view club, int force);

// Classes whose start list has been printed (the ticked start lists mark by it). The mark
// is a class flag, so it is saved with the competition and sent with the class record.
bool StartListPrinted(int cls);
void MarkStartListPrinted(int cls);

}  // namespace tikora
