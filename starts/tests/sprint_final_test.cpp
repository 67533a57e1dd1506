// Semi-finals into the final: the semi-finals found from the id prefix, the final made,
// the best two of each semi-final by placing and the two fastest of the rest by time,
// with bibs from the counter; too many by time refused.
#include "starts/sprint_final_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/relay_teams.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "platform/ini.h"
#include "platform/window/headless.h"
#include "registration/relay_leg_classes.h"
#include "registration/relay_team_records.h"
#include "registration/tests/sheet_fixture.h"
#include "starts/heat_classes.h"
#include "starts/tests/number_slips.h"

namespace tikora {
namespace {

using namespace platform;
using namespace sprint_final_ids;

constexpr int32_t kNoon = 4320000;

class SprintFinalTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    SprintFinalState().Reset();
    std::string name;
    // Three semi-finals of six; semi-final k's runner j has the result 20000 + 100 j + 10 k.
    for (int k = 1; k <= 3; ++k) {
      const int semi = CreateHeatClass("H21_S" + std::to_string(k), &name, 1, kStageSemis, kDefaultStageLetters, true, k, false);
      for (int j = 1; j <= 6; ++j) {
        const int i = AddCompetitor(semi, 10 * k + j, "Semi " + std::to_string(k) + "-" + std::to_string(j), false);
        Competitor& c = CompetitorAt(i);
        c.startTime = kNoon;
        c.totalTime = 20000 + 100 * j + 10 * k;
        c.finishTime = kNoon + c.totalTime;
        c.rank = static_cast<int16_t>(j);
      }
    }
    Sarjatarkistus();
  }
  std::vector<std::string> Final() {
    std::vector<std::string> names;
    const int final = FindClassByCode("H21_F1");
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      if (CompetitorAt(i).classIndex == final) names.push_back(TrimmedField(CompetitorAt(i).name.data(), 32));
    std::sort(names.begin(), names.end());
    return names;
  }
};

// By time the two fastest thirds would both take placing 3 + the counter - 1: the faster
// goes, the other is told and stays out (two of one final under one bib).
TEST_F(SprintFinalTest, TheBestByPlacingAndTheFastestOfTheRestGoToTheFinal) {
  ScriptDialog("SPRINT_FINAL", [&](Hwnd d) {
    EXPECT_EQ(GetDlgItemInt(d, kBest), 2);
    EXPECT_EQ(GetDlgItemInt(d, kByTime), 2);
    Type(d, kPrefix, "H21");
    EXPECT_EQ(ListBoxGetCount(Item(d, kSemiList1 + 2)), 6) << "the third semi-final found";
    EXPECT_EQ(GetDlgItemText(d, kFinalId), "H21");
    Click(d, kMoveByPlace);
    EXPECT_EQ(GetDlgItemText(d, kStatus), "Valitse finaaliin sarjatunnus");
    Click(d, kMakeFinal);
    EXPECT_EQ(GetDlgItemText(d, kFinalId), "H21_F1");
    Click(d, kKeepBibs);  // off: bibs from the counter
    Type(d, kNextBib, "101");
    Click(d, kMoveByPlace);
    EXPECT_EQ(ListBoxGetCount(Item(d, kFinalList)), 6);
    Click(d, kShowByTime);
    EXPECT_EQ(ListBoxGetSelCount(Item(d, kSemiList1)), 1) << "semi 1's third is the fastest third";
    EXPECT_EQ(ListBoxGetSelCount(Item(d, kSemiList1 + 1)), 1);
    EXPECT_EQ(ListBoxGetSelCount(Item(d, kSemiList1 + 2)), 0);
    ScriptMessageBox("Numero 109 on jo sarjassa H21_F1: Semi 1-3.\nKilpailijaa Semi 2-3 ei siirretty.", "Virhe", IDOK);
    Click(d, kMoveByTime);
    EXPECT_EQ(ListBoxGetCount(Item(d, kFinalList)), 7);
    Type(d, kByTime, "7");
    ScriptMessageBox("Liian monta jatkajaa, max 30.", "Virhe", IDOK);
    Click(d, kMoveByTime);
    Click(d, kDone);
  });
  OpenSprintFinalDialog(owner);
  EXPECT_TRUE(UnusedScripts().empty());
  EXPECT_EQ(Final(), (std::vector<std::string>{"Semi 1-1", "Semi 1-2", "Semi 1-3", "Semi 2-1", "Semi 2-2", "Semi 3-1",
                                               "Semi 3-2"}));
  std::vector<int> bibs;
  const int final = FindClassByCode("H21_F1");
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (CompetitorAt(i).classIndex == final) bibs.push_back(CompetitorAt(i).bib);
  std::sort(bibs.begin(), bibs.end());
  // By placing 101-106 from the counter; by time the placing + the counter (107) - 1.
  EXPECT_EQ(bibs, (std::vector<int>{101, 102, 103, 104, 105, 106, 109}));
  EXPECT_EQ(ProfileGetString("Sprint", "Ajalla", "", WorkFilePath("Tikora.ini")), "7");
}

// A count or bib typed out of its range is told with the field's range, and nothing is
// selected, moved, printed or remembered: "-1" more by time once ended the program.
TEST_F(SprintFinalTest, ANumberOutOfRangeIsToldAndChangesNothing) {
  ProfileWriteString("Sprint", "Ajalla", "2", WorkFilePath("Tikora.ini"));
  const NumberSlip slips[] = {
      {kByTime, "-1", kShowByTime, "Lis\xe4ksi aikojen perusteella: \"-1\" ei kelpaa, anna luku 0 - 6"},
      {kByTime, "-1", kMoveByTime, "Lis\xe4ksi aikojen perusteella: \"-1\" ei kelpaa, anna luku 0 - 6"},
      {kByTime, "x", kShowByTime, "Lis\xe4ksi aikojen perusteella: \"x\" ei kelpaa, anna luku 0 - 6"},
      {kBest, "-1", kMoveByPlace, "Parhaat v\xe4lierist\xe4: \"-1\" ei kelpaa, anna luku 0 - 42"},
      {kBest, "43", kShowByTime, "Parhaat v\xe4lierist\xe4: \"43\" ei kelpaa, anna luku 0 - 42"},
      {kNextBib, "-5", kMoveByPlace, "Seuraava l\xe4ht\xf6numero: \"-5\" ei kelpaa, anna luku 1 - 9999"},
      {kNextBib, "0", kMoveByTime, "Seuraava l\xe4ht\xf6numero: \"0\" ei kelpaa, anna luku 1 - 9999"},
      {kCopies, "-2", kFinalStartList, "Kopiot: \"-2\" ei kelpaa, anna luku 1 - 99"},
  };
  ScriptDialog("SPRINT_FINAL", [&](Hwnd d) {
    Type(d, kPrefix, "H21");
    Click(d, kMakeFinal);
    Click(d, kKeepBibs);  // off: bibs from the counter
    for (const NumberSlip& slip : slips) {
      TrySlip(d, slip, [&] {
        EXPECT_EQ(ListBoxGetCount(Item(d, kFinalList)), 0);
        for (int semi = 0; semi < 3; ++semi) EXPECT_EQ(ListBoxGetSelCount(Item(d, kSemiList1 + semi)), 0);
      });
    }
    Type(d, kByTime, "-1");
    Click(d, kDone);
  });
  OpenSprintFinalDialog(owner);
  EXPECT_TRUE(Final().empty());
  EXPECT_EQ(ProfileGetString("Sprint", "Ajalla", "", WorkFilePath("Tikora.ini")), "2") << "-1 is not remembered";
}

// The caption's keys work in every list: Up and Down move the selection, Del selects the
// caret row and deletes its competitor on the second press, and the lists are refilled.
TEST_F(SprintFinalTest, TheListsTakeUpDownAndDel) {
  auto key = [](Hwnd d, int listId, uint32_t k, int caret) {
    return SendMessage(d, WM_VKEYTOITEM, MakeWParam(k, static_cast<uint32_t>(caret)), GetDlgItem(d, listId));
  };
  ScriptDialog("SPRINT_FINAL", [&](Hwnd d) {
    Type(d, kPrefix, "H21");
    const Hwnd semi = Item(d, kSemiList1);
    ASSERT_EQ(ListBoxGetCount(semi), 6);
    EXPECT_EQ(key(d, kSemiList1, VK_DOWN, 0), -2);
    EXPECT_TRUE(ListBoxGetSel(semi, 1));
    EXPECT_EQ(key(d, kSemiList1, VK_UP, 1), -2);
    EXPECT_TRUE(ListBoxGetSel(semi, 0));
    const int victim = static_cast<int>(ListBoxGetItemData(semi, 2));
    EXPECT_EQ(key(d, kSemiList1, VK_DELETE, 2), -2);
    EXPECT_TRUE(ListBoxGetSel(semi, 2)) << "the first Del only selects";
    char question[160];
    std::snprintf(question, sizeof question, "Nro %d (karsina=%d)  %s", CompetitorAt(victim).bib, victim,
                  TrimmedField(CompetitorAt(victim).name.data(), 32).c_str());
    ScriptMessageBox(question, "Kilpailija poistetaan", IDYES);
    EXPECT_EQ(key(d, kSemiList1, VK_DELETE, 2), -2);
    EXPECT_EQ(ListBoxGetCount(semi), 5) << "the list shows the class as it now is";
    EXPECT_EQ(ListBoxGetCount(Item(d, kSemiList1 + 1)), 6);
    Click(d, kDone);
  });
  OpenSprintFinalDialog(owner);
  EXPECT_EQ(ClassAt(FindClassByCode("H21_S1")).athletes, 5);
}

// "Ei nÃ¤ytetÃ¤ osuuksien sarjatunnuksia" leaves the relay legs' classes out of the combos
// while it is ticked (the individual semi-finals stay), and gives them back when it is
// not.
TEST_F(SprintFinalTest, HidingLegClassesFiltersTheCombos) {
  const int relay = CreateRelayClass(0, "V1");
  ASSERT_GT(relay, 0);
  ClassAt(relay).legs = 2;
  ASSERT_GT(AddRelayLegClasses(relay), 0);
  for (int cls = relay; cls <= Event().ClassCount(); ++cls) ClassAt(cls).flags[1] |= kClassSprint;
  const int leg = relay + 1;
  const std::string legCode = TrimmedField(ClassAt(leg).code.data(), 6);
  auto listed = [&](Hwnd d, int cls) {
    const Hwnd combo = Item(d, kFinalCombo);
    for (int k = 0; k < ComboGetCount(combo); ++k)
      if (static_cast<int>(ComboGetItemData(combo, k)) == cls) return true;
    return false;
  };
  ScriptDialog("SPRINT_FINAL", [&](Hwnd d) {
    EXPECT_TRUE(IsDlgButtonChecked(d, kHideLegs)) << "on at first with relays";
    EXPECT_TRUE(listed(d, relay));
    EXPECT_TRUE(listed(d, FindClassByCode("H21_S1")));
    EXPECT_FALSE(listed(d, leg)) << legCode;
    EXPECT_FALSE(listed(d, leg + 1));
    Click(d, kHideLegs);
    EXPECT_TRUE(listed(d, leg)) << legCode;
    EXPECT_TRUE(listed(d, leg + 1));
    Click(d, kDone);
  });
  OpenSprintFinalDialog(owner);
}

// Relay semi-finals into a relay final (legs 100 + bib, 200 + bib): the best two of each
// by placing take the counter's bibs, their legs following them; by time, the third of
// each semi-final would take placing + counter - 1, one bib for two teams: the faster
// goes, the other is told and stays out (two teams of one bib could not be told apart).
TEST_F(SprintFinalTest, RelayTeamsTakeTheirBibsWithTheirLegsAndNeverOneBibForTwo) {
  const int relay = CreateRelayClass(0, "V");
  ASSERT_GT(relay, 0);
  ClassAt(relay).legs = 2;
  ClassAt(relay).flags[1] |= kClassSprint;
  std::string id = "VX";
  std::string name;
  for (int k = 1; k <= 2; ++k) {
    MakeHeatStageSuffix(&id, kStageSemis, kDefaultStageLetters, 0, kDashSeparator);
    const int semi = CreateHeatClass(id, &name, relay, kStageSemis, kDefaultStageLetters, true, k, false);
    ASSERT_GT(semi, 0) << id;
    ASSERT_EQ(ClassAt(semi).legs, 2);
    for (int j = 1; j <= 3; ++j) {
      const int team = AddRelayTeam(semi, 10 * k + j, "Seura", "Joukkue " + std::to_string(10 * k + j), 0);
      ASSERT_GE(team, 0);
      Competitor& c = CompetitorAt(team);
      c.rank = static_cast<int16_t>(j);
      c.totalTime = 30000 + 100 * j + 10 * k;
    }
  }
  MakeHeatStageSuffix(&id, kStageFinals, kDefaultStageLetters, 0, kDashSeparator);
  const int final = CreateHeatClass(id, &name, relay, kStageFinals, kDefaultStageLetters, true, 0, false);
  ASSERT_GT(final, 0) << id;
  const std::string finalCode = TrimmedField(ClassAt(final).code.data(), 6);
  ScriptDialog("SPRINT_FINAL", [&](Hwnd d) {
    Type(d, kPrefix, "VX");
    ASSERT_EQ(GetComboSelection(Item(d, kFinalCombo)), final);
    Click(d, kKeepBibs);  // off: bibs from the counter
    Type(d, kNextBib, "101");
    Click(d, kMoveByPlace);
    EXPECT_EQ(GetDlgItemInt(d, kNextBib), 105);
    ScriptMessageBox("Numero 107 on jo sarjassa " + finalCode + ": Joukkue 13.\nJoukkuetta Joukkue 23 ei siirretty.",
                     "Virhe", IDOK);
    Click(d, kMoveByTime);
    Click(d, kDone);
  });
  OpenSprintFinalDialog(owner);
  EXPECT_TRUE(UnusedScripts().empty());
  const struct {
    int bib;
    const char* name;
  } expected[] = {{101, "Joukkue 11"}, {102, "Joukkue 12"}, {103, "Joukkue 21"}, {104, "Joukkue 22"}, {107, "Joukkue 13"}};
  int teams = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) teams += CompetitorAt(i).classIndex == final && CompetitorAt(i).leg == 0;
  EXPECT_EQ(teams, 5);
  for (const auto& e : expected) {
    const int team = FindCompetitorByClassBib(final, e.bib);
    ASSERT_GE(team, 0) << e.bib;
    EXPECT_EQ(TrimmedField(CompetitorAt(team).name.data(), 32), e.name);
    std::vector<int16_t> members(4, -1);
    ASSERT_GE(CheckRelayTeam(team, members, 2), 1) << e.bib;
    for (int leg = 1; leg <= 2; ++leg)
      EXPECT_EQ(CompetitorAt(members[static_cast<size_t>(leg)]).bib, leg * 100 + e.bib) << e.bib << " leg " << leg;
  }
}

// With "Entiset numerot säilyvät" (on at first) the finalists keep their bibs, which two
// semi-finals' finalists can share. By placing, the second of one bib is told and stays
// out, the others go: a competitor (semi-final 2's winner wearing semi-final 1's 11),
// and a relay team (both semi-finals' winners team 11, legs 111, 211), which would
// otherwise have taken another bib than its own unasked.
TEST_F(SprintFinalTest, AKeptBibAnotherFinalistWearsIsToldAndStaysOut) {
  // Moves the winners by placing into the final of the prefix: `told` is told; `bibs`
  // are then worn in the final; nothing is made of the refused.
  auto winners = [&](const char* prefix, const std::string& told, const std::vector<int>& bibs) {
    SCOPED_TRACE(prefix);
    int final = 0;
    int records = 0;
    ScriptDialog("SPRINT_FINAL", [&](Hwnd d) {
      EXPECT_TRUE(IsDlgButtonChecked(d, kKeepBibs));
      if (IsDlgButtonChecked(d, kHideLegs)) Click(d, kHideLegs);
      Type(d, kPrefix, prefix);
      if (GetComboSelection(Item(d, kFinalCombo)) < 1) Click(d, kMakeFinal);
      final = GetComboSelection(Item(d, kFinalCombo));
      records = Event().CompetitorCount();
      Type(d, kBest, "1");
      ScriptMessageBox(told, "Virhe", IDOK);
      Click(d, kMoveByPlace);
      Click(d, kDone);
    });
    OpenSprintFinalDialog(owner);
    EXPECT_TRUE(UnusedScripts().empty());
    ASSERT_GT(final, 0);
    std::vector<int> worn;
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      if (CompetitorAt(i).classIndex == final) worn.push_back(CompetitorAt(i).bib);
    std::sort(worn.begin(), worn.end());
    EXPECT_EQ(worn, bibs);
    EXPECT_EQ(Event().CompetitorCount(), records + static_cast<int>(bibs.size())) << "nothing made of the refused";
  };
  CompetitorAt(FindCompetitorByClassBib(FindClassByCode("H21_S2"), 21)).bib = 11;
  winners("H21", "Numero 11 on jo sarjassa H21_F1: Semi 1-1.\nKilpailijaa Semi 2-1 ei siirretty.", {11, 31});

  const int relay = CreateRelayClass(0, "V");
  ASSERT_GT(relay, 0);
  ClassAt(relay).legs = 2;
  ClassAt(relay).flags[1] |= kClassSprint;
  std::string id = "VX";
  std::string name;
  for (int k = 1; k <= 2; ++k) {
    MakeHeatStageSuffix(&id, kStageSemis, kDefaultStageLetters, 0, kDashSeparator);
    const int semi = CreateHeatClass(id, &name, relay, kStageSemis, kDefaultStageLetters, true, k, false);
    ASSERT_GT(semi, 0) << id;
    for (int j = 1; j <= 2; ++j) {
      const int team = AddRelayTeam(semi, j == 1 ? 11 : 10 * k + j, "Seura", "Joukkue " + std::to_string(10 * k + j), 0);
      ASSERT_GE(team, 0);
      CompetitorAt(team).rank = static_cast<int16_t>(j);
    }
  }
  MakeHeatStageSuffix(&id, kStageFinals, kDefaultStageLetters, 0, kDashSeparator);
  const int relayFinal = CreateHeatClass(id, &name, relay, kStageFinals, kDefaultStageLetters, true, 0, false);
  ASSERT_GT(relayFinal, 0) << id;
  const std::string relayCode = TrimmedField(ClassAt(relayFinal).code.data(), 6);
  winners("VX", "Numero 11 on jo sarjassa " + relayCode + ": Joukkue 11.\nJoukkuetta Joukkue 21 ei siirretty.",
          {11, 111, 211});
}

}  // namespace
}  // namespace tikora
