// Relay teams: a team's legs found by the team, and taken with it wherever it goes.

#include "network/change_order_internal.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/field_catalogue.h"
#include "core/flat_xml.h"
#include "core/found_changes.h"
#include "core/log.h"
#include "core/records.h"
#include "core/relay_teams.h"
#include "core/result_computation.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "core/xml_records.h"
#include "network/change_order.h"
#include "network/event_apply.h"
#include "network/message_block.h"
#include "network/receive_journal.h"
#include "results/comments.h"
#include "services/status_bar.h"

namespace tikora {

using namespace change_order_internal;

namespace change_order_internal {

// Whether the class of `code` is a relay class (its teams have legs).
bool RelayClass(const std::string& code) {
  const int cls = FindClassByCode(code);
  return cls >= 1 && ClassAt(cls).legs != 0;
}

// The legs of the team whose record is at `teamKey` (leg 0): those made in it (they name
// it on their creation) and those the table ties to it by its team number (read from the
// file with it). A team goes to a clash bib with its legs, each to the clash bib of the
// bib it asks as many steps on as the team (ClashHops), so that a team's legs are found
// by the team, never taken for another team's given the same bibs.
// `index`: the team's record, where two are held under its key (-1: the one found there).
std::vector<Leg> LegsOfTeam(const OrderState& o, const std::string& teamKey, int index) {
  std::vector<Leg> out;
  const int team = TargetAt(teamKey).leg != 0 ? -1 : index >= 0 ? index : CompetitorIndex(TargetAt(teamKey));
  if (team < 0 || !RelayClass(TargetAt(teamKey).code)) return out;
  const auto add = [&o, &out](int index) {
    const Competitor& c = CompetitorAt(index);
    if (c.leg == 0 || c.classIndex < 1) return;
    if (std::any_of(out.begin(), out.end(), [index](const Leg& l) { return l.index == index; })) return;
    const std::string key = CompetitorKey(Trimmed(std::string_view(ClassAt(c.classIndex).code.data(), 6)), c.bib, c.leg);
    out.push_back({index, key, AskedAt(o, key)});
  };
  const auto held = o.competitors.find(teamKey);
  if (held != o.competitors.end()) {
    std::vector<uint64_t> identities;
    for (const uint64_t made : held->second.creations)
      if (made) identities.push_back(made);
    if (held->second.FromFile()) identities.push_back(FileHash(FilePlace(held->second, teamKey)));
    for (const uint64_t identity : identities) {
      const auto legs = o.legsOf.find(identity);
      if (legs == o.legsOf.end()) continue;
      for (const uint64_t entry : legs->second) {
        const std::string key = o.competitors.WearerOf(entry);
        if (key.empty()) continue;
        // Where a sheet here moved another team's leg onto this leg's bib (its move not
        // stamped yet), two records share the key: this team's is the one its team
        // number does not tie to another team.
        const Target at = TargetAt(key);
        const int own = TeamNumber(CompetitorAt(team));
        int index = -1;
        for (const int holder : KeyedHolders(FindClassByCode(at.code), at.bib, at.leg)) {
          const int number = TeamNumber(CompetitorAt(holder));
          if (own != 0 && number != 0 && number != own) continue;
          index = holder;
          if (number == own) break;
        }
        if (index >= 0) add(index);
      }
    }
  }
  if (TeamNumber(CompetitorAt(team)) != 0) {
    std::vector<uint16_t> members(64);
    const int n = CollectTeamMembers(team, members);
    for (int k = 0; k < n && members[static_cast<size_t>(k)] != kEndOfMembers; ++k)
      if (members[static_cast<size_t>(k)] != team) add(members[static_cast<size_t>(k)]);
  }
  return out;
}

// Where the team of the leg at `key` stands: where it is known by the team it was made
// in, else by the team number of its record; empty: none held.
std::string TeamKeyOfLeg(const OrderState& o, const std::string& key) {
  const Target t = TargetAt(key);
  std::string teamAt;
  const auto at = o.competitors.find(key);
  if (at != o.competitors.end() && at->second.team) {
    teamAt = FindIncarnation(o, at->second.team, CompetitorKey(t.code, t.bib, 0));
  } else if (const int leg = CompetitorIndex(t); leg >= 0 && TeamNumber(CompetitorAt(leg)) != 0) {
    const int team = FindTeamRecordByNumber(TeamNumber(CompetitorAt(leg)));
    if (team >= 0 && team != leg && CompetitorAt(team).classIndex >= 1)
      teamAt = CompetitorKey(Trimmed(std::string_view(ClassAt(CompetitorAt(team).classIndex).code.data(), 6)),
                             CompetitorAt(team).bib, 0);
  }
  return teamAt;
}

// How many clash bibs on from the bib it asks the team of the leg at `key` stands; 0 none.
int TeamHopsOfLeg(const OrderState& o, const std::string& key) {
  const std::string teamAt = TeamKeyOfLeg(o, key);
  return teamAt.empty() ? 0 : std::max(ClashHops(AskedAt(o, teamAt), TargetAt(teamAt).bib), 0);
}

// A move of a leg whose team a clash put under a clash bib: the leg goes as many clash bibs
// on from the bib it was moved to as its team stands from the bib it asks, and asks that
// bib, so that it stays with its team whichever came first.
void MoveLegWithTeam(const OrderState& o, Decision& d) {
  const Target& t = d.target;
  if (t.kind != Target::Move || t.leg == 0 || d.verdict != Verdict::Apply || d.record.size() < 23 ||
      !RelayClass(t.code))
    return;
  const int hops = TeamHopsOfLeg(o, t.Key());
  const int asked = IntegerAt(d.record, 18);
  if (hops <= 0 || asked < 1) return;
  char bib[16];
  snprintf(bib, sizeof bib, "%05d", ClashBibAfter(asked, hops));
  d.record.replace(18, 5, bib);
  d.legAsked = asked;
}

// Whether two team identities are one team: the same, or held by one team here (the
// same team made at two desks, one competitor).
bool SameTeam(const OrderState& o, uint64_t a, uint64_t b, const Target& t) {
  if (a == b) return true;
  const std::string hint = CompetitorKey(t.code, t.bib, 0);
  const std::string at = FindIncarnation(o, a, hint);
  return !at.empty() && at == FindIncarnation(o, b, hint);
}

// The team a leg's creation names (its G mark), 0: none (not a leg, or an older peer's).
uint64_t TeamNamed(const ChangeStamp& stamp, const Target& t) {
  return stamp.creation && stamp.ofKnown && t.kind == Target::Competitor && t.leg > 0 ? stamp.of : 0;
}

// The leg of a team a deletion took goes with it, at the deletion's stamp, and bears its
// mark: as at the workstation that deleted the team, where every record of it went.
void TakeLegWithTeam(OrderState& o, const Decision& team, const Leg& leg,
                     const std::function<void(std::string&)>& apply) {
  // Found before the team went: its record is found again by its key.
  const Target t = TargetAt(leg.key);
  if (CompetitorIndex(t) < 0) return;
  char record[16];
  snprintf(record, sizeof record, "D%-6.6s%04d%c", t.code.c_str(), t.bib, t.leg > 0 ? LegMark(t.leg) : ' ');
  Decision d;
  d.stamp = team.stamp;
  d.record = record;
  d.target = TargetOf(record);
  {
    const std::lock_guard<std::mutex> guard(o.lock);
    d.takes = TakenAt(o, t.code, t.bib, true, t.leg);
  }
  if (!ApplyDecided(d, apply)) return;
  const std::lock_guard<std::mutex> guard(o.lock);
  ApplyLines(o, SettledLines(d));
}

// The identity of the team of the leg at `t` held here (its record tied to the team by
// the team number), as a change of the team names it; 0 none.
uint64_t TeamOfLeg(const OrderState& o, const Target& t) {
  const int leg = CompetitorIndex(t);
  if (leg < 0 || TeamNumber(CompetitorAt(leg)) == 0) return 0;
  const int team = FindTeamRecordByNumber(TeamNumber(CompetitorAt(leg)));
  if (team < 0 || team == leg || CompetitorAt(team).classIndex < 1) return 0;
  const Competitor& c = CompetitorAt(team);
  const std::string key = CompetitorKey(Trimmed(std::string_view(ClassAt(c.classIndex).code.data(), 6)), c.bib, 0);
  const uint64_t identity = IdentityAt(o, key);
  if (identity) return identity;
  const auto at = o.competitors.find(key);
  return FileHash(at == o.competitors.end() ? key : FilePlace(at->second, key));
}

}  // namespace change_order_internal

}  // namespace tikora
