// Relay teams told apart where two of them carry one team number (two desks each
// numbered a team): the lists, rows, splits and exports take each team's own records by
// the core's own-team lookup, never by the number alone.
#pragma once

#include <vector>

#include "core/records.h"
#include "core/relay_teams.h"

namespace tikora {

// For each record of the table, the key of its own team: the lowest index among the
// team's records; -1 for a record without a team number. One walk of the table; only a
// number held by two relay team records asks the core which records are whose.
std::vector<int> OwnTeamKeys();

// The record of leg `leg` of the record's own team (the first in table order); -1 none.
int OwnTeamLegOf(int competitor, int leg);

// The table's index of a team's record: its own place where it is a record of the table,
// else (a copy) the table's record with its team number, leg and bib; -1 none.
int TableIndexOfTeamRecord(const Competitor& record);

}  // namespace tikora
