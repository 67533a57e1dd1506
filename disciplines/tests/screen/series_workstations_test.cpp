// A series computed at one real workstation leaves the other's split data as it was: the
// totals go to B, the class's split point and the skiers' splits stay there (and at A).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/point_nodes.h"
#include "disciplines/series_competitions.h"
#include "platform/ini.h"
#include "registration/tests/screen/two_workstations.h"

namespace tikora::program {
namespace {

using SeriesWorkstationsTest = TwoWorkstationsTest;

constexpr int32_t kHour = 360000;
constexpr int32_t kTen = 3600000;  // 10.00.00 in hundredths

// Two races of H21 saved under `folder`, Aalto first in both, Berg second; their paths.
std::vector<std::string> SaveTwoRaces(const std::filesystem::path& folder) {
  std::vector<std::string> files;
  const std::vector<std::vector<const char*>> races = {{"Aalto Antti", "Berg Bertil"}, {"Aalto Antti", "Berg Bertil"}};
  for (size_t r = 0; r < races.size(); ++r) {
    Event().Reset(60, 8);
    const int cls = CreateClass(0, "H21", 0);
    int place = 1;
    for (const char* name : races[r]) {
      const int i = AddCompetitor(cls, place, name, false);
      CompetitorAt(i).totalTime = CompetitorAt(i).finishTime = kHour + 6000 * place;
      CompetitorAt(i).rank = static_cast<int16_t>(place++);
    }
    files.push_back((folder / ("osa" + std::to_string(r + 1) + ".dat")).string());
    if (SaveCompetitionFile(files.back()) < 0) files.back().clear();
  }
  Event().Reset();
  return files;
}

// Each skier's points and splits, and the class's split points, of `program`'s interim save.
std::vector<std::string> PointsAndSplits(RealProgram& program, const XWindow& main) {
  return TwoWorkstations::SavedWith(program, main, [](std::vector<std::string>* rows) {
    rows->clear();  // only what this test compares
    for (int cls = 1; cls <= Event().ClassCount(); ++cls)
      rows->push_back("class split at 5 km: " + std::to_string(FindClassPointValue(cls, 5.0f, 'V')));
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      const Competitor& c = CompetitorAt(i);
      uint32_t split = 0;
      const int held = GetCompetitorPointValue(c, 5.0f, 'V', &split);
      rows->push_back(TrimmedField(c.name.data(), static_cast<int>(c.name.size())) +
                      " points=" + std::to_string(static_cast<int>(c.points)) +
                      " split=" + (held == 0 ? std::to_string(split) : std::string("none")));
    }
  });
}

// A base of the two skiers with a split point at 5 km in H21 and a split each there; the
// cup "MC-pisteet" of all races computed at A from its series window.
TEST_F(SeriesWorkstationsTest, ASeriesRunAtALeavesBsSplitsAsTheyWere) {
  const std::vector<std::string> races = SaveTwoRaces(root_.path());
  ASSERT_EQ(races.size(), 2u);
  ASSERT_FALSE(races[0].empty() || races[1].empty());
  TwoWorkstations ws;
  const std::string why = ws.Start(
      root_.path(),
      [] {
        const int cls = CreateClass(0, "H21", 0);
        SetClassPointNode(cls, 5.0f, 0, 'V', 'V', 'G');
        int bib = 1;
        for (const char* name : {"Aalto Antti", "Berg Bertil"}) {
          const int i = AddCompetitor(cls, bib, name, false);
          SetPointNode(true, i, 5.0f, static_cast<uint32_t>(kTen + 90000 + 1000 * bib++), 'V');
        }
      },
      [&](const std::string& ini) {
        platform::ProfileWriteString("Sarjakisa", "Tunniste", "CUP1", ini);
        platform::ProfileWriteString("Sarjakisa", "Luonne", "2", ini);  // "Kaikki mukaan"
        platform::ProfileWriteString("Sarjakisa", "Minimi", "2", ini);
        for (size_t k = 0; k < races.size(); ++k)
          platform::ProfileWriteString("CUP1", std::to_string(k + 1), races[k], ini);
      });
  ASSERT_EQ(why, "");
  const std::vector<std::string> before = PointsAndSplits(ws.b, ws.mainB);
  const std::vector<std::string> expectedBefore = {"class split at 5 km: 0", "Aalto Antti points=0 split=3691000",
                                                   "Berg Bertil points=0 split=3692000"};
  ASSERT_EQ(before, expectedBefore) << ::testing::PrintToString(before);

  RealProgram& a = ws.a;
  XWindow series;
  for (int attempt = 0; attempt < 3 && !series; ++attempt)
    if (a.MenuCommandByClick(ws.mainA, 40272)) series = a.WaitForWindow("Sarjakilpailujen hoitaminen", 250);
  ASSERT_TRUE(series) << a.TitleList();
  a.WaitUntilPainted(series, 100);
  ASSERT_TRUE(a.ClickControl(series, "SARJAKILPAILUT", kSeriesCupPoints));
  ASSERT_TRUE(a.ClickControl(series, "SARJAKILPAILUT", kSeriesCompute));
  a.WaitUntilPainted(series, 100);
  a.Screenshot(series, "series_workstations_computed");
  ASSERT_TRUE(a.ClickControl(series, "SARJAKILPAILUT", platform::IDOK));
  ASSERT_TRUE(a.WaitForWindowGone("Sarjakilpailujen hoitaminen"));

  // The totals reach B (Aalto 100 + 100, Berg 80 + 80); the splits stay at both.
  const std::vector<std::string> expected = {"class split at 5 km: 0", "Aalto Antti points=200 split=3691000",
                                             "Berg Bertil points=160 split=3692000"};
  EXPECT_EQ(PointsAndSplits(a, ws.mainA), expected) << "at A";
  std::vector<std::string> atB;
  for (int attempt = 0; attempt < 20; ++attempt) {
    atB = PointsAndSplits(ws.b, ws.mainB);
    if (atB == expected) break;
    ws.b.WaitUntil([] { return false; }, 25);
  }
  ws.b.Screenshot(ws.mainB, "series_workstations_peer");
  EXPECT_EQ(atB, expected) << "at B\n" << RealProgram::ReadFile(ws.HomeB() / "Tikora.log");
}

}  // namespace
}  // namespace tikora::program
