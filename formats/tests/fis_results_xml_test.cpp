/*
 * Checks the XML result documents written for a distance race and for a sprint. The fixture puts
 * the race's header values in a RACEINFO section and builds a class; a test adds runners, has them
 * placed, and passes the order or the sprint rows to a writer. The writer returns the number of
 * competitors written, or -1 when there is nothing to rank. The file is then read back with
 * XmlQuery, whose expressions use Python's ElementTree calls and whose answers are compared as
 * Python prints them.
 */
#include "formats/fis_results_xml.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/event_data.h"
#include "formats/tests/xml_check.h"
#include "platform/ini.h"
#include "platform/window/headless.h"
#include "registration/competitor_copy.h"
#include "results/placings.h"
#include "results/status_codes.h"
#include "results/tests/list_competition.h"
#include "results/tests/results_fixture.h"
#include "starts/heat_classes.h"

namespace tikora {
namespace {

using testing::ListCompetition;
using testing::XmlQuery;

class FisResultsXmlTest : public testing::ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    info = dir_.File("kisa.txt");
    // The ampersand in the place has to be escaped in the XML and must read back as typed, like
    // the one in the club name.
    for (auto [key, value] : {std::pair{"PLACE", "Vuokatti & Sotkamo"}, {"CODEX", "1234"}, {"SEASON", "2027"},
                              {"DAY", "12"}, {"MONTH", "1"}, {"Year", "2027"}, {"FVALUE", "800"}})
      platform::ProfileWriteString("RACEINFO", key, value, info);
    m21 = build.Class("M21", "Miehet", 15, 'V');
  }
  // Adds a runner who started at 3600000 and finished result later; a result of 0 means no finish
  // time. The points are 10.5 times the bib, so bib 1 has 10.50.
  int Runner(int cls, int bib, TimeValue result, uint32_t flags = 0, const char* fis = "3421000") {
    const int i = build.Add(cls, bib, "Virtanen Matti Juhani", "Kiri & Sisu", 3600000,
                            result ? 3600000 + result : 0, flags);
    Competitor& c = CompetitorAt(i);
    c.gender = 'M';
    c.yearOfBirth = 1990;
    c.racePoints = 10.5f * bib;
    ListCompetition::Text(c.fisCode.data(), 10, fis);
    return i;
  }
  // Collecting the order also sets the placings, so some tests call this and drop the result.
  std::vector<uint16_t> Order(int cls) {
    std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 2);
    order.resize(static_cast<size_t>(CollectClassOrder(cls, order, 7, 17)));
    return order;
  }
  ListCompetition build;
  std::string info;
  int m21 = 0;
};

TEST_F(FisResultsXmlTest, TheRaceDocumentRanksTiesLappedAndRankedLastAndReadsBack) {
  Runner(m21, 1, 100000);
  Runner(m21, 2, 110000);
  Runner(m21, 3, 110000);
  Runner(m21, 4, 120000);
  Runner(m21, 5, 130000, kFlagLapped);
  Runner(m21, 6, 0, kFlagLapped);
  Runner(m21, 7, 140000, kFlagStatusRal);
  Runner(m21, 8, 0, kFlagDidNotFinish | kFlagOutOfResults);
  Runner(m21, 9, 0, kFlagDidNotStart | kFlagOutOfResults);
  Runner(m21, 10, 90000, 0, "          ");  // no FIS code: left out, takes no rank
  const std::string path = dir_.File("fis.xml");
  // Ten runners less the one without a FIS code make 9.
  EXPECT_EQ(WriteFisRaceResultsXml(0, Order(m21), path, info, {}), 9);
  testing::ExpectWellFormedXml(path);
  // The tie gives ranks 1, 2, 2, 4. Lapped runners follow in 5 and 6, with or without a time, and
  // RAL comes last in 7. Bib 10 has the fastest time, yet bib 1 is ranked first.
  EXPECT_EQ(XmlQuery(path, "[(e.get('Status'), e.find('Rank').text, e.find('Bib').text) for e in "
                           "root.find('CC_race').find('CC_classified')]"),
            "[('QLF', '1', '1'), ('QLF', '2', '2'), ('QLF', '2', '3'), ('QLF', '4', '4'), ('LPD', '5', '5'), "
            "('LPD', '6', '6'), ('RAL', '7', '7')]");
  // The block of ranked runners is followed by a CC_notranked element, the last child of
  // CC_classified.
  EXPECT_EQ(XmlQuery(path, "[e.tag for e in root.find('CC_race').find('CC_classified')][-1]"), "CC_notranked");
  // Those who did not finish or start get rank 0 and no result element.
  EXPECT_EQ(XmlQuery(path, "[(e.get('Status'), e.find('Rank').text, e.find('CC_result')) for e in "
                           "root.find('CC_race').find('CC_notclassified')]"),
            "[('DNF', '0', None), ('DNS', '0', None)]");
  // A lapped competitor with a result has its time and points; one without has no result.
  EXPECT_EQ(XmlQuery(path, "[e.find('CC_result') is not None for e in root.iter('CC_ranked')]"),
            "[True, True, True, True, True, False]");
  EXPECT_EQ(XmlQuery(path, "root.find('CC_race').find('CC_classified')[0].find('CC_result').find('Racepoints').text.strip()"),
            "10.50");
  const std::string first = "root.find('CC_race').find('CC_classified')[0].find('Competitor')";
  // The name is stored surname first and is split at the first blank, so the remaining names all
  // go to Firstname.
  EXPECT_EQ(XmlQuery(path, "[(e.tag, (e.text or '').strip()) for e in " + first + "]"),
            "[('Fiscode', '3421000'), ('Lastname', 'Virtanen'), ('Firstname', 'Matti Juhani'), ('Gender', 'M'), "
            "('Nation', 'FIN'), ('Yearofbirth', '1990'), ('Clubname', 'Kiri & Sisu')]");
  EXPECT_EQ(XmlQuery(path, "[(e.tag, e.text) for e in root.find('Raceheader')]"),
            "[('Season', '2027'), ('Codex', '1234'), ('Nation', 'FIN'), ('Type', 'Official'), ('Racedate', None), "
            "('Place', 'Vuokatti & Sotkamo')]");
  EXPECT_EQ(XmlQuery(path, "root.find('Raceheader').get('Gender')"), "M");
  EXPECT_EQ(XmlQuery(path, "root.find('CC_race').find('CC_raceinfo').find('Fvalue').text"), "800");
  // What the status texts of the file read back to.
  for (const char* status : {"DNF", "DNS", "DSQ", "CSP", "RAL", "LPD", "QLF", " - "}) {
    Competitor c;
    // A rank is set beforehand to show that reading a status clears it.
    c.rank = 4;
    ParseFisStatusCode(c, status);
    char text[4];
    // These three set no flags, so there is no status text to turn them back into.
    if (std::string(status) != "LPD" && std::string(status) != "QLF" && std::string(status) != " - ") {
      c.flags |= kFlagOutOfResults;
      StatusCodeText(text, c);
      EXPECT_STREQ(text, status);
    } else {
      EXPECT_EQ(c.flags, 0u) << status;
    }
    EXPECT_EQ(c.rank, 0);
  }
}

TEST_F(FisResultsXmlTest, AWomensRaceChecksGenderCountryAndBirthYearAndGoesOn) {
  const int n21 = build.Class("N21", "Naiset", 10, 'V');
  const int a = Runner(n21, 1, 100000);
  CompetitorAt(a).gender = 'N';
  const int b = Runner(n21, 2, 110000);
  CompetitorAt(b).gender = ' ';
  // This runner keeps the M he was given, which brings the gender message. The two-letter country
  // and the birth year 0 set below bring the other two.
  const int c = Runner(n21, 3, 120000);  // 'M' in a women's race
  ListCompetition::Text(CompetitorAt(c).nation.data(), 6, "FI");
  CompetitorAt(c).yearOfBirth = 0;
  platform::ScriptMessageBox("", "Gender error", platform::IDOK);
  platform::ScriptMessageBox("", "CountryCode error", platform::IDOK);
  platform::ScriptMessageBox("", "Birthyear error", platform::IDOK);
  const std::string path = dir_.File("naiset.xml");
  // The three messages do not stop the writing: all three runners are in the file.
  EXPECT_EQ(WriteFisRaceResultsXml(0, Order(n21), path, info, {true, true}), 3);
  testing::ExpectWellFormedXml(path);
  // The writer changes the stored record too, not just the file: both N and a blank become L.
  EXPECT_EQ(CompetitorAt(a).gender, 'L');
  EXPECT_EQ(CompetitorAt(b).gender, 'L');
  EXPECT_EQ(XmlQuery(path, "root.find('Raceheader').get('Gender')"), "L");
  EXPECT_EQ(XmlQuery(path, "[e.find('Competitor').find('Gender').text for e in root.iter('CC_ranked')]"),
            "['L', 'L', 'M']");
  // The country code that failed the check is left out of the document as a whole element.
  EXPECT_EQ(XmlQuery(path, "[e.find('Competitor').find('Nation') is None for e in root.iter('CC_ranked')]"),
            "[False, False, True]");
  // With nobody unplaced, the document has no CC_notclassified element.
  EXPECT_EQ(XmlQuery(path, "root.find('CC_race').find('CC_notclassified')"), "None");
}

TEST_F(FisResultsXmlTest, GenderComesFromTheClassCodeAndTheOperatorIsAskedOnceWhereItSaysNeither) {
  // A place with letters outside ASCII keeps the file well-formed UTF-8.
  platform::ProfileWriteString("RACEINFO", "PLACE", "\xc4ht\xe4ri", info);
  struct Case {
    const char* code;
    char stored;
    // H and M at the start of the code mean men, and D, N and L mean women. The last two cases
    // start from a stored H and D, which are written as M and L as well.
    const char* gender;
  } cases[] = {{"H21", ' ', "M"}, {"M40", ' ', "M"}, {"D21", ' ', "L"}, {"N17", ' ', "L"},
               {"L35", ' ', "L"}, {"H21B", 'H', "M"}, {"D21B", 'D', "L"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.code);
    const int cls = build.Class(k.code, "Sarja", 10, 'V');
    for (int bib = 1; bib <= 3; ++bib) CompetitorAt(Runner(cls, bib, 100000 + bib * 1000)).gender = k.stored;
    const std::string path = dir_.File(std::string(k.code) + ".xml");
    EXPECT_EQ(WriteFisRaceResultsXml(0, Order(cls), path, info, {}), 3);  // no box at all
    testing::ExpectWellFormedXml(path);
    EXPECT_EQ(XmlQuery(path, "root.find('Raceheader').get('Gender')"), k.gender);
    // The set shrinks to a single value when the three runners agree.
    EXPECT_EQ(XmlQuery(path, "set(e.find('Competitor').find('Gender').text for e in root.iter('CC_ranked'))"),
              std::string("{'") + k.gender + "'}");
    // The settings hold the place in a single-byte encoding, where C4 and E4 are the two accented
    // letters; in UTF-8 each becomes two bytes.
    EXPECT_EQ(XmlQuery(path, "root.find('Raceheader').find('Place').text"), "\xc3\x84ht\xc3\xa4ri");
  }
  // A code that says neither: one question for the whole document.
  const int open = build.Class("S12", "Sarja", 10, 'V');
  for (int bib = 1; bib <= 3; ++bib) CompetitorAt(Runner(open, bib, 100000 + bib * 1000)).gender = ' ';
  // One answer is queued for three runners. No means women, so L is written for each of them and
  // in the header.
  platform::ScriptMessageBox("", "Gender", platform::IDNO);
  const std::string path = dir_.File("s12.xml");
  EXPECT_EQ(WriteFisRaceResultsXml(0, Order(open), path, info, {}), 3);
  testing::ExpectWellFormedXml(path);
  EXPECT_EQ(XmlQuery(path, "[e.find('Competitor').find('Gender').text for e in root.iter('CC_ranked')]"),
            "['L', 'L', 'L']");
  EXPECT_EQ(XmlQuery(path, "root.find('Raceheader').get('Gender')"), "L");
}

TEST_F(FisResultsXmlTest, TheSprintDocumentCarriesHeatLevelsThenTheOtherQualifiers) {
  const int q = Runner(m21, 1, 100000), s = Runner(m21, 2, 101000), f = Runner(m21, 3, 102000);
  Runner(m21, 4, 103000);
  Runner(m21, 5, 0, kFlagDidNotStart | kFlagOutOfResults);
  const int qf = build.Class("M21Q", "Neljannesvalierat", 1.4f, 'V');
  const int a = build.Class("M21F", "Finaali", 1.4f, 'V');
  const int qfRecord = build.Add(qf, 1, "x", "", 0, 0), finalRecord = build.Add(a, 3, "x", "", 0, 0);
  // Each row holds the qualifier's index and then one record per stage, with -1 where the runner
  // has none. Bib 3 reached the final, bib 1 a heat, and bib 2 no further than the qualification.
  std::vector<FisSprintRow> rows = {{f, {qfRecord, -1, -1, finalRecord}}, {q, {qfRecord, -1, -1, -1}}, {s, {-1, -1, -1, -1}}};
  Order(m21);  // placings
  const std::string path = dir_.File("sprintti.xml");
  // The three rows, bib 4 from the qualification and bib 5, who did not start, make 5.
  EXPECT_EQ(WriteFisSprintRowsXml(0, m21, rows, path, info, {}), 5);
  testing::ExpectWellFormedXml(path);
  // Ranks follow the order of the rows, so bib 3 is first although bib 1 was faster in the
  // qualification. Only the furthest stage is given as the level, and there is no total time.
  EXPECT_EQ(XmlQuery(path, "[(e.find('Bib').text, e.find('Rank').text, [x.text for x in e.iter('Level')], "
                           "e.find('CC_result').find('Totaltime')) for e in root.iter('CC_ranked')]"),
            "[('3', '1', ['Final'], None), ('1', '2', ['Quarterfinal'], None), ('2', '3', ['Qualification'], None), "
            "('4', '4', ['Qualification'], None)]");
  EXPECT_EQ(XmlQuery(path, "root.find('CC_race').find('CC_raceinfo').text"), "None");
  // Without any rows nothing can be ranked, and the result is -1.
  EXPECT_EQ(WriteFisSprintRowsXml(0, m21, {}, dir_.File("ei.xml"), info, {}), -1);
}

// The levels come from the sprint's own stage classes: the heat and final copies of the
// qualifiers, linked by FIS code. Heats without a final run are no final.
TEST_F(FisResultsXmlTest, TheSprintDocumentTakesItsLevelsFromTheOverallSprintRanking) {
  // The -1 fills index 0, so that q[k] is the runner with bib k.
  std::vector<int> q = {-1};
  // Each runner needs a code of his own, 3421001 to 3421007, since the copies in the heats are
  // traced back by it.
  for (int k = 1; k <= 7; ++k) q.push_back(Runner(m21, k, 100000 + 1000 * k, 0, std::to_string(3421000 + k).c_str()));
  Order(m21);
  std::string name;
  const int heat1 = CreateHeatClass("M21_Q1", &name, m21, kStageHeats, kDefaultStageLetters, true, 1, false);
  const int heat2 = CreateHeatClass("M21_Q2", &name, m21, kStageHeats, kDefaultStageLetters, true, 2, false);
  const int finalA = CreateHeatClass("M21_FA", &name, m21, kStageFinals, kDefaultStageLetters, true, 1, false);
  ASSERT_GT(heat1, 0);
  ASSERT_GT(heat2, 0);
  ASSERT_GT(finalA, 0);
  // Runs a heat or final: copies the listed qualifiers into the class in finishing order, and
  // gives them times 100 apart and ranks from 1.
  auto run = [&](int cls, std::vector<int> bibs) {
    int place = 1;
    for (int k : bibs) {
      const int copy = CopyCompetitorToClass(q[static_cast<size_t>(k)], cls, 0, true, false);
      ASSERT_GE(copy, 0);
      Competitor& c = CompetitorAt(copy);
      c.startTime = 3600000;
      c.finishTime = 3600000 + 20000 + 100 * place;
      c.totalTime = 20000 + 100 * place;
      // The place moves on here, after both times have used it.
      c.rank = static_cast<int16_t>(place++);
    }
  };
  run(heat1, {4, 1, 5});
  run(heat2, {3, 6, 2});
  run(finalA, {3, 1, 4, 6});
  const std::string path = dir_.File("sprintti.xml");
  const std::string levels = "[(e.find('Bib').text, e.find('Rank').text, e.find('CC_result').find('Level').text) "
                             "for e in root.iter('CC_ranked')]";
  // The final decides ranks 1 to 4. Bibs 2 and 5 were both third in their heats with equal times,
  // and 2, the better qualifier, comes first. Bib 7 ran no heat and stays at the qualification.
  EXPECT_EQ(WriteFisSprintResultsXml(0, m21, kDefaultStageLetters, path, 6, info, {}), 7);
  testing::ExpectWellFormedXml(path);
  EXPECT_EQ(XmlQuery(path, levels),
            "[('3', '1', 'Final'), ('1', '2', 'Final'), ('4', '3', 'Final'), ('6', '4', 'Final'), "
            "('2', '5', 'Quarterfinal'), ('5', '6', 'Quarterfinal'), ('7', '7', 'Qualification')]");

  // The final not run: the heats rank the runners, who reached the quarter-finals only.
  ClassAt(finalA).code[0] = 'X';
  EXPECT_EQ(WriteFisSprintResultsXml(0, m21, kDefaultStageLetters, path, 6, info, {}), 7);
  testing::ExpectWellFormedXml(path);
  // The six who ran heats are now at the quarter-final level, and bib 7 is still at the
  // qualification.
  EXPECT_EQ(XmlQuery(path, "[e.find('CC_result').find('Level').text for e in root.iter('CC_ranked')]"),
            "['Quarterfinal', 'Quarterfinal', 'Quarterfinal', 'Quarterfinal', 'Quarterfinal', 'Quarterfinal', "
            "'Qualification']");

  // A class nobody qualified in has no ranking and no file.
  const int empty = build.Class("N21", "Naiset", 1.2f, 'V');
  EXPECT_EQ(WriteFisSprintResultsXml(0, empty, kDefaultStageLetters, dir_.File("tyhja.xml"), 6, info, {}), -1);
  // The -1 is returned without leaving an empty file behind.
  EXPECT_FALSE(std::filesystem::exists(dir_.File("tyhja.xml")));
}

}  // namespace
}  // namespace tikora
