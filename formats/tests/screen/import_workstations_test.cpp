// Entries read from a spreadsheet file at one real workstation end the same at the other:
// the class the file brings, the new competitors in it and in a class both had.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/result_computation.h"
#include "registration/tests/screen/two_workstations.h"

namespace tikora::program {
namespace {

using ImportWorkstationsTest = TwoWorkstationsTest;

// M21 with a finisher, N21 with a starter; the file, whose rows are found by bib, adds
// two to N21 and two to H35, a class the competition lacks, gives the N21 starter a
// club and moves the finisher into H35 with his result.
TEST_F(ImportWorkstationsTest, EntriesReadAtAWithANewClassAreAtB) {
  const std::filesystem::path transfers = root_.path() / "siirrot";
  std::filesystem::create_directories(transfers);
  std::ofstream(transfers / "ilmoittautuneet.csv", std::ios::binary)
      << "\xef\xbb\xbf" "11;N21;M\xc3\xa4ki Aino;Sotkamon Jymy\r\n"
         "12;H35;\"Salo Eero\";Kainuun Hiihto\r\n"
         "13;H35;\xc3\x96hman Lasse;Kajaanin Hiihtoseura\r\n"
         "14;N21;Laine Eeva;Vuokatin Urheilijat\r\n"
         "2;N21;Niemi Aino;Sotkamon Jymy\r\n"
         "1;H35;Virtanen Matti;Vuokatin Urheilijat\r\n";
  TwoWorkstations ws;
  const std::string why = ws.Start(
      root_.path(),
      [] {
        CreateClass(0, "M21", 0);
        CreateClass(0, "N21", 0);
        const int virtanen = AddCompetitor(1, 1, "Virtanen Matti", false);
        CompetitorAt(virtanen).startTime = 360000;
        SetFinishTime(virtanen, 540077, false);
        RecomputeCompetitor(virtanen);
        CompetitorAt(AddCompetitor(2, 2, "Niemi Aino", false)).startTime = 360000;
      },
      [&](const std::string& ini) {
        for (auto [key, value] : {std::pair{"Field_1", "a"}, {"Field_2", "b"}, {"Field_3", "c"}, {"Field_4", "f"},
                                  {"Delimiter", "3B"}, {"Quote", "22"}, {"AddifNotFound", "1"}, {"Key", "97"}})
          platform::ProfileWriteString("Excel", key, value, ini);
        platform::ProfileWriteString("Excel", "Kansio", transfers.string(), ini);
      },
      {"TIKORA_FILE_CHOOSER=fltk"});
  ASSERT_EQ(why, "");

  // Tiedosto > Lue Excel at A, the file's name typed into the chooser.
  RealProgram& a = ws.a;
  ASSERT_TRUE(a.MenuCommandByClick(ws.mainA, 1081)) << a.WalkFailure();
  ASSERT_TRUE(a.WaitForWindow("Mist")) << a.TitleList();
  ASSERT_TRUE(a.ChooseFile("Mist", "ilmoittautuneet.csv", "import_workstations_chooser")) << a.TitleList();
  XWindow statistics = a.WaitForWindow("Tilastot");
  ASSERT_TRUE(statistics) << a.TitleList() << a.Output();
  a.WaitUntil([] { return false; }, 10);
  a.Screenshot(statistics, "import_workstations_statistics");
  ASSERT_TRUE(a.AnswerBox("Tilastot")) << a.TitleList();
  ASSERT_TRUE(a.WaitForWindowGone("Tilastot")) << a.TitleList();

  const std::vector<std::string> atA = TwoWorkstations::Saved(a, ws.mainA);
  ASSERT_FALSE(atA.empty()) << "A wrote no interim save";
  // The competition holds no class defaults: H35, which the file makes, takes the first
  // start (11.01.30) and interval of Tikora.ini.
  const std::vector<std::string> expectedClasses = {"class M21 athletes=0 first=0 interval=0",
                                                    "class N21 athletes=3 first=0 interval=0",
                                                    "class H35 athletes=3 first=3969000 interval=30"};
  ASSERT_EQ(atA.size(), 9u) << ::testing::PrintToString(atA);
  EXPECT_EQ(TwoWorkstations::Classes(atA), expectedClasses);
  const std::vector<std::string> atB = ws.SavedAtB(atA, "import_workstations");
  EXPECT_EQ(atB, atA) << ws.Explain(atA, atB);
  // Meanwhile: all but the moved competitor and the class he left are at B as at A.
  const auto unmoved = [](std::vector<std::string> rows) {
    std::erase_if(rows, [](const std::string& row) {
      return row.rfind("Virtanen", 0) == 0 || row.rfind("class M21", 0) == 0;
    });
    return rows;
  };
  EXPECT_EQ(unmoved(atB), unmoved(atA)) << ws.Explain(atA, atB);
}

}  // namespace
}  // namespace tikora::program
