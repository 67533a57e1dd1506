/*
 * Works out which competitor records form one team and bases leg checks, distances and team
 * deletion on that. Nothing is cached: a lookup scans the competitor table for the team number
 * and, when two or more relay team records share that number, narrows the hits to one team by
 * comparing bibs. Some functions take candidates already found instead of scanning, so a caller
 * that goes through many teams can scan once. Results are table indexes, which shift when a record
 * is deleted; the deletion loop therefore registers its list of pending indexes to have it
 * adjusted.
 */
#include "core/relay_teams.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/competitor_index_stores.h"
#include "core/competitor_table.h"
#include "core/delete_followed.h"
#include "core/event_data.h"
#include "core/relay_teams_internal.h"

namespace tikora {
namespace {

int Count() { return Event().CompetitorCount(); }
bool IsRecord(int index) { return index >= 0 && index < Count(); }
// Index 0, the competition header, passes too; loops over real classes start at 1.
bool ValidClass(int cls) { return cls >= 0 && cls < Event().MaxClasses(); }

// The records a deletion has still to visit (ascending), followed through the deletions
// applied while a question is open.
struct PendingRecords : CompetitorIndexStore {
  std::vector<int> indexes;
  // Drops the deleted index and moves the higher ones down by one: with 3, 5, 9 pending, deleting
  // 5 leaves 3, 8.
  void OnCompetitorDeleted(int index) override {
    std::erase(indexes, index);
    for (int& i : indexes)
      if (i > index) --i;
  }
  // An emptied list also ends the deletion loop that is reading it.
  void OnEventReset() override { indexes.clear(); }
};

int ClassLegs(int cls) { return ValidClass(cls) ? ClassAt(cls).legs : 0; }

// A leg 0 record in a class without legs, such as the team record of a team-result class, does not
// count here.
bool IsRelayTeamRecord(const Competitor& c) { return c.leg == 0 && ClassLegs(c.classIndex) > 0; }

int RelayTeamRecordCount(std::span<const int16_t> candidates) {
  return static_cast<int>(std::count_if(candidates.begin(), candidates.end(),
                                        [](int16_t i) { return IsRelayTeamRecord(CompetitorAt(i)); }));
}

// Whether the record's bib is the one its leg takes from the team's bib. A team under a
// clash bib (negative) has its legs under minus their own bibs.
bool FollowsTeamBib(const Competitor& team, const Competitor& c) {
  if ((team.bib < 0) != (c.bib < 0)) return false;
  const int sign = team.bib < 0 ? -1 : 1;
  // The rule is applied to the positive bib and the sign put back: for team -12 with the leg
  // number in front, leg 2 must carry -212.
  return c.bib == sign * LegBib(team.classIndex, sign * team.bib, c.leg, ClassLegs(team.classIndex));
}

// Text beyond 127 characters is cut off; arguments the format does not use are ignored.
std::string Format(const char* format, int a, int b = 0, int c = 0) {
  char text[128];
  snprintf(text, sizeof text, format, a, b, c);
  return text;
}

}  // namespace

std::vector<int16_t> TeamCandidates(int team) {
  std::vector<int16_t> found;
  // Number 0 means no team, so without this test all teamless records would come back as one team.
  if (team == 0) return found;
  EventData& e = Event();
  for (int i = 0; i < e.CompetitorCount(); ++i)
    if (TeamNumber(CompetitorAt(i)) == team) found.push_back(static_cast<int16_t>(i));
  return found;
}

// Team bib 12, leg 3 gives 312 by default and 123 with the leg last; with more than 10 legs the
// leg takes two digits, giving 1203. The class index is not checked here, so it must be valid.
int LegBib(int cls, int teamBib, int leg, int legs) {
  const uint8_t flags = ClassAt(cls).flags[0];
  if (flags & kClassSameBibAllLegs) return teamBib;
  if (!(flags & kClassLegPrintedLast)) return leg * 100 + teamBib;
  return legs <= 10 ? teamBib * 10 + leg : teamBib * 100 + leg;
}

// Tries, in order: the record itself if it is a relay team record, the first team whose bib the
// record follows, the first team with the same bib sign, the first team at all. Only the bib match
// returns from inside the loop, since a later candidate may still match better than a fallback.
int OwnTeamRecordAmong(int competitor, std::span<const int16_t> candidates) {
  if (!IsRecord(competitor)) return -1;
  const Competitor& c = CompetitorAt(competitor);
  if (IsRelayTeamRecord(c)) return competitor;
  int sameSign = -1;
  int first = -1;
  for (int16_t i : candidates) {
    const Competitor& t = CompetitorAt(i);
    if (!IsRelayTeamRecord(t)) continue;
    if (FollowsTeamBib(t, c)) return i;
    if (first < 0) first = i;
    if (sameSign < 0 && (t.bib < 0) == (c.bib < 0)) sameSign = i;
  }
  // Bibs changed by hand since: the team on the same side of the clash bibs, else the first.
  return sameSign >= 0 ? sameSign : first;
}

std::vector<int16_t> OwnTeamAmong(int competitor, std::span<const int16_t> candidates) {
  // With fewer than two relay team records there is nothing to tell apart, so bibs are not looked
  // at and a leg with an odd bib still belongs.
  if (RelayTeamRecordCount(candidates) < 2) return {candidates.begin(), candidates.end()};
  const int own = OwnTeamRecordAmong(competitor, candidates);
  std::vector<int16_t> found;
  for (int16_t i : candidates)
    if (OwnTeamRecordAmong(i, candidates) == own) found.push_back(i);
  return found;
}

std::vector<int16_t> OwnTeamRecords(int competitor) {
  if (!IsRecord(competitor)) return {};
  return OwnTeamAmong(competitor, TeamCandidates(TeamNumber(CompetitorAt(competitor))));
}

// Goes by the number alone, so two teams sharing it are both cleared. Masking with 7 keeps the
// draw group: team word 43 (team 5, group 3) becomes 3.
int DissolveTeam(int team) {
  if (team == 0) return 0;
  int cleared = 0;
  for (int16_t i : TeamCandidates(team)) {
    Competitor& c = CompetitorAt(i);
    c.teamWord = static_cast<uint16_t>(c.teamWord & 7);
    ++cleared;
  }
  return cleared;
}

int OwnTeamRecord(int competitor) {
  if (!IsRecord(competitor)) return -1;
  const std::vector<int16_t> candidates = TeamCandidates(TeamNumber(CompetitorAt(competitor)));
  if (RelayTeamRecordCount(candidates) >= 2) return OwnTeamRecordAmong(competitor, candidates);
  // This path accepts any leg 0 record, so members of a team-result class find their team record
  // here although the class has no legs.
  return FindTeamRecordByNumber(TeamNumber(CompetitorAt(competitor)));
}

int FindTeamRecord(int cls, int competitor) {
  if (competitor < 0) return competitor;
  if (competitor >= Event().CompetitorCount()) return -1;
  if (ClassLegs(cls) > 0) return competitor;
  return OwnTeamRecord(competitor);
}

int FindTeamRecordByNumber(int team) {
  for (int16_t i : TeamCandidates(team))
    if (CompetitorAt(i).leg == 0) return i;
  return -1;
}

int GetTeamLegCount(int cls, int competitor) {
  if (ClassLegs(cls) > 0) return ClassLegs(cls);
  if (competitor < 0 || competitor >= Event().CompetitorCount()) return 1;
  const int record = OwnTeamRecord(competitor);
  if (record < 0) return 1;
  const int legs = ClassLegs(CompetitorAt(record).classIndex);
  return legs > 0 ? legs : 1;
}

// Classes count from 1, as element 0 is the header; the second bound keeps a class count that is
// too large inside the table.
int GetMaxLegCount() {
  int most = 0;
  for (int cls = 1; cls <= Event().ClassCount() && cls < Event().MaxClasses(); ++cls)
    most = std::max(most, static_cast<int>(ClassAt(cls).legs));
  return most;
}

bool HasRelayClasses() { return GetMaxLegCount() > 0; }

int CheckRelayTeamOf(int competitor, std::span<const int16_t> candidates, std::span<int16_t> members,
                     int maxLeg, const OperatorNotice& notice) {
  if (competitor < 0 || competitor >= Event().CompetitorCount()) return 0;
  const int team = TeamNumber(CompetitorAt(competitor));
  if (team == 0) return 0;
  // Keeps every later write inside the caller's array; entries beyond maxLeg are left untouched.
  maxLeg = std::min(maxLeg, static_cast<int>(members.size()) - 1);
  if (maxLeg < 0) return -4;
  std::fill(members.begin(), members.begin() + maxLeg + 1, int16_t{-1});
  int legRecords = 0;
  int expectedLegs = 0;
  bool teamRecordSeen = false;
  for (int16_t i : OwnTeamAmong(competitor, candidates)) {
    const Competitor& c = CompetitorAt(i);
    if (TeamNumber(c) != team) continue;
    if (c.leg != 0) {
      ++legRecords;
      // A leg beyond the array is a fault of the team, never an index.
      if (c.leg > maxLeg) {
        if (notice) {
          notice({Format("Osuudella %d numero %d: osuutta ei ole", c.leg, c.bib), "Osuusvirhe !"});
          return -2;
        }
        continue;
      }
      if (members[c.leg] >= 0) {
        if (notice) {
          notice({Format("Osuudella %d numerot %d ja %d", c.leg, CompetitorAt(members[c.leg]).bib, c.bib),
                  "Osuusvirhe !"});
          return -2;
        }
        continue;
      }
      // The first record found on a leg keeps the slot.
      members[c.leg] = i;
    } else {
      members[0] = i;
      if (ClassLegs(c.classIndex) > 0) {
        if (!teamRecordSeen) {
          teamRecordSeen = true;
          expectedLegs = ClassLegs(c.classIndex);
        } else if (notice) {
          notice({Format(" %d usealla joukkueella", team), "Numerovirhe !"});
        }
      }
    }
  }
  if (expectedLegs != legRecords) {
    if (notice) {
      notice({Format("Joukkueen koko %d poikkeaa sarjassa ilmoitetusta %d", legRecords, expectedLegs),
              "Osuusvirhe !"});
      return -3;
    }
    // Without a notice the team is judged by the legs it has: legs 1 to 3 of a four-leg class pass
    // as a team of three, while legs 1, 2 and 4 fail below because slot 3 is empty.
    expectedLegs = legRecords;
  }
  for (int k = 0; k <= expectedLegs; ++k) {
    // Slot 0 is tested as well, so a team without its team record fails. The range test must come
    // first, before the slot is read.
    if (k > maxLeg || members[k] < 0) {
      if (notice) notice({Format("Osuudelta %d puuttuu viejä", k), "Osuusvirhe !"});
      return -4;
    }
  }
  // The last leg is not tested, since it is the answer whenever the earlier ones have finishes.
  // With three legs, a missing finish on leg 2 returns 2; finishes on 1 and 2 return 3, whether or
  // not leg 3 has one.
  for (int k = 1; k < expectedLegs; ++k)
    if (CompetitorAt(members[k]).finishTime < 1) return k;
  return expectedLegs;
}

int CheckRelayTeam(int competitor, std::span<int16_t> members, int maxLeg,
                   const OperatorNotice& notice) {
  if (competitor < 0 || competitor >= Event().CompetitorCount()) return 0;
  const std::vector<int16_t> candidates = TeamCandidates(TeamNumber(CompetitorAt(competitor)));
  return CheckRelayTeamOf(competitor, candidates, members, maxLeg, notice);
}

// A competitor without a team number is returned alone. When the records fill the whole of `out`
// there is no end mark, so the caller must go by the returned count.
int CollectTeamMembers(int competitor, std::span<uint16_t> out) {
  if (competitor < 0 || competitor >= Event().CompetitorCount()) return 0;
  std::vector<int16_t> found = OwnTeamRecords(competitor);
  if (found.empty()) found.assign(1, static_cast<int16_t>(competitor));
  const size_t written = std::min(found.size(), out.size());
  for (size_t k = 0; k < written; ++k) out[k] = static_cast<uint16_t>(found[k]);
  if (written < out.size()) out[written] = kEndOfMembers;
  return static_cast<int>(written);
}

int GetCumulativeLegDistances(int relayClass, std::span<float> out, bool* mismatch) {
  if (mismatch) *mismatch = false;
  std::fill(out.begin(), out.end(), 0.0f);
  if (!ValidClass(relayClass)) return 0;
  EventData& e = Event();
  int first = -1;
  for (int i = 0; i < e.CompetitorCount() && first < 0; ++i)
    if (CompetitorAt(i).classIndex == relayClass) first = i;
  if (first < 0) return 0;
  const int legs = ClassAt(relayClass).legs;
  std::vector<int16_t> records = OwnTeamRecords(first);
  if (records.empty()) records.assign(1, static_cast<int16_t>(first));
  for (int16_t i : records) {
    const Competitor& c = CompetitorAt(i);
    // Each leg's distance comes from the class its own record runs in, which may be a separate leg
    // class.
    if (c.leg < out.size() && ValidClass(c.classIndex)) out[c.leg] = ClassAt(c.classIndex).distance;
  }
  // The team record, being leg 0, may have stored the whole class distance here; it must be
  // cleared before summing. Leg distances 5, 5 and 10 then become 5, 10 and 20.
  if (!out.empty()) out[0] = 0;
  const int last = std::min<int>(legs, static_cast<int>(out.size()) - 1);
  for (int k = 1; k <= last; ++k) out[static_cast<size_t>(k)] += out[static_cast<size_t>(k - 1)];
  const float own = ClassAt(relayClass).distance;
  // Distances are typed with three decimals at most; float sums stray below that.
  if (mismatch && own > 0 && last >= 0 && std::fabs(out[static_cast<size_t>(last)] - own) > 0.0005f)
    *mismatch = true;
  return legs;
}

char LegMark(int leg) {
  if (leg >= 1 && leg <= 26) return static_cast<char>('A' + leg - 1);
  if (leg >= 27 && leg <= 52) return static_cast<char>('a' + leg - 27);
  return ' ';
}

// The inverse of LegMark: 'C' gives 3 and 'b' gives 28. A record needs at least 12 characters to
// hold the mark.
int LegOfMark(std::string_view record) {
  if (record.size() <= kLegMarkColumn) return -1;
  const char m = record[kLegMarkColumn];
  if (m >= 'A' && m <= 'Z') return m - 'A' + 1;
  if (m >= 'a' && m <= 'z') return m - 'a' + 27;
  return -1;
}

int DeleteRelayTeam(int competitor, bool silent, const OperatorQuestion& ask,
                    const OperatorNotice& notice) {
  if (!IsRecord(competitor)) return 0;
  const int team = TeamNumber(CompetitorAt(competitor));
  if (team == 0) return 0;
  // Read before anything is deleted, because afterwards the index may name another record or none.
  const int cls = CompetitorAt(competitor).classIndex;
  // Each question stays open while other workstations' blocks are applied: the records
  // still to visit and the member asked about both follow the records through what is
  // deleted meanwhile.
  PendingRecords pending;
  for (int16_t i : OwnTeamRecords(competitor)) pending.indexes.push_back(i);
  // The registered object is local, so it must be unregistered before the function returns.
  RegisterIndexStore(&pending);
  while (!pending.indexes.empty()) {
    const int i = pending.indexes.back();
    // Taken off the list before the question, so a record the operator chooses to keep is not
    // asked about again. Working from the highest index down leaves the lower pending ones in
    // place.
    pending.indexes.pop_back();
    // The table may have changed during an earlier question, so the record must still exist and
    // still carry this team number.
    if (i >= Count() || TeamNumber(CompetitorAt(i)) != team) continue;
    if (silent)
      DeleteCompetitor(i, true, {}, notice);
    else
      DeleteCompetitorFollowed(i, ask, notice);
  }
  UnregisterIndexStore(&pending);
  return ValidClass(cls) ? ClassAt(cls).athletes : 0;
}

}  // namespace tikora
