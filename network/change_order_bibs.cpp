// Who wears a bib: worked out from what stands, alike everywhere; the others who ask it
// stand under clash bibs.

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

std::string ClashKey(const std::string& key) {
  const Target t = TargetAt(key);
  return CompetitorKey(t.code, ClashBib(t.bib), t.leg);
}

// How many clash bibs (ClashBib, one after another) lead from `asked` to `worn`: 0 the
// same bib, -1 none.
int ClashHops(int asked, int worn) {
  for (int hops = 0, bib = asked; hops < 1000; ++hops, bib = ClashBib(bib))
    if (bib == worn) return hops;
  return -1;
}

int ClashBibAfter(int bib, int hops) {
  for (int k = 0; k < hops; ++k) bib = ClashBib(bib);
  return bib;
}

// The bib the one at `key` asks: the one he wears unless a clash put him elsewhere.
int AskedAt(const OrderState& o, const std::string& key) {
  const auto at = o.competitors.find(key);
  return at != o.competitors.end() && at->second.asked ? at->second.asked : TargetAt(key).bib;
}

// A move onto a bib another competitor holds (a sheet kept open while a draw gave its
// competitor's bib to another, and written back; a sheet moving its competitor to another
// class onto a bib given there at once elsewhere): of the two, the one moved
// there later (by the stamp of the move that brought him; one never moved, 0) keeps the
// bib, and the other goes to its clash bib, as two new entrants given one bib do. So every
// workstation ends alike whichever of the two moves came first, and a change by the bib
// lands on the same one everywhere. A team steps aside with its legs (SettleBib), whose
// own moves then follow it (MoveLegWithTeam). A leg moved onto a leg's place held by
// another team's leg (one its team left behind there: that leg's own move never came,
// its deleting desk having taken it) has that leg step aside so too, each keeping its
// identity, so that a change or deletion naming the one held there still finds it.
// Called under the lock, once the move stands.
void OntoHeldBib(const OrderState& o, Decision& d) {
  const Target& t = d.target;
  if (t.kind != Target::Move || d.verdict != Verdict::Apply || d.record.size() < 19) return;
  if (t.leg != 0 && !RelayClass(t.code)) return;
  const std::string code = Trimmed(d.record.substr(12, 6));
  const int bib = IntegerAt(d.record, 18);
  const int cls = FindClassByCode(code);
  const std::string to = CompetitorKey(code, bib, t.leg);
  if (bib < 1 || to == t.Key() || cls < 1 || CompetitorIndex(TargetAt(to)) < 0) return;
  // Brought there by a move made here and not sent yet (a draw still open), which is
  // stamped later than this: the move waits for it and is decided by it then.
  if (o.kept && std::any_of(o.kept->begin(), o.kept->end(), [&to](const auto& move) { return move.second == to; })) {
    d.verdict = Verdict::Wait;
    return;
  }
  // The one held steps aside while the move is applied; who of the two wears the bib is
  // then worked out from what stands (SettleBib).
  d.clash = true;
  d.clashOf = to;
  d.moveAway = to;
}

// One record moved by settling a bib: a team (or an individual) and each leg of a team.
struct Placing {
  int index = 0;
  std::string from, to;
  int asked = 0;  // the bib it asks (0: the one it goes to)
  uint64_t entry = 0;
};

// Each keeps his own entry, all at once (two may change places): every bib left is let go
// first, then each is worn anew. Under the order's lock.
void RebindPlaced(OrderState& o, std::vector<Placing>& moving) {
  for (Placing& p : moving) p.entry = o.competitors.Release(p.from);
  for (const Placing& p : moving) {
    o.competitors.Bind(p.to, p.entry);
    Versions& v = o.competitors[p.to];
    if (v.origin.empty() && TargetAt(p.from).bib > 0) v.origin = p.from;
    v.asked = p.asked;
    NotePlaced(o, p.to);
  }
}

// The competitors take the bibs their entries were placed at.
void WearPlaced(const std::vector<Placing>& moving) {
  for (const Placing& p : moving) {
    CompetitorAt(p.index).bib = static_cast<int16_t>(TargetAt(p.to).bib);
    KeepCompetitorKey(p.index);
    MarkFollowsComments(p.index);
    TakeCompetitorAsKnown(p.index);
  }
}

// Where the legs of a team go when the team goes `hops` clash bibs on from the bib it
// asks (0: back to it): each as many on from the bib it asks. A leg whose place there is
// held by a record that does not move stays where it is.
void PlaceLegs(const std::vector<Leg>& legs, int hops, std::vector<Placing>* out) {
  if (hops < 0) return;
  for (const Leg& leg : legs) {
    const Target t = TargetAt(leg.key);
    const int bib = ClashBibAfter(leg.asked, hops);
    out->push_back({leg.index, leg.key, CompetitorKey(t.code, bib, t.leg), bib == leg.asked ? 0 : leg.asked, 0});
  }
}

// The competitor at `from` goes to `to`; of two there, the one whose bib was set later
// (his creation or the move that brought him, as who wears a bib says) stays and the
// other goes on to its own clash bib, so that every workstation ends with them in that
// order whatever order they came in. Where it went; empty: nowhere.
// `lines` gathers what stands after it, as the journal keeps it.
std::string PlaceAt(const std::string& from, const std::string& to, int depth, int index, std::string* lines) {
  OrderState& o = Order();
  if (index < 0) index = CompetitorIndex(TargetAt(from));
  if (index < 0 || depth > 8) return {};
  if (CompetitorIndex(TargetAt(to)) >= 0) {
    uint64_t mine = 0, theirs = 0;
    {
      std::lock_guard<std::mutex> guard(o.lock);
      mine = BibSetAt(o, from);
      theirs = BibSetAt(o, to);
    }
    if (theirs > mine) return PlaceAt(from, ClashKey(to), depth + 1, index, lines);
    if (PlaceAt(to, ClashKey(to), depth + 1, -1, lines).empty()) return {};
  }
  CompetitorAt(index).bib = static_cast<int16_t>(TargetAt(to).bib);
  KeepCompetitorKey(index);
  // Its comment mark follows the comments held under its new bib, as where it came to
  // the clash bib straight (the comments written under the bib stay with the bib).
  MarkFollowsComments(index);
  // Every workstation does the same itself: nothing of it is sent.
  TakeCompetitorAsKnown(index);
  const std::string line = "v " + Word(from) + " " + Word(to) + "\n";
  std::lock_guard<std::mutex> guard(o.lock);
  ApplyLines(o, line);
  *lines += line;
  return to;
}

// The legs of a team that went `hops` clash bibs on from the bib it asks go with it, each
// to a place nobody holds (PlaceLegs).
void PlaceLegsAt(const std::vector<Leg>& legs, int hops, std::string* lines) {
  std::vector<Placing> placings;
  PlaceLegs(legs, hops, &placings);
  for (const Placing& p : placings)
    if (p.from != p.to && CompetitorIndex(TargetAt(p.to)) < 0) PlaceAt(p.from, p.to, 0, p.index, lines);
}

// At every workstation alike: which two were given one bib, and where the earlier went.
void TellClash(const std::string& bibKey, const std::string& earlierKey) {
  const Target bib = TargetAt(bibKey), earlier = TargetAt(earlierKey);
  const int later = CompetitorIndex(bib), moved = earlierKey.empty() ? -1 : CompetitorIndex(earlier);
  const auto nameOf = [](int index) {
    return index < 0 ? std::string("(poistettu)") : Trimmed(std::string_view(CompetitorAt(index).name.data(), 32));
  };
  char text[200];
  snprintf(text, sizeof text, "%s %d %s; %s numerolle %d, anna uusi numero", bib.code.c_str(), bib.bib,
           nameOf(later).c_str(), nameOf(moved).c_str(), earlier.bib);
  AppendLog("Verkko: sama numero uudelle kilpailijalle kahdessa ty\xf6" "asemassa:", text);
  // What matters first: the status bar's pane shows the start of it.
  snprintf(text, sizeof text, "Nro %d kahdesti, %s nyt %d (%s, ks. loki)", bib.bib, nameOf(moved).c_str(), earlier.bib,
           bib.code.c_str());
  PostStatusText(text, 4);
}

// Who wears a bib, worked out from what stands, alike everywhere: of the competitors of
// the class that ask for `bib` (under it, or under a clash bib they were put at), the
// one whose bib was set latest (his creation or the move that brought him) wears it;
// each other stands under the clash bib after it (ClashBib, then its own, skipping one
// held by a competitor who asks another bib), the later before the earlier. Whoever
// comes to a clash bib so is told of as a clash.
struct Asker {
  int index = 0;
  int shown = 0;
  uint64_t since = 0;
};

std::vector<Asker> AskersOf(OrderState& o, int cls, const std::string& code, int bib) {
  // Those under the bib and those under another that ask it, in table order.
  std::vector<int> held = KeyedHolders(cls, bib, 0);
  for (const std::string& key : AskingKeys(o, code, bib)) {
    const Target t = TargetAt(key);
    if (t.leg != 0 || t.bib == bib) continue;
    for (const int i : KeyedHolders(cls, t.bib, 0)) held.push_back(i);
  }
  std::sort(held.begin(), held.end());
  held.erase(std::unique(held.begin(), held.end()), held.end());
  std::vector<Asker> out;
  for (const int i : held) {
    const Competitor& c = CompetitorAt(i);
    const auto at = o.competitors.find(CompetitorKey(code, c.bib, 0));
    const int asked = at != o.competitors.end() && at->second.asked ? at->second.asked : c.bib;
    if (asked == bib) out.push_back({i, c.bib, at == o.competitors.end() ? 0 : at->second.BibSet()});
  }
  // The later first; of two alike, the one under the bib now.
  std::stable_sort(out.begin(), out.end(), [bib](const Asker& a, const Asker& b) {
    return a.since != b.since ? a.since > b.since : (a.shown == bib) > (b.shown == bib);
  });
  return out;
}

// Where each asker goes: the bib, then clash bibs not held by another.
std::vector<int> PlacesFor(const std::vector<Asker>& askers, int cls, int bib) {
  std::vector<int> out;
  int place = bib;
  for (size_t k = 0; k < askers.size(); ++k) {
    for (int hops = 0; hops < 999 && k > 0; ++hops) {
      place = ClashBib(place);
      const int held = KeyedCompetitor(cls, place, 0);
      if (held < 0 || std::any_of(askers.begin(), askers.end(), [held](const Asker& a) { return a.index == held; }))
        break;
    }
    out.push_back(place);
  }
  return out;
}

// A leg goes where its team stands: each leg that asks `bib` and stands elsewhere than
// as many clash bibs on from it as its team stands from the bib the team asks (its place
// was held when its team came back or stepped aside, by a leg that has left it since)
// comes to that place where nobody holds it. So the legs end where their teams stand
// whichever of the team's and the other legs' records came first.
void SettleLegsAsking(const std::string& code, int bib) {
  OrderState& o = Order();
  // A leg that comes leaves a place another asking the bib may wait for (a team further
  // down the clash bibs): again until none comes.
  for (int round = 0; round < 8; ++round) {
  std::vector<Placing> moving;
  {
    std::lock_guard<std::mutex> guard(o.lock);
    const std::vector<std::string> asking = AskingKeys(o, code, bib);
    for (const std::string& key : asking) {
      const Target t = TargetAt(key);
      if (t.leg == 0) continue;
      const int index = CompetitorIndex(t);
      const std::string teamAt = index < 0 ? std::string() : TeamKeyOfLeg(o, key);
      if (teamAt.empty()) continue;
      const int hops = ClashHops(AskedAt(o, teamAt), TargetAt(teamAt).bib);
      if (hops < 0) continue;
      const int place = ClashBibAfter(bib, hops);
      const std::string to = CompetitorKey(code, place, t.leg);
      if (to == key || CompetitorIndex(TargetAt(to)) >= 0 ||
          std::any_of(moving.begin(), moving.end(), [&to](const Placing& p) { return p.to == to; }))
        continue;
      moving.push_back({index, key, to, place == bib ? 0 : bib, 0});
    }
    RebindPlaced(o, moving);
  }
  WearPlaced(moving);
  if (moving.empty()) return;
  }
}

// The keys of the clash bibs it told of.
std::vector<std::string> SettleBib(const std::string& code, int bib) {
  std::vector<std::string> told;
  const int cls = FindClassByCode(code);
  if (bib < 1 || cls < 1) return told;
  OrderState& o = Order();
  std::vector<Asker> askers;
  std::vector<int> places;
  std::vector<Placing> moving;
  {
    std::lock_guard<std::mutex> guard(o.lock);
    askers = AskersOf(o, cls, code, bib);
    places = PlacesFor(askers, cls, bib);
    for (size_t k = 0; k < askers.size(); ++k) {
      if (askers[k].shown == places[k]) continue;
      const std::string from = CompetitorKey(code, askers[k].shown, 0);
      const std::vector<Leg> legs = LegsOfTeam(o, from);
      moving.push_back({askers[k].index, from, CompetitorKey(code, places[k], 0), places[k] == bib ? 0 : bib, 0});
      PlaceLegs(legs, ClashHops(bib, places[k]), &moving);
    }
    // A leg goes only where nothing that stays is held: one that stays may keep another
    // that would have come to its place where it stays, and so on down the chain.
    for (bool dropped = true; dropped;) {
      dropped = false;
      for (size_t k = 0; k < moving.size() && !dropped; ++k) {
        const Placing& p = moving[k];
        const int held = p.from == p.to ? -2 : CompetitorIndex(TargetAt(p.to));
        if (held == -2 || (held >= 0 && std::none_of(moving.begin(), moving.end(),
                                                      [held](const Placing& q) { return q.index == held; }))) {
          moving.erase(moving.begin() + static_cast<std::ptrdiff_t>(k));
          dropped = true;
        }
      }
    }
    RebindPlaced(o, moving);
  }
  WearPlaced(moving);
  SettleLegsAsking(code, bib);
  for (size_t k = 1; k < askers.size(); ++k)
    if (askers[k].shown != places[k] && askers[k].shown >= 0) {
      told.push_back(CompetitorKey(code, places[k], 0));
      TellClash(CompetitorKey(code, bib, 0), told.back());
    }
  return told;
}

// The bibs (class code, bib) whose wearer a decided change may change: the one it names,
// the one it was forwarded to, the one its competitor asks, the one a move takes him to.
std::vector<std::pair<std::string, int>> TouchedBibs(const OrderState& o, const std::string& body, const Decision& d) {
  std::vector<std::pair<std::string, int>> out;
  const auto add = [&out](const std::string& code, int bib) {
    if (bib > 0 && std::find(out.begin(), out.end(), std::make_pair(code, bib)) == out.end()) out.emplace_back(code, bib);
  };
  if (d.verdict != Verdict::Apply) return out;
  for (const Target& t : {TargetOf(body), d.target}) {
    if (t.kind != Target::Competitor && t.kind != Target::Move && (t.kind != Target::Deletion || t.wholeClass)) continue;
    add(t.code, t.bib);
    const auto at = o.competitors.find(CompetitorKey(t.code, t.bib, 0));
    if (at != o.competitors.end()) add(t.code, at->second.asked);
    // A leg under a clash bib: the bib it asks, where another leg waits for the place
    // it leaves (SettleLegsAsking).
    if (t.leg > 0) {
      const auto leg = o.competitors.find(CompetitorKey(t.code, t.bib, t.leg));
      if (leg != o.competitors.end()) add(t.code, leg->second.asked);
    }
  }
  if (d.target.kind == Target::Move && d.record.size() >= 19) add(Trimmed(d.record.substr(12, 6)), IntegerAt(d.record, 18));
  if (!d.clashOf.empty()) add(TargetAt(d.clashOf).code, TargetAt(d.clashOf).bib);
  return out;
}

std::vector<std::string> SettleBibs(const std::vector<std::pair<std::string, int>>& bibs) {
  std::vector<std::string> told;
  for (const auto& [code, bib] : bibs)
    for (std::string& key : SettleBib(code, bib)) told.push_back(std::move(key));
  return told;
}

// The competitor at `key` steps aside for a received change that brings another there:
// to the first clash bib of its chain nobody holds. Where it went. Who of them wears the
// bib is worked out after (SettleBib).
// `index`: of two held under `key`, that one (-1: the one found there). `journal`: for a
// change made here, the step is kept in the journal as the change is.
std::string StepAside(const std::string& key, int index, bool journal) {
  std::string to = ClashKey(key);
  for (int hops = 0; hops < 999 && CompetitorIndex(TargetAt(to)) >= 0; ++hops) to = ClashKey(to);
  std::vector<Leg> legs;
  int asked = 0;
  {
    OrderState& o = Order();
    const std::lock_guard<std::mutex> guard(o.lock);
    legs = LegsOfTeam(o, key, index);
    asked = AskedAt(o, key);
  }
  std::string lines;
  const std::string went = PlaceAt(key, to, 0, index, &lines);
  // A team steps aside with its legs.
  if (!went.empty()) PlaceLegsAt(legs, ClashHops(asked, TargetAt(went).bib), &lines);
  if (journal) JournalChangeOrder(lines);
  return went;
}

}  // namespace change_order_internal

int ClashBib(int bib) {
  const int n = bib >= 1 ? bib - 1 : -bib;
  return -(n % 999 + 1);
}

}  // namespace tikora
