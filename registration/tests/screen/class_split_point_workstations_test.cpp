// A split point added on the class sheet of one real workstation reaches the other: the
// class's point list at B holds the new point's window as A's does, entry for entry.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/competition_file.h"
#include "core/point_nodes.h"
#include "registration/class_maintenance.h"
#include "registration/menu_commands.h"
#include "registration/sheet_controls.h"
#include "registration/tests/screen/two_workstations.h"

namespace tikora::program {
namespace {

using ClassSplitPointWorkstationsTest = TwoWorkstationsTest;

// The interim save (F2) of `program`: each class by code with its points that travel
// (fastest 'A', slowest 'V', shooting 'B'), in list order. Empty when none was written.
std::vector<std::string> SavedPoints(RealProgram& program, const XWindow& main) {
  const std::filesystem::path save = program.Home() / "valitalletus.tmp";
  std::filesystem::remove(save);
  program.Focus(main);
  program.Key(XK_F2);
  if (!program.WaitUntil([&] { return std::filesystem::exists(save); }, 300)) return {};
  // The split points are written beside it; the competition file last of all.
  program.WaitUntil([] { return false; }, 10);
  std::vector<std::string> rows;
  Event().Reset();
  if (OpenCompetitionFile(save.string()) < 0) return rows;
  for (int k = 1; k <= Event().ClassCount(); ++k) {
    std::string row = TrimmedField(ClassAt(k).code.data(), 6) + ":";
    VisitClassPoints(k, [&row](const PointNode& n) {
      if (n.kind != 'A' && n.kind != 'B' && n.kind != 'V') return true;
      char text[64];
      snprintf(text, sizeof text, " %c%.3f=%u", n.kind, static_cast<double>(n.key), n.value);
      row += text;
      return true;
    });
    rows.push_back(row);
  }
  Event().Reset();
  return rows;
}

// H21 has a split point at 2.5 km; at A a second one, at 6 km, is added on the split
// page of its class sheet (Sarjat > Sarjatiedot, "&Tiedot").
TEST_F(ClassSplitPointWorkstationsTest, ASplitPointAddedOnTheClassSheetAtAReachesB) {
  TwoWorkstations ws;
  const std::string why = ws.Start(root_.path(), [] {
    for (const char* code : {"H21", "N21"}) CreateClass(0, code, 0);
    SetClassPointNode(1, 2.5f, 30000, 'A', 'V', 70);
    SetClassPointNode(1, 2.5f, 90000, 'V', 'V', 70);
    AddCompetitor(1, 1, "Virtanen Matti", false);
  });
  ASSERT_EQ(why, "");
  const std::vector<std::string> before = SavedPoints(ws.b, ws.mainB);
  ASSERT_EQ(before, (std::vector<std::string>{"H21: A2.500=30000 V2.500=90000", "N21:"}));

  RealProgram& a = ws.a;
  ASSERT_TRUE(a.MenuCommandByClick(ws.mainA, kCmdClassMaintenance)) << a.WalkFailure();
  XWindow classes = a.WaitForWindow("1: H21");
  ASSERT_TRUE(classes) << a.TitleList();
  a.WaitUntil([] { return false; }, 25);
  int x = 0, y = 0;
  ASSERT_TRUE(RealProgram::FootButtonPoint(classes, ClassMaintenanceTemplate(), kClassInfo, &x, &y));
  a.Click(classes, x, y);
  XWindow sheet = a.WaitForWindow("Lis\xc3\xa4tietoa", 300);
  ASSERT_TRUE(sheet) << a.TitleList();
  a.WaitUntil([] { return false; }, 25);
  // The tab "V\xe4liajat ja kierrokset".
  a.Click(sheet, 440, 16);
  a.WaitUntil([] { return false; }, 25);
  ASSERT_TRUE(a.FillControl(sheet, "Sarjan_valiajat", sheet_ids::kSplitDistance, "6", true));
  ASSERT_TRUE(a.FillControl(sheet, "Sarjan_valiajat", sheet_ids::kFastest, "700", true));
  ASSERT_TRUE(a.FillControl(sheet, "Sarjan_valiajat", sheet_ids::kSlowest, "2000", true));
  ASSERT_TRUE(a.ClickPageControl(sheet, "Sarjan_valiajat", sheet_ids::kNewSplit));
  a.WaitUntil([] { return false; }, 25);
  a.Screenshot(sheet, "class_split_point_added");
  // OK at the sheet's foot.
  a.Click(sheet, sheet.width - 6 - 252 + 40, sheet.height - 44 + 9 + 13);
  ASSERT_TRUE(a.WaitForWindowGone("Lis\xc3\xa4tietoa", 300)) << a.TitleList();
  classes = a.WaitForWindow("1: H21");
  ASSERT_TRUE(classes) << a.TitleList();
  a.WaitUntil([] { return false; }, 10);
  ASSERT_TRUE(RealProgram::FootButtonPoint(classes, ClassMaintenanceTemplate(), kClassDone, &x, &y));
  a.Click(classes, x, y);
  ASSERT_TRUE(a.WaitUntil([&] { return a.Windows().size() == 1; })) << a.TitleList();

  const std::vector<std::string> atA = SavedPoints(a, ws.mainA);
  ASSERT_EQ(atA, (std::vector<std::string>{"H21: A2.500=30000 V2.500=90000 A6.000=70000 V6.000=200000", "N21:"}));
  std::vector<std::string> atB;
  for (int attempt = 0; attempt < 20 && atB != atA; ++attempt) {
    atB = SavedPoints(ws.b, ws.mainB);
    if (atB != atA) ws.b.WaitUntil([] { return false; }, 25);
  }
  a.Screenshot(ws.mainA, "class_split_point_sender");
  ws.b.Screenshot(ws.mainB, "class_split_point_receiver");
  EXPECT_EQ(atB, atA) << ws.Explain({}, {});
}

}  // namespace
}  // namespace tikora::program
