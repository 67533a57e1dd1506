/*
 * Builds, numbers, repairs and moves relay teams in the shared competitor table, where a team is a
 * record with leg 0 and its legs are records carrying the same team number. Whole-team functions
 * take a member list: slot 0 is the team record, slot k leg k, and -1 an empty slot. AddRelayTeam
 * settles number and bib first, then takes records and has RenumberTeamLegs write the leg bibs.
 * Two teams may share a number, so a team's own records come from OwnTeamRecords, which also
 * depends on bibs. PlacesOf runs before bibs or classes change, CommentsFollowRecords after.
 */
#include "registration/relay_team_records.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/log.h"
#include "core/relay_teams.h"
#include "core/result_computation.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "core/work_folder.h"
#include "network/event_output.h"
#include "platform/ini.h"
#include "registration/competitor_copy.h"
#include "services/class_selection.h"
#include "registration/relay_leg_classes.h"
#include "results/comments.h"

namespace tikora {
namespace {

// Bibs are stored as int16_t, so 32767 is the last one that survives the cast.
constexpr int kLargestBib = INT16_MAX;

int Count() { return Event().CompetitorCount(); }
int ClassCount() { return Event().ClassCount(); }
bool IsRecord(int index) { return index >= 0 && index < Count(); }
// Bounded by the table's room, not by the classes in use, so it accepts index 0 and indexes past
// ClassCount(). Functions that add or move records test 1..ClassCount() themselves.
bool IsClassIndex(int cls) { return cls >= 0 && cls < Event().MaxClasses(); }

// The number sits above three low bits that belong to something else and must be kept: team 5 over
// low bits 2 gives 5 * 8 + 2 = 42. Thirteen bits remain, so a number above 8191 would lose its top
// bits in the cast.
void SetTeamNumber(Competitor& c, int team) {
  c.teamWord = static_cast<uint16_t>((team << 3) | (c.teamWord & 7));
}

// Text up to its first control character, blank padded to the field.
template <size_t N>
void CopyUpToControl(std::array<char, N>& field, std::string_view text) {
  // Blanks go in first so that a short text leaves no rest of the old value. A text longer than
  // the field is cut, and no terminating zero is written.
  field.fill(' ');
  for (size_t i = 0; i < N && i < text.size(); ++i) {
    if (static_cast<unsigned char>(text[i]) < ' ') break;
    field[i] = text[i];
  }
}

// The class of leg k of a team of class `cls`: cls + k up to the last class; a relay
// class there means no leg classes, and the leg stays with the previous record's class.
int LegClass(int cls, int leg, int previousClass) {
  // With 10 classes, leg 2 of class 4 gets class 6, while leg 3 of class 9 is held at 10.
  const int legClass = std::min(cls + leg, ClassCount());
  return ClassAt(legClass).legs > 0 ? previousClass : legClass;
}

// The bib a team added to a drawn class takes: below the lowest of the class when that
// is free, else above the highest; the first number for the class's first team.
int DrawnClassBib(int cls) {
  const ClassRecord& c = ClassAt(cls);
  bool any = false;
  for (int i = 0; i < Count() && !any; ++i) any = CompetitorAt(i).classIndex == cls;
  // An empty class is settled here, before the lowest and highest bibs are asked for. A first
  // number of zero or less becomes 1.
  if (!any) return std::max<int>(c.firstNumber, 1);
  const int below = LowestBibInClass(cls, -1) - 1;
  // In a class with bibs 20 to 25 the new team gets 19. When the lowest is already 1, 0 is no bib
  // and the team goes above the highest.
  if (below >= 1 && !IsBibUsedInClass(cls, below)) return below;
  return HighestBibInClass(cls) + 1;
}

// Where a new team's bib must be free: its class, or every class for a class of one leg.
int BibScope(int cls) { return ClassAt(cls).legs == 1 ? 0 : cls; }

void CopyIdentity(Competitor& to, const Competitor& from, bool withFisCode) {
  to.name = from.name;
  to.bib = from.bib;
  to.tag = from.tag;
  to.tag2 = from.tag2;
  to.licence = from.licence;
  to.nation = from.nation;
  if (withFisCode) to.fisCode = from.fisCode;
}

// Walks the chains of an alternating team: for leg k of 1..r, legs k + r, k + 2r, ...
// up to `legs`. `visit` returns false to end the chain.
template <class Visit>
int WalkAlternatingChains(int legs, std::span<int16_t> members, int runners, Visit visit) {
  // Slots are indexed by leg number, so the list needs at least legs + 1 of them. With 6 legs and
  // 2 runners, runner 1 is paired with legs 3 and 5 and runner 2 with legs 4 and 6, m being 1 and
  // then 2.
  if (runners < 1 || legs >= static_cast<int>(members.size())) return -1;
  for (int k = 1; k <= runners && k <= legs; ++k) {
    if (members[k] < 0) return -1;
    int m = 0;
    for (int j = k + runners; j <= legs; j += runners) {
      ++m;
      const int result = visit(k, j, m);
      // A negative result ends the whole walk and goes to the caller; zero ends only this runner's
      // chain. Legs visited before that keep their changes.
      if (result < 0) return result;
      if (result == 0) break;
    }
  }
  return std::max(legs, 1);
}

// A team number the team word holds for a record that leaves its team: the next one,
// else the lowest unused, else none.
int FreeTeamNumber() {
  // Going above the highest number is tried first; gaps are searched only when that passes the
  // limit. Zero means no number is left, which works because zero elsewhere marks a record without
  // a team.
  const uint32_t next = NextTeamId(0, Count());
  if (next <= kMaxTeamNumber) return static_cast<int>(next);
  std::vector<bool> used(kMaxTeamNumber + 1, false);
  for (int i = 0; i < Count(); ++i) used[static_cast<size_t>(TeamNumber(CompetitorAt(i)))] = true;
  for (int team = 1; team <= kMaxTeamNumber; ++team)
    if (!used[static_cast<size_t>(team)]) return team;
  return 0;
}

}  // namespace

// `start` is a floor: with no numbered teams and a start of 0 the answer is 1. The result is not
// held to kMaxTeamNumber, so callers compare it before storing it.
uint32_t NextTeamId(uint32_t start, int count) {
  uint32_t highest = start;
  for (int i = 0; i < count && i < Count(); ++i)
    highest = std::max<uint32_t>(highest, static_cast<uint32_t>(TeamNumber(CompetitorAt(i))));
  return highest + 1;
}

bool LegBibsFit(int cls, int teamBib, int legs) {
  if (!IsClassIndex(cls)) return false;
  // A clash bib is negative and its legs mirror those of the positive bib, so only the size
  // counts.
  const int magnitude = std::abs(teamBib);
  if (magnitude > kLargestBib) return false;
  // Alternating legs repeat the bibs of the first runners: only theirs come from the rule.
  const int runners = (ClassAt(cls).flags[1] & kClassPairSprintMask) + 1;
  const int ruled = runners > 1 ? std::min(legs, runners) : legs;
  for (int leg = 1; leg <= ruled; ++leg)
    if (std::abs(LegBib(cls, magnitude, leg, legs)) > kLargestBib) return false;
  return true;
}

bool LegBibsFit(int cls, int teamBib) { return IsClassIndex(cls) && LegBibsFit(cls, teamBib, ClassAt(cls).legs); }

int LargestFittingTeamBib(int cls) {
  // Zero is both the answer for a class where nothing fits and the lower end of the search, so it
  // has to be tested before halving starts.
  if (!LegBibsFit(cls, 0)) return 0;
  // The leg bibs grow with the team bib: the last that fits is found by halving.
  int fits = 0, fails = kLargestBib + 1;
  // `fits` always passes the test and `fails` never does; it starts at 32768, which LegBibsFit
  // refuses outright. The midpoint lies strictly between them, so the gap shrinks each round until
  // they are neighbours.
  while (fails - fits > 1) {
    const int mid = fits + (fails - fits) / 2;
    (LegBibsFit(cls, mid) ? fits : fails) = mid;
  }
  return fits;
}

std::string LegBibsDoNotFitText(int cls, int teamBib) {
  const std::string code = IsClassIndex(cls) ? AnsiToUtf8(TrimmedField(ClassAt(cls).code.data(), 6)) : std::string();
  char text[200];
  snprintf(text, sizeof text,
           "Joukkueen nro %d ei sovi sarjaan %s: osuuksien numerot menisiv\xC3\xA4t yli %d.\n"
           "Suurin sopiva joukkueen nro on %d.",
           teamBib, code.c_str(), kLargestBib, LargestFittingTeamBib(cls));
  return text;
}

std::string LegLeavesTeamText(int legBib, int teamBib, int team) {
  char text[200];
  snprintf(text, sizeof text,
           "Osuuden numero %d ei seuraa joukkueen numeroa %d, ja joukkuetunniste %d on toisellakin joukkueella",
           legBib, teamBib, team);
  return text;
}

namespace {

// Leg 0 alone does not make a team record: it must also carry a team number and stand in a class
// that has legs. An individual competitor fails on the last two.
bool IsRelayTeamRecord(int index) {
  if (!IsRecord(index)) return false;
  const Competitor& c = CompetitorAt(index);
  return c.leg == 0 && TeamNumber(c) != 0 && IsClassIndex(c.classIndex) && ClassAt(c.classIndex).legs > 0;
}

// The relay team record among the record's own team; -1 none.
int OwnRelayTeamRecord(int record) {
  for (int16_t i : OwnTeamRecords(record))
    if (IsRelayTeamRecord(i)) return i;
  return -1;
}

}  // namespace

bool LegStaysInTeamUnder(int leg, int bib) {
  if (!IsRecord(leg)) return true;
  const int team = OwnRelayTeamRecord(leg);
  // True also covers the cases with nothing to lose: no such record, no relay team, or the record
  // being the team itself.
  if (team < 0 || team == leg) return true;
  Competitor& c = CompetitorAt(leg);
  const int16_t old = c.bib;
  // The new bib is written only for the length of the question, because OwnTeamRecords reads bibs
  // from the table. The old one must be back before any return, or the trial would become a real
  // change.
  c.bib = static_cast<int16_t>(bib);
  const std::vector<int16_t> own = OwnTeamRecords(leg);
  c.bib = old;
  return std::find(own.begin(), own.end(), team) != own.end();
}

// Looks for a clash that the team number cannot resolve: another relay team with the same class,
// bib and number. A negative clash bib matches only the same negative bib.
int TeamOfSameNumberWearing(int teamRecord, int cls, int bib) {
  if (!IsRecord(teamRecord)) return -1;
  const int team = TeamNumber(CompetitorAt(teamRecord));
  if (team == 0) return -1;
  for (int i = 0; i < Count(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (i != teamRecord && c.classIndex == cls && c.bib == bib && TeamNumber(c) == team && IsRelayTeamRecord(i))
      return i;
  }
  return -1;
}

std::string BibOfSameNumberText(int bib, int otherTeam) {
  if (!IsRecord(otherTeam)) return {};
  const Competitor& other = CompetitorAt(otherTeam);
  char text[160];
  snprintf(text, sizeof text, "Numero %d on jo joukkueella %s, jolla on sama joukkuetunniste %d", bib,
           TrimmedField(other.name.data(), 32).c_str(), TeamNumber(other));
  return text;
}

// Unlike TeamOfSameNumberWearing this ignores class and bib, so a shared number is found anywhere
// in the event.
int OtherTeamOfSameNumber(int teamRecord) {
  if (!IsRelayTeamRecord(teamRecord)) return -1;
  const int team = TeamNumber(CompetitorAt(teamRecord));
  for (int i = 0; i < Count(); ++i)
    if (i != teamRecord && IsRelayTeamRecord(i) && TeamNumber(CompetitorAt(i)) == team) return i;
  return -1;
}

// The other team keeps the shared number and only the records in `own` are renumbered. The caller
// collects that list beforehand, while the records still carry the old number. Zero means either
// that nothing was shared or that no number was free; the log has a line only for the latter.
int GiveTeamItsOwnNumber(int teamRecord, std::span<const int16_t> own) {
  const int other = OtherTeamOfSameNumber(teamRecord);
  if (other < 0) return 0;
  const int old = TeamNumber(CompetitorAt(teamRecord));
  const std::string name = TrimmedField(CompetitorAt(teamRecord).name.data(), 32);
  const std::string otherName = TrimmedField(CompetitorAt(other).name.data(), 32);
  const int number = FreeTeamNumber();
  char text[200];
  if (number == 0) {
    snprintf(text, sizeof text,
             "Joukkueelle %s ei ole vapaata joukkuetunnistetta (%d yhteinen joukkueen %s kanssa)", name.c_str(), old,
             otherName.c_str());
    AppendLog("Joukkuenumero", text);
    return 0;
  }
  for (int16_t i : own)
    if (IsRecord(i) && TeamNumber(CompetitorAt(i)) == old) SetTeamNumber(CompetitorAt(i), number);
  snprintf(text, sizeof text, "Joukkueelle %s annettiin oma joukkuetunniste %d (oli %d, yhteinen joukkueen %s kanssa)",
           name.c_str(), number, old, otherName.c_str());
  AppendLog("Joukkuenumero", text);
  return number;
}

// A reading counterpart of RepairRelayTeam: it places the records without changing them. An empty
// list means `teamRecord` is no relay team.
std::vector<int16_t> OwnTeamList(int teamRecord, int slots) {
  if (!IsRelayTeamRecord(teamRecord)) return {};
  const int team = TeamNumber(CompetitorAt(teamRecord));
  const std::vector<int16_t> own = OwnTeamRecords(teamRecord);
  int highest = 0;
  for (int16_t i : own) highest = std::max<int>(highest, CompetitorAt(i).leg);
  // The list grows to the highest leg found, so indexing by a record's leg stays in bounds: with 4
  // slots asked and a leg 5 present it gets 6.
  std::vector<int16_t> members(static_cast<size_t>(std::max(slots, highest + 1)), -1);
  members[0] = static_cast<int16_t>(teamRecord);
  for (int16_t i : own) {
    const Competitor& c = CompetitorAt(i);
    if (c.leg == 0 || TeamNumber(c) != team) continue;
    // When two records claim the same leg, the first in OwnTeamRecords order holds the slot and
    // the other is left out.
    if (members[c.leg] < 0) members[c.leg] = i;
  }
  return members;
}

// Returns the first leg without a record, or legs + 1 when all were numbered: a three-leg team
// lacking leg 2 gives 2. Legs after the gap keep their old bibs. The refusals come before any bib
// is written.
int RenumberTeamLegs(int legs, std::span<int16_t> members, int teamBib) {
  if (members.empty() || !IsRecord(members[0]) || legs >= static_cast<int>(members.size())) return -1;
  const int cls = CompetitorAt(members[0]).classIndex;
  if (!IsClassIndex(cls) || ClassAt(cls).legs != legs) return -1;
  // A bib beyond the field would be stored wrapped round to a clash bib: the leg of no team.
  if (!LegBibsFit(cls, teamBib, legs)) return kLegBibsDoNotFit;
  const int runners = (ClassAt(cls).flags[1] & kClassPairSprintMask) + 1;
  // A team under a clash bib (-5) has its legs under minus the bibs of its own bib (-105,
  // -205): the rule applied to -5 itself would give bibs that follow another team's (95),
  // or none (-49), and the legs would be taken for the other team of the number.
  const int sign = teamBib < 0 ? -1 : 1;
  int leg = 1;
  for (; leg <= legs && IsRecord(members[leg]); ++leg) {
    int bib = sign * LegBib(cls, sign * teamBib, leg, legs);
    if (runners > 1 && leg > runners) {
      // Leg 5 with 2 runners maps to (5 - 1) % 2 + 1 = leg 1. That leg comes earlier in the loop,
      // so its bib is already the new one.
      const int first = members[(leg - 1) % runners + 1];
      if (IsRecord(first)) bib = CompetitorAt(first).bib;
    }
    Competitor& c = CompetitorAt(members[leg]);
    c.bib = static_cast<int16_t>(bib);
  }
  return leg;
}

// Must be taken before the change, since CommentsFollowRecords finds the moved records by
// comparing these places with the table.
std::vector<RecordPlace> PlacesOf(std::span<const int16_t> records) {
  std::vector<RecordPlace> places;
  for (int16_t i : records)
    if (IsRecord(i)) places.push_back({i, CompetitorAt(i).classIndex, CompetitorAt(i).bib});
  return places;
}

// Comments are filed under class code and bib, so they have to be moved when either changes. Call
// this after the records hold their new values.
void CommentsFollowRecords(std::span<const RecordPlace> before) {
  struct Move {
    RecordPlace from;
    std::string oldSection, newSection;
  };
  // An empty string stands for a class whose section name cannot be made.
  auto section = [](int cls, int bib) {
    std::string code;
    if (cls < 0 || cls >= Event().MaxClasses() || MakeCommentSection(&code, cls, -1) < 0) return std::string();
    return code + "-" + std::to_string(bib);
  };
  std::vector<Move> pending;
  for (const RecordPlace& p : before) {
    if (!IsRecord(p.index)) continue;
    const Competitor& c = CompetitorAt(p.index);
    if (c.classIndex == p.cls && c.bib == p.bib) continue;
    pending.push_back({p, section(p.cls, p.bib), section(c.classIndex, c.bib)});
  }
  // A move waits while another record still stands on the section it goes to.
  auto waits = [&](const Move& m) {
    // If one record goes 105 to 106 and another 106 to 107, the second moves first; otherwise the
    // comments of both would meet under 106. Records leaving the same section do not hold each
    // other up.
    return std::any_of(pending.begin(), pending.end(), [&](const Move& other) {
      return &other != &m && other.oldSection != m.oldSection && other.oldSection == m.newSection;
    });
  };
  while (!pending.empty()) {
    const auto next = std::find_if(pending.begin(), pending.end(), [&](const Move& m) { return !waits(m); });
    // Every move left waits for another, as when 105 and 106 change places. No order would keep
    // the comments apart, so they stay under the old bibs and the log names them.
    if (next == pending.end()) {
      std::string ring;
      for (const Move& m : pending) ring += " " + m.oldSection + "->" + m.newSection;
      AppendLog("Huomautukset", ("Huomautukset j\xe4iv\xe4t vanhoille numeroille:" + ring).c_str());
      return;
    }
    // Copied out because erasing from the vector invalidates the iterator. One move leaves the
    // list each round, so the loop ends.
    const RecordPlace from = next->from;
    pending.erase(next);
    MoveCommentSection(CompetitorAt(from.index).classIndex, from.index, from.cls, from.bib);
  }
}

// Finds any record wearing the bib, legs included, and not just team records. For a class of one
// leg the whole event is searched.
int RelayTeamBibHolder(int cls, int bib) {
  if (cls < 1 || cls > ClassCount()) return -1;
  const int scope = BibScope(cls);
  for (int i = 0; i < Count(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if ((scope == 0 || c.classIndex == scope) && c.bib == bib) return i;
  }
  return -1;
}

int RelayTeamBib(int cls, int bib) {
  if (cls < 1 || cls > ClassCount()) return bib;
  // A drawn class chooses the bib itself and ignores the one asked for.
  if (ClassAt(cls).flags[0] & kClassDrawn) return DrawnClassBib(cls);
  // With 40 records and no bib given, 41 is tried; if that is taken and the highest in scope is
  // 60, the team gets 61. Whether the leg bibs then fit is left to the caller to test.
  const int teamBib = bib < 1 ? Count() + 1 : bib;
  return IsBibUsedInClass(BibScope(cls), teamBib) ? HighestBibInClass(BibScope(cls)) + 1 : teamBib;
}

int AddRelayTeam(int cls, int bib, std::string_view club, std::string_view teamName, int team,
                 const OperatorNotice& notice) {
  if (cls < 1 || cls > ClassCount()) return -2;
  const ClassRecord& klass = ClassAt(cls);
  const int legs = klass.legs;
  const int first = Count();
  const bool drawn = (klass.flags[0] & kClassDrawn) != 0;

  // Everything that can refuse is decided before a record is taken.
  const int teamBib = RelayTeamBib(cls, bib);
  // The number is at least the bib and above every number in use: with 12 next, bib 30 gives 30
  // and bib 5 gives 12. A positive `team` overrides this.
  int number = std::max<int>(static_cast<int>(NextTeamId(0, first)), teamBib);
  if (team > 0) number = team;
  if (number > kMaxTeamNumber) {
    char text[96];
    snprintf(text, sizeof text, "Joukkueen numero %d on suurempi kuin %d", number, kMaxTeamNumber);
    if (notice) notice({text, "Virhe"});
    return -4;
  }
  if (!LegBibsFit(cls, teamBib)) {
    if (notice) notice({LegBibsDoNotFitText(cls, teamBib), "Virhe"});
    return kTeamBibDoesNotFit;
  }
  // The legs run where the class's teams already run theirs: a class made without leg
  // classes keeps its legs in itself, and the classes that came after it since (another
  // class, a sprint's heats) are none of its legs.
  std::vector<int16_t> legClasses(static_cast<size_t>(legs) + 1, -1);
  const bool legsByTeams = GetTeamLegClasses(cls, legClasses, legs, -1) >= 0;
  if (AllocateCompetitorRecords(cls, 0) < 0) {
    if (notice) notice({"Lisäysvirhe", "Virhe"});
    return -1;
  }
  std::vector<int16_t> members(static_cast<size_t>(legs) + 2, -1);
  // The new records are consecutive, the team at `first` and leg k at first + k.
  // CopyRelayTeamToClass relies on this layout.
  for (int k = 0; k <= legs; ++k) members[static_cast<size_t>(k)] = static_cast<int16_t>(first + k);

  Competitor& t = CompetitorAt(first);
  InitCompetitorRecord(t);
  CopyUpToControl(t.name, teamName);
  CopyUpToControl(t.club, club);
  t.classIndex = static_cast<int16_t>(cls);
  t.flags &= ~kFlagThousandths;
  t.startTime = klass.firstStart;
  t.bib = static_cast<int16_t>(teamBib);
  if (drawn) {
    t.flags |= kFlagLateEntry;
    // Not announced: no other workstation has the record yet and would refuse the start
    // as a change of a competitor it lacks; the team goes to them as whole records.
    SetStartTime(first, CalcStartTime(teamBib, klass.firstNumber, klass.firstStart, klass.parallel,
                                      klass.interval),
                 false, false);
    RecountClass(cls);
  }
  SetTeamNumber(CompetitorAt(first), number);

  for (int k = 1; k <= legs; ++k) {
    const int index = first + k;
    Competitor& c = CompetitorAt(index);
    InitCompetitorRecord(c);
    const Competitor& teamRecord = CompetitorAt(first);
    c.club = teamRecord.club;
    SetTeamNumber(c, number);
    if (drawn) c.flags |= kFlagLateEntry;
    c.leg = static_cast<uint8_t>(k);
    const int byTeams = legClasses[static_cast<size_t>(k)];
    // The fallback reads the class of the record before, so legs must be built in ascending order.
    // For leg 1 that record is the team itself, which keeps the leg in the team's class when the
    // next class is a relay.
    c.classIndex = static_cast<int16_t>(legsByTeams && IsClassIndex(byTeams) && byTeams >= 1 && byTeams <= ClassCount()
                                            ? byTeams
                                            : LegClass(cls, k, CompetitorAt(index - 1).classIndex));
    CopyUpToControl(c.name, "U");
    // Only the first leg has a start time of its own to take; the later ones depend on the leg
    // before them.
    if (k == 1) SetStartTime(index, CompetitorAt(first).startTime, false, false);
  }
  // Runs once every leg record exists, as it stops at the first gap. The bibs were already found
  // to fit before the records were taken.
  RenumberTeamLegs(legs, members, teamBib);
  Sarjatarkistus();
  return first;
}

int CopyRelayTeamToClass(int source, int target, uint32_t lane, int bib, bool copyBibAndTags,
                         const OperatorNotice& notice) {
  if (!IsRecord(source) || target < 1 || target > ClassCount()) return -2;
  const int sourceLegs = ClassAt(CompetitorAt(source).classIndex).legs;
  const int targetLegs = ClassAt(target).legs;
  const Competitor& s = CompetitorAt(source);
  const std::string club(s.club.data(), s.club.size());
  const std::string name(s.name.data(), s.name.size());
  const int fresh = AddRelayTeam(target, bib, club, name, 0, notice);
  if (fresh < 0) return -2;
  std::vector<int16_t> from(static_cast<size_t>(sourceLegs) + 2, -1);
  if (CheckRelayTeam(source, from, sourceLegs, notice) < 1) return -1;
  // Only legs both classes have are copied: from 3 legs to 4, slots 0 to 3 are filled and leg 4
  // keeps what AddRelayTeam gave it.
  for (int j = 0; j <= std::min(sourceLegs, targetLegs); ++j) {
    if (from[static_cast<size_t>(j)] < 0) continue;
    const Competitor& a = CompetitorAt(from[static_cast<size_t>(j)]);
    Competitor& b = CompetitorAt(fresh + j);
    CopyField(b.name.data(), a.name.data(), static_cast<int>(a.name.size()));
    CopyField(b.club.data(), a.club.data(), static_cast<int>(a.club.size()));
    b.licence = a.licence;
    b.fisCode = a.fisCode;
    if (copyBibAndTags) {
      b.bib = a.bib;
      b.tag = a.tag;
      b.tag2 = a.tag2;
    }
    // The low four bits of the lane land in bits 16 to 19, so lane 18 is stored as 2.
    b.flags = (b.flags & ~(kFlagTrackMask | kFlagThousandths)) | ((lane & 15) << 16);
    b.startTime = 0;
  }
  const int alternation = ClassAt(target).flags[1] & kClassPairSprintMask;
  // The stored value is one less than the number of runners. Going from 2 legs to 6 with two
  // runners, legs 3 and 5 take the identity of leg 1, and 4 and 6 that of leg 2.
  if (sourceLegs != targetLegs && alternation) {
    std::vector<int16_t> copy(static_cast<size_t>(targetLegs) + 2, -1);
    if (CheckRelayTeam(fresh, copy, targetLegs, notice) < 1) return -1;
    CopyAlternatingLegs(targetLegs, copy, alternation + 1);
  }
  return fresh;
}

int FillAlternatingLegs(int legs, std::span<int16_t> members, int runners, const OperatorNotice& notice) {
  std::vector<int> created(static_cast<size_t>(runners > 0 ? runners + 1 : 1), 0);
  return WalkAlternatingChains(legs, members, runners, [&](int k, int j, int m) -> int {
    const int runner = members[k];
    if (members[j] < 0) {
      const Competitor& r = CompetitorAt(runner);
      const int track = StartTrack(r);
      const int team = TeamNumber(r);
      // A missing leg lies m rounds after the runner's own, in class as well as in leg: a runner
      // on leg 1 in class 5, two runners, m = 2, gives class 9 and leg 5.
      const int cls = std::min(r.classIndex + m * runners, ClassCount());
      const int leg = r.leg + m * runners;
      if (leg > legs) return -2;
      const int copy = CopyCompetitorToClass(runner, cls, track, true, false, notice);
      if (copy < 0) return -2;
      Competitor& c = CompetitorAt(copy);
      SetTeamNumber(c, team);
      c.leg = static_cast<uint8_t>(leg);
      // Entered in the caller's list, which thus has the created records when the walk is over.
      members[j] = static_cast<int16_t>(copy);
    }
    // Done for existing legs too, so they follow the runner's current name, bib and tags. The FIS
    // code is left out here, whereas CopyAlternatingLegs includes it.
    CopyIdentity(CompetitorAt(members[j]), CompetitorAt(runner), false);
    return 1;
  });
}

int CopyAlternatingLegs(int legs, std::span<int16_t> members, int runners) {
  return WalkAlternatingChains(legs, members, runners, [&](int k, int j, int) -> int {
    // Creates nothing: the first missing leg ends this runner's chain and the next runner goes on.
    if (members[j] < 0) return 0;
    CopyIdentity(CompetitorAt(members[j]), CompetitorAt(members[k]), true);
    return 1;
  });
}

int RepairRelayTeam(int competitor, std::span<int16_t> members, int legs, int bib, std::string_view club) {
  if (!IsRecord(competitor)) return 0;
  const int team = TeamNumber(CompetitorAt(competitor));
  if (team == 0 || members.empty()) return 0;
  // The list bounds every slot: a leg number from a record never indexes past it.
  const int room = static_cast<int>(members.size()) - 1;
  legs = std::clamp(legs, 0, room);
  std::fill(members.begin(), members.end(), static_cast<int16_t>(-1));
  int current = legs;
  int baseClass = 1;
  auto detach = [&](int index) {
    // The number is looked up anew for each record, so a second detached record sees the first
    // one's number as taken.
    SetTeamNumber(CompetitorAt(index), FreeTeamNumber());
  };
  // The team's own records: where another relay team carries the same number (two desks
  // each numbered a team), that team's records are none of this one's to place or detach.
  for (int16_t i : OwnTeamRecords(competitor)) {
    Competitor& c = CompetitorAt(i);
    if (TeamNumber(c) != team) continue;
    if (c.leg != 0) {
      // A leg keeps its slot if it is in range and nobody was there before. Otherwise it takes the
      // first empty slot and its leg number is rewritten: with slots 0 to 2 filled, a second leg 2
      // becomes leg 3.
      if (c.leg <= current && members[c.leg] < 0) {
        members[c.leg] = static_cast<int16_t>(i);
        continue;
      }
      int slot = 0;
      while (slot <= current && members[slot] >= 0) ++slot;
      if (slot <= current) {
        members[slot] = static_cast<int16_t>(i);
        c.leg = static_cast<uint8_t>(slot);
      } else {
        detach(i);
      }
      continue;
    }
    // A leg 0 record in a class without legs is no relay team and is passed over untouched.
    if (!IsClassIndex(c.classIndex) || ClassAt(c.classIndex).legs == 0) continue;
    const int classLegs = std::min<int>(ClassAt(c.classIndex).legs, room);
    if (members[0] < 0) {
      members[0] = static_cast<int16_t>(i);
      baseClass = c.classIndex;
      // The class of the team record, not the caller's `legs`, decides from here on how many slots
      // count.
      current = classLegs;
    } else if (classLegs > current) {
      detach(members[0]);
      members[0] = static_cast<int16_t>(i);
      baseClass = c.classIndex;
      current = classLegs;
    } else {
      detach(i);
    }
  }
  const int automatic = platform::ProfileGetInt("Maali", "Autolis\xe4ys", 0, WorkFilePath("Tikora.ini"));
  for (int slot = 0; slot <= current; ++slot) {
    if (members[slot] >= 0) continue;
    // A setting of 1 or more names one class for all added records; otherwise slot 2 of a team in
    // class 4 goes to class 6. Relay classes are then stepped over, as a leg belongs in an
    // ordinary one.
    int cls = automatic >= 1 ? automatic : baseClass + slot;
    if (cls < 1 || cls > ClassCount()) cls = 1;
    while (cls < ClassCount() && ClassAt(cls).legs > 0) ++cls;
    const int index = AddCompetitor(cls, bib, "U", false);
    // A failed addition leaves the slot at -1, so callers still have to test each slot.
    if (index < 0) continue;
    Competitor& c = CompetitorAt(index);
    SetTeamNumber(c, team);
    c.leg = static_cast<uint8_t>(slot);
    CopyUpToControl(c.club, club);
    members[slot] = static_cast<int16_t>(index);
  }
  return current;
}

namespace {

// `n` is the last slot, inclusive, so 0 touches the team record alone. Bits are cleared before
// others are set, and empty slots are skipped.
void SetTeamFlag(std::span<const int16_t> members, int n, uint32_t set, uint32_t clear) {
  for (int k = 0; k <= n && k < static_cast<int>(members.size()); ++k) {
    const int index = members[k];
    if (!IsRecord(index)) continue;
    Competitor& c = CompetitorAt(index);
    c.flags = (c.flags & ~clear) | set;
  }
}

}  // namespace

void SetTeamOutsideCompetition(std::span<const int16_t> members, int n, bool on) {
  const uint32_t flag = kFlagOutsideCompetition;
  SetTeamFlag(members, n, on ? flag : 0u, on ? 0u : flag);
}

void SetTeamNotStarted(std::span<const int16_t> members, int n, bool on) {
  if (on) {
    SetTeamFlag(members, n, kFlagDidNotStart | kFlagOutOfResults, 0);
    return;
  }
  for (int k = 0; k <= n && k < static_cast<int>(members.size()); ++k) {
    const int index = members[k];
    if (!IsRecord(index)) continue;
    // Being out of the results may have another cause. A disqualified leg loses only the
    // did-not-start flag, while one without another status returns to the results. This is why
    // each record is judged by itself.
    const uint32_t others = kFlagDisqualified | kFlagDidNotFinish | kFlagDoctorsNote | kFlagStatusCsp;
    const uint32_t clear = (CompetitorAt(index).flags & others) ? kFlagDidNotStart
                                                                 : kFlagDidNotStart | kFlagOutOfResults;
    SetTeamFlag(std::span<const int16_t>(&members[k], 1), 0, 0, clear);
  }
}

// Moves only the legs; the team record in slot 0 and legs beyond the target class's count keep
// their class. Returns how many records changed class, so 0 is a success and -2 a refusal.
int MoveTeamLegsToClass(int cls, std::span<int16_t> members, int legCount, int skip) {
  if (cls < 1 || cls > ClassCount()) return -2;
  const int legs = ClassAt(cls).legs;
  if (legs >= static_cast<int>(members.size())) return -2;
  std::vector<int16_t> legClasses(static_cast<size_t>(legs) + 1);
  if (GetTeamLegClasses(cls, legClasses, legs, skip) == -2) return -2;
  int moved = 0;
  for (int k = 1; k <= legs && k <= legCount; ++k) {
    const int index = members[k];
    if (!IsRecord(index)) continue;
    Competitor& c = CompetitorAt(index);
    const int legClass = std::min<int>(legClasses[static_cast<size_t>(k)], ClassCount());
    if (c.classIndex == legClass) continue;
    c.classIndex = static_cast<int16_t>(legClass);
    ++moved;
  }
  // Runs even when no leg moved, after all class changes are in the table.
  Sarjatarkistus();
  return moved;
}

}  // namespace tikora
