// Relay teams and teams of team-result classes: a team record (leg 0) and one record
// per leg or member, tied by the team number in bits 3-15 of the team word.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/operator_message.h"

namespace tikora {

inline constexpr uint16_t kEndOfMembers = 65535;

// A relay leg shares its team's bib (and often its class), so the lines that name a
// competitor by class and bib (event records, the split-point file) carry the leg in
// byte 11, the blank after the bib, as a letter ('A' leg 1 .. 'Z', then 'a' ..). A
// reader that reads the bib as a number still reads the same bib.
inline constexpr size_t kLegMarkColumn = 11;
char LegMark(int leg);              // ' ' for leg 0 and legs beyond the letters
int LegOfMark(std::string_view record);  // -1 when the record names no leg

// The bib of leg k of a team with bib `teamBib` in a class of `legs` legs, by the class's
// flags (same bib on every leg, leg number last); alternation is not applied.
int LegBib(int cls, int teamBib, int leg, int legs);

// The records of the competitor's team, in table order. Mostly those carrying its team
// number; where two relay teams carry one number (two desks each numbered a team, unaware
// of the other), only those of its own team: a leg belongs to the team whose bib its own
// follows (a team under a clash bib has its legs under theirs). Empty without a number.
std::vector<int16_t> OwnTeamRecords(int competitor);
// The team record (leg 0) of the competitor's team; where two relay teams carry its
// number, its own team's. -1 without a team number or team record, or outside the table.
int OwnTeamRecord(int competitor);

// Clears the team number of every record of the team (draw groups kept); returns how many.
int DissolveTeam(int team);
// The competitor itself when the class has legs, else its team's record; -1 when it
// has no team or no team record. A negative index is returned as it is.
int FindTeamRecord(int cls, int competitor);
// The team record (leg 0) of the number; -1 for 0 or none.
int FindTeamRecordByNumber(int team);
// The class's legs; else the legs of the class of the competitor's team record; 1
// without either.
int GetTeamLegCount(int cls, int competitor);
// The largest number of legs over the classes.
int GetMaxLegCount();
bool HasRelayClasses();

// Fills members[0..maxLeg] (members.size() > maxLeg) with the team record and the
// records of legs 1..maxLeg, -1 where none. Returns the leg now running (the first of
// 1..legs-1 without a finish, else legs), 0 without a team, -2 two records on one leg
// (or a leg number beyond maxLeg), -3 a team size that differs from its class's legs,
// -4 a missing leg. With `notice`, each fault is told; without, a second record on a
// leg is ignored and a differing size is taken from the records found.
int CheckRelayTeam(int competitor, std::span<int16_t> members, int maxLeg,
                   const OperatorNotice& notice = {});

// The indexes of the records of the competitor's team (itself included) in table
// order, at most out.size(); ended by kEndOfMembers when there is room. Returns how
// many were written.
int CollectTeamMembers(int competitor, std::span<uint16_t> out);

// For the relay class's first team: out[k] the distance after leg k, summed up; out[0]
// is 0. Returns the class's legs (0 without competitors). `mismatch` is set when the
// class's own distance is given and differs from the legs' sum (the caller asks
// "Osuuspituuksissa heittoa"). out holds legs + 1 entries; legs beyond it are skipped.
int GetCumulativeLegDistances(int relayClass, std::span<float> out, bool* mismatch = nullptr);

// Deletes every record of the record's team (OwnTeamRecords), from the last index down, asking `ask` about
// each unless `silent`; members are followed through what is applied while a question is
// open. Returns the class's count afterwards; 0 when the record has no team number.
int DeleteRelayTeam(int competitor, bool silent, const OperatorQuestion& ask = {},
                    const OperatorNotice& notice = {});

}  // namespace tikora
