// A class drawn in "Arvonta" at one real workstation ends the same at the other: the
// dialog sends nothing itself, the changes found after it carry every new bib and start
// to B, the bibs handed round among the class in an order B can follow.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "registration/tests/screen/two_workstations.h"
#include "starts/draw_dialog.h"
#include "starts/menu_commands.h"

namespace tikora::program {
namespace {

using DrawWorkstationsTest = TwoWorkstationsTest;

TEST_F(DrawWorkstationsTest, AClassDrawnAtAIsDrawnTheSameAtB) {
  TwoWorkstations ws;
  const std::string why = ws.Start(root_.path(), [] {
    const int h21 = CreateClass(0, "H21", 0);
    int bib = 1;
    for (const char* name : {"Aho Antti", "Berg Bo", "Carlsson Carl", "Dahl Dan", "Ek Erik", "Forss Frans"})
      AddCompetitor(h21, bib++, name, false);
    ClassAt(h21).firstNumber = 1;
    ClassAt(h21).firstStart = 3600000;  // 10.00
    ClassAt(h21).interval = 30;
    ClassAt(h21).parallel = 1;
  });
  ASSERT_EQ(why, "");
  const std::vector<std::string> before = TwoWorkstations::Saved(ws.b, ws.mainB);
  ASSERT_FALSE(before.empty()) << "B wrote no interim save";

  RealProgram& a = ws.a;
  ASSERT_TRUE(a.MenuCommandByClick(ws.mainA, kCmdDrawDialog)) << a.TitleList();
  XWindow draw = a.WaitForWindow("Arvonta");
  ASSERT_TRUE(draw) << a.TitleList();
  a.WaitUntilPainted(draw);
  ASSERT_TRUE(a.FillControl(draw, "ARVONTA", draw_ids::kFirstBib, "1"));
  ASSERT_TRUE(a.ClickControl(draw, "ARVONTA", draw_ids::kDrawThis));
  a.WaitUntilPainted(draw);
  a.Screenshot(draw, "draw_workstations_drawn_at_a");
  ASSERT_TRUE(a.ClickControl(draw, "ARVONTA", draw_ids::kDone));
  ASSERT_TRUE(a.WaitForWindowGone("Arvonta")) << a.TitleList();

  const std::vector<std::string> atA = TwoWorkstations::Saved(a, ws.mainA);
  ASSERT_FALSE(atA.empty()) << "A wrote no interim save";
  ASSERT_NE(atA, before) << "the draw changed nothing";
  const std::vector<std::string> atB = ws.SavedAtB(atA, "draw_workstations");
  EXPECT_EQ(atB, atA) << ws.Explain(atA, atB) << "A's log:\n" << RealProgram::ReadFile(ws.HomeA() / "Tikora.log");
}

}  // namespace
}  // namespace tikora::program
