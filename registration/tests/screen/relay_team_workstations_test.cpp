// A relay team registered in the relay window of one real workstation ends the same at
// the other: the team record and its legs, their bibs and classes. The window is left
// with Esc; the team went out when it was registered, so nothing is left to ask about.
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

  // Esc closes the window. The team went to the other workstations when it was
  // registered (every change is found and sent after the command that made it), so
  // nothing is left to offer: no question comes.
  a.Focus(teams);
  a.Key(XK_Escape);
  ASSERT_TRUE(a.WaitForWindowGone("Viestijoukkueet")) << a.TitleList();
  EXPECT_FALSE(a.FindWindow("Varmistus")) << "a question about sending what was sent\n" << a.TitleList();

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
