// A peer closed on the client page of the real program ("&Sulje valitut") and opened
// again ("&Yhdistä valitut"): what the sender did while it was closed is kept for it,
// not sent, and reaches it once it is connected again.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "network/tests/screen/free_port.h"
#include "network/tests/screen/network_sheet_program.h"
#include "network/tests/screen/workstation_crew.h"

namespace tikora::program {
namespace {

using ClosedPeerTest = WorkstationCrewTest;

// The client page's button choosing every row (its other buttons: network_sheet_program.h).
constexpr int kChooseAll = 1280;

void Build() {
  const int cls = CreateClass(0, "H21", 0);
  for (int bib = 1; bib <= 3; ++bib)
    CompetitorAt(AddCompetitor(cls, bib, "Hiihtaja " + std::to_string(bib), false)).startTime = 360000;
}

// "Laitteet" > "Verkko" at the program, the client page (turned to when the sheet opens
// on the server page), every row chosen and `button` clicked; the page shot as `shot`
// and the sheet closed.
void OnClientPage(RealProgram& program, const XWindow& main, bool turnPage, int button, const std::string& shot) {
  const XWindow sheet = OpenNetworkSheet(program, main);
  ASSERT_TRUE(sheet) << program.TitleList();
  if (turnPage) {
    program.Key(XK_Tab, ControlMask);
    program.WaitUntilPainted(sheet, 50);
  }
  ASSERT_TRUE(program.ClickPageControl(sheet, "Verkko_Client", kChooseAll));
  program.WaitUntilPainted(sheet, 50);
  ASSERT_TRUE(program.ClickPageControl(sheet, "Verkko_Client", button));
  program.WaitUntilPainted(sheet);
  program.Screenshot(sheet, shot);
  program.Focus(sheet);
  program.Key(XK_Escape);
  ASSERT_TRUE(program.WaitUntil([&] { return program.Windows().size() == 1; }, 250)) << program.TitleList();
}

TEST_F(ClosedPeerTest, AChangeMadeWhileThePeerIsClosedReachesItAfterYhdistaValitut) {
  MakeHomes({"a", "b"}, Build);
  const uint16_t portB = FreePort();
  Settings("a", "Active=1\r\nSend_IP_1=127.0.0.1:" + std::to_string(portB) + " Open\r\n");
  Settings("b", "Listening=1\r\nPortti=" + std::to_string(portB) + "\r\n");
  const XWindow mainB = Start("b", {"VerkkoServer"});
  ASSERT_TRUE(mainB) << programs_["b"].TitleList();
  const XWindow mainA = Start("a", {"VerkkoClient"});
  ASSERT_TRUE(mainA) << programs_["a"].TitleList();
  RealProgram& a = programs_["a"];

  // Connected: A's first finish reaches B.
  TakeKeyboard(a, mainA);
  const std::vector<std::string> first = FinishAt("a", mainA, 1, 1);
  ASSERT_EQ(Finished(first), 1u) << a.TitleList();
  ASSERT_EQ(SavedWith("b", mainB, 1), first) << NetworkLinesOf("a") << NetworkLinesOf("b");

  // B closed at A; the next finish is kept for B, on A's disk, and B does not get it.
  OnClientPage(a, mainA, true, kCloseChosen, "network_real_peer_closed");
  ASSERT_FALSE(HasFatalFailure());
  TakeKeyboard(a, mainA);
  const std::vector<std::string> second = FinishAt("a", mainA, 2, 2);
  ASSERT_EQ(Finished(second), 2u) << a.TitleList();
  EXPECT_TRUE(a.WaitUntil([&] {
    return RealProgram::ReadFile(Home("a") / "kisa.L01").find("H21   0002") != std::string::npos;
  }, 500)) << "not kept for B\n" << NetworkLinesOf("a");
  EXPECT_EQ(Finished(TwoWorkstations::Saved(programs_["b"], mainB)), 1u) << "sent to a closed peer";

  // Opened again: the kept finish reaches B.
  OnClientPage(a, mainA, false, kConnectChosen, "network_real_peer_connected_again");
  ASSERT_FALSE(HasFatalFailure());
  const std::vector<std::string> atB = SavedWith("b", mainB, 2);
  EXPECT_EQ(atB, second) << Differences(second, atB) << NetworkLinesOf("a") << NetworkLinesOf("b");
  programs_["b"].Screenshot(mainB, "network_real_peer_connected_again_b");
  EXPECT_EQ(a.TitleList(), "[" + (Home("a") / "kisa.dat").string() + "] ") << "a box over A's window";
}

}  // namespace
}  // namespace tikora::program
