/*
 * Gives records of one relay team a common key, finds a team's record on a given leg, and traces a
 * record or a copy of it back to its table index. The table is walked by team number first, and
 * OwnTeamRecords is asked where that number does not settle the team. Results are table indexes,
 * so they hold only until the table's records move.
 */
#include "results/own_teams.h"

#include <algorithm>
#include <functional>
#include <unordered_map>

#include "core/event_data.h"
#include "core/relay_teams.h"

namespace tikora {

std::vector<int> OwnTeamKeys() {
  const int count = Event().CompetitorCount();
  std::vector<int> keys(static_cast<size_t>(count), -1);
  struct Number {
    int first = -1;
    int teamRecords = 0;  // relay team records (leg 0 of a class with legs)
  };
  std::unordered_map<int, Number> numbers;
  for (int i = 0; i < count; ++i) {
    const Competitor& c = CompetitorAt(i);
    const int team = TeamNumber(c);
    if (team == 0) continue;
    Number& n = numbers[team];
    // The walk goes upwards, so the first index seen is also the lowest.
    if (n.first < 0) n.first = i;
    if (c.leg == 0 && c.classIndex > 0 && c.classIndex < Event().MaxClasses() && ClassAt(c.classIndex).legs > 0)
      ++n.teamRecords;
    keys[static_cast<size_t>(i)] = n.first;
  }
  // A number with two relay team records may be two teams: each record is keyed by the
  // first record of its own team, as the core tells the teams apart.
  std::vector<bool> settled(static_cast<size_t>(count), false);
  for (int i = 0; i < count; ++i) {
    const int team = TeamNumber(CompetitorAt(i));
    if (team == 0 || settled[static_cast<size_t>(i)] || numbers[team].teamRecords < 2) continue;
    const std::vector<int16_t> own = OwnTeamRecords(i);
    // If record 9 has own records 9 and 12, both get key 9, and the settled mark spares 12 a
    // lookup of its own.
    int key = i;
    for (int16_t m : own) key = std::min<int>(key, m);
    for (int16_t m : own) {
      keys[static_cast<size_t>(m)] = key;
      settled[static_cast<size_t>(m)] = true;
    }
    keys[static_cast<size_t>(i)] = key;
    settled[static_cast<size_t>(i)] = true;
  }
  return keys;
}

int OwnTeamLegOf(int competitor, int leg) {
  if (competitor < 0 || competitor >= Event().CompetitorCount() || leg < 0) return -1;
  for (int16_t i : OwnTeamRecords(competitor))
    if (CompetitorAt(i).leg == leg) return i;
  return -1;
}

int TableIndexOfTeamRecord(const Competitor& record) {
  const EventData& e = Event();
  const Competitor* first = e.competitorTable.data();
  // std::less orders pointers even when they point into different objects, which the built-in
  // comparison does not promise.
  const std::less<const Competitor*> before;
  if (!before(&record, first) && before(&record, first + e.CompetitorCount())) return static_cast<int>(&record - first);
  if (TeamNumber(record) == 0) return -1;
  for (int i = 0; i < e.CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (c.leg == record.leg && c.bib == record.bib && TeamNumber(c) == TeamNumber(record)) return i;
  }
  return -1;
}

}  // namespace tikora
