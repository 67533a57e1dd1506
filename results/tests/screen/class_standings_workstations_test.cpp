// The class standings window's deletion between two real workstations: A sends its
// changes to B, which listens. B's operator asks to delete the class's leader from the
// standings; while the question is open A's deletion of a competitor stored before him
// arrives, which moves the leader down a place and the next one into the place asked
// about. B's Yes deletes the leader, the one asked about.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/competitor_table.h"
#include "registration/licence_registration.h"
#include "registration/registration_ids.h"
#include "registration/tests/screen/two_workstations.h"
#include "results/situation/situation_templates.h"

namespace tikora::program {
namespace {

using ClassStandingsWorkstationsTest = TwoWorkstationsTest;

constexpr int kCmdClassStandings = 1063;

bool HasRowOf(const std::vector<std::string>& rows, const std::string& name) {
  return std::any_of(rows.begin(), rows.end(), [&](const std::string& r) { return r.rfind(name + " bib=", 0) == 0; });
}

// At A's registration desk Virta, the first row of the class list, deleted with Yes; the
// desk closed, which sends the deletion.
void DeleteVirtaAtA(TwoWorkstations& ws) {
  using namespace registration_ids;
  RealProgram& a = ws.a;
  ASSERT_TRUE(a.MenuCommandByClick(ws.mainA, kCmdRegistration)) << a.TitleList();
  const XWindow desk = a.WaitForWindow("Ilmoittautuminen");
  ASSERT_TRUE(desk) << a.TitleList();
  a.WaitUntilPainted(desk);
  const platform::DialogTemplate* t = platform::FindDialogTemplate("LISENSSIT");
  ASSERT_NE(t, nullptr);
  int x = 0, y = 0;
  ASSERT_TRUE(RealProgram::TemplatePoint(*t, kClassList, &x, &y, true));
  a.Click(desk, x, y);
  a.WaitUntilPainted(desk);
  ASSERT_TRUE(a.ClickControl(desk, "LISENSSIT", kDelete));
  const XWindow ask = a.WaitForWindow("Kilpailija poistetaan");
  ASSERT_TRUE(ask) << a.TitleList();
  a.WaitUntilPainted(ask);
  a.ClickBoxButton(ask, 0, 2);
  ASSERT_TRUE(a.WaitForWindowGone("Kilpailija poistetaan")) << a.TitleList();
  ASSERT_TRUE(a.ClickControl(desk, "LISENSSIT", kDone));
  ASSERT_TRUE(a.WaitForWindowGone("Ilmoittautuminen")) << a.TitleList();
  const std::vector<std::string> atA = TwoWorkstations::Saved(a, ws.mainA);
  ASSERT_FALSE(HasRowOf(atA, "Virta Aatu")) << ::testing::PrintToString(atA);
}

TEST_F(ClassStandingsWorkstationsTest, AYesGivenWhileADeletionArrivesTakesTheCompetitorAskedAbout) {
  TwoWorkstations ws;
  // Stored Virta, Oma, Koski; Oma leads the class and is the standings' first row.
  const std::string why = ws.Start(root_.path(), [] {
    CreateClass(0, "H21", 0);
    const struct {
      int bib;
      const char* name;
      int32_t result;
    } runners[] = {{1, "Virta Aatu", 300000}, {2, "Oma Hiihtaja", 200000}, {3, "Koski Kalle", 400000}};
    for (const auto& r : runners) {
      Competitor& c = CompetitorAt(AddCompetitor(1, r.bib, r.name, false));
      c.startTime = 3600000;
      c.finishTime = 3600000 + r.result;
      c.totalTime = r.result;
    }
  });
  ASSERT_TRUE(why.empty()) << why;
  RealProgram& b = ws.b;

  ASSERT_TRUE(b.MenuCommandByClick(ws.mainB, kCmdClassStandings)) << b.TitleList();
  const XWindow standings = b.WaitForWindow("H21");
  ASSERT_TRUE(standings) << b.TitleList();
  b.WaitUntilPainted(standings);
  b.Screenshot(standings, "class_standings_workstations_b_before");
  ASSERT_TRUE(b.ClickControl(standings, "SARJATILANNE", kSituationDelete));
  const XWindow ask = b.WaitForWindow("Kilpailija poistetaan");
  ASSERT_TRUE(ask) << b.TitleList();
  b.WaitUntilPainted(ask);

  DeleteVirtaAtA(ws);
  if (HasFatalFailure()) return;
  // B keeps what it takes in its journal before applying it, in the same turn.
  ASSERT_TRUE(b.WaitUntil([&] {
    return RealProgram::ReadFile(ws.HomeB() / "kisa.VJO").find("DH21   0001") != std::string::npos;
  })) << "A's deletion did not reach B\n" << RealProgram::ReadFile(ws.HomeB() / "Tikora.log");
  b.WaitUntilPainted(ask);
  b.ScreenshotAll("class_standings_workstations_b_asked_while_arrived");
  b.ClickBoxButton(ask, 0, 2);
  ASSERT_TRUE(b.WaitForWindowGone("Kilpailija poistetaan")) << b.TitleList();
  b.WaitUntilPainted(standings);
  b.Screenshot(standings, "class_standings_workstations_b_after");

  const std::vector<std::string> atB = TwoWorkstations::Saved(b, ws.mainB);
  ASSERT_FALSE(atB.empty()) << "B wrote no interim save";
  EXPECT_FALSE(HasRowOf(atB, "Oma Hiihtaja")) << "the one asked about was to go\n" << ::testing::PrintToString(atB);
  EXPECT_TRUE(HasRowOf(atB, "Koski Kalle")) << "the one who moved into his place went\n"
                                            << ::testing::PrintToString(atB);
  EXPECT_FALSE(HasRowOf(atB, "Virta Aatu")) << ::testing::PrintToString(atB);
}

// The same with a relay team: B's Delete asks about each record of the standings' first
// team in turn, and A's deletion arrives while the first question is open. B's Yes
// answers take only that team's records; the next team, which moved down into the places
// asked about, stays whole.
TEST_F(ClassStandingsWorkstationsTest, ARelayTeamDeletedWhileADeletionArrivesTakesOnlyThatTeam) {
  TwoWorkstations ws;
  // Virta, the first row of A's desk, stored before the teams.
  const std::string why = ws.Start(root_.path(), [] {
    const int single = CreateClass(0, "H21", 0);
    const int relay = CreateClass(0, "V2", 0);
    ClassAt(relay).legs = 2;
    AddCompetitor(single, 1, "Virta Aatu", false);
    const struct {
      int team;
      int32_t result;
    } teams[] = {{7, 200000}, {8, 400000}};
    for (const auto& t : teams)
      for (int leg = 0; leg <= 2; ++leg) {
        const std::string name = (t.team == 7 ? "Oma" : "Koski") + std::string(leg == 0 ? " Team" : " Leg") +
                                 (leg == 0 ? "" : std::to_string(leg));
        Competitor& c = CompetitorAt(AddCompetitor(relay, t.team, name, false));
        c.teamWord = static_cast<uint16_t>(t.team << 3);
        c.leg = static_cast<uint8_t>(leg);
        c.startTime = 3600000;
        c.finishTime = 3600000 + t.result;
        c.totalTime = t.result;
      }
  });
  ASSERT_TRUE(why.empty()) << why;
  RealProgram& b = ws.b;

  ASSERT_TRUE(b.MenuCommandByClick(ws.mainB, kCmdClassStandings)) << b.TitleList();
  const XWindow standings = b.WaitForWindow("H21");
  ASSERT_TRUE(standings) << b.TitleList();
  b.WaitUntilPainted(standings);
  ASSERT_TRUE(b.ClickControl(standings, "SARJATILANNE", kSituationNext));
  ASSERT_TRUE(b.WaitForWindow("V2")) << b.TitleList();
  b.WaitUntilPainted(standings);
  b.Screenshot(standings, "class_standings_relay_b_before");
  ASSERT_TRUE(b.ClickControl(standings, "SARJATILANNE", kSituationDelete));
  XWindow ask = b.WaitForWindow("Kilpailija poistetaan");
  ASSERT_TRUE(ask) << b.TitleList();
  b.WaitUntilPainted(ask);

  DeleteVirtaAtA(ws);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(b.WaitUntil([&] {
    return RealProgram::ReadFile(ws.HomeB() / "kisa.VJO").find("DH21   0001") != std::string::npos;
  })) << "A's deletion did not reach B\n" << RealProgram::ReadFile(ws.HomeB() / "Tikora.log");
  b.WaitUntilPainted(ask);
  b.ScreenshotAll("class_standings_relay_b_asked_while_arrived");
  // Yes to each of the team's three records.
  for (int question = 0; question < 3; ++question) {
    ASSERT_TRUE(ask) << "question " << question << "\n" << b.TitleList();
    b.WaitUntilPainted(ask);
    b.ClickBoxButton(ask, 0, 2);
    const ::Window answered = ask.id;
    ASSERT_TRUE(b.WaitUntil([&] {
      ask = b.FindWindow("Kilpailija poistetaan");
      return !ask || ask.id != answered;
    })) << b.TitleList();
    if (question < 2) ask = b.WaitForWindow("Kilpailija poistetaan");
  }
  ASSERT_TRUE(b.WaitForWindowGone("Kilpailija poistetaan")) << "a question beyond the team's records";
  b.WaitUntilPainted(standings);
  b.Screenshot(standings, "class_standings_relay_b_after");

  const std::vector<std::string> atB = TwoWorkstations::Saved(b, ws.mainB);
  ASSERT_FALSE(atB.empty()) << "B wrote no interim save";
  for (const char* gone : {"Oma Team", "Oma Leg1", "Oma Leg2", "Virta Aatu"})
    EXPECT_FALSE(HasRowOf(atB, gone)) << gone << "\n" << ::testing::PrintToString(atB);
  for (const char* kept : {"Koski Team", "Koski Leg1", "Koski Leg2"})
    EXPECT_TRUE(HasRowOf(atB, kept)) << kept << "\n" << ::testing::PrintToString(atB);
}

}  // namespace
}  // namespace tikora::program
