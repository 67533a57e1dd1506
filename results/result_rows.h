// The printed result list of one class with the detail rows under each competitor, the
// groups without a placing at its end, the club points table, and the results of one
// relay leg (printed, or as a preformatted HTML page).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "core/time_value.h"

namespace tikora {

struct LegTable;

// Status-group counters, in the order of the groups' table.
enum StatusGroup : int { kGroupDns, kGroupDsq, kGroupDnf, kGroupCsp, kGroupLapped, kGroupRal, kGroupCount };
using StatusCounters = std::array<int, kGroupCount>;

// The list of a class to the print layer, `order` sorted by placing. Returns count, 0
// when there is nothing or the heading stopped the list.
int PrintClassResults(int cls, std::span<uint16_t> order, int count, int listKind);
// The rows of that list after its heading (results, outside the competition, the groups
// without a placing, club points) to the target. Returns count.
int WriteClassResultRows(int target, int cls, std::span<uint16_t> order, int count, int listKind);
// Relay and team classes: the team x leg table of the class order (a relay order keeps
// its team records only). Returns the new count; `legs` the table's rows.
int PrepareClassLegTable(int cls, std::span<uint16_t> order, int count, LegTable* table, int* legs,
                         int* membersPerTeam);
// One competitor's row with comments and detail rows; -1 when the position is empty. A
// placing of 0 or more is shown instead of the competitor's own.
int PrintResultRow(int target, int position, std::span<const uint16_t> order, const LegTable* legTable,
                   int count, int listKind, int legs, int membersPerTeam, int placing = -1);
void PrintNonFinisherGroups(int target, int cls, int total, const StatusCounters& counters,
                            std::span<const uint16_t> order, int count, int detailKind,
                            const LegTable* legTable, int membersPerTeam);
// 1 when the page change asked to stop.
int PrintClassClubPoints(int target, std::span<const uint16_t> order);

// Detail rows; each returns the rows and ends with an empty line.
int PrintSplitIntervalRows(int target, int competitor, int cls);
int PrintSplitPointRows(int target, int competitor, int cls);
int PrintLapRows(int target, int competitor);
int PrintControlRows(int target, int competitor);
int PrintSubCompetitionRows(int target, int competitor);

// Per team of the order its time summed over legs 1..leg (0 short of members).
int CollectLegTimes(std::span<const uint16_t> order, int legs, int leg, std::span<int32_t> values);
int PrintLegResults(int cls, std::span<const uint16_t> order, int leg);
// The same as a preformatted page on an open output file, which is closed here (a failed
// write told). The rows written; -1 when the page could not be written.
int WriteLegResultsHtml(int file, int cls, std::span<const uint16_t> order, int leg);

// The scoring of a loaded series: 1547 sum of times, 1548 points from the table by
// placing with the participation points (`defaultPoints`) added, 1549 cup points.
struct SeriesScoringData {
  int16_t method = 1547;
  std::array<int16_t, 32> table{};
  int16_t defaultPoints = 0;
  void Reset() { *this = SeriesScoringData{}; }
};
SeriesScoringData& SeriesScoring();
// The scoring of a series just computed by `method`: the table and the default are the
// place points and participation points the totals were counted with.
void UseSeriesScoring(int method);

// Competitor flags of the status-group letters ('V', 'C', 'K', 'H', 'L', 'R', 'U', 'P').
uint32_t StatusLetterFlag(char letter);

}  // namespace tikora
