// Every order, generated, over relay teams: sets of changes made at three workstations
// over the teams of a relay class of two legs (two teams read from the file with their
// legs, two bibs free), each made as its workstation saw the competition then and sent as
// the desk's command sends it (a team's records and its legs', in the desk's order), must
// end in one state, byte for byte, in every order the links could bring them; a set taken
// twice, or in overlapping groups, ends as the set taken once. The kinds of change: a new
// team with its legs (at a free bib, or at a held one: a clash), the team's name, its
// first leg's finish, the team's deletion (its legs, the last first, then the team, as
// the relay team window deletes it), its first leg deleted alone, a sheet moving the team
// onto the other team's bib and a draw giving it a free bib (the team, then each leg
// moved to the bib the class's leg-bib rule gives it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/records.h"
#include "core/relay_teams.h"
#include "core/text_utils.h"
#include "core/xml_records.h"
#include "network/change_order.h"
#include "network/change_order_internal.h"
#include "network/event_apply.h"
#include "network/tests/competitor_rows.h"
#include "network/tests/every_order_sets.h"
#include "network/tests/saved_records.h"

namespace tikora {
namespace every_order_teams {
namespace {

using testing::Bib4;
using testing::Covered;
using testing::EveryArrival;
using testing::OrderTally;

constexpr uint32_t kRuns[3] = {0xA0A0A0A0, 0xB0B0B0B0, 0xC0C0C0C0};
constexpr const char* kDesks = "ABC";
constexpr int kLegs = 2;
// The bibs of the two teams read from the file; the free bib a new team is given, and
// the free bib a draw gives.
constexpr int kHeld[2] = {650, 660};
constexpr int kFree = 670;
constexpr int kDrawn = 680;

enum class Kind { Team, Name, LegFinish, TeamDeletion, LegDeletion, Sheet, Draw };
const char* KindName(Kind k) {
  switch (k) {
    case Kind::Team: return "team";
    case Kind::Name: return "name";
    case Kind::LegFinish: return "legfinish";
    case Kind::TeamDeletion: return "teamdeletion";
    case Kind::LegDeletion: return "legdeletion";
    case Kind::Sheet: return "sheet";
    case Kind::Draw: return "draw";
  }
  return "?";
}

// One record as it goes on the wire, stamped.
struct WireRecord {
  std::string text;
  uint32_t clock = 0;
  bool creation = false;
  bool names = false;
  uint64_t of = 0;
};

// One change of a desk: the records its command sends, in their order, in one block.
struct TeamChange {
  std::vector<WireRecord> records;
  Kind kind = Kind::Name;
  bool clash = false;  // a team made at a held bib, or a change of one under a clash bib
  int desk = 0;
  std::vector<size_t> seen;  // the changes its workstation held when it was made, in that order
  std::string made;          // a new team: its name
};

// A team of the generated sets, found in a workstation's view by its name (a rename
// adds to it) and its legs by theirs, which no change touches.
struct Team {
  std::string name;
  int fileBib = 0;  // read from the file at this bib; 0: made by a change
};

std::string LegName(const std::string& team, int leg) { return team + "/" + std::to_string(leg); }
std::string Mark(int leg) { return leg == 0 ? std::string(" ") : std::string(1, static_cast<char>('A' + leg - 1)); }

std::string NameOf(const Competitor& c) {
  return std::string(c.name.data(), static_cast<size_t>(TrimmedLength(c.name.data(), 32)));
}

// What the every-order tests gather: per family, its sets and orders taken, and the story
// of the first of its sets some order of which ended apart.


class EveryOrderTeamsTest : public testing::OrderFixture {
 protected:
  static inline int relay_ = 0;

  static void Fresh() {
    ResetChangeOrder();
    Event().Reset(40, 8);
    Event().Header().seq = 2;
    relay_ = CreateClass(-1, "V2", 0);
    ClassAt(relay_).legs = kLegs;
    ClassAt(relay_).flags[0] &= static_cast<uint8_t>(~kClassKindMask);
    const char* names[2] = {"Seura F", "Seura G"};
    for (int t = 0; t < 2; ++t)
      for (int leg = 0; leg <= kLegs; ++leg) {
        const int bib = leg == 0 ? kHeld[t] : LegBib(relay_, kHeld[t], leg, kLegs);
        const int i = AddCompetitor(relay_, bib, leg == 0 ? std::string(names[t]) : LegName(names[t], leg), false);
        CompetitorAt(i).leg = static_cast<uint8_t>(leg);
        CompetitorAt(i).teamWord = static_cast<uint16_t>((t + 1) << 3);
      }
    ClassAt(relay_).seq = 1;
    RecountClass(relay_);
    held_.clear();
  }

  // As the program does: a record that does not fit is kept aside and tried again after
  // every record that fits.
  static void Apply(const WireRecord& r) {
    ChangeStamp stamp{r.clock, 0, r.creation};
    stamp.run = run_;
    stamp.ofKnown = r.names;
    stamp.of = r.of;
    const std::string body = r.text + StampMark(stamp);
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
  static void Apply(const TeamChange& c) {
    run_ = kRuns[c.desk];
    for (const WireRecord& r : c.records) Apply(r);
  }
  static bool ApplyFits(std::string body) {
    const int before = EventApply().unapplied;
    ApplyReceivedInOrder(body);
    return EventApply().unapplied == before;
  }
  static inline std::vector<std::string> held_;
  static inline uint32_t run_ = 0;

  static std::map<std::string, testing::SavedRecord> Held() {
    RecountClass(relay_);
    return testing::RecordsHeld([](int k) { return testing::NodesOf(ClassAt(k).pointList); },
                                [](int i) { return testing::NodesOf(CompetitorAt(i).pointList); });
  }
  static bool Same(const std::map<std::string, testing::SavedRecord>& a,
                   const std::map<std::string, testing::SavedRecord>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const auto& x, const auto& y) {
      return x.first == y.first && x.second.hex == y.second.hex && x.second.rest == y.second.rest;
    });
  }
  // Bib/leg: name, finish; sorted; and what still waits.
  static std::string Rows() {
    std::vector<std::string> rows;
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      const Competitor& c = CompetitorAt(i);
      if (c.classIndex < 1) continue;
      rows.push_back(std::to_string(c.bib) + "." + std::to_string(c.leg) + ": " + NameOf(c) + ", " +
                     std::to_string(c.finishTime));
    }
    std::sort(rows.begin(), rows.end());
    std::string out;
    for (const std::string& r : rows) out += r + "; ";
    for (const std::string& w : held_) out += "waits: " + w.substr(0, w.find('\0')) + "; ";
    return out;
  }

  struct Set {
    std::vector<TeamChange> changes;
    std::vector<Team> teams;
  };

  // The record of `name` (the team's: a rename adds to it; a leg's: as made) in the view.
  static int Find(const std::string& name, bool team) {
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      const Competitor& c = CompetitorAt(i);
      if (c.classIndex != relay_ || (c.leg == 0) != team) continue;
      const std::string held = NameOf(c);
      if (held == name || (team && held.rfind(name + " ", 0) == 0)) return i;
    }
    return -1;
  }

  // Whom a change of the record at `bib`/`leg` names, as the desk stamps it.
  static WireRecord Naming(const std::string& text, uint32_t clock, int bib, int leg) {
    WireRecord r;
    r.text = text;
    r.clock = clock;
    r.names = true;
    const change_order_internal::OrderState& o = change_order_internal::Order();
    r.of = change_order_internal::IdentityAt(o, change_order_internal::CompetitorKey("V2", bib, leg));
    return r;
  }

  // A team moved to `to` (a sheet or a draw): the team, then each leg it holds to the bib
  // the leg-bib rule gives it there.
  static void Moved(TeamChange& c, int team, const std::string& name, int to) {
    const int from = CompetitorAt(team).bib;
    char text[64];
    std::snprintf(text, sizeof text, "XV2    %s V2    %05d", Bib4(from).c_str(), to);
    c.records.push_back(Naming(text, 0, from, 0));
    for (int leg = 1; leg <= kLegs; ++leg) {
      const int l = Find(LegName(name, leg), false);
      if (l < 0) continue;
      const int at = CompetitorAt(l).bib;
      std::snprintf(text, sizeof text, "XV2    %s%sV2    %05d", Bib4(at).c_str(), Mark(leg).c_str(),
                    LegBib(relay_, to, leg, kLegs));
      c.records.push_back(Naming(text, 0, at, leg));
    }
  }

  static void Clocked(TeamChange& c, uint32_t clock) {
    for (WireRecord& r : c.records) r.clock = clock++;
  }

  // Every change a desk could make next, given its view (`seen`, in order).
  static void NextChanges(const Set& set, int desk, const std::vector<size_t>& seen, uint32_t clock,
                          std::vector<TeamChange>* out) {
    Fresh();
    for (size_t k : seen) Apply(set.changes[k]);
    const size_t index = set.changes.size();
    TeamChange base;
    base.desk = desk;
    base.seen = seen;
    // A new team with its legs, at either team's bib or at a free one.
    for (int bib : {kHeld[0], kHeld[1], kFree}) {
      TeamChange c = base;
      c.kind = Kind::Team;
      c.clash = FindCompetitorByClassBibLeg(relay_, bib, 0) >= 0;
      const std::string name = std::string("Uusi ") + kDesks[desk] + std::to_string(index);
      c.made = name;
      c.records.push_back({"UV2    " + Bib4(bib) + " N" + name, 0, true, false, 0});
      for (int leg = 1; leg <= kLegs; ++leg)
        c.records.push_back({"UV2    " + Bib4(LegBib(relay_, bib, leg, kLegs)) + Mark(leg) + "N" + LegName(name, leg),
                             0, true, true, ChangeStamp{clock, kRuns[desk], true}.Order()});
      Clocked(c, clock);
      out->push_back(c);
    }
    // The changes of each team this desk holds.
    for (const Team& t : set.teams) {
      const int team = Find(t.name, true);
      if (team < 0) continue;
      const int bib = CompetitorAt(team).bib;
      TeamChange c = base;
      c.clash = bib < 0;
      // Its name.
      c.kind = Kind::Name;
      c.records = {Naming("UV2    " + Bib4(bib) + " N" + t.name + " " + kDesks[desk] + std::to_string(index), 0, bib, 0)};
      Clocked(c, clock);
      out->push_back(c);
      // Its first leg's finish, and that leg deleted alone.
      const int first = Find(LegName(t.name, 1), false);
      if (first >= 0) {
        const int at = CompetitorAt(first).bib;
        char finish[16];
        std::snprintf(finish, sizeof finish, "10.%02zu.00,00", 20 + index);
        c.kind = Kind::LegFinish;
        c.records = {Naming("LV2    " + Bib4(at) + "A " + finish, 0, at, 1)};
        Clocked(c, clock);
        out->push_back(c);
        c.kind = Kind::LegDeletion;
        c.records = {Naming("DV2    " + Bib4(at) + "A", 0, at, 1)};
        Clocked(c, clock);
        out->push_back(c);
      }
      // The team deleted: its legs, the last first, then the team.
      c.kind = Kind::TeamDeletion;
      c.records.clear();
      for (int leg = kLegs; leg >= 1; --leg) {
        const int l = Find(LegName(t.name, leg), false);
        if (l < 0) continue;
        const int at = CompetitorAt(l).bib;
        c.records.push_back(Naming("DV2    " + Bib4(at) + Mark(leg), 0, at, leg));
      }
      c.records.push_back(Naming("DV2    " + Bib4(bib), 0, bib, 0));
      Clocked(c, clock);
      out->push_back(c);
      // A draw giving it a free bib.
      if (bib != kDrawn) {
        c.kind = Kind::Draw;
        c.records.clear();
        Moved(c, team, t.name, kDrawn);
        Clocked(c, clock);
        out->push_back(c);
      }
      // Its sheet moving it onto the other team's bib.
      for (int to : kHeld)
        if (to != bib && FindCompetitorByClassBibLeg(relay_, to, 0) >= 0) {
          c.kind = Kind::Sheet;
          c.records.clear();
          Moved(c, team, t.name, to);
          Clocked(c, clock);
          out->push_back(c);
        }
    }
  }

  // The views a desk may hold when it makes the next change: what it had seen before
  // and its own changes, and any of the others' changes (with what those had seen).

  static void GrowWithEach(Set& set, const std::vector<TeamChange>& next, const std::function<void()>& grow) {
    for (const TeamChange& c : next) {
      set.changes.push_back(c);
      const bool made = c.kind == Kind::Team;
      if (made) set.teams.push_back({c.made, 0});
      grow();
      if (made) set.teams.pop_back();
      set.changes.pop_back();
    }
  }

  static uint32_t LastClock(const TeamChange& c) { return c.records.back().clock; }

  // Every set of up to `most` changes, each made at one of the three desks; sets of three
  // bounded as the individual sets are: one change at each desk, A, B, then C, which saw
  // both or neither, at the later clock.
  static void Generate(size_t most, const std::function<void(const Set&)>& each) {
    Set set;
    set.teams = {{"Seura F", kHeld[0]}, {"Seura G", kHeld[1]}};
    std::function<void()> grow = [&] {
      if (!set.changes.empty()) each(set);
      if (set.changes.size() == most) return;
      const size_t n = set.changes.size();
      int desks = 1;
      for (const TeamChange& c : set.changes) desks = std::max(desks, c.desk + 2);
      desks = std::min(desks, 3);
      for (int desk = 0; desk < desks; ++desk)
        for (const std::vector<size_t>& view : testing::DeskViews(set, desk)) {
          if (n == 2 && !(set.changes[1].desk == 1 && desk == 2 && (view.empty() || view.size() == n))) continue;
          uint32_t seenClock = 90;
          for (size_t k : view) seenClock = std::max(seenClock, LastClock(set.changes[k]));
          // The later clock; or, where the desk had not seen an earlier change, one
          // below it (a clock behind, unaware).
          std::vector<uint32_t> clocks = {static_cast<uint32_t>(100 + 10 * n)};
          if (view.size() < n && n < 2) clocks.push_back(seenClock + 1);
          for (uint32_t clock : clocks) {
            std::vector<TeamChange> next;
            NextChanges(set, desk, view, clock, &next);
            GrowWithEach(set, next, grow);
          }
        }
    };
    grow();
  }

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
    for (const TeamChange& c : set.changes) kinds.push_back(std::string(KindName(c.kind)) + (c.clash ? "@clash" : ""));
    std::sort(kinds.begin(), kinds.end());
    std::string out;
    for (const std::string& k : kinds) out += (out.empty() ? "" : "+") + k;
    return out;
  }

  static std::string Story(const Set& set, const std::vector<size_t>& order) {
    std::string out;
    for (size_t k : order) {
      const TeamChange& c = set.changes[k];
      char line[64];
      std::snprintf(line, sizeof line, "[%zu %c saw {", k, kDesks[c.desk]);
      out += line;
      for (size_t s : c.seen) out += std::to_string(s) + " ";
      out += "}]";
      for (const WireRecord& r : c.records) {
        std::snprintf(line, sizeof line, " %u%s%s", r.clock, r.creation ? "N" : "",
                      r.names ? (r.of == 0 ? " of 0" : r.of >> 32 ? " of made" : " of place") : "");
        out += " " + r.text + " (" + line + ")";
      }
      out += " | ";
    }
    return out;
  }
};

// How many changes a set holds at most: every pair, and sets of three one change at each
// desk (see Generate); every pair is also taken twice in every grouping. Covered today:
// 909 pairs and 254 sets of three (one of each family of the 20,199 made, but the one
// left out below) in some 3,100 arrival orders, 20 to 30 s in the sanitizer build; the
// 909 pairs taken twice, 30 to 45 s.
constexpr size_t kOrderMost = 3;
constexpr size_t kMergeMost = 2;
// The families of sets (their kinds of change, "@clash": made at or onto a clash) some
// order of which still ends apart, left out until mended; TIKORA_EVERY_ORDER_ALL set:
// every family is taken, these too. Every set of three (TIKORA_EVERY_ORDER_FOUR_ALL,
// 21,108 sets in 122,775 orders) ends alike.
const std::vector<std::string> kOrderApart = {};
const std::vector<std::string> kMergeApart = {};

// Every arrival order at one workstation: each desk's changes come in the order it made
// them (a change's records in one block); the others' cross them in every way.

uint64_t StoryHash(const std::string& story) {
  uint64_t h = 1469598103934665603ull;
  for (const char c : story) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

// Every pair in every arrival order. The sets of three number some tens of thousands, too
// many to take each here: each family (kinds of change) is taken by one of its sets, the
// same one every run (the lowest by a hash of its story), so every kind crosses every
// other pair of kinds. TIKORA_EVERY_ORDER_FOUR_ALL set: every set of three.
TEST_F(EveryOrderTeamsTest, EverySetOfTeamChangesEndsInOneStateInEveryArrivalOrder) {
  OrderTally tally;
  const bool all = std::getenv("TIKORA_EVERY_ORDER_FOUR_ALL") != nullptr;
  std::map<std::string, std::pair<uint64_t, Set>> chosen;
  size_t threes = 0;
  Generate(kOrderMost, [&](const Set& set) {
    const std::string family = Family(set);
    if (!Covered(family, kOrderApart)) return;
    if (set.changes.size() < 3 || all) {
      EveryArrivalEndsAlike(set, family, &tally);
      return;
    }
    ++threes;
    std::vector<size_t> inOrder(set.changes.size());
    for (size_t k = 0; k < inOrder.size(); ++k) inOrder[k] = k;
    const uint64_t h = StoryHash(Story(set, inOrder));
    const auto at = chosen.find(family);
    if (at == chosen.end() || h < at->second.first) chosen[family] = {h, set};
  });
  for (const auto& [family, set] : chosen) EveryArrivalEndsAlike(set.second, family, &tally);
  std::printf("%zu sets of three made, %zu taken; ", threes, chosen.size());
  tally.Report();
}

TEST_F(EveryOrderTeamsTest, ASetTakenTwiceInAnyGroupingEndsAsTakenOnce) {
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
    EveryArrival(set.changes, [&](const std::vector<size_t>& order) {
      for (size_t split = 0; split <= order.size(); ++split) {
        Fresh();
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
}  // namespace every_order_teams
}  // namespace tikora
