// A moose-skiing class worked at one real workstation ends the same at the other: the
// class is placed by moose points on its class sheet, a competitor's finish is given on
// his sheet and his estimates and shooting in the moose entry window, all at A. B's
// record carries the same estimate points, time points and total, and B's moose entry
// window shows him with the same points as A's.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "disciplines/moose_entry.h"
#include "platform/window/dialog.h"
#include "registration/sheet_controls.h"
#include "registration/tests/screen/desk_sheet.h"
#include "registration/tests/screen/sheet_pages.h"
#include "registration/tests/screen/two_workstations.h"

namespace tikora::program {
namespace {

using MoosePointsWorkstationsTest = TwoWorkstationsTest;

constexpr int kCmdMooseEntry = 40090;  // Hirvenhiihto, "Pisteanto"
constexpr int kResultPage = 1;
constexpr int kMoosePage = 6;
constexpr int32_t kTen = 3600000;  // 10.00.00 in hundredths

// The interim save (F2) of `program` as the fixture describes it, each competitor's moose
// scoring after it. Empty when none was written.
std::vector<std::string> SavedWithMoosePoints(RealProgram& program, const XWindow& main) {
  return TwoWorkstations::SavedWith(program, main, [](std::vector<std::string>* rows) {
    for (int k = 1; k <= Event().ClassCount(); ++k) {
      const ClassRecord& c = ClassAt(k);
      rows->push_back("class " + TrimmedField(c.code.data(), 6) + " method=" +
                      std::to_string((c.flags[2] & kClassPointsMethodMask) >> 5) + " byPoints=" +
                      std::to_string((c.flags[0] & kClassByPoints) ? 1 : 0) + " best=" + std::to_string(c.orderValue) +
                      " base=" + std::to_string(c.basePoints) + " correct=" + std::to_string(c.correctEstimates[0]) +
                      "," + std::to_string(c.correctEstimates[2]));
    }
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      const Competitor& c = CompetitorAt(i);
      rows->push_back(TrimmedField(c.name.data(), static_cast<int>(c.name.size())) +
                      " estimates=" + std::to_string(c.firEstimate1) + "," + std::to_string(c.firEstimate2) +
                      " shooting=" + std::to_string(c.firShooting) + " estimatePoints=" + std::to_string(c.firEstPoints) +
                      "," + std::to_string(c.secEstPoints) + " timePoints=" + std::to_string(c.timePoints) +
                      " points=" + std::to_string(static_cast<int>(c.points)));
    }
  });
}

bool Holds(const std::vector<std::string>& rows, const std::string& row) {
  return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// The "Pisteet" box of the moose entry window (result, class best, units, base points,
// time points and total) cut out of its picture.
Image PointsBox(const Image& window) {
  double sx = 1, sy = 1;
  RealProgram::DialogScale(&sx, &sy);
  const platform::Rect r = platform::DialogUnitsToPixels(7, 84, 215, 58);
  const int left = static_cast<int>(r.left * sx), top = static_cast<int>(r.top * sy);
  const int right = std::min(window.width, static_cast<int>(r.right * sx));
  const int bottom = std::min(window.height, static_cast<int>(r.bottom * sy));
  Image box;
  if (right <= left || bottom <= top) return box;
  box.width = right - left;
  box.height = bottom - top;
  for (int y = top; y < bottom; ++y) {
    const auto row = window.rgb.begin() + (static_cast<long>(y) * window.width + left) * 3;
    box.rgb.insert(box.rgb.end(), row, row + static_cast<long>(box.width) * 3);
  }
  return box;
}

// Opens the moose entry window of `program` and shows bib `bib` in it; the window.
XWindow ShowInMooseEntry(RealProgram& program, const XWindow& main, const std::string& bib) {
  XWindow entry;
  for (int attempt = 0; attempt < 3 && !entry; ++attempt)
    if (program.MenuCommandByClick(main, kCmdMooseEntry)) entry = program.WaitForWindow("Hirvenhiihdon arviot", 250);
  if (!entry) return entry;
  program.WaitUntilPainted(entry);
  EXPECT_TRUE(program.FillControl(entry, "HIRVET", kMooseBib, bib + "\n"));
  program.WaitUntilPainted(entry);
  return entry;
}

// HH is a class of two hunters started from 10.00.00, not yet placed by moose points. At A
// its class sheet's moose page makes it a normal moose race with the class best 58.00 and
// the correct estimates 110 and 155; Virtanen's sheet gives him the finish 11.00.00; the
// moose entry window takes his estimates 120 and 150 and his shooting 8.
TEST_F(MoosePointsWorkstationsTest, MoosePointsEnteredAtAAreTheSameInBsRecordAndMooseWindow) {
  TwoWorkstations ws;
  const std::string why = ws.Start(root_.path(), [] {
    const int hh = CreateClass(0, "HH", 0);
    FillField(ClassAt(hh).name.data(), static_cast<int>(ClassAt(hh).name.size()), "Hirvenhiihto");
    // Drawn from bib 11 at 10.00.00, half a minute apart.
    ClassAt(hh).firstStart = kTen;
    ClassAt(hh).interval = 30;
    ClassAt(hh).firstNumber = 11;
    ClassAt(hh).flags[0] |= kClassDrawn;
    const int v = AddCompetitor(hh, 11, "Virtanen Ville", false);
    FillField(CompetitorAt(v).club.data(), 36, "Er\xe4veikot");
    AddCompetitor(hh, 12, "Laine Lauri", false);
  });
  ASSERT_EQ(why, "");
  const std::vector<std::string> before = SavedWithMoosePoints(ws.b, ws.mainB);
  ASSERT_TRUE(Holds(before, "class HH method=0 byPoints=0 best=0 base=0 correct=0,0"))
      << ::testing::PrintToString(before);
  RealProgram& a = ws.a;

  // Sarjat > Sarjatiedot, "&Tiedot", the moose page.
  std::string failure;
  XWindow sheet = OpenClassSheetPage(a, ws.mainA, "1: HH", kMoosePage, &failure);
  ASSERT_TRUE(sheet) << failure;
  ASSERT_TRUE(a.ClickPageControl(sheet, "Sarjan_hh", sheet_ids::kMooseNormalRadio));
  a.WaitUntilPainted(sheet);
  ASSERT_TRUE(a.FillControl(sheet, "Sarjan_hh", sheet_ids::kBestTime, "0.58.00,0", true));
  ASSERT_TRUE(a.FillControl(sheet, "Sarjan_hh", sheet_ids::kEstimate11, "110", true));
  ASSERT_TRUE(a.FillControl(sheet, "Sarjan_hh", sheet_ids::kEstimate12, "155", true));
  a.WaitUntilPainted(sheet);
  a.Screenshot(sheet, "moose_points_class_page");
  // OK at the sheet's foot, "Valmis" in the class window.
  ASSERT_TRUE(CloseClassSheet(a, sheet, "1: HH", &failure)) << failure;

  // Virtanen's finish on the result page of his sheet.
  XWindow desk;
  OpenSheetAtTheDesk(a, ws.mainA, "Virtanen", "Virtanen Ville", &desk, &sheet);
  if (HasFatalFailure()) return;
  ASSERT_TRUE(TurnToSheetPage(a, sheet, CompetitorSheetTabs(), kResultPage)) << "the result page did not come";
  ASSERT_TRUE(a.FillControl(sheet, "Urheilijan_muut_tiedot", sheet_ids::kFinish, "11.00.00,0", true));
  a.WaitUntilPainted(sheet);
  a.Screenshot(sheet, "moose_points_finish");
  ConfirmSheetAndCloseTheDesk(a, desk, sheet, "Virtanen Ville");
  if (HasFatalFailure()) return;

  // Hirvenhiihto, "Pisteanto": the bib, the estimates, the shooting, each with Enter; the
  // bib again shows him with his points.
  XWindow entry = ShowInMooseEntry(a, ws.mainA, "11");
  ASSERT_TRUE(entry) << a.TitleList();
  ASSERT_TRUE(a.FillControl(entry, "HIRVET", kMooseEstimates1, "120, 150\n"));
  ASSERT_TRUE(a.FillControl(entry, "HIRVET", kMooseShooting1, "8\n"));
  ASSERT_TRUE(a.FillControl(entry, "HIRVET", kMooseBib, "11\n"));
  a.WaitUntilPainted(entry);
  const Image shownAtA = a.Screenshot(entry, "moose_points_entry_at_a");
  ASSERT_TRUE(a.ClickControl(entry, "HIRVET", kMooseClose));
  ASSERT_TRUE(a.WaitForWindowGone("Hirvenhiihdon arviot")) << a.TitleList();

  // One hour against the best 58.00: 12 units behind, 288 time points; the estimates 10
  // and 5 metres off, 270 points; the shooting 8 times 6.
  const std::vector<std::string> atA = SavedWithMoosePoints(a, ws.mainA);
  ASSERT_TRUE(Holds(atA, "class HH method=1 byPoints=1 best=348 base=300 correct=110,155"))
      << Differences(before, atA);
  ASSERT_TRUE(Holds(atA, "Virtanen Ville estimates=120,150 shooting=8 estimatePoints=270,0 timePoints=288 points=606"))
      << Differences(before, atA);
  std::vector<std::string> atB;
  ws.b.WaitUntil([&] {
    atB = SavedWithMoosePoints(ws.b, ws.mainB);
    return atB == atA;
  }, 20);
  a.Screenshot(ws.mainA, "moose_points_sender");
  ws.b.Screenshot(ws.mainB, "moose_points_receiver");
  ASSERT_EQ(atB, atA) << ws.Explain(atA, atB);

  // B's moose entry window shows him as A's did.
  XWindow entryB = ShowInMooseEntry(ws.b, ws.mainB, "11");
  ASSERT_TRUE(entryB) << ws.b.TitleList();
  const Image shownAtB = ws.b.Screenshot(entryB, "moose_points_entry_at_b");
  const Image boxA = PointsBox(shownAtA), boxB = PointsBox(shownAtB);
  ASSERT_GT(boxA.width, 0);
  EXPECT_TRUE(boxA.width == boxB.width && boxA.height == boxB.height && boxA.rgb == boxB.rgb)
      << "the points box differs: see moose_points_entry_at_a and moose_points_entry_at_b";
  ASSERT_TRUE(ws.b.ClickControl(entryB, "HIRVET", kMooseClose));
  EXPECT_TRUE(ws.b.WaitForWindowGone("Hirvenhiihdon arviot")) << ws.b.TitleList();
}

}  // namespace
}  // namespace tikora::program
