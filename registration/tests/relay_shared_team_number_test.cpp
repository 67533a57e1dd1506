// Two relay teams that carry one team number: two desks, unaware of each other, each
// numbered a new team after the highest number it held, and both teams reached every
// workstation. Opening, editing, renumbering, rebuilding or checking one of them in the
// relay windows takes its own legs only and leaves the other team as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/found_changes.h"
#include "core/relay_teams.h"
#include "core/text_utils.h"
#include "platform/window/headless.h"
#include "registration/menu_commands.h"
#include "registration/relay_leg_classes.h"
#include "registration/relay_team_data_dialog.h"
#include "registration/relay_team_records.h"
#include "registration/relay_teams_dialog.h"
#include "registration/sheet_controls.h"
#include "registration/tests/sheet_fixture.h"

namespace tikora {
namespace {

using namespace platform;

// Where Kaleva, the second team of number 10, stands beside Imatra (VIESTI, bib 5).
enum class Layout {
  kOneClass,    // VIESTI too, under the clash bib -5 with its legs under -105, -205, -305
  kTwoClasses,  // V2 (leg number last), bib 10, legs 101, 102, 103
};

class RelaySharedTeamNumberTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    RelayTeams().Reset();
    RelayTeamData().Reset();
    relay = CreateClass(0, "VIESTI", 0);
    ClassAt(relay).legs = 3;
    ASSERT_EQ(AddRelayLegClasses(relay), 4);
    other = CreateClass(0, "V2", 0);
    ClassAt(other).legs = 3;
    ClassAt(other).flags[0] = kClassLegPrintedLast;
    ASSERT_EQ(AddRelayLegClasses(other), 4);
    ClassSelection().currentClass = relay;
  }

  // A team of number `number`, its legs "<name>-k" with the bibs of the class's rule from
  // `bib` (minus theirs under a clash bib).
  void AddTeam(int cls, const std::string& name, int bib, int number) {
    const int team = AddRelayTeam(cls, std::abs(bib), "Seura", name, number);
    ASSERT_GE(team, 0);
    const int sign = bib < 0 ? -1 : 1;
    for (int leg = 0; leg <= 3; ++leg) {
      Competitor& c = CompetitorAt(team + leg);
      ASSERT_EQ(c.leg, leg);
      c.bib = static_cast<int16_t>(leg == 0 ? bib : sign * LegBib(cls, std::abs(bib), leg, 3));
      if (leg > 0) FillField(c.name.data(), 32, name + "-" + std::to_string(leg));
    }
  }
  void Build(Layout layout) {
    AddTeam(relay, "Imatra", 5, 10);
    if (layout == Layout::kOneClass)
      AddTeam(relay, "Kaleva", -5, 10);
    else
      AddTeam(other, "Kaleva", 10, 10);
    AddTeam(relay, "Kuopio", 9, 9);
    TakeAllAsKnown();
  }

  std::string Name(int record) { return TrimmedField(CompetitorAt(record).name.data(), 32); }
  int Named(const std::string& name) {
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      if (Name(i) == name) return i;
    return -1;
  }
  // Each record of the team by name: bib, team number, leg and class.
  std::string Records(const std::string& team) {
    std::string s;
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      const Competitor& c = CompetitorAt(i);
      if (Name(i).rfind(team, 0) != 0) continue;
      s += Name(i) + ":" + std::to_string(c.bib) + "/" + std::to_string(TeamNumber(c)) + "/" +
           std::to_string(c.leg) + "/" + std::to_string(c.classIndex) + " ";
    }
    return s;
  }
  // The team's list as its check collects it, by names; "-" a missing slo
  std::vector<std::string> TeamList(const std::string& team) {
    std::vector<int16_t> members(8, -1);
    if (CheckRelayTeam(Named(team), members, 3) < 1) return {"not whole"};
    std::vector<std::string> names;
    for (int leg = 0; leg <= 3; ++leg) names.push_back(members[leg] >= 0 ? Name(members[leg]) : "-");
    return names;
  }

  void RunTeamData(const std::function<void(Hwnd)>& step) {
    ScriptDialog("JOUKKUETIEDOT", step);
    ScriptDialog("JOUKKUETIEDOT", [this](Hwnd d) { Click(d, kDataDone); });
    EXPECT_EQ(RegistrationCommand(owner, kCmdRelayTeamData, 0, 0), 0);
  }
  void RunRelayTeams(const std::function<void(Hwnd)>& step) {
    ScriptDialog("VIESTIT", step);
    ScriptDialog("VIESTIT", [this](Hwnd d) { Click(d, kTeamDone); });
    EXPECT_EQ(RegistrationCommand(owner, kCmdRelayTeams, 0, 0), 0);
  }
  void ShowTeamOf(Hwnd d, const std::string& team) {
    Hwnd list = Item(d, kDataClassList);
    for (int row = 0; row < ListBoxGetCount(list); ++row)
      if (static_cast<int>(ListBoxGetItemData(list, row)) == Named(team)) ASSERT_TRUE(UserSelectItem(list, row));
  }

  int relay = 0;
  int other = 0;
};

TEST_F(RelaySharedTeamNumberTest, EachWindowTakesTheTeamsOwnLegsAndLeavesTheOtherTeam) {
  const std::vector<std::string> imatra = {"Imatra", "Imatra-1", "Imatra-2", "Imatra-3"};
  const std::vector<std::string> kaleva = {"Kaleva", "Kaleva-1", "Kaleva-2", "Kaleva-3"};
  struct Case {
    const char* what;
    Layout layout;
    std::function<void()> act;
    std::vector<std::string> imatraAfter;  // Imatra's list
    const char* kalevaAfter;               // Kaleva's records; empty: as they were
    std::function<void()> check;
    std::vector<std::string> kalevaList;  // empty: Kaleva's as it was
  } cases[] = {
      {"Jasenet rebuilds Imatra, a leg short, from its own records", Layout::kOneClass,
       [&] {
         ASSERT_GE(DeleteCompetitor(Named("Imatra-2"), true), 0);
         RunTeamData([&](Hwnd d) {
           ScriptMessageBox("Joukkueen koko 2 poikkeaa sarjassa ilmoitetusta 3", "Osuusvirhe !", IDOK);
           ScriptMessageBox("Joukkueen kokoonpano virheit\xe4.. nappi J\xe4senet perustaa", "Virhe", IDOK);
           ShowTeamOf(d, "Imatra");
           Click(d, kDataMembers);
           EXPECT_EQ(GetDlgItemText(d, kDataTeamName), "Imatra");
           EXPECT_EQ(ListBoxGetCount(Item(d, kDataLegList)), 3);
         });
       },
       {"Imatra", "Imatra-1", "U", "Imatra-3"}, "",
       [&] {
         EXPECT_EQ(CompetitorAt(Named("U")).bib, 205) << "the new leg takes its bib from Imatra's";
       }},
      {"Jasenet rebuilds Kaleva, under the clash bib and a leg short, under minus its bibs", Layout::kOneClass,
       [&] {
         ASSERT_GE(DeleteCompetitor(Named("Kaleva-2"), true), 0);
         // Kaleva, first in the class by its bib, is shown as the window opens.
         ScriptMessageBox("Joukkueen koko 2 poikkeaa sarjassa ilmoitetusta 3", "Osuusvirhe !", IDOK);
         ScriptMessageBox("Joukkueen kokoonpano virheit\xe4.. nappi J\xe4senet perustaa", "Virhe", IDOK);
         RunTeamData([&](Hwnd d) {
           Click(d, kDataMembers);
           EXPECT_EQ(GetDlgItemText(d, kDataTeamName), "Kaleva");
           EXPECT_EQ(ListBoxGetCount(Item(d, kDataLegList)), 3);
         });
       },
       imatra, "Kaleva:-5/10/0/3 Kaleva-1:-105/10/1/4 Kaleva-3:-305/10/3/6 ",
       [&] {
         EXPECT_EQ(CompetitorAt(Named("U")).bib, -205) << "the new leg takes its bib from Kaleva's";
       },
       {"Kaleva", "Kaleva-1", "U", "Kaleva-3"}},
      {"Uusi nro refuses Kaleva the bib of Imatra, the other team of its number", Layout::kOneClass,
       [&] {
         RunTeamData([&](Hwnd d) {
           ShowTeamOf(d, "Kaleva");
           EXPECT_EQ(GetDlgItemText(d, kDataTeamName), "Kaleva");
           Type(d, kDataTeamBib, "5");
           ScriptMessageBox("Numero 5 on jo joukkueella Imatra, jolla on sama joukkuetunniste 10", "Numerovirhe !",
                            IDOK);
           Click(d, kDataNewBib);
           EXPECT_EQ(GetDlgItemInt(d, kDataTeamBib), -5) << "the bib Kaleva keeps";
           // A bib free in the class renumbers Kaleva's own legs, under a number of its own.
           Type(d, kDataTeamBib, "7");
           Click(d, kDataNewBib);
         });
       },
       imatra, "Kaleva:7/11/0/3 Kaleva-1:107/11/1/4 Kaleva-2:207/11/2/5 Kaleva-3:307/11/3/6 ", {}},
      {"a leg bib typed for Kaleva that follows neither team's is refused", Layout::kOneClass,
       [&] {
         RunTeamData([&](Hwnd d) {
           ShowTeamOf(d, "Kaleva");
           ASSERT_TRUE(UserSelectItem(Item(d, kDataLegList), 0));
           EXPECT_EQ(GetDlgItemText(d, kDataLegName), "Kaleva-1");
           Type(d, kDataLegBib, "999");
           Type(d, kDataLegName, "Kaleva Uusi");
           ScriptMessageBox("Osuuden numero 999 ei seuraa joukkueen numeroa -5, ja joukkuetunniste 10 on toisellakin "
                            "joukkueella",
                            "Numerovirhe !", IDOK);
           Click(d, kDataSaveLeg);
           ScriptMessageBox("Talletanko joukkueen muutokset", "Varmistus", IDNO);
         });
       },
       imatra, "Kaleva:-5/10/0/3 Kaleva Uusi:-105/10/1/4 Kaleva-2:-205/10/2/5 Kaleva-3:-305/10/3/6 ", {},
       {"Kaleva", "Kaleva Uusi", "Kaleva-2", "Kaleva-3"}},
      {"a team registered in VIESTIT runs its legs in the leg classes of Imatra, not of Kaleva", Layout::kTwoClasses,
       [&] {
         RunRelayTeams([&](Hwnd d) {
           Type(d, kTeamNumber, "20");
           Type(d, kTeamName, "Uusi");
           Click(d, kTeamRegister);
         });
       },
       imatra, "",
       [&] {
         std::vector<int16_t> members(8, -1);
         ASSERT_GE(CheckRelayTeam(Named("Uusi"), members, 3), 1);
         for (int leg = 1; leg <= 3; ++leg) EXPECT_EQ(CompetitorAt(members[leg]).classIndex, relay + leg) << leg;
       }},
      {"a new team's leg bib that Kaleva's leg wears in another class is asked about", Layout::kTwoClasses,
       [&] {
         const int before = Event().CompetitorCount();
         RunRelayTeams([&](Hwnd d) {
           Type(d, kTeamNumber, "1");
           Type(d, kTeamName, "Uusi");
           ScriptMessageBox("Numero 101 on jo sarjassa V21: Kaleva-1\nAnnetaanko numero silti?",
                            "Sama numero toisessa sarjassa", IDNO);
           Click(d, kTeamRegister);
         });
         EXPECT_EQ(Event().CompetitorCount(), before) << "No: no team";
       },
       imatra, "", {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    if (&k != &cases[0]) {
      TearDown();
      SetUp();
    }
    Build(k.layout);
    const std::string kalevaBefore = Records("Kaleva");
    k.act();
    EXPECT_EQ(TeamList("Imatra"), k.imatraAfter);
    EXPECT_EQ(Records("Kaleva"), *k.kalevaAfter ? k.kalevaAfter : kalevaBefore);
    EXPECT_EQ(TeamList("Kaleva"), k.kalevaList.empty() ? kaleva : k.kalevaList);
    EXPECT_EQ(TeamList("Kuopio"), (std::vector<std::string>{"Kuopio", "Kuopio-1", "Kuopio-2", "Kuopio-3"}));
    if (k.check) k.check();
  }
}

// A team given a new bib where another team carries its team number takes a number of its
// own, its legs with it: the files for other systems, which carry the number, then tell
// the two apart. A team whose number is its own keeps it.
TEST_F(RelaySharedTeamNumberTest, ATeamGivenANewBibWhereItsNumberIsSharedTakesItsOwn) {
  auto onSheet = [&](const char* team, const char* bib) {
    return [=, this] {
      ScriptDialog("KILPAILIJA", [&](Hwnd sheet) {
        Type(ShowPage(sheet, 0), sheet_ids::kBib, bib);
        EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_OK));
      });
      ASSERT_EQ(EditCompetitor(owner, Named(team)), 0);
    };
  };
  auto newNumber = [&](const char* team, const char* bib) {
    return [=, this] {
      RunTeamData([&](Hwnd d) {
        ShowTeamOf(d, team);
        Type(d, kDataTeamBib, bib);
        Click(d, kDataNewBib);
        EXPECT_EQ(GetDlgItemText(d, kDataTeamName), team);
        EXPECT_EQ(GetDlgItemInt(d, kDataTeamNumber), TeamNumber(CompetitorAt(Named(team))))
            << "the window shows the number the team now carries";
      });
    };
  };
  struct Case {
    const char* what;
    Layout layout;
    std::function<void()> act;
    const char* team;      // whose records change
    const char* expected;  // its records after, as Records() gives them
    const char* log;       // the line logged; empty: none
  } cases[] = {
      {"sheet: Kaleva, under the clash bib, given a free bib", Layout::kOneClass, onSheet("Kaleva", "7"), "Kaleva",
       "Kaleva:7/11/0/3 Kaleva-1:107/11/1/4 Kaleva-2:207/11/2/5 Kaleva-3:307/11/3/6 ",
       "Joukkuenumero Joukkueelle Kaleva annettiin oma joukkuetunniste 11 (oli 10, yhteinen joukkueen Imatra "
       "kanssa)\n"},
      {"sheet: Imatra, wearing the bib, given another", Layout::kOneClass, onSheet("Imatra", "12"), "Imatra",
       "Imatra:12/11/0/3 Imatra-1:112/11/1/4 Imatra-2:212/11/2/5 Imatra-3:312/11/3/6 ",
       "Joukkuenumero Joukkueelle Imatra annettiin oma joukkuetunniste 11 (oli 10, yhteinen joukkueen Kaleva "
       "kanssa)\n"},
      {"sheet: Kaleva of the same number in another class given a new bib", Layout::kTwoClasses,
       onSheet("Kaleva", "11"), "Kaleva",
       "Kaleva:11/11/0/7 Kaleva-1:111/11/1/8 Kaleva-2:112/11/2/9 Kaleva-3:113/11/3/10 ",
       "Joukkuenumero Joukkueelle Kaleva annettiin oma joukkuetunniste 11 (oli 10, yhteinen joukkueen Imatra "
       "kanssa)\n"},
      {"Uusi nro: Kaleva given a free bib", Layout::kOneClass, newNumber("Kaleva", "7"), "Kaleva",
       "Kaleva:7/11/0/3 Kaleva-1:107/11/1/4 Kaleva-2:207/11/2/5 Kaleva-3:307/11/3/6 ",
       "Joukkuenumero Joukkueelle Kaleva annettiin oma joukkuetunniste 11 (oli 10, yhteinen joukkueen Imatra "
       "kanssa)\n"},
      {"Uusi nro: Imatra given another bib", Layout::kOneClass, newNumber("Imatra", "12"), "Imatra",
       "Imatra:12/11/0/3 Imatra-1:112/11/1/4 Imatra-2:212/11/2/5 Imatra-3:312/11/3/6 ",
       "Joukkuenumero Joukkueelle Imatra annettiin oma joukkuetunniste 11 (oli 10, yhteinen joukkueen Kaleva "
       "kanssa)\n"},
      {"sheet: Kuopio, its number its own, given a new bib", Layout::kOneClass, onSheet("Kuopio", "12"), "Kuopio",
       "Kuopio:12/9/0/3 Kuopio-1:112/9/1/4 Kuopio-2:212/9/2/5 Kuopio-3:312/9/3/6 ", ""},
      {"Uusi nro: Kuopio, its number its own, given a new bib", Layout::kOneClass, newNumber("Kuopio", "12"), "Kuopio",
       "Kuopio:12/9/0/3 Kuopio-1:112/9/1/4 Kuopio-2:212/9/2/5 Kuopio-3:312/9/3/6 ", ""},
      {"Uusi nro: Imatra's own bib again renumbers the legs and keeps the number", Layout::kOneClass,
       newNumber("Imatra", "5"), "Imatra", "", ""},
      {"sheet: Kaleva's name changed, its bib kept", Layout::kOneClass,
       [&] {
         ScriptDialog("KILPAILIJA", [&](Hwnd sheet) {
           Type(ShowPage(sheet, 0), sheet_ids::kClub, "Toinen seura");
           EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_OK));
         });
         ASSERT_EQ(EditCompetitor(owner, Named("Kaleva")), 0);
       },
       "Kaleva", "", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    if (&k != &cases[0]) {
      TearDown();
      SetUp();
    }
    Build(k.layout);
    std::map<std::string, std::string> before;
    for (const char* team : {"Imatra", "Kaleva", "Kuopio"}) before[team] = Records(team);
    const size_t logged = ReadBytes(WorkFilePath("Tikora.log")).size();
    k.act();
    EXPECT_TRUE(UnusedScripts().empty());
    for (const char* team : {"Imatra", "Kaleva", "Kuopio"})
      EXPECT_EQ(Records(team), std::string(team) == k.team && *k.expected ? k.expected : before[team]) << team;
    // One line, told in the log alone: the new bib is what the operator asked for.
    EXPECT_EQ(ReadBytes(WorkFilePath("Tikora.log")).substr(logged), k.log);
  }
}

// The new number goes to the other workstations with the team and each of its legs, found
// by the sweep as any change is.
TEST_F(RelaySharedTeamNumberTest, TheOwnNumberGoesToThePeers) {
  Build(Layout::kOneClass);
  EventOutputMask() = 0x80;
  ScriptDialog("KILPAILIJA", [&](Hwnd sheet) {
    Type(ShowPage(sheet, 0), sheet_ids::kBib, "7");
    EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_OK));
  });
  ASSERT_EQ(EditCompetitor(owner, Named("Kaleva")), 0);
  FindChanges();
  std::vector<std::string> numbered;
  for (const std::string& r : outgoing) {
    const size_t name = r.find("<name>");
    if (r.rfind("<Competitor>", 0) == 0 && r.find("<teamID>11</teamID>") != std::string::npos)
      numbered.push_back(r.substr(name + 6, r.find("</name>") - name - 6));
  }
  EXPECT_EQ(numbered, (std::vector<std::string>{"Kaleva", "Kaleva-1", "Kaleva-2", "Kaleva-3"}));
}

// Cancel after Apply takes the bib back, and the legs with it; the number the team took
// stays on all of its records, so it stays whole and apart from the other team.
TEST_F(RelaySharedTeamNumberTest, CancelAfterApplyKeepsTheOwnNumberOnTheWholeTeam) {
  Build(Layout::kOneClass);
  const std::string imatra = Records("Imatra");
  ScriptDialog("KILPAILIJA", [&](Hwnd sheet) {
    Type(ShowPage(sheet, 0), sheet_ids::kBib, "7");
    EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_APPLYNOW));
    EXPECT_EQ(Records("Kaleva"), "Kaleva:7/11/0/3 Kaleva-1:107/11/1/4 Kaleva-2:207/11/2/5 Kaleva-3:307/11/3/6 ");
    EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_CANCEL));
  });
  ASSERT_EQ(EditCompetitor(owner, Named("Kaleva")), 0);
  EXPECT_EQ(Records("Kaleva"), "Kaleva:-5/11/0/3 Kaleva-1:-105/11/1/4 Kaleva-2:-205/11/2/5 Kaleva-3:-305/11/3/6 ");
  EXPECT_EQ(TeamList("Kaleva"), (std::vector<std::string>{"Kaleva", "Kaleva-1", "Kaleva-2", "Kaleva-3"}));
  EXPECT_EQ(Records("Imatra"), imatra);
}

}  // namespace
}  // namespace tikora
