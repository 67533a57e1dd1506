// A sprint carried through the scheme dialog: a qualification of 60 with results, two
// heats made one after the other and filled by placing lists (lanes in turn, new bibs),
// a tie reported, a qualifier moved by a double-click, and the overall order at the end.
#include "starts/sprint_scheme_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/relay_teams.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "platform/codepage.h"
#include "platform/ini.h"
#include "platform/window/headless.h"
#include "registration/competitor_copy.h"
#include "registration/relay_team_records.h"
#include "registration/tests/sheet_fixture.h"
#include "results/list_settings.h"
#include "results/placings.h"
#include "starts/heat_classes.h"
#include "starts/tests/number_slips.h"
#include "starts/sprint_overall.h"

namespace tikora {
namespace {

using namespace platform;
using namespace sprint_ids;

constexpr int32_t kNoon = 4320000;

class SprintSchemeTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    Event().Reset(200, 20);
    ASSERT_EQ(CreateClass(0, "H21", 0), 1);
    SprintSchemeState().Reset();
    ListSettings().Reset();
    ListSummary().Reset();
    GeneratedLicences().Reset();
    ClassAt(1).flags[0] |= kClassComplete;
    ClassAt(1).flags[1] |= kClassSprint;
    ClassAt(1).flags[2] = 1;
    for (int k = 1; k <= 60; ++k) {
      const int i = AddCompetitor(1, k, "Sprintteri " + std::to_string(k), false);
      FillField(CompetitorAt(i).fisCode.data(), 10, std::to_string(3420000 + k));
      Result(i, 18000 + 50 * k);
    }
    Sarjatarkistus();
    ListSummary().lastListedClass = 1;
    ProfileWriteString("Sprint", "Jatkoon", "12", WorkFilePath("Tikora.ini"));
    ProfileWriteString("Sprint", "Q1", "1, 4, 5, 8, 9, 12", WorkFilePath("Tikora.ini"));
    ProfileWriteString("Sprint", "Q2", "2-3, 6-7, 10-11", WorkFilePath("Tikora.ini"));
    ListSettings().startLanes = 4;
  }
  void Result(int i, int32_t time) {
    Competitor& c = CompetitorAt(i);
    c.startTime = kNoon;
    c.finishTime = kNoon + time;
    c.totalTime = time;
  }
  std::vector<int> Heat(int cls) {
    std::vector<int> bibs;
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      if (CompetitorAt(i).classIndex == cls) bibs.push_back(CompetitorAt(i).bib);
    return bibs;
  }
  int Original(int copy) { return std::atoi(TrimmedField(CompetitorAt(copy).name.data(), 32).substr(11).c_str()); }
};

TEST_F(SprintSchemeTest, HeatsAreMadeAndFilledByPlacingsThenRankedOverall) {
  ScriptDialog("SPRINTTI", [&](Hwnd d) {
    EXPECT_EQ(GetWindowText(d), "1: H21    Miehet 21 vuotta Sprintti");
    EXPECT_EQ(GetDlgItemInt(d, kGoingOn), 12);
    EXPECT_EQ(ListBoxGetCount(Item(d, kLeftList)), 12) << "the first N finishers";
    EXPECT_EQ(GetDlgItemInt(d, kNextBib), 61);
    Click(d, kFirstHeat);
    EXPECT_EQ(GetDlgItemText(d, kHeatId), "H21_Q1");
    EXPECT_EQ(GetDlgItemText(d, kHeatName), "H21 1. alkuer\xe4");
    EXPECT_EQ(GetDlgItemText(d, kPlacings), "1, 4, 5, 8, 9, 12");
    Click(d, kMovePlacings);
    EXPECT_EQ(ListBoxGetCount(Item(d, kRightList)), 6);
    EXPECT_EQ(ListBoxGetCount(Item(d, kLeftList)), 6);
    Click(d, kNextHeat);
    EXPECT_EQ(GetDlgItemText(d, kHeatId), "H21_Q2");
    EXPECT_EQ(GetDlgItemText(d, kPlacings), "2-3, 6-7, 10-11");
    // The minus separates: only 2, 3, 6, 7, 10 and 11 are named.
    Click(d, kMovePlacings);
    EXPECT_EQ(ListBoxGetCount(Item(d, kRightList)), 6);
    EXPECT_EQ(ListBoxGetCount(Item(d, kLeftList)), 0);
    Click(d, kDone);
  });
  OpenSprintSchemeDialog(owner);
  const int heat1 = FindClassByCode("H21_Q1");
  const int heat2 = FindClassByCode("H21_Q2");
  ASSERT_GT(heat1, 0);
  ASSERT_GT(heat2, 0);
  EXPECT_EQ(Heat(heat1), (std::vector<int>{61, 62, 63, 64, 65, 66})) << "new bibs in placing order";
  std::vector<int> lanes, originals;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    if (CompetitorAt(i).classIndex != heat1) continue;
    lanes.push_back(StartTrack(CompetitorAt(i)) + 1);
    originals.push_back(Original(i));
  }
  EXPECT_EQ(lanes, (std::vector<int>{1, 2, 3, 4, 1, 2})) << "four lanes in turn";
  EXPECT_EQ(originals, (std::vector<int>{1, 4, 5, 8, 9, 12}));
  EXPECT_TRUE(ClassAt(heat1).flags[1] & kClassSprint);
  EXPECT_EQ(ClassAt(heat1).flags[2] & kClassSprintPhaseMask, 2);

  // Heat results: the heat winners are the qualifiers 12 and 11 (the heats run in reverse
  // order of their lists); a final A takes the best three of each heat.
  std::string name;
  const int finalA = CreateHeatClass("H21_FA", &name, 1, kStageFinals, kDefaultStageLetters, true, 1, false);
  for (int heat : {heat1, heat2}) {
    std::vector<int> copies;
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      if (CompetitorAt(i).classIndex == heat) copies.push_back(i);
    std::reverse(copies.begin(), copies.end());
    int place = 1;
    for (int copy : copies) {
      Result(copy, 20000 + 100 * place);
      if (place <= 3) Result(CopyCompetitorToClass(copy, finalA, 0, true, true), 19000 + 10 * Original(copy));
      ++place;
    }
  }
  RecountClass(heat1);
  RecountClass(heat2);
  RecountClass(finalA);
  std::vector<SprintOverallRow> rows;
  StageCounts counts{};
  EXPECT_EQ(RankSprintOverall(1, kDefaultStageLetters, 12, &rows, &counts), 12);
  EXPECT_EQ(counts, (StageCounts{12, 12, 0, 0, 6}));
  std::vector<int> overall;
  for (const SprintOverallRow& r : rows) overall.push_back(Original(r[10]));
  // Final A by its times (the lower qualifier first), then the heat fourths, fifths and
  // sixths, each pair by qualification time.
  EXPECT_EQ(overall, (std::vector<int>{7, 8, 9, 10, 11, 12, 5, 6, 3, 4, 1, 2}));
}

TEST_F(SprintSchemeTest, TiesAreReportedAndADoubleClickMovesOne) {
  CompetitorAt(FindCompetitorByClassBib(1, 3)).totalTime = CompetitorAt(FindCompetitorByClassBib(1, 2)).totalTime;
  ScriptMessageBox("Sijoitus 2 useaan kertaan", "Virhe", IDOK);
  ScriptDialog("SPRINTTI", [&](Hwnd d) {
    EXPECT_EQ(ListBoxGetCount(Item(d, kLeftList)), 12) << "both are listed";
    ScriptMessageBox("Perusta ensin jatkoer\xe4", "Varmista", IDOK);
    ListBoxSetCurSel(Item(d, kLeftList), 0);
    SendMessage(d, WM_COMMAND, MakeWParam(kLeftList, LBN_DBLCLK), 0);
    Click(d, kKeepBibs);
    Click(d, kFirstHeat);
    ListBoxSetCurSel(Item(d, kLeftList), 0);
    SendMessage(d, WM_COMMAND, MakeWParam(kLeftList, LBN_DBLCLK), 0);
    EXPECT_EQ(ListBoxGetCount(Item(d, kRightList)), 1);
    Click(d, kDone);
  });
  OpenSprintSchemeDialog(owner);
  EXPECT_EQ(Heat(FindClassByCode("H21_Q1")), std::vector<int>{1}) << "kept bib";
}

// A qualifier who is in the heat already is not copied again, and the bib meant for
// that copy goes to the next one.
TEST_F(SprintSchemeTest, ARefusedCopyLeavesTheNextBibForTheNextQualifier) {
  std::string name;
  const int heat = CreateHeatClass("H21_Q1", &name, 1, kStageHeats, kDefaultStageLetters, true, 1, false);
  ASSERT_GE(CopyCompetitorToClass(FindCompetitorByClassBib(1, 1), heat, 0, true, true), 0);
  Sarjatarkistus();
  ScriptDialog("SPRINTTI", [&](Hwnd d) {
    Click(d, kFirstHeat);
    EXPECT_EQ(GetDlgItemText(d, kHeatId), "H21_Q1");
    EXPECT_EQ(GetDlgItemInt(d, kNextBib), 61);
    ListBoxSetCurSel(Item(d, kLeftList), 0);
    SendMessage(d, WM_COMMAND, MakeWParam(kLeftList, LBN_DBLCLK), 0);
    EXPECT_EQ(GetDlgItemInt(d, kNextBib), 61) << "the refused copy used no bib";
    ListBoxSetCurSel(Item(d, kLeftList), 1);
    SendMessage(d, WM_COMMAND, MakeWParam(kLeftList, LBN_DBLCLK), 0);
    EXPECT_EQ(GetDlgItemInt(d, kNextBib), 62);
    Click(d, kDone);
  });
  OpenSprintSchemeDialog(owner);
  EXPECT_EQ(Heat(heat), (std::vector<int>{1, 61}));
}

// A slip in a count, the lanes or the next bib is told with the field's range before a
// heat is made or a qualifier moved: no heat appears in the class pickers, no bib wraps.
TEST_F(SprintSchemeTest, ASlipInAFieldIsToldAndMakesAndMovesNothing) {
  const NumberSlip slips[] = {
      {kGoingOn, "-1", kFirstHeat, "Jatkajien m\xe4\xe4r\xe4: \"-1\" ei kelpaa, anna luku 1 - 42"},
      {kLanes, "999,999", kFirstHeat, "L\xe4ht\xf6rataa k\xe4yt\xf6ss\xe4: \"999,999\" ei kelpaa, anna luku 1 - 16"},
      {kNextBib, "-5", kFirstHeat, "Seuraava l\xe4ht\xf6numero: \"-5\" ei kelpaa, anna luku 1 - 9999"},
      {kNextBib, "70000", kNextHeat, "Seuraava l\xe4ht\xf6numero: \"70000\" ei kelpaa, anna luku 1 - 9999"},
      {kGoingOn, "abc", kShow, "Jatkajien m\xe4\xe4r\xe4: \"abc\" ei kelpaa, anna luku 1 - 42"},
      {kGoingOn, "43", kMovePlacings, "Jatkajien m\xe4\xe4r\xe4: \"43\" ei kelpaa, anna luku 1 - 42"},
      {kNextBib, "70000", kMovePlacings, "Seuraava l\xe4ht\xf6numero: \"70000\" ei kelpaa, anna luku 1 - 9999"},
      {kNextBib, "", kMoveSelected, "Seuraava l\xe4ht\xf6numero: \"\" ei kelpaa, anna luku 1 - 9999"},
      {kLanes, "0", kMoveSelected, "L\xe4ht\xf6rataa k\xe4yt\xf6ss\xe4: \"0\" ei kelpaa, anna luku 1 - 16"},
  };
  ScriptDialog("SPRINTTI", [&](Hwnd d) {
    for (const NumberSlip& slip : slips) {
      // The moves need a heat: the first one is made after the slips that would make it.
      if (slip.button == kMovePlacings && FindClassByCode("H21_Q1") < 1) Click(d, kFirstHeat);
      const int classes = Event().ClassCount();
      ListBoxSetCurSel(Item(d, kLeftList), 0);
      TrySlip(d, slip, [&] {
        EXPECT_EQ(Event().ClassCount(), classes) << "no heat made";
        EXPECT_EQ(ListBoxGetCount(Item(d, kLeftList)), 12) << "nobody moved";
        EXPECT_EQ(ListBoxGetCount(Item(d, kRightList)), 0);
      });
    }
    Click(d, kDone);
  });
  OpenSprintSchemeDialog(owner);
  EXPECT_LT(FindClassByCode("H21_Q2"), 1);
  EXPECT_EQ(Heat(FindClassByCode("H21_Q1")), std::vector<int>{});
}

// A relay team moved into a relay heat (leg number last: bib * 10 + leg) under a next bib
// whose legs would not fit the bib field is refused and the operator told why; the row
// stays and the next bib with it. Under the largest bib that fits the move goes through.
TEST_F(SprintSchemeTest, ARelayTeamWhoseLegBibsWouldNotFitIsToldAndStays) {
  const int relay = CreateRelayClass(0, "V");
  ASSERT_GT(relay, 0);
  ClassAt(relay).legs = 2;
  const int team = AddRelayTeam(relay, 1, "Seura", "Joukkue", 0);
  ASSERT_GE(team, 0);
  std::string name;
  const int heat = CreateHeatClass("VQ1_V", &name, relay, kStageHeats, kDefaultStageLetters, true, 1, false);
  ASSERT_GT(heat, 0);
  ASSERT_EQ(ClassAt(heat).legs, 2);
  ClassAt(heat).flags[0] |= kClassLegPrintedLast;
  const int records = Event().CompetitorCount();
  const std::string told = platform::Utf8ToCp1252(LegBibsDoNotFitText(heat, 3277));
  ScriptDialog("SPRINTTI", [&](Hwnd d) {
    SetDlgItemText(d, kHeatId, "VQ1_V");
    const Hwnd left = Item(d, kLeftList);
    ListBoxResetContent(left);
    ListBoxSetItemData(left, ListBoxAddString(left, "Joukkue"), team);
    SetDlgItemInt(d, kNextBib, 3277);
    ScriptMessageBox(told, "Virhe", IDOK);
    ListBoxSetCurSel(left, 0);
    SendMessage(d, WM_COMMAND, MakeWParam(kLeftList, LBN_DBLCLK), 0);
    EXPECT_EQ(ListBoxGetCount(left), 1) << "refused: the row stays";
    EXPECT_EQ(Event().CompetitorCount(), records) << "nothing made";
    EXPECT_EQ(GetDlgItemInt(d, kNextBib), 3277);

    SetDlgItemInt(d, kNextBib, 3276);
    ListBoxSetCurSel(left, 0);
    SendMessage(d, WM_COMMAND, MakeWParam(kLeftList, LBN_DBLCLK), 0);
    EXPECT_EQ(ListBoxGetCount(left), 0);
    Click(d, kDone);
  });
  OpenSprintSchemeDialog(owner);
  EXPECT_TRUE(UnusedScripts().empty());
  EXPECT_EQ(Heat(heat), (std::vector<int>{3276, 32761, 32762}));
}

// A relay heat proposes its next bib from its teams, not from their legs' bibs. The
// competition's next bib (after legs 32761, 32762 of the qualification's team 3276, leg
// number last) fits no team. After the heat's team 3276 no higher team's legs fit: the
// heat's lowest free bib is proposed. Two teams then move by placings one after the
// other, each under a bib whose legs fit and follow it, and the next is proposed after
// them; unticking "Entiset numerot säilyvät" proposes the same.
TEST_F(SprintSchemeTest, ARelayHeatProposesItsNextBibFromItsTeams) {
  const int relay = CreateRelayClass(0, "V");
  ASSERT_GT(relay, 0);
  ClassAt(relay).legs = 2;
  ClassAt(relay).flags[0] |= kClassLegPrintedLast;
  std::vector<int> qualifiers;
  for (int bib : {1, 2, 3276}) {
    qualifiers.push_back(AddRelayTeam(relay, bib, "Seura", "Joukkue " + std::to_string(bib), 0));
    ASSERT_GE(qualifiers.back(), 0);
    CompetitorAt(qualifiers.back()).rank = static_cast<int16_t>(qualifiers.size());
  }
  ASSERT_EQ(HighestBibInEvent(), 32762);
  const struct {
    const char* id;
    bool legNumberLast;     // else legs 101, 201 ..
    std::vector<int> held;  // the heat's teams before
    int proposed;
    int first, second;      // the bibs of the two teams moved
    int next;
  } cases[] = {
      {"VQ1_V", true, {3276}, 1, 1, 2, 3},
      {"VQ2_V", true, {1, 2}, 3, 3, 4, 5},
      {"VQ3_V", false, {5}, 6, 6, 7, 8},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.id);
    std::string name;
    const int heat = CreateHeatClass(k.id, &name, relay, kStageHeats, kDefaultStageLetters, true, 1, false);
    ASSERT_GT(heat, 0);
    ASSERT_EQ(ClassAt(heat).legs, 2);
    if (!k.legNumberLast) ClassAt(heat).flags[0] &= static_cast<uint8_t>(~kClassLegPrintedLast);
    for (int bib : k.held) ASSERT_GE(AddRelayTeam(heat, bib, "Seura", "Paikalla " + std::to_string(bib), 0), 0);
    ScriptDialog("SPRINTTI", [&](Hwnd d) {
      EXPECT_EQ(GetDlgItemInt(d, kNextBib), 32763) << "the competition's highest bib + 1";
      SetDlgItemText(d, kHeatId, k.id);
      Click(d, kFind);
      EXPECT_EQ(GetDlgItemInt(d, kNextBib), k.proposed);
      Click(d, kKeepBibs);
      Click(d, kKeepBibs);
      EXPECT_EQ(GetDlgItemInt(d, kNextBib), k.proposed) << "proposed again";
      const Hwnd left = Item(d, kLeftList);
      ListBoxResetContent(left);
      for (int team : qualifiers)
        ListBoxSetItemData(left, ListBoxAddString(left, std::to_string(CompetitorAt(team).rank)), team);
      SetDlgItemText(d, kPlacings, "1, 2");
      Click(d, kMovePlacings);
      EXPECT_EQ(ListBoxGetCount(left), 1) << "both moved";
      EXPECT_EQ(GetDlgItemInt(d, kNextBib), k.next);
      Click(d, kDone);
    });
    OpenSprintSchemeDialog(owner);
    EXPECT_TRUE(UnusedScripts().empty());
    for (int bib : {k.first, k.second}) {
      const int team = FindCompetitorByClassBib(heat, bib);
      ASSERT_GE(team, 0) << bib;
      EXPECT_EQ(CompetitorAt(team).leg, 0);
      std::vector<int16_t> members(4, -1);
      ASSERT_GE(CheckRelayTeam(team, members, 2), 1) << bib;
      for (int leg = 1; leg <= 2; ++leg)
        EXPECT_EQ(CompetitorAt(members[static_cast<size_t>(leg)]).bib, LegBib(heat, bib, leg, 2)) << bib << " leg " << leg;
    }
  }
}

// With "Entiset numerot säilyvät" the qualifiers keep their bibs, which qualifiers of two
// classes can share: two of one heat under one bib could not be told apart. A qualifier
// whose bib (a team: its own or one of its legs') another of the heat wears, one there
// before or one moved in the same run, is told and stays in the list; nothing of it is
// made; the others move. Each row: the qualifiers, one class each, moved by placings.
TEST_F(SprintSchemeTest, AKeptBibAnotherOfTheHeatWearsIsToldAndTheQualifierStays) {
  struct Qualifier {
    int bib;
    bool legNumberLast;  // a team's legs bib * 10 + leg, else 100 * leg + bib
    bool moves;
  };
  const struct {
    const char* id;
    bool relay;
    bool legClasses;            // the heat's legs run in leg classes of their own
    std::vector<int> held;      // the heat's own before (teams: legs 100 * leg + bib)
    std::vector<Qualifier> qualifiers;
    std::vector<std::string> told;
    std::vector<int> bibs;      // then worn in the heat (teams' records included)
  } cases[] = {
      {"AQ1_Q1", false, false, {},
       {{7, false, true}, {7, false, false}},
       {"Numero 7 on jo sarjassa AQ1_Q1: Ensin 1.\nKilpailijaa Toinen 2 ei siirretty."},
       {7}},
      {"BQ1_Q1", false, false, {7},
       {{7, false, false}, {8, false, true}},
       {"Numero 7 on jo sarjassa BQ1_Q1: Paikalla 7.\nKilpailijaa Ensin 1 ei siirretty."},
       {7, 8}},
      {"TQ1_V", true, false, {},
       {{7, false, true}, {7, false, false}},
       {"Numero 7 on jo sarjassa TQ1_V: Ensin 1.\nJoukkuetta Toinen 2 ei siirretty."},
       {7, 107, 207}},
      // Team 1's leg 12 is the heat's team 12; team 112 wears the bib of that team's
      // first leg, which runs in a leg class.
      {"LQ1_V", true, true, {12},
       {{1, true, false}, {112, false, false}, {5, false, true}},
       {"Numero 12 on jo sarjassa LQ1_V: Paikalla 12.\nJoukkuetta Ensin 1 ei siirretty.",
        "Numero 112 on jo sarjassa LQ1_V: Paikalla 12.\nJoukkuetta Toinen 2 ei siirretty."},
       {5, 12, 105, 112, 205, 212}},
  };
  const char* const names[] = {"Ensin", "Toinen", "Kolmas"};
  SprintSchemeState().keepBibs = true;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.id);
    std::vector<int> sources;
    for (size_t q = 0; q < k.qualifiers.size(); ++q) {
      const std::string code = std::string(k.id).substr(0, 1) + std::to_string(q + 1);
      const int cls = k.relay ? CreateRelayClass(0, code) : CreateClass(0, code, 0);
      ASSERT_GT(cls, 0) << code;
      ClassAt(cls).flags[1] |= kClassSprint;
      const std::string name = std::string(names[q]) + " " + std::to_string(q + 1);
      if (k.relay) {
        ClassAt(cls).legs = 2;
        if (k.qualifiers[q].legNumberLast) ClassAt(cls).flags[0] |= kClassLegPrintedLast;
        ASSERT_GE(AddRelayTeam(cls, k.qualifiers[q].bib, "Seura", name, 0), 0);
      } else {
        ASSERT_GE(AddCompetitor(cls, k.qualifiers[q].bib, name, false), 0);
      }
      sources.push_back(cls);
    }
    std::string name;
    const int heat = CreateHeatClass(k.id, &name, sources[0], kStageHeats, kDefaultStageLetters, true, 1, k.legClasses);
    ASSERT_GT(heat, 0);
    ClassAt(heat).flags[0] &= static_cast<uint8_t>(~kClassLegPrintedLast);
    for (int bib : k.held) {
      const std::string holder = "Paikalla " + std::to_string(bib);
      if (k.relay) {
        const int team = AddRelayTeam(heat, bib, "Seura", holder, 0);
        ASSERT_GE(team, 0);
        std::vector<int16_t> members(4, -1);
        ASSERT_GE(CheckRelayTeam(team, members, 2), 1);
        EXPECT_EQ(CompetitorAt(members[1]).classIndex != heat, k.legClasses);
      } else {
        ASSERT_GE(AddCompetitor(heat, bib, holder, false), 0);
      }
    }
    Sarjatarkistus();
    std::vector<int> qualifiers;
    for (size_t q = 0; q < sources.size(); ++q) {
      const int i = FindCompetitorByClassBib(sources[q], k.qualifiers[q].bib);
      ASSERT_GE(i, 0);
      CompetitorAt(i).rank = static_cast<int16_t>(q + 1);
      qualifiers.push_back(i);
    }
    const int records = Event().CompetitorCount();
    int movedCount = 0;
    for (const Qualifier& q : k.qualifiers) movedCount += q.moves;
    ScriptDialog("SPRINTTI", [&](Hwnd d) {
      EXPECT_TRUE(IsDlgButtonChecked(d, kKeepBibs));
      SetDlgItemText(d, kHeatId, k.id);
      Click(d, kFind);
      const Hwnd left = Item(d, kLeftList);
      ListBoxResetContent(left);
      for (size_t q = 0; q < qualifiers.size(); ++q)
        ListBoxSetItemData(left, ListBoxAddString(left, std::to_string(q + 1)), qualifiers[q]);
      for (const std::string& text : k.told) ScriptMessageBox(text, "Virhe", IDOK);
      SetDlgItemText(d, kPlacings, "1, 2, 3");
      Click(d, kMovePlacings);

      std::vector<int> stayed;
      for (int row = 0; row < ListBoxGetCount(left); ++row) stayed.push_back(static_cast<int>(ListBoxGetItemData(left, row)));
      std::vector<int> expected;
      for (size_t q = 0; q < qualifiers.size(); ++q)
        if (!k.qualifiers[q].moves) expected.push_back(qualifiers[q]);
      EXPECT_EQ(stayed, expected) << "the refused stay in the list";
      Click(d, kDone);
    });
    OpenSprintSchemeDialog(owner);
    EXPECT_TRUE(UnusedScripts().empty());
    EXPECT_EQ(Event().CompetitorCount(), records + movedCount * (k.relay ? 3 : 1)) << "nothing made of the refused";
    std::vector<int> worn;
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      const int team = k.relay ? OwnTeamRecord(i) : i;
      if (CompetitorAt(i).classIndex == heat || (team >= 0 && CompetitorAt(team).classIndex == heat))
        worn.push_back(CompetitorAt(i).bib);
    }
    std::sort(worn.begin(), worn.end());
    EXPECT_EQ(worn, k.bibs);
  }
}

}  // namespace
}  // namespace tikora
