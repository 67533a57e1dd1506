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
bool ValidClass(int cls) { return cls >= 0 && cls < Event().MaxClasses(); }

// The records a downward scan has still to visit are those below `bound`.
struct ScanBound : CompetitorIndexStore {
  int bound = 0;
  void OnCompetitorDeleted(int index) override {
    if (index < bound) --bound;
  }
  void OnEventReset() override { bound = 0; }
};

int ClassLegs(int cls) { return ValidClass(cls) ? ClassAt(cls).legs : 0; }

std::string Format(const char* format, int a, int b = 0, int c = 0) {
  char text[128];
  snprintf(text, sizeof text, format, a, b, c);
  return text;
}

}  // namespace

std::vector<int16_t> TeamCandidates(int team) {
  std::vector<int16_t> found;
  if (team == 0) return found;
  EventData& e = Event();
  for (int i = 0; i < e.CompetitorCount(); ++i)
    if (TeamNumber(CompetitorAt(i)) == team) found.push_back(static_cast<int16_t>(i));
  return found;
}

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

int FindTeamRecord(int cls, int competitor) {
  if (competitor < 0) return competitor;
  if (competitor >= Event().CompetitorCount()) return -1;
  if (ClassLegs(cls) > 0) return competitor;
  return FindTeamRecordByNumber(TeamNumber(CompetitorAt(competitor)));
}

int FindTeamRecordByNumber(int team) {
  for (int16_t i : TeamCandidates(team))
    if (CompetitorAt(i).leg == 0) return i;
  return -1;
}

int GetTeamLegCount(int cls, int competitor) {
  if (ClassLegs(cls) > 0) return ClassLegs(cls);
  if (competitor < 0 || competitor >= Event().CompetitorCount()) return 1;
  const int record = FindTeamRecordByNumber(TeamNumber(CompetitorAt(competitor)));
  if (record < 0) return 1;
  const int legs = ClassLegs(CompetitorAt(record).classIndex);
  return legs > 0 ? legs : 1;
}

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
  maxLeg = std::min(maxLeg, static_cast<int>(members.size()) - 1);
  if (maxLeg < 0) return -4;
  std::fill(members.begin(), members.begin() + maxLeg + 1, int16_t{-1});
  int legRecords = 0;
  int expectedLegs = 0;
  bool teamRecordSeen = false;
  for (int16_t i : candidates) {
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
    expectedLegs = legRecords;
  }
  for (int k = 0; k <= expectedLegs; ++k) {
    if (k > maxLeg || members[k] < 0) {
      if (notice) notice({Format("Osuudelta %d puuttuu viejä", k), "Osuusvirhe !"});
      return -4;
    }
  }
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

int CollectTeamMembers(int competitor, std::span<uint16_t> out) {
  if (competitor < 0 || competitor >= Event().CompetitorCount()) return 0;
  const int team = TeamNumber(CompetitorAt(competitor));
  std::vector<int16_t> found = TeamCandidates(team);
  if (team == 0) found.assign(1, static_cast<int16_t>(competitor));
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
  const int team = TeamNumber(CompetitorAt(first));
  std::vector<int16_t> records = TeamCandidates(team);
  if (team == 0) records.assign(1, static_cast<int16_t>(first));
  for (int16_t i : records) {
    const Competitor& c = CompetitorAt(i);
    if (c.leg < out.size() && ValidClass(c.classIndex)) out[c.leg] = ClassAt(c.classIndex).distance;
  }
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
  const int cls = CompetitorAt(competitor).classIndex;
  // Each question stays open while other workstations' blocks are applied: the scan and
  // the member asked about both follow the records through what is deleted meanwhile.
  ScanBound scan;
  scan.bound = Count();
  RegisterIndexStore(&scan);
  while (scan.bound > 0) {
    const int i = --scan.bound;
    if (i >= Count() || TeamNumber(CompetitorAt(i)) != team) continue;
    if (silent)
      DeleteCompetitor(i, true, {}, notice);
    else
      DeleteCompetitorFollowed(i, ask, notice);
  }
  UnregisterIndexStore(&scan);
  return ValidClass(cls) ? ClassAt(cls).athletes : 0;
}

}  // namespace tikora
