// Ranking points worked out at one real workstation reach the other as they are held
// there: the ranking window's accepted points have more decimals than the points are
// shown with, and B's records carry A's points to the last bit.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "disciplines/ranking_dialog.h"
#include "platform/ini.h"
#include "registration/tests/screen/two_workstations.h"

namespace tikora::program {
namespace {

using RankingPointsWorkstationsTest = TwoWorkstationsTest;

// The interim save (F2) of `program` as the fixture describes it, each competitor's points
// in full after it. Empty when none was written.
std::vector<std::string> SavedWithPoints(RealProgram& program, const XWindow& main) {
  return TwoWorkstations::SavedWith(program, main, [](std::vector<std::string>* rows) {
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      const Competitor& c = CompetitorAt(i);
      char points[64];
      snprintf(points, sizeof points, " points=%.9g race=%.9g", static_cast<double>(c.points),
               static_cast<double>(c.racePoints));
      rows->push_back(TrimmedField(c.name.data(), static_cast<int>(c.name.size())) + points);
    }
  });
}

// M21 with three licensed finishers of the ranking list and one without a licence; the
// group "M21" is the window's first, so the window opens with it ticked.
TEST_F(RankingPointsWorkstationsTest, PointsAcceptedAtAReachBInFull) {
  const std::filesystem::path list = root_.path() / "ranki.txt";
  {
    std::ofstream out(list, std::ios::binary);
    for (int k = 0; k < 10; ++k) {
      char line[120];
      snprintf(line, sizeof line, "R%8d;M21;1990;Hiihtaja %d;Seura;<2024/%.3f>;\n", 1000 + 10 * k, k, 200.0 - k);
      out << line;
    }
  }
  TwoWorkstations ws;
  const std::string why = ws.Start(
      root_.path(),
      [] {
        FillField(Event().Header().code.data(), 6, "SM25");
        CreateClass(0, "M21", 0);
        ClassAt(1).distance = 15.0f;
        const struct {
          int bib;
          const char* name;
          const char* licence;
          int32_t result;
        } runners[] = {{1, "Hiihtaja 1", "    1000", 100000},
                       {2, "Hiihtaja 2", "    1010", 110000},
                       {3, "Hiihtaja 3", "    1020", 130000},
                       {4, "Hiihtaja 4", "", 140000}};
        for (const auto& r : runners) {
          Competitor& c = CompetitorAt(AddCompetitor(1, r.bib, r.name, false));
          FillField(c.licence.data(), 8, r.licence);
          c.startTime = 3600000;
          c.finishTime = 3600000 + r.result;
          c.totalTime = r.result;
          c.rank = static_cast<int16_t>(r.bib);
        }
      },
      [&](const std::string& ini) {
        platform::ProfileWriteString("Ranki", "Tiedosto", list.string(), ini);
        platform::ProfileWriteString("Ranki", "Pohja", "65.00", ini);
        platform::ProfileWriteString("Ranki", "Ajat", "2", ini);
        platform::ProfileWriteString("Ranki", "1", "M21", ini);
      },
      {"TIKORA_FILE_CHOOSER=fltk"});
  ASSERT_EQ(why, "");

  // Ranki > "&Laske kisan rankipisteet" at A: Accept, the row file named in the
  // chooser, then "&Lopeta".
  RealProgram& a = ws.a;
  ASSERT_TRUE(a.MenuCommandByClick(ws.mainA, kCmdOpenRankingDialog)) << a.WalkFailure();
  XWindow ranking = a.WaitForWindow("Ranking, sarjatiedot");
  ASSERT_TRUE(ranking) << a.TitleList() << a.Output();
  a.WaitUntil([] { return false; }, 10);
  a.Screenshot(ranking, "ranking_points_workstations_window");
  ASSERT_TRUE(a.ClickControl(ranking, "RankiDialog", kRankAccept));
  ASSERT_TRUE(a.WaitForWindow("Rankipisteet")) << a.TitleList();
  const std::filesystem::path rows = ws.HomeA() / "SM25.rnk";
  ASSERT_TRUE(a.ChooseFile("Rankipisteet", rows.string())) << a.TitleList();
  ASSERT_TRUE(a.WaitUntil([&] { return std::filesystem::exists(rows); })) << a.TitleList() << a.Output();
  a.WaitUntil([] { return false; }, 10);
  a.Screenshot(ranking, "ranking_points_workstations_accepted");
  ASSERT_TRUE(a.ClickControl(ranking, "RankiDialog", platform::IDCANCEL));
  ASSERT_TRUE(a.WaitForWindowGone("Ranking, sarjatiedot")) << a.TitleList();

  const std::vector<std::string> atA = SavedWithPoints(a, ws.mainA);
  ASSERT_FALSE(atA.empty()) << "A wrote no interim save";
  // The second finisher's points have more decimals than three: 105000 / 110000 x 199.
  bool fine = false;
  for (const std::string& row : atA)
    if (row.rfind("Hiihtaja 2 points=189.95", 0) == 0 && row != "Hiihtaja 2 points=189.955 race=0") fine = true;
  EXPECT_TRUE(fine) << ::testing::PrintToString(atA);
  std::vector<std::string> atB;
  for (int attempt = 0; attempt < 20; ++attempt) {
    atB = SavedWithPoints(ws.b, ws.mainB);
    if (atB == atA) break;
    ws.b.WaitUntil([] { return false; }, 25);
  }
  a.Screenshot(ws.mainA, "ranking_points_workstations_sender");
  ws.b.Screenshot(ws.mainB, "ranking_points_workstations_receiver");
  EXPECT_EQ(atB, atA) << ws.Explain(atA, atB);
}

}  // namespace
}  // namespace tikora::program
