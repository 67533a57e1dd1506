/*
 * Checks the season's ranking file from end to end: computing a list value from an athlete's
 * results, merging one competition row into a record, rewriting the whole file in an update, and
 * printing lists and averages from it. The fixture writes a small season file and a competition
 * file into the test's folder and resets the shared ranking state before and after. The calls
 * under test open file dialogs and message boxes, so the answers are queued beforehand in the
 * order in which the boxes come up.
 */
#include "disciplines/ranking_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "core/event_data.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/window/headless.h"
#include "results/list_line.h"
#include "results/tests/results_fixture.h"

namespace tikora {
namespace {

// Slot 0 gets a base of 80 points under the ranking's identifier, so the given points start from
// slot 1 as K1, K2 and so on. They are stored unsorted, so a caller passes them in descending
// order. The year of birth is left unset.
RankingRecord WithResults(std::initializer_list<double> points) {
  RankingRecord r;
  r.licence = 1234;
  r.group = "M21";
  r.name = "Hiihtaja";
  r.club = "Seura";
  r.slots[0] = RankingSlot{80, "2025"};
  size_t k = 1;
  for (double p : points) {
    r.slots[k] = RankingSlot{p, "K" + std::to_string(k)};
    ++k;
  }
  return r;
}

class RankingFileTest : public testing::ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    RankingState().Reset();
    Setting("Ranki", "Tiedosto", "ranki.txt");
    Setting("Ranki", "Tunnus", "2025");
    Setting("Ranki", "1", "M21;MYL;M20");
    Setting("Ranki", "2", "N21");
    // The stream is a temporary that closes at the end of the statement, so the rows are on disk
    // before a test reads them. Binary mode keeps the line ends as written.
    std::ofstream(dir_.File("ranki.txt"), std::ios::binary)
        << "R    1010;M21;1990;Aalto Antti;Lahti;<2025/90.000>;<KISA1/95.000>;<KISA2/85.000>;\n"
        << "R    1020;N21;1992;Berg Bea;Kainuu;<2025/80.000>;<KISA1/82.000>;\n"
        << "R    1030;MYL;1985;Corte Carl;Vuokatti;<2025/70.000>;<KISA2/88.000>;<KISA3/60.000>;\n";
    // Of the three rows, 1010 is already in the season's file, 5 is dropped in the update and 5000
    // is new. Hence the counts in the boxes: 3 old records and 2 rows make 5, and 4 are written
    // because 1010 is merged into its old record.
    std::ofstream(dir_.File("SM25.rnk"), std::ios::binary)
        << "r    1010;M21;Aalto Antti;Lahti;<SM25/99.50>;\n"
        << "r       5;M21;Testi Rivi;;<SM25/50.00>;\n"
        << "r    5000;N21;Uusi Ulla;Lahti;<SM25/70.25>;\n";
  }
  void TearDown() override {
    RankingState().Reset();
    ResultsTest::TearDown();
  }
  std::string File(const char* name) { return ReadFile(dir_.File(name)); }
  // The boxes of one update with the file SM25.rnk, then no more files.
  void ScriptUpdate(int oldLines, int total, int written, int most) {
    platform::ScriptFileDialog(dir_.File("SM25.rnk"));
    platform::ScriptMessageBox("Rankitapahtumia t\xe4ss\xe4 2 kappaletta, poistettuja 1, yhteens\xe4 nyt 2",
                               "Tilanne ennen seuraavan kilpailun valintaa", platform::IDOK);
    platform::ScriptFileDialog("");
    platform::ScriptMessageBox(
        Format("Vanhoja ranking-tietoja oli %d kappaletta, tietueita yhteens\xe4 %d", oldLines, total), "Tilanne",
        platform::IDOK);
    // Uusi Ulla is not in the licence database, which this test has none of.
    platform::ScriptMessageBox("", "Lisenssikantaa ei ole k\xe4yt\xf6ss\xe4", platform::IDOK);
    platform::ScriptMessageBox("Perustiedot puuttuu 5000 Uusi Ulla", "Ilmoitus", platform::IDOK);
    platform::ScriptMessageBox(
        Format("Ranking-rivej\xe4 on nyt %d kappaletta, suurin kisam\xe4\xe4r\xe4 %d", written, most), "Tilanne",
        platform::IDOK);
  }
};

TEST_F(RankingFileTest, ListValuesOfTheBestFiveWithTheFactors) {
  const RankingFactors factors = LoadRankingFactors("Ranki");
  struct Case {
    std::initializer_list<double> points;
    const char* value;
  } cases[] = {
      {{60, 50, 40}, "  48.00"},                 // 150 / 3 x 0.96
      {{50, 50, 50, 50, 50, 50}, "  50.00"},     // the best five; 0.98 x 200 / 4 is less
      {{100, 10, 10, 10, 10}, "  28.00"},        // 140 / 5; 0.98 x 130 / 4 = 31.85 is more
  };
  cases[2].value = "  31.85";
  for (const Case& c : cases) {
    RankingRecord r = WithResults(c.points);
    std::string out;
    // The 12 characters compared are the group and its semicolon, the value in seven columns and
    // the semicolon after it.
    ASSERT_GT(ComputeRankingValue(&out, &r, factors, 65.0, false), 0);
    EXPECT_EQ(out.substr(0, 12), std::string("M21;") + c.value + ";") << out;
  }
  RankingRecord none = WithResults({});
  std::string out;
  // With nothing but slot 0 filled there is no value, -2, unless the last argument lets the base
  // count. The base of 80 then passes the limit of 65 but falls under 85, which gives -1.
  EXPECT_EQ(ComputeRankingValue(&out, &none, factors, 65.0, false), -2);
  EXPECT_GT(ComputeRankingValue(&out, &none, factors, 65.0, true), 0) << "the base list takes slot 0";
  EXPECT_EQ(out.substr(0, 12), "M21;  80.00;");
  EXPECT_EQ(ComputeRankingValue(&out, &none, factors, 85.0, true), -1);
}

TEST_F(RankingFileTest, MergingTheSameRowTwiceReplacesItsPoints) {
  RankingRecord r = WithResults({60, 50});
  const std::string row = "r    1234;M21;Hiihtaja;Seura;<SM25/55.00>;";
  const std::string printed = PrintToTextFile([&] {
    // The first row adds a third result, so four slots are in use with the base. The second row
    // has the same event identifier, so its 57 takes the place of 55, between 60 and 50.
    EXPECT_EQ(MergeRnkRowIntoRecord(row, &r, false), 4);
    EXPECT_EQ(MergeRnkRowIntoRecord("r    1234;M21;Hiihtaja;Seura;<SM25/57.00>;", &r, false), 1);
  });
  EXPECT_TRUE(printed.empty() || printed.find("DOR-kanta") == std::string::npos) << "same athlete data";
  std::string line;
  EXPECT_EQ(FormatRankingRecord(&line, &r), 4);
  EXPECT_EQ(line, "R    1234;M21;   0;Hiihtaja;Seura;<2025/80.000>;<K1/60.000>;<SM25/57.000>;<K2/50.000>;\n");
  EXPECT_EQ(MergeRnkRowIntoRecord("r;M21;x", &r, false), -3);
  EXPECT_EQ(MergeRnkRowIntoRecord("r    1234;M21;Hiihtaja;Seura;SM25/57.00;", &r, false), -100);
  // Here 23 results and the base take up slots 0 to 23. The new result of 50 is weaker than the
  // 90s, and the call returns 24.
  RankingRecord full = WithResults({90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90, 90,
                                    90, 90, 90});
  EXPECT_EQ(MergeRnkRowIntoRecord("r    1234;M21;Hiihtaja;Seura;<LOW/50.00>;", &full, false), 24);
}

TEST_F(RankingFileTest, UpdateMergesTheRowsKeepsABackupAndIsRepeatable) {
  const std::string before = File("ranki.txt");
  ScriptUpdate(3, 5, 4, 4);
  std::string printed = PrintToTextFile([&] { EXPECT_EQ(UpdateRankingFile(0), 0); });
  EXPECT_EQ(File("RANKI.BAK"), before);
  ExpectGolden("ranking_updated.golden", File("ranki.txt"));
  EXPECT_NE(printed.find("Uusi"), std::string::npos);
  // The same competition again replaces its points: nothing is added.
  std::ofstream(dir_.File("SM25.rnk"), std::ios::binary)
      << "r    1010;M21;Aalto Antti;Lahti;<SM25/99.50>;\n"
      << "r       5;M21;Testi Rivi;;<SM25/50.00>;\n"
      << "r    5000;N21;Uusi Ulla;Lahti;<SM25/70.25>;\n";
  // Uusi Ulla is now in the file, so the second round brings up neither the licence box nor the
  // one on missing details. 4 old records and 2 rows make 6, and again 4 are written.
  const std::string once = File("ranki.txt");
  platform::ScriptFileDialog(dir_.File("SM25.rnk"));
  platform::ScriptMessageBox("Rankitapahtumia t\xe4ss\xe4 2 kappaletta, poistettuja 1, yhteens\xe4 nyt 2",
                             "Tilanne ennen seuraavan kilpailun valintaa", platform::IDOK);
  platform::ScriptFileDialog("");
  platform::ScriptMessageBox("Vanhoja ranking-tietoja oli 4 kappaletta, tietueita yhteens\xe4 6", "Tilanne",
                             platform::IDOK);
  platform::ScriptMessageBox("Ranking-rivej\xe4 on nyt 4 kappaletta, suurin kisam\xe4\xe4r\xe4 4", "Tilanne",
                             platform::IDOK);
  PrintToTextFile([&] { EXPECT_EQ(UpdateRankingFile(0), 0); });
  EXPECT_EQ(File("ranki.txt"), once);
}

TEST_F(RankingFileTest, AFailedUpdateLeavesTheSeasonsFileAsItWas) {
  const std::string before = File("ranki.txt");
  // The folder of the backup does not exist, so the backup cannot be made and the update has to
  // stop with the season's file untouched.
  Setting("Ranki", "Vanhat", dir_.File("ei/kansiota/RANKI.BAK"));
  platform::ScriptFileDialog("");
  platform::ScriptMessageBox(dir_.File("ei/kansiota/RANKI.BAK"), "Tiedostoa ei voida tehd\xe4", platform::IDOK);
  PrintToTextFile([&] { EXPECT_EQ(UpdateRankingFile(0), -1); });
  EXPECT_EQ(File("ranki.txt"), before);
}

TEST_F(RankingFileTest, PrintedListsByGroupAndTheAveragesFile) {
  // Dahl gets the same competition results as Aalto, and M20 belongs to the same list group as
  // M21, so the two tie and the next rank is 3, not 2.
  std::ofstream(dir_.File("ranki.txt"), std::ios::binary | std::ios::app)
      << "R    1040;M20;2004;Dahl Dan;Lahti;<2025/70.000>;<KISA1/95.000>;<KISA2/85.000>;\n";
  platform::ScriptMessageBox("Ranking-tietoja oli 4 kpl, lajitteluun 4 kpl. Suurin kisam\xe4\xe4r\xe4 oli 3 kisaa.",
                             "Tilanne", platform::IDOK);
  const std::string printed = PrintToTextFile([&] { EXPECT_EQ(PrintRankingLists(0), 4); });
  ExpectGolden("ranking_lists.golden", printed);
  // Aalto and Dahl have the same value and share the first place.
  EXPECT_NE(printed.find("  1. Aalto Antti"), std::string::npos) << printed;
  EXPECT_NE(printed.find("  1. Dahl Dan"), std::string::npos) << printed;
  EXPECT_NE(printed.find("  3. Corte Carl"), std::string::npos) << printed;

  Setting("Ranki", "keskiarvo", "2");
  platform::ScriptMessageBox("keskiarvoon 2 kisaa, sakot 1= 1.00, 2= 1.00", "Ranki", platform::IDOK);
  platform::ScriptMessageBox("4 keskiarvotietoa", "", platform::IDOK);
  EXPECT_EQ(WriteRankingAverages(0), 4);
  ExpectGolden("ranking_averages.golden", File("keskiarvo.csv"));
}

}  // namespace
}  // namespace tikora
