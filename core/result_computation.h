// The two time setters every start and finish goes through, and the results of
// competitors and relay teams computed from the stored times.
#pragma once

#include <cstdint>
#include <span>

namespace tikora {

struct ClassRecord;

// Whether the class places by points with a moose points method: its competitors'
// results then also set their time and estimate points.
bool ByPointsWithMethod(const ClassRecord& c);

// Stores the finish; a record takes thousandths on its first thousandths time (its
// other time is scaled) and never goes back. The sweep of found changes tells the
// peers. Returns the record's thousandths flag (0/1).
int SetFinishTime(int index, int32_t time, bool thousandths);
// The same for the start; with `history`, a start line for the history window.
int SetStartTime(int index, int32_t time, bool thousandths, bool history);

// The competitor's result (and moose points); for a record of a relay team (the team
// record, or a leg wherever it runs, a leg class too) the whole team.
void ComputeResult(int index);
// Result, class placings and the scoreboard after a time change; returns the placing.
// A record of a relay team works out its whole team, with or without a finish of its own.
int RecomputeCompetitor(int index);
// After one leg of team number `team` was deleted alone: the team worked out again from
// the legs it has (its own finish kept), as every workstation does whenever the deletion
// arrives. Nothing when the team record is gone too.
void RecomputeTeamAfterLegDeletion(int team);
// The same without the class placings and the scoreboard: true when they are due (the
// record has a result). For a caller that works out many records and places each class
// once after them.
bool ComputeCompetitorWithoutPlacing(int index);
// Whether the record is worked out with a relay team (the team record, or a leg wherever
// it runs): a time of any of them changes the others.
bool WorkedOutWithRelayTeam(int index);
// Every competitor's result; `rawOnly` gives finish - start without penalties.
bool RecomputeAllResults(bool rawOnly);

// Members 1..n (stopping at -1): the sum of their results, 0 when any is out or has
// no finish after its start.
int32_t SumTeamResults(std::span<const int16_t> members, int n);
// The team's result, status and finish from its legs (members[0] the team record). A
// leg without a finish, or one that finishes no later than the leg counted before it,
// has no result. 0 when the team's result was set, -1 no team record, -2 a bad one, else
// the number of status changes made.
int ComputeTeamResult(std::span<const int16_t> members, int n, int legs);
// Start of the team record and its first leg (the class's first start too); with
// `clearFinish` their finishes go. Returns the first leg's index, -1 without both.
int SetTeamStartTime(std::span<const int16_t> members, int32_t time, bool clearFinish, bool thousandths);
// A finish for a relay competitor: the leg (the running one, or the competitor's own)
// finishes, the next leg starts, the last leg completes the team. Returns the index of
// the leg that took the finish, -1 (and the lamp red) when the team is not whole.
int SetRelayLegFinish(int index, int32_t time, bool useRunningLeg, bool thousandths, int lampSlot);

}  // namespace tikora
