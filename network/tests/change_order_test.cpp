// Changes made at several workstations at once end the same at every workstation,
// whatever order they arrive in: each case's changes are applied in every order to the
// same competition, and every order ends as the rule says.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/records.h"
#include "core/result_computation.h"
#include "core/service_hooks.h"
#include "core/status_flags.h"
#include "core/text_utils.h"
#include "platform/tests/temp_dir.h"
#include "core/time_value.h"
#include "core/work_folder.h"
#include "core/xml_records.h"
#include "network/change_order.h"
#include "network/event_apply.h"
#include "network/event_output.h"
#include "network/message_block.h"
#include "network/receive_journal.h"
#include "network/tests/competitor_rows.h"
#include "network/tests/every_order.h"
#include "registration/class_delete.h"

namespace tikora {
namespace {

constexpr int64_t kOfUnknown = -1;

struct Change {
  const char* record;
  uint32_t clock;
  uint32_t run;
  bool creation = false;
  // The creation of the competitor it was made on (ChangeStamp::of); unknown: an older
  // peer's change.
  int64_t of = kOfUnknown;
};

constexpr int64_t Made(uint32_t clock, uint32_t run) { return static_cast<int64_t>(uint64_t{clock} << 32 | run); }

class ChangeOrderTest : public testing::OrderFixture {
 protected:

  static void FreshCompetition() {
    ResetChangeOrder();
    Event().Reset(40, 8);
    Event().Header().seq = 2;
    FillField(ClassAt(1).code.data(), 6, "H21");
    FillField(ClassAt(2).code.data(), 6, "N20");
    AddCompetitor(1, 12, "Virtanen Matti", false);
    AddCompetitor(1, 5, "Korhonen Pekka", false);
    AddCompetitor(2, 7, "Nieminen Liisa", false);
    for (int k = 1; k <= 2; ++k) {
      ClassAt(k).seq = static_cast<decltype(ClassAt(k).seq)>(k);
      RecountClass(k);
    }
  }

  static void Fresh() {
    FreshCompetition();
    held_.clear();
  }

  // A relay class of two legs, V2, empty; its legs' bibs follow the team's (a hundred on
  // for each leg).
  static void FreshRelay() {
    Fresh();
    const int relay = CreateClass(-1, "V2", 0);
    ClassAt(relay).legs = 2;
    ClassAt(relay).flags[0] &= static_cast<uint8_t>(~kClassKindMask);
  }
  static inline std::vector<std::string> records_;
  // The changes of each desk in turn, as one set.
  static std::vector<Change> Joined(const std::vector<std::vector<Change>>& parts) {
    std::vector<Change> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
  }

  // As the program does: a change that does not fit is kept aside and tried again after
  // every change that fits.
  static void Apply(const Change& c) {
    ChangeStamp stamp{c.clock, c.run, c.creation};
    stamp.ofKnown = c.of != kOfUnknown;
    stamp.of = static_cast<uint64_t>(std::max<int64_t>(c.of, 0));
    std::string body = std::string(c.record) + StampMark(stamp);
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

  // Class/bib: name, finish; sorted.
  static std::string State() { return testing::CompetitorRows(true); }
  // A set of changes and the one state every arrival order of them ends in.
  struct Case {
    const char* name;
    std::vector<Change> changes;
    const char* expected;
  };
};

TEST_F(ChangeOrderTest, EveryOrderOfConcurrentChangesEndsAsTheRuleSays) {
  constexpr uint32_t kA = 0xA0A0A0A0, kB = 0xB0B0B0B0, kC = 0xC0C0C0C0;
  const Case cases[] = {
      {"two names for one competitor: the later stands",
       {{"UH21   0012 NAaltonen", 100, kA}, {"UH21   0012 NBerg", 101, kB}},
       "1/12: Berg, 0; 1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; "},
      {"equal clocks: the run decides",
       {{"UH21   0012 NAaltonen", 100, kB}, {"UH21   0012 NBerg", 100, kA}},
       "1/12: Aaltonen, 0; 1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; "},
      {"a finish timed at two: the later stands",
       {{"LH21   0005 10.20.00,00", 100, kA}, {"LH21   0005 10.20.05,00", 99, kB}},
       "1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 3720000; 2/7: Nieminen Liisa, 0; "},
      {"an edit and a deletion that did not see it: the deletion stands, even when later",
       {{"UH21   0012 NAaltonen", 105, kA}, {"DH21   0012", 100, kB}, {"LH21   0012 10.30.00,00", 106, kA}},
       "1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; "},
      {"two deletions of one bib",
       {{"DH21   0005", 100, kA}, {"DH21   0005", 101, kB}},
       "1/12: Virtanen Matti, 0; 2/7: Nieminen Liisa, 0; "},
      {"the same bib to two new entrants: both kept, the later under the bib; a change of the earlier finds it",
       {{"UH21   0650 NAaa", 100, kA, true},
        {"UH21   0650 NBbb", 101, kB, true},
        {"<Competitor><Bib>650</Bib><classID>H21</classID><name>Aaa Anna</name><leg>0</leg></Competitor>", 102, kA,
         false, Made(100, kA)},
        {"LH21   0650 10.30.00,00", 103, kA, false, Made(100, kA)}},
       "1/-650: Aaa Anna, 3780000; 1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 1/650: Bbb, 0; "
       "2/7: Nieminen Liisa, 0; "},
      {"the same bib to three new entrants: all kept, in the order they were made",
       {{"UH21   0650 NAaa", 100, kA, true}, {"UH21   0650 NBbb", 101, kB, true}, {"UH21   0650 NCcc", 102, kC, true}},
       "1/-650: Bbb, 0; 1/-651: Aaa, 0; 1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 1/650: Ccc, 0; "
       "2/7: Nieminen Liisa, 0; "},
      // The bib left to the one who still asks it: the earlier comes back under it.
      {"the same bib to two new entrants, the later deleted at once: the earlier kept under the bib",
       {{"UN20   0502 NUusi B0", 100, kB, true},
        {"UN20   0502 NUusi A6", 101, kA, true},
        {"DN20   0502", 102, kA, false, Made(101, kA)}},
       "1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 2/502: Uusi B0, 0; 2/7: Nieminen Liisa, 0; "},
      {"the same bib to two new entrants, the earlier deleted at once: the later kept under the bib",
       {{"UN20   0502 NUusi B0", 100, kB, true},
        {"UN20   0502 NUusi A6", 101, kA, true},
        {"DN20   0502", 102, kC, false, Made(100, kB)}},
       "1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 2/502: Uusi A6, 0; 2/7: Nieminen Liisa, 0; "},
      {"the same entrant under the same bib at two: one competitor",
       {{"UH21   0650 NAaa", 100, kA, true}, {"UH21   0650 NAaa", 101, kB, true},
        {"LH21   0650 10.30.00,00", 102, kA, false, Made(100, kA)}},
       "1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 1/650: Aaa, 3780000; 2/7: Nieminen Liisa, 0; "},
      {"a change of a deleted competitor, later than the deletion, never lands on the newcomer given its bib",
       {{"DH21   0012", 100, kB, false, 0},
        {"LH21   0012 10.30.00,00", 105, kA, false, 0},
        {"UH21   0012 NUusi", 102, kC, true}},
       "1/12: Uusi, 0; 1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; "},
      {"a deletion, a new entrant under the bib and a later finish of the one deleted, each at its own",
       {{"DH21   0012", 100, kA},  // an older peer's: the competitor it deleted not named
        {"UH21   0012 NUusi", 101, kB, true},
        {"LH21   0012 10.30.00,00", 105, kC, false, 0}},
       "1/12: Uusi, 0; 1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; "},
      {"a bib made again after its deletion stays",
       {{"DH21   0012", 100, kA}, {"UH21   0012 NUusi", 102, kB, true}},
       "1/12: Uusi, 0; 1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; "},
      {"a bib made before a deletion it did not see goes",
       {{"DH21   0650", 102, kA}, {"UH21   0650 NUusi", 100, kB, true}},
       "1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; "},
      {"a bib moved at one and timed at the other: the time goes with the competitor",
       {{"XH21   0012 H21   00150", 101, kA}, {"LH21   0012 10.40.00,00", 100, kB}},
       "1/150: Virtanen Matti, 3840000; 1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; "},
  };
  for (const Case& c : cases) testing::ExpectEveryOrderEndsAs(c.name, c.changes, c.expected, Fresh, Apply, State);
}

// A deletion names the competitor it was made on and takes him alone, wherever a clash
// took him and whatever bib another holds; a new entrant is weighed against the deletion
// that named him, not against the latest deletion of his bib; a change of a competitor
// not held here waits for him and makes nobody.
TEST_F(ChangeOrderTest, ADeletionTakesTheCompetitorItNamesAndNoOther) {
  constexpr uint32_t kA = 0xA0A0A0A0, kB = 0xB0B0B0B0, kC = 0xC0C0C0C0;
  const int64_t virtanen = static_cast<int64_t>(FilePlaceMark("H21|12|0"));
  const Case cases[] = {
      {"two desks gave one bib; the earlier entrant deleted at his clash bib",
       {{"UH21   0650 NAaa", 100, kA, true},
        {"UH21   0650 NBbb", 101, kB, true},
        {"DH21   -650", 102, kC, false, Made(100, kA)}},
       "1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 1/650: Bbb, 0; 2/7: Nieminen Liisa, 0; "},
      {"a held bib given all the same; the one from the file deleted at his clash bib",
       {{"UH21   0012 NPitaja Aa", 101, kA, true}, {"DH21   -012", 102, kB, false, virtanen}},
       "1/12: Pitaja Aa, 0; 1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; "},
      {"a no-show deleted, his bib given anew, and deleted again later by one unaware of both",
       {{"DH21   0012", 100, kA, false, 0},
        {"UH21   0012 NUusi", 101, kB, true},
        {"DH21   0012", 102, kC, false, 0}},
       "1/12: Uusi, 0; 1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; "},
      {"an older peer's deletion, naming nobody, still takes an entrant made before it",
       {{"DH21   0012", 100, kA, false, 0}, {"UH21   0012 NUusi", 101, kB, true}, {"DH21   0012", 102, kC}},
       "1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; "},
  };
  for (const Case& c : cases) testing::ExpectEveryOrderEndsAs(c.name, c.changes, c.expected, Fresh, Apply, State);

  // A field change of a competitor held elsewhere and not here names him: it waits for
  // him (kept aside) and makes nobody; an older peer's, naming none, makes him as ever.
  Fresh();
  Apply({"UH21   0099 NUusi Nimi", 100, kA, false, 0});
  Apply({"LH21   0099 10.30.00,00", 101, kA, false, 0});
  EXPECT_EQ(State(), "1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; ");
  EXPECT_EQ(held_.size(), 2u) << "kept aside";
  Fresh();
  Apply({"UH21   0099 NUusi Nimi", 100, kA});
  EXPECT_EQ(State(), "1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 1/99: Uusi Nimi, 0; 2/7: Nieminen Liisa, 0; ");
}

// A relay team is one competitor with an identity of its own, as an individual: two teams
// of different names given one bib at two desks at once are both kept, the one whose bib
// was set later under it and the other under its clash bib with its legs (each leg under
// its own bib's clash bib). A leg names the team it was made in on its creation and goes
// where that team stands. A deletion that names a team takes it and its legs only. The
// same team made at two desks (one name) is one team. Each desk's changes come in the
// order it made them (a team, then its legs; a team's deletion as the desk sends it: its
// legs first, by their bibs, then the team).
TEST_F(ChangeOrderTest, TwoTeamsGivenOneBibAtOnceAreTwoTeamsEachWithItsLegs) {
  constexpr uint32_t kA = 0xA0A0A0A0, kB = 0xB0B0B0B0, kC = 0xC0C0C0C0;
  const auto team = [](const char* name, const char* legs, uint32_t clock, uint32_t run) {
    const std::string first = std::string("UV2    0750ANOsuus ") + legs + "1";
    const std::string second = std::string("UV2    0850BNOsuus ") + legs + "2";
    records_.push_back(std::string("UV2    0650 N") + name);
    records_.push_back(first);
    records_.push_back(second);
    const size_t n = records_.size();
    return std::vector<Change>{{records_[n - 3].c_str(), clock, run, true},
                               {records_[n - 2].c_str(), clock + 1, run, true, Made(clock, run)},
                               {records_[n - 1].c_str(), clock + 2, run, true, Made(clock, run)}};
  };
  // As the deleting desk sends it: the legs' deletions name nothing known at their bibs.
  const auto deleted = [](const char* team, const char* first, const char* second, uint32_t clock, uint32_t run,
                          int64_t of) {
    return std::vector<Change>{{first, clock, run, false, 0}, {second, clock + 1, run, false, 0},
                               {team, clock + 2, run, false, of}};
  };
  records_.clear();
  records_.reserve(12);
  const std::vector<Change> a = team("Seura A", "A", 100, kA), b = team("Seura B", "B", 103, kB),
                            same = team("Seura A", "B", 103, kB);
  const std::vector<Change> bGone = deleted("DV2    0650", "DV2    0850", "DV2    0750", 106, kB, Made(103, kB));
  const std::vector<Change> aGone = deleted("DV2    -650", "DV2    -850", "DV2    -750", 110, kC, Made(100, kA));
  const Case cases[] = {
      {"two teams: the later under the bib, the earlier under the clash bibs with its legs",
       Joined({a, b}),
       "1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; 3/-650: Seura A, 0; "
       "3/-750: Osuus A1, 0; 3/-850: Osuus A2, 0; 3/650: Seura B, 0; 3/750: Osuus B1, 0; 3/850: Osuus B2, 0; "},
      {"the later team deleted where it was made: the earlier back under its bibs with its legs",
       Joined({a, b, bGone}),
       "1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; "
       "3/650: Seura A, 0; 3/750: Osuus A1, 0; 3/850: Osuus A2, 0; "},
      {"the earlier team deleted at its clash bibs by a third desk: the later stays",
       Joined({a, b, aGone}),
       "1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; "
       "3/650: Seura B, 0; 3/750: Osuus B1, 0; 3/850: Osuus B2, 0; "},
      {"one team made at two desks: one team, each leg's name from the later change",
       Joined({a, same}),
       "1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; "
       "3/650: Seura A, 0; 3/750: Osuus B1, 0; 3/850: Osuus B2, 0; "},
  };
  const auto state = [] { return State() + (held_.empty() ? "" : "waits: " + held_[0].substr(0, 24)); };
  for (const Case& c : cases) testing::ExpectEveryArrivalEndsAs(c.name, c.changes, c.expected, FreshRelay, Apply, state);
}

// One leg deleted alone (the operator answers yes for that leg only) names that leg: its
// record carries the leg's mark after the bib and its creation, so that every workstation
// takes that leg and no other, the team and its other leg staying, in every arrival order.
// An older peer reads the bib as ever.
TEST_F(ChangeOrderTest, ALegDeletedAloneTakesThatLegOnlyEverywhere) {
  constexpr uint32_t kA = 0xA0A0A0A0, kB = 0xB0B0B0B0;
  struct LegCase {
    const char* name;
    std::vector<Change> team;  // made at A: the team, then its legs
    int bib;                   // of the leg deleted (leg 1)
    const char* record;        // as the deleting desk sends it
    const char* expected;
  };
  const LegCase cases[] = {
      {"legs under bibs of their own",
       {{"UV2    0650 NSeura A", 100, kA, true},
        {"UV2    0750ANOsuus A1", 101, kA, true, Made(100, kA)},
        {"UV2    0850BNOsuus A2", 102, kA, true, Made(100, kA)}},
       750, "DV2    0750A",
       "1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; 3/650: Seura A, 0; "
       "3/850: Osuus A2, 0; "},
      {"legs sharing the team's bib",
       {{"UV2    0660 NSeura C", 100, kA, true},
        {"UV2    0660ANOsuus C1", 101, kA, true, Made(100, kA)},
        {"UV2    0660BNOsuus C2", 102, kA, true, Made(100, kA)}},
       660, "DV2    0660A",
       "1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; 3/660: Osuus C2, 0; "
       "3/660: Seura C, 0; "},
  };
  for (const LegCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The deleting desk B has taken the team; its operator deletes leg 1 alone.
    FreshRelay();
    for (const Change& change : c.team) Apply(change);
    const int leg = FindCompetitorByClassBibLeg(FindClassByCode("V2"), c.bib, 1);
    ASSERT_GE(leg, 0);
    DeleteCompetitor(leg, true);
    const std::string record = BuildDeletionRecord("V2", c.bib, 1);
    EXPECT_EQ(record, c.record);
    const ChangeStamp stamp = StampOwnChange(record, false);
    EXPECT_TRUE(stamp.ofKnown);
    EXPECT_EQ(stamp.of, static_cast<uint64_t>(Made(101, kA))) << "the leg's own creation";
    // Every arrival order at another workstation.
    const std::vector<Change> gone = {{record.c_str(), 105, kB, false, static_cast<int64_t>(stamp.of)}};
    const auto state = [] { return State() + (held_.empty() ? "" : "waits: " + held_[0].substr(0, 24)); };
    testing::ExpectEveryArrivalEndsAs(c.name, Joined({c.team, gone}), c.expected, FreshRelay, Apply, state);
  }
  EXPECT_EQ(BuildDeletionRecord("V2", 650, 0), "DV2    0650") << "a team or an individual as ever";
}

// A team's own finish (given to the team record, or the one its legs gave where they were
// timed) is data someone gave: one leg deleted alone, or timed, at another workstation
// leaves it, whichever arrives first. What is worked out from the legs left (each leg's result; the
// team, a leg short, none) is worked out alike in every order.
TEST_F(ChangeOrderTest, ALegsDeletionLeavesTheTeamsFinishAndWorksTheRestOutAlike) {
  constexpr uint32_t kA = 0xA0A0A0A0, kB = 0xB0B0B0B0;
  const std::vector<Change> team = {{"UV2    0660 NSeura C", 100, kA, true},
                                    {"UV2    0660ANOsuus C1", 101, kA, true, Made(100, kA)},
                                    {"UV2    0660BNOsuus C2", 102, kA, true, Made(100, kA)}};
  // A times both legs (the first's finish the second's start); the team's finish follows
  // from the last.
  const std::vector<Change> timed = {{"LV2    0660A 10.20.00,00", 103, kA, false, Made(101, kA)},
                                     {"SV2    0660B 10.20.00,00  A", 104, kA, false, Made(102, kA)},
                                     {"LV2    0660B 10.30.00,00", 105, kA, false, Made(102, kA)},
                                     {"LV2    0660 10.30.00,00", 106, kA, false, Made(100, kA)}};
  const std::vector<Change> teamTimed = {{"LV2    0660 10.30.00,00", 103, kA, false, Made(100, kA)}};
  const std::vector<Change> firstGone = {{"DV2    0660A", 107, kB, false, Made(101, kA)}};
  const std::vector<Change> lastGone = {{"DV2    0660B", 107, kB, false, Made(102, kA)}};
  const std::vector<Change> firstTimedElsewhere = {{"LV2    0660A 10.20.00,00", 107, kB, false, Made(101, kA)}};
  const Case cases[] = {
      {"the team timed as a whole, its first leg timed at another desk",
       Joined({team, teamTimed, firstTimedElsewhere}),
       "1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; 3/660: Osuus C1, 3720000; "
       "3/660: Osuus C2, 0; 3/660: Seura C, 3780000; results: 660.0=0 660.1=3720000 660.2=0 "},
      {"the team timed as a whole, its first leg deleted",
       Joined({team, teamTimed, firstGone}),
       "1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; 3/660: Osuus C2, 0; "
       "3/660: Seura C, 3780000; results: 660.0=0 660.2=0 "},
      {"the legs timed, the first deleted: the second's result from its own start",
       Joined({team, timed, firstGone}),
       "1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; 3/660: Osuus C2, 3780000; "
       "3/660: Seura C, 3780000; results: 660.0=0 660.2=60000 "},
      {"the legs timed, the last deleted",
       Joined({team, timed, lastGone}),
       "1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; 3/660: Osuus C1, 3720000; "
       "3/660: Seura C, 3780000; results: 660.0=0 660.1=3720000 "},
  };
  // Each relay record's result too, by bib and leg.
  const auto state = [] {
    std::vector<std::string> results;
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      const Competitor& c = CompetitorAt(i);
      if (c.classIndex == FindClassByCode("V2"))
        results.push_back(std::to_string(c.bib) + "." + std::to_string(c.leg) + "=" + std::to_string(c.totalTime));
    }
    std::sort(results.begin(), results.end());
    std::string out = State() + "results: ";
    for (const std::string& r : results) out += r + " ";
    return out + (held_.empty() ? "" : "waits: " + held_[0].substr(0, 24));
  };
  for (const Case& c : cases) testing::ExpectEveryArrivalEndsAs(c.name, c.changes, c.expected, FreshRelay, Apply, state);
}

// A team read from the file with its legs under its bib (tied to it by its team number):
// one leg deleted alone names that leg's place in the file, never the team's, so that
// another workstation takes that leg alone, and a change of the team made after it still
// stands, in every arrival order.
TEST_F(ChangeOrderTest, ALegReadFromTheFileDeletedAloneTakesThatLegOnly) {
  constexpr uint32_t kA = 0xA0A0A0A0, kB = 0xB0B0B0B0;
  const auto fresh = [] {
    FreshRelay();
    const int relay = FindClassByCode("V2");
    const char* names[] = {"Seura F", "Osuus F1", "Osuus F2"};
    for (int leg = 0; leg <= 2; ++leg) {
      const int i = AddCompetitor(relay, 660, names[leg], false);
      CompetitorAt(i).leg = static_cast<uint8_t>(leg);
      CompetitorAt(i).teamWord = static_cast<uint16_t>(9 << 3);
    }
    RecountClass(relay);
  };
  // The deleting desk B: leg 1 alone.
  fresh();
  const int leg = FindCompetitorByClassBibLeg(FindClassByCode("V2"), 660, 1);
  ASSERT_GE(leg, 0);
  DeleteCompetitor(leg, true);
  const std::string record = BuildDeletionRecord("V2", 660, 1);
  ASSERT_EQ(record, "DV2    0660A");
  const ChangeStamp stamp = StampOwnChange(record, false);
  ASSERT_TRUE(stamp.ofKnown);
  // A's rename of the team, made after it; B's deletion, in every order.
  const std::vector<Change> changes = {
      {record.c_str(), 105, kB, false, static_cast<int64_t>(stamp.of)},
      {"UV2    0660 NSeura G", 110, kA, false, 0},
  };
  const auto state = [] { return State() + (held_.empty() ? "" : "waits: " + held_[0].substr(0, 24)); };
  testing::ExpectEveryArrivalEndsAs("a leg read from the file", changes,
                                    "1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; "
                                    "3/660: Osuus F2, 0; 3/660: Seura G, 0; ",
                                    fresh, Apply, state);
  // E deletes leg 1 alone; B, after seeing that, gives the leg a new member; A, after
  // seeing both, deletes that one alone. Where A's deletion and B's member come before
  // E's deletion, the leg read from the file still held is taken as the same member made
  // again, and goes at A's stamp: that leg alone, as E's deletion takes it.
  constexpr uint32_t kE = 0xE0E0E0E0;
  const std::vector<Change> again = {
      {"DV2    0660A", 100, kE, false, 0},
      {"UV2    0660ANOsuus N1", 110, kB, true, static_cast<int64_t>(FilePlaceMark("V2|660|0"))},
      {"DV2    0660A", 120, kA, false, Made(110, kB)},
  };
  testing::ExpectEveryArrivalEndsAs("a new member of the leg deleted", again,
                                    "1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; "
                                    "3/660: Osuus F2, 0; 3/660: Seura F, 0; ",
                                    fresh, Apply, state);
}

// Which team each leg was made in is kept with what stands: written as the journal keeps
// it and read back (a start after a kill), a team put under its clash bib still takes its
// legs with it.
TEST_F(ChangeOrderTest, ALegsTeamOutlastsTheJournalReadBack) {
  constexpr uint32_t kA = 0xA0A0A0A0, kB = 0xB0B0B0B0;
  FreshRelay();
  Apply({"UV2    0650 NSeura A", 100, kA, true});
  Apply({"UV2    0750ANOsuus A1", 101, kA, true, Made(100, kA)});
  const std::string lines = ChangeOrderLines();
  ResetChangeOrder();
  LoadChangeOrderLines(lines);
  Apply({"UV2    0650 NSeura B", 103, kB, true});
  Apply({"UV2    0750ANOsuus B1", 104, kB, true, Made(103, kB)});
  EXPECT_EQ(State(), "1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; 3/-650: Seura A, 0; "
                     "3/-750: Osuus A1, 0; 3/650: Seura B, 0; 3/750: Osuus B1, 0; ");
}

// A team moved onto a bib another team holds (a sheet, the team and each leg moved): the
// team whose bib was set later (by its creation or the move) wears it, the other stands
// under the clash bib with its legs; each leg moved follows its team wherever a clash put
// it, and what was timed on either team's legs stays with them, in every arrival order.
TEST_F(ChangeOrderTest, ATeamMovedOntoAHeldBibAndTheTeamHeldThereEachKeepTheirLegs) {
  constexpr uint32_t kA = 0xA0A0A0A0, kB = 0xB0B0B0B0, kC = 0xC0C0C0C0;
  // Each team with its first leg (the second not entered yet), the leg timed by its desk.
  const std::vector<Change> t = {{"UV2    0650 NSeura T", 100, kA, true},
                                 {"UV2    0750ANOsuus T1", 101, kA, true, Made(100, kA)},
                                 {"LV2    0750A 10.40.00,00", 103, kA, false, Made(101, kA)}};
  const auto y = [](uint32_t clock) {
    return std::vector<Change>{{"UV2    0700 NSeura Y", clock, kB, true},
                               {"UV2    0800ANOsuus Y1", clock + 1, kB, true, Made(clock, kB)},
                               {"LV2    0800A 10.30.00,00", clock + 3, kB, false, Made(clock + 1, kB)}};
  };
  // C's sheet moves T onto 700 and its leg onto the bib of 700's first leg.
  const std::vector<Change> moved = {{"XV2    0650 V2    00700", 110, kC, false, Made(100, kA)},
                                     {"XV2    0750AV2    00800", 111, kC, false, Made(101, kA)}};
  const Case cases[] = {
      {"the move later than the team held there: the moved team wears the bib",
       Joined({t, y(104), moved}),
       "1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; 3/-700: Seura Y, 0; "
       "3/-800: Osuus Y1, 3780000; 3/700: Seura T, 0; 3/800: Osuus T1, 3840000; "},
      {"the team there made later than the move: it wears the bib, the moved team beside it",
       Joined({t, y(120), moved}),
       "1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; 3/-700: Seura T, 0; "
       "3/-800: Osuus T1, 3840000; 3/700: Seura Y, 0; 3/800: Osuus Y1, 3780000; "},
  };
  const auto state = [] { return State() + (held_.empty() ? "" : "waits: " + held_[0].substr(0, 24)); };
  for (const Case& c : cases) testing::ExpectEveryArrivalEndsAs(c.name, c.changes, c.expected, FreshRelay, Apply, state);
}

// A deletion leaves a mark on the one it took, which no later deletion of his bib takes
// away: a change of him made unaware of the deletion (timed at a third workstation,
// whose link is slow) is dropped whenever it comes, after another entrant was given the
// bib and deleted in his turn too; it never waits for him. One entrant registered at two
// desks is one competitor: the deletion of either takes him, in every order, unless he
// was given the bib anew after it.
TEST_F(ChangeOrderTest, ADeletionsMarkOutlastsALaterDeletionOfTheBib) {
  constexpr uint32_t kA = 0xA0A0A0A0, kB = 0xB0B0B0B0, kC = 0xC0C0C0C0;
  const Case cases[] = {
      {"a finish of the first entrant comes after the second was deleted",
       {{"UH21   0650 NAaa", 100, kA, true},
        {"DH21   0650", 102, kA, false, Made(100, kA)},
        {"UH21   0650 NBbb", 103, kB, true},
        {"DH21   0650", 104, kB, false, Made(103, kB)},
        {"LH21   0650 10.30.00,00", 101, kC, false, Made(100, kA)}},
       "1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; "},
      {"the first entrant's creation comes again after the second was deleted",
       {{"UH21   0650 NAaa", 100, kA, true},
        {"DH21   0650", 102, kA, false, Made(100, kA)},
        {"UH21   0650 NBbb", 103, kB, true},
        {"DH21   0650", 104, kB, false, Made(103, kB)},
        {"UH21   0650 NAaa", 100, kA, true}},
       "1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; "},
      {"one entrant registered at two desks, deleted by the earlier creation",
       {{"UH21   0650 NAaa", 100, kA, true},
        {"UH21   0650 NAaa", 101, kB, true},
        {"DH21   0650", 102, kA, false, Made(100, kA)}},
       "1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; "},
      {"one entrant registered at two desks, deleted at a third that saw the later creation",
       {{"UH21   0650 NAaa", 100, kA, true},
        {"UH21   0650 NAaa", 101, kB, true},
        {"DH21   0650", 102, kC, false, Made(101, kB)}},
       "1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; "},
      {"an entrant deleted at a third desk and given the bib anew by one who saw the deletion",
       {{"UH21   0650 NAaa", 100, kA, true},
        {"DH21   0650", 102, kC, false, Made(100, kA)},
        {"UH21   0650 NAaa", 103, kB, true}},
       "1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 1/650: Aaa, 0; 2/7: Nieminen Liisa, 0; "},
  };
  const auto state = [] { return State() + (held_.empty() ? "" : "waits: " + held_[0].substr(0, 24)); };
  for (const Case& c : cases) testing::ExpectEveryArrivalEndsAs(c.name, c.changes, c.expected, Fresh, Apply, state);
}

// A journal of the previous version kept a deletion by its bib (the competitor its latest
// deletion took, the places in the file of those a move had taken): loaded, each is a
// mark on the one it took, and the marks are written and read back as their own lines.
TEST_F(ChangeOrderTest, AnOlderJournalsDeletionsLoadAsMarksOnWhomTheyTook) {
  constexpr uint32_t kB = 0xB0B0B0B0;
  const uint64_t entrant = static_cast<uint64_t>(Made(99, kB));
  char lines[400];
  std::snprintf(lines, sizeof lines,
                "d H21|12 64a0a0a0a0\n"  // Virtanen, deleted at his place in the file
                "d H21|650 65b0b0b0b0\n"
                "x H21|650 %llx 0\n"  // a new entrant, deleted
                "d H21|30 66b0b0b0b0\n"
                "y %llx 66b0b0b0b0\n",  // Korhonen, moved to 30 and deleted there
                static_cast<unsigned long long>(entrant), static_cast<unsigned long long>(FilePlaceMark("H21|5|0")));
  const auto deletedHere = [] {
    for (const char* record : {"DH21   0012", "DH21   0005"}) ApplyEventRecord(record);
  };
  const auto expectTaken = [&] {
    Apply({"LH21   0012 10.30.00,00", 105, kB, false, 0});
    Apply({"LH21   0650 10.30.00,00", 105, kB, false, Made(99, kB)});
    Apply({"LH21   0030 10.30.00,00", 105, kB, false, static_cast<int64_t>(FilePlaceMark("H21|5|0"))});
    Apply({"UH21   0650 NUusi", 99, kB, true});
    EXPECT_EQ(State(), "2/7: Nieminen Liisa, 0; ");
    EXPECT_TRUE(held_.empty()) << held_[0].substr(0, 24);
  };
  Fresh();
  deletedHere();
  LoadChangeOrderLines(lines);
  expectTaken();
  const std::string written = ChangeOrderLines();
  for (const uint64_t identity : {entrant, FilePlaceMark("H21|5|0"), FilePlaceMark("H21|12|0")}) {
    char mark[40];
    std::snprintf(mark, sizeof mark, "g %llx ", static_cast<unsigned long long>(identity));
    EXPECT_NE(written.find(mark), std::string::npos) << mark;
  }
  Fresh();
  deletedHere();
  LoadChangeOrderLines(written);
  expectTaken();
}

// A class drawn anew at A: its two competitors read from the file change bibs, through a
// free bib as the draw sends it. B changes them by bib unaware of the draw, earlier or
// later by the clock: each change follows the competitor it was made on, never the one
// given his bib since; A's own changes after the draw name them by their place in the
// file. Each workstation's changes arrive in the order it made them.
TEST_F(ChangeOrderTest, AChangeMadeUnawareOfADrawsNewBibsFollowsItsCompetitor) {
  constexpr uint32_t kA = 0xA0A0A0A0, kB = 0xB0B0B0B0;
  const int64_t virtanen = static_cast<int64_t>(FilePlaceMark("H21|12|0"));
  const std::vector<Change> draw = {{"XH21   0012 H21   09999", 101, kA, false, 0},
                                    {"XH21   0005 H21   00012", 102, kA, false, 0},
                                    {"XH21   9999 H21   00005", 103, kA, false, virtanen}};
  const auto with = [&draw](std::vector<Change> more) {
    std::vector<Change> all = draw;
    all.insert(all.end(), more.begin(), more.end());
    return all;
  };
  const Case cases[] = {
      {"a rename by the old bib, later by the clock",
       with({{"UH21   0012 NAaltonen", 104, kB, false, 0}}),
       "1/12: Korhonen Pekka, 0; 1/5: Aaltonen, 0; 2/7: Nieminen Liisa, 0; "},
      {"a finish by the old bib, earlier by the clock",
       with({{"LH21   0005 10.40.00,00", 100, kB, false, 0}}),
       "1/12: Korhonen Pekka, 3840000; 1/5: Virtanen Matti, 0; 2/7: Nieminen Liisa, 0; "},
      {"a finish made after the draw where it was made and a rename unaware of it",
       with({{"LH21   0005 10.30.00,00", 104, kA, false, virtanen}, {"UH21   0012 NAaltonen", 105, kB, false, 0}}),
       "1/12: Korhonen Pekka, 0; 1/5: Aaltonen, 3780000; 2/7: Nieminen Liisa, 0; "},
      {"a deletion unaware of the draw takes its competitor and a change of him made after the draw",
       with({{"DH21   0012", 104, kB, false, 0}, {"LH21   0005 10.30.00,00", 105, kA, false, virtanen}}),
       "1/12: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; "},
      // B's sheet, open on Virtanen at 12 while the draw came, written back with its bib:
      // Virtanen goes back to 12, which the draw gave Korhonen. The later move keeps the
      // bib, Korhonen goes to its clash bib, and A's finish of him follows him there.
      {"a sheet written back after the draw moves its competitor onto a bib the draw gave another",
       with({{"XH21   0005 H21   00012", 104, kB, false, virtanen},
             {"LH21   0012 10.30.00,00", 105, kA, false, static_cast<int64_t>(FilePlaceMark("H21|5|0"))}}),
       "1/-12: Korhonen Pekka, 3780000; 1/12: Virtanen Matti, 0; 2/7: Nieminen Liisa, 0; "},
      // A new entrant of A's moved by A's draw while B gives his bib to a new entrant of
      // its own: the draw moves A's, B's keeps the bib, whichever came first.
      {"a new entrant given the bib a draw took another new entrant from stays under it",
       {{"UH21   0600 NAaa", 100, kA, true},
        {"XH21   0600 H21   00030", 103, kA, false, Made(100, kA)},
        {"UH21   0600 NBbb", 102, kB, true}},
       "1/12: Virtanen Matti, 0; 1/30: Aaa, 0; 1/5: Korhonen Pekka, 0; 1/600: Bbb, 0; 2/7: Nieminen Liisa, 0; "},
      // B's made earlier by the stamps: both asked the bib before the draw moved A's; once
      // the draw took A's away, B's is the only one asking it and wears it, wherever B's
      // came.
      {"a new entrant made before the one a draw took from the bib wears it once the draw took the other",
       {{"UH21   0600 NAaa", 100, kA, true},
        {"XH21   0600 H21   00030", 103, kA, false, Made(100, kA)},
        {"UH21   0600 NBbb", 99, kB, true}},
       "1/12: Virtanen Matti, 0; 1/30: Aaa, 0; 1/5: Korhonen Pekka, 0; 1/600: Bbb, 0; 2/7: Nieminen Liisa, 0; "},
      // A draw brought Virtanen to a bib B had given a new entrant of its own: the one
      // brought there later keeps it.
      // B deletes by the new bibs once the draw reached it: the deletion takes the one
      // it was made on whenever it comes, before, between or after the draw's moves.
      {"a deletion made after the draw takes the one the draw brought to the bib",
       with({{"DH21   0012", 104, kB, false, static_cast<int64_t>(FilePlaceMark("H21|5|0"))}}),
       "1/5: Virtanen Matti, 0; 2/7: Nieminen Liisa, 0; "},
      {"a rename by the old bib, left empty, of one the draw moved and a deletion took since",
       {{"XH21   0012 H21   00030", 101, kA, false, 0},
        {"DH21   0030", 102, kA, false, virtanen},
        {"UH21   0012 NAaltonen", 105, kB, false, 0}},
       "1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; "},
      {"a deletion made after a draw moved a new entrant takes him",
       {{"UH21   0600 NAaa", 100, kA, true},
        {"XH21   0600 H21   00030", 103, kA, false, Made(100, kA)},
        {"DH21   0030", 105, kB, false, Made(100, kA)}},
       "1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; "},
      {"a new entrant under the bib a draw brought another to later goes to its clash bib",
       {{"XH21   0012 H21   00600", 103, kA, false, 0}, {"UH21   0600 NBbb", 100, kB, true}},
       "1/-600: Bbb, 0; 1/5: Korhonen Pekka, 0; 1/600: Virtanen Matti, 0; 2/7: Nieminen Liisa, 0; "},
  };
  // Nothing is left waiting for a competitor that will not come.
  const auto state = [] { return State() + (held_.empty() ? "" : "waits: " + held_[0].substr(0, 24)); };
  for (const Case& c : cases) testing::ExpectEveryArrivalEndsAs(c.name, c.changes, c.expected, Fresh, Apply, state);
}

// A competitor moved to another class (a sheet) onto a bib a new entrant was given there
// at once elsewhere: both are held, alike in every order; the one whose bib was set later
// wears it, and each one's changes, made before the move by the bib they had, land on
// him wherever he now stands, never on the other under that bib.
TEST_F(ChangeOrderTest, AMoveToAnotherClassOntoABibGivenThereAtOnceKeepsBothAndTheirChanges) {
  constexpr uint32_t kA = 0xA0A0A0A0, kB = 0xB0B0B0B0;
  const Case cases[] = {
      {"the move later than the creation",
       {{"XN20   0007 H21   00040", 101, kA, false, 0},
        {"UH21   0040 NUusi", 99, kB, true},
        {"LN20   0007 10.40.00,00", 100, kB, false, 0},
        {"LH21   0040 10.30.00,00", 102, kB, false, Made(99, kB)}},
       "1/-40: Uusi, 3780000; 1/12: Virtanen Matti, 0; 1/40: Nieminen Liisa, 3840000; 1/5: Korhonen Pekka, 0; "},
      {"the creation later than the move",
       {{"XN20   0007 H21   00040", 99, kA, false, 0},
        {"UH21   0040 NUusi", 101, kB, true},
        {"LN20   0007 10.40.00,00", 98, kB, false, 0},
        {"LH21   0040 10.30.00,00", 102, kB, false, Made(101, kB)}},
       "1/-40: Nieminen Liisa, 3840000; 1/12: Virtanen Matti, 0; 1/40: Uusi, 3780000; 1/5: Korhonen Pekka, 0; "},
  };
  const auto state = [] { return State() + (held_.empty() ? "" : "waits: " + held_[0].substr(0, 24)); };
  for (const Case& c : cases) testing::ExpectEveryArrivalEndsAs(c.name, c.changes, c.expected, Fresh, Apply, state);
}

// A new entrant's creation that comes again after a move of him (the catch-up after a
// copy of the competition that held him, the draw made here since) goes where he is; it
// makes no second competitor under the bib he left.
TEST_F(ChangeOrderTest, ACreationThatComesAgainAfterAMoveOfItsEntrantFindsHim) {
  constexpr uint32_t kA = 0xA0A0A0A0, kB = 0xB0B0B0B0;
  Fresh();
  Apply({"UH21   0600 NBbb", 100, kB, true});
  Apply({"XH21   0600 H21   00030", 103, kA, false, Made(100, kB)});
  Apply({"UH21   0600 NBbb", 100, kB, true});
  EXPECT_EQ(State(), "1/12: Virtanen Matti, 0; 1/30: Bbb, 0; 1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; ");
}

// The same entrant's changes come again (the catch-up after a copy of the competition
// taken after a draw moved him and a deletion took him): he is not made anew, and his
// other changes do not wait for him.
TEST_F(ChangeOrderTest, ACreationThatComesAgainAfterItsEntrantWasMovedAndDeletedMakesNobody) {
  constexpr uint32_t kA = 0xA0A0A0A0, kB = 0xB0B0B0B0;
  Fresh();
  Apply({"UH21   0600 NBbb", 100, kB, true});
  Apply({"LH21   0600 10.30.00,00", 101, kB, false, Made(100, kB)});
  Apply({"XH21   0600 H21   00030", 103, kA, false, Made(100, kB)});
  Apply({"DH21   0030", 105, kA, false, Made(100, kB)});
  Apply({"UH21   0600 NBbb", 100, kB, true});
  Apply({"LH21   0600 10.30.00,00", 101, kB, false, Made(100, kB)});
  Apply({"XH21   0600 H21   00030", 103, kA, false, Made(100, kB)});
  EXPECT_EQ(State(), "1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; ");
  EXPECT_TRUE(held_.empty()) << held_[0].substr(0, 24);
}

// The same sheet written back where it was open: the move made here onto the bib the
// draw gave Korhonen sends Korhonen to his clash bib here too, as at the peers, and that
// is not sent as this workstation's move; a change of Korhonen made unaware follows him.
TEST_F(ChangeOrderTest, AMoveMadeHereOntoABibADrawGaveAnotherMovesThatOneAsThePeersDo) {
  constexpr uint32_t kA = 0xA0A0A0A0;
  Fresh();
  const int virtanen = FindCompetitorByClassBib(1, 12), korhonen = FindCompetitorByClassBib(1, 5);
  Apply({"XH21   0012 H21   09999", 101, kA, false, 0});
  Apply({"XH21   0005 H21   00012", 102, kA, false, 0});
  Apply({"XH21   9999 H21   00005", 103, kA, false, static_cast<int64_t>(FilePlaceMark("H21|12|0"))});
  TakeAllAsKnown();
  CompetitorAt(virtanen).bib = 12;
  {
    const SendingOwnMove moving(virtanen);
    const ChangeStamp stamp = StampOwnChange("XH21   0005 H21   00012", false);
    EXPECT_EQ(stamp.of, FilePlaceMark("H21|12|0"));
  }
  EXPECT_EQ(CompetitorAt(korhonen).bib, -12);
  EXPECT_EQ(FindChanges(), 1) << "only the move made here";
  Apply({"LH21   0012 10.30.00,00", 104, kA, false, static_cast<int64_t>(FilePlaceMark("H21|5|0"))});
  EXPECT_EQ(State(), "1/-12: Korhonen Pekka, 3780000; 1/12: Virtanen Matti, 0; 2/7: Nieminen Liisa, 0; ");
}

// The same move made here (the operator gave the held bib all the same): the entrant held
// there goes to his clash bib here too, as at the peers, and his changes find him there.
TEST_F(ChangeOrderTest, AMoveMadeHereToAnotherClassOntoAHeldBibMovesTheHolderAsThePeersDo) {
  constexpr uint32_t kB = 0xB0B0B0B0;
  Fresh();
  Apply({"UH21   0040 NUusi", 100, kB, true});
  TakeAllAsKnown();
  const int nieminen = FindCompetitorByClassBib(2, 7);
  CompetitorAt(nieminen).classIndex = 1;
  CompetitorAt(nieminen).bib = 40;
  {
    const SendingOwnMove moving(nieminen);
    StampOwnChange("XN20   0007 H21   00040", false);
  }
  Apply({"LH21   0040 10.30.00,00", 101, kB, false, Made(100, kB)});
  EXPECT_EQ(State(), "1/-40: Uusi, 3780000; 1/12: Virtanen Matti, 0; 1/40: Nieminen Liisa, 0; 1/5: Korhonen Pekka, 0; ");
}

// The relay team sheet here moves a team and its leg at once onto the bibs another team
// holds: the team held there steps aside with its leg, as at the peers, and the two teams
// never share a bib here.
TEST_F(ChangeOrderTest, ATeamMovedHereOntoAHeldBibMovesTheHeldTeamWithItsLegs) {
  constexpr uint32_t kA = 0xA0A0A0A0, kB = 0xB0B0B0B0;
  FreshRelay();
  for (const Change& c : std::vector<Change>{{"UV2    0650 NSeura T", 100, kA, true},
                                             {"UV2    0750ANOsuus T1", 101, kA, true, Made(100, kA)},
                                             {"UV2    0700 NSeura Y", 104, kB, true},
                                             {"UV2    0800ANOsuus Y1", 105, kB, true, Made(104, kB)}})
    Apply(c);
  const int cls = FindClassByCode("V2");
  const int team = FindCompetitorByClassBibLeg(cls, 650, 0), leg = FindCompetitorByClassBibLeg(cls, 750, 1);
  const int held = FindCompetitorByClassBibLeg(cls, 700, 0), heldLeg = FindCompetitorByClassBibLeg(cls, 800, 1);
  ASSERT_GE(team, 0);
  ASSERT_GE(leg, 0);
  ASSERT_GE(held, 0);
  ASSERT_GE(heldLeg, 0);
  // Each team's records tied by its team number, as the sheet keeps them.
  CompetitorAt(team).teamWord = CompetitorAt(leg).teamWord = 1 << 3;
  CompetitorAt(held).teamWord = CompetitorAt(heldLeg).teamWord = 2 << 3;
  TakeAllAsKnown();
  CompetitorAt(team).bib = 700;
  CompetitorAt(leg).bib = 800;
  {
    const SendingOwnMove moving(team);
    StampOwnChange("XV2    0650 V2    00700", false);
  }
  {
    const SendingOwnMove moving(leg);
    StampOwnChange("XV2    0750AV2    00800", false);
  }
  EXPECT_EQ(State(), "1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; 3/-700: Seura Y, 0; "
                     "3/-800: Osuus Y1, 0; 3/700: Seura T, 0; 3/800: Osuus T1, 0; ");
}

// A new entrant given here, all the same, a held bib: the clash bibs go as at a peer that
// receives the entrant. Where the bib's clash bib holds one made after the one held but
// brought to the bib before him, they line up by when each came to the bib; where it
// holds one who asks another bib (the earliest of three given 649, two clash bibs on),
// the one held steps aside past him and he stays where he is.
TEST_F(ChangeOrderTest, ANewEntrantGivenHereAHeldBibLinesTheClashBibsUpAsThePeersDo) {
  constexpr uint32_t kA = 0xA0A0A0A0, kC = 0xC0C0C0C0;
  struct Given {
    const char* name;
    std::vector<Change> received;
    const char* before;
    const char* after;
  };
  const Given cases[] = {
      {"one brought to the bib by a move, one made later at its clash bib",
       {{"UH21   0040 NAaa", 100, kA, true},
        {"UH21   0650 NCcc", 200, kC, true},
        {"XH21   0040 H21   00650", 300, kA, false, Made(100, kA)}},
       "1/-650: Ccc, 0; 1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 1/650: Aaa, 0; 2/7: Nieminen Liisa, 0; ",
       "1/-650: Aaa, 0; 1/-651: Ccc, 0; 1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 1/650: Bbb, 0; "
       "2/7: Nieminen Liisa, 0; "},
      {"one asking another bib at the clash bib",
       {{"UH21   0649 NAsks 0", 100, kC, true},
        {"UH21   0649 NAsks 1", 101, kC, true},
        {"UH21   0649 NAsks 2", 102, kC, true},
        {"UH21   0650 NAaa", 103, kA, true}},
       "1/-649: Asks 1, 0; 1/-650: Asks 0, 0; 1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 1/649: Asks 2, 0; "
       "1/650: Aaa, 0; 2/7: Nieminen Liisa, 0; ",
       "1/-649: Asks 1, 0; 1/-650: Asks 0, 0; 1/-651: Aaa, 0; 1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; "
       "1/649: Asks 2, 0; 1/650: Bbb, 0; 2/7: Nieminen Liisa, 0; "},
  };
  for (const Given& c : cases) {
    SCOPED_TRACE(c.name);
    const auto received = [&c] {
      Fresh();
      for (const Change& change : c.received) Apply(change);
    };
    received();
    ASSERT_EQ(State(), c.before);
    TakeAllAsKnown();
    ASSERT_GE(AddCompetitor(1, 650, "Bbb", false), 0);
    EXPECT_GE(FindChanges(), 1);
    const ChangeStamp own = StampOwnChange("UH21   0650 NBbb", true);
    const std::string here = State();
    received();
    Apply({"UH21   0650 NBbb", own.clock, own.run, true});
    EXPECT_EQ(here, State()) << "here as at the peer";
    EXPECT_EQ(here, c.after);
  }
}

// A change names the competitor it was made on in a mark before its stamp: it stays with
// the stamp through the block's marks, and a peer that reads the stamp at its place from
// the end and the text up to the first NUL (as the previous version does) still finds
// both.
TEST(ChangeStampMarkTest, TheCompetitorsCreationRidesBeforeTheStampWhereAnOlderReaderDoesNotLook) {
  const std::string text = "LH21   0650 10.30.00,00";
  ChangeStamp stamp{0x1234, 0xA0A0A0A0, false};
  stamp.ofKnown = true;
  stamp.of = static_cast<uint64_t>(Made(0x1200, 0xB0B0B0B0));
  std::string block = text + StampMark(stamp) + OriginMark({0xA0A0A0A0, 7}) + SenderMark({0xA0A0A0A0, 5000});

  std::string older = block;
  older.resize(older.size() - kSenderMarkSize - kOriginMarkSize);
  EXPECT_EQ(older.substr(older.size() - kStampMarkSize, 2), std::string("\0T", 2));
  EXPECT_EQ(std::string(older.c_str()), text);

  std::string body = block, mark;
  BlockOrigin origin;
  BlockSender sender;
  TakeBlockMarks(&body, &origin, &sender, &mark);
  EXPECT_EQ(body, text);
  std::string journaled = body + mark;
  ChangeStamp read;
  ASSERT_TRUE(TakeStampMark(&journaled, &read));
  EXPECT_EQ(journaled, text);
  EXPECT_EQ(read.Order(), stamp.Order());
  EXPECT_TRUE(read.ofKnown);
  EXPECT_EQ(read.of, stamp.of);

  // A change that names none (a class's, or a creation) has no such mark.
  std::string plain = text + StampMark({0x1234, 0xA0A0A0A0, true});
  ASSERT_TRUE(TakeStampMark(&plain, &read));
  EXPECT_EQ(plain, text);
  EXPECT_FALSE(read.ofKnown);
}

// The operator gives a bib that a new entrant received from another workstation holds
// to a new entrant all the same: the received one, made earlier, goes to its clash bib
// here as at the peers, and that is not sent as a move of this workstation's.
TEST_F(ChangeOrderTest, ANewEntrantGivenAReceivedNewcomersBibHereMovesTheEarlierAsThePeersDo) {
  Fresh();
  Apply({"UH21   0650 NAaa", 100, 0xA0A0A0A0, true});
  TakeAllAsKnown();
  ASSERT_GE(AddCompetitor(1, 650, "Bbb", false), 0);
  EXPECT_GE(FindChanges(), 1);
  StampOwnChange("UH21   0650 NBbb", true);
  EXPECT_EQ(State(), "1/-650: Aaa, 0; 1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 1/650: Bbb, 0; "
                     "2/7: Nieminen Liisa, 0; ");
  EXPECT_EQ(FindChanges(), 0);
  // A change of Aaa made at its workstation finds it.
  Apply({"LH21   0650 10.30.00,00", 101, 0xA0A0A0A0, false, Made(100, 0xA0A0A0A0)});
  EXPECT_EQ(State(), "1/-650: Aaa, 3780000; 1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 1/650: Bbb, 0; "
                     "2/7: Nieminen Liisa, 0; ");
  // An operator gives it another bib: the move reaches it as any move.
  Apply({"XH21   -650 H21   00651", 102, 0xC0C0C0C0, false, Made(100, 0xA0A0A0A0)});
  EXPECT_EQ(State(), "1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 1/650: Bbb, 0; 1/651: Aaa, 3780000; "
                     "2/7: Nieminen Liisa, 0; ");
}

// A bib given here between two received changes (a sheet, then the sweep after it) is
// seen by the next one: a new entrant given that bib elsewhere at once clashes with the
// one moved there, and neither takes the other's name.
TEST_F(ChangeOrderTest, ABibGivenHereBetweenTwoReceivedChangesIsHeldForTheNext) {
  Fresh();
  TakeAllAsKnown();
  Apply({"LH21   0012 10.30.00,00", 100, 0xA0A0A0A0, false, 0});
  CompetitorAt(FindCompetitorByClassBib(1, 5)).bib = 650;
  EXPECT_GE(FindChanges(), 1);
  Apply({"UH21   0650 NAaa", 101, 0xB0B0B0B0, true});
  EXPECT_EQ(State(), "1/-650: Korhonen Pekka, 0; 1/12: Virtanen Matti, 3780000; 1/650: Aaa, 0; "
                     "2/7: Nieminen Liisa, 0; ");
}

// Two desks gave one bib at once; the operator here deletes the one wearing it: the
// other, under his clash bib, asks the bib still and wears it again here, as at the
// peers that take the deletion.
TEST_F(ChangeOrderTest, TheWearerOfAClashedBibDeletedHereGivesTheBibBackAsAtThePeers) {
  constexpr uint32_t kA = 0xA0A0A0A0, kB = 0xB0B0B0B0;
  Fresh();
  Apply({"UH21   0650 NAaa", 100, kA, true});
  Apply({"UH21   0650 NBbb", 101, kB, true});
  ASSERT_EQ(CompetitorAt(FindCompetitorByClassBib(1, -650)).name.data()[0], 'A');
  TakeAllAsKnown();
  ASSERT_GE(DeleteCompetitor(FindCompetitorByClassBib(1, 650), true), 0);
  EXPECT_GE(FindChanges(), 1);
  const ChangeStamp own = StampOwnChange("DH21   0650", false);
  EXPECT_EQ(own.of, static_cast<uint64_t>(Made(101, kB)));
  const std::string here = State();
  EXPECT_EQ(FindChanges(), 0) << "the peers put Aaa back themselves";
  Fresh();
  Apply({"UH21   0650 NAaa", 100, kA, true});
  Apply({"UH21   0650 NBbb", 101, kB, true});
  Apply({"DH21   0650", own.clock, own.run, false, Made(101, kB)});
  EXPECT_EQ(here, State()) << "here as at the peer";
  EXPECT_EQ(here, "1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 1/650: Aaa, 0; 2/7: Nieminen Liisa, 0; ");
}

// The same where the received newcomer was renamed since he was made: he is the earlier
// one all the same, not one competitor with the entrant made here.
TEST_F(ChangeOrderTest, ANewEntrantGivenARenamedReceivedNewcomersBibHereMovesTheEarlier) {
  Fresh();
  Apply({"UH21   0650 NAaa", 100, 0xA0A0A0A0, true});
  Apply({"UH21   0650 NAalto", 101, 0xA0A0A0A0, false, Made(100, 0xA0A0A0A0)});
  TakeAllAsKnown();
  ASSERT_GE(AddCompetitor(1, 650, "Bbb", false), 0);
  EXPECT_GE(FindChanges(), 1);
  StampOwnChange("UH21   0650 NBbb", true);
  EXPECT_EQ(State(), "1/-650: Aalto, 0; 1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 1/650: Bbb, 0; "
                     "2/7: Nieminen Liisa, 0; ");
}

// A new entrant commented on and then moved to his clash bib by a later one given his
// bib elsewhere: the comment stays with the bib, and his mark follows the comments held
// under his clash bib, as at a workstation where the later one came first.
TEST_F(ChangeOrderTest, AnEntrantMovedToHisClashBibIsMarkedAsTheCommentsThereSay) {
  Fresh();
  Apply({"UH21   0650 NAaa", 100, 0xA0A0A0A0, true});
  const int aaa = FindCompetitorByClassBib(1, 650);
  ASSERT_GE(aaa, 0);
  // Commented on here under 650 (no comment is held under -650).
  CompetitorAt(aaa).flags |= kFlagHasComment;
  Apply({"UH21   0650 NBbb", 102, 0xB0B0B0B0, true});
  ASSERT_EQ(CompetitorAt(aaa).bib, -650);
  EXPECT_EQ(CompetitorAt(aaa).flags & kFlagHasComment, 0u);
}

// A class its competitors' deletions empty keeps the first bib and start it was given, in
// every order: not those of its last count here (of the one deleted second, which hangs on
// the order), but those of its record that stands (the latest: an operator's first bib
// for the empty class, or what the workstation that sent it counted), or, before any, as
// it was held when the peers' changes came. What was given stays with what stands
// through the journal.
TEST_F(ChangeOrderTest, AClassEmptiedKeepsTheFirstBibAndStartItWasGivenInEveryOrder) {
  constexpr uint32_t kA = 0xA0A0A0A0, kB = 0xB0B0B0B0;
  // H21: 12 starting at 10.00, 5 at 10.01; first bib 5, first start 10.00.
  const auto fresh = [] {
    Fresh();
    SetStartTime(FindCompetitorByClassBib(1, 12), 3600000, false, false);
    SetStartTime(FindCompetitorByClassBib(1, 5), 3606000, false, false);
    RecountClass(1);
  };
  const auto state = [] {
    const ClassRecord& k = ClassAt(1);
    char text[120];
    std::snprintf(text, sizeof text, "%d held, first bib %d, first start %d, latest %d", k.athletes, k.firstNumber,
                  k.firstStart, k.latestStart);
    return std::string(text);
  };
  // The class's record as a peer sends it: B's after it deleted 5 itself and counted 12
  // alone; A's after it deleted both and the operator gave the empty class a first bib
  // and start.
  const auto record = [] {
    std::string text;
    BuildWholeClassXml(1, &text, 4600);
    return text;
  };
  fresh();
  ASSERT_GE(DeleteCompetitor(FindCompetitorByClassBib(1, 5), true), 0);
  ASSERT_EQ(ClassAt(1).firstNumber, 12);
  const std::string counted = record();
  fresh();
  ASSERT_GE(DeleteCompetitor(FindCompetitorByClassBib(1, 5), true), 0);
  ASSERT_GE(DeleteCompetitor(FindCompetitorByClassBib(1, 12), true), 0);
  ClassAt(1).firstNumber = 101;
  ClassAt(1).firstStart = 3960000;
  const std::string given = record();

  const char* const asHeld = "0 held, first bib 5, first start 3600000, latest 3606000";
  const char* const asCounted = "0 held, first bib 12, first start 3600000, latest 3600000";
  const char* const asGiven = "0 held, first bib 101, first start 3960000, latest 3960000";
  const Case cases[] = {
      {"two deletions", {{"DH21   0012", 100, kA, false, 0}, {"DH21   0005", 101, kB, false, 0}}, asHeld},
      {"two deletions and one peer's count after its own",
       {{"DH21   0012", 100, kA, false, 0}, {"DH21   0005", 101, kB, false, 0}, {counted.c_str(), 102, kB}},
       asCounted},
      {"an operator's first bib for the class emptied at a peer, after another peer's count",
       {{"DH21   0012", 100, kA, false, 0},
        {"DH21   0005", 101, kA, false, 0},
        {given.c_str(), 103, kA},
        {counted.c_str(), 102, kB}},
       asGiven},
      {"a peer's count after the operator's first bib",
       {{"DH21   0012", 100, kA, false, 0},
        {"DH21   0005", 101, kA, false, 0},
        {given.c_str(), 102, kA},
        {counted.c_str(), 103, kB}},
       asCounted},
  };
  for (const Case& c : cases) testing::ExpectEveryArrivalEndsAs(c.name, c.changes, c.expected, fresh, Apply, state);

  // The first bib given outlasts the journal: read back, a class counted again meanwhile
  // keeps it when it is emptied.
  fresh();
  Apply({given.c_str(), 102, kA});
  const std::string lines = ChangeOrderLines();
  ResetChangeOrder();
  LoadChangeOrderLines(lines);
  RecountClass(1);
  ASSERT_EQ(ClassAt(1).firstNumber, 5);
  Apply({"DH21   0005", 103, kB, false, 0});
  Apply({"DH21   0012", 104, kB, false, 0});
  EXPECT_EQ(state(), asGiven);
}

// What stands is kept with the competition: saved, killed and opened again, a
// workstation still passes over a change older than the one that stands, and its own
// clock goes on after the latest it knew.
TEST_F(ChangeOrderTest, WhatStandsOutlastsASaveAndAnOpen) {
  Fresh();
  const std::string path = (temp_.path() / "kisa.dat").string();
  ASSERT_GE(SaveCompetitionFile(path), 0);
  JournalCompetitionOpened(path);
  Apply({"UH21   0012 NBerg", 0x7FFFFF00, 0xB0B0B0B0});
  ASSERT_GE(SaveCompetitionFile(path), 0);
  JournalCompetitionSaved(path);
  // A change received after the save, as a peer's block comes: in the journal only.
  const std::string korpi = std::string("UH21   0005 NKorpi") + StampMark({0x7FFFFF10, 0xB0B0B0B0, false});
  std::string handed;
  JournalReceivedBlock(korpi, 0x7F00000B, 1, 1, [&handed, &korpi] { handed = korpi; }, 0xB0B0B0B0);
  ASSERT_EQ(handed, korpi);
  ApplyReceivedInOrder(handed);
  JournalBlockApplied();

  ResetJournal();
  ClearCompetition();
  ASSERT_GE(OpenCompetitionFile(path), 0);
  JournalCompetitionOpened(path);
  Apply({"UH21   0012 NAaltonen", 0x7FFFFE00, 0xA0A0A0A0});
  Apply({"UH21   0005 NAla", 0x7FFFFF01, 0xA0A0A0A0});
  EXPECT_EQ(State(), "1/12: Berg, 0; 1/5: Korpi, 0; 2/7: Nieminen Liisa, 0; ");
  EXPECT_GT(StampOwnChange("UH21   0007 NNieminen", false).clock, 0x7FFFFF10u);
}

// What stands of each competitor goes with him whatever bib he wears: lines of the journal
// as an older version wrote them (by the bib worn) load, and after a draw that swapped two
// bibs and a clash that moved one on, each keeps his own creation, fields and name; the
// lines written again read back the same.
TEST_F(ChangeOrderTest, JournalLinesMovedThroughADrawAndAClashKeepEachCompetitorsOwnHistory) {
  const auto ofCompetitors = [](const std::string& lines) {
    std::vector<std::string> out;
    for (size_t at = 0; at < lines.size();) {
      const size_t end = std::min(lines.find('\n', at), lines.size());
      const std::string line = lines.substr(at, end - at);
      if (!line.empty() && std::string("cfnoq").find(line[0]) != std::string::npos) out.push_back(line);
      at = end + 1;
    }
    std::sort(out.begin(), out.end());
    return out;
  };
  LoadChangeOrderLines(
      "c H21|5|0 7fffff00a0a0a0a0\n"
      "n H21|5|0 1234\n"
      "f H21|5|0 UN 7fffff01a0a0a0a0\n"
      "c H21|7|0 7fffff02b0b0b0b0\n"
      "f H21|7|0 US 7fffff03b0b0b0b0\n"
      "m H21|5|0 H21|9|0 7fffff04a0a0a0a0\n"
      "m H21|7|0 H21|5|0 7fffff05b0b0b0b0\n"
      "v H21|9|0 H21|-9|0\n");
  const std::vector<std::string> expected{
      "c H21|-9|0 7fffff00a0a0a0a0", "c H21|5|0 7fffff02b0b0b0b0", "f H21|-9|0 UN 7fffff01a0a0a0a0",
      "f H21|5|0 US 7fffff03b0b0b0b0", "n H21|-9|0 1234", "o H21|-9|0 H21|9|0", "q H21|-9|0 9"};
  const std::string written = ChangeOrderLines();
  EXPECT_EQ(ofCompetitors(written), expected);
  ResetChangeOrder();
  LoadChangeOrderLines(written);
  EXPECT_EQ(ofCompetitors(ChangeOrderLines()), expected);
}

// What a received change leaves as it stands here (a field a later change decided, the
// comment mark) is no change of this workstation's: sending it as one would stamp it anew
// and make the peers send theirs back, without end.
TEST_F(ChangeOrderTest, WhatAReceivedChangeLeavesAsItStandsIsNotSentAsThisWorkstationsOwn) {
  Fresh();
  const int index = FindCompetitorByClassBib(1, 12);
  CompetitorAt(index).flags |= kFlagHasComment;
  TakeAllAsKnown();
  // Flags of another workstation, which keeps no comment on him: the mark stays.
  Apply({"PH21   0012 00000000", 100, 0xA0A0A0A0});
  EXPECT_TRUE(CompetitorAt(index).flags & kFlagHasComment);
  EXPECT_EQ(FindChanges(), 0);
  // An older whole record after a later name: the name stays.
  Apply({"UH21   0012 NBerg", 102, 0xB0B0B0B0});
  Apply({"<Competitor><Bib>12</Bib><classID>H21</classID><name>Aaltonen</name><leg>0</leg></Competitor>", 101,
         0xA0A0A0A0});
  EXPECT_EQ(State(), "1/12: Berg, 0; 1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; ");
  EXPECT_EQ(FindChanges(), 0);
}

// A sheet's edit of several fields goes as a whole record. Of a competitor this
// workstation does not hold (the receiver has the class, empty, where the sender read
// him from its file, or he was made at the sender and his creation has not come), it
// waits for him and makes nobody; an XML transfer's copy of one read from the file
// still makes him at a workstation that did not read that file.
TEST_F(ChangeOrderTest, AnEditsWholeRecordOfOneNotHeldWaitsForHimAndATransfersCopyMakesHim) {
  constexpr uint32_t kE = 0xE0E0E0E0;
  const std::string whole =
      "<Competitor><Bib>101</Bib><classID>H21</classID><name>Aaltonen</name><leg>0</leg></Competitor>";
  const char* const without = "1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; ";
  const char* const with =
      "1/101: Aaltonen, 0; 1/12: Virtanen Matti, 0; 1/5: Korhonen Pekka, 0; 2/7: Nieminen Liisa, 0; ";
  // At the sender, who read him from the file.
  Fresh();
  AddCompetitor(1, 101, "Aaltonen Aapo", false);
  const ChangeStamp edit = StampOwnChange(whole, false);
  const ChangeStamp copy = StampOwnChange(whole, false, nullptr, true);
  ASSERT_TRUE(edit.ofKnown && copy.ofKnown);
  EXPECT_EQ(edit.of, FilePlaceMark("H21|101|0"));
  EXPECT_EQ(copy.of, 0u);

  struct Arrival {
    const char* name;
    int64_t of;
    const char* expected;
    bool waits;
  };
  const Arrival arrivals[] = {
      {"a sheet's edit of one read from the file there", static_cast<int64_t>(edit.of), without, true},
      {"a sheet's edit of one made there", Made(99, kE), without, true},
      {"an XML transfer's copy", static_cast<int64_t>(copy.of), with, false},
  };
  for (const Arrival& a : arrivals) {
    SCOPED_TRACE(a.name);
    Fresh();
    Apply({whole.c_str(), 100, kE, false, a.of});
    EXPECT_EQ(State(), a.expected);
    EXPECT_EQ(held_.size(), a.waits ? 1u : 0u);
  }
  // His creation comes: the edit kept aside stands on him.
  Fresh();
  Apply({whole.c_str(), 100, kE, false, Made(99, kE)});
  Apply({"UH21   0101 NAaltonen Aapo", 99, kE, true});
  EXPECT_EQ(State(), with);
  EXPECT_TRUE(held_.empty());
}

// A class this workstation works out again after a received change of a competitor (a
// deletion recounts the class's first start) goes to the peers as its own change, even
// when other received changes come before the next sweep that sends: those are taken as
// the peers know them, the class is not.
TEST_F(ChangeOrderTest, AClassWorkedOutHereIsSentThoughMoreReceivedChangesCameFirst) {
  Fresh();
  const int late = AddCompetitor(2, 8, "Laine Anna", false);
  SetStartTime(FindCompetitorByClassBib(2, 7), 3600000, false, false);
  SetStartTime(late, 3630000, false, false);
  RecountClass(2);
  TakeAllAsKnown();
  Apply({"DN20   0007", 100, 0xA0A0A0A0});
  ASSERT_EQ(ClassAt(2).firstStart, 3630000);
  // A comment line and a name, both received, before this workstation sweeps to send.
  Apply({"WH21-12\\;1\\;Hyv\xe4 hiihto", 101, 0xA0A0A0A0});
  Apply({"UH21   0005 NKorhonen Paavo", 102, 0xA0A0A0A0});
  EXPECT_EQ(FindChanges(), 1);  // the class, recounted here
  EXPECT_EQ(FindChanges(), 0);
}

// A received start works the result out here: the sender sends its finish after a start
// only when its own result changed, and this workstation may hold another result (it
// passed over an older start that the sender had taken, or a later finish than the
// sender's stands here), also where it is the first change known of a competitor read
// from the file.
TEST_F(ChangeOrderTest, AReceivedStartWorksTheResultOutWithoutAFinishAfterIt) {
  Fresh();
  const int index = FindCompetitorByClassBib(1, 5);
  SetStartTime(index, 3600000, false, false);
  SetFinishTime(index, 3780000, false);
  RecomputeCompetitor(index);
  TakeAllAsKnown();
  constexpr uint32_t kB = 0xB0B0B0B0;
  Apply({"SH21   0005 10.05.00,00  A", 100, kB});
  EXPECT_EQ(CompetitorAt(index).totalTime, 150000);
  EXPECT_EQ(FindChanges(), 0) << "what it worked out here is not this workstation's change";
  Apply({"LH21   0005 10.30.00,00", 101, kB});
  EXPECT_EQ(CompetitorAt(index).totalTime, 150000);
  Apply({"SH21   0005 10.10.00,00  A", 102, kB});
  EXPECT_EQ(CompetitorAt(index).startTime, 3660000);
  EXPECT_EQ(CompetitorAt(index).totalTime, 120000);
}

}  // namespace
}  // namespace tikora
