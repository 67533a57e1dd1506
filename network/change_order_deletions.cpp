// The deletion mark: what a deletion takes, wherever its competitor stands, and the
// comment section it clears.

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

// A competitor taken away from `key` by a clash, made before `before`: the latest such.
std::string FindMovedAway(const OrderState& o, const std::string& key, uint64_t before) {
  std::string found;
  uint64_t latest = 0;
  const auto from = o.cameFrom.find(key);
  if (from == o.cameFrom.end()) return found;
  for (const std::string& other : from->second) {
    const auto at = o.competitors.find(other);
    if (at == o.competitors.end()) continue;
    const Versions& v = at->second;
    if (v.origin == key && v.created < before && (found.empty() || v.created >= latest) &&
        CompetitorIndex(TargetAt(other)) >= 0) {
      found = other;
      latest = v.created;
    }
  }
  return found;
}

// The latest deletion of the bib (or of its whole class), 0 none.
uint64_t DeletedAt(const OrderState& o, const std::string& code, int bib) {
  uint64_t deleted = 0;
  for (const std::string& k : {BibKey(code, bib), code + "|*"}) {
    const auto at = o.deletions.find(k);
    if (at != o.deletions.end()) deleted = std::max(deleted, at->second);
  }
  return deleted;
}

// The deletion mark of `identity`, 0 none.
uint64_t DeletionMark(const OrderState& o, uint64_t identity) {
  const auto at = o.deletedIds.find(identity);
  return at == o.deletedIds.end() ? 0 : at->second;
}

// The identities a deletion of the bib takes: of each leg held there, his creations and,
// for one read from the file, the mark of his place there. Where nothing is known of a
// leg, the one there is read from the file at that place: counted where the table holds
// him (`inTable`), else (the deletion was applied here already) for every leg the class has.
// A leg deleted alone (`onlyLeg` above 0) takes that leg's identities alone.
std::vector<uint64_t> TakenAt(const OrderState& o, const std::string& code, int bib, bool inTable, int onlyLeg) {
  std::vector<uint64_t> out;
  const int cls = FindClassByCode(code);
  const int legs = cls >= 1 ? ClassAt(cls).legs : 0;
  for (int leg = onlyLeg; leg <= (onlyLeg > 0 ? onlyLeg : legs); ++leg) {
    const std::string key = CompetitorKey(code, bib, leg);
    const auto at = o.competitors.find(key);
    if (at == o.competitors.end()) {
      if (!inTable || CompetitorIndex(TargetAt(key)) >= 0) AddKey<uint64_t>(out, FileHash(key));
      continue;
    }
    for (const uint64_t made : at->second.creations)
      if (made) AddKey(out, made);
    if (at->second.FromFile()) AddKey<uint64_t>(out, FileHash(FilePlace(at->second, key)));
  }
  return out;
}

// The deletion that took the competitor named `of` (a creation or a file place's mark;
// `t` names the bib the change carries), 0 none: the mark a deletion left on him, or one
// that named nobody (an older peer's deletion of the bib, a class deleted) made after he
// was. A deletion of another competitor of the bib never takes him, whatever its stamp.
uint64_t DeletionOfNamed(const OrderState& o, uint64_t of, const Target& t) {
  if (const uint64_t mark = DeletionMark(o, of)) return mark;
  const bool fromFile = of == 0 || IsFileMark(of);
  uint64_t unnamed = 0;
  for (const std::string& k : {BibKey(t.code, t.bib), t.code + "|*"}) {
    // One read from the file was there before any deletion: only his class's takes him
    // unnamed (a bib's took him where he stood, and marked him).
    if (fromFile && k != t.code + "|*") continue;
    const auto at = o.unnamedDeletions.find(k);
    if (at != o.unnamedDeletions.end()) unnamed = std::max(unnamed, at->second);
  }
  return fromFile || unnamed > of ? unnamed : 0;
}

// The keys of the lines of comment section `code` ('W' and the section) that a change
// after `s` wrote: a clear made at `s` takes away only the lines written before it.
std::vector<std::string> LinesWrittenAfter(const OrderState& o, const std::string& code, uint64_t s) {
  std::vector<std::string> out;
  const std::string prefix = code + "|";
  for (const auto& [key, order] : o.classFields)
    if (order > s && key.size() > prefix.size() && key.compare(0, prefix.size(), prefix) == 0 &&
        key.compare(prefix.size(), std::string::npos, kClearedField) != 0)
      out.push_back(key.substr(prefix.size()));
  return out;
}

// Whether the bib a deletion made at `s` names was made again after it (an entrant given
// it anew, the same one as the one held there): he stays.
bool MadeAgainAfter(const OrderState& o, const Target& t, uint64_t s) {
  for (int leg = 0; leg <= 52; ++leg)
    if (CreatedAt(o, CompetitorKey(t.code, t.bib, leg)) > s) return true;
  return false;
}

// The deletion's record forwarded to the competitor at `to`; `named`: the bib it named
// stands deleted too.
void ForwardDeletion(Decision& d, const std::string& to, bool named) {
  if (named && d.namedBib.empty()) d.namedBib = BibKey(d.target.code, d.target.bib);
  d.record = DeletionOf(d.record, to);
}

// A deletion that names its competitor (`identity`) takes him wherever he stands now
// (any bib, a clash bib, another class) and no other, whatever the bib it names holds
// here. Where he is not (not made here yet, or taken already) it stands as a mark on
// him, which keeps him out whenever he comes.
Step DecideNamedDeletion(const OrderState& o, Decision& d, uint64_t identity, uint64_t s) {
  const Target& t = d.target;
  const std::string first = CompetitorKey(t.code, t.bib, t.leg);
  std::string where = FindIncarnation(o, identity, first);
  // One whose row a move made here and not sent yet took: taken where that move took
  // him (FollowKeptMove), as the peers, which take the deletion before the move.
  if (where.empty() && o.kept && o.kept->count(first)) {
    const auto at = o.competitors.find(first);
    if (at != o.competitors.end() ? IsNamed(at->second, first, identity, first) : identity == FileHash(first))
      where = first;
  }
  if (where.empty()) {
    d.verdict = Verdict::Marked;
    d.takes = {identity};
    return Step::Done;
  }
  if (where != first) {
    ForwardDeletion(d, where);
    return Step::Forwarded;
  }
  if (MadeAgainAfter(o, t, s)) {
    d.verdict = Verdict::Stale;
    return Step::Done;
  }
  d.takes = TakenAt(o, t.code, t.bib, true, t.leg);
  AddKey(d.takes, identity);
  const auto taken = o.competitors.find(first);
  d.deletedCreation = !IsFileMark(identity) ? identity : taken != o.competitors.end() ? taken->second.created : 0;
  d.deletedName = taken != o.competitors.end() ? taken->second.name : 0;
  return Step::Done;
}

// A deletion of a competitor. One that names nobody (an older peer's) takes whoever holds
// the bib it names, unless he was made after it: then the one a clash took from the bib.
// `stamp` names the competitor (a file place made explicit).
Step DecideDeletion(const OrderState& o, Decision& d, const ChangeStamp& stamp, uint64_t s) {
  const Target& t = d.target;
  if (t.wholeClass) return Step::Done;
  if (stamp.ofKnown) return DecideNamedDeletion(o, d, stamp.of, s);
  const std::string first = CompetitorKey(t.code, t.bib, 0);
  std::string away;
  for (int leg = 0; leg <= 52; ++leg)
    if (CreatedAt(o, CompetitorKey(t.code, t.bib, leg)) > s) away = FindMovedAway(o, first, s);
  if (!away.empty() && away != first) {
    ForwardDeletion(d, away);
    return Step::Forwarded;
  }
  if (MadeAgainAfter(o, t, s)) {
    d.verdict = Verdict::Stale;
    return Step::Done;
  }
  const auto moved = o.moves.find(first);
  if (moved != o.moves.end() && moved->second.at > s && CompetitorIndex(t) < 0) {
    // Deletes the competitor where it went.
    ForwardDeletion(d, moved->second.to, false);
    return Step::Forwarded;
  }
  const auto taken = o.competitors.find(first);
  d.deletedCreation = taken != o.competitors.end() ? taken->second.created : 0;
  d.deletedName = taken != o.competitors.end() ? taken->second.name : 0;
  d.takes = TakenAt(o, t.code, t.bib, true, t.leg);
  return Step::Done;
}

// The competitor's comment mark as the comments file says (a change of it is known to
// the peers, which mark him as their comments say).
// False when it was so already.
bool MarkFollowsComments(int index) {
  if (index < 0 || index >= Event().CompetitorCount()) return false;
  Competitor& c = CompetitorAt(index);
  std::string section;
  if (MakeCommentSection(&section, c.classIndex, index) < 1) return false;
  const bool held = CommentSectionHoldsText(section);
  if (held == ((c.flags & kFlagHasComment) != 0)) return false;
  c.flags = held ? (c.flags | kFlagHasComment) : (c.flags & ~kFlagHasComment);
  return true;
}

void MarkAsCommentsHeld(int index) {
  if (MarkFollowsComments(index)) TakeReceivedChanges(true);
}

// The records of the lines `keys` of `section` as held here. Only those held: a later
// line not come yet is not made here as an empty one.
std::vector<std::string> HeldLines(const std::string& section, const std::vector<std::string>& keys) {
  std::vector<std::string> out;
  for (const std::string& key : keys)
    if (CommentLineHeld(section, key)) out.push_back("W" + section + "\\;" + key + "\\;" + CommentLineText(section, key));
  return out;
}

// A deletion of a competitor, decided: the comment section of the bib it named where it
// was made loses the lines written before it, whoever holds the bib here (the deletion
// itself took none). What is put back is what the peers hold: nothing of it is sent.
// `settle`: the deletion itself does not stand (a later change of the bib does); its
// clear of the comment stands all the same.
void ClearCommentOfDeletion(const Decision& d, bool settle) {
  if (d.clearsComment.empty()) return;
  const std::string section = d.clearsComment.substr(1);
  if (CommentSectionHeld(section)) {
    const std::vector<std::string> kept = HeldLines(section, d.commentKept);
    ApplyCommentEvent("W" + section + "\\;\\;");
    for (const std::string& line : kept) ApplyCommentEvent(line);
    TakeAppliedRecord(d.record);
  }
  if (settle) {
    OrderState& o = Order();
    const std::lock_guard<std::mutex> guard(o.lock);
    ApplyLines(o, "k " + Word(d.clearsComment + "|" + kClearedField) + " " + Hex(d.stamp.Order()) + "\n");
  }
}

// A new entrant's creation kept out by his deletion's mark. Where he came first, the same
// entrant made at another workstation (of his name, under his bib) was made one
// competitor with him, and the deletion took both: so here. The same entrant given the
// bib before the deletion and coming later goes with him too (the bib's latest deletion
// took an entrant of his name), as where the deletion took him here.
void TakeSameEntrant(OrderState& o, const Decision& d, const std::function<void(std::string&)>& apply) {
  const Target& t = d.target;
  uint64_t of = 0;
  {
    const std::lock_guard<std::mutex> guard(o.lock);
    const uint32_t name = CreationName(d.record);
    const std::string bib = Word(BibKey(t.code, t.bib));
    if (name && !d.team && d.markedOut >= DeletedAt(o, t.code, t.bib))
      ApplyLines(o, "e " + bib + " " + Hex(d.markedOut) + "\nx " + bib + " " + Hex(d.stamp.Order()) + " " +
                        Hex(name) + "\n");
    if (!d.sameEntrant || CompetitorIndex(t) < 0) return;
    of = IdentityAt(o, t.Key());
  }
  ChangeStamp stamp{static_cast<uint32_t>(d.markedOut >> 32), static_cast<uint32_t>(d.markedOut), false};
  stamp.ofKnown = true;
  stamp.of = of;
  // A leg made again (a new member of a leg whose member read from the file is still held
  // here) goes alone, by his leg's mark, as a leg deleted alone: never his team.
  ApplyStampedInOrder(DeletionOf("D" + t.code, t.Key()), stamp, apply);
}

}  // namespace change_order_internal

}  // namespace tikora
