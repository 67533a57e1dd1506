// A split point's reader channel typed on the class sheet of one real workstation reaches
// the other: the point at B reads from the same channel and reader number as at A, both
// for a point whose channel alone changed and for a point added with a channel of its own.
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
#include "registration/tests/screen/sheet_pages.h"
#include "registration/tests/screen/two_workstations.h"

namespace tikora::program {
namespace {

using SplitPointReaderWorkstationsTest = TwoWorkstationsTest;

// The interim save (F2) of `program`: each class by code with its split points' windows
// (fastest 'A', slowest 'V') and the channel and reader number each reads from, in list
// order. Empty when none was written.
std::vector<std::string> SavedReaders(RealProgram& program, const XWindow& main) {
  const std::filesystem::path save = program.Home() / "valitalletus.tmp";
  std::filesystem::remove(save);
  program.Focus(main);
  program.Key(XK_F2);
  if (!program.WaitUntil([&] { return std::filesystem::exists(save); }, 300)) return {};
  std::vector<std::string> rows;
  // The split points are written beside the competition file: a read that finds the
  // competition but not yet its points is read again.
  program.WaitUntil([&] {
    rows.clear();
    Event().Reset();
    if (OpenCompetitionFile(save.string()) < 0) return false;
    bool points = false;
    for (int k = 1; k <= Event().ClassCount(); ++k) {
      std::string row = TrimmedField(ClassAt(k).code.data(), 6) + ":";
      VisitClassPoints(k, [&](const PointNode& n) {
        if (n.kind != 'A' && n.kind != 'V') return true;
        char text[64];
        snprintf(text, sizeof text, " %c%.3f=%u(%c,%u)", n.kind, static_cast<double>(n.key), n.value,
                 n.channel < 32 ? ' ' : static_cast<char>(n.channel), n.reader);
        row += text;
        points = true;
        return true;
      });
      rows.push_back(row);
    }
    Event().Reset();
    return points;
  }, 100);
  return rows;
}

// H21 has a split point at 2.5 km read from channel 'V' by reader 70. At A, on the split
// page of its class sheet (Sarjat > Sarjatiedot, "&Tiedot"), the point is given channel
// 'E' (reader 248) with its window unchanged ("&Muuta aikarajat"), and a point at 6 km is
// added on channel '2' ("&Uusi").
TEST_F(SplitPointReaderWorkstationsTest, AChannelTypedOnTheSplitPageAtAIsTheChannelAndReaderAtB) {
  TwoWorkstations ws;
  const std::string why = ws.Start(root_.path(), [] {
    for (const char* code : {"H21", "N21"}) CreateClass(0, code, 0);
    SetClassPointNode(1, 2.5f, 30000, 'A', 'V', 70);
    SetClassPointNode(1, 2.5f, 90000, 'V', 'V', 70);
    AddCompetitor(1, 1, "Virtanen Matti", false);
  });
  ASSERT_EQ(why, "");
  const std::vector<std::string> before = SavedReaders(ws.b, ws.mainB);
  ASSERT_EQ(before, (std::vector<std::string>{"H21: A2.500=30000(V,70) V2.500=90000(V,70)", "N21:"}));

  RealProgram& a = ws.a;
  ASSERT_TRUE(a.MenuCommandByClick(ws.mainA, kCmdClassMaintenance)) << a.WalkFailure();
  XWindow classes = a.WaitForWindow("1: H21");
  ASSERT_TRUE(classes) << a.TitleList();
  a.WaitUntilPainted(classes);
  int x = 0, y = 0;
  ASSERT_TRUE(RealProgram::FootButtonPoint(classes, ClassMaintenanceTemplate(), kClassInfo, &x, &y));
  a.Click(classes, x, y);
  XWindow sheet = a.WaitForWindow("Lis\xc3\xa4tietoa", 300);
  ASSERT_TRUE(sheet) << a.TitleList();
  a.WaitUntilPainted(sheet);
  ASSERT_TRUE(TurnToSheetPage(a, sheet, ClassSheetTabs(), 4)) << "the split page did not come";
  // The page opens on its first point, 2.5 km: its channel alone is changed.
  a.Screenshot(sheet, "split_point_reader_page_shown");
  ASSERT_TRUE(a.FillControl(sheet, "Sarjan_valiajat", sheet_ids::kChannel, "E", true));
  a.WaitUntilPainted(sheet);
  ASSERT_TRUE(a.ClickPageControl(sheet, "Sarjan_valiajat", sheet_ids::kChangeLimits));
  a.WaitUntilPainted(sheet);
  a.Screenshot(sheet, "split_point_reader_channel_changed");
  // A new point at 6 km on channel '2'.
  ASSERT_TRUE(a.FillControl(sheet, "Sarjan_valiajat", sheet_ids::kSplitDistance, "6", true));
  ASSERT_TRUE(a.FillControl(sheet, "Sarjan_valiajat", sheet_ids::kChannel, "2", true));
  ASSERT_TRUE(a.FillControl(sheet, "Sarjan_valiajat", sheet_ids::kFastest, "700", true));
  ASSERT_TRUE(a.FillControl(sheet, "Sarjan_valiajat", sheet_ids::kSlowest, "2000", true));
  a.WaitUntilPainted(sheet);
  ASSERT_TRUE(a.ClickPageControl(sheet, "Sarjan_valiajat", sheet_ids::kNewSplit));
  a.WaitUntilPainted(sheet);
  a.Screenshot(sheet, "split_point_reader_added");
  // OK at the sheet's foot.
  a.Click(sheet, sheet.width - 6 - 252 + 40, sheet.height - 44 + 9 + 13);
  ASSERT_TRUE(a.WaitForWindowGone("Lis\xc3\xa4tietoa", 300)) << a.TitleList();
  classes = a.WaitForWindow("1: H21");
  ASSERT_TRUE(classes) << a.TitleList();
  a.WaitUntilPainted(classes);
  ASSERT_TRUE(RealProgram::FootButtonPoint(classes, ClassMaintenanceTemplate(), kClassDone, &x, &y));
  a.Click(classes, x, y);
  ASSERT_TRUE(a.WaitUntil([&] { return a.Windows().size() == 1; })) << a.TitleList();

  const std::vector<std::string> atA = SavedReaders(a, ws.mainA);
  ASSERT_EQ(atA, (std::vector<std::string>{
                     "H21: A2.500=30000(E,248) V2.500=90000(E,248) A6.000=70000(2,70) V6.000=200000(2,70)", "N21:"}));
  std::vector<std::string> atB;
  ws.b.WaitUntil([&] {
    atB = SavedReaders(ws.b, ws.mainB);
    return atB == atA;
  }, 20);
  a.Screenshot(ws.mainA, "split_point_reader_sender");
  ws.b.Screenshot(ws.mainB, "split_point_reader_receiver");
  EXPECT_EQ(atB, atA) << ws.Explain({}, {});
}

}  // namespace
}  // namespace tikora::program
