// Three real workstations, all to all. A and B close their rows to C on the client page
// ("Sulje valitut"), so that C hears of nothing they do. A deletes a no-show, H21 104, at
// the desk; B, having seen that, gives 104 to a new entrant; C, unaware of both, deletes
// the no-show a little later by the clock. Once A and B connect their rows to C again
// ("Yhdistä valitut") all three end equal, the new entrant held at every one: C's
// deletion named the no-show, never whoever wears his bib since.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/tests/screen/desk_steps.h"
#include "network/tests/screen/free_port.h"
#include "network/tests/screen/network_sheet_program.h"
#include "network/tests/screen/workstation_crew.h"
#include "registration/registration_ids.h"
#include "registration/tests/screen/two_workstations.h"

namespace tikora::program {
namespace {

using namespace registration_ids;
using desk::RowsOf;
using DeletedTwiceTest = WorkstationCrewTest;

// H21 of ten, bibs 101..110 ("Poissa Pekka" holds 104); N20 of one.
void Build() {
  const int h21 = CreateClass(0, "H21", 0);
  for (int bib = 101; bib <= 110; ++bib)
    AddCompetitor(h21, bib, bib == 104 ? std::string("Poissa Pekka") : "Hiihtaja " + std::to_string(bib), false);
  const int n20 = CreateClass(0, "N20", 0);
  AddCompetitor(n20, 7, "Salo Sanni", false);
}

// At the desk: the one found by `name` deleted ("Poista", Kyllä), the desk closed.
void DeleteAtDesk(RealProgram& program, const XWindow& main, const std::string& name, const std::string& shot) {
  const XWindow found = desk::Open(program, main);
  ASSERT_TRUE(found) << program.TitleList();
  desk::FindAndDelete(program, found, name, shot);
  if (::testing::Test::HasFatalFailure()) return;
  desk::Close(program, found);
}

TEST_F(DeletedTwiceTest, ABibDeletedGivenAnewAndDeletedAgainByOneUnawareKeepsTheNewEntrantEverywhere) {
  MakeHomes({"a", "b", "c"}, Build);
  const uint16_t portA = FreePort(), portB = FreePort(), portC = FreePort();
  // C is the first send row of A and of B.
  Settings("a", ListenAndSendTo(portA, {portC, portB}));
  Settings("b", ListenAndSendTo(portB, {portC, portA}));
  Settings("c", ListenAndSendTo(portC, {portA, portB}));
  const XWindow mainC = Start("c", {"VerkkoServer", "VerkkoClient"});
  ASSERT_TRUE(mainC) << programs_["c"].TitleList();
  const XWindow mainB = Start("b", {"VerkkoServer", "VerkkoClient"});
  ASSERT_TRUE(mainB) << programs_["b"].TitleList();
  const XWindow mainA = Start("a", {"VerkkoServer", "VerkkoClient"});
  ASSERT_TRUE(mainA) << programs_["a"].TitleList();
  RealProgram& a = programs_["a"];
  RealProgram& b = programs_["b"];
  RealProgram& c = programs_["c"];

  // A and B close their rows to C.
  OnFirstSendRow(a, mainA, true, kCloseChosen, "network_real_deleted_twice_row_closed_at_a");
  ASSERT_FALSE(HasFatalFailure());
  OnFirstSendRow(b, mainB, true, kCloseChosen, "network_real_deleted_twice_row_closed_at_b");
  ASSERT_FALSE(HasFatalFailure());

  // A deletes the no-show; B sees it.
  DeleteAtDesk(a, mainA, "Poissa", "network_real_deleted_twice_no_show_at_a");
  ASSERT_FALSE(HasFatalFailure());
  std::vector<std::string> rows;
  for (int attempt = 0; attempt < 40; ++attempt) {
    rows = TwoWorkstations::Saved(b, mainB);
    if (!rows.empty() && RowsOf(rows, "Poissa ") == 0) break;
    b.WaitUntil([] { return false; }, 25);
  }
  ASSERT_EQ(RowsOf(rows, "Poissa "), 0u) << "B never saw A's deletion\n" << ::testing::PrintToString(rows);

  // B gives 104 to a new entrant.
  const XWindow deskB = desk::Open(b, mainB);
  ASSERT_TRUE(deskB) << b.TitleList();
  ASSERT_TRUE(b.FillControl(deskB, desk::kTemplate, kNameEdit, "Uusi Urho"));
  ASSERT_TRUE(b.ClickControl(deskB, desk::kTemplate, kKeepBib));
  ASSERT_TRUE(b.FillControl(deskB, desk::kTemplate, kBibEdit, "104"));
  ASSERT_TRUE(b.ClickControl(deskB, desk::kTemplate, kRegister));
  b.WaitUntilPainted(deskB);
  b.Screenshot(deskB, "network_real_deleted_twice_new_entrant_at_b");
  EXPECT_FALSE(b.FindWindow("Sama numero sarjassa")) << "104 was still held at B";
  desk::Close(b, deskB);
  ASSERT_FALSE(HasFatalFailure());
  rows = TwoWorkstations::Saved(b, mainB);
  ASSERT_EQ(RowsOf(rows, "Uusi Urho bib=104 class=H21 "), 1u) << ::testing::PrintToString(rows);

  // A second later by the clock C, which still holds the no-show and not the entrant,
  // deletes him.
  b.WaitUntil([] { return false; }, 1000);
  rows = TwoWorkstations::Saved(c, mainC);
  ASSERT_EQ(RowsOf(rows, "Poissa Pekka bib=104 "), 1u) << "C was not unaware\n" << ::testing::PrintToString(rows);
  ASSERT_EQ(RowsOf(rows, "Uusi Urho "), 0u) << "C was not unaware\n" << ::testing::PrintToString(rows);
  DeleteAtDesk(c, mainC, "Poissa", "network_real_deleted_twice_no_show_at_c");
  ASSERT_FALSE(HasFatalFailure());

  // A and B connect their rows to C again.
  OnFirstSendRow(a, mainA, false, kConnectChosen, "network_real_deleted_twice_row_connected_at_a");
  ASSERT_FALSE(HasFatalFailure());
  OnFirstSendRow(b, mainB, false, kConnectChosen, "network_real_deleted_twice_row_connected_at_b");
  ASSERT_FALSE(HasFatalFailure());

  // Quiet: the saves of all three until they agree (the last ones taken).
  std::vector<std::string> atA, atB, atC;
  for (int attempt = 0; attempt < 40; ++attempt) {
    atA = TwoWorkstations::Saved(a, mainA);
    atB = TwoWorkstations::Saved(b, mainB);
    atC = TwoWorkstations::Saved(c, mainC);
    if (!atA.empty() && atA == atB && atB == atC && RowsOf(atC, "Uusi Urho ") == 1) break;
    a.WaitUntil([] { return false; }, 25);
  }
  a.Screenshot(mainA, "network_real_deleted_twice_main_a");
  b.Screenshot(mainB, "network_real_deleted_twice_main_b");
  c.Screenshot(mainC, "network_real_deleted_twice_main_c");
  // Each desk's list of the class, for a person to look at: 104 is Uusi Urho's.
  for (const auto& [name, main] : {std::pair{"a", mainA}, std::pair{"b", mainB}, std::pair{"c", mainC}}) {
    RealProgram& program = programs_[name];
    const XWindow shown = desk::Open(program, main);
    ASSERT_TRUE(shown) << name << " " << program.TitleList();
    program.Screenshot(shown, std::string("network_real_deleted_twice_desk_") + name);
    desk::Close(program, shown);
    ASSERT_FALSE(HasFatalFailure());
  }
  const std::string logs = NetworkLinesOf("a") + NetworkLinesOf("b") + NetworkLinesOf("c");
  ASSERT_FALSE(atA.empty() || atB.empty() || atC.empty()) << "no interim save";
  EXPECT_EQ(atA, atB) << Differences(atA, atB) << logs;
  EXPECT_EQ(atB, atC) << Differences(atB, atC) << logs;
  for (const auto& [name, held] : {std::pair{"A", atA}, std::pair{"B", atB}, std::pair{"C", atC}}) {
    SCOPED_TRACE(std::string("at ") + name);
    EXPECT_EQ(RowsOf(held, "Uusi Urho bib=104 class=H21 "), 1u) << ::testing::PrintToString(held) << logs;
    EXPECT_EQ(RowsOf(held, "Poissa "), 0u) << ::testing::PrintToString(held) << logs;
    EXPECT_EQ(RowsOf(held, "Hiihtaja "), 9u) << ::testing::PrintToString(held) << logs;
  }
  for (const auto& [name, program] : {std::pair{"a", &a}, std::pair{"b", &b}, std::pair{"c", &c}})
    EXPECT_EQ(program->Windows().size(), 1u) << name << ": a box over the window: " << program->TitleList();
}

}  // namespace
}  // namespace tikora::program
