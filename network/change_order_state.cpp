// What stands: the stamps of each identity's fields, creations and moves, kept as lines
// for the receive journal and the file beside the competition; what a class keeps while
// it holds nobody.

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

OrderState& Order() {
  static OrderState state;
  return state;
}

// Tenths of a second since the start of 2025: a change made after another one seen here
// never gets a smaller clock, and one made later in the day mostly a larger one.
uint32_t NowTenths() {
  using namespace std::chrono;
  const auto tenths = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() / 100;
  constexpr int64_t kEpoch = 1735689600LL * 10;
  return static_cast<uint32_t>(std::max<int64_t>(tenths - kEpoch, 1));
}

// The class of `code` as it is held now, where nothing was given it yet. Called under the
// lock.
void NoteClassGiven(OrderState& o, const std::string& code) {
  if (code.empty() || o.givenClasses.count(code)) return;
  const int cls = FindClassByCode(code);
  if (cls < 1) return;
  const ClassRecord& k = ClassAt(cls);
  o.givenClasses[code] = {k.firstNumber, k.firstStart, k.latestStart, 0};
}

// A class's whole record (XML): the first bib and start it gives, over `given`. False: it
// carries no first bib.
bool GivenByClassRecord(std::string_view r, GivenClass* given) {
  bool number = false;
  GivenClass out = *given;
  FlatXmlHandler handler;
  handler.field = [&](std::string_view tag, const std::string& value) {
    int kind = 0;
    const int field = LookupFieldKey(tag, &kind);
    if (kind != kFieldKindClass) return true;
    if (field == kClassFirstNumberField) {
      out.firstNumber = static_cast<int16_t>(std::clamp(atoi(value.c_str()), -32768, 32767));
      number = true;
    }
    if (field == kClassFirstStartField) out.firstStart = out.latestStart = ParseCompactTime(value);
    return true;
  };
  if (ScanFlatXml(r, handler) < 0 || !number) return false;
  *given = out;
  return true;
}

// What the class of `code` keeps empty, as the journal keeps it.
std::string GivenLine(const std::string& code, const GivenClass& g) {
  return "b " + Word(code) + " " + std::to_string(g.firstNumber) + " " + std::to_string(g.firstStart) + " " +
         std::to_string(g.latestStart) + " " + Hex(g.at) + "\n";
}

// Whether `t` is a class's whole record.
bool WholeClassRecord(const Target& t) { return t.kind == Target::ClassField && !t.comment && t.field == kWholeField; }

// A class's whole record made at `s`, received or made here, gives the class what it
// keeps empty, unless a later record gave it already (as the later stands). The line of
// what it gave (none: nothing). Called under the lock.
std::string TakeGivenOfClassRecord(OrderState& o, const Target& t, std::string_view record, uint64_t s) {
  if (!WholeClassRecord(t)) return {};
  const auto standing = o.classFields.find(t.code + "|" + kWholeField);
  if (standing != o.classFields.end() && standing->second > s) return {};
  const auto at = o.givenClasses.find(t.code);
  GivenClass given = at == o.givenClasses.end() ? GivenClass{} : at->second;
  if (given.at >= s || !GivenByClassRecord(record, &given)) return {};
  given.at = s;
  o.givenClasses[t.code] = given;
  return GivenLine(t.code, given);
}

// While a received change decided here is applied (its record applied without a
// decision keeps the class as the applying left it).
thread_local int applyingDecided = 0;

// A received change took the last competitor of the class of `code` (a deletion, a move
// away): the class holds what it was given (GivenClass), not what the recount before it
// left. Its count is 0 already.
void KeepGivenOfEmptiedClass(const std::string& code) {
  if (applyingDecided == 0) return;
  const int cls = FindClassByCode(code);
  if (cls < 1 || ClassAt(cls).athletes != 0) return;
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (CompetitorAt(i).classIndex == cls) return;
  GivenClass given;
  {
    OrderState& o = Order();
    std::lock_guard<std::mutex> guard(o.lock);
    const auto at = o.givenClasses.find(code);
    if (at == o.givenClasses.end()) return;
    given = at->second;
  }
  std::lock_guard<std::recursive_mutex> lock(Event().dataLock);
  ClassRecord& k = ClassAt(cls);
  k.firstNumber = given.firstNumber;
  k.firstStart = given.firstStart;
  k.latestStart = given.latestStart;
}

// The competitor at `key` asks the bib its Versions say (if any): noted for AskingKeys.
void NoteAsked(OrderState& o, const std::string& key) {
  const auto at = o.competitors.find(key);
  if (at == o.competitors.end() || at->second.asked == 0) return;
  AddKey(o.askedBy[BibKey(TargetAt(key).code, at->second.asked)], key);
}

// What stands at `key` was placed there (made, moved, or given an origin): its identities
// and its origin lead to it, and the bib it asks.
void NotePlaced(OrderState& o, const std::string& key) {
  const auto at = o.competitors.find(key);
  if (at == o.competitors.end()) return;
  const Versions& v = at->second;
  const uint64_t entry = o.competitors.EntryAt(key);
  const auto note = [entry](std::vector<uint64_t>& entries) { AddKey(entries, entry); };
  for (const uint64_t made : v.creations)
    if (made) note(o.placed[made]);
  if (!v.origin.empty()) {
    AddKey(o.cameFrom[v.origin], key);
    if (v.FromFile()) note(o.placed[FileHash(v.origin)]);
  }
  if (v.team) note(o.legsOf[v.team]);
  NoteAsked(o, key);
}

// The bibs now worn by the entries `identity` was placed in (none: an empty list). An
// entry keeps its wearer through every move, so this is where he is now.
std::vector<std::string> PlacedAt(const OrderState& o, uint64_t identity) {
  std::vector<std::string> out;
  const auto at = o.placed.find(identity);
  if (at == o.placed.end()) return out;
  for (const uint64_t entry : at->second)
    if (std::string key = o.competitors.WearerOf(entry); !key.empty()) out.push_back(std::move(key));
  return out;
}

// The keys of the competitors asking `bib` of the class of `code` while another bib is
// theirs; those that no longer ask it are let go.
const std::vector<std::string>& AskingKeys(OrderState& o, const std::string& code, int bib) {
  static const std::vector<std::string> none;
  const auto at = o.askedBy.find(BibKey(code, bib));
  if (at == o.askedBy.end()) return none;
  std::erase_if(at->second, [&o, bib](const std::string& key) {
    const auto held = o.competitors.find(key);
    return held == o.competitors.end() || held->second.asked != bib;
  });
  return at->second;
}

// A competitor read from the file is known by the place it had there (its class, bib
// and leg), which stays with him whatever moves him: a change of one that moved names it
// by that place's mark (clock 0, its hash), so that a change made unaware of a move (a
// class drawn anew with new bibs elsewhere) follows him, never the one given his bib
// since. One that never moved is named 0, as ever: the place it holds.
uint32_t FileHash(const std::string& key) { return static_cast<uint32_t>(FilePlaceMark(key)); }

bool IsFileMark(uint64_t of) { return of != 0 && (of >> 32) == 0; }

// The place in the file of the competitor read from it held at `key` with `v`.
const std::string& FilePlace(const Versions& v, const std::string& key) { return v.origin.empty() ? key : v.origin; }

// What a change made here names its competitor by: its creation; for one read from the
// file that moved, the mark of its place in the file; 0 otherwise.
uint64_t IdentityAt(const OrderState& o, const std::string& key) {
  const auto at = o.competitors.find(key);
  if (at == o.competitors.end()) return 0;
  const Versions& v = at->second;
  if (v.created) return v.created;
  if (v.FromFile() && !v.origin.empty() && v.origin != key) return FileHash(v.origin);
  return 0;
}

// Whether the competitor held at `k` with `v` is the one a change made on `of` names (0 or a
// file mark: the one read from the file at that place, 0 the place `named`).
bool IsNamed(const Versions& v, const std::string& k, uint64_t of, const std::string& named) {
  if (of != 0 && !IsFileMark(of)) return v.Holds(of);
  const uint32_t place = of ? static_cast<uint32_t>(of) : FileHash(named);
  return v.FromFile() && FileHash(FilePlace(v, k)) == place;
}

// The one held at the place in the file that `place` marks, of the class and leg of `t`,
// where he never moved (nothing known of him, or known at that place): a change made
// where a clash or a move had taken him elsewhere finds him here too. Empty: none.
std::string HeldAtFilePlace(const OrderState& o, const Target& t, uint32_t place) {
  const int cls = FindClassByCode(t.code);
  if (cls < 1) return {};
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (c.classIndex != cls || c.leg != t.leg || c.bib < 1) continue;
    const std::string k = CompetitorKey(t.code, c.bib, t.leg);
    if (FileHash(k) != place) continue;
    const auto at = o.competitors.find(k);
    if (at == o.competitors.end() || (at->second.FromFile() && at->second.origin.empty())) return k;
  }
  return {};
}

// Where the competitor made at `of` (0: read from the file as `key`; a file mark: read
// from the file at the place it names) is now: `key` itself, or where a move or a clash
// took it; empty when it is nowhere here. A new entrant is never taken for one held at
// `key` of which nothing is known (one read from the file): a change naming him waits
// for his creation.
std::string FindIncarnation(const OrderState& o, uint64_t of, const std::string& key) {
  const auto at = o.competitors.find(key);
  const bool here = CompetitorIndex(TargetAt(key)) >= 0;
  if (of == 0 || IsFileMark(of)) {
    const uint32_t place = of ? static_cast<uint32_t>(of) : FileHash(key);
    // Where nothing is known of the one held, it has its place in the file.
    if (here && (at == o.competitors.end() ? FileHash(key) == place : IsNamed(at->second, key, of, key))) return key;
    for (const std::string& other : PlacedAt(o, place)) {
      const auto v = o.competitors.find(other);
      if (other != key && v != o.competitors.end() && !v->second.origin.empty() && IsNamed(v->second, other, of, key) &&
          CompetitorIndex(TargetAt(other)) >= 0)
        return other;
    }
    return HeldAtFilePlace(o, TargetAt(key), place);
  }
  if (here && at != o.competitors.end() && at->second.Holds(of)) return key;
  for (const std::string& other : PlacedAt(o, of)) {
    const auto v = o.competitors.find(other);
    if (other != key && v != o.competitors.end() && v->second.Holds(of) && CompetitorIndex(TargetAt(other)) >= 0)
      return other;
  }
  return {};
}

uint64_t CreatedAt(const OrderState& o, const std::string& key) {
  const auto at = o.competitors.find(key);
  return at == o.competitors.end() ? 0 : at->second.created;
}

// When the bib of the competitor at `key` was set (Versions::BibSet), 0 never.
uint64_t BibSetAt(const OrderState& o, const std::string& key) {
  const auto at = o.competitors.find(key);
  return at == o.competitors.end() ? 0 : at->second.BibSet();
}

void Raise(OrderState& o, uint32_t clock) { o.clock = std::max(o.clock, clock); }

// Keys are written with their blanks as '\x1f', so that a line splits at its blanks.
std::string Word(std::string key) {
  std::replace(key.begin(), key.end(), ' ', '\x1f');
  return key;
}

std::string Unword(std::string key) {
  std::replace(key.begin(), key.end(), '\x1f', ' ');
  return key;
}

std::string Hex(uint64_t v) {
  char number[24];
  snprintf(number, sizeof number, "%llx", static_cast<unsigned long long>(v));
  return number;
}

// What stands is kept as lines, each one step, and the journal keeps the same lines:
//   c <competitor> <stamp>          a creation of the competitor stands
//   f <competitor> <field> <stamp>  a change of its field stands
//   k <class field> <stamp>         a change of a class's field stands
//   d <bib or class> <stamp>        a deletion stands (a bib's: its competitors go)
//   e <bib> <stamp>                 a deletion of the bib that went where its competitor went
//   u <bib or class> <stamp>        a deletion that named nobody (an older peer's, a class's)
//   g <identity> <stamp>            a deletion took the identity (a creation, or the mark
//                                   of a place in the file, hex)
//   x <bib> <creation> <name>       the competitor the bib's latest deletion took
//   v <competitor> <competitor>     a clash moved the first to the second
//   m <competitor> <competitor> <stamp>  the competitor was moved there
//   q <competitor> <bib>            the bib it asks, where it stands under a clash bib
//   t <leg> <identity>              the team a leg was made in (hex)
//   n <competitor> <name>           the name its latest creation gave it (hex hash)
//   o <competitor> <competitor>     a clash or a move took it there from the second
//                                   (for one read from the file: its place there)
//   y <place> <stamp>               (the previous version's) a deletion took the one read
//                                   from the file at the place of this mark: as g
//   b <class> <first bib> <first start> <latest start> <stamp>
//                                   what the class keeps while it holds nobody, given by
//                                   its record made at the stamp (0: as it was held here)
// Stamps in hex, clock and run. Called under the lock.
void ApplyLine(OrderState& o, const std::string& line) {
  std::vector<std::string> words;
  for (size_t at = 0; at <= line.size();) {
    const size_t blank = std::min(line.find(' ', at), line.size());
    words.push_back(line.substr(at, blank - at));
    at = blank + 1;
  }
  const auto order = [](const std::string& text) { return static_cast<uint64_t>(std::strtoull(text.c_str(), nullptr, 16)); };
  if (words.size() == 3 && words[0] == "c") {
    o.competitors[Unword(words[1])].Created(order(words[2]));
    NotePlaced(o, Unword(words[1]));
  } else if (words.size() == 3 && words[0] == "n") {
    o.competitors[Unword(words[1])].name = static_cast<uint32_t>(order(words[2]));
    return;
  } else if (words.size() == 3 && words[0] == "o") {
    o.competitors[Unword(words[1])].origin = Unword(words[2]);
    NotePlaced(o, Unword(words[1]));
    return;
  } else if (words.size() == 3 && words[0] == "v") {
    const std::string from = Unword(words[1]), to = Unword(words[2]);
    // Nothing known of him at `from`: he comes to `to` with a new entry.
    if (!o.competitors.Move(from, to)) o.competitors.Bind(to, 0);
    Versions& moved = o.competitors[to];
    if (moved.origin.empty()) moved.origin = from;
    if (moved.asked == 0 && TargetAt(from).bib > 0) moved.asked = TargetAt(from).bib;
    NotePlaced(o, to);
    return;
  } else if (words.size() == 3 && words[0] == "t") {
    o.competitors[Unword(words[1])].team = order(words[2]);
    NotePlaced(o, Unword(words[1]));
    return;
  } else if (words.size() == 3 && words[0] == "q") {
    const std::string key = Unword(words[1]);
    const int asked = atoi(words[2].c_str());
    o.competitors[key].asked = asked == TargetAt(key).bib ? 0 : asked;
    NoteAsked(o, key);
    return;
  } else if (words.size() == 3 && (words[0] == "g" || words[0] == "y")) {
    uint64_t& v = o.deletedIds[order(words[1])];
    v = std::max(v, order(words[2]));
  } else if (words.size() == 4 && words[0] == "x") {
    const std::string bib = Unword(words[1]);
    o.deletedMade[bib] = {order(words[2]), static_cast<uint32_t>(order(words[3]))};
    // The creation it took bears its mark (the previous version wrote none).
    if (const uint64_t made = order(words[2])) {
      const auto at = o.deletions.find(bib);
      uint64_t& v = o.deletedIds[made];
      v = std::max({v, at == o.deletions.end() ? uint64_t{1} : at->second, uint64_t{1}});
    }
    return;
  } else if (words.size() == 3 && words[0] == "u") {
    uint64_t& v = o.unnamedDeletions[Unword(words[1])];
    v = std::max(v, order(words[2]));
  } else if (words.size() == 3 && words[0] == "e") {
    uint64_t& v = o.deletions[Unword(words[1])];
    v = std::max(v, order(words[2]));
  } else if (words.size() == 4 && words[0] == "f") {
    o.competitors[Unword(words[1])].SetField(Unword(words[2]), order(words[3]));
  } else if (words.size() == 6 && words[0] == "b") {
    const std::string code = Unword(words[1]);
    const GivenClass given{static_cast<int16_t>(atoi(words[2].c_str())), atoi(words[3].c_str()),
                           atoi(words[4].c_str()), order(words[5])};
    const auto at = o.givenClasses.find(code);
    if (at == o.givenClasses.end() || at->second.at <= given.at) o.givenClasses[code] = given;
  } else if (words.size() == 3 && words[0] == "k") {
    uint64_t& v = o.classFields[Unword(words[1])];
    v = std::max(v, order(words[2]));
  } else if (words.size() == 3 && words[0] == "d") {
    const std::string key = Unword(words[1]);
    uint64_t& v = o.deletions[key];
    v = std::max(v, order(words[2]));
    if (std::count(key.begin(), key.end(), '|') == 2)
      o.competitors.erase(key);  // a leg deleted alone
    else if (key.size() < 2 || key.compare(key.size() - 2, 2, "|*") != 0)
      for (int leg = 0; leg <= 52; ++leg) o.competitors.erase(key + "|" + std::to_string(leg));
  } else if (words.size() == 4 && words[0] == "m") {
    const std::string from = Unword(words[1]), to = Unword(words[2]);
    if (from == to) return;
    if (o.competitors.Move(from, to)) {
      o.competitors[to].asked = 0;
      NotePlaced(o, to);
    }
    auto& move = o.moves[from];
    if (move.at < order(words[3])) move = {to, order(words[3])};
    o.moves.erase(to);
  } else {
    return;
  }
  o.clock = std::max(o.clock, static_cast<uint32_t>(order(words.back()) >> 32));
}

// The marks a deletion leaves on the identities it takes.
std::string MarkLines(const Decision& d) {
  std::string out;
  for (const uint64_t identity : d.takes) out += "g " + Hex(identity) + " " + Hex(d.stamp.Order()) + "\n";
  return out;
}

// The lines of what the change sets, standing at its stamp.
std::string SettledLines(const Decision& d) {
  const Target& t = d.settledElsewhere ? d.settled : d.target;
  const std::string s = Hex(d.stamp.Order());
  switch (t.kind) {
    case Target::None: return {};
    case Target::ClassField: return "k " + Word(t.code + "|" + t.field) + " " + s + "\n";
    case Target::Deletion: {
      // A leg deleted alone stands at its own key: its team and the other legs of its
      // bib stay.
      const std::string at = t.wholeClass ? t.code + "|*" : t.leg > 0 ? t.Key() : BibKey(t.code, t.bib);
      std::string out = "d " + Word(at) + " " + s + "\n";
      if (!d.stamp.ofKnown) out += "u " + Word(t.wholeClass ? t.code + "|*" : BibKey(t.code, t.bib)) + " " + s + "\n";
      if (!d.namedBib.empty()) out += "e " + Word(d.namedBib) + " " + s + "\n";
      if (!d.clearsComment.empty()) out += "k " + Word(d.clearsComment + "|" + kClearedField) + " " + s + "\n";
      if (d.deletedCreation && !t.wholeClass)
        out += "x " + Word(at) + " " + Hex(d.deletedCreation) + " " + Hex(d.deletedName) + "\n";
      return out + MarkLines(d);
    }
    case Target::Competitor:
    case Target::Move: {
      const std::string key = Word(t.Key());
      std::string out = "f " + key + " " + Word(t.field) + " " + s + "\n";
      if (SetsStartGiven(d.record[0]) || t.field == kWholeField)
        out += "f " + key + " " + kStartGivenField + " " + s + "\n";
      if (t.field == kWholeField)
        for (const RecordFields& f : kRecordFields) out += "f " + key + " " + f.field + " " + s + "\n";
      if (d.overFile) out += "c " + key + " 0\n";
      if (d.stamp.creation) out += "c " + key + " " + s + "\n";
      if (d.stamp.creation && CreationName(d.record)) out += "n " + key + " " + Hex(CreationName(d.record)) + "\n";
      if (d.stamp.creation && t.bib < 0 && d.askedBib > 0) out += "q " + key + " " + std::to_string(d.askedBib) + "\n";
      if (d.stamp.creation && d.team) out += "t " + key + " " + Hex(d.team) + "\n";
      if (t.kind == Target::Move) {
        const std::string to = CompetitorKey(Trimmed(d.record.substr(12, 6)), IntegerAt(d.record, 18), t.leg);
        out += "m " + key + " " + Word(to) + " " + s + "\n";
        if (d.legAsked) out += "q " + Word(to) + " " + std::to_string(d.legAsked) + "\n";
        // One read from the file keeps the place it had there (called under the lock).
        const auto held = Order().competitors.find(t.Key());
        if (held == Order().competitors.end() || (held->second.FromFile() && held->second.origin.empty()))
          out += "o " + Word(to) + " " + key + "\n";
      }
      return out;
    }
  }
  return {};
}

void ApplyLines(OrderState& o, std::string_view lines) {
  while (!lines.empty()) {
    const size_t end = lines.find('\n');
    ApplyLine(o, std::string(lines.substr(0, end)));
    lines = end == std::string_view::npos ? std::string_view() : lines.substr(end + 1);
  }
}

}  // namespace change_order_internal

uint64_t FilePlaceMark(std::string_view key) {
  uint32_t h = 2166136261u;
  for (const char c : key) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
  return h ? h : 1;
}

void ResetChangeOrder() {
  OrderState& o = Order();
  std::lock_guard<std::mutex> guard(o.lock);
  o.competitors.clear();
  o.classFields.clear();
  o.deletions.clear();
  o.moves.clear();
  o.deletedMade.clear();
  o.deletedIds.clear();
  o.unnamedDeletions.clear();
  o.askedBy.clear();
  o.placed.clear();
  o.cameFrom.clear();
  o.legsOf.clear();
  o.givenClasses.clear();
}

std::string ChangeOrderLines() {
  OrderState& o = Order();
  std::lock_guard<std::mutex> guard(o.lock);
  // Deletions and moves first: read back, they would take what a later line makes.
  std::string out;
  for (const auto& [key, order] : o.deletions) out += "d " + Word(key) + " " + Hex(order) + "\n";
  for (const auto& [key, order] : o.unnamedDeletions) out += "u " + Word(key) + " " + Hex(order) + "\n";
  for (const auto& [key, to] : o.moves) {
    out += "m " + Word(key) + " " + Word(to.to) + " " + Hex(to.at) + "\n";
  }
  for (const auto& [key, order] : o.classFields) out += "k " + Word(key) + " " + Hex(order) + "\n";
  for (const auto& [key, made] : o.deletedMade)
    out += "x " + Word(key) + " " + Hex(made.first) + " " + Hex(made.second) + "\n";
  for (const auto& [identity, order] : o.deletedIds) out += "g " + Hex(identity) + " " + Hex(order) + "\n";
  for (const auto& [code, given] : o.givenClasses) out += GivenLine(code, given);
  o.competitors.ForEach([&out](const std::string& key, const Versions& v) {
    for (const uint64_t made : v.creations) out += "c " + Word(key) + " " + Hex(made) + "\n";
    if (v.name) out += "n " + Word(key) + " " + Hex(v.name) + "\n";
    if (!v.origin.empty()) out += "o " + Word(key) + " " + Word(v.origin) + "\n";
    if (v.asked) out += "q " + Word(key) + " " + std::to_string(v.asked) + "\n";
    if (v.team) out += "t " + Word(key) + " " + Hex(v.team) + "\n";
    for (const auto& [field, order] : v.fields) out += "f " + Word(key) + " " + Word(field) + " " + Hex(order) + "\n";
  });
  return out;
}

namespace change_order_internal {

// A journal of the previous version marks no identity: a deletion of a bib took the one
// read from the file at that place (each leg of a team), unless a move had taken him
// away before it.
void MarkFileDeletionsOfOlderJournal(OrderState& o) {
  for (const auto& [bib, at] : o.deletions) {
    const size_t bar = bib.find('|');
    if (bar == std::string::npos || bib.compare(bar, std::string::npos, "|*") == 0) continue;
    const int cls = FindClassByCode(bib.substr(0, bar));
    const int legs = cls >= 1 ? ClassAt(cls).legs : 0;
    for (int leg = 0; leg <= legs; ++leg) {
      const std::string key = bib + "|" + std::to_string(leg);
      const auto moved = o.moves.find(key);
      if (moved != o.moves.end() && moved->second.at < at) continue;
      uint64_t& mark = o.deletedIds[FileHash(key)];
      mark = std::max(mark, at);
    }
  }
}

}  // namespace change_order_internal

void LoadChangeOrderLines(std::string_view lines) {
  OrderState& o = Order();
  std::lock_guard<std::mutex> guard(o.lock);
  ApplyLines(o, lines);
  const bool marks = lines.substr(0, 2) == "g " || lines.find("\ng ") != std::string_view::npos;
  if (!marks) MarkFileDeletionsOfOlderJournal(o);
}

}  // namespace tikora
