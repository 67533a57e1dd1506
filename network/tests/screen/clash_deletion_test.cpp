// Three real workstations, all to all. At A's desk a new entrant is given bib 97, which a
// competitor of H21 holds ("Nroa ei saa vaihtaa", Ilmoita, Kyllä to "Annetaanko numero
// silti?"): the one who held it goes to his clash bib -97 at all three. B then deletes
// either of the two there (the desk's "Poista"). Only the one deleted goes, at every
// workstation: the deletion names him, never the whole class, whatever bib he wears; and
// where the one wearing 97 goes, the one still asking it gets it back at every
// workstation, the deleting one included. The desk where either happens lists the one
// moved under the bib he holds by then, as the desk opened anew does.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "network/tests/screen/desk_steps.h"
#include "network/tests/screen/workstation_crew.h"
#include "registration/registration_ids.h"
#include "registration/tests/screen/two_workstations.h"

namespace tikora::program {
namespace {

using namespace registration_ids;
using desk::RowsOf;
using desk::RowsWith;

// H21 with ten competitors, bibs 91..100 ("Kivi Kalle" holds 97); N20 with one.
void Build() {
  const int h21 = CreateClass(0, "H21", 0);
  for (int bib = 91; bib <= 100; ++bib)
    AddCompetitor(h21, bib, bib == 97 ? std::string("Kivi Kalle") : "Hiihtaja " + std::to_string(bib), false);
  const int n20 = CreateClass(0, "N20", 0);
  AddCompetitor(n20, 7, "Salo Sanni", false);
}

class ClashDeletionTest : public WorkstationCrewTest {
 protected:
  using Rows = std::vector<std::string>;

  // The three started all to all, "Pitaja Aa" given Kivi's 97 at A's desk, and Kivi under
  // -97 at all three.
  void StartWithAClashAtA() {
    main_ = StartAllToAll(Build);
    ASSERT_FALSE(HasFailure());
    RealProgram& a = programs_["a"];

    // A: "Pitaja Aa" with bib 97, given though Kivi holds it.
    const XWindow deskA = desk::Open(a, main_["a"]);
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
    a.WaitUntilPainted(deskA);
    a.Screenshot(deskA, "network_real_clash_given_desk_a");
    const std::vector<uint32_t> listed = desk::ClassListPixels(a, deskA);
    desk::Close(a, deskA);
    ASSERT_FALSE(HasFatalFailure());

    // A's desk listed Kivi under -97 at once, as the desk opened anew lists him.
    const XWindow again = desk::Open(a, main_["a"]);
    ASSERT_TRUE(again) << a.TitleList();
    desk::FindAndChoose(a, again, "Pitaja", "network_real_clash_given_desk_a_opened_again");
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(desk::ClassListPixels(a, again) == listed)
        << "A's desk listed Kivi under 97 beside the new entrant, who took it from him";
    desk::Close(a, again);
    ASSERT_FALSE(HasFatalFailure());

    for (const char* name : {"a", "b", "c"}) {
      const Rows rows = SavedUntil(name, main_[name], [](const Rows& r) {
        return RowsOf(r, "Kivi Kalle bib=-97 ") == 1 && RowsOf(r, "Pitaja Aa bib=97 ") == 1;
      });
      ASSERT_EQ(RowsOf(rows, "Kivi Kalle bib=-97 "), 1u) << name << "\n" << ::testing::PrintToString(rows);
    }
  }

  // B: the one found by `name` at the desk, deleted ("Poista", Kyllä); the desk is left
  // open and returned.
  XWindow DeleteAtB(const std::string& name, const std::string& shot) {
    RealProgram& b = programs_["b"];
    const XWindow deskB = desk::Open(b, main_["b"]);
    EXPECT_TRUE(deskB) << b.TitleList();
    if (deskB) desk::FindAndDelete(b, deskB, name, shot);
    return deskB;
  }

  // Quiet: the saves of all three until they agree and `settled` holds of them (the last
  // ones taken), checked to agree, each then looked at by `check`; the logs of all three
  // go with every failure.
  void ExpectAllAlike(const std::function<bool(const Rows&)>& settled,
                      const std::function<void(const Rows&, const std::string& logs)>& check) {
    Rows atA, atB, atC;
    for (int attempt = 0; attempt < 40; ++attempt) {
      atB = TwoWorkstations::Saved(programs_["b"], main_["b"]);
      atA = TwoWorkstations::Saved(programs_["a"], main_["a"]);
      atC = TwoWorkstations::Saved(programs_["c"], main_["c"]);
      if (!atA.empty() && atA == atB && atB == atC && settled(atA)) break;
      programs_["a"].WaitUntil([] { return false; }, 25);
    }
    const std::string logs = NetworkLinesOf("a") + NetworkLinesOf("b") + NetworkLinesOf("c");
    ASSERT_FALSE(atA.empty() || atB.empty() || atC.empty()) << "no interim save";
    EXPECT_EQ(atA, atB) << Differences(atA, atB) << logs;
    EXPECT_EQ(atB, atC) << Differences(atB, atC) << logs;
    for (const auto& [name, rows] : {std::pair{"A", atA}, std::pair{"B", atB}, std::pair{"C", atC}}) {
      SCOPED_TRACE(std::string("at ") + name);
      check(rows, logs);
      EXPECT_EQ(RowsWith(rows, " class=H21 "), 10u) << "the rest of the class stays\n"
                                                    << ::testing::PrintToString(rows) << logs;
      EXPECT_EQ(RowsOf(rows, "Salo Sanni bib=7 class=N20 "), 1u) << ::testing::PrintToString(rows);
    }
    for (const char* home : {"a", "b", "c"}) {
      const std::string log = LogOf(home);
      EXPECT_EQ(log.find("Uusi sarja H21"), std::string::npos) << home << ": the class was made anew\n" << log;
    }
  }

  std::map<std::string, XWindow> main_;
};

TEST_F(ClashDeletionTest, DeletingTheOneMovedToAClashBibDeletesHimAloneAtEveryWorkstation) {
  StartWithAClashAtA();
  ASSERT_FALSE(HasFatalFailure());
  const XWindow deskB = DeleteAtB("Kivi", "network_real_clash_bib_selected_at_b");
  ASSERT_FALSE(HasFatalFailure());
  desk::Close(programs_["b"], deskB);
  ASSERT_FALSE(HasFatalFailure());

  ExpectAllAlike([](const Rows& rows) { return RowsOf(rows, "Kivi ") == 0; },
                 [](const Rows& rows, const std::string& logs) {
                   EXPECT_EQ(RowsOf(rows, "Kivi "), 0u) << ::testing::PrintToString(rows) << logs;
                   EXPECT_EQ(RowsOf(rows, "Pitaja Aa bib=97 class=H21 "), 1u)
                       << ::testing::PrintToString(rows) << logs;
                 });
  programs_["a"].Screenshot(main_["a"], "network_real_clash_deleted_main_a");
  programs_["c"].Screenshot(main_["c"], "network_real_clash_deleted_main_c");
}

// B deletes the one wearing 97 ("97 ... Pitaja Aa"): Kivi, who still asks 97, gets it
// back at the peers that take the deletion and at B itself, and B's desk lists him so
// (as the desk opened anew does).
TEST_F(ClashDeletionTest, DeletingTheWearerOfAClashedBibGivesItBackAtEveryWorkstation) {
  StartWithAClashAtA();
  ASSERT_FALSE(HasFatalFailure());
  RealProgram& b = programs_["b"];
  const XWindow deskB = DeleteAtB("Pitaja", "network_real_wearer_selected_at_b");
  ASSERT_FALSE(HasFatalFailure());
  b.WaitUntilPainted(deskB);
  b.Screenshot(deskB, "network_real_wearer_deleted_desk_b");
  const std::vector<uint32_t> listed = desk::ClassListPixels(b, deskB);

  ExpectAllAlike([](const Rows& rows) { return RowsOf(rows, "Kivi Kalle bib=97 ") == 1; },
                 [](const Rows& rows, const std::string& logs) {
                   EXPECT_EQ(RowsOf(rows, "Pitaja "), 0u) << ::testing::PrintToString(rows) << logs;
                   EXPECT_EQ(RowsOf(rows, "Kivi Kalle bib=97 class=H21 "), 1u)
                       << "the bib goes back to the one still asking it\n"
                       << ::testing::PrintToString(rows) << logs;
                 });

  desk::Close(b, deskB);
  ASSERT_FALSE(HasFatalFailure());
  const XWindow again = desk::Open(b, main_["b"]);
  ASSERT_TRUE(again) << b.TitleList();
  b.Screenshot(again, "network_real_wearer_deleted_desk_b_opened_again");
  EXPECT_TRUE(desk::ClassListPixels(b, again) == listed)
      << "B's desk listed after the deletion what it holds no more (Kivi under -97)";
  desk::Close(b, again);
}

}  // namespace
}  // namespace tikora::program
