// A competitor changed on the competitor sheet of one real workstation ends the same at
// the other: the sheet sends nothing itself, the changes found after it closes carry
// the new bib and club to B.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "registration/licence_registration.h"
#include "registration/menu_commands.h"
#include "registration/registration_ids.h"
#include "registration/sheet_controls.h"
#include "registration/tests/screen/desk_sheet.h"
#include "registration/tests/screen/two_workstations.h"

namespace tikora::program {
namespace {

using CompetitorSheetWorkstationsTest = TwoWorkstationsTest;

TEST_F(CompetitorSheetWorkstationsTest, ABibAndClubChangedOnTheSheetAtAReachB) {
  TwoWorkstations ws;
  const std::string why = ws.Start(root_.path(), [] {
    CreateClass(0, "H21", 0);
    const int i = AddCompetitor(1, 1, "Virta Aatu", false);
    FillField(CompetitorAt(i).club.data(), 36, "Vuokatti Ski");
    AddCompetitor(1, 2, "Koski Kalle", false);
  });
  ASSERT_EQ(why, "");
  const std::vector<std::string> before = TwoWorkstations::Saved(ws.b, ws.mainB);
  ASSERT_FALSE(before.empty()) << "B wrote no interim save";

  // The registration desk: Virta found by name, his sheet opened with "Korjaa".
  RealProgram& a = ws.a;
  XWindow desk, sheet;
  OpenSheetAtTheDesk(a, ws.mainA, "Virta", "Virta Aatu", &desk, &sheet);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(a.FillControl(sheet, "Urheilijan_ID_tiedot", sheet_ids::kBib, "7", true));
  ASSERT_TRUE(a.FillControl(sheet, "Urheilijan_ID_tiedot", sheet_ids::kClub, "Kalevan Kisa", true));
  a.WaitUntilPainted(sheet);
  a.Screenshot(sheet, "competitor_sheet_workstations_sheet_at_a");
  ConfirmSheetAndCloseTheDesk(a, desk, sheet, "Virta Aatu");
  if (HasFatalFailure()) return;

  const std::vector<std::string> atA = TwoWorkstations::Saved(a, ws.mainA);
  ASSERT_FALSE(atA.empty()) << "A wrote no interim save";
  bool changed = false;
  for (const std::string& row : atA)
    changed |= row.rfind("Virta Aatu bib=7 class=H21 club=Kalevan Kisa", 0) == 0;
  ASSERT_TRUE(changed) << Differences(before, atA);
  const std::vector<std::string> atB = ws.SavedAtB(atA, "competitor_sheet_workstations");
  EXPECT_EQ(atB, atA) << ws.Explain(atA, atB);
}

}  // namespace
}  // namespace tikora::program
