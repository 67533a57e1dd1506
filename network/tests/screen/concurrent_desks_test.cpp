// Two real workstations, each listening and each sending to the other, registering and
// deleting at the same time: the operators' keys go to both by turns, neither waiting
// for what the other did to arrive. Entrants of their own, the same bib given to a new
// entrant at both, a competitor deleted at one while the other has him open on the
// competitor sheet, both ways, and one deleted at A while B's comments window shows him.
// When both are quiet their saves and their comments files hold the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "network/tests/screen/desk_steps.h"
#include "network/tests/screen/free_port.h"
#include "network/tests/screen/workstation_crew.h"
#include "registration/licence_registration.h"
#include "registration/registration_ids.h"
#include "registration/sheet_controls.h"
#include "registration/tests/screen/desk_sheet.h"
#include "registration/tests/screen/two_workstations.h"
#include "results/comments.h"

namespace tikora::program {
namespace {

using namespace registration_ids;
using ConcurrentDesksTest = WorkstationCrewTest;

constexpr const char* kDesk = "LISENSSIT";
constexpr const char* kIdentityPage = "Urheilijan_ID_tiedot";

void Build() {
  CreateClass(0, "H21", 0);
  AddCompetitor(1, 1, "Virta Aatu", false);
  AddCompetitor(1, 2, "Koski Kalle", false);
  AddCompetitor(1, 3, "Lahti Lauri", false);
  CreateClass(0, "N20", 0);
  AddCompetitor(2, 7, "Salo Sanni", false);
}

// An entrant typed into the desk with a bib of the operator's own ("Nroa ei saa
// vaihtaa" ticked once, when `tickKeepBib`), not yet registered.
void TypeEntrant(RealProgram& program, const XWindow& desk, const std::string& name, int bib, bool tickKeepBib) {
  ASSERT_TRUE(program.FillControl(desk, kDesk, kNameEdit, name));
  if (tickKeepBib) {
    ASSERT_TRUE(program.ClickControl(desk, kDesk, kKeepBib));
  }
  ASSERT_TRUE(program.FillControl(desk, kDesk, kBibEdit, std::to_string(bib)));
}

TEST_F(ConcurrentDesksTest, RegisteringAndDeletingAtBothAtOnceLeavesBothHoldingTheSameRecords) {
  MakeHomes({"a", "b"}, Build);
  const uint16_t portA = FreePort(), portB = FreePort();
  Settings("a", ListenAndSendTo(portA, {portB}));
  Settings("b", ListenAndSendTo(portB, {portA}));
  const XWindow mainB = Start("b", {"VerkkoServer", "VerkkoClient"});
  ASSERT_TRUE(mainB) << programs_["b"].TitleList();
  const XWindow mainA = Start("a", {"VerkkoServer", "VerkkoClient"});
  ASSERT_TRUE(mainA) << programs_["a"].TitleList();
  RealProgram& a = programs_["a"];
  RealProgram& b = programs_["b"];

  // Both desks open; an entrant of each, then bib 30 for a new entrant at both.
  const XWindow deskA = desk::Open(a, mainA);
  ASSERT_TRUE(deskA) << a.TitleList();
  const XWindow deskB = desk::Open(b, mainB);
  ASSERT_TRUE(deskB) << b.TitleList();
  TypeEntrant(a, deskA, "Aalto Aino", 21, true);
  TypeEntrant(b, deskB, "Berg Bruno", 22, true);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(a.ClickControl(deskA, kDesk, kRegister));
  ASSERT_TRUE(b.ClickControl(deskB, kDesk, kRegister));
  TypeEntrant(a, deskA, "Uusi Antti", 30, false);
  TypeEntrant(b, deskB, "Uusi Bertta", 30, false);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(a.ClickControl(deskA, kDesk, kRegister));
  ASSERT_TRUE(b.ClickControl(deskB, kDesk, kRegister));
  // The other desk's 30 may have come before this one's "Ilmoita": the operator is asked,
  // and answers No (the default), so one bib 30 stands. Else both gave 30 at once.
  bool asked = false;
  for (RealProgram* program : {&a, &b}) {
    if (const XWindow box = program->WaitForWindow("Sama numero sarjassa", 150)) {
      asked = true;
      program->WaitUntilPainted(box);
      program->ClickBoxButton(box, 1, 2);
      ASSERT_TRUE(program->WaitForWindowGone("Sama numero sarjassa")) << program->TitleList();
    }
  }
  // Given at both at once, both entrants stay: the one made later keeps 30, the other
  // goes to -30, and both operators are told in the status bar.
  if (!asked) {
    for (const char* home : {"a", "b"})
      ASSERT_TRUE(programs_[home].WaitUntil([&] { return LogOf(home).find("Verkko: sama numero uudelle") != std::string::npos; }))
          << LogOf(home);
    a.WaitUntilPainted(mainA);
    a.Screenshot(mainA, "network_real_concurrent_same_bib_told_at_a");
    b.Screenshot(mainB, "network_real_concurrent_same_bib_told_at_b");
  }
  a.WaitUntilPainted(deskA);
  b.WaitUntilPainted(deskB);
  a.Screenshot(deskA, "network_real_concurrent_desk_a_registered");
  b.Screenshot(deskB, "network_real_concurrent_desk_b_registered");
  desk::Close(b, deskB);
  ASSERT_FALSE(HasFatalFailure());

  // B opens Virta's sheet; A deletes Virta; B renames him and confirms.
  XWindow deskB2, sheetB;
  OpenSheetAtTheDesk(b, mainB, "Virta", "Virta Aatu", &deskB2, &sheetB);
  ASSERT_FALSE(HasFatalFailure());
  desk::FindAndDelete(a, deskA, "Virta", "network_real_concurrent_delete_at_a");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(b.FillControl(sheetB, kIdentityPage, sheet_ids::kName, "Virta Veikko", true));
  b.WaitUntilPainted(sheetB);
  b.Screenshot(sheetB, "network_real_concurrent_sheet_at_b");
  ConfirmSheetAndCloseTheDesk(b, deskB2, sheetB, "Virta Aatu");
  ASSERT_FALSE(HasFatalFailure());
  desk::Close(a, deskA);
  ASSERT_FALSE(HasFatalFailure());

  // The same the other way: A opens Koski's sheet; B deletes Koski; A changes his club.
  XWindow deskA2, sheetA;
  OpenSheetAtTheDesk(a, mainA, "Koski", "Koski Kalle", &deskA2, &sheetA);
  ASSERT_FALSE(HasFatalFailure());
  const XWindow deskB3 = desk::Open(b, mainB);
  ASSERT_TRUE(deskB3) << b.TitleList();
  desk::FindAndDelete(b, deskB3, "Koski", "network_real_concurrent_delete_at_b");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(a.FillControl(sheetA, kIdentityPage, sheet_ids::kClub, "Kalevan Kisa", true));
  ConfirmSheetAndCloseTheDesk(a, deskA2, sheetA, "Koski Kalle");
  ASSERT_FALSE(HasFatalFailure());
  desk::Close(b, deskB3);
  ASSERT_FALSE(HasFatalFailure());

  // B opens the comments window on Salo (class N20, the first of its list); A deletes
  // Salo. At B the deletion waits for the window; B writes a comment on her and closes
  // it, and she goes, her comment with her.
  ASSERT_TRUE(b.MenuCommandByClick(mainB, kCmdOpenComments));
  const XWindow notesB = b.WaitForWindow("kommentit", 500);
  ASSERT_TRUE(notesB) << b.TitleList();
  b.WaitUntilPainted(notesB);
  ASSERT_TRUE(b.ChooseComboRow(notesB, "OUNASVAARA", kCommentClassCombo, 2, 3));
  b.WaitUntilPainted(notesB);
  const platform::DialogTemplate* notes = platform::FindDialogTemplate("OUNASVAARA");
  ASSERT_NE(notes, nullptr);
  int x = 0, y = 0;
  ASSERT_TRUE(RealProgram::TemplatePoint(*notes, kCommentCompetitorList, &x, &y, true));
  b.Click(notesB, x, y);
  b.WaitUntilPainted(notesB);
  b.Screenshot(notesB, "network_real_concurrent_comments_open_at_b");
  const XWindow deskA3 = desk::Open(a, mainA);
  ASSERT_TRUE(deskA3) << a.TitleList();
  desk::FindAndDelete(a, deskA3, "Salo", "network_real_concurrent_delete_shown_in_comments");
  ASSERT_FALSE(HasFatalFailure());
  desk::Close(a, deskA3);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(b.WaitUntil([&] { return LogOf("b").find("on haluttu poistaa.. Nro 7 ") != std::string::npos; }))
      << LogOf("b");
  ASSERT_TRUE(b.FillControl(notesB, "OUNASVAARA", kCommentText, "Sauvat vaihdettu"));
  b.WaitUntilPainted(notesB);
  b.Screenshot(notesB, "network_real_concurrent_comments_at_b");
  ASSERT_TRUE(b.ClickControl(notesB, "OUNASVAARA", kCommentAccept));
  ASSERT_TRUE(b.WaitUntil([&] { return platform::ProfileGetString("N20-7", "1", "", (Home("b") / "kisa.txt").string()) == "Sauvat vaihdettu"; }))
      << "B did not keep the comment";
  ASSERT_TRUE(b.ClickControl(notesB, "OUNASVAARA", kCommentDone));
  ASSERT_TRUE(b.WaitForWindowGone("kommentit", 250)) << b.TitleList();

  // Quiet: the saves of both until they agree (the last ones taken).
  std::vector<std::string> atA, atB;
  for (int attempt = 0; attempt < 40; ++attempt) {
    atA = TwoWorkstations::Saved(a, mainA);
    atB = TwoWorkstations::Saved(b, mainB);
    if (!atA.empty() && atA == atB) break;
    a.WaitUntil([] { return false; }, 25);
  }
  a.Screenshot(mainA, "network_real_concurrent_main_a");
  b.Screenshot(mainB, "network_real_concurrent_main_b");
  const std::string logs = NetworkLinesOf("a") + NetworkLinesOf("b");
  ASSERT_FALSE(atA.empty() || atB.empty()) << "no interim save";
  EXPECT_EQ(atA, atB) << Differences(atA, atB) << logs;
  for (const auto& [name, rows] : {std::pair{"A", atA}, std::pair{"B", atB}}) {
    SCOPED_TRACE(std::string("at ") + name);
    EXPECT_EQ(desk::RowsOf(rows, "Virta "), 0u) << "deleted at A while edited at B\n" << ::testing::PrintToString(rows) << logs;
    EXPECT_EQ(desk::RowsOf(rows, "Koski "), 0u) << "deleted at B while edited at A\n" << ::testing::PrintToString(rows) << logs;
    EXPECT_EQ(desk::RowsOf(rows, "Lahti Lauri bib=3 "), 1u) << ::testing::PrintToString(rows);
    EXPECT_EQ(desk::RowsOf(rows, "Salo "), 0u) << "deleted at A while B's comments window showed her\n"
                                         << ::testing::PrintToString(rows) << logs;
    EXPECT_EQ(desk::RowsOf(rows, "Aalto Aino bib=21 "), 1u) << ::testing::PrintToString(rows) << logs;
    EXPECT_EQ(desk::RowsOf(rows, "Berg Bruno bib=22 "), 1u) << ::testing::PrintToString(rows) << logs;
    EXPECT_EQ(desk::RowsWith(rows, " bib=30 "), 1u) << ::testing::PrintToString(rows) << logs;
  }
  const std::string notesA = RealProgram::ReadFile(Home("a") / "kisa.txt");
  const std::string notesAtB = RealProgram::ReadFile(Home("b") / "kisa.txt");
  EXPECT_EQ(notesA, notesAtB) << "the comments files differ";
  EXPECT_EQ(notesAtB.find("N20-7"), std::string::npos) << notesAtB;
  // Bib 30 given at both at once: the operators hear of it, and neither entrant is lost.
  if (!asked) {
    EXPECT_NE(logs.find("sama numero uudelle kilpailijalle"), std::string::npos) << logs;
    for (const auto& rows : {atA, atB}) {
      EXPECT_EQ(desk::RowsOf(rows, "Uusi Antti "), 1u) << ::testing::PrintToString(rows) << logs;
      EXPECT_EQ(desk::RowsOf(rows, "Uusi Bertta "), 1u) << ::testing::PrintToString(rows) << logs;
      EXPECT_EQ(desk::RowsWith(rows, " bib=-30 "), 1u) << ::testing::PrintToString(rows) << logs;
    }
  }
  EXPECT_EQ(a.TitleList(), "[" + (Home("a") / "kisa.dat").string() + "] ") << "a box left at A";
  EXPECT_EQ(b.TitleList(), "[" + (Home("b") / "kisa.dat").string() + "] ") << "a box left at B";
}

}  // namespace
}  // namespace tikora::program
