#include "network/change_order.h"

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
#include "network/change_order_internal.h"
#include "network/event_apply.h"
#include "network/message_block.h"
#include "network/receive_journal.h"
#include "results/comments.h"
#include "services/status_bar.h"

namespace tikora {

using namespace change_order_internal;

void TakeAppliedRecord(std::string_view record) {
  const Target t = TargetOf(record.substr(0, strnlen(record.data(), record.size())));
  // A class a received change left holding nobody keeps what it was given; so does one a
  // record of it came to (the latest start, which no record carries, with it).
  if (t.kind == Target::Move || (t.kind == Target::Deletion && !t.wholeClass) || WholeClassRecord(t))
    KeepGivenOfEmptiedClass(t.code);
  // A class deleted takes what it kept empty with it: one made again under its code is
  // another class.
  if (t.kind == Target::Deletion && t.wholeClass && FindClassByCode(t.code) < 1) {
    OrderState& o = Order();
    std::lock_guard<std::mutex> guard(o.lock);
    o.givenClasses.erase(t.code);
  }
  const bool competitor =
      t.kind == Target::Competitor || t.kind == Target::Move || (t.kind == Target::Deletion && !t.wholeClass);
  const int cls = t.kind == Target::ClassField && !t.comment ? FindClassByCode(t.code) : 0;
  TakeReceivedChanges(competitor, std::max(cls, 0));
}

namespace change_order_internal {

// The competitors this workstation moved (a draw, a sheet in a dialog still open) whose
// moves have not gone to the peers: where each competitor, by the key it had, is now.
// Those moves are stamped when they go, after every received change applied before, so
// they are later than all of them.
std::unordered_map<std::string, std::string> KeptMoves() {
  std::unordered_map<std::string, std::string> now;
  for (const FoundChange& f : KeptOwnMoves()) {
    const std::string from = CompetitorKey(Trimmed(f.oldCode), f.oldBib, f.leg);
    const std::string to = CompetitorKey(Trimmed(f.newCode), f.newBib, f.leg);
    const auto went = std::find_if(now.begin(), now.end(), [&from](const auto& p) { return p.second == from; });
    if (went != now.end())
      went->second = to;
    else
      now[from] = to;
  }
  std::erase_if(now, [](const auto& p) { return p.first == p.second; });
  return now;
}

// A change of the competitor held with `v` against what stands of his fields: false (and
// Stale) where a later change of its field stands; else the flags and fields of a whole
// record that later changes decided are kept.
bool WeighFields(const Versions& v, Decision& d, uint64_t s) {
  const Target& t = d.target;
  if (v.Field(t.field) > s) {
    d.verdict = Verdict::Stale;
    return false;
  }
  if ((SetsStartGiven(d.record[0]) || t.field == kWholeField) && v.Field(kStartGivenField) > s)
    d.keepFlags |= kFlagOwnStartTime;
  if (t.field == kWholeField)
    for (const RecordFields& f : kRecordFields)
      if (v.Field(f.field) > s) d.keep.push_back(&f);
  return true;
}

// A received change of a competitor whose personal fields a dialog still open changed
// here (its "Käytä"), not sent yet: those fields go stamped after every received change
// applied before them, so they are later than this one and stay as the dialog left them;
// the change takes the rest. Without it a whole record come again (a creation given
// twice, a copy) wrote over the club the sheet had given, and the held change then went
// out carrying what it had written: the operator's edit reached no workstation.
void KeepHeldOwnFields(Decision& d, const std::vector<FoundChange>& held) {
  if (d.target.kind != Target::Competitor || held.empty()) return;
  const int index = CompetitorIndex(d.target);
  if (index < 0) return;
  for (const FoundChange& f : held) {
    if (f.index != index || f.record != 'U') continue;
    for (const RecordFields& r : kRecordFields)
      if (r.record == f.record && r.sub == f.value && (d.target.field == kWholeField || d.target.field == r.field) &&
          std::find(d.keep.begin(), d.keep.end(), &r) == d.keep.end())
        d.keep.push_back(&r);
  }
}

// A received change that stands, of a competitor a move made here and not sent yet took
// elsewhere: it was made before that move (the move is stamped later), so it lands on
// the competitor where the move took him, as at the peers, which take it before the
// move; never on another given the bib here since. It stands at the bib it named, which
// the move, when it is stamped, carries on with the competitor.
void FollowKeptMove(const OrderState& o, Decision& d, const std::unordered_map<std::string, std::string>& kept,
                    const std::string& named) {
  if (kept.empty() || d.verdict != Verdict::Apply) return;
  // A new entrant given a bib the dialog's move took another from or brought another to:
  // who held the bib when he was made, and which of the two stays, the moves decide once
  // they are stamped; he waits for them. The same entrant come again follows him below.
  if (d.stamp.creation) {
    const auto at = o.competitors.find(named);
    const bool same = at != o.competitors.end() && !at->second.creations.empty() && at->second.Holds(d.stamp.Order());
    const bool touched = std::any_of(kept.begin(), kept.end(), [&named](const auto& move) {
      return move.first == named || move.second == named;
    });
    if (touched && !same) {
      d.verdict = Verdict::Wait;
      return;
    }
  }
  if (d.clash) return;
  const Target t = d.target;
  std::string key;
  if (t.kind == Target::Competitor || t.kind == Target::Move)
    key = t.Key();
  else if (t.kind == Target::Deletion && !t.wholeClass)
    key = CompetitorKey(t.code, t.bib, t.leg);
  const auto to = key.empty() ? kept.end() : kept.find(key);
  if (to == kept.end()) {
    // One the dialog's move brought to the bib is not the one a change made before that
    // move names: the change waits until the move is stamped, and is then decided by it.
    for (const auto& [from, into] : kept)
      if (into == key) {
        d.verdict = Verdict::Wait;
        return;
      }
    return;
  }
  // A creation follows only where it made the one the move took (it comes again, as after
  // a copy that held him): another new entrant given the bib stays under it.
  if (d.stamp.creation) {
    const auto at = o.competitors.find(key);
    if (at == o.competitors.end() || at->second.creations.empty() || !at->second.Holds(d.stamp.Order())) return;
  }
  // A change of a field decided here since (his bib left empty by the move, the
  // decision above did not see him): passed over, as where he had not moved.
  // Weighed once: where the bib was held here, the decision above did it.
  if (!d.stamp.creation && (t.kind == Target::Competitor || t.kind == Target::Move) &&
      CompetitorIndex(TargetAt(key)) < 0) {
    const auto at = o.competitors.find(key);
    if (at != o.competitors.end() && !WeighFields(at->second, d, d.stamp.Order())) return;
  }
  if (t.kind == Target::Deletion) {
    d.record = DeletionOf(d.record, to->second);
  } else {
    d.record = Forwarded(d.record, to->second);
  }
  d.settledElsewhere = true;
  d.settled = t;
  d.target = TargetOf(d.record);
}

// A change of a class's field or a comment line: the later stamp of the field stands.
Step DecideClassField(const OrderState& o, Decision& d, uint64_t s) {
  const Target& t = d.target;
  const auto at = o.classFields.find(t.code + "|" + t.field);
  if (at != o.classFields.end() && at->second > s) d.verdict = Verdict::Stale;
  // A comment goes by its section's name alone, whoever holds the bib here: a line
  // written before a clear of its section (or a deletion of the competitor the
  // bib named where it was made) is taken away with it, a later one stays.
  if (t.comment && t.field == kClearedField) {
    if (d.verdict == Verdict::Stale) return Step::Done;
    d.keepLines = LinesWrittenAfter(o, t.code, s);
  } else if (t.comment) {
    const auto cleared = o.classFields.find(t.code + "|" + kClearedField);
    if (cleared != o.classFields.end() && cleared->second > s) d.verdict = Verdict::Stale;
  }
  return Step::Done;
}

// Whether the one held under the bib a creation (`record`, made at `s`) names is the one
// it makes: he, or the same entrant made at another workstation (of his name; a team as
// an individual), not another given the bib at once. A leg is of the team it was made in
// (`team`, 0 not known): the leg held is the same leg where it is of that team.
bool SameEntrantHeld(const OrderState& o, const Target& t, std::string_view record, uint64_t s, uint64_t team) {
  const int index = CompetitorIndex(t);
  if (index < 0) return false;
  const auto at = o.competitors.find(t.Key());
  if (at != o.competitors.end() && at->second.Holds(s)) return true;
  if (t.leg != 0) {
    if (team == 0) return true;
    if (at != o.competitors.end() && at->second.team != 0) return SameTeam(o, team, at->second.team, t);
    // A leg read from the file is of the team its team number ties it to: a leg made in
    // another team given its bib at once is another leg, never written over it.
    const uint64_t heldTeam = TeamOfLeg(o, t);
    return heldTeam == 0 || SameTeam(o, team, heldTeam, t);
  }
  const uint32_t heldName = at != o.competitors.end() && at->second.name
                                ? at->second.name
                                : NameHash(std::string_view(CompetitorAt(index).name.data(), 32));
  const uint32_t name = CreationName(record);
  return !(heldName && name && heldName != name);
}

// A change of a competitor's field, his creation or a move: where the one it names is,
// and whether a later change of the field, a deletion or a creation decides it.
Step DecideCompetitor(const OrderState& o, Decision& d, const ChangeStamp& stamp, const ChangeStamp& given,
                      uint64_t s) {
  const Target& t = d.target;
  const std::string key = t.Key();
  const bool here = CompetitorIndex(t) >= 0;
  const uint64_t team = TeamNamed(stamp, t);
  // A leg made in a team goes where its team stands: under the bib it asks, or, where a
  // clash put the team under a clash bib, as many clash bibs on from its own. It waits
  // for its team, and goes with it where a deletion took it.
  if (team && !d.legPlaced) {
    d.legPlaced = true;
    d.team = team;
    const std::string teamAt = FindIncarnation(o, team, CompetitorKey(t.code, t.bib, 0));
    if (teamAt.empty()) {
      if (DeletionOfNamed(o, team, t)) {
        d.verdict = Verdict::Deleted;
        d.takes = {s};
      } else {
        d.verdict = Verdict::Wait;
      }
      return Step::Done;
    }
    const int hops = ClashHops(AskedAt(o, teamAt), TargetAt(teamAt).bib);
    if (hops > 0) {
      d.record = Forwarded(d.record, CompetitorKey(t.code, ClashBibAfter(t.bib, hops), t.leg));
      return Step::Forwarded;
    }
  }
  // A creation of one a deletion took (it came again, or after the deletion): he is not
  // made anew.
  if (stamp.creation && DeletionMark(o, s) && FindIncarnation(o, s, key).empty()) {
    d.verdict = Verdict::Deleted;
    d.markedOut = DeletionMark(o, s);
    d.sameEntrant = SameEntrantHeld(o, t, d.record, s, team);
    return Step::Done;
  }
  // The competitor it was made on: where a move or a clash took it, or, where
  // another holds the bib, deleted (the change goes with it) or not here yet.
  if (stamp.ofKnown && !stamp.creation) {
    const std::string where = FindIncarnation(o, stamp.of, key);
    // A field of one held at the bib it names, where a move made here and not sent
    // yet took his row: it follows him there (FollowKeptMove), as at the peers, which
    // take it first. A move waits for that move (both would move him).
    // Held there by what stands (one read from the file of which nothing is known
    // yet, too), his row is not: another the move brought there may be.
    if ((where.empty() || (where == key && t.kind == Target::Move)) && o.kept && o.kept->count(key)) {
      const auto at = o.competitors.find(key);
      if (at != o.competitors.end() ? IsNamed(at->second, key, stamp.of, key)
                                    : t.kind == Target::Move && where == key) {
        if (t.kind == Target::Move) d.verdict = Verdict::Wait;
        return Step::Done;
      }
    }
    if (!where.empty() && where != key) {
      d.record = Forwarded(d.record, where);
      return Step::Forwarded;
    }
    // Not here (made after a deletion, or its creation not here yet), or another
    // holds the bib.
    // One read from the file that never moved where it was made, with nobody
    // under its bib here: as ever (a whole record makes it).
    // One read from the file that a move took elsewhere and a deletion took since:
    // the change goes with him, as where it came before the deletion.
    if (where.empty() && (here || given.of != 0 || (IsFileMark(stamp.of) && DeletionOfNamed(o, stamp.of, t)))) {
      d.verdict = DeletionOfNamed(o, stamp.of, t) ? Verdict::Deleted : Verdict::Wait;
      return Step::Done;
    }
  }
  if (stamp.creation && here) {
    const auto at = o.competitors.find(key);
    const Versions held = at == o.competitors.end() ? Versions{} : at->second;
    // The same entrant come again where a move or a clash took him since: he is
    // there, not a second one under the bib.
    if (!held.Holds(s)) {
      const std::string where = FindIncarnation(o, s, key);
      if (!where.empty() && where != key) {
        d.record = Forwarded(d.record, where);
        return Step::Forwarded;
      }
    }
    if (!SameEntrantHeld(o, t, d.record, s, team)) {
      // Another new entrant was given the bib at another workstation at once (or
      // one read from the file here that the maker had deleted): both stay, the
      // one made later under the bib.
      if (DeletionOfNamed(o, s, t)) {
        d.verdict = Verdict::Deleted;
        return Step::Done;
      }
      // The one held steps aside while it is made; which of the two wears the
      // bib is worked out after (SettleBib).
      d.clash = true;
      if (d.clashOf.empty()) d.clashOf = key;
      d.moveAway = key;
      return Step::Done;
    } else if (!held.Holds(s) && held.creations.empty()) {
      d.overFile = true;
    }
  }
  if (!here) {
    // Made before the move was (it did not see it): it goes where the competitor
    // went. One made after it names a competitor given the bib since. A creation
    // goes after the move only where it made the one the move took (it comes again,
    // or after a copy that held him): a new entrant given the bib at another
    // workstation is never the one a move (a class drawn anew) took from it.
    const auto moved = o.moves.find(key);
    if (moved != o.moves.end() && moved->second.at > s) {
      const std::string to = stamp.creation ? FindIncarnation(o, s, key) : moved->second.to;
      if (!to.empty() && to != key) {
        d.record = Forwarded(d.record, to);
        return Step::Forwarded;
      }
    }
    // A change that names its competitor, of one not held here: dropped where a
    // deletion took him; else it waits for him and never makes one. A whole record that
    // names him by 0 (a copy of one read from the file, StampOwnChange) makes him.
    if (stamp.ofKnown && !stamp.creation) {
      if (DeletionOfNamed(o, stamp.of, t))
        d.verdict = Verdict::Deleted;
      else if (t.kind == Target::Competitor && t.field != kWholeField)
        d.verdict = Verdict::Wait;
      return Step::Done;
    }
    const uint64_t deleted = DeletedAt(o, t.code, t.bib);
    if (stamp.creation) {
      // A new entrant: only a deletion that took him (its mark), or one that named
      // nobody made after him, keeps him out.
      if (DeletionOfNamed(o, s, t)) {
        d.verdict = Verdict::Deleted;
        return Step::Done;
      }
      // A leg made in a team went with its team, not by the deletions of its bib.
      if (d.team) return Step::Done;
      const auto taken = o.deletedMade.find(BibKey(t.code, t.bib));
      const uint32_t name = CreationName(d.record);
      if (s >= deleted || taken == o.deletedMade.end() || (taken->second.first != s && !name)) return Step::Done;
      // Made before a deletion of the bib that took another entrant. Of his name: the
      // same entrant made at two (one competitor), gone with him. Of another name: he
      // stays and asks the bib as he did. A team is an entrant as any other.
      if (taken->second.first == s || taken->second.second == name) d.verdict = Verdict::Deleted;
      return Step::Done;
    }
    // An older peer's change, naming none: one made before the bib's deletion was of
    // the one it took; one made after it waits for the one made again.
    if (deleted == 0) return Step::Done;  // as ever: a name makes it, others wait for it
    d.verdict = s < deleted ? Verdict::Deleted : Verdict::Wait;
    return Step::Done;
  }
  const bool setsFlags = d.record[0] == 'P' || t.field == kWholeField;
  if (setsFlags) d.keepFlags |= kFlagHasComment;
  const auto at = o.competitors.find(key);
  if (at == o.competitors.end()) {
    MoveLegWithTeam(o, d);
    OntoHeldBib(o, d);
    return Step::Done;
  }
  const Versions& v = at->second;
  // A change of the competitor that had the bib before this one was made.
  if (!stamp.creation && !stamp.ofKnown && s < v.created) {
    d.verdict = Verdict::Deleted;
    return Step::Done;
  }
  if (!WeighFields(v, d, s)) return Step::Done;
  MoveLegWithTeam(o, d);
  OntoHeldBib(o, d);
  return Step::Done;
}

// Whether the record stands; the state is not changed. Called under the lock.
Decision Decide(OrderState& o, std::string_view text, const ChangeStamp& given) {
  Decision d;
  d.stamp = given;
  d.record = std::string(text);
  const uint64_t s = given.Order();
  // A change of a competitor read from the file that never moved where it was made names
  // the place it names: wherever the record is forwarded, it stays the one from there. A
  // leg deleted alone names his own place (the leg's mark), not his team's.
  ChangeStamp stamp = given;
  if (stamp.ofKnown && stamp.of == 0 && !stamp.creation) {
    const Target first = TargetOf(text);
    if (first.kind == Target::Competitor || first.kind == Target::Move ||
        (first.kind == Target::Deletion && !first.wholeClass))
      stamp.of = FileHash(first.Key());
  }
  if (const Target named = TargetOf(text); given.creation && named.kind == Target::Competitor) d.askedBib = named.bib;
  if (const Target named = TargetOf(text); named.kind == Target::Deletion && !named.wholeClass) {
    d.clearsComment = "W" + named.code + "-" + std::to_string(named.bib);
    d.commentKept = LinesWrittenAfter(o, d.clearsComment, s);
  }
  for (int hops = 0; hops < 8; ++hops) {
    d.target = TargetOf(d.record);
    Step step = Step::Done;
    switch (d.target.kind) {
      case Target::None: return d;
      case Target::ClassField: step = DecideClassField(o, d, s); break;
      case Target::Deletion: step = DecideDeletion(o, d, stamp, s); break;
      case Target::Competitor:
      case Target::Move: step = DecideCompetitor(o, d, stamp, given, s); break;
    }
    if (step == Step::Done) return d;
  }
  return d;
}

// A received change looks up competitors by class, bib and leg many times over (the one it
// names, who wears a bib, where a clash chain ends): through the table's index
// (KeyedCompetitor), while this workstation answers for every write of a class, bib or
// leg. That holds from the start of the change, where the tables are as the peers were
// last given them (this workstation's own changes were just found, KnownKeysGeneration),
// to its end: what it moves itself it tells the index, and what applying the record did
// the applying says (EventApplyHooks::keysTouched) or the index looks at the table again.
// Between two changes the index is looked at again only where a known competitor's
// class, bib or leg changed (a command, a dialog, a file read in).
struct VouchedKeys {
  uint64_t at = 0;  // KnownKeysGeneration when the last change ended answered for; 0 none
  int depth = 0;
  int nested = 0;  // changes begun inside another one's applying
  bool answered = true;  // the change running answers for every write so far
};

VouchedKeys& Vouched() {
  static VouchedKeys v;
  return v;
}

class ReceivedChangeKeys {
 public:
  ReceivedChangeKeys() {
    VouchedKeys& v = Vouched();
    const uint64_t now = KnownKeysGeneration();
    if (v.depth++ > 0) {
      ++v.nested;
      VerifyCompetitorKeys();
    } else {
      v.answered = true;
      if (now == 0 || now != v.at) VerifyCompetitorKeys();
    }
    VouchCompetitorKeys(true);
  }
  ~ReceivedChangeKeys() {
    VouchedKeys& v = Vouched();
    // Inside another change's applying, which answers for nothing until it is back.
    VouchCompetitorKeys(false);
    if (--v.depth > 0) return;
    v.at = v.answered ? KnownKeysGeneration() : 0;
  }
  ReceivedChangeKeys(const ReceivedChangeKeys&) = delete;
  ReceivedChangeKeys& operator=(const ReceivedChangeKeys&) = delete;
};

// While the record is applied: what that writes is not this change's to answer for, and
// the index is not used; after it, what the applying said it wrote is taken in, or the
// index looks at the table again.
class ApplyingRecord {
 public:
  ApplyingRecord() : nested_(Vouched().nested), vouched_(Vouched().depth > 0) {
    EventApply().keysTouched = kKeysNotApplied;
    VouchCompetitorKeys(false);
  }
  ~ApplyingRecord() {
    if (!vouched_) return;
    const int touched = EventApply().keysTouched;
    if (Vouched().nested != nested_ || touched == kKeysUnknown || touched == kKeysNotApplied) {
      VerifyCompetitorKeys();
      Vouched().answered = false;
    } else if (touched >= 0) {
      KeepCompetitorKey(touched);
    }
    VouchCompetitorKeys(true);
  }
  ApplyingRecord(const ApplyingRecord&) = delete;
  ApplyingRecord& operator=(const ApplyingRecord&) = delete;

 private:
  const int nested_;
  const bool vouched_;
};

// Applies the decided change with `apply`; false when it did not fit the competition.
bool ApplyDecided(const Decision& d, const std::function<void(std::string&)>& apply) {
  EventApplyHooks& hooks = EventApply();
  const int before = hooks.unapplied;
  std::string record = d.record;
  const int index = d.keepFlags || !d.keep.empty() ? CompetitorIndex(d.target) : -1;
  const Competitor before_ = index >= 0 ? CompetitorAt(index) : Competitor{};
  // The lines a later change wrote stay through the clear.
  const std::vector<std::string> kept =
      HeldLines(d.keepLines.empty() ? std::string() : d.target.code.substr(1), d.keepLines);
  const bool absent = d.target.kind == Target::Competitor && CompetitorIndex(d.target) < 0;
  {
    std::optional<CommentsKeptThroughDeletion> keep;
    if (!d.clearsComment.empty()) keep.emplace();
    // What a dialog still open changed was kept before the record was decided.
    struct Kept {
      bool& flag;
      const bool before;
      explicit Kept(bool& f) : flag(f), before(f) { flag = true; }
      ~Kept() { flag = before; }
    } kept{hooks.ownChangesKept};
    const ApplyingRecord applying;
    apply(record);
  }
  // The lines put back are what the peers hold too (the changes that wrote them travel on
  // their own): known, not this workstation's change. Sent as its own, they would go
  // with a later stamp than a line written after them elsewhere and stand over it.
  for (const std::string& line : kept) ApplyCommentEvent(line);
  if (!kept.empty()) TakeAppliedRecord(d.record);
  // A competitor made here by this change is marked commented as the comments held here
  // say: its comment may have come before it.
  if (absent) MarkAsCommentsHeld(CompetitorIndex(d.target));
  if (index >= 0 && index < Event().CompetitorCount() && CompetitorIndex(d.target) == index) {
    Competitor& c = CompetitorAt(index);
    const Competitor applied = c;
    for (const RecordFields* f : d.keep) CopyRecordFields(f->record, f->sub, before_, &c);
    c.flags = (c.flags & ~d.keepFlags) | (before_.flags & d.keepFlags);
    // A start applied has worked the result out already (ApplyEventRecord), as every
    // record the result hangs on does.
    const bool workedOut = !d.keep.empty();
    if (workedOut) RecomputeCompetitor(index);
    // What was kept is what the peers hold too (the later changes that decided it travel
    // on their own): known, not this workstation's change to send. The sweep after the
    // apply took the rest; another is needed only where something was put back.
    if (workedOut || std::memcmp(&applied, &c, sizeof(Competitor)) != 0) TakeReceivedChanges(true);
  }
  return hooks.unapplied == before;
}

// Everything but applying: the decision, its log line, and what stands after it.
// `input` stays as it is: a change that waits is kept with its stamp.
template <typename Apply>
void InOrder(const std::string& input, Apply&& apply) {
  ChangeStamp stamp;
  std::string body = input;
  const bool stamped = TakeStampMark(&body, &stamp);
  body.resize(strnlen(body.data(), body.size()));
  if (!stamped) stamp = StampUnstamped(body);
  ApplyStampedInOrder(body, stamp, apply);
}

}  // namespace change_order_internal

void ApplyStampedInOrder(const std::string& input, const ChangeStamp& stamp,
                         const std::function<void(std::string&)>& apply) {
  OrderState& o = Order();
  const std::string body = input.substr(0, strnlen(input.data(), input.size()));
  Decision d;
  std::vector<std::pair<std::string, int>> touched;
  // What a dialog still open changed here is found first: its moves decide where a
  // change made before them lands.
  KeepOwnChangesUnlessQuiet();
  const std::unordered_map<std::string, std::string> kept = KeptMoves();
  const std::vector<FoundChange> heldRecords = KeptOwnRecords();
  const ReceivedChangeKeys keys;
  {
    std::lock_guard<std::mutex> guard(o.lock);
    Raise(o, stamp.clock);
    o.kept = &kept;
    d = Decide(o, body, stamp);
    o.kept = nullptr;
    FollowKeptMove(o, d, kept, TargetOf(body).Key());
    if (d.verdict == Verdict::Apply) KeepHeldOwnFields(d, heldRecords);
    touched = TouchedBibs(o, body, d);
    // What a class keeps empty: as held before a peer's change of it first lands here,
    // and as its latest record gives it.
    if (d.target.kind == Target::Competitor || d.target.kind == Target::Move ||
        (d.target.kind == Target::Deletion && !d.target.wholeClass) || WholeClassRecord(d.target)) {
      NoteClassGiven(o, d.target.code);
      if (d.target.kind == Target::Move && d.record.size() >= 19) NoteClassGiven(o, Trimmed(d.record.substr(12, 6)));
    }
    if (d.verdict == Verdict::Apply) TakeGivenOfClassRecord(o, d.target, d.record, stamp.Order());
  }
  // Two new competitors under one bib: the one made earlier goes to its clash bib (the
  // one here first, or the change itself went there).
  std::string earlier = d.clash ? d.target.Key() : std::string();
  if (d.verdict == Verdict::Apply && !d.moveAway.empty()) earlier = StepAside(d.moveAway);
  switch (d.verdict) {
    case Verdict::Stale:
      AppendLog("Verkko: my\xf6hempi muutos voimassa, ohitettu:", Shown(body).c_str());
      ClearCommentOfDeletion(d, true);
      // The same entrant made at two: changes made on either are of it.
      if (d.stamp.creation && d.target.kind == Target::Competitor) {
        const std::lock_guard<std::mutex> guard(o.lock);
        o.competitors[d.target.Key()].Created(d.stamp.Order());
        NotePlaced(o, d.target.Key());
      }
      return;
    case Verdict::Deleted:
      ClearCommentOfDeletion(d, true);
      // The operator hears of a change that a deletion made elsewhere kept out.
      AppendLog("Verkko: poistetun kilpailijan muutos ohitettu:", Shown(body).c_str());
      PostStatusText("Poistetun kilpailijan muutos ohitettu (ks. loki)", 4);
      if (d.markedOut) TakeSameEntrant(o, d, apply);
      // A leg whose team a deletion took bears the mark too: its changes go with it.
      if (!d.takes.empty()) {
        const std::lock_guard<std::mutex> guard(o.lock);
        ApplyLines(o, MarkLines(d));
      }
      return;
    case Verdict::Marked: {
      // The one it names is not here: the mark keeps him out when he comes, and the
      // comment section of the bib it named goes as where he was taken.
      ClearCommentOfDeletion(d, true);
      const std::lock_guard<std::mutex> guard(o.lock);
      ApplyLines(o, MarkLines(d));
      return;
    }
    case Verdict::Wait: {
      EventApplyHooks& hooks = EventApply();
      ++hooks.unapplied;
      if (!hooks.quiet) AppendLog("Verkko: odottaa uudelleen tehty\xe4 kilpailijaa:", Shown(body).c_str());
      return;
    }
    case Verdict::Apply: break;
  }
  // A team's deletion takes its legs: those found with it, the last first, then the team,
  // as the desk that deleted it sends them. So the class is never left holding a leg
  // without its team (counted so, an emptied class would keep that leg's bib as its
  // first), and the record that empties the class is decided here like any other.
  std::vector<Leg> legs;
  if (d.verdict == Verdict::Apply && d.target.kind == Target::Deletion && !d.target.wholeClass && d.target.leg == 0 &&
      d.stamp.ofKnown) {
    std::lock_guard<std::mutex> guard(o.lock);
    legs = LegsOfTeam(o, CompetitorKey(d.target.code, d.target.bib, 0));
  }
  std::stable_sort(legs.begin(), legs.end(),
                   [](const Leg& a, const Leg& b) { return TargetAt(a.key).leg > TargetAt(b.key).leg; });
  {
    struct Applying {
      Applying() { ++applyingDecided; }
      ~Applying() { --applyingDecided; }
    } applying;
    for (const Leg& leg : legs) TakeLegWithTeam(o, d, leg, apply);
    if (!ApplyDecided(d, apply)) return;
  }
  ClearCommentOfDeletion(d);
  {
    std::lock_guard<std::mutex> guard(o.lock);
    ApplyLines(o, SettledLines(d));
  }
  const std::vector<std::string> told = SettleBibs(touched);
  // The one the clash put under a clash bib, where he still stands, is told of (unless
  // settling the bib put him there and told already).
  if (d.clash && CompetitorIndex(TargetAt(earlier)) >= 0 && TargetAt(earlier).bib < 0 &&
      std::find(told.begin(), told.end(), earlier) == told.end())
    TellClash(d.clashOf, earlier);
}

namespace change_order_internal {

// A new competitor made here under a bib held by another new one (one received, or read
// from the file) of another name, which the operator gave all the same: of the two, the
// one made earlier goes to its clash bib here as at the peers. Its index, -1 none.
int EarlierUnderOwnCreation(const OrderState& o, std::string_view record) {
  const Target t = TargetOf(record);
  const uint32_t name = CreationName(record);
  const int cls = t.kind == Target::Competitor ? FindClassByCode(t.code) : 0;
  if (!name || cls < 1 || t.leg != 0 || ClassAt(cls).legs != 0) return -1;
  const auto at = o.competitors.find(t.Key());
  // The other is the one of another name; the one the stamps describe first, but one
  // renamed since it was made (its name no longer the one it was made with) all the same.
  int other = -1, described = -1, count = 0;
  for (const int i : KeyedHolders(cls, t.bib, 0)) {
    const Competitor& c = CompetitorAt(i);
    ++count;
    const uint32_t held = NameHash(std::string_view(c.name.data(), 32));
    if (held == name) continue;
    other = i;
    if (at == o.competitors.end() || !at->second.name || at->second.name == held) described = i;
  }
  return count > 1 ? (described >= 0 ? described : other) : -1;
}

// The competitor a move made here that is being sent moved, -1 none.
thread_local int ownMove = -1;

// A move made here onto a bib another competitor holds (a sheet written back after a
// draw gave its competitor's bib to another): the one held there, moved there earlier
// than this move, goes to its clash bib, as at the peers. Its index, -1 none. Not in a
// relay class: the sheet moves the team and its legs at once, two legs then share a bib
// here, and which leg is whose is not known until the moves are stamped.
int HeldUnderOwnMove(std::string_view record) {
  const Target t = TargetOf(record);
  if (t.kind != Target::Move || ownMove < 0 || ownMove >= Event().CompetitorCount() || t.leg != 0 ||
      record.size() < 19)
    return -1;
  const std::string code = Trimmed(record.substr(12, 6));
  const int bib = IntegerAt(record, 18);
  const int cls = FindClassByCode(code);
  if (bib < 1 || (code == t.code && bib == t.bib) || cls < 1) return -1;
  const Competitor& moved = CompetitorAt(ownMove);
  if (moved.classIndex != cls || moved.bib != bib || moved.leg != 0) return -1;
  for (const int i : KeyedHolders(cls, bib, 0))
    if (i != ownMove) return i;
  return -1;
}

}  // namespace change_order_internal

SendingOwnMove::SendingOwnMove(int index) : previous_(ownMove) { ownMove = index; }

SendingOwnMove::~SendingOwnMove() { ownMove = previous_; }

namespace change_order_internal {

// The bib an individual's own creation at a clash bib asks (see OwnRecordOnWire); 0: the
// record asks the bib it names.
int AskedByOwnCreation(std::string_view record, bool creation) {
  if (!creation) return 0;
  const Target t = TargetOf(record);
  if (t.kind != Target::Competitor || t.leg != 0 || t.bib >= 0 || t.bib < -999) return 0;
  const int cls = FindClassByCode(t.code);
  if (cls < 1 || ClassAt(cls).legs != 0) return 0;
  OrderState& o = Order();
  const std::lock_guard<std::mutex> guard(o.lock);
  const int asked = AskedAt(o, t.Key());
  return asked > 0 && asked <= 9999 ? asked : 0;
}

}  // namespace change_order_internal

std::string OwnRecordOnWire(std::string_view input, bool creation) {
  const std::string_view record = input.substr(0, strnlen(input.data(), input.size()));
  const int asked = AskedByOwnCreation(record, creation);
  if (!asked) return std::string(input);
  // Forwarded writes the bib where the record keeps it (a line's columns, or a whole
  // record's XML field).
  return Forwarded(record, CompetitorKey(TargetOf(record).code, asked, 0));
}

ChangeStamp StampOwnChange(std::string_view input, bool creation, bool* overtook, bool copy) {
  const std::string_view record = input.substr(0, strnlen(input.data(), input.size()));
  OrderState& o = Order();
  Decision d;
  std::string lines;
  // A new entrant given a held bib all the same, or a move onto a held bib: the one held
  // steps aside while the change is stamped, and who wears the bib is then worked out
  // from what stands (SettleBib), as a peer does when the change reaches it.
  std::string settle, aside;
  int held = -1;
  std::vector<std::pair<std::string, int>> touched;
  if (creation) {
    std::lock_guard<std::mutex> guard(o.lock);
    held = EarlierUnderOwnCreation(o, record);
    if (held >= 0) settle = TargetOf(record).Key();
  } else if (held = HeldUnderOwnMove(record); held >= 0) {
    settle = CompetitorKey(Trimmed(record.substr(12, 6)), IntegerAt(record, 18), 0);
  }
  if (held >= 0) aside = StepAside(settle, held, true);
  // A new entrant made here who stands under a clash bib goes asking his own bib (see
  // OwnRecordOnWire): who wears it is worked out here as the peers will.
  const int askedBib = AskedByOwnCreation(record, creation);
  {
    std::lock_guard<std::mutex> guard(o.lock);
    o.clock = std::max(o.clock + 1, NowTenths());
    d.stamp = {o.clock, WorkstationRun(), creation};
    d.record = std::string(record);
    d.target = TargetOf(record);
    if (overtook) {
      *overtook = false;
      uint64_t before = 0;
      if (d.target.kind == Target::Competitor) {
        const auto at = o.competitors.find(d.target.Key());
        if (at != o.competitors.end()) before = at->second.Field(d.target.field);
      } else if (d.target.kind == Target::ClassField) {
        const auto at = o.classFields.find(d.target.code + "|" + d.target.field);
        if (at != o.classFields.end()) before = at->second;
      }
      *overtook = before != 0 && static_cast<uint32_t>(before) != d.stamp.run;
    }
    // The change names the competitor it was made on, so that it never lands on another
    // given the bib since, wherever it comes; a leg's creation names its team.
    const Target& t = d.target;
    if (creation && t.kind == Target::Competitor && t.leg > 0) {
      const uint64_t team = TeamOfLeg(o, t);
      d.stamp.ofKnown = team != 0;
      d.stamp.of = team;
    }
    if (!creation && (t.kind == Target::Competitor || t.kind == Target::Move ||
                      (t.kind == Target::Deletion && !t.wholeClass))) {
      d.stamp.ofKnown = true;
      // A deletion names the one held at its bib: the team or individual, or the leg its
      // mark names (so that a leg deleted alone takes neither its team nor another leg).
      d.stamp.of = IdentityAt(o, t.Key());
      // A sheet's whole record of one read from the file names his place by its mark:
      // where he is not held it waits for him, where 0 would make him (as a copy does).
      if (!copy && t.kind == Target::Competitor && t.field == kWholeField && d.stamp.of == 0)
        d.stamp.of = FileHash(t.Key());
      if (t.kind == Target::Deletion) {
        d.clearsComment = "W" + t.code + "-" + std::to_string(t.bib);
        const auto taken = o.competitors.find(t.Key());
        d.deletedCreation = CreatedAt(o, t.Key());
        d.deletedName = taken == o.competitors.end() ? 0 : taken->second.name;
        d.takes = TakenAt(o, t.code, t.bib, false, t.leg);
        AddKey<uint64_t>(d.takes, d.stamp.of ? d.stamp.of : FileHash(t.Key()));
        // The bib he wore, and the one he asked from under a clash bib, are worked out
        // again once he is gone, as the peers do when they take the deletion.
        touched = TouchedBibs(o, std::string(record), d);
      }
    }
    lines = SettledLines(d) + TakeGivenOfClassRecord(o, d.target, d.record, d.stamp.Order());
    ApplyLines(o, lines);
  }
  // Kept beside the competition, so that a start after a kill knows what stands.
  JournalChangeOrder(lines);
  if (!settle.empty()) {
    const std::vector<std::string> told = SettleBib(TargetAt(settle).code, TargetAt(settle).bib);
    // The one who stepped aside, where he still stands, is told of (unless settling the
    // bib put him elsewhere and told already).
    if (!aside.empty() && CompetitorIndex(TargetAt(aside)) >= 0 && TargetAt(aside).bib < 0 &&
        std::find(told.begin(), told.end(), aside) == told.end())
      TellClash(settle, aside);
  }
  if (askedBib) touched.emplace_back(TargetOf(record).code, askedBib);
  SettleBibs(touched);
  return d.stamp;
}

ChangeStamp StampUnstamped(std::string_view input) {
  const std::string_view record = input.substr(0, strnlen(input.data(), input.size()));
  OrderState& o = Order();
  std::lock_guard<std::mutex> guard(o.lock);
  o.clock = std::max(o.clock + 1, NowTenths());
  ChangeStamp stamp{o.clock, WorkstationRun(), false};
  const Target t = TargetOf(record);
  stamp.creation = !record.empty() && record[0] == 'U' && t.kind == Target::Competitor && CompetitorIndex(t) < 0;
  return stamp;
}

void ApplyReceivedInOrder(std::string& body) {
  InOrder(body, [](std::string& record) { ApplyReceivedBlock(record); });
}

int32_t ApplyRecordInOrder(std::string& body) {
  int32_t result = MakeEventResult(-2, -11);
  InOrder(body, [&result](std::string& record) { result = ApplyEventRecord(record); });
  return result;
}

}  // namespace tikora
