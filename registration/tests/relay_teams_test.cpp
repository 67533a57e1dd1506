/*
 * Checks relay classes and teams at record level, without a window: classes are made with
 * RelayClass, teams with AddRelayTeam, and the results are read back from the class and competitor
 * tables. A team is one record for itself and one for each leg. Here they are made at consecutive
 * indexes, so team + leg is that leg's record until a deletion closes up the table. A member list
 * has a slot more than the class has legs: slot 0 is the team, slot n is leg n, and -1 means no
 * record. The tables are global, so the fixture empties them before each test, and tests that loop
 * over cases do it again.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/relay_teams.h"
#include "core/service_hooks.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "core/work_folder.h"
#include "network/event_output.h"
#include "platform/tests/temp_dir.h"
#include "registration/competitor_copy.h"
#include "registration/relay_leg_classes.h"
#include "registration/relay_team_records.h"
#include "results/relay_rows.h"

namespace tikora {
namespace {

// Holds what the code under test reports back: operator messages in notices, announced changes in
// events. Both are filled by callbacks that capture this fixture.
class RelayTeamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetWorkFolder(temp.path().string());
    Fresh(80, 14);
  }
  // The observer set by Fresh points at this fixture, so the output is reset before the fixture is
  // destroyed.
  void TearDown() override { EventOutput().Reset(); }

  // Puts the event back to empty tables with room for the given numbers of competitors and
  // classes. A small class limit lets a test run out of room. The observer has to be set after
  // EventOutput().Reset(), and the two lists are cleared last so that a case sees just its own
  // messages. Indexes taken before the call no longer mean anything.
  void Fresh(int competitors, int classes) {
    Event().Reset(competitors, classes);
    Services().Reset();
    EventOutput().Reset();
    GeneratedLicences().Reset();
    EventOutput().observer = [this](const AnnouncedEvent& e) { events.push_back(e); };
    notices.clear();
    events.clear();
  }
  // Legs and flags have to be set before a team is added, since the number of leg records and
  // their bibs follow from them. flags1 carries the alternation: 1 means that two runners take the
  // legs in turn.
  int RelayClass(const char* code, int legs, uint8_t flags0 = 0, uint8_t flags1 = 0) {
    const int c = CreateClass(0, code, 0);
    EXPECT_GT(c, 0);
    ClassAt(c).legs = static_cast<uint8_t>(legs);
    ClassAt(c).flags[0] = flags0;
    ClassAt(c).flags[1] = flags1;
    return c;
  }
  // CopyField returns the length it copied, which sizes the string; the code field is 6 characters
  // wide.
  std::string Code(int cls) {
    char code[8];
    return std::string(code, static_cast<size_t>(CopyField(code, ClassAt(cls).code.data(), 6)));
  }
  std::string Name(int index) {
    char name[40];
    return std::string(name, static_cast<size_t>(CopyField(name, CompetitorAt(index).name.data(), 32)));
  }
  // A test that passes this to a call can compare the exact message, kept as "text / caption", or
  // require that none came.
  OperatorNotice Notice() {
    return [this](const OperatorMessage& m) { notices.push_back(m.text + " / " + m.caption); };
  }
  // Fails the test unless the team is whole. The list starts as all -1, so a slot that
  // CheckRelayTeam leaves alone shows up as a missing record.
  std::vector<int16_t> Team(int record, int legs) {
    std::vector<int16_t> members(static_cast<size_t>(legs) + 1, -1);
    EXPECT_GE(CheckRelayTeam(record, members, legs), 1);
    return members;
  }

  testing::TempDir temp;
  std::vector<AnnouncedEvent> events;
  std::vector<std::string> notices;
};

// The leg number goes at the end of the code, within 6 characters: H21 gives H211, but VIESTI is
// full and loses its last letter, VIEST1. In the codes with a hyphen the number comes straight
// after it, so D-16V gives D-1 and not D-16V1.
TEST_F(RelayTeamTest, LegClassesAreNamedAfterTheRelayClassAndReused) {
  struct Case {
    const char* code;
    int legs;
    std::vector<std::string> legCodes;
  } cases[] = {
      {"VIESTI", 3, {"VIEST1", "VIEST2", "VIEST3"}},
      {"M-", 2, {"M-1", "M-2"}},
      {"H21", 3, {"H211", "H212", "H213"}},
      {"D-16V", 2, {"D-1", "D-2"}},
  };
  for (const Case& k : cases) {
    Fresh(80, 14);
    const int relay = RelayClass(k.code, k.legs);
    FillField(ClassAt(relay).name.data(), 35, "Miehet");
    // The relay's whole distance is shared evenly: 3 legs of 22.5 give 7.5 each. The first start
    // goes to leg 1 alone, as the later legs start from an exchange, and the fee stays with the
    // relay class.
    ClassAt(relay).distance = 7.5f * static_cast<float>(k.legs);
    ClassAt(relay).firstStart = 3600000;
    ClassAt(relay).fee = 4000;
    ASSERT_EQ(AddRelayLegClasses(relay), k.legs + 1) << k.code;
    for (int leg = 1; leg <= k.legs; ++leg) {
      const ClassRecord& c = ClassAt(relay + leg);
      EXPECT_EQ(Code(relay + leg), k.legCodes[static_cast<size_t>(leg - 1)]);
      // Only the first 15 characters are compared, the length of "Miehet, Osuus 1"; what follows
      // in the field is left out.
      EXPECT_EQ(std::string(c.name.data(), 15), "Miehet, Osuus " + std::to_string(leg));
      EXPECT_EQ(c.legs, 0);
      EXPECT_FLOAT_EQ(c.distance, 7.5f);
      EXPECT_EQ(c.fee, 0);
      EXPECT_EQ(c.firstStart, leg == 1 ? 3600000 : 0);
    }
    const int classes = Event().ClassCount();
    // The return value is the same whether the classes are made or found, so the class count is
    // what shows the reuse.
    ASSERT_EQ(AddRelayLegClasses(relay), k.legs + 1);
    EXPECT_EQ(Event().ClassCount(), classes) << "existing leg classes are reused";
  }
  // The relay class and four leg classes need five places, and there is room for four. The call
  // makes none of them rather than some: the count stays at 1.
  Fresh(80, 4);
  const int relay = RelayClass("VIESTI", 4);
  EXPECT_EQ(AddRelayLegClasses(relay, Notice()), -1);
  EXPECT_EQ(notices, std::vector<std::string>{"Sarjoja ei sovi enempää / Virhe"});
  EXPECT_EQ(Event().ClassCount(), 1);
}

// Team 12, leg 2, by scheme: leg first is 2 * 100 + 12 = 212; leg last is 12 * 10 + 2 = 122. With
// 12 legs the leg takes two digits, 12 * 100 + 2 = 1202. With one bib for all legs it is 12, and
// with two runners alternating leg 4 wears leg 2's bib, 122.
TEST_F(RelayTeamTest, LegBibsFollowTheClassFlags) {
  struct Case {
    uint8_t flags0;
    uint8_t alternation;
    int legs;
    std::vector<int> bibs;
  } cases[] = {
      {0, 0, 3, {112, 212, 312}},
      {kClassLegPrintedLast, 0, 3, {121, 122, 123}},
      {kClassLegPrintedLast, 0, 12, {1201, 1202, 1203, 1204, 1205, 1206, 1207, 1208, 1209, 1210, 1211, 1212}},
      {kClassSameBibAllLegs, 0, 3, {12, 12, 12}},
      {kClassLegPrintedLast, 1, 6, {121, 122, 121, 122, 121, 122}},
  };
  for (const Case& k : cases) {
    Fresh(80, 14);
    const int relay = RelayClass("VIESTI", k.legs, k.flags0, k.alternation);
    const int team = AddRelayTeam(relay, 12, "Seura", "Joukkue", 0);
    ASSERT_EQ(team, 0);
    for (int leg = 1; leg <= k.legs; ++leg) {
      EXPECT_EQ(CompetitorAt(team + leg).bib, k.bibs[static_cast<size_t>(leg - 1)]) << "leg " << leg;
      EXPECT_EQ(CompetitorAt(team + leg).classIndex, relay) << "no leg classes: legs stay in the class";
      // A leg made without a runner is named "U".
      EXPECT_EQ(Name(team + leg), "U");
    }
    EXPECT_EQ(CompetitorAt(team).bib, 12);
    // The team was added with number 0, so it took its number from the bib.
    EXPECT_EQ(TeamNumber(CompetitorAt(team)), 12) << "the team number is never below the bib";
  }
}

// A team under a clash bib (-5, two desks gave bib 5 at once) has its legs under minus the
// bibs of its own bib, whatever the scheme: renumbered from -5 they stay its legs, and
// where another team carries its number (at +5, its legs 105, 205, ...) each team keeps
// its own. The legs start unnumbered; each team is renumbered from its own bib.
TEST_F(RelayTeamTest, RenumberingATeamUnderAClashBibKeepsItsLegsUnderMinusTheirBibs) {
  struct Case {
    const char* what;
    uint8_t flags0;
    uint8_t alternation;
    int legs;
    std::vector<int> bibsOf5;  // the legs of a team at 5; those of a team at -5 are minus these
    bool twoTeams;             // a team at +5 of the same number beside the one at -5
  } cases[] = {
      {"leg number first, alone", 0, 0, 3, {105, 205, 305}, false},
      {"leg number first, two teams", 0, 0, 3, {105, 205, 305}, true},
      {"leg number last, alone", kClassLegPrintedLast, 0, 3, {51, 52, 53}, false},
      {"leg number last, two teams", kClassLegPrintedLast, 0, 3, {51, 52, 53}, true},
      {"leg number last, 12 legs, two teams", kClassLegPrintedLast, 0, 12,
       {501, 502, 503, 504, 505, 506, 507, 508, 509, 510, 511, 512}, true},
      {"two runners alternating, alone", kClassLegPrintedLast, 1, 4, {51, 52, 51, 52}, false},
      {"two runners alternating, two teams", 0, 1, 4, {105, 205, 105, 205}, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Fresh(80, 14);
    const int relay = RelayClass("VIESTI", k.legs, k.flags0, k.alternation);
    struct Made {
      int record;
      int bib;
    };
    std::vector<Made> teams;
    // When there are two teams both get team number 10, so the number alone cannot tell whose a
    // leg is; the bib has to.
    if (k.twoTeams) teams.push_back({AddRelayTeam(relay, 5, "Seura", "Imatra", 10), 5});
    // Made at 6 and put under -5 below: asked for 5, held by Imatra, the class would give
    // its highest + 1 (513 past its 12 legs), whose legs' bibs do not fit.
    teams.push_back({AddRelayTeam(relay, 6, "Seura", "Kaleva", k.twoTeams ? 10 : 11), -5});
    for (const Made& t : teams) {
      ASSERT_GE(t.record, 0);
      CompetitorAt(t.record).bib = static_cast<int16_t>(t.bib);
      for (int leg = 1; leg <= k.legs; ++leg) CompetitorAt(t.record + leg).bib = 0;
    }
    // The lists are built from the records' places in the table, because at this point all the leg
    // bibs are 0 and the two teams may share a number. RenumberTeamLegs counts the team record
    // too, hence legs + 1.
    for (const Made& t : teams) {
      std::vector<int16_t> members(static_cast<size_t>(k.legs) + 1, -1);
      for (int leg = 0; leg <= k.legs; ++leg) members[static_cast<size_t>(leg)] = static_cast<int16_t>(t.record + leg);
      EXPECT_EQ(RenumberTeamLegs(k.legs, members, t.bib), k.legs + 1);
    }
    // Checked in a second pass, after both teams are renumbered, so that a renumbering that
    // spoiled the other team's legs would show. Example with the leg number first: leg 2 of the
    // team at 5 has 205, that of the team at -5 has -205.
    for (const Made& t : teams) {
      const int sign = t.bib < 0 ? -1 : 1;
      std::vector<int> bibs, expected;
      for (int leg = 1; leg <= k.legs; ++leg) {
        bibs.push_back(CompetitorAt(t.record + leg).bib);
        expected.push_back(sign * k.bibsOf5[static_cast<size_t>(leg - 1)]);
      }
      EXPECT_EQ(bibs, expected) << "the team at " << t.bib;
      std::vector<int16_t> own;
      // OwnTeamRecords must give the same list, team first, whichever of the team's records it is
      // asked about.
      for (int leg = 0; leg <= k.legs; ++leg) own.push_back(static_cast<int16_t>(t.record + leg));
      for (int leg = 0; leg <= k.legs; ++leg)
        EXPECT_EQ(OwnTeamRecords(t.record + leg), own) << "the team at " << t.bib << ", leg " << leg;
      EXPECT_EQ(Team(t.record, k.legs), own) << "the team at " << t.bib << " is whole, of its own legs";
    }
  }
}

// A relay class made without leg classes keeps its teams' legs in itself; classes made
// after it later (another class, a sprint's heats) are no legs of it, and a team added
// then runs its legs where the class's teams run theirs, not in them.
TEST_F(RelayTeamTest, ANewTeamRunsItsLegsWhereTheClassTeamsRunTheirs) {
  const int relay = RelayClass("VIESTI", 3);
  const int first = AddRelayTeam(relay, 1, "Seura", "Eka", 0);
  // H21 takes the index right after the relay class, where leg 1's class would stand if leg
  // classes had been made. The position of a class therefore does not prove it to be a leg class.
  const int h21 = CreateClass(0, "H21", 0);
  const int heat = CreateClass(0, "H21_Q1", 0);
  ASSERT_GT(heat, relay + 1);
  const int second = AddRelayTeam(relay, 2, "Seura", "Toka", 0);
  for (int leg = 1; leg <= 3; ++leg) {
    EXPECT_EQ(CompetitorAt(first + leg).classIndex, relay) << leg;
    EXPECT_EQ(CompetitorAt(second + leg).classIndex, relay) << "leg " << leg << " stays with the class's teams";
  }
  // No leg of the second team was counted into either of the later classes.
  EXPECT_EQ(ClassAt(h21).athletes, 0);
  EXPECT_EQ(ClassAt(heat).athletes, 0);
  std::vector<int16_t> members(4, -1);
  EXPECT_GE(CheckRelayTeam(second, members, 3, Notice()), 1) << "a whole team";
  EXPECT_TRUE(notices.empty());
}

TEST_F(RelayTeamTest, TeamBibsAndNumbersAreFreeAndHeldByTheTeamWord) {
  const int relay = RelayClass("VIESTI", 3);
  ASSERT_EQ(AddRelayLegClasses(relay), 4);
  // Bib 0 leaves the choice to the class, and an empty class with no first number gives 1.
  const int firstTeam = AddRelayTeam(relay, 0, "Seura", "Eka", 0);
  ASSERT_EQ(firstTeam, 0);
  EXPECT_EQ(CompetitorAt(0).bib, 1);
  EXPECT_EQ(TeamNumber(CompetitorAt(0)), 1);
  for (int leg = 1; leg <= 3; ++leg) EXPECT_EQ(CompetitorAt(leg).classIndex, relay + leg);
  // Only the team record counts here; its legs are counted in their own classes.
  EXPECT_EQ(ClassAt(relay).athletes, 1);

  const int second = AddRelayTeam(relay, 1, "Seura", "Toka", 0);
  EXPECT_EQ(CompetitorAt(second).bib, 2) << "a used bib becomes the class's highest + 1";
  EXPECT_EQ(TeamNumber(CompetitorAt(second)), 2);

  // The team word is 16 bits with the number above the low three, so 13 bits are left and 8191 is
  // the highest number. 8192 << 3 is 65536, which wraps to 0. Both ways in are refused: a number
  // taken from bib 9000, and 8192 given outright beside a bib that would fit.
  const int before = Event().CompetitorCount();
  EXPECT_EQ(AddRelayTeam(relay, 9000, "Seura", "Iso", 0, Notice()), -4);
  EXPECT_EQ(AddRelayTeam(relay, 5, "Seura", "Iso", 8192, Notice()), -4);
  EXPECT_EQ(Event().CompetitorCount(), before) << "nothing is created for a number that would wrap";
  EXPECT_EQ(notices.size(), 2u);
  const int top = AddRelayTeam(relay, 8191, "Seura", "Iso", 0);
  ASSERT_GE(top, 0);
  EXPECT_EQ(TeamNumber(CompetitorAt(top)), 8191);
}

// In a drawn class the bib fixes the start time. The first team gets the class's first number, 10.
// The next gets 9, the place before it, and so starts one interval earlier: 3600000 - 6000 =
// 3594000, an interval of 60 being 6000 in the units of the start time. The legs are marked as
// late entries with their team.
TEST_F(RelayTeamTest, ATeamAddedToADrawnClassTakesTheStartOfAFreeBib) {
  const int relay = RelayClass("VIESTI", 2, kClassDrawn);
  ASSERT_EQ(AddRelayLegClasses(relay), 3);
  ClassRecord& c = ClassAt(relay);
  c.firstNumber = 10;
  c.firstStart = 3600000;
  c.interval = 60;
  c.parallel = 1;
  EventOutputMask() = 0x80;
  const int first = AddRelayTeam(relay, 0, "Seura", "Eka", 0);
  EXPECT_EQ(CompetitorAt(first).bib, 10);
  const int second = AddRelayTeam(relay, 0, "Seura", "Toka", 0);
  EXPECT_EQ(CompetitorAt(second).bib, 9);
  EXPECT_EQ(CompetitorAt(second).startTime, 3600000 - 6000);
  EXPECT_TRUE(CompetitorAt(second).flags & kFlagLateEntry);
  EXPECT_EQ(CompetitorAt(second + 1).startTime, CompetitorAt(second).startTime);
  EXPECT_TRUE(CompetitorAt(second + 2).flags & kFlagLateEntry);
}

TEST_F(RelayTeamTest, RepairPlacesStrayLegNumbersAndDetachesSurplusRecords) {
  const int relay = RelayClass("VIESTI", 3);
  const int team = AddRelayTeam(relay, 7, "Seura", "Joukkue", 0);
  const int number = TeamNumber(CompetitorAt(team));
  CompetitorAt(team + 3).leg = 200;  // beyond any team list
  // The deletion closes up the table: the old leg 3, now with leg number 200, moves from team + 3
  // to team + 2, and slot 2 of the team is left without a runner.
  ASSERT_GE(DeleteCompetitor(team + 2, true), 0);
  const int extra1 = AddCompetitor(relay, 99, "Ylim1", false);
  const int extra2 = AddCompetitor(relay, 98, "Ylim2", false);
  // Both extras claim the team's number and leg 1, which team + 1 already holds. Two slots are
  // free for three misplaced records, so one of them has to go.
  for (int extra : {extra1, extra2}) {
    CompetitorAt(extra).teamWord = static_cast<uint16_t>(number << 3);
    CompetitorAt(extra).leg = 1;
  }
  std::vector<int16_t> members(4, -1);
  EXPECT_EQ(RepairRelayTeam(team, members, 3, 7, "Seura"), 3);
  EXPECT_EQ(members[0], team);
  EXPECT_EQ(members[1], team + 1);
  EXPECT_EQ(members[2], team + 2) << "the stray leg fills the first free slot";
  EXPECT_EQ(CompetitorAt(team + 2).leg, 2);
  EXPECT_EQ(members[3], extra1);
  EXPECT_NE(TeamNumber(CompetitorAt(extra2)), number) << "no slot left: detached";

  // A missing leg is created.
  ASSERT_GE(DeleteCompetitor(members[3], true), 0);
  // The deletion has moved records, so the old list is cleared before the repair fills it again.
  // One new record is expected, for the empty leg 3.
  const int count = Event().CompetitorCount();
  std::fill(members.begin(), members.end(), -1);
  EXPECT_EQ(RepairRelayTeam(team, members, 3, 7, "Seura"), 3);
  EXPECT_EQ(Event().CompetitorCount(), count + 1);
  EXPECT_EQ(Name(members[3]), "U");
  EXPECT_EQ(CompetitorAt(members[3]).leg, 3);
  EXPECT_EQ(TeamNumber(CompetitorAt(members[3])), number);

  const int lone = AddCompetitor(relay, 60, "Yksin", false);
  EXPECT_EQ(RepairRelayTeam(lone, members, 3, 7, "Seura"), 0) << "a record without a team";
}

TEST_F(RelayTeamTest, ADetachedRecordGetsANumberTheTeamWordHolds) {
  const int relay = RelayClass("VIESTI", 1);
  // Team number 8191 is in use, so the highest number + 1 cannot serve for the record to be
  // detached.
  const int top = AddRelayTeam(relay, 8191, "Seura", "Iso", 0);
  const int team = AddRelayTeam(relay, 3, "Seura", "Pieni", 5);
  ASSERT_GE(top, 0);
  ASSERT_GE(team, 0);
  const int extra = AddCompetitor(relay, 90, "Ylim", false);
  // Team number 5 in the upper bits, draw group 2 in the low three: 5 * 8 + 2 = 42. The class has
  // one leg, already held, so this record finds no slot.
  CompetitorAt(extra).teamWord = static_cast<uint16_t>((5 << 3) | 2);
  CompetitorAt(extra).leg = 1;
  std::vector<int16_t> members(2, -1);
  EXPECT_EQ(RepairRelayTeam(team, members, 1, 3, "Seura"), 1);
  EXPECT_EQ(TeamNumber(CompetitorAt(extra)), 1) << "8192 would wrap to 0: the lowest free number";
  // Changing the number must leave the draw group in the same word as it was.
  EXPECT_EQ(DrawGroup(CompetitorAt(extra)), 2);
}

TEST_F(RelayTeamTest, CopiesTakeTheRunnersAndLeaveTheSourceAlone) {
  const int source = RelayClass("A", 3);
  const int target = RelayClass("B", 3);
  // The spaces before the club name are deliberate: the copy is expected to have the name without
  // them.
  const int team = AddRelayTeam(source, 5, "  Seura", "Joukkue", 0);
  for (int leg = 1; leg <= 3; ++leg) FillField(CompetitorAt(team + leg).name.data(), 32, "Juoksija " + std::to_string(leg));
  // The whole record is kept, so that a change to any field of the source runner is noticed at the
  // end.
  const Competitor before = CompetitorAt(team + 1);
  const int copy = CopyRelayTeamToClass(team, target, 2, 50, false);
  ASSERT_GE(copy, 0);
  EXPECT_EQ(CompetitorAt(copy).classIndex, target);
  EXPECT_EQ(CompetitorAt(copy).bib, 50);
  for (int leg = 1; leg <= 3; ++leg) {
    EXPECT_EQ(Name(copy + leg), "Juoksija " + std::to_string(leg));
    EXPECT_EQ(StartTrack(CompetitorAt(copy + leg)), 2);
    // The leg bibs are worked out from the new team bib 50, giving 150, 250 and 350, not carried
    // over from the source's 105, 205 and 305.
    EXPECT_EQ(CompetitorAt(copy + leg).bib, leg * 100 + 50);
  }
  EXPECT_EQ(std::string(CompetitorAt(copy).club.data(), 5), "Seura");
  EXPECT_EQ(CompetitorAt(team + 1), before);
}

TEST_F(RelayTeamTest, AlternatingRunnersFillTheirLaterLegs) {
  const int relay = RelayClass("PARI", 4, kClassLegPrintedLast, 1);
  const int team = AddRelayTeam(relay, 3, "Seura", "Pari", 0);
  FillField(CompetitorAt(team + 1).name.data(), 32, "Eka");
  FillField(CompetitorAt(team + 2).name.data(), 32, "Toka");
  // Leg 4 is removed so that filling has two cases to handle: leg 3 exists and gets its runner's
  // name, while leg 4 has to be made and its index written into the list.
  ASSERT_GE(DeleteCompetitor(team + 4, true), 0);
  std::vector<int16_t> members(5, -1);
  for (int k = 0; k <= 3; ++k) members[static_cast<size_t>(k)] = static_cast<int16_t>(team + k);
  EventOutputMask() = 0x80;
  EXPECT_GT(FillAlternatingLegs(4, members, 2), 0);
  ASSERT_GE(members[4], 0);
  EXPECT_EQ(Name(members[3]), "Eka");
  EXPECT_EQ(Name(members[4]), "Toka");
  EXPECT_EQ(CompetitorAt(members[4]).leg, 4);
  // Leg 4 is run by the second runner and wears that bib: 32 on both leg 2 and leg 4.
  EXPECT_EQ(CompetitorAt(members[4]).bib, CompetitorAt(team + 2).bib);
  EXPECT_EQ(TeamNumber(CompetitorAt(members[4])), TeamNumber(CompetitorAt(team)));

  std::vector<int16_t> missing = {static_cast<int16_t>(team), -1, -1, -1, -1};
  EXPECT_EQ(FillAlternatingLegs(4, missing, 2), -1) << "a first runner is missing";
  std::vector<int16_t> shortList(3, -1);
  EXPECT_EQ(CopyAlternatingLegs(4, shortList, 2), -1) << "the list must hold every leg";
}

TEST_F(RelayTeamTest, TeamStatusBestLegTimeAndDeletion) {
  const int relay = RelayClass("VIESTI", 2);
  const int team = AddRelayTeam(relay, 1, "Seura", "Joukkue", 0);
  std::vector<int16_t> members = Team(team, 2);
  // Leg 2 is out of the results for a reason of its own. Taking back "not started" must lift the
  // mark from the others and leave it here, or a disqualified runner would return to the results.
  CompetitorAt(team + 2).flags |= kFlagDisqualified | kFlagOutOfResults;
  SetTeamNotStarted(members, 2, true);
  for (int k = 0; k <= 2; ++k) EXPECT_TRUE(CompetitorAt(team + k).flags & kFlagDidNotStart);
  SetTeamNotStarted(members, 2, false);
  EXPECT_FALSE(CompetitorAt(team).flags & kFlagOutOfResults);
  EXPECT_TRUE(CompetitorAt(team + 2).flags & kFlagOutOfResults) << "still disqualified";
  SetTeamOutsideCompetition(members, 2, true);
  EXPECT_TRUE(CompetitorAt(team + 1).flags & kFlagOutsideCompetition);

  // The list of teams ends at -1, so this one is empty and there is no best time.
  const int16_t none[] = {-1};
  EXPECT_EQ(BestLegTime(none, 2, 1), NoTime);
  CompetitorAt(team + 1).startTime = 3600000;
  CompetitorAt(team + 1).finishTime = 3700000;
  CompetitorAt(team + 1).totalTime = 100000;
  const int16_t teams[] = {static_cast<int16_t>(team), -1};
  EXPECT_EQ(BestLegTime(teams, 2, 1), 100000);

  // A competitor without a team is refused with 0 and stays. For the real team a leg's index is
  // enough to delete the team and all its legs, after which the lone competitor has moved down to
  // index 0.
  const int lone = AddCompetitor(relay, 40, "Yksin", false);
  EXPECT_EQ(DeleteRelayTeam(lone, true), 0);
  EXPECT_EQ(DeleteRelayTeam(team + 1, true), 1) << "the class keeps the lone competitor";
  EXPECT_EQ(Event().CompetitorCount(), 1);
  EXPECT_EQ(Name(0), "Yksin");
}

}  // namespace
}  // namespace tikora
