// The states of A's send rows as the real program shows them: B dropped (it went away;
// tried again, what is made meanwhile kept for it) and C closed by the settings ("Free"),
// on the client page and in the status bar, each read whole.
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

using ClientPageStatesTest = WorkstationCrewTest;

void Build() {
  const int cls = CreateClass(0, "H21", 0);
  for (int bib = 1; bib <= 3; ++bib)
    CompetitorAt(AddCompetitor(cls, bib, "Hiihtaja " + std::to_string(bib), false)).startTime = 360000;
}

TEST_F(ClientPageStatesTest, ADroppedRowAndAClosedRowReadApartAndWhole) {
  MakeHomes({"a", "b"}, Build);
  const uint16_t portB = FreePort();
  const uint16_t portC = FreePort();
  ASSERT_NE(portB, portC);
  Settings("a", "Active=1\r\nSend_IP_1=127.0.0.1:" + std::to_string(portB) + " Open\r\nSend_IP_2=127.0.0.1:" +
                    std::to_string(portC) + " Free\r\n");
  Settings("b", "Listening=1\r\nPortti=" + std::to_string(portB) + "\r\n");
  const XWindow mainB = Start("b", {"VerkkoServer"});
  ASSERT_TRUE(mainB) << programs_["b"].TitleList();
  const XWindow mainA = Start("a", {"VerkkoClient"});
  ASSERT_TRUE(mainA) << programs_["a"].TitleList();
  RealProgram& a = programs_["a"];
  RealProgram& b = programs_["b"];

  // B goes away: A tells it in its status bar ("Yhteys poikki: 127.0.0.1:<port>", the
  // state first, read whole in the bar's part); a finish made now waits for B.
  b.Kill();
  ASSERT_TRUE(a.WaitUntil([&] { return LogHas(Home("a"), "Verkkoyhteys poikki"); }, 1500)) << NetworkLinesOf("a");
  TakeKeyboard(a, mainA);
  Finish(a, mainA, 1);
  a.WaitUntil([] { return false; }, 75);  // the status bar and the lamp are redrawn
  a.Screenshot(mainA, "network_real_client_states_status");

  // The client page: B "Open ... (poikki, yritetään uudelleen, odottaa 1)", C "Free ...
  // (suljettu)", each row whole across the list.
  const XWindow sheet = OpenNetworkSheet(a, mainA);
  ASSERT_TRUE(sheet) << a.TitleList();
  a.Key(XK_Tab, ControlMask);
  a.WaitUntilPainted(sheet, 50);
  a.Screenshot(sheet, "network_real_client_states_page");
  a.Focus(sheet);
  a.Key(XK_Escape);
  EXPECT_TRUE(a.WaitUntil([&] { return a.Windows().size() == 1; }, 250)) << a.TitleList();
}

}  // namespace
}  // namespace tikora::program
