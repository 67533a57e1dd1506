// The split page's time sort at one real program reaches the other: two tikora programs,
// each on an X server of its own, A sending its changes to B, which listens. At A the
// operator opens the competitor from the registration desk, sorts the split times on the
// sheet's split page and accepts the sheet; B's interim save holds the sorted splits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/point_nodes.h"
#include "platform/window/dialog.h"
#include "registration/licence_registration.h"
#include "registration/registration_ids.h"
#include "registration/sheet_controls.h"
#include "registration/tests/screen/two_workstations.h"

namespace tikora::program {
namespace {

constexpr int32_t kRaceStart = 360000;  // 1.00.00

// H21 with split points at 2.5 and 5 km; Virta Aatu passed them in the wrong order, as
// a reader that gave the times to the wrong points leaves them.
void SplitsInTheWrongOrder() {
  const int h21 = CreateClass(0, "H21", 0);
  SetClassPointNode(h21, 2.5f, 0, 'V', 'V', 'G');
  SetClassPointNode(h21, 5.0f, 0, 'V', 'V', 'G');
  const int i = AddCompetitor(h21, 1, "Virta Aatu", false);
  CompetitorAt(i).startTime = kRaceStart;
  SetPointNode(true, i, 2.5f, kRaceStart + 60000, 'V');
  SetPointNode(true, i, 5.0f, kRaceStart + 30000, 'V');
}

// Virta Aatu's splits at 2.5 and 5 km in an interim save (F2), "first second"; empty
// when none was written.
std::string SplitsSaved(RealProgram& program, const XWindow& main) {
  std::string splits;
  TwoWorkstations::SavedWith(program, main, [&](std::vector<std::string>*) {
    if (Event().CompetitorCount() < 1) return;
    uint32_t first = 0, second = 0;
    GetCompetitorPointValue(CompetitorAt(0), 2.5f, 'V', &first);
    GetCompetitorPointValue(CompetitorAt(0), 5.0f, 'V', &second);
    splits = std::to_string(first) + " " + std::to_string(second);
  });
  return splits;
}

using SplitSortTwoWorkstationsTest = TwoWorkstationsTest;

TEST_F(SplitSortTwoWorkstationsTest, SplitTimesSortedOnTheSheetAtAAreSortedAtB) {
  TwoWorkstations ws;
  const std::string why = ws.Start(root_.path(), SplitsInTheWrongOrder);
  ASSERT_TRUE(why.empty()) << why;
  RealProgram& a = ws.a;
  const XWindow mainA = ws.mainA;
  const auto settle = [&](int polls) { a.WaitUntil([] { return false; }, polls); };

  // The registration desk, Virta found by name and opened.
  ASSERT_TRUE(a.MenuCommandByClick(mainA, kCmdRegistration)) << a.TitleList();
  XWindow desk = a.WaitForWindow("Ilmoittautuminen", 500);
  ASSERT_TRUE(desk) << a.TitleList();
  settle(25);
  ASSERT_TRUE(a.ClickControl(desk, "LISENSSIT", registration_ids::kCurrentName));
  ASSERT_TRUE(a.WaitForKeyboard(desk)) << "the keyboard never came to the desk";
  a.Type("Virta");
  settle(15);
  ASSERT_TRUE(a.ClickControl(desk, "LISENSSIT", registration_ids::kNameSearch));
  settle(25);
  // The first row of the search's results.
  const platform::DialogTemplate* t = platform::FindDialogTemplate("LISENSSIT");
  ASSERT_NE(t, nullptr);
  for (const auto& c : t->controls) {
    if (c.id != registration_ids::kResultList) continue;
    double sx = 1, sy = 1;
    RealProgram::DialogScale(&sx, &sy);
    const platform::Rect r = platform::DialogUnitsToPixels(c.x, c.y, c.cx, c.cy);
    a.Click(desk, static_cast<int>((r.left + 20) * sx), static_cast<int>((r.top + 6) * sy));
  }
  settle(25);
  ASSERT_TRUE(a.ClickControl(desk, "LISENSSIT", registration_ids::kEdit));
  XWindow sheet = a.WaitForWindow("Virta Aatu", 500);
  ASSERT_TRUE(sheet) << a.TitleList();
  settle(25);

  // Ctrl+Tab twice: "Nimi", "Tulos", "Väliajat"; the sort, then the sheet's OK. The keys
  // go once the server hands them to the sheet.
  ASSERT_TRUE(a.WaitForKeyboard(sheet)) << "the keyboard never came to the sheet";
  for (int k = 0; k < 2; ++k) {
    a.Key(XK_Tab, ControlMask);
    settle(25);
  }
  ASSERT_TRUE(a.ClickPageControl(sheet, "Urhen_Valiaika", sheet_ids::kSplitSort));
  settle(25);
  a.Screenshot(sheet, "results_two_workstations_split_sorted");
  a.Click(sheet, sheet.width - 6 - 252 + 40, sheet.height - 44 + 9 + 13);
  ASSERT_TRUE(a.WaitForWindowGone("Virta Aatu", 500)) << a.TitleList();
  ASSERT_TRUE(a.ClickControl(desk, "LISENSSIT", registration_ids::kDone));
  ASSERT_TRUE(a.WaitForWindowGone("Ilmoittautuminen", 500)) << a.TitleList();

  const std::string sorted = std::to_string(kRaceStart + 30000) + " " + std::to_string(kRaceStart + 60000);
  std::string atB;
  for (int attempt = 0; attempt < 20 && atB != sorted; ++attempt) atB = SplitsSaved(ws.b, ws.mainB);
  ws.b.Screenshot(ws.mainB, "results_two_workstations_split_received");
  EXPECT_EQ(atB, sorted) << "B's splits at 2.5 and 5 km";
}

}  // namespace
}  // namespace tikora::program
