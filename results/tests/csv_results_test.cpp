/*
 * Checks the CSV result rows and files, the export by column table, the transfer parameters kept
 * in the ini file and the archives of templates. Every test starts from a freshly built
 * competition and cleared transfer columns, and the output is compared as text. Some of the
 * written files are also given to a Python script, so that the quoting is judged by another CSV
 * reader than the program's own code. Return values are part of what is tested: the writers give a
 * row count on success and -1 when the file cannot be written.
 */
#include "results/csv_results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/window/headless.h"
#include "results/export_file.h"
#include "results/tests/list_competition.h"
#include "results/tests/results_fixture.h"
#include "results/transfer_params.h"
#include "platform/tests/source_tree.h"

namespace tikora {
namespace {

class CsvResultsTest : public testing::ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    // TransferColumns() is state shared by the tests, so it is cleared both before and after each
    // one; columns loaded by one test would otherwise choose the fields of the next.
    TransferColumns().Reset();
    competition.Build();
    // The name holds both the delimiter and double quotes, the club only the delimiter, so the two
    // reasons for quoting a field are both met.
    testing::ListCompetition::Text(CompetitorAt(0).name.data(), 32, "Aho; \"Antti\" A&B");
    testing::ListCompetition::Text(CompetitorAt(1).club.data(), 36, "Seura;ry");
  }
  void TearDown() override {
    TransferColumns().Reset();
    ResultsTest::TearDown();
  }
  // Python's csv module reads every row back with the same number of fields.
  void ExpectReadsBack(const std::string& path, char delimiter, int fields, const std::vector<std::string>& texts) {
    // The shell gets the delimiter, the path and the texts in single quotes, so semicolons, double
    // quotes and ampersands pass through unchanged. A text with an apostrophe would end its quotes
    // early.
    std::string command = "/usr/bin/python3 " + ::tikora::test::SourcePath(TIKORA_TEST_DATA) + "/check_csv.py '" + std::string(1, delimiter) + "' " +
                          std::to_string(fields) + " '" + path + "'";
    for (const std::string& t : texts) command += " --expect '" + t + "'";
    // The script's exit code is the verdict. A missing interpreter gives a nonzero status too and
    // fails the test.
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }
  testing::ListCompetition competition;
};

TEST_F(CsvResultsTest, RowsHoldTheChosenSplitFields) {
  // The column bits choose what is written of the splits: from the start at 10:00:00 the elapsed
  // 20:10 becomes the passing time 10:20:10, and the rank bit adds a place after each elapsed
  // time. With no bits the status follows the start time directly.
  struct Case {
    int columns;
    const char* expected;
  } cases[] = {
      {0, "H21;Virtanen Ville;1;10:00:00;QLF;\n"},
      {kCsvElapsed | kCsvRank, "H21;Virtanen Ville;1;10:00:00;10:00;1;20:10;2;30:00;1;QLF;\n"},
      {kCsvPassing, "H21;Virtanen Ville;1;10:00:00;10:10:00;10:20:10;10:30:00;QLF;\n"},
  };
  // The fixture's name has a semicolon and quotes in it; a plain one keeps the expected rows
  // readable.
  testing::ListCompetition::Text(CompetitorAt(0).name.data(), 32, "Virtanen Ville");
  for (const Case& c : cases) EXPECT_EQ(FormatCsvResultRow(0, '=', c.columns), c.expected) << c.columns;
  // Without a result: the splits that were passed and the status that says why.
  struct Status {
    uint32_t flags;
    const char* expected;
  } statuses[] = {
      {kFlagOutOfResults | kFlagDidNotFinish, "H21;Salminen Simo;11;10:05:00;10:30;DNF;\n"},
      {kFlagOutOfResults | kFlagDisqualified, "H21;Salminen Simo;11;10:05:00;10:30;DSQ;\n"},
      {kFlagOutOfResults | kFlagDidNotStart, "H21;Salminen Simo;11;10:05:00;10:30;DNS;\n"},
      {0, "H21;Salminen Simo;11;10:05:00;10:30;-;\n"},  // still on the course
  };
  // Each case starts from the original flags with the out-of-results and did-not-finish bits
  // cleared, so a status set by one case does not stay on for the next.
  const uint32_t kept = CompetitorAt(10).flags;
  for (const Status& c : statuses) {
    CompetitorAt(10).flags = (kept & ~(kFlagOutOfResults | kFlagDidNotFinish)) | c.flags;
    EXPECT_EQ(FormatCsvResultRow(10, '=', kCsvElapsed), c.expected) << c.flags;
  }
}

// A disqualified finisher between the first and the second takes no place from those
// behind: the file's places are the lists' own.
TEST_F(CsvResultsTest, ADisqualifiedFinisherTakesNoPlace) {
  const int cls = competition.Class("H50", "Miehet 50", 10.0f, ' ');
  struct Runner {
    const char* name;
    // In hundredths of a second: 100000 is 1000 seconds, written as 16:40, and 110000 is written
    // as 18:20.
    TimeValue result;
    uint32_t flags;
    const char* finish;  // the finish fields of the row, elapsed and place
  } runners[] = {
      {"Eka Eero", 100000, 0, ";16:40;1;QLF;"},
      {"Hyl Heikki", 105000, kFlagOutOfResults | kFlagDisqualified, ";DSQ;"},
      {"Toka Tommi", 110000, 0, ";18:20;2;QLF;"},
      {"Kolmas Kalle", 120000, 0, ";20:00;3;QLF;"},
      {"Nelj\xe4s Niilo", 130000, 0, ";21:40;4;QLF;"},
  };
  int bib = 501;
  for (const Runner& r : runners)
    competition.Add(cls, bib++, r.name, "Seura", testing::kTen, testing::kTen + r.result, r.flags);
  const std::string path = dir_.File("h50.csv");
  // A zero ends the list of classes.
  const int16_t classes[] = {static_cast<int16_t>(cls), 0};
  // The disqualified runner takes no place but still has a row, hence five.
  EXPECT_EQ(WriteCsvResults(path, classes, '=', kCsvElapsed | kCsvRank), 5);
  const std::string text = ReadFile(path);
  for (const Runner& r : runners) {
    const size_t at = text.find(r.name);
    ASSERT_NE(at, std::string::npos) << r.name;
    const std::string line = text.substr(at, text.find('\n', at) - at);
    EXPECT_EQ(line.substr(line.size() - std::string(r.finish).size()), r.finish) << line;
  }
}

TEST_F(CsvResultsTest, TheFileReadsBackWithTheDelimiterInsideNames) {
  std::string path = dir_.File("tulokset.csv");
  const int16_t classes[] = {static_cast<int16_t>(competition.d21), static_cast<int16_t>(competition.h21), 0};
  // Without splits every row has the four leading fields and the finish fields.
  EXPECT_EQ(WriteCsvResults(path, classes, '>', 0), 14);
  std::string text = ReadFile(path);
  // A field with the delimiter or a quote in it is put in quotes, and each quote inside is
  // doubled.
  EXPECT_NE(text.find("\"Aho; \"\"Antti\"\" A&B\";"), std::string::npos);
  EXPECT_TRUE(ClassAt(competition.h21).flags[1] & kClassFileWritten);
  EXPECT_FALSE(ClassAt(competition.h21).flags[1] & kClassResultPrinted) << "nothing was printed";
  ExpectReadsBack(path, ';', 6, {"Aho; \"Antti\" A&B"});
}

TEST_F(CsvResultsTest, AFileThatCannotBeWrittenLeavesNothing) {
  const int16_t classes[] = {static_cast<int16_t>(competition.h21), static_cast<int16_t>(competition.d21), 0};
  EXPECT_EQ(WriteCsvResults(dir_.File("no/such/x.csv"), classes, '>', 7), -1);
  EXPECT_EQ(WriteExportFile(nullptr, dir_.File("no/such/x.csv"), false), -1);
  // The rows are written but the file cannot take the place of a folder: the classes
  // stay unwritten.
  const std::string folder = dir_.File("tulokset.csv");
  // A folder with the file's own name makes the write fail at its last step, after the rows have
  // been formatted.
  std::filesystem::create_directory(folder);
  // The counter is read before the call, because a failed write must not count as a change to the
  // competition.
  const uint16_t changes = Event().changeCounter.Value();
  EXPECT_EQ(WriteCsvResults(folder, classes, '>', 7), -1);
  EXPECT_FALSE(ClassAt(competition.h21).flags[1] & kClassFileWritten);
  EXPECT_FALSE(ClassAt(competition.d21).flags[1] & kClassFileWritten);
  EXPECT_EQ(Event().changeCounter.Value(), changes);
}

TEST_F(CsvResultsTest, RankingClassesByCode) {
  // M and N codes give an age from 17 up, and the YL classes count as 21. The cases that give 0
  // are the younger ages, a letter without a number and a code that starts with another letter.
  struct Case {
    const char* code;
    int age;
  } cases[] = {{"M17", 17}, {"M35", 35}, {"N20", 20}, {"MYL", 21}, {"NYL", 21},
               {"N16", 0},  {"H21", 0},  {"M", 0},    {"N9", 0},   {"M16", 0}};
  for (const Case& c : cases) EXPECT_EQ(GetClassAgeFromCode(c.code), c.age) << c.code;
}

TEST_F(CsvResultsTest, ExportFileByColumnTableReadsBack) {
  Setting("Excel", "Field_1", "a");
  Setting("Excel", "Field_2", "b");
  Setting("Excel", "Field_3", "c;E");
  Setting("Excel", "Field_4", "f");
  Setting("Excel", "Field_5", "i;A");
  Setting("Excel", "Field_6", "n");
  Setting("Excel", "All", "No");
  EXPECT_EQ(LoadImportParams(Ini(), "Excel"), 1);
  std::string path = dir_.File("siirto.csv");
  uint8_t bits[4] = {};
  // The classes are chosen by a bit map with the highest bit first: class 10 would be in byte 1
  // with the mask 0x20. Four bytes have room for classes 0 to 31.
  bits[competition.h21 / 8] |= static_cast<uint8_t>(0x80 >> (competition.h21 % 8));
  bits[competition.relay / 8] |= static_cast<uint8_t>(0x80 >> (competition.relay % 8));
  int rows = WriteExportFile(bits, path, false);
  std::string text = ReadFile(path);
  auto lines = [&] { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); };
  EXPECT_EQ(rows, lines());
  // Each relay team is followed by its three legs.
  EXPECT_NE(text.find("31;V3;Lahden Hiihtoseura;1;Lahden Hiihtoseura;"), std::string::npos);
  EXPECT_NE(text.find("31;V3;Aho;Antti;Lahden Hiihtoseura;"), std::string::npos);
  EXPECT_NE(text.find("\"Seura;ry\""), std::string::npos);
  // Six columns give seven fields because the name column of kind E fills two. The name is divided
  // at its last space, so the semicolon and the quotes stay in the first part.
  ExpectReadsBack(path, ';', 7, {"Seura;ry", "Aho; \"Antti\""});
  // The classes and columns are the same as before, so the extra rows come from this setting
  // alone.
  TransferColumns().allRows = 10;
  EXPECT_GT(WriteExportFile(bits, path, false), rows);
}

TEST_F(CsvResultsTest, TransferParametersKeepTheirKindsAndRoundTrip) {
  Setting("Siirto", "Field_1", "c;E");
  Setting("Siirto", "Field_2", "i;k");
  Setting("Siirto", "Field_3", "b");
  // Read as a character code: 09 is the tab.
  Setting("Siirto", "Delimiter", "09");
  EXPECT_EQ(LoadImportParams(Ini(), "Siirto"), 2);
  TransferColumnsData& t = TransferColumns();
  EXPECT_EQ(t.codes[0], 'c');
  EXPECT_EQ(t.kinds[0], 'E');
  // The kind was given as a small k and is stored as a capital.
  EXPECT_EQ(t.kinds[1], 'K');
  EXPECT_EQ(t.delimiter, '\t');
  EXPECT_EQ(t.Count(), 3);
  ASSERT_TRUE(SaveImportParams(Ini(), "Kopio"));
  // This has to be a copy: t refers to the shared columns, which the next load fills again, and a
  // reference would be compared with itself.
  TransferColumnsData before = t;
  EXPECT_EQ(LoadImportParams(Ini(), "Kopio"), 2);
  EXPECT_EQ(t.codes, before.codes);
  EXPECT_EQ(t.kinds, before.kinds);
  EXPECT_EQ(t.delimiter, before.delimiter);
}

// The digits are hhmmss with decimals after a comma, and the result is in hundredths: 12:34:56 is
// 45296 seconds, or 4529600. A single decimal means tenths, so ",7" adds 70 while ",05" adds 5.
// Short input is seconds, and empty input gives 0.
TEST_F(CsvResultsTest, CompactClockDigits) {
  struct Case {
    const char* text;
    TimeValue time;
  } cases[] = {{"123456,7", 4529670}, {"123456,75", 4529675}, {"123456,05", 4529605}, {"123456", 4529600},
               {"5", 500}, {"", 0}};
  for (const Case& c : cases) EXPECT_EQ(ParseCompactClockDigits(c.text), c.time) << c.text;
}

TEST_F(CsvResultsTest, AnArchiveReadTwiceAddsNothing) {
  std::string archive = dir_.File("omat_excelit.txt");
  SetDefaultImportColumns();
  ASSERT_TRUE(StoreTransferTemplate("Kisa", archive));
  // An HTML layout archive of one template, read into the index as the archive dialog does.
  const std::string layouts = dir_.File("omat_mallit.txt");
  platform::ProfileWriteString("Web", "Field_1", "c;40", layouts);
  platform::ProfileWriteString("Web", "HTMLReunus", "2", layouts);
  int read = -1;
  ASSERT_EQ(ReadArchiveFile(ArchiveKind::Html, layouts, &read), 1);
  EXPECT_EQ(read, 1);
  platform::ProfileWriteString("Toinen", "Key", "0", archive);
  platform::ProfileWriteString("Toinen", "Field_1", "a", archive);
  // This section has no Field_1, and it is not among the templates listed below.
  platform::ProfileWriteString("Muu", "X", "1", archive);
  int added = -1;
  EXPECT_EQ(ReadArchiveFile(ArchiveKind::Transfer, archive, &added), 3);
  // Kisa came into the index when it was stored, so Toinen is the only new one.
  EXPECT_EQ(added, 1);
  EXPECT_EQ(ReadArchiveFile(ArchiveKind::Transfer, archive, &added), 3);
  EXPECT_EQ(added, 0);
  // Each kind has its own index: the HTML template does not show up among the transfer ones.
  EXPECT_EQ(ListArchiveTemplates(ArchiveKind::Transfer), (std::vector<std::string>{"Kisa", "Toinen"}));
  EXPECT_EQ(ListArchiveTemplates(ArchiveKind::Html), (std::vector<std::string>{"Web"}));
  ASSERT_TRUE(DeleteArchiveTemplate(ArchiveKind::Transfer, "Kisa", archive));
  EXPECT_EQ(ListArchiveTemplates(ArchiveKind::Transfer), (std::vector<std::string>{"Toinen"}));
}

}  // namespace
}  // namespace tikora
