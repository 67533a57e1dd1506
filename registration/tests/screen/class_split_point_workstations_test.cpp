// A split point added on the class sheet of one real workstation reaches the other: the
// class's point list at B holds the new point's window as A's does, entry for entry. Its
// reader channel typed there reaches the other too: the point at B reads from the same
// channel and reader number as at A, both for a point whose channel alone changed and for
// a point added with a channel of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/competition_file.h"
#include "core/point_nodes.h"
#include "registration/sheet_controls.h"
#include "registration/tests/screen/saved_class_points.h"
#include "registration/tests/screen/sheet_pages.h"
#include "registration/tests/screen/two_workstations.h"

namespace tikora::program {
namespace {

using SplitPointReaderWorkstationsTest = TwoWorkstationsTest;
using ClassSplitPointWorkstationsTest = TwoWorkstationsTest;

// Both workstations on a competition of H21 and N21, H21 with a split point at 2.5 km read
// from channel 'V' by reader 70 and one competitor. Empty when both came up, else why not.
std::string StartWithASplitPoint(TwoWorkstations& ws, const std::filesystem::path& root) {
  return ws.Start(root, [] {
    for (const char* code : {"H21", "N21"}) CreateClass(0, code, 0);
    SetClassPointNode(1, 2.5f, 30000, 'A', 'V', 70);
    SetClassPointNode(1, 2.5f, 90000, 'V', 'V', 70);
    AddCompetitor(1, 1, "Virtanen Matti", false);
  });
}
// H21 has a split point at 2.5 km read from channel 'V' by reader 70. At A, on the split
// page of its class sheet (Sarjat > Sarjatiedot, "&Tiedot"), the point is given channel
// 'E' (reader 248) with its window unchanged ("&Muuta aikarajat"), and a point at 6 km is
// added on channel '2' ("&Uusi").
TEST_F(SplitPointReaderWorkstationsTest, AChannelTypedOnTheSplitPageAtAIsTheChannelAndReaderAtB) {
  TwoWorkstations ws;
  ASSERT_EQ(StartWithASplitPoint(ws, root_.path()), "");
  const std::vector<std::string> before = SavedClassPoints(ws.b, ws.mainB, "AV", true);
  ASSERT_EQ(before, (std::vector<std::string>{"H21: A2.500=30000(V,70) V2.500=90000(V,70)", "N21:"}));

  RealProgram& a = ws.a;
  std::string failure;
  XWindow sheet = OpenClassSheetPage(a, ws.mainA, "1: H21", 4, &failure);
  ASSERT_TRUE(sheet) << failure;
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
  // OK at the sheet's foot, "Valmis" in the class window.
  ASSERT_TRUE(CloseClassSheet(a, sheet, "1: H21", &failure)) << failure;

  const std::vector<std::string> atA = SavedClassPoints(a, ws.mainA, "AV", true);
  ASSERT_EQ(atA, (std::vector<std::string>{
                     "H21: A2.500=30000(E,248) V2.500=90000(E,248) A6.000=70000(2,70) V6.000=200000(2,70)", "N21:"}));
  std::vector<std::string> atB;
  ws.b.WaitUntil([&] {
    atB = SavedClassPoints(ws.b, ws.mainB, "AV", true);
    return atB == atA;
  }, 20);
  a.Screenshot(ws.mainA, "split_point_reader_sender");
  ws.b.Screenshot(ws.mainB, "split_point_reader_receiver");
  EXPECT_EQ(atB, atA) << ws.Explain({}, {});
}

// H21 has a split point at 2.5 km; at A a second one, at 6 km, is added on the split
// page of its class sheet (Sarjat > Sarjatiedot, "&Tiedot").
TEST_F(ClassSplitPointWorkstationsTest, ASplitPointAddedOnTheClassSheetAtAReachesB) {
  TwoWorkstations ws;
  ASSERT_EQ(StartWithASplitPoint(ws, root_.path()), "");
  const std::vector<std::string> before = SavedClassPoints(ws.b, ws.mainB, "ABV", false);
  ASSERT_EQ(before, (std::vector<std::string>{"H21: A2.500=30000 V2.500=90000", "N21:"}));

  RealProgram& a = ws.a;
  std::string failure;
  XWindow sheet = OpenClassSheetPage(a, ws.mainA, "1: H21", 4, &failure);  // "V\xe4liajat ja kierrokset"
  ASSERT_TRUE(sheet) << failure;
  ASSERT_TRUE(a.FillControl(sheet, "Sarjan_valiajat", sheet_ids::kSplitDistance, "6", true));
  ASSERT_TRUE(a.FillControl(sheet, "Sarjan_valiajat", sheet_ids::kFastest, "700", true));
  ASSERT_TRUE(a.FillControl(sheet, "Sarjan_valiajat", sheet_ids::kSlowest, "2000", true));
  ASSERT_TRUE(a.ClickPageControl(sheet, "Sarjan_valiajat", sheet_ids::kNewSplit));
  a.WaitUntil([] { return false; }, 25);
  a.Screenshot(sheet, "class_split_point_added");
  // OK at the sheet's foot, "Valmis" in the class window.
  ASSERT_TRUE(CloseClassSheet(a, sheet, "1: H21", &failure)) << failure;

  const std::vector<std::string> atA = SavedClassPoints(a, ws.mainA, "ABV", false);
  ASSERT_EQ(atA, (std::vector<std::string>{"H21: A2.500=30000 V2.500=90000 A6.000=70000 V6.000=200000", "N21:"}));
  std::vector<std::string> atB;
  for (int attempt = 0; attempt < 20 && atB != atA; ++attempt) {
    atB = SavedClassPoints(ws.b, ws.mainB, "ABV", false);
    if (atB != atA) ws.b.WaitUntil([] { return false; }, 25);
  }
  a.Screenshot(ws.mainA, "class_split_point_sender");
  ws.b.Screenshot(ws.mainB, "class_split_point_receiver");
  EXPECT_EQ(atB, atA) << ws.Explain({}, {});
}

}  // namespace
}  // namespace tikora::program
