#include "disciplines/team_formation.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "core/found_changes.h"
#include "core/event_data.h"
#include "network/event_output.h"
#include "network/xml_transfer.h"
#include "services/class_selection.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/headless.h"
#include "results/placings.h"
#include "results/result_rows.h"
#include "results/team_results.h"
#include "results/tests/list_competition.h"
#include "results/tests/results_fixture.h"

namespace tikora {
namespace {

using platform::Hwnd;
using namespace team_formation_ids;

void Click(Hwnd d, int id) { ASSERT_TRUE(platform::UserClick(platform::GetDlgItem(d, id))) << id; }
void Type(Hwnd d, int id, const std::string& text) {
  ASSERT_TRUE(platform::UserSetText(platform::GetDlgItem(d, id), text)) << id;
}

// A points competition of clubs over a class counted in points: Lahti with seven
// finishers, Kainuu with two, Vuokatti with one.
class TeamFormationTest : public testing::ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    PlacePoints().Reset();
    TeamFormationState().Reset();
    source = competition.Class("H21", "Miehet", 10.0f, 'V');
    ClassAt(source).flags[1] |= kClassInPoints;
    teams = competition.Class("SEURA", "Seurakilpailu", 0, ' ');
    ClassAt(teams).flags[0] |= static_cast<uint8_t>(kKindTeamResult << 3) | kClassByPoints;
    const char* clubs[] = {"Lahden Hiihtoseura", "Lahden Hiihtoseura", "Kainuun Kaiku", "Lahden Hiihtoseura",
                           "Lahden Hiihtoseura", "Kainuun Kaiku", "Lahden Hiihtoseura", "Vuokatti",
                           "Lahden Hiihtoseura", "Lahden Hiihtoseura"};
    for (int k = 0; k < 10; ++k)
      competition.Add(source, k + 1, ("Hiihtaja " + std::to_string(k + 1)).c_str(), clubs[k], testing::kTen,
                      testing::kTen + 100000 + 1000 * k);
  }
  int TeamOf(int bib) { return TeamNumber(CompetitorAt(bib - 1)); }
  std::vector<int> TeamRecords() {
    std::vector<int> records;
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      if (CompetitorAt(i).classIndex == teams) records.push_back(i);
    return records;
  }

  testing::ListCompetition competition;
  int source = 0, teams = 0;
};

// Without a class for the teams the window does not open, and the operator is told why.
TEST_F(TeamFormationTest, WithoutATeamClassTheOperatorIsTold) {
  ClassAt(teams).flags[0] = 0;
  platform::ScriptMessageBox("Ei joukkuekilpailu", "Joukkueiden muodostus", platform::IDOK);
  EXPECT_EQ(OpenTeamCompetitionsDialog(0), 0);
  EXPECT_TRUE(TeamRecords().empty());
}

TEST_F(TeamFormationTest, TeamsByClubTakeTheFastestInGroupsOfTheSize) {
  platform::ScriptDialog("JOUKKOSARJA", [&](Hwnd d) {
    Type(d, kTeamSize, "3");
    Click(d, kClassBoxBase + source);
    Click(d, kTeamByClubName);
    Click(d, kTeamDone);
  });
  OpenTeamCompetitionsDialog(0);
  // Lahti's seven: two teams of three, the slowest without team; the others too small.
  ASSERT_EQ(TeamRecords().size(), 2u);
  const int first = TeamOf(1), second = TeamOf(7);
  EXPECT_GT(first, 0);
  EXPECT_NE(first, second);
  for (int bib : {1, 2, 4}) EXPECT_EQ(TeamOf(bib), first) << bib;
  for (int bib : {5, 7, 9}) EXPECT_EQ(TeamOf(bib), second) << bib;
  EXPECT_EQ(TeamOf(10), 0) << "the slowest stays without team";
  EXPECT_EQ(TeamOf(3), 0);
  EXPECT_EQ(platform::ProfileGetString("Pisteet", "Joukkue", "", Ini()), "3");
}

// A team competition by time: the team list shows each member's time, without the
// blanks the time is written with; one without a time shows none.
TEST_F(TeamFormationTest, ATeamByTimeListsItsMembersTimes) {
  ClassAt(teams).flags[0] &= static_cast<uint8_t>(~kClassByPoints);
  std::vector<std::string> rows;
  platform::ScriptDialog("JOUKKOSARJA", [&](Hwnd d) {
    Type(d, kTeamSize, "3");
    Click(d, kClassBoxBase + source);
    Click(d, kTeamByClubName);
    const int team = TeamOf(1);
    CompetitorAt(3).totalTime = 0;  // bib 4's time taken away since
    platform::SendMessage(d, platform::WM_COMMAND, static_cast<platform::WParam>(kTeamListTeam | (team << 16)),
                          static_cast<platform::LParam>(kTeamList));
    const Hwnd list = platform::GetDlgItem(d, kTeamList);
    for (int k = 0; k < platform::ListBoxGetCount(list); ++k) rows.push_back(platform::ListBoxGetText(list, k));
    Click(d, kTeamDone);
  });
  OpenTeamCompetitionsDialog(0);
  EXPECT_EQ(rows, (std::vector<std::string>{"  1+H21      1. Hiihtaja 1; Lahden Hiihtoseura; 16.40,0",
                                            "  1+H21      2. Hiihtaja 2; Lahden Hiihtoseura; 16.50,0",
                                            "  1+H21      4. Hiihtaja 4; Lahden Hiihtoseura; ",
                                            "  1 SEURA    1. Lahden Hiihtoseura; Lahden Hiihtoseura; 50.40,0"}));
}

// With output on, the teams made and the members given to them go out whole when the
// window closes: none of the changed records stays behind at this workstation.
TEST_F(TeamFormationTest, FormedTeamsGoToTheOtherWorkstations) {
  Event().changedBitmap.ClearAll();
  EventOutputMask() = 0x80;
  TakeAllAsKnown();
  platform::ScriptDialog("JOUKKOSARJA", [&](Hwnd d) {
    Type(d, kTeamSize, "3");
    Click(d, kClassBoxBase + source);
    Click(d, kTeamByClubName);
    Click(d, kTeamDone);
  });
  OpenTeamCompetitionsDialog(0);
  // As the main window does once the window is closed: the teams and members are found.
  EXPECT_GT(FindChanges(), 0);
  EventOutputMask() = 0;
  EXPECT_EQ(TeamRecords().size(), 2u);
  EXPECT_EQ(CountChangedCompetitors(), 0) << "a formed team or member was not sent";
}

// Teams numbered on from bib 32767 are refused by AddRelayTeam, and the operator is told
// why over the window in its words, not that the table is full. By club name under team
// numbers from 1, the team at 32767 is made and the next one's bib, 32768, is past the bib
// field; one team per club takes its team number from the bib, past the largest there is.
TEST_F(TeamFormationTest, ATeamAddRelayTeamRefusesIsToldAndNotFormed) {
  const struct {
    int button;
    const char* text;
    size_t teams;
  } cases[] = {
      {kTeamByClubName,
       "Joukkueen nro 32768 ei sovi sarjaan SEURA: osuuksien numerot menisiv\xe4t yli 32767.\n"
       "Suurin sopiva joukkueen nro on 32767.",
       1},
      {kTeamOnePerEachClub, "Joukkueen numero 32767 on suurempi kuin 8191", 0},
  };
  bool again = false;
  for (const auto& k : cases) {
    SCOPED_TRACE(k.button);
    platform::ScriptDialog("JOUKKOSARJA", [&](Hwnd d) {
      Type(d, kTeamSize, "3");
      Type(d, kTeamNextBib, "32767");
      Type(d, kTeamNumber, "1");
      Click(d, kClassBoxBase + source);
      if (again) {
        platform::ScriptMessageBox("Poistetaanko vanhat joukkueet", "Sarjassa on jo joukkueita", platform::IDYES);
        platform::ScriptMessageBox("1 kilpailijan tiedot poistuvat", "Kilpailijat poistetaan", platform::IDYES);
      }
      platform::ScriptMessageBox(k.text, "Virhe", platform::IDOK);
      Click(d, k.button);
      EXPECT_TRUE(platform::UnusedScripts().empty());
      Click(d, kTeamDone);
    });
    OpenTeamCompetitionsDialog(0);
    again = true;
    const std::vector<int> records = TeamRecords();
    ASSERT_EQ(records.size(), k.teams);
    for (int r : records) EXPECT_EQ(CompetitorAt(r).bib, 32767);
  }
}

TEST_F(TeamFormationTest, OneTeamPerClubOnlyForOnePerClubAndSmallClubsSkipped) {
  platform::ScriptDialog("JOUKKOSARJA", [&](Hwnd d) {
    Type(d, kTeamSize, "3");
    Click(d, kTeamOnePerClub);
    Click(d, kClassBoxBase + source);
    Click(d, kTeamByClubName);
    EXPECT_EQ(TeamRecords().size(), 1u);
    platform::ScriptMessageBox("Poistetaanko vanhat joukkueet", "Sarjassa on jo joukkueita", platform::IDYES);
    platform::ScriptMessageBox("1 kilpailijan tiedot poistuvat", "Kilpailijat poistetaan", platform::IDYES);
    Type(d, kTeamSize, "2");
    Click(d, kTeamOnePerEachClub);  // the classes in points: Lahti and Kainuu, not Vuokatti
    Click(d, kTeamDone);
  });
  OpenTeamCompetitionsDialog(0);
  EXPECT_EQ(TeamRecords().size(), 2u);
  EXPECT_NE(TeamOf(3), 0);
  EXPECT_EQ(TeamOf(3), TeamOf(6));
  EXPECT_EQ(TeamOf(8), 0) << "a club of one with size 2";
}

// Forming again over the class's teams and starting a new team for a member both ask;
// Enter, the questions' default, keeps the teams there and the member in its team.
TEST_F(TeamFormationTest, EnterOnTheTeamQuestionsKeepsTheTeamsThere) {
  std::vector<int> formed;
  int team = 0;
  platform::ScriptDialog("JOUKKOSARJA", [&](Hwnd d) {
    Type(d, kTeamSize, "3");
    Click(d, kClassBoxBase + source);
    Click(d, kTeamByClubName);
    formed = TeamRecords();
    EXPECT_FALSE(formed.empty());
    platform::ScriptMessageBox("Poistetaanko vanhat joukkueet", "Sarjassa on jo joukkueita", platform::kAnswerEnter);
    Click(d, kTeamByClubName);
    const std::vector<int> now = TeamRecords();
    EXPECT_TRUE(now.size() >= formed.size() && std::equal(formed.begin(), formed.end(), now.begin()))
        << "the teams formed first are kept";
    // Bib 1, in a team, made the first of a new team.
    team = TeamOf(1);
    EXPECT_NE(team, 0);
    Click(d, kTeamListCompetitors);
    const Hwnd people = platform::GetDlgItem(d, kTeamCompetitors);
    for (int k = 0; k < platform::ListBoxGetCount(people); ++k)
      if (platform::ListBoxGetItemData(people, k) == 0) {
        EXPECT_TRUE(platform::UserSelectItem(people, k));
      }
    platform::ScriptMessageBox("Vaihdetaanko toiseen", "JoukkueID on jo", platform::kAnswerEnter);
    Click(d, kTeamStartNew);
    Click(d, kTeamDone);
  });
  OpenTeamCompetitionsDialog(0);
  EXPECT_EQ(TeamOf(1), team);
}

TEST_F(TeamFormationTest, CollectedClubPointsReachThePrintedTeamResults) {
  platform::ProfileWriteString("Pisteet", "Jako", "10,8,6,5,4,3,2,1", Ini());
  platform::ProfileWriteString("Pisteet", "kpl", "2", Ini());
  LoadPlacePoints();
  platform::ScriptDialog("JOUKKOSARJA", [&](Hwnd d) {
    Type(d, kTeamSize, "0");
    Click(d, kTeamOnePerEachClub);
    Click(d, kTeamCollectPoints);
    Click(d, kTeamDone);
  });
  OpenTeamCompetitionsDialog(0);
  std::vector<float> points;
  for (int record : TeamRecords()) points.push_back(CompetitorAt(record).points);
  // Lahti: places 1 and 2 (the limit of two); Kainuu: 3 and 6; Vuokatti: 8.
  EXPECT_EQ(points, (std::vector<float>{18, 9, 1}));
  EXPECT_FLOAT_EQ(CompetitorAt(0).points, 0) << "the source competitors keep their own points";
  const std::string printed = PrintToTextFile([&] {
    std::vector<uint16_t> list(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
    EXPECT_EQ(PrintTeamResults(teams, list), 3);
  });
  EXPECT_LT(printed.find("  1. Lahden Hiihtoseura"), printed.find("  2. Kainuun Kaiku")) << printed;
  EXPECT_LT(printed.find("  2. Kainuun Kaiku"), printed.find("  3. Vuokatti")) << printed;
  // The source class's own list ends in its club table, now with points in it.
  const std::string clubs = PrintToTextFile([&] {
    std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
    const int count = CollectClassOrder(source, order, kPlaceByTime, kOrderPlacing);
    PrintClassResults(source, order, count, 21);
  });
  EXPECT_NE(clubs.find("Lahden Hiihtoseura                        (2)       18.00"), std::string::npos) << clubs;
  EXPECT_NE(clubs.find("Kainuun Kaiku                             (2)        9.00"), std::string::npos) << clubs;
  EXPECT_FLOAT_EQ(CompetitorAt(0).points, 0) << "printing left the competitors' points alone";
}

TEST_F(TeamFormationTest, HandFormationAndItsRefusals) {
  platform::ScriptDialog("JOUKKOSARJA", [&](Hwnd d) {
    Click(d, kClassBoxBase + source);
    Click(d, kTeamListCompetitors);
    Hwnd people = platform::GetDlgItem(d, kTeamCompetitors);
    ASSERT_EQ(platform::ListBoxGetCount(people), 10);
    platform::ScriptMessageBox("Valitse ensin kilpailija", "Lis\xe4tietoa", platform::IDOK);
    Click(d, kTeamStartNew);
    platform::UserSelectItem(people, 2);  // bib 3 of Kainuu
    Type(d, kTeamName, "Kainuu 1");
    Click(d, kTeamStartNew);
    EXPECT_EQ(platform::ListBoxGetCount(people), 9);
    const int team = TeamOf(3);
    EXPECT_GT(team, 0);
    platform::UserSelectItem(people, 4);  // bib 6
    Click(d, kTeamAddMember);
    EXPECT_EQ(TeamOf(6), team);
    Hwnd list = platform::GetDlgItem(d, kTeamList);
    ASSERT_EQ(platform::ListBoxGetCount(list), 3);  // the team record and two members
    // The competitor list reads by club; the team list by team, '+' before a member's
    // class, the points last in a points competition.
    EXPECT_EQ(platform::ListBoxGetText(people, 0), "Lahden Hiihtoseura; Hiihtaja 1; H21      1. ");
    std::vector<std::string> rows;
    for (int k = 0; k < 3; ++k) rows.push_back(platform::ListBoxGetText(list, k));
    EXPECT_EQ(rows, (std::vector<std::string>{"  1+H21      3. Hiihtaja 3; Kainuun Kaiku; 0",
                                              "  1+H21      6. Hiihtaja 6; Kainuun Kaiku; 0",
                                              "  1 SEURA    1. Kainuu 1; Kainuun Kaiku; 0"}));
    for (int k = 0; k < 3; ++k)
      if (CompetitorAt(static_cast<int>(platform::ListBoxGetItemData(list, k))).classIndex == teams)
        platform::UserSelectItem(list, k);
    platform::ScriptMessageBox("Rivi on itse j_ii, ei poisteta", "Lis\xe4tietoa", platform::IDOK);
    Click(d, kTeamRemoveMember);
    for (int k = 0; k < 3; ++k)
      if (platform::ListBoxGetItemData(list, k) == 5) platform::UserSelectItem(list, k);
    Click(d, kTeamRemoveMember);
    EXPECT_EQ(TeamOf(6), 0);
    platform::SendMessage(d, platform::WM_COMMAND, platform::IDCANCEL, 0);
  });
  OpenTeamCompetitionsDialog(0);
  EXPECT_EQ(CompetitorAt(TeamRecords()[0]).name.data()[0], 'K');
}

TEST_F(TeamFormationTest, PlacePointsAreEditedAndSaved) {
  LoadPlacePoints();
  platform::ScriptDialog("SIJAPISTEET", [&](Hwnd d) {
    EXPECT_EQ(platform::GetDlgItemText(d, kPointsTable).substr(0, 12), "30,29,28,27,");
    EXPECT_EQ(platform::GetDlgItemText(d, kPointsMemberLimit), "2");
    Type(d, kPointsTable, "12, 9.7 200 5");
    Type(d, kPointsMemberLimit, "3");
    Type(d, kPointsParticipation, "1");
    Click(d, kPointsSave);
  });
  platform::DialogBox(0, PlacePointsTemplate(), PlacePointsDlgProc);
  EXPECT_EQ(platform::ProfileGetString("Pisteet", "Jako", "", Ini()), "12, 9, 7");
  EXPECT_EQ(platform::ProfileGetString("Pisteet", "kpl", "", Ini()), "3");
  EXPECT_EQ(platform::ProfileGetString("Pisteet", "Osanotto", "", Ini()), "1");
  EXPECT_EQ(PlacePoints().placePoints[3], 0) << "200 is outside 1..99";
  EXPECT_EQ(PlacePoints().placePoints[4], 5);
}

}  // namespace
}  // namespace tikora
