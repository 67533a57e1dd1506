// Every order, generated: sets of changes made at three workstations over two bibs of a
// class (a new entrant, a field change, a move, a deletion, a clash), each made as its
// workstation saw the competition then (it names the bib and the competitor it saw, its
// clock is above every change it had seen), delivered in every order the links could
// bring them, must end in one state. The merge is checked as a merge too: a set taken
// twice, or in overlapping groups, ends as the set taken once. Sets of four are taken by
// shape (which desk makes each change and what it had seen), one set of each family.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "network/change_order.h"
#include "network/event_apply.h"
#include "network/tests/competitor_rows.h"
#include "network/tests/every_order_sets.h"
#include "network/tests/saved_records.h"

namespace tikora {
namespace {

using testing::Bib4;
using testing::Covered;
using testing::EveryArrival;
using testing::OrderTally;

constexpr uint32_t kRuns[3] = {0xA0A0A0A0, 0xB0B0B0B0, 0xC0C0C0C0};
constexpr const char* kDesks = "ABC";
// The two bibs the changes are about (both held in the file), and the free bib a draw
// gives.
constexpr int kBibs[2] = {12, 5};
constexpr int kDrawnBib = 30;

enum class Kind { Creation, Field, Draw, Sheet, Deletion };
const char* KindName(Kind k) {
  switch (k) {
    case Kind::Creation: return "creation";
    case Kind::Field: return "field";
    case Kind::Draw: return "draw";
    case Kind::Sheet: return "sheet";
    case Kind::Deletion: return "deletion";
  }
  return "?";
}

// One change as it goes on the wire, with what it was made as (for the story).
struct GeneratedChange {
  std::string record;
  uint32_t clock = 0;
  uint32_t run = 0;
  bool creation = false;
  uint64_t of = 0;  // the competitor it was made on (ChangeStamp::of)
  bool names = false;
  Kind kind = Kind::Field;
  bool clash = false;  // a creation under a bib held where it was made, or a change of one at a clash bib
  int desk = 0;
  std::vector<size_t> seen;  // the changes its workstation held when it was made, in that order
  std::string made;          // a creation: the name of the one it makes
};


// A competitor of the generated sets: each has a name of its own for the whole run (no
// change renames), so a workstation's view finds him by it.
struct Who {
  std::string name;
  int fileBib = 0;            // read from the file at this bib; 0: made by a change
  size_t madeBy = 0;          // the creation that made him
};

// A set of four, shaped: the desk of each change and which of the changes made before it
// at other desks it had seen (a bit each), besides its own desk's and what those had seen.
// Each change is made at the later clock, so the shape orders the desks' clocks too.
struct FourShape {
  const char* name;
  int desks[4];
  unsigned saw[4];
};
constexpr unsigned kSawAll = 7;
void PrintTo(const FourShape& shape, std::ostream* out) { *out << shape.name; }

// What the every-order tests gather: per family, its sets and orders taken, and the story
// of the first of its sets some order of which ended apart.


class EveryOrderGeneratedTest : public testing::OrderFixture {
 protected:
  static void Fresh() {
    ResetChangeOrder();
    Event().Reset(40, 8);
    Event().Header().seq = 2;
    FillField(ClassAt(1).code.data(), 6, "H21");
    AddCompetitor(1, 12, "Virtanen Matti", false);
    AddCompetitor(1, 5, "Korhonen Pekka", false);
    ClassAt(1).seq = 1;
    RecountClass(1);
    held_.clear();
  }

  // As the program does: a change that does not fit is kept aside and tried again after
  // every change that fits.
  static void Apply(const GeneratedChange& c) {
    ChangeStamp stamp{c.clock, c.run, c.creation};
    stamp.ofKnown = c.names;
    stamp.of = c.of;
    const std::string body = c.record + StampMark(stamp);
    if (!ApplyFits(body)) {
      held_.push_back(body);
      return;
    }
    for (bool more = true; more;) {
      more = false;
      for (size_t k = 0; k < held_.size(); ++k)
        if (ApplyFits(held_[k])) {
          held_.erase(held_.begin() + static_cast<std::ptrdiff_t>(k));
          more = true;
          break;
        }
    }
  }
  static bool ApplyFits(std::string body) {
    const int before = EventApply().unapplied;
    ApplyReceivedInOrder(body);
    return EventApply().unapplied == before;
  }
  static inline std::vector<std::string> held_;

  // What a workstation holds, record by record, as workstations are compared; the
  // class's first bib worked out from what it holds, as its next sweep does (and sends).
  static std::map<std::string, testing::SavedRecord> Held() {
    RecountClass(1);
    return testing::RecordsHeld([](int k) { return testing::NodesOf(ClassAt(k).pointList); },
                                [](int i) { return testing::NodesOf(CompetitorAt(i).pointList); });
  }
  // Equal record for record (what SavedRecordDifferences then tells field by field).
  static bool Same(const std::map<std::string, testing::SavedRecord>& a,
                   const std::map<std::string, testing::SavedRecord>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
      return x.first == y.first && x.second.hex == y.second.hex && x.second.rest == y.second.rest;
    });
  }
  static std::string Rows() { return testing::CompetitorRows(false); }

  // The sets: built change by change. Each change is made at a desk that has seen some
  // of the earlier ones (its own always, and what those had seen); its workstation's
  // view is the competition with those applied in the order it took them.
  struct Set {
    std::vector<GeneratedChange> changes;
    std::vector<Who> who;
  };

  static std::vector<Who> FileCompetitors() {
    return {{"Virtanen Matti", 12, 0}, {"Korhonen Pekka", 5, 0}};
  }

  // The bib `name` wears in the view now; 0 when not held.
  static int BibOf(const std::string& name) {
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      const Competitor& c = CompetitorAt(i);
      if (c.classIndex != 1) continue;
      if (std::string(c.name.data(), static_cast<size_t>(TrimmedLength(c.name.data(), 32))) == name) return c.bib;
    }
    return 0;
  }

  // Every change a desk could make next, given its view (`seen`, in order).
  static void NextChanges(const Set& set, int desk, const std::vector<size_t>& seen, uint32_t clock,
                          std::vector<GeneratedChange>* out) {
    Fresh();
    for (size_t k : seen) Apply(set.changes[k]);
    const size_t index = set.changes.size();
    GeneratedChange base;
    base.clock = clock;
    base.run = kRuns[desk];
    base.desk = desk;
    base.seen = seen;
    // A new entrant under either bib, held there or not.
    for (int bib : kBibs) {
      GeneratedChange c = base;
      c.kind = Kind::Creation;
      c.creation = true;
      c.clash = FindCompetitorByClassBib(1, bib) >= 0;
      const std::string name = std::string("Uusi ") + kDesks[desk] + std::to_string(index);
      c.record = "UH21   " + Bib4(bib) + " N" + name;
      c.made = name;
      out->push_back(c);
    }
    // A change of each competitor of the class this desk holds.
    for (const Who& w : set.who) {
      const int bib = BibOf(w.name);
      if (bib == 0) continue;
      GeneratedChange c = base;
      c.names = true;
      c.clash = bib < 0;
      if (w.fileBib)
        c.of = bib == w.fileBib ? 0 : FilePlaceMark("H21|" + std::to_string(w.fileBib) + "|0");
      else
        c.of = ChangeStamp{set.changes[w.madeBy].clock, set.changes[w.madeBy].run, true}.Order();
      char finish[16];
      std::snprintf(finish, sizeof finish, "10.%02zu.00,00", 20 + index);
      c.kind = Kind::Field;
      c.record = "LH21   " + Bib4(bib) + " " + finish;
      out->push_back(c);
      c.kind = Kind::Deletion;
      c.record = "DH21   " + Bib4(bib);
      out->push_back(c);
      if (bib != kDrawnBib) {
        c.kind = Kind::Draw;
        c.record = "XH21   " + Bib4(bib) + " H21   0" + Bib4(kDrawnBib);
        out->push_back(c);
      }
      for (int to : kBibs)
        if (to != bib && FindCompetitorByClassBib(1, to) >= 0) {
          c.kind = Kind::Sheet;
          c.record = "XH21   " + Bib4(bib) + " H21   0" + Bib4(to);
          out->push_back(c);
        }
    }
  }

  // The views a desk may hold when it makes the next change: what it had seen before
  // and its own changes, and any of the others' changes (with what those had seen).

  // The set grown by each of `next` in turn (a new entrant joins those it holds).
  static void GrowWithEach(Set& set, const std::vector<GeneratedChange>& next, const std::function<void()>& grow) {
    const size_t n = set.changes.size();
    for (const GeneratedChange& c : next) {
      set.changes.push_back(c);
      const bool made = c.kind == Kind::Creation;
      if (made) set.who.push_back({c.made, 0, n});
      grow();
      if (made) set.who.pop_back();
      set.changes.pop_back();
    }
  }

  // Every set of up to `most` changes, each change made at one of the three desks.
  static void Generate(size_t most, const std::function<void(const Set&)>& each) {
    Set set;
    set.who = FileCompetitors();
    std::function<void()> grow = [&] {
      if (!set.changes.empty()) each(set);
      if (set.changes.size() == most) return;
      const size_t n = set.changes.size();
      // The first change is A's (the desks are alike); a later one at a desk that made
      // changes already, or at the first desk that made none.
      int desks = 1;
      for (const GeneratedChange& c : set.changes) desks = std::max(desks, c.desk + 2);
      desks = std::min(desks, 3);
      for (int desk = 0; desk < desks; ++desk)
        for (const std::vector<size_t>& view : testing::DeskViews(set, desk)) {
          // Sets of three (bounded so the test stays quick): one change at each desk,
          // A, B, then C, which saw both or neither, at the later clock.
          if (n == 2 && !(set.changes[1].desk == 1 && desk == 2 && (view.empty() || view.size() == n))) continue;
          uint32_t seenClock = 90;
          for (size_t k : view) seenClock = std::max(seenClock, set.changes[k].clock);
          // The later clock; or, where the desk had not seen an earlier change, one
          // below it (a clock behind, unaware).
          std::vector<uint32_t> clocks = {static_cast<uint32_t>(100 + 10 * n)};
          if (view.size() < n && n < 2) clocks.push_back(seenClock + 1);
          for (uint32_t clock : clocks) {
            std::vector<GeneratedChange> next;
            NextChanges(set, desk, view, clock, &next);
            GrowWithEach(set, next, grow);
          }
        }
    };
    grow();
  }

  static std::vector<size_t> ShapedView(const Set& set, int desk, unsigned saw) {
    const size_t n = set.changes.size();
    std::vector<bool> in(n, false);
    for (size_t k = 0; k < n; ++k) in[k] = (saw >> k & 1u) || set.changes[k].desk == desk;
    // What its own changes had seen, it had seen.
    for (size_t k = n; k-- > 0;)
      if (in[k])
        for (size_t s : set.changes[k].seen) in[s] = true;
    std::vector<size_t> view;
    for (size_t k = 0; k < n; ++k)
      if (in[k]) view.push_back(k);
    return view;
  }

  static void GenerateShaped(const FourShape& shape, const std::function<void(const Set&)>& each) {
    Set set;
    set.who = FileCompetitors();
    std::function<void()> grow = [&] {
      const size_t n = set.changes.size();
      if (n == 4) {
        each(set);
        return;
      }
      const int desk = shape.desks[n];
      std::vector<GeneratedChange> next;
      NextChanges(set, desk, ShapedView(set, desk, shape.saw[n]), static_cast<uint32_t>(100 + 10 * n), &next);
      GrowWithEach(set, next, grow);
    };
    grow();
  }

  // The set delivered in every arrival order; the first order that ends unlike the first
  // is told. Every byte of every record is compared, the class's worked-out fields too
  // (a class the set emptied keeps the first bib and start it was given).
  static void EveryArrivalEndsAlike(const Set& set, const std::string& family, OrderTally* tally) {
    ++tally->sets[family];
    std::map<std::string, testing::SavedRecord> first;
    std::string firstRows, firstStory;
    bool have = false;
    EveryArrival(set.changes, [&](const std::vector<size_t>& order) {
      ++tally->orders[family];
      Fresh();
      for (size_t k : order) Apply(set.changes[k]);
      const auto held = Held();
      if (!have) {
        first = held;
        firstRows = Rows();
        firstStory = Story(set, order);
        have = true;
        return true;
      }
      if (Same(first, held)) return true;
      const std::string diff = testing::SavedRecordDifferences(first, held, "first", "this");
      if (!tally->apart.count(family))
        tally->apart[family] = firstStory + "\n    ends " + firstRows + "\n  " + Story(set, order) + "\n    ends " +
                               Rows() + "\n" + diff;
      return false;
    });
  }

  static std::string Family(const Set& set) {
    std::vector<std::string> kinds;
    for (const GeneratedChange& c : set.changes)
      kinds.push_back(std::string(KindName(c.kind)) + (c.clash ? "@clash" : ""));
    std::sort(kinds.begin(), kinds.end());
    std::string out;
    for (const std::string& k : kinds) out += (out.empty() ? "" : "+") + k;
    return out;
  }

  static std::string Story(const Set& set, const std::vector<size_t>& order) {
    std::string out;
    for (size_t k : order) {
      const GeneratedChange& c = set.changes[k];
      char line[160];
      std::snprintf(line, sizeof line, "[%zu %c clock %u%s saw {", k, kDesks[c.desk], c.clock,
                    c.names ? (c.of == 0 ? " of 0" : " of set") : "");
      out += line;
      for (size_t s : c.seen) out += std::to_string(s) + " ";
      out += "}] " + c.record + " | ";
    }
    return out;
  }
};

// How many changes a set holds at most. Sets of two are every pair; sets of three are
// one change at each desk (see Generate). Covered today: 6,170 sets in 35,324 arrival
// orders, and 398 sets taken twice. Sets of four: below (EveryOrderGeneratedFour), 1,066
// sets in 7,542 orders, 25 to 40 s. TIKORA_EVERY_ORDER_FOUR_ALL: every set of these and of
// eleven more shapes, 156,544 sets in 1.47 million orders (about an hour on one core).
constexpr size_t kOrderMost = 3;
constexpr size_t kMergeMost = 2;
// The families of sets (their kinds of change, "@clash": made at or onto a clash) some
// order of which still ends apart, left out until it is mended; each failing family's
// first example is told when it is put back. None is left: the last were two deletions
// that empty the class, which kept the first bib of the one deleted second until a class
// record made after both came; an empty class now keeps the first bib and start it was
// given, from what stands alone.
const std::vector<std::string> kOrderApart = {};
const std::vector<std::string> kOrderApartOfFour = {};
const std::vector<std::string> kMergeApart = {};
// TIKORA_EVERY_ORDER_ALL set: every family is taken, those left out too, to see which a
// mend has brought together (and why the others are apart).

// Every arrival order at one workstation: each desk's changes come in the order it made
// them; the others' cross them in every way, whatever that desk had seen.

TEST_F(EveryOrderGeneratedTest, EverySetOfChangesEndsInOneStateInEveryArrivalOrder) {
  OrderTally tally;
  Generate(kOrderMost, [&](const Set& set) {
    const std::string family = Family(set);
    if (Covered(family, kOrderApart)) EveryArrivalEndsAlike(set, family, &tally);
  });
  tally.Report();
}

// Sets of four, a shape at a time. Every shape's sets number some ten thousand (every
// change a desk could make, at each step, as it saw the competition then), too many to
// take each in every order here: each family (kinds of change) of a shape is taken by one
// of its sets, the same one every run (the lowest by a hash of its story), so every kind
// crosses every other at every shape. TIKORA_EVERY_ORDER_FOUR_ALL set: every set.
class EveryOrderGeneratedFour : public EveryOrderGeneratedTest, public ::testing::WithParamInterface<FourShape> {};

uint64_t StoryHash(const std::string& story) {
  uint64_t h = 1469598103934665603ull;
  for (const char c : story) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

TEST_P(EveryOrderGeneratedFour, EndsInOneStateInEveryArrivalOrder) {
  OrderTally tally;
  const bool all = std::getenv("TIKORA_EVERY_ORDER_FOUR_ALL") != nullptr;
  std::map<std::string, std::pair<uint64_t, Set>> chosen;
  size_t made = 0;
  GenerateShaped(GetParam(), [&](const Set& set) {
    ++made;
    const std::string family = Family(set);
    if (!Covered(family, kOrderApartOfFour)) return;
    if (all) {
      EveryArrivalEndsAlike(set, family, &tally);
      return;
    }
    std::vector<size_t> inOrder(set.changes.size());
    for (size_t k = 0; k < inOrder.size(); ++k) inOrder[k] = k;
    const uint64_t h = StoryHash(Story(set, inOrder));
    const auto at = chosen.find(family);
    if (at == chosen.end() || h < at->second.first) chosen[family] = {h, set};
  });
  for (const auto& [family, set] : chosen) EveryArrivalEndsAlike(set.second, family, &tally);
  std::printf("%s: %zu sets made; ", GetParam().name, made);
  tally.Report();
}

// The shapes taken (each some 5 s in the sanitizer build): two desks making two each,
// unaware of each other, the second after seeing the first's, or each desk's second after
// seeing the other's first; and three desks unaware of each other, then the first again
// having seen all. With TIKORA_EVERY_ORDER_FOUR_ALL set (every set of each, some three
// minutes a shape), also the two desks' clocks crossed, and three desks that saw some of
// the others': every set of each of these ends alike too today.
std::vector<FourShape> FourShapes() {
  std::vector<FourShape> shapes = {
      {"AABB_apart", {0, 0, 1, 1}, {0, 0, 0, 0}},
      {"AABB_after", {0, 0, 1, 1}, {0, 0, kSawAll, kSawAll}},
      {"ABAB_crossed", {0, 1, 0, 1}, {0, 0, kSawAll, kSawAll}},
      {"ABC_then_A", {0, 1, 2, 0}, {0, 0, 0, kSawAll}},
  };
  if (std::getenv("TIKORA_EVERY_ORDER_FOUR_ALL"))
    shapes.insert(shapes.end(), {
                                    {"ABAB_apart", {0, 1, 0, 1}, {0, 0, 0, 0}},
                                    {"ABBA_apart", {0, 1, 1, 0}, {0, 0, 0, 0}},
                                    {"ABCA_apart", {0, 1, 2, 0}, {0, 0, 0, 0}},
                                    {"ABC_then_C", {0, 1, 2, 2}, {0, 0, 0, kSawAll}},
                                    {"ABC_then_B", {0, 1, 2, 1}, {0, 0, 0, kSawAll}},
                                    {"A_BsawA_C_then_A", {0, 1, 2, 0}, {0, 1, 0, kSawAll}},
                                    {"AA_BsawA1_C", {0, 0, 1, 2}, {0, 0, 1, kSawAll}},
                                    {"AB_AsawB_C", {0, 1, 0, 2}, {0, 0, 2, 0}},
                                    {"A_BsawA_B_A", {0, 1, 1, 0}, {0, 1, 0, 0}},
                                    {"A_BsawA_CsawB_A", {0, 1, 2, 0}, {0, 1, 2, 0}},
                                    {"AB_CsawA_CsawAll", {0, 1, 2, 2}, {0, 0, 1, kSawAll}},
                                });
  return shapes;
}
INSTANTIATE_TEST_SUITE_P(EveryOrderGenerated, EveryOrderGeneratedFour, ::testing::ValuesIn(FourShapes()),
                         [](const ::testing::TestParamInfo<FourShape>& info) { return std::string(info.param.name); });

TEST_F(EveryOrderGeneratedTest, ASetTakenTwiceInAnyGroupingEndsAsTakenOnce) {
  std::map<std::string, size_t> sets;
  std::map<std::string, std::string> apart;
  Generate(kMergeMost, [&](const Set& set) {
    const std::string family = Family(set);
    if (!Covered(family, kMergeApart)) return;
    ++sets[family];
    std::vector<size_t> once(set.changes.size());
    for (size_t k = 0; k < once.size(); ++k) once[k] = k;
    Fresh();
    for (size_t k : once) Apply(set.changes[k]);
    const auto first = Held();
    const std::string firstRows = Rows();
    // Each arrival order of the set, after the set: a second taking of every change,
    // grouped with the first in every way the orders cross.
    EveryArrival(set.changes, [&](const std::vector<size_t>& order) {
      for (size_t split = 0; split <= order.size(); ++split) {
        Fresh();
        // The first `split` of this order, then the whole set, then the rest again.
        for (size_t k = 0; k < split; ++k) Apply(set.changes[order[k]]);
        for (size_t k : once) Apply(set.changes[k]);
        for (size_t k = split; k < order.size(); ++k) Apply(set.changes[order[k]]);
        const auto held = Held();
        if (Same(first, held)) continue;
        const std::string diff = testing::SavedRecordDifferences(first, held, "once", "twice");
        if (!apart.count(family))
          apart[family] = Story(set, once) + "\n    once ends " + firstRows + "\n  then again, split at " +
                          std::to_string(split) + ": " + Story(set, order) + "\n    ends " + Rows() + "\n" + diff;
        return false;
      }
      return true;
    });
  });
  size_t total = 0;
  for (const auto& [family, count] : sets) total += count;
  std::printf("%zu sets, %zu families\n", total, sets.size());
  for (const auto& [family, story] : apart) ADD_FAILURE() << family << ":\n  " << story;
}

}  // namespace
}  // namespace tikora
