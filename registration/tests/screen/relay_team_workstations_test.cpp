// A relay team registered in the relay window of one real workstation ends the same at
// the other: the team record and its legs, their bibs and classes. The window is left
// with Esc, which asks as "&Valmis" does whether the changes go to the other machines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "registration/menu_commands.h"
#include "registration/relay_leg_classes.h"
#include "registration/relay_team_records.h"
#include "registration/relay_teams_dialog.h"
#include "registration/tests/screen/two_workstations.h"

namespace tikora::program {
namespace {

using RelayTeamWorkstationsTest = TwoWorkstationsTest;

TEST_F(RelayTeamWorkstationsTest, ATeamRegisteredAtAAndSentWhenItsWindowClosesIsAtB) {
  TwoWorkstations ws;
  const std::string why = ws.Start(root_.path(), [] {
    const int relay = CreateRelayClass(0, "V3");
    ClassAt(relay).legs = 3;
    ClassAt(relay).firstNumber = 1;
    AddRelayLegClasses(relay);
    AddRelayTeam(relay, 1, "Kuopion Hiihtoseura", "Kuopio", 0);
  });
  ASSERT_EQ(why, "");
  const std::vector<std::string> before = TwoWorkstations::Saved(ws.b, ws.mainB);
  ASSERT_FALSE(before.empty()) << "B wrote no interim save";

  RealProgram& a = ws.a;
  ASSERT_TRUE(a.MenuCommandByClick(ws.mainA, kCmdRelayTeams)) << a.TitleList();
  XWindow teams = a.WaitForWindow("Viestijoukkueet");
  ASSERT_TRUE(teams) << a.TitleList();
  a.WaitUntilPainted(teams);
  ASSERT_TRUE(a.FillControl(teams, "VIESTIT", kTeamClub, "Lahden Hiihtoseura"));
  ASSERT_TRUE(a.FillControl(teams, "VIESTIT", kTeamName, "Lahti"));
  ASSERT_TRUE(a.ClickControl(teams, "VIESTIT", kTeamRegister));
  a.WaitUntil([] { return false; }, 25);
  a.Screenshot(teams, "relay_team_registered_at_a");

  // Esc: the question comes, "Kyllä" its default.
  a.Focus(teams);
  a.Key(XK_Escape);
  XWindow ask = a.WaitForWindow("Varmistus");
  ASSERT_TRUE(ask) << "closing with Esc did not offer to send\n" << a.TitleList();
  a.WaitUntil([] { return false; }, 10);
  a.Screenshot(ask, "relay_team_send_question");
  a.Focus(ask);
  a.Key(XK_Return);
  ASSERT_TRUE(a.WaitForWindowGone("Viestijoukkueet")) << a.TitleList();

  const std::vector<std::string> atA = TwoWorkstations::Saved(a, ws.mainA);
  ASSERT_FALSE(atA.empty()) << "A wrote no interim save";
  ASSERT_EQ(atA.size(), before.size() + 4) << "the team record and three legs\n" << Differences(before, atA);
  const std::vector<std::string> atB = ws.SavedAtB(atA, "relay_team");
  EXPECT_EQ(atB, atA) << ws.Explain(atA, atB);
  // Nothing came that B could not use (a start of a leg it did not have yet).
  EXPECT_EQ(RealProgram::ReadFile(ws.HomeB() / "Tikora.log").find("ei l\xf6ydy"), std::string::npos)
      << RealProgram::ReadFile(ws.HomeB() / "Tikora.log");
}

}  // namespace
}  // namespace tikora::program
