// Relay teams as groups of competitor records: the team record (leg 0) and one record
// per leg, tied by the team number in bits 3-15 of the team word. Creating, numbering,
// copying, repairing and deleting such groups. A team list holds legs + 1 competitor
// indexes: slot 0 the team record, slot k the record of leg k, -1 where one is missing.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/operator_message.h"
#include "core/relay_teams.h"

namespace tikora {

// The largest team number the team word holds.
inline constexpr int kMaxTeamNumber = 8191;

// max(start, highest team number among records 0..count-1) + 1.
uint32_t NextTeamId(uint32_t start, int count);
// LegBib, the bib of a leg from its team's, is with the team lookups (core/relay_teams.h).

// RenumberTeamLegs for a team whose leg bibs would not fit the bib field: nothing written.
inline constexpr int kLegBibsDoNotFit = -2;
// AddRelayTeam for a team bib whose leg bibs would not fit: nothing created.
inline constexpr int kTeamBibDoesNotFit = -5;

// Whether a team of relay class `cls` wearing `teamBib` can have its legs 1..legs
// numbered by the class's leg-bib rule: the team bib and every leg bib the rule gives
// (alternating legs repeat the first runners') fit a competitor's 16-bit bib field. A
// team under a clash bib (-N) fits as N does. Every writer of leg bibs asks this first;
// a bib that does not fit would be stored wrapped round to a clash bib, the leg then of
// no team.
bool LegBibsFit(int cls, int teamBib, int legs);
bool LegBibsFit(int cls, int teamBib);  // the class's own legs
// The largest team bib whose legs fit in the class (0 when none does).
int LargestFittingTeamBib(int cls);
// What the operator is told of a team bib whose legs do not fit (UTF-8): the bib, the
// class and the largest team bib that fits there.
std::string LegBibsDoNotFitText(int cls, int teamBib);

// What the operator is told of a leg bib that would hand the leg to the other team of
// its team number, or leave it between the two (cp1252): the leg's bib, its team's bib
// and the team number.
std::string LegLeavesTeamText(int legBib, int teamBib, int team);
// Whether leg record `leg` would stay with the team it is now of (OwnTeamRecords) under
// `bib`. A leg of a number that one team alone carries always stays; so does a leg that
// is of no team now.
bool LegStaysInTeamUnder(int leg, int bib);
// The relay team record other than `teamRecord` that carries its team number, is of
// class `cls` and wears `bib`; -1 none. Two such teams under one bib could no longer be
// told apart: their legs would follow both.
int TeamOfSameNumberWearing(int teamRecord, int cls, int bib);
// What the operator is told of that (cp1252): the bib, the other team's name, the number.
std::string BibOfSameNumberText(int bib, int otherTeam);
// The relay team record other than `teamRecord` (leg 0 of a class with legs) that carries
// its team number, the first in table order; -1 none.
int OtherTeamOfSameNumber(int teamRecord);
// Where relay team record `teamRecord`, given a new bib, shares its team number with
// another relay team (two desks each numbered a team, unaware of the other), the team's
// own records `own` (OwnTeamRecords taken before the bib changed: the team record and its
// legs) take a free number, so the two teams are apart everywhere, in files for other
// systems too; the log tells it. Returns the new number; 0 when the number is the team's
// own (kept), or when no number is free (logged, kept).
int GiveTeamItsOwnNumber(int teamRecord, std::span<const int16_t> own);
// The team list of relay team record `teamRecord` (leg 0 of a class with legs, with a
// team number) from its own records (OwnTeamRecords), at least `slots` entries: slot 0
// the team record, slot k its first record of leg k, -1 where none. Empty for any other
// record.
std::vector<int16_t> OwnTeamList(int teamRecord, int slots);

// Gives legs 1..legs their bibs from the team bib (alternating legs repeat the bibs of
// the first runners); a team under a clash bib (-5) gives its legs minus the bibs of its
// own (-105, -205), so they stay its legs beside another team of its number. -1 when `legs` differs from the class of slot 0 or the list is too
// short; kLegBibsDoNotFit, nothing written, when the leg bibs would not fit (LegBibsFit);
// else the first leg not handled (legs + 1 for a whole team).
int RenumberTeamLegs(int legs, std::span<int16_t> members, int teamBib);

// The bib AddRelayTeam gives a new team of relay class `cls` asked to wear `bib`: in a
// drawn class the late entry's bib the draw leaves free; else `bib` (below 1 the record
// count + 1) unless a competitor holds it in the class (in any class for a class of one
// leg), then the highest of that scope + 1.
int RelayTeamBib(int cls, int bib);
// Who holds `bib` where a new team of class `cls` needs it free (as RelayTeamBib); -1
// none.
int RelayTeamBibHolder(int cls, int bib);

// A new team of legs + 1 records in relay class `cls`; `team` <= 0 chooses the number.
// Returns the team record's index; -1 a full table ("Lisäysvirhe"); -4 a team number
// above kMaxTeamNumber; kTeamBibDoesNotFit a team bib (as RelayTeamBib gives it) whose
// leg bibs do not fit (nothing is created; each told to `notice`).
int AddRelayTeam(int cls, int bib, std::string_view club, std::string_view teamName, int team,
                 const OperatorNotice& notice = {});

// A copy of the team of record `source` in class `target`, its records on `lane`; with
// `copyBibAndTags` the bibs and tags come along. Returns the new team record; -2 when it
// could not be added, -1 when the source team is not whole (the new team stays).
int CopyRelayTeamToClass(int source, int target, uint32_t lane, int bib, bool copyBibAndTags,
                         const OperatorNotice& notice = {});

// Alternating teams of r runners: legs k + r, k + 2r, ... are run by leg k's runner.
// Fill creates the missing records (-1 a leg 1..r missing, -2 a copy failed); Copy only
// writes the existing ones. Both copy the runner's identity onto those legs.
int FillAlternatingLegs(int legs, std::span<int16_t> members, int runners,
                        const OperatorNotice& notice = {});
int CopyAlternatingLegs(int legs, std::span<int16_t> members, int runners);

// Rebuilds the team list of the record's team from its own records (OwnTeamRecords: not
// those of another team carrying the same number): a surplus record gets a team number
// of its own, a missing leg a new record ("U", `bib`, `club`). Returns the leg count
// used, 0 when the record has no team number.
int RepairRelayTeam(int competitor, std::span<int16_t> members, int legs, int bib,
                    std::string_view club);

// Flag 0x200 on slots 0..n, or DNS with out-of-results; each record is announced ('P').
void SetTeamOutsideCompetition(std::span<const int16_t> members, int n, bool on);
void SetTeamNotStarted(std::span<const int16_t> members, int n, bool on);

// Where a record stood before its bib or class changed.
struct RecordPlace {
  int index = -1;
  int cls = -1;
  int bib = 0;
};
// Where the records stand now (records of the table only).
std::vector<RecordPlace> PlacesOf(std::span<const int16_t> records);
// The comments of records whose bib or class changed go with them, each section from
// where its record stood to where it stands (MoveCommentSection), as an individual's goes
// with a bib changed on his sheet. A team's records may move onto sections that others
// among them leave (legs kept in the team's own class): a section is moved only once the
// record standing there has taken its own away. Sections that would go round in a ring
// stay where they are, and the log tells which.
void CommentsFollowRecords(std::span<const RecordPlace> before);

// Puts each leg record into the class that its leg has in class `cls`; -2 when the class
// has more legs than the list holds. Returns the number of records moved.
int MoveTeamLegsToClass(int cls, std::span<int16_t> members, int legCount, int skip);

}  // namespace tikora
