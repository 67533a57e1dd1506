// Three real workstations, all to all. At A's desk a new entrant is given bib 97, which a
// competitor of H21 holds ("Nroa ei saa vaihtaa", Ilmoita, Kyllä to "Annetaanko numero
// silti?"): the one who held it goes to his clash bib -97 at all three. B then deletes him
// there (the desk's "Poista"). Only he goes, at every workstation: the deletion names him,
// never the whole class, whatever bib he wears.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "network/tests/screen/desk_steps.h"
#include "network/tests/screen/free_port.h"
#include "network/tests/screen/workstation_crew.h"
#include "registration/registration_ids.h"
#include "registration/tests/screen/two_workstations.h"

namespace tikora::program {
namespace {

using namespace registration_ids;
using desk::RowsOf;
using desk::RowsWith;
using ClashDeletionTest = WorkstationCrewTest;

// H21 with ten competitors, bibs 91..100 ("Kivi Kalle" holds 97); N20 with one.
void Build() {
  const int h21 = CreateClass(0, "H21", 0);
  for (int bib = 91; bib <= 100; ++bib)
    AddCompetitor(h21, bib, bib == 97 ? std::string("Kivi Kalle") : "Hiihtaja " + std::to_string(bib), false);
  const int n20 = CreateClass(0, "N20", 0);
  AddCompetitor(n20, 7, "Salo Sanni", false);
}

TEST_F(ClashDeletionTest, DeletingTheOneMovedToAClashBibDeletesHimAloneAtEveryWorkstation) {
  MakeHomes({"a", "b", "c"}, Build);
  const uint16_t portA = FreePort(), portB = FreePort(), portC = FreePort();
  Settings("a", ListenAndSendTo(portA, {portB, portC}));
  Settings("b", ListenAndSendTo(portB, {portA, portC}));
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

  // A: "Pitaja Aa" with bib 97, given though Kivi holds it.
  const XWindow deskA = desk::Open(a, mainA);
  ASSERT_TRUE(deskA) << a.TitleList();
  ASSERT_TRUE(a.FillControl(deskA, desk::kTemplate, kNameEdit, "Pitaja Aa"));
  ASSERT_TRUE(a.ClickControl(deskA, desk::kTemplate, kKeepBib));
  ASSERT_TRUE(a.FillControl(deskA, desk::kTemplate, kBibEdit, "97"));
  ASSERT_TRUE(a.ClickControl(deskA, desk::kTemplate, kRegister));
  const XWindow ask = a.WaitForWindow("Sama numero sarjassa");
  ASSERT_TRUE(ask) << a.TitleList();
  a.WaitUntilPainted(ask);
  a.Screenshot(ask, "network_real_clash_given_all_the_same_at_a");
  a.ClickBoxButton(ask, 0, 2);
  ASSERT_TRUE(a.WaitForWindowGone("Sama numero sarjassa")) << a.TitleList();
  desk::Close(a, deskA);
  ASSERT_FALSE(HasFatalFailure());

  // Kivi under -97 at all three before B deletes him.
  const std::vector<std::pair<std::string, XWindow>> crew = {{"a", mainA}, {"b", mainB}, {"c", mainC}};
  for (const auto& [name, main] : crew) {
    std::vector<std::string> rows;
    for (int attempt = 0; attempt < 40; ++attempt) {
      rows = TwoWorkstations::Saved(programs_[name], main);
      if (RowsOf(rows, "Kivi Kalle bib=-97 ") == 1 && RowsOf(rows, "Pitaja Aa bib=97 ") == 1) break;
      programs_[name].WaitUntil([] { return false; }, 25);
    }
    ASSERT_EQ(RowsOf(rows, "Kivi Kalle bib=-97 "), 1u) << name << "\n" << ::testing::PrintToString(rows);
  }

  // B: Kivi found at the desk and deleted ("Poista", Kyllä).
  const XWindow deskB = desk::Open(b, mainB);
  ASSERT_TRUE(deskB) << b.TitleList();
  desk::FindAndDelete(b, deskB, "Kivi", "network_real_clash_bib_selected_at_b");
  ASSERT_FALSE(HasFatalFailure());
  desk::Close(b, deskB);
  ASSERT_FALSE(HasFatalFailure());

  // Quiet: the saves of all three until they agree (the last ones taken).
  std::vector<std::string> atA, atB, atC;
  for (int attempt = 0; attempt < 40; ++attempt) {
    atB = TwoWorkstations::Saved(b, mainB);
    atA = TwoWorkstations::Saved(a, mainA);
    atC = TwoWorkstations::Saved(c, mainC);
    if (!atA.empty() && atA == atB && atB == atC && RowsOf(atA, "Kivi ") == 0) break;
    a.WaitUntil([] { return false; }, 25);
  }
  a.Screenshot(mainA, "network_real_clash_deleted_main_a");
  c.Screenshot(mainC, "network_real_clash_deleted_main_c");
  const std::string logs = NetworkLinesOf("a") + NetworkLinesOf("b") + NetworkLinesOf("c");
  ASSERT_FALSE(atA.empty() || atB.empty() || atC.empty()) << "no interim save";
  EXPECT_EQ(atA, atB) << Differences(atA, atB) << logs;
  EXPECT_EQ(atB, atC) << Differences(atB, atC) << logs;
  for (const auto& [name, rows] : {std::pair{"A", atA}, std::pair{"B", atB}, std::pair{"C", atC}}) {
    SCOPED_TRACE(std::string("at ") + name);
    EXPECT_EQ(RowsOf(rows, "Kivi "), 0u) << ::testing::PrintToString(rows) << logs;
    EXPECT_EQ(RowsOf(rows, "Pitaja Aa bib=97 class=H21 "), 1u) << ::testing::PrintToString(rows) << logs;
    EXPECT_EQ(RowsWith(rows, " class=H21 "), 10u) << "the rest of the class stays\n"
                                                  << ::testing::PrintToString(rows) << logs;
    EXPECT_EQ(RowsOf(rows, "Salo Sanni bib=7 class=N20 "), 1u) << ::testing::PrintToString(rows);
  }
  for (const char* home : {"a", "b", "c"}) {
    const std::string log = LogOf(home);
    EXPECT_EQ(log.find("Uusi sarja H21"), std::string::npos) << home << ": the class was made anew\n" << log;
  }
}

}  // namespace
}  // namespace tikora::program
