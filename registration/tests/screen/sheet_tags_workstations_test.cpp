// A tag typed on the competitor sheet's identity page of one real workstation stands at
// both: the control page, shown before it, shows the tags too, and its unchanged box
// neither undoes the new tag at A nor sends the old one to B.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "registration/sheet_controls.h"
#include "registration/tests/screen/desk_sheet.h"
#include "registration/tests/screen/sheet_pages.h"
#include "registration/tests/screen/two_workstations.h"

namespace tikora::program {
namespace {

using SheetTagsWorkstationsTest = TwoWorkstationsTest;

constexpr int kIdentityPage = 0;
constexpr int kControlPage = 4;

// The interim save (F2) of `program` as the fixture describes it, each competitor's tags
// after it ("name tags=first,second"). Empty when none was written.
std::vector<std::string> SavedWithTags(RealProgram& program, const XWindow& main) {
  return TwoWorkstations::SavedWith(program, main, [](std::vector<std::string>* rows) {
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      const Competitor& c = CompetitorAt(i);
      rows->push_back(TrimmedField(c.name.data(), static_cast<int>(c.name.size())) + " tags=" + FormatTags(c));
    }
  });
}

bool Holds(const std::vector<std::string>& rows, const std::string& row) {
  return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// Virta carries tag 1111. At A his sheet is opened at the desk, its control page
// ("Rastit") shown, then its identity page ("Nimi"), where 2468 is typed over the tag;
// OK.
TEST_F(SheetTagsWorkstationsTest, ATagTypedOnTheIdentityPageAfterTheControlPageStandsAtAAndB) {
  TwoWorkstations ws;
  const std::string why = ws.Start(root_.path(), [] {
    CreateClass(0, "H21", 0);
    const int i = AddCompetitor(1, 1, "Virta Aatu", false);
    StoreTags(CompetitorAt(i), "1111");
    AddCompetitor(1, 2, "Koski Kalle", false);
  });
  ASSERT_EQ(why, "");
  const std::vector<std::string> before = SavedWithTags(ws.b, ws.mainB);
  ASSERT_TRUE(Holds(before, "Virta Aatu tags=1111")) << ::testing::PrintToString(before);

  RealProgram& a = ws.a;
  XWindow desk, sheet;
  OpenSheetAtTheDesk(a, ws.mainA, "Virta", "Virta Aatu", &desk, &sheet);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(TurnToSheetPage(a, sheet, CompetitorSheetTabs(), kControlPage)) << "the control page did not come";
  a.Screenshot(sheet, "sheet_tags_control_page");
  ASSERT_TRUE(TurnToSheetPage(a, sheet, CompetitorSheetTabs(), kIdentityPage)) << "the identity page did not come";
  ASSERT_TRUE(a.FillControl(sheet, "Urheilijan_ID_tiedot", sheet_ids::kTags, "2468", true));
  a.WaitUntilPainted(sheet);
  a.Screenshot(sheet, "sheet_tags_identity_page_typed");
  ConfirmSheetAndCloseTheDesk(a, desk, sheet, "Virta Aatu");
  if (HasFatalFailure()) return;

  const std::vector<std::string> atA = SavedWithTags(a, ws.mainA);
  ASSERT_TRUE(Holds(atA, "Virta Aatu tags=2468")) << Differences(before, atA);
  ASSERT_TRUE(Holds(atA, "Koski Kalle tags=")) << Differences(before, atA);
  std::vector<std::string> atB;
  ws.b.WaitUntil([&] {
    atB = SavedWithTags(ws.b, ws.mainB);
    return atB == atA;
  }, 20);
  a.Screenshot(ws.mainA, "sheet_tags_sender");
  ws.b.Screenshot(ws.mainB, "sheet_tags_receiver");
  EXPECT_EQ(atB, atA) << ws.Explain(atA, atB);
}

}  // namespace
}  // namespace tikora::program
