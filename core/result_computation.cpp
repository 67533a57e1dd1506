#include "core/result_computation.h"

#include <algorithm>
#include <map>
#include <unordered_map>
#include <vector>

#include "core/event_data.h"
#include "core/relay_teams.h"
#include "core/relay_teams_internal.h"
#include "core/service_hooks.h"
#include "core/time_value.h"

namespace tikora {
namespace {

int Count() { return Event().CompetitorCount(); }
bool ValidCompetitor(int index) { return index >= 0 && index < Count(); }
bool ValidClass(int cls) { return cls >= 0 && cls < Event().MaxClasses(); }

int32_t Clamp(int64_t value) { return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX)); }

bool InThousandths(const Competitor& c) { return (c.flags & kFlagThousandths) != 0; }

// The record's unit follows the first thousandths time; both times then agree.
int32_t ToRecordUnit(Competitor& c, int32_t time, bool thousandths, int32_t& other) {
  if (thousandths && !InThousandths(c)) {
    other = Clamp(int64_t{other} * 10);
    c.flags |= kFlagThousandths;
  } else if (!thousandths && InThousandths(c)) {
    time = Clamp(int64_t{time} * 10);
  }
  return time;
}

int PointsMethod(const ClassRecord& c) { return (c.flags[2] & kClassPointsMethodMask) >> 5; }

TimeValue DefaultTruncate(int64_t t) { return TruncateTime(Clamp(t), Clock().defaultPrecision); }

bool Finished(const Competitor& c) { return c.finishTime > c.startTime && !(c.flags & kFlagOutOfResults); }

bool RelayClassOf(const Competitor& c) { return ValidClass(c.classIndex) && ClassAt(c.classIndex).legs > 0; }

// The legs of the relay class whose team record is among the records; 0 when none is.
int RelayLegsOf(std::span<const int16_t> candidates) {
  for (int16_t i : candidates) {
    const Competitor& c = CompetitorAt(i);
    if (c.leg == 0 && RelayClassOf(c)) return ClassAt(c.classIndex).legs;
  }
  return 0;
}

// The team number of a record that is worked out with its relay team: the team record
// of a relay class, a leg in it, or a leg that runs in a leg class of its own; 0 for
// everyone else (a member of a team-result class is placed on its own).
int RelayTeamOf(const Competitor& c, std::vector<int16_t>* candidates) {
  const int team = TeamNumber(c);
  if (team == 0 || (!RelayClassOf(c) && c.leg == 0)) return 0;
  *candidates = TeamCandidates(team);
  return RelayLegsOf(*candidates) > 0 ? team : 0;
}

// The whole team from its records, whichever of them changed: every leg's result and the
// team's hang on the others' times, so working out one record alone (a leg in a leg class
// by its own start and finish) would leave a result that depends on which record was
// worked out last. A team missing a leg (one deleted alone) is worked out from the legs
// it has, as it would be had the leg never been there. False when the team cannot be
// collected.
//
// The team's finish is the legs' when they give one. When they give none, a change of a
// leg takes the team's finish with it where that was the legs' (the team had a result
// from them: the last leg's finish taken away); otherwise the team's finish stands as it
// was given (timed to the team, or received): a leg deleted or timed, or the order in
// which these and the team's finish arrive, must not lose it.
bool ComputeRelay(int index, std::span<const int16_t> candidates, bool byLeg) {
  const int legs = RelayLegsOf(candidates);
  if (legs < 1) return false;
  std::vector<int16_t> members(static_cast<size_t>(legs) + 1, -1);
  const int checked = CheckRelayTeamOf(index, candidates, members, legs, {});
  const bool legMissing = std::find(members.begin() + 1, members.end(), int16_t{-1}) != members.end();
  if (members[0] < 0 || (checked <= 0 && !legMissing)) return false;
  Competitor& team = CompetitorAt(members[0]);
  const int32_t given = team.finishTime;
  const bool fromLegs = team.totalTime != 0;
  ComputeTeamResult(members, legs, legs);
  if (team.finishTime == 0 && (legMissing || !byLeg || !fromLegs)) team.finishTime = given;
  return true;
}

void ComputeIndividual(int index) {
  Competitor& c = CompetitorAt(index);
  int64_t result = int64_t{c.finishTime} - c.startTime;
  if (InThousandths(c)) result /= 10;
  result += c.penalty;
  TimePrecision precision = Clock().defaultPrecision;
  if (ValidClass(c.classIndex) && ClassAt(c.classIndex).precision != 0)
    precision = static_cast<TimePrecision>(ClassAt(c.classIndex).precision);
  const int32_t before = c.totalTime;
  c.totalTime = Clamp(int64_t{TruncateTime(Clamp(result), precision)} + Services().penaltyTimeTotal(c));
  if (ValidClass(c.classIndex) && ByPointsWithMethod(ClassAt(c.classIndex))) {
    // The time points keep a larger value only for the same result: a corrected,
    // slower time must not keep the points of the old one.
    if (c.totalTime != before) c.timePoints = 0;
    c.points = static_cast<float>(Services().mooseTotalPoints(index, PointsMethod(ClassAt(c.classIndex))));
  }
}

void SetLamp(int slot) { Services().setLampState(slot, kLampError); }

}  // namespace

bool ByPointsWithMethod(const ClassRecord& c) { return (c.flags[0] & kClassByPoints) && PointsMethod(c) != 0; }

int SetFinishTime(int index, int32_t time, bool thousandths) {
  Competitor& c = CompetitorAt(index);
  c.finishTime = ToRecordUnit(c, time, thousandths, c.startTime);
  return InThousandths(c) ? 1 : 0;
}

int SetStartTime(int index, int32_t time, bool thousandths, bool history) {
  Competitor& c = CompetitorAt(index);
  c.startTime = ToRecordUnit(c, time, thousandths, c.finishTime);
  if (history) Services().addHistoryLine(index, kHistoryStart);
  return InThousandths(c) ? 1 : 0;
}

void ComputeResult(int index) {
  if (!ValidCompetitor(index)) return;
  const Competitor& c = CompetitorAt(index);
  std::vector<int16_t> candidates;
  if (RelayTeamOf(c, &candidates) != 0 && ComputeRelay(index, candidates, c.leg != 0)) return;
  if (RelayClassOf(c)) return;
  ComputeIndividual(index);
}

bool WorkedOutWithRelayTeam(int index) {
  if (!ValidCompetitor(index)) return false;
  std::vector<int16_t> candidates;
  return RelayTeamOf(CompetitorAt(index), &candidates) != 0;
}

bool ComputeCompetitorWithoutPlacing(int index) {
  if (!ValidCompetitor(index)) return false;
  Competitor& c = CompetitorAt(index);
  // A record of a relay team is worked out with its team whether or not it has a finish
  // of its own: a finish taken away, or a team record given a time, changes the others.
  std::vector<int16_t> candidates;
  if (RelayTeamOf(c, &candidates) != 0 && ComputeRelay(index, candidates, c.leg != 0)) {
    if (Finished(c)) return true;
    if (!(c.flags & kFlagPlacingFixed)) c.rank = 0;
    return false;
  }
  // A status that takes an individual out of the running leaves no result, whether or
  // not its placing has marked it out of the results yet: the result then does not hang
  // on the order in which the time and the status were given (a peer gets them apart).
  constexpr uint32_t kOutOfRunning =
      kFlagDidNotFinish | kFlagDisqualified | kFlagDidNotStart | kFlagStatusCsp | kFlagDoctorsNote;
  if (Finished(c) && (RelayClassOf(c) || !(c.flags & kOutOfRunning))) {
    // A recompute scores the result afresh: points kept from before (another class's
    // best, an old result) would otherwise stay whenever they are the larger.
    if (ValidClass(c.classIndex) && ByPointsWithMethod(ClassAt(c.classIndex))) c.timePoints = 0;
    ComputeResult(index);
    return true;
  }
  c.totalTime = 0;
  if (!(c.flags & kFlagPlacingFixed)) c.rank = 0;
  if (ValidClass(c.classIndex) && ByPointsWithMethod(ClassAt(c.classIndex))) {
    c.timePoints = 0;
    c.points = static_cast<float>(Services().mooseTotalPoints(index, PointsMethod(ClassAt(c.classIndex))));
  }
  return false;
}

int RecomputeCompetitor(int index) {
  if (!ValidCompetitor(index)) return 0;
  if (ComputeCompetitorWithoutPlacing(index)) {
    Services().computeClassPlacings(index);
    Services().resultComputed(index);
  }
  return CompetitorAt(index).rank;
}

void RecomputeTeamAfterLegDeletion(int team) {
  if (team == 0) return;
  const int record = FindTeamRecordByNumber(team);
  if (record >= 0) RecomputeCompetitor(record);
}

bool RecomputeAllResults(bool rawOnly) {
  // Each team once, from its records found in one pass: recomputing it for every leg
  // would scan the table per record.
  std::unordered_map<int, std::vector<int16_t>> teams;
  for (int i = 0; i < Count(); ++i)
    if (TeamNumber(CompetitorAt(i)) != 0) teams[TeamNumber(CompetitorAt(i))].push_back(static_cast<int16_t>(i));
  // Whether the team could be collected, by number and team record (two teams may share
  // a number).
  std::map<std::pair<int, int>, bool> teamsDone;
  for (int i = 0; i < Count(); ++i) {
    Competitor& c = CompetitorAt(i);
    const int team = TeamNumber(c);
    // A relay team's records, a leg in a leg class too, are worked out with the team.
    if (!rawOnly && team != 0 && (RelayClassOf(c) || c.leg != 0) && RelayLegsOf(teams[team]) > 0) {
      auto [done, first] = teamsDone.try_emplace({team, OwnTeamRecordAmong(i, teams[team])}, false);
      if (first) done->second = ComputeRelay(i, teams[team], false);
      if (done->second) continue;
    }
    if (c.flags & kFlagOutOfResults) continue;
    const bool relay = RelayClassOf(c);
    const bool byPoints = ValidClass(c.classIndex) && (ClassAt(c.classIndex).flags[0] & kClassByPoints);
    if (c.finishTime <= c.startTime && !byPoints && !relay) continue;
    if (rawOnly) {
      int64_t result = int64_t{c.finishTime} - c.startTime;
      if (InThousandths(c)) result /= 10;
      c.totalTime = Clamp(result);
    } else if (!relay) {
      ComputeIndividual(i);
    }
  }
  return rawOnly;
}

int32_t SumTeamResults(std::span<const int16_t> members, int n) {
  int64_t sum = 0;
  for (int k = 1; k <= n && k < static_cast<int>(members.size()); ++k) {
    const int m = members[static_cast<size_t>(k)];
    if (m < 0) break;
    if (!ValidCompetitor(m) || !Finished(CompetitorAt(m))) return 0;
    sum += CompetitorAt(m).totalTime;
  }
  return Clamp(sum);
}

int ComputeTeamResult(std::span<const int16_t> members, int n, int legs) {
  if (members.empty() || members[0] < 0) return -1;
  if (!ValidCompetitor(members[0])) return -2;
  const int teamIndex = members[0];
  Competitor& team = CompetitorAt(teamIndex);
  team.flags &= ~kFlagMassStarted;
  team.totalTime = 0;
  team.penalty = 0;
  team.finishTime = 0;
  if (!(team.flags & kFlagPlacingFixed)) team.rank = 0;
  const TimeValue teamStart = GetStartTime(teamIndex);

  int finished = 0;
  int changes = 0;
  int64_t sumLegs = 0;
  int64_t elapsed = 0;
  int walked = 0;
  auto pass = [&](uint32_t flags) {
    if ((team.flags & flags) != flags) {
      team.flags |= flags;
      ++changes;
    }
  };
  // The finish of the latest leg counted: a leg runs after it.
  int64_t previousFinish = teamStart;
  for (int k = 1; k <= n && k < static_cast<int>(members.size()); ++k) {
    const int m = members[static_cast<size_t>(k)];
    // A leg missing (deleted alone) gives no time; the legs after it are still worked
    // out, from the last finish counted, rather than left with what they had before.
    if (!ValidCompetitor(m)) continue;
    walked = k;
    Competitor& member = CompetitorAt(m);
    // A leg's time is the gap from the finish before it: a finish that does not come
    // after it (times moved between the legs) gives no leg time, rather than one below
    // zero; the leg has no result, and the team none until the times are put right.
    // A leg in a mass start starts apart from the chain.
    const bool inOrder = (member.flags & kFlagMassStarted) || GetFinishTime(m) > previousFinish;
    if (Finished(member) && inOrder) {
      ++finished;
      team.penalty = Clamp(int64_t{team.penalty} + member.penalty);
      const int64_t finish = GetFinishTime(m);
      // A leg's result follows its own start when the leg was started apart from the
      // chain: in a mass start, or later than the finish before it (that finish cleared
      // or taken back); a start before that finish is one the chain has moved on from.
      const int64_t ownStart = GetStartTime(m);
      const bool apart = (member.flags & kFlagMassStarted) ? ownStart > 0 : ownStart > previousFinish;
      const TimeValue legTime = apart ? DefaultTruncate(finish - ownStart)
                                      : DefaultTruncate(int64_t{DefaultTruncate(finish - teamStart)} -
                                                        DefaultTruncate(previousFinish - teamStart));
      previousFinish = finish;
      sumLegs += legTime;
      // Legs that overlap (a mass start before the exchange) are each counted in full.
      const bool massStarted = (team.flags | member.flags) & kFlagMassStarted;
      elapsed = massStarted ? sumLegs : finish - teamStart;
      team.totalTime = DefaultTruncate(elapsed);
      member.totalTime = DefaultTruncate(int64_t{legTime} + member.penalty);
      ++changes;
    } else {
      // As the leg's own recompute leaves it: a result kept from earlier times would
      // otherwise stay or go by which record was worked out last.
      member.totalTime = 0;
    }
    for (uint32_t flag : {kFlagMassStarted, kFlagOutsideCompetition, kFlagLapped, kFlagStatusCsp})
      if (member.flags & flag) pass(flag);
    if (member.flags & kFlagDisqualified) pass(kFlagDisqualified | kFlagOutOfResults);
    if (member.flags & kFlagDidNotFinish) pass(kFlagDidNotFinish | kFlagOutOfResults);
    if ((member.flags & (kFlagDidNotStart | kFlagDoctorsNote)) && !(team.flags & kFlagOutOfResults))
      pass(kFlagDidNotStart | kFlagOutOfResults);
  }

  if (finished >= legs && n >= legs && legs >= 1 && walked >= legs) {
    int32_t value;
    bool unit;
    if (team.flags & kFlagMassStarted) {
      unit = InThousandths(team);
      value = Clamp((unit ? elapsed * 10 : elapsed) + team.startTime);
    } else {
      const Competitor& last = CompetitorAt(members[static_cast<size_t>(legs)]);
      unit = InThousandths(last);
      value = last.finishTime;
    }
    SetFinishTime(teamIndex, value, unit);
    team.totalTime = Clamp(int64_t{team.totalTime} + team.penalty);
    team.rank = static_cast<int16_t>(Services().competitorPlacing(teamIndex));
    Services().addHistoryLine(teamIndex, kHistoryFinish);
    return 0;
  }
  team.totalTime = 0;
  return changes;
}

int SetTeamStartTime(std::span<const int16_t> members, int32_t time, bool clearFinish, bool thousandths) {
  if (members.size() < 2 || !ValidCompetitor(members[0]) || !ValidCompetitor(members[1])) return -1;
  for (int k = 0; k < 2; ++k) {
    const int index = members[static_cast<size_t>(k)];
    SetStartTime(index, time, thousandths, true);
    CompetitorAt(index).flags |= kFlagOwnStartTime;
    if (clearFinish) SetFinishTime(index, 0, thousandths);
  }
  const int cls = CompetitorAt(members[0]).classIndex;
  if (ValidClass(cls)) {
    const int32_t start = thousandths ? time / 10 : time;
    ClassAt(cls).firstStart = start;
    ClassAt(cls).latestStart = start;
  }
  return members[1];
}

int SetRelayLegFinish(int index, int32_t time, bool useRunningLeg, bool thousandths, int lampSlot) {
  if (!ValidCompetitor(index)) return -1;
  const int maxLeg = GetMaxLegCount();
  std::vector<int16_t> members(static_cast<size_t>(maxLeg) + 1, -1);
  const int running = CheckRelayTeam(index, members, maxLeg);
  if (running < 1) {
    SetLamp(lampSlot);
    return -1;
  }
  const int leg = useRunningLeg ? running : CompetitorAt(index).leg;
  // A leg number beyond every class's legs is the team's fault, not an index.
  if (leg > maxLeg) {
    SetLamp(lampSlot);
    return -1;
  }
  const int legs = ClassAt(CompetitorAt(members[0]).classIndex).legs;
  auto member = [&](int k) { return k >= 0 && k <= maxLeg ? members[static_cast<size_t>(k)] : -1; };

  if (leg > 0) {
    const int finisher = member(leg);
    if (finisher < 0) {
      SetLamp(lampSlot);
      return -1;
    }
    SetFinishTime(finisher, time, thousandths);
    RecomputeCompetitor(finisher);
    Services().addHistoryLine(finisher, kHistoryFinish);
  }
  if (leg < legs) {
    const int next = member(leg + 1);
    if (next < 0) {
      SetLamp(lampSlot);
      return -1;
    }
    if (!(CompetitorAt(next).flags & kFlagMassStarted)) {
      SetStartTime(next, time, thousandths, true);
      CompetitorAt(next).flags |= kFlagOwnStartTime;
    }
    const int k = Services().teamTagsNextLeg();
    if (k > 0 && leg + k - 1 <= legs) {
      const int later = member(leg + k - 1);
      if (later < 0) {
        SetLamp(lampSlot);
        return -1;
      }
      const int finisher = member(leg);
      Competitor& from = CompetitorAt(finisher);
      if (finisher != later && (from.tag[0] != 0 || from.tag2[0] != 0)) {
        Competitor& to = CompetitorAt(later);
        to.tag = from.tag;
        to.tag2 = from.tag2;
        from.tag = {};
        from.tag2 = {};
      }
    }
  }
  if (leg >= legs) ComputeTeamResult(members, leg, legs);
  return member(leg);
}

}  // namespace tikora
