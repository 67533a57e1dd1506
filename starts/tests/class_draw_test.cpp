/*
 * Checks the draw from its random keys to the bibs and start times it leaves in the competitor
 * table. The fixture puts the shared tables and the generator back to a known state and gives one
 * class a start plan; a test then adds competitors, draws, and reads the outcome back from the
 * table. An exact order can be expected only when the generator is seeded just before the draw,
 * since every number taken moves it on. Relay teams, auxiliary classes, joint draws and the list
 * row have tests of their own.
 */
#include "starts/class_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/found_changes.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/relay_teams.h"
#include "core/service_hooks.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "network/event_output.h"
#include "platform/ini.h"
#include "platform/tests/temp_dir.h"
#include "registration/aux_classes.h"
#include "registration/relay_team_records.h"
#include "results/placings.h"
#include "starts/start_times.h"

namespace tikora {
namespace {

// In hundredths of a second: 10 * 3600 * 100.
constexpr int32_t kTen = 3600000;  // 10.00.00

class DrawTest : public ::testing::Test {
 protected:
  // The tables outlive a single test, so all are reset here, and the class can be created only
  // after the event is. The temporary work folder keeps the Tikora.ini a test writes apart from
  // the others.
  void SetUp() override {
    SetWorkFolder(temp.path().string());
    Event().Reset(400, 12);
    Services().Reset();
    EventOutput().Reset();
    // Back to "not loaded", so a list read by an earlier test cannot reach this one.
    MissingBibs().Reset();
    DrawRandom().Reset();
    cls = CreateClass(0, "H21", 0);
    SetPlan(cls, 1, kTen, 30, 1);
  }
  // The interval is in whole seconds while firstStart is in hundredths: 30 here gives steps of
  // 3000.
  void SetPlan(int c, int firstBib, int32_t firstStart, int interval, int parallel) {
    ClassRecord& k = ClassAt(c);
    k.firstNumber = static_cast<int16_t>(firstBib);
    k.firstStart = firstStart;
    k.interval = static_cast<int16_t>(interval);
    k.parallel = static_cast<int16_t>(parallel);
  }
  // Everybody enters with bib 900, so distinct bibs afterwards can only come from the draw.
  int Add(int c, int group, const std::string& club, const std::string& name = "Kilpailija") {
    const int i = AddCompetitor(c, 900, name, false);
    Competitor& r = CompetitorAt(i);
    // The draw group is the lowest three bits of teamWord; a group above 7 would spill into the
    // bits kept by the mask.
    r.teamWord = static_cast<uint16_t>((r.teamWord & ~7u) | static_cast<unsigned>(group));
    FillField(r.club.data(), 36, club);
    return i;
  }
  // Position in the result is the drawn order only once the bibs differ; the sort leaves equal
  // bibs in no certain order.
  std::vector<int> ByBib(int c) {
    std::vector<int> out;
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      if (CompetitorAt(i).classIndex == c) out.push_back(i);
    std::sort(out.begin(), out.end(), [](int a, int b) { return CompetitorAt(a).bib < CompetitorAt(b).bib; });
    return out;
  }

  testing::TempDir temp;
  int cls = 0;
};

TEST_F(DrawTest, TheGeneratorGivesTheSequenceOfItsFormula) {
  SeedDrawRandom(1);
  // The same numbers as the Microsoft C runtime's rand() after srand(1). The exact order expected
  // in the next test rests on them.
  const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};
  for (int value : expected) EXPECT_EQ(NextDrawRandom(), value);
  SeedDrawRandom(0xFFFFFFFFu);
  for (int k = 0; k < 1000; ++k) {
    const int v = NextDrawRandom();
    ASSERT_TRUE(v >= 0 && v <= 32767);
  }
}

TEST_F(DrawTest, ASeededDrawGivesAnExactOrderAndStartTimes) {
  for (int k = 0; k < 5; ++k) Add(cls, 0, "Seura " + std::to_string(k));
  SeedDrawRandom(1);
  // Keys 41, 8468, 6334, 6502, 9170 for competitors 0..4.
  DrawOptions options;
  options.separateClubs = false;
  ASSERT_GE(DrawClass(cls, options), 0);
  // A key is the generator's number modulo 9999: 18467 gives 8468 and 26500 gives 6502. Ascending,
  // 41, 6334, 6502, 8468, 9170 belong to competitors 0, 2, 3, 1, 4.
  EXPECT_EQ(ByBib(cls), (std::vector<int>{0, 2, 3, 1, 4}));
  for (int i = 0; i < 5; ++i) {
    const Competitor& c = CompetitorAt(i);
    // Bib 4, for example, starts 3 * 30 seconds after the first, at 10.01.30.
    EXPECT_EQ(c.startTime, kTen + (c.bib - 1) * 3000) << i;
  }
  EXPECT_TRUE(ClassAt(cls).flags[0] & kClassDrawn);
  EXPECT_EQ(ClassAt(cls).latestStart, kTen + 4 * 3000);
}

TEST_F(DrawTest, DrawKeysNeverReachTheRecords) {
  for (int k = 0; k < 12; ++k) Add(cls, k % 4, "Seura");
  CompetitorAt(3).flags |= kFlagThousandths;
  const std::vector<Competitor> before(Event().competitorTable.begin(), Event().competitorTable.begin() + 12);
  const DrawnOrder order = DrawRandomKeys(cls);
  ASSERT_EQ(order.Count(), 12);
  for (int p = 0; p < 12; ++p) {
    // The group is the high part of a key and the random number the rest below kDrawGroupWeight,
    // so one ascending sort orders by group first and by chance within it. keys and list run in
    // parallel.
    EXPECT_EQ(order.keys[static_cast<size_t>(p)] / kDrawGroupWeight, DrawGroup(CompetitorAt(order.list[static_cast<size_t>(p)])));
    if (p) {
      EXPECT_LE(order.keys[static_cast<size_t>(p - 1)], order.keys[static_cast<size_t>(p)]);
    }
  }
  std::vector<uint16_t> group;
  // Group 2 holds competitors 2, 6 and 10.
  EXPECT_EQ(RedrawDrawGroup(cls, &group, 2), 3);
  const std::vector<Competitor> after(Event().competitorTable.begin(), Event().competitorTable.begin() + 12);
  EXPECT_TRUE(before == after) << "no start time or flag changes before the order is assigned";
}

TEST_F(DrawTest, OverManySeedsGroupsAscendBibsPermuteAndClubsSeparate) {
  // Four groups of eight; no club holds more than a quarter of a group, so every group
  // can be separated.
  const char* clubs[] = {"Ahkera", "Boden", "Cursor", "Dynamo"};
  // With k = 4q + g the group is g and the club (q + g) % 4, so as q runs from 0 to 7 each club
  // comes twice in every group.
  for (int k = 0; k < 32; ++k) Add(cls, k % 4, clubs[(k / 4 + k) % 4]);
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    SetPlan(cls, 21, kTen, 20, 2);
    // The draw of the previous seed set this flag; each round starts from an undrawn class.
    ClassAt(cls).flags[0] &= static_cast<uint8_t>(~kClassDrawn);
    SeedDrawRandom(seed * 7919u);
    ASSERT_GE(DrawClass(cls, DrawOptions{}), 0);
    const std::vector<int> order = ByBib(cls);
    ASSERT_EQ(order.size(), 32u);
    for (size_t p = 0; p < order.size(); ++p) {
      const Competitor& c = CompetitorAt(order[p]);
      ASSERT_EQ(c.bib, static_cast<int>(21 + p)) << "seed " << seed << ": bibs 21..52 each once";
      // Two start side by side every 20 seconds: bibs 21 and 22 at 10.00.00, 23 and 24 at
      // 10.00.20, and bib 52 in slot 31 / 2 = 15, at 10.05.00.
      ASSERT_EQ(c.startTime, CalcStartTime(c.bib, 21, kTen, 2, 20)) << "seed " << seed;
      if (p == 0) continue;
      const Competitor& prev = CompetitorAt(order[p - 1]);
      ASSERT_LE(DrawGroup(prev), DrawGroup(c)) << "seed " << seed;
      // Clubs are compared only inside a group; the last of one group and the first of the next
      // may share a club.
      if (DrawGroup(prev) == DrawGroup(c)) {
        ASSERT_NE(prev.club, c.club) << "seed " << seed << " at " << p;
      }
    }
  }
}

TEST_F(DrawTest, SeparatingClubsWhereNoPartnerHelps) {
  const int a1 = Add(cls, 0, "A"), a2 = Add(cls, 0, "A"), b1 = Add(cls, 0, "B");
  std::vector<uint16_t> list = {static_cast<uint16_t>(a1), static_cast<uint16_t>(a2), static_cast<uint16_t>(b1)};
  // A return of 0 does not mean that the clubs are apart: A1 and A2 still stand side by side.
  EXPECT_EQ(SeparateClubs(3, list), 0) << "the swap with B1 would put A1 next to A2";
  EXPECT_EQ(list, (std::vector<uint16_t>{0, 1, 2}));

  const int c2 = CreateClass(0, "N21", 0);
  std::vector<uint16_t> same;
  for (int k = 0; k < 4; ++k) same.push_back(static_cast<uint16_t>(Add(c2, 1, "Yksi")));
  const std::vector<uint16_t> kept = same;
  EXPECT_EQ(SeparateClubs(4, same), 2) << "pass 4 counts the pairs 2-3 and 1-2";
  EXPECT_EQ(same, kept);

  // A, A, B, B in one group become alternating.
  std::vector<uint16_t> mixed = {static_cast<uint16_t>(Add(c2, 2, "A")), static_cast<uint16_t>(Add(c2, 2, "A")),
                                 static_cast<uint16_t>(Add(c2, 2, "B")), static_cast<uint16_t>(Add(c2, 2, "B"))};
  // Both A B A B and B A B A pass, since only neighbours are compared.
  SeparateClubs(4, mixed);
  for (size_t p = 1; p < mixed.size(); ++p)
    EXPECT_NE(CompetitorAt(mixed[p - 1]).club, CompetitorAt(mixed[p]).club) << p;
}

TEST_F(DrawTest, RelayTeamsShareTheClassStartAndTakeBibsWithoutGaps) {
  const int relay = CreateRelayClass(0, "VIESTI");
  ClassAt(relay).legs = 3;
  std::vector<int> teams;
  for (int t = 0; t < 5; ++t) teams.push_back(AddRelayTeam(relay, 100 + t, "Seura", "Joukkue", 0));
  // All teams start at 10.01.00; with interval and parallel 0 there are no slots to spread them
  // over.
  SetPlan(relay, 40, kTen + 6000, 0, 0);
  ASSERT_TRUE(platform::ProfileWriteString("Arvonta", "Puuttuvat", "41", WorkFilePath("Tikora.ini")));
  // Must follow the write above, so that 41 is in the list when the teams are drawn.
  LoadMissingBibs(0, true);
  SeedDrawRandom(5);
  // Set before TakeAllAsKnown, so that the clearing of the place is what differs from the known
  // state, not this line.
  for (int team : teams) CompetitorAt(team).rank = 3;  // placed on results the draw clears
  TakeAllAsKnown();  // what the other workstations hold
  Event().changeCounter.Reset();
  ASSERT_EQ(DrawRelayTeams(relay, false), 0);
  // Compares with the state taken as known before the draw, so that call, the draw and this one
  // must keep their order.
  const int found = FindChanges();  // as the window thread does after the command
  std::set<int> bibs;
  for (int team : teams) {
    const Competitor& t = CompetitorAt(team);
    EXPECT_EQ(t.startTime, kTen + 6000);
    EXPECT_EQ(t.rank, 0) << "no place without a result";
    bibs.insert(t.bib);
    // Indexed by leg number from 1; -1 marks a place with no record.
    std::vector<int16_t> members(6, -1);
    ASSERT_GE(CheckRelayTeam(team, members, 3), 1);
    for (int leg = 1; leg <= 3; ++leg) {
      const Competitor& l = CompetitorAt(members[static_cast<size_t>(leg)]);
      EXPECT_EQ(l.startTime, leg == 1 ? kTen + 6000 : 0);
      EXPECT_EQ(l.bib, LegBib(relay, t.bib, leg, 3));
      EXPECT_TRUE(Event().changedBitmap.Test(members[static_cast<size_t>(leg)]));
    }
  }
  EXPECT_EQ(bibs, (std::set<int>{40, 41, 42, 43, 44})) << "left-out bibs are not skipped for teams";
  // A lower bound for the five teams; their leg records are marked as changed too.
  EXPECT_GE(found, 5);
  EXPECT_EQ(Event().changeCounter.Value(), found);
  // The class's latest start is this workstation's own count: the class is not a change.
  EXPECT_FALSE(Event().classChangedBitmap.Test(relay));
}

TEST_F(DrawTest, InterleavingSwapsTheLastPositionsOfTwoGroups) {
  for (int k = 0; k < 4; ++k) Add(cls, 0, "A");
  for (int k = 0; k < 2; ++k) Add(cls, 1, "B");
  // Bibs and starts follow the index, so a number in the list is also the competitor's old
  // position.
  for (int i = 0; i < 6; ++i) {
    CompetitorAt(i).bib = static_cast<int16_t>(i + 1);
    CompetitorAt(i).startTime = kTen + i * 3000;
  }
  std::vector<uint16_t> list;
  // The first swap gives 0 1 2 5 4 3 and the second 0 4 2 5 1 3, which is A B A B A A by club.
  ASSERT_EQ(InterleaveDrawGroups(cls, &list, 0, 1), 6);
  // Group 0 at 0..3, group 1 at 4..5: swap 3<->5, then 1<->4.
  EXPECT_EQ(list, (std::vector<uint16_t>{0, 4, 2, 5, 1, 3}));
}

TEST_F(DrawTest, RedrawingOneGroupOfAnAuxiliaryClassTakesItsMembers) {
  const int aux = CreateClass(0, "APU", 0);
  // The kind sits in flags[0] from bit 3 up; the plain assignment clears the other bits.
  ClassAt(aux).flags[0] = static_cast<uint8_t>(kKindAuxiliary << 3);
  for (int k = 0; k < 6; ++k) {
    const int i = Add(cls, k % 2, "S");
    if (k < 4) AddAuxClassMember(aux, i);
  }
  std::vector<uint16_t> list;
  // The auxiliary class has members 0 to 3, of which 1 and 3 are in group 1. Their own class still
  // finds 1, 3 and 5 below.
  EXPECT_EQ(RedrawDrawGroup(aux, &list, 1), 2);
  std::sort(list.begin(), list.end());
  EXPECT_EQ(list, (std::vector<uint16_t>{1, 3}));
  EXPECT_EQ(RedrawDrawGroup(cls, &list, 1), 3);
}

TEST_F(DrawTest, DrawListRows) {
  const int i = Add(cls, 2, "  Vuokatti Ski ", "  Matti Meik\xe4l\xe4inen");
  Competitor& c = CompetitorAt(i);
  c.bib = 7;
  c.startTime = kTen + 3050;
  // Lane 3. The row starts with a number one higher than the stored one: 3 for draw group 2, or 4
  // for this lane when the lane is asked for.
  c.flags |= 3u << 16;
  struct Case {
    int mode;
    bool lane;
    bool code;
    const char* row;
  } cases[] = {
      {0, false, false, "3   7 ; Matti Meik\xe4l\xe4inen; Vuokatti Ski"},
      {1, false, false, "3   7 ; Matti Meik\xe4l\xe4inen; Vuokatti Ski; 10.00.30"},
      {3, false, false, "3 H21;   7 ; Matti Meik\xe4l\xe4inen; Vuokatti Ski; 10.00.30"},
      {0, true, true, "4 H21;   7 ; Matti Meik\xe4l\xe4inen; Vuokatti Ski"},
  };
  for (const Case& k : cases) EXPECT_EQ(FormatDrawListRow(i, k.mode, k.lane, k.code), k.row) << k.mode;
}

TEST_F(DrawTest, SeveralClassesDrawnAsOneOrder) {
  const int n21 = CreateClass(0, "N21", 0);
  for (int k = 0; k < 3; ++k) Add(cls, 0, "S");
  for (int k = 0; k < 3; ++k) Add(n21, 0, "S");
  const int classes[] = {cls, n21};
  // Parallel comes before interval here, as in CalcStartTime but unlike SetPlan. These values
  // replace the classes' own plans: bib 206 starts at 10.05.00.
  ASSERT_EQ(DrawClassesTogether(classes, 201, kTen, 1, 60), 0);
  std::set<int> bibs;
  for (int i = 0; i < 6; ++i) {
    bibs.insert(CompetitorAt(i).bib);
    EXPECT_EQ(CompetitorAt(i).startTime, CalcStartTime(CompetitorAt(i).bib, 201, kTen, 1, 60));
  }
  EXPECT_EQ(bibs, (std::set<int>{201, 202, 203, 204, 205, 206}));
  EXPECT_TRUE(ClassAt(cls).flags[0] & kClassDrawn);
  EXPECT_TRUE(ClassAt(n21).flags[0] & kClassDrawn);
}

}  // namespace
}  // namespace tikora
