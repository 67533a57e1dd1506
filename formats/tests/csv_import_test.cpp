/*
 * Drives the CSV import with small files and checks the competitors, classes, message boxes and
 * log lines that come out. A test first sets the shared column table, then writes its file into
 * the fixture's folder, scripts the boxes the import will open, and runs it. Other tests call the
 * row parser, the key search or the header test directly on staged records. The column table is
 * global, so the fixture resets it before and after each test.
 */
#include "formats/csv_import.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "core/tag_id.h"
#include "formats/import_report.h"
#include "formats/import_row.h"
#include "core/relay_teams.h"
#include "registration/relay_team_records.h"
#include "formats/menu_commands.h"
#include "services/class_selection.h"
#include "mainwindow/menu_commands.h"
#include "platform/ini.h"
#include "platform/window/headless.h"
#include "results/export_file.h"
#include "results/tests/list_competition.h"
#include "results/tests/results_fixture.h"
#include "results/transfer_params.h"

namespace tikora {
namespace {

using platform::ScriptMessageBox;

// Adds to the results fixture the steps an import test repeats: describing the columns, writing
// the file, scripting the closing box and reading the log.
class CsvImportTest : public testing::ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    // The transfer settings are global; a key or delimiter left by another test would change how
    // the rows here are read.
    TransferColumns() = TransferColumnsData{};
  }
  void TearDown() override {
    TransferColumns() = TransferColumnsData{};
    ResultsTest::TearDown();
  }

  // The column table: codes with their kinds ('c' 'E' etc. as "cE").
  static void Columns(std::vector<std::pair<int, char>> columns, char delimiter = ';', char quote = 0) {
    // The whole table is replaced, not just the columns. Settings such as `key`, `addIfNotFound`
    // and `addMissingClass` must therefore be set after this call, or they are lost.
    TransferColumnsData& t = TransferColumns();
    t = TransferColumnsData{};
    for (size_t k = 0; k < columns.size(); ++k) {
      // A code is either a small number or a letter, 14 for the year of birth and 'a' for the bib;
      // the second part tells the form in which the value is written.
      t.codes[k] = columns[k].first;
      t.kinds[k] = columns[k].second;
    }
    t.delimiter = static_cast<uint8_t>(delimiter);
    t.quote = static_cast<uint8_t>(quote);
  }
  std::string WriteFile(const char* name, const std::string& bytes) {
    std::string path = dir_.File(name);
    // Binary mode keeps the line ends exactly as the test gives them. The unnamed stream closes at
    // the end of the statement, so the bytes are on disk before the import opens the file.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  // Stored fields have a fixed width and are padded; trimming makes them comparable with plain
  // literals.
  static std::string Field(const char* field, int width) {
    return std::string(field, static_cast<size_t>(TrimmedLength(field, width)));
  }
  int Import(const std::string& path, const char* closing) {
    // The closing box has to be scripted before the import starts, since the import opens it
    // before it returns.
    ScriptMessageBox(closing, "Tilastot", platform::IDOK);
    // The last argument, -1, names no class for rows that lack a class column.
    return ImportCsvFile(0, path, -1);
  }
  std::string Log() { return ReadFile(dir_.File("Tikora.log")); }
  // Every competitor by class code and bib.
  static std::map<std::string, int> ByClassBib() {
    std::map<std::string, int> found;
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      const Competitor& c = CompetitorAt(i);
      // Keys look like "H21/101". Should two records share class and bib, the later one replaces
      // the earlier in the map.
      found[Field(ClassAt(c.classIndex).code.data(), 6) + "/" + std::to_string(c.bib)] = i;
    }
    return found;
  }
};

// Every column the export writes and the import reads back.
const std::vector<std::pair<int, char>> kAllColumns = {
    {'b', ' '}, {'a', ' '}, {'c', 'E'}, {'f', ' '}, {1, ' '},   {12, ' '},  {13, ' '}, {14, ' '},
    {15, ' '},  {16, ' '},  {'q', ' '}, {'e', ' '}, {'g', 'A'}, {'h', 'A'}, {'i', 'A'}, {'j', 'A'},
    {'k', ' '}, {'l', ' '}, {'m', ' '}, {'n', ' '}, {'o', ' '}, {'r', ' '}, {'t', ' '}, {'u', ' '},
    {'d', ' '}, {2, ' '},   {5, ' '},   {9, ' '},   {17, ' '}, {19, ' '}};

// A round trip: four runners chosen for awkward content (a semicolon and quotes in clubs, a letter
// outside ASCII, a missing finish, a time in thousandths) are exported, the event is emptied, and
// the same file has to rebuild them.
TEST_F(CsvImportTest, AnExportedFileReadsBackIntoAnEmptyCompetitionColumnForColumn) {
  using testing::ListCompetition;
  ListCompetition build;
  const int h21 = build.Class("H21", "Miehet", 10, 'V');
  const int d21 = build.Class("D21", "Naiset", 5, 'P');
  struct Runner {
    int cls, bib;
    const char* name;
    const char* club;
    TimeValue start, finish;
    uint32_t flags;
    const char* tag;
    const char* tag2;
  } runners[] = {
      {h21, 1, "Anna Maria Virtanen", "Kiimingin Kiri; ry", 3600000, 3753020, kFlagChecked, "12345678901234", "ABC"},
      {h21, 2, "Koski Matti", "\"Ounasvaaran\" Hiihtoseura", 3603000, 3760000, 0x30000, "7", ""},
      {h21, 3, "Lahtinen \xc4ijä", "Vuokatti", 3606000, 0, kFlagDidNotFinish | kFlagOutOfResults, "", ""},
      {d21, 4, "Niemi", "", 36000000, 36153000, kFlagThousandths, "", "99"},
  };
  for (const Runner& r : runners) {
    const int i = build.Add(r.cls, r.bib, r.name, r.club, r.start, r.finish, r.flags, r.bib + 10, 0);
    Competitor& c = CompetitorAt(i);
    // With the thousandths flag the start and finish are in thousandths while the result is in
    // hundredths: 36153000 - 36000000 = 153000, and a tenth of that is 15300.
    if (r.flags & kFlagThousandths) c.totalTime = (r.finish - r.start) / 10;
    c.totalTime -= c.totalTime % 10;  // results kept at the class's tenths
    c.penalty = r.bib * 100;
    // Sets a draw group in the low bits of the word, so that the round trip has something to lose
    // in that column.
    c.teamWord |= 2;
    // Bib 3 has no finish and so no placing; the others are placed in bib order.
    c.rank = static_cast<int16_t>(r.bib == 3 ? 0 : r.bib);
    c.racePoints = 12.5f * r.bib;
    c.points = 3.25f;
    c.yearOfBirth = static_cast<int16_t>(1980 + r.bib);
    c.gender = 'M';
    c.rounds = 3;
    c.firControl = 7;
    c.firShooting = 2;
    c.secShooting = 5;
    c.timePoints = 44;
    c.secEstPoints = -3;
    // Gives each runner a code of its own, 34201 to 34204, so a mix-up between rows would show.
    ListCompetition::Text(c.fisCode.data(), 10, "3420" + std::to_string(r.bib));
    ListCompetition::Text(c.licence.data(), 8, "   1234" + std::to_string(r.bib));
    ListCompetition::Text(c.nation.data(), 6, "FIN");
    PackTagId(c.tag.data(), r.tag, 8);
    PackTagId(c.tag2.data(), r.tag2, 8);
  }
  Columns(kAllColumns);
  const std::string path = dir_.File("siirto.csv");
  // The export has to come before the rows and records are saved for comparison, because it
  // changes the placings in the table.
  ASSERT_EQ(WriteExportFile(nullptr, path, false), 4);  // placings are given on the way
  std::map<std::string, std::string> before;
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    before[std::to_string(CompetitorAt(i).bib)] = FormatExportRow(i, kPrecisionTenths, false);
  // A copy of the records themselves, needed because the reset below clears the table they come
  // from.
  const std::vector<Competitor> original(Event().competitorTable.begin(),
                                         Event().competitorTable.begin() + Event().CompetitorCount());

  // Takes the classes away too: both must come back from the class column alone.
  Event().Reset(64, 11);
  EXPECT_EQ(Import(path, "Luettu rivej\xe4 4, lis\xe4tty 4, muutettu 0 kilpailijaa"), 4);
  ASSERT_EQ(Event().ClassCount(), 2);
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    EXPECT_EQ(FormatExportRow(i, kPrecisionTenths, false), before[std::to_string(c.bib)]);
    // Records are paired by bib, which is unique here, so the test does not depend on the order in
    // which the rows went in.
    for (const Competitor& o : original) {
      // The formatted row above covers the exported text; these fields are compared in their
      // stored form as well, where rounding in the text could hide a difference.
      if (o.bib != c.bib) continue;
      EXPECT_EQ(c.tag, o.tag) << c.bib;
      EXPECT_EQ(c.tag2, o.tag2) << c.bib;
      EXPECT_EQ(c.flags, o.flags) << c.bib;
      EXPECT_EQ(c.name, o.name) << c.bib;
      EXPECT_EQ(c.startTime, o.startTime) << c.bib;
      EXPECT_EQ(c.totalTime, o.totalTime) << c.bib;
    }
  }
}

// The same five lines are read once as Windows-1252 and once as UTF-8 and have to give identical
// records.
TEST_F(CsvImportTest, ASpreadsheetEntryListImportsAlikeInEitherCodePageAndLogsItsBadLines) {
  // The name code stands twice, so the two cells are joined in order: "Virtanen" and "Matti"
  // become "Virtanen Matti".
  Columns({{'a', ' '}, {'b', ' '}, {'c', ' '}, {'c', ' '}, {'f', ' '}, {14, ' '}, {'q', ' '}});
  // As a spreadsheet saves it: quoted texts, a semicolon inside a club, an empty line.
  const std::string rows[] = {
      "101;H21;Virtanen;Matti;\"Kiri; Kiiminki\";12.3.1985;1234",
      "102;\"D21\";\"\xc4im\xe4l\xe4\";\"S\xf6t\xf6\";\"Seura \"\"Sisu\"\"\";1990;",
      "",
      "103;1;Nimet\xf6n;Rivi;Seura;1991;",
      "104;H21;Pitk\xe4;Tunniste;Seura;1992;123456789012345",
  };
  // The UTF-8 copy begins with a byte order mark and the other copy does not. Their line ends
  // differ too, a lone line feed against a carriage return and line feed, so both forms are
  // covered.
  std::string ansi, utf8 = "\xef\xbb\xbf";
  for (const std::string& r : rows) {
    ansi += r + "\r\n";
    utf8 += AnsiToUtf8(r) + "\n";
  }
  std::vector<std::vector<Competitor>> results;
  for (const std::string& bytes : {ansi, utf8}) {
    // Each pass starts from an empty event and an empty log; otherwise the second pass could
    // succeed on what the first one left.
    Event().Reset(64, 11);
    std::remove(dir_.File("Tikora.log").c_str());
    // A row without a valid class is rejected; No goes on with the next row.
    ScriptMessageBox(rows[3], "Rivi on hyl\xe4tty, katso tikora.log, katkaistaanko k\xe4sittely ?", platform::IDNO);
    // The empty line counts as read, which gives 5. Bibs 101, 102 and 104 are added, and 103 is
    // refused for its class.
    EXPECT_EQ(Import(WriteFile("ilmot.csv", bytes),
                     "Luettu rivej\xe4 5, lis\xe4tty 3, muutettu 0 kilpailijaa\nHyl\xe4tty 1 rivi\xe4 (katso tikora.log)"),
              3);
    const std::string log = Log();
    // The row of bib 103 is number 4, so the empty line is counted in the line numbers of the log
    // as well.
    EXPECT_NE(log.find("Hyl\xe4tty rivi 4: sarjaa 1 ei ole: 103;1;"), std::string::npos) << log;
    EXPECT_NE(log.find("Hyl\xe4tty rivi 5: tunniste 123456789012345 on liian pitk\xe4"), std::string::npos) << log;
    // The first three records are copied because the next pass resets the table; the two copies
    // are compared after the loop.
    results.emplace_back(Event().competitorTable.begin(), Event().competitorTable.begin() + 3);
  }
  EXPECT_EQ(results[0], results[1]);
  // From here on the event holds the outcome of the last pass, the UTF-8 one.
  auto found = ByClassBib();
  const Competitor& matti = CompetitorAt(found.at("H21/101"));
  EXPECT_EQ(Field(matti.name.data(), 32), "Virtanen Matti");
  EXPECT_EQ(Field(matti.club.data(), 36), "Kiri; Kiiminki");
  // The cell holds a full date, 12.3.1985, of which the year is kept.
  EXPECT_EQ(matti.yearOfBirth, 1985);
  // Eight packed bytes hold up to 16 digits, and one more place is needed for the terminating
  // zero.
  char tag[17];
  UnpackTagDigits(8, tag, matti.tag.data());
  EXPECT_STREQ(tag, "1234");
  const Competitor& aimala = CompetitorAt(found.at("D21/102"));
  EXPECT_EQ(Field(aimala.name.data(), 32), "\xc4im\xe4l\xe4 S\xf6t\xf6");
  // A doubled quote inside a quoted cell stands for one quote in the value.
  EXPECT_EQ(Field(aimala.club.data(), 36), "Seura \"Sisu\"");
  // The row with the over-long tag goes in without the tag.
  EXPECT_EQ(CompetitorAt(found.at("H21/104")).tag, TagId{});
}

// One bad row among many: Enter on its box goes on with the rest, as "Ei" does.
TEST_F(CsvImportTest, EnterOnABadRowsBoxGoesOnWithTheNextRows) {
  Event().Reset(64, 11);
  // H21 is made beforehand, so the sole row to be refused is the one whose class is "1".
  CreateClass(0, "H21", 0);
  Columns({{'a', ' '}, {'b', ' '}, {'c', ' '}});
  ScriptMessageBox("2;1;Huono Rivi", "Rivi on hyl\xe4tty, katso tikora.log, katkaistaanko k\xe4sittely ?",
                   platform::kAnswerEnter);
  // Three rows read with two added shows that the answer skipped the bad row and did not end the
  // run.
  Import(WriteFile("ilmot.csv", "1;H21;Eka Hiihtaja\r\n2;1;Huono Rivi\r\n3;H21;Kolmas Hiihtaja\r\n"),
         "Luettu rivej\xe4 3, lis\xe4tty 2, muutettu 0 kilpailijaa\nHyl\xe4tty 1 rivi\xe4 (katso tikora.log)");
  EXPECT_EQ(Event().CompetitorCount(), 2) << "the row after the bad one went in";
}

// A competition file whose header holds no defaults: the classes the import makes take
// those of Tikora.ini, so that the draw spreads their starters.
// A bib past the bib field would wrap round, a large one into a clash bib that steps its
// competitor aside: such a row is refused, told, counted and logged, and nothing of it is
// stored. The largest bib the field holds goes in.
TEST_F(CsvImportTest, ABibPastTheBibFieldRefusesTheRow) {
  testing::ListCompetition build;
  build.Class("H21", "Miehet", 10, 'V');
  Columns({{'b', ' '}, {'a', ' '}, {'c', ' '}});
  const char* const kRefused = "Rivi on hyl\xe4tty, katso tikora.log, katkaistaanko k\xe4sittely ?";
  const struct {
    const char* bib;
    bool fits;
  } cases[] = {{"32767", true}, {"32768", false}, {"99999", false}, {"99999999999", false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.bib);
    // The table grows during the loop, so each case is measured against the count just before it.
    const int before = Event().CompetitorCount();
    const std::string row = std::string("H21;") + k.bib + ";Koski Kalle";
    // A box is expected for the refused rows alone; the row that fits must run through without
    // one.
    if (!k.fits) ScriptMessageBox(row, kRefused, platform::IDNO);
    Import(WriteFile("bib.csv", row + "\r\n"),
           k.fits ? "Luettu rivej\xe4 1, lis\xe4tty 1, muutettu 0 kilpailijaa"
                  : "Luettu rivej\xe4 1, lis\xe4tty 0, muutettu 0 kilpailijaa\nHyl\xe4tty 1 rivi\xe4 (katso tikora.log)");
    // An unused script would mean that a box the case expects was not opened, even if the counts
    // were right.
    EXPECT_TRUE(platform::UnusedScripts().empty());
    if (k.fits) {
      ASSERT_EQ(Event().CompetitorCount(), before + 1);
      // The new record takes the index that equalled the old count. Bib 32767 is the single case
      // that fits, hence the fixed number.
      EXPECT_EQ(CompetitorAt(before).bib, 32767);
    } else {
      EXPECT_EQ(Event().CompetitorCount(), before) << "a refused row stores nothing";
      EXPECT_NE(Log().find(std::string("Hyl\xe4tty rivi 1: numero ") + k.bib + " ei mahdu (suurin 32767): " + row),
                std::string::npos)
          << Log();
    }
  }
  // In a signed 16-bit field 32768 would turn into -32768 and 99999 into -31073, so a bib of zero
  // or below would give a wrapped value away.
  for (int i = 0; i < Event().CompetitorCount(); ++i) EXPECT_GT(CompetitorAt(i).bib, 0) << i;
}

// A record without a bib is given the record count: the 32767th gets 32767, and a row
// that would make the 32768th is refused and told rather than given a wrapped bib.
TEST_F(CsvImportTest, ARowWithoutABibIsRefusedWhenTheBibGivenWouldNotFit) {
  testing::ListCompetition build;
  build.Class("H21", "Miehet", 10, 'V');
  Columns({{'b', ' '}, {'c', ' '}});
  // Makes room beyond the limit being tested, so that the second row is refused for its number and
  // not for a full table.
  Event().GrowCompetitors(32800);
  // The count is set directly instead of adding 32766 competitors; the next record then becomes
  // number 32767.
  Event().Header().athletes = 32766;  // records of no class, without bibs
  Import(WriteFile("nobib.csv", "H21;Koski Kalle\r\n"), "Luettu rivej\xe4 1, lis\xe4tty 1, muutettu 0 kilpailijaa");
  ASSERT_EQ(Event().CompetitorCount(), 32767);
  // Index 32766 is the 32767th record, and its bib equals the record count after the addition.
  EXPECT_EQ(CompetitorAt(32766).bib, 32767);
  ScriptMessageBox("H21;Niemi Anna", "Rivi on hyl\xe4tty, katso tikora.log, katkaistaanko k\xe4sittely ?",
                   platform::IDNO);
  Import(WriteFile("nobib.csv", "H21;Niemi Anna\r\n"),
         "Luettu rivej\xe4 1, lis\xe4tty 0, muutettu 0 kilpailijaa\nHyl\xe4tty 1 rivi\xe4 (katso tikora.log)");
  EXPECT_TRUE(platform::UnusedScripts().empty());
  // The count staying at 32767 shows that the refusal comes before the record is added.
  EXPECT_EQ(Event().CompetitorCount(), 32767) << "nothing of the refused row is stored";
  EXPECT_NE(Log().find("Hyl\xe4tty rivi 1: ei numeroa, eik\xe4 annettava 32768 mahdu (suurin 32767): H21;Niemi Anna"),
            std::string::npos)
      << Log();
}

// Writes four defaults to the ini file, empties the header, and lets two unknown class codes
// create their classes from those defaults.
TEST_F(CsvImportTest, AClassTheImportMakesTakesTheDefaultsOfTikoraIni) {
  Event().Reset(64, 11);  // a header without distance, interval, parallel or first start
  for (const auto& [key, value] : {std::pair{"G", "10"}, {"H", " 10.30.00,0"}, {"J", "15"}, {"K", "2"}})
    platform::ProfileWriteString("Oletus", key, value, Ini());
  Columns({{'a', ' '}, {'b', ' '}, {'c', ' '}});
  // Set after Columns, which resets the table; with it the unknown codes H21 and D21 make new
  // classes.
  TransferColumns().addMissingClass = 1;
  Import(WriteFile("ilmot.csv", "1;H21;Eka Hiihtaja\r\n2;D21;Toka Hiihtaja\r\n"),
         "Luettu rivej\xe4 2, lis\xe4tty 2, muutettu 0 kilpailijaa");
  ASSERT_EQ(Event().ClassCount(), 2);
  for (int cls = 1; cls <= 2; ++cls) {
    const ClassRecord& k = ClassAt(cls);
    EXPECT_EQ(k.distance, 10.0f) << cls;
    // The expected value is parsed from the same text as the ini entry, so the test rests on the
    // stored time and not on a number worked out by hand.
    EXPECT_EQ(k.firstStart, ParseTime(" 10.30.00,0", kPrecisionHundredths)) << cls;
    EXPECT_EQ(k.interval, 15) << cls;
    EXPECT_EQ(k.parallel, 2) << cls;
    // No default was written for the legs, so they stay at zero.
    EXPECT_EQ(k.legs, 0) << cls;
  }
}

TEST_F(CsvImportTest, AFileThatCannotBeReadChangesNothing) {
  Columns({{'a', ' '}, {'b', ' '}, {'c', ' '}});
  // This box has the path as its title, and no closing statistics box follows; the test therefore
  // calls the import directly and not through the helper.
  ScriptMessageBox("Tiedosto puuttuu", dir_.File("puuttuu.csv"), platform::IDOK);
  EXPECT_EQ(ImportCsvFile(0, dir_.File("puuttuu.csv"), -1), -1);
  EXPECT_EQ(Event().ClassCount(), 0);
  // The counter standing at zero shows that no change was recorded at all, which is more than the
  // missing class alone proves.
  EXPECT_EQ(Event().changeCounter.Value(), 0);
}

// Each case sets its own columns, parses one row into an empty staged record and runs its checks
// on that record; nothing is added to the competitor table.
TEST_F(CsvImportTest, RowsAreParsedByTheirColumnKinds) {
  using testing::ListCompetition;
  ListCompetition build;
  const int h21 = build.Class("H21", "Miehet", 10, 'V');
  struct Case {
    std::vector<std::pair<int, char>> columns;
    const char* row;
    std::function<void(const Competitor&)> check;
  } cases[] = {
      {{{'b', ' '}, {'i', 'A'}}, "H21;DNF", [](const Competitor& c) {
         EXPECT_EQ(c.totalTime, 0);
         // While staged, the status word gives its own flag and nothing else; the mark that takes
         // a competitor out of the results is added when a stored record is updated.
         EXPECT_EQ(c.flags, kFlagDidNotFinish);
       }},
      {{{'b', ' '}, {'i', ' '}}, "H21;DNF", [](const Competitor& c) {  // decimal seconds
         EXPECT_EQ(c.totalTime, 0);
         EXPECT_EQ(c.flags, kFlagDidNotFinish);
       }},
      {{{'b', ' '}, {'n', ' '}}, "H21;DNS", [](const Competitor& c) {
         EXPECT_EQ(c.rank, 0);
         EXPECT_EQ(c.flags, kFlagDidNotStart);
       }},
      {{{'l', ' '}, {'u', ' '}}, "5;17", [](const Competitor& c) {
         // Group 5 lies outside 1 to 4 and track 17 outside 1 to 16, so both fall back to 0.
         EXPECT_EQ(DrawGroup(c), 0);
         EXPECT_EQ(StartTrack(c), 0);
       }},
      {{{'l', ' '}, {'u', ' '}, {'k', ' '}}, "3;16;9000", [](const Competitor& c) {
         // Files count groups and tracks from one and the records from zero: 3 becomes 2 and 16
         // becomes 15.
         EXPECT_EQ(DrawGroup(c), 2);
         EXPECT_EQ(StartTrack(c), 15);
         // The team number has 13 bits, so 9000 is kept as 9000 - 8192 = 808.
         EXPECT_EQ(TeamNumber(c), 9000 & 0x1FFF);
       }},
      {{{'g', 'D'}, {'h', 'D'}, {'j', 'K'}}, "12,5;3725,40;1.05", [](const Competitor& c) {
         // In this form the digits after the comma are whole hundredths, not a decimal fraction:
         // "12,5" is 12 seconds and 5 hundredths, 1205.
         EXPECT_EQ(c.startTime, 1205);
         EXPECT_EQ(c.finishTime, 372540);
         // One minute and five seconds, 65 seconds in hundredths.
         EXPECT_EQ(c.penalty, 6500);
       }},
      {{{'g', 'B'}, {'h', 'A'}}, "103000;10:31:02,125", [](const Competitor& c) {
         // Six digits without separators are hours, minutes and seconds: 10:30:00 is 37800
         // seconds, or 3780000 hundredths.
         EXPECT_EQ(c.startTime, 3780000);
         // Three decimals make this a time in thousandths: 10:31:02 is 37862 seconds, and 125 is
         // added after multiplying by 1000. The flag checked below records that unit.
         EXPECT_EQ(c.finishTime, 37862125);
         EXPECT_TRUE(c.flags & kFlagThousandths);
       }},
      {{{'e', ' '}, {12, ' '}, {14, ' '}, {13, ' '}}, "4567;FIS-34 56;12.3.1985;12,75", [](const Competitor& c) {
         // A licence is set to the right of its eight places, while the FIS code loses its
         // letters, dash and blank and stands at the left.
         EXPECT_EQ(std::string(c.licence.data(), 8), "    4567");
         EXPECT_EQ(std::string(c.fisCode.data(), 10), "3456      ");
         EXPECT_EQ(c.yearOfBirth, 1985);
         EXPECT_FLOAT_EQ(c.racePoints, 12.75f);
       }},
      {{{'t', ' '}, {'r', ' '}}, "OK;300", [](const Competitor& c) {
         EXPECT_EQ(c.flags, kFlagChecked);
         // Eight bits of the round count are kept, so 300 is stored as 44.
         EXPECT_EQ(c.rounds, 300 & 255);
       }},
  };
  for (const Case& k : cases) {
    Columns(k.columns);
    // A fresh zeroed record for each case keeps flags and times from one row out of the next.
    Competitor staged{};
    EXPECT_EQ(ParseImportFields(staged, k.row, nullptr), 1);
    SCOPED_TRACE(k.row);
    k.check(staged);
  }
  // Class fields go into the row's class, competition fields into the header.
  Columns({{'b', ' '}, {'G', ' '}, {'F', ' '}, {'E', ' '}});
  Competitor staged{};
  std::string code;
  // The row goes to more than the staged record: distance and technique are written at once to the
  // class that the row names, and the last cell to the header. The class code is handed back
  // through the third argument.
  ParseImportFields(staged, "H21;15,5;P;Kisa", &code);
  EXPECT_EQ(code, "H21");
  EXPECT_EQ(staged.classIndex, h21);
  EXPECT_FLOAT_EQ(ClassAt(h21).distance, 15.5f);
  EXPECT_EQ(ClassAt(h21).technique, 'P');
  EXPECT_EQ(Field(Event().Header().name.data(), 35), "Kisa");
}

// A status word stands where a placing is expected. The runner has a result beforehand, so the
// test can see that the update takes him out of the results.
TEST_F(CsvImportTest, AStatusInTheRankColumnTakesTheCompetitorOutOfResultsOnUpdate) {
  using testing::ListCompetition;
  ListCompetition build;
  const int h21 = build.Class("H21", "Miehet", 10, 'V');
  const int i = build.Add(h21, 7, "Koski", "Seura", 3600000, 3700000);
  Columns({{'a', ' '}, {'n', ' '}});
  TransferColumns().key = 'a';
  // With adding switched off, a row whose key matches nobody is refused; bib 8 is there to show
  // it.
  TransferColumns().addIfNotFound = 0;
  const std::string path = WriteFile("tila.csv", "7;DNS\r\n8;DSQ\r\n");
  Import(path, "Luettu rivej\xe4 2, lis\xe4tty 0, muutettu 1 kilpailijaa\nHyl\xe4tty 1 rivi\xe4 (katso tikora.log)");
  // Two flags are expected, unlike in a parsed row: the status from the cell and the mark that
  // excludes the competitor from the results.
  EXPECT_EQ(CompetitorAt(i).flags, kFlagDidNotStart | kFlagOutOfResults);
  EXPECT_EQ(Event().CompetitorCount(), 1);  // bib 8 is not there: refused and logged
  EXPECT_NE(Log().find("rivi 2: ei l\xf6ydy: 8;DSQ"), std::string::npos) << Log();
}

TEST_F(CsvImportTest, AddingByDefaultGivesFinishTimesFromResults) {
  using testing::ListCompetition;
  ListCompetition build;
  build.Class("H21", "Miehet", 10, 'V');
  Columns({{'a', ' '}, {'b', ' '}, {'g', 'A'}, {'i', 'A'}, {'j', 'A'}});
  Clock().defaultPrecision = kPrecisionTenths;
  // The times read as 3600000 for the start, 180050 for the result, where ",5" is five tenths, and
  // 1000 for the penalty. The file has no finish column.
  Import(WriteFile("tulos.csv", "5;H21;10:00:00,00;00:30:00,5;00:00:10,0\r\n"),
         "Luettu rivej\xe4 1, lis\xe4tty 1, muutettu 0 kilpailijaa");
  const Competitor& c = CompetitorAt(0);
  // The finish worked out by the import is the sum of the three, 3781050.
  EXPECT_EQ(c.finishTime, 3600000 + 180050 + 1000);
}

}  // namespace
}  // namespace tikora

namespace tikora {
namespace {

// Goes through the menu command and not the import function, to check that the class chosen in the
// dialog reaches rows that name none.
TEST_F(CsvImportTest, TheMenuCommandAddsRowsWithoutAClassColumnToTheChosenClass) {
  testing::ListCompetition build;
  build.Class("H21", "Miehet", 10, 'V');
  const int d21 = build.Class("D21", "Naiset", 5, 'P');
  Columns({{'a', ' '}, {'c', ' '}});
  ClassSelection().currentClass = d21;
  // The command receives the address of this object, so it has to exist until the command returns.
  CsvImportRequest request{WriteFile("ilman.csv", "7;Niemi Anna\r\n8;Koski Aino\r\n"), -1};
  ScriptMessageBox("Luettu rivej\xe4 2, lis\xe4tty 2, muutettu 0 kilpailijaa", "Tilastot", platform::IDOK);
  EXPECT_EQ(FormatsCommand(0, 1081, 0, reinterpret_cast<platform::LParam>(&request)), 0);
  ASSERT_EQ(Event().CompetitorCount(), 2);
  EXPECT_EQ(CompetitorAt(1).classIndex, d21);
  // An id that the formats commands do not know must be handed back as not served, so that another
  // handler can take it.
  EXPECT_EQ(FormatsCommand(0, 99999, 0, 0), platform::kCommandNotServed);
}

}  // namespace
}  // namespace tikora

namespace tikora {
namespace {

// Each case parses one row and looks for the competitor it stands for; the expected index, or -1
// for none, is given beside it.
TEST_F(CsvImportTest, TheKeyFieldFindsTheCompetitorARowStandsFor) {
  testing::ListCompetition build;
  const int h21 = build.Class("H21", "Miehet", 10, 'V'), d21 = build.Class("D21", "Naiset", 5, 'P');
  // Both competitors wear bib 5, in different classes. The bib alone then finds the first of them,
  // and class with bib finds the second.
  build.Add(h21, 5, "A", "", 0, 0);
  const int b = build.Add(d21, 5, "B", "", 0, 0);
  // Stored with leading blanks, as a licence is kept; the row gives bare digits and has to match
  // all the same.
  testing::ListCompetition::Text(CompetitorAt(b).licence.data(), 8, "   12345");
  testing::ListCompetition::Text(CompetitorAt(b).fisCode.data(), 10, "0034567");
  // Set in the second tag field while the row gives its tag in the first column type, so a match
  // shows that both stored tags are searched.
  PackTagId(CompetitorAt(b).tag2.data(), "ABC1", 8);
  struct Case {
    std::vector<std::pair<int, char>> columns;
    const char* row;
    int key;
    int found;
  } cases[] = {
      {{{'a', ' '}}, "5", 'a', 0},                  // the first with the bib
      {{{'a', ' '}, {'b', ' '}}, "5;D21", 'b', b},  // class and bib
      {{{'a', ' '}, {'b', ' '}}, "0;D21", 'b', -1}, // no bib, no match
      {{{'e', ' '}}, "12345", 'e', b},
      {{{12, ' '}}, "34567", 12, b},                // the FIS code by its value
      {{{12, ' '}}, "0", 12, -1},
      {{{'q', ' '}}, "ABC1", 'q', b},               // the second tag matches too
      {{{'q', ' '}}, "", 'q', -1},
      {{{'a', ' '}}, "5", 0, -1},                   // no key: every row is new
  };
  for (const Case& k : cases) {
    Columns(k.columns);
    Competitor staged{};
    ParseImportFields(staged, k.row, nullptr);
    EXPECT_EQ(FindCompetitorByKeyField(staged, k.key), k.found) << k.row << " key " << k.key;
  }
  // A column without an import form is told of, and the row still goes in.
  Columns({{'a', ' '}, {'s', ' '}});
  // The box names the column by its position counted from zero, then the letter and its code: 's'
  // is 115.
  ScriptMessageBox("1 = s (115)", "M\xe4\xe4ritys puuttuu ", platform::IDOK);
  Competitor staged{};
  // One row is still reported as parsed, and the bib from the column that is understood is kept.
  EXPECT_EQ(ParseImportFields(staged, "9;1+0", nullptr), 1);
  EXPECT_EQ(staged.bib, 9);
}

}  // namespace
}  // namespace tikora

namespace tikora {
namespace {

// The first row is the team itself, leg 0 with bib 10. The two after it are its runners, with bib
// 0 and clubs that are blank or empty, so both values have to come from the team.
TEST_F(CsvImportTest, RelayRowsMakeATeamWhoseLegsTakeTheirBibsFromTheTeam) {
  testing::ListCompetition build;
  const int relay = build.Class("V3", "Viesti", 10, 'V', 2);
  Columns({{'b', ' '}, {'a', ' '}, {'c', ' '}, {'k', ' '}, {'d', ' '}, {'f', ' '}});
  Import(WriteFile("viesti.csv", "V3;10;Kiri;1;0;Kiri\r\nV3;0;Eka Juoksija;1;1;   \r\nV3;0;Toka Juoksija;1;2;\r\n"),
         "Luettu rivej\xe4 3, lis\xe4tty 3, muutettu 0 kilpailijaa");
  ASSERT_EQ(Event().CompetitorCount(), 3);
  // One place per leg, with leg n at index n; -1 marks the places that have not been filled.
  std::vector<int16_t> members(4, -1);
  EXPECT_GE(CheckRelayTeam(0, members, 2), 1);
  // Leg 1 is record 1 and leg 2 is record 2, the order of the rows after the team's own record.
  EXPECT_EQ(members[1], 1);
  EXPECT_EQ(members[2], 2);
  for (int i = 1; i <= 2; ++i) {
    EXPECT_EQ(CompetitorAt(i).classIndex, relay);
    // Compared with the shared rule for leg bibs and not with fixed numbers, so the test follows
    // that rule if it is changed.
    EXPECT_EQ(CompetitorAt(i).bib, LegBib(relay, 10, i, 2)) << i;
    EXPECT_EQ(Field(CompetitorAt(i).club.data(), 36), "Kiri") << i;  // the team's club fills a blank one
  }
}

}  // namespace
}  // namespace tikora

namespace tikora {
namespace {

// A whole national championship's entries in one file: every row goes in and the
// matching by key still finds each one when the file is read again.
TEST_F(CsvImportTest, TwentyThousandRowsGoInAndMatchOnTheSecondRead) {
  // Room for more than the 20000 competitors and for 101 class records, since the test adds 100
  // classes to the one at index 0.
  Event().Reset(20100, 101);
  testing::ListCompetition build;
  for (int k = 0; k < 100; ++k) build.Class("S" + std::to_string(k), "Sarja", 5, 'V');
  Columns({{'b', ' '}, {'a', ' '}, {'c', ' '}, {'f', ' '}});
  std::string rows;
  // Rows go round the 100 classes while the bib keeps counting: the first is S0 with bib 1, the
  // last S99 with bib 20000. Class and bib together thus name one row each.
  for (int k = 0; k < 20000; ++k)
    rows += "S" + std::to_string(k % 100) + ";" + std::to_string(k + 1) + ";Hiihtaja " + std::to_string(k) + ";Seura\r\n";
  const std::string path = WriteFile("iso.csv", rows);
  Import(path, "Luettu rivej\xe4 20000, lis\xe4tty 20000, muutettu 0 kilpailijaa");
  EXPECT_EQ(Event().CompetitorCount(), 20000);
  // The first read ran without a key, so each row was new. With the class and bib key the same
  // file must match every row and add none.
  TransferColumns().addIfNotFound = 1;
  TransferColumns().key = 'b';
  Import(path, "Luettu rivej\xe4 20000, lis\xe4tty 0, muutettu 20000 kilpailijaa");
  EXPECT_EQ(Event().CompetitorCount(), 20000);
}

TEST_F(CsvImportTest, AStatusInAResultColumnOfAnyFormTakesTheCompetitorOutOfResults) {
  using testing::ListCompetition;
  ListCompetition build;
  const int h21 = build.Class("H21", "Miehet", 10, 'V');
  const int a = build.Add(h21, 1, "Koski", "Seura", 3600000, 3700000);
  const int b = build.Add(h21, 2, "Niemi", "Seura", 3600000, 3700000);
  for (char kind : {' ', 'A'}) {
    SCOPED_TRACE(kind);
    // Clears the flags set by the previous pass; otherwise the second form of the column would
    // pass on leftovers.
    CompetitorAt(a).flags = CompetitorAt(b).flags = 0;
    Columns({{'a', ' '}, {'i', kind}});
    TransferColumns().key = 'a';
    TransferColumns().addIfNotFound = 0;
    Import(WriteFile("dnf.csv", "1;DNF\r\n2;DSQ\r\n"),
           "Luettu rivej\xe4 2, lis\xe4tty 0, muutettu 2 kilpailijaa");
    // Both the status and the exclusion from the results are expected, whichever form the result
    // column has.
    EXPECT_EQ(CompetitorAt(a).flags, kFlagDidNotFinish | kFlagOutOfResults);
    EXPECT_EQ(CompetitorAt(b).flags, kFlagDisqualified | kFlagOutOfResults);
  }
}

TEST_F(CsvImportTest, AHeaderRowIsSkippedAndRowsInTheOtherCodePageAreReadAndTold) {
  using testing::ListCompetition;
  ListCompetition build;
  build.Class("H21", "Miehet", 10, 'V');
  Columns({{'b', ' '}, {'a', ' '}, {'c', ' '}, {'f', ' '}});
  // With missing classes being made, a header row taken for data would create a class named
  // "SARJA"; the class count further down guards against that.
  TransferColumns().addMissingClass = 1;
  // One file mixes the cases: a header, a row in proper UTF-8, a row in Windows-1252, and a row
  // with a letter that the Windows page lacks.
  const std::string bytes = std::string("\xef\xbb\xbf") +
                            "SARJA;NRO;NIMI;SEURA\r\n"
                            "H21;1;M\xc3\xa4kel\xc3\xa4 J\xc3\xb6r\xc3\xb6;Kiri\r\n"  // UTF-8
                            "H21;2;M\xe4kel\xe4 J\xe4r\xe4;Sisu\r\n"                   // Windows-1252
                            "H21;3;\xc5\x81ukasz \xe2\x82\xac;Vuokatti\r\n";           // no Ł in the page
  // The header counts among the 4 rows read but is not refused. The 2 rows remarked on are the one
  // read as Windows-1252 and the one with a replaced letter.
  Import(WriteFile("ilmot.csv", bytes),
         "Luettu rivej\xe4 4, lis\xe4tty 3, muutettu 0 kilpailijaa\n"
         "Merkkej\xe4 korvattu tai luettu Windows-merkist\xf6n\xe4 2 rivill\xe4 (katso tikora.log)\n"
         "Otsikkorivi ohitettu");
  EXPECT_EQ(Event().ClassCount(), 1);  // no class "SARJA"
  ASSERT_EQ(Event().CompetitorCount(), 3);
  EXPECT_EQ(Field(CompetitorAt(0).name.data(), 32), "M\xe4kel\xe4 J\xf6r\xf6");
  EXPECT_EQ(Field(CompetitorAt(1).name.data(), 32), "M\xe4kel\xe4 J\xe4r\xe4");
  // The Polish letter has no place in the page and becomes '?', while the euro sign does have one,
  // 0x80, and is kept.
  EXPECT_EQ(Field(CompetitorAt(2).name.data(), 32), "?ukasz \x80");
  const std::string log = Log();
  EXPECT_NE(log.find("rivi 1: ohitettu: SARJA;NRO;NIMI;SEURA"), std::string::npos) << log;
  EXPECT_NE(log.find("rivi 3: ei UTF-8"), std::string::npos) << log;
  EXPECT_NE(log.find("rivi 4: merkki"), std::string::npos) << log;

  // A first row that names its columns is a header.
  struct Case {
    std::vector<std::string> columns;
    bool header;
  } cases[] = {
      {{"Sarja", "Nro", "Nimi", "Seura"}, true},
      {{"Sarja", "Nro1", "Nimi", "Seura"}, true},
      {{"H21", "-5", "Nimi", "Seura"}, false},
      {{"SARJA", "", "Nimi", "Seura"}, true},     // no class of that code
      {{"H21", "", "Nimi", "Seura"}, false},      // H21 is a class; the bib is empty
      {{"H21", "7", "Nimi", "Seura"}, false},
      {{"D", "", "Koski", ""}, true},
  };
  int classColumn = -1;
  // Uses the column table set at the start of the test: the bib column is the one that holds
  // numbers, and the class column stands first.
  const std::vector<int> numbers = ImportNumberColumns(&classColumn);
  EXPECT_EQ(numbers, std::vector<int>{1});
  EXPECT_EQ(classColumn, 0);
  // A row is data when its number cell reads as a number, even "-5". With an empty number cell the
  // class decides: H21 exists, while "SARJA" and "D" do not, so those two rows are headers.
  for (const Case& k : cases) EXPECT_EQ(IsHeaderRow(k.columns, numbers, classColumn), k.header) << k.columns[0];
}

TEST_F(CsvImportTest, MatchingByKeyFindsTheFirstRecordEvenAfterKeysChangeInTheImport) {
  using testing::ListCompetition;
  ListCompetition build;
  const int h21 = build.Class("H21", "Miehet", 10, 'V');
  const int d21 = build.Class("D21", "Naiset", 10, 'V');
  const int skipped = build.Class("X", "Ohitettava", 10, 'V');
  // Competitors of this class must not be found by the key search, although the one added below
  // comes first in the table and wears the same bib.
  ClassAt(skipped).flags[2] |= kClassSkippedBySearch;
  build.Add(skipped, 5, "Ohitettu", "", 0, 0);
  const int first = build.Add(h21, 5, "Eka", "", 0, 0);
  const int second = build.Add(d21, 5, "Toka", "", 0, 0);
  // By bib: the first record not in a skipped class. A row without a bib is added and
  // numbered; the next row finds it by that number.
  Columns({{'a', ' '}, {'b', ' '}, {'c', ' '}});
  TransferColumns().key = 'a';
  TransferColumns().addIfNotFound = 1;
  // Row 1 finds the first bib 5 outside the skipped class. Row 2 has no bib, becomes the fourth
  // record and is given 4. Row 3 has to find that number, though nobody wore it when the import
  // began.
  Import(WriteFile("a.csv", "5;H21;Eka muutettu\r\n0;D21;Uusi\r\n4;D21;Uusi numerolla\r\n"),
         "Luettu rivej\xe4 3, lis\xe4tty 1, muutettu 2 kilpailijaa");
  // D21's competitor with the same bib keeps the name "Toka", so just the first match was changed.
  EXPECT_EQ(Field(CompetitorAt(first).name.data(), 32), "Eka muutettu");
  EXPECT_EQ(Field(CompetitorAt(second).name.data(), 32), "Toka");
  ASSERT_EQ(Event().CompetitorCount(), 4);
  EXPECT_EQ(CompetitorAt(3).bib, 4);
  EXPECT_EQ(Field(CompetitorAt(3).name.data(), 32), "Uusi numerolla");
  // By class and bib, and by FIS code, licence and tag: each row finds what the linear
  // search finds.
  for (int key : {int{'b'}, 12, int{'e'}, int{'q'}}) {
    SCOPED_TRACE(key);
    Columns({{'b', ' '}, {'a', ' '}, {12, ' '}, {'e', ' '}, {'q', ' '}, {'c', ' '}});
    TransferColumns().key = key;
    TransferColumns().addIfNotFound = 1;
    // The D21 row comes first although its competitor is later in the table, so records cannot
    // match by mere order. The name carries the pass number, which shows later which read wrote
    // it.
    auto rows = [&](const char* name) {
      return "D21;5;3420005;1005;A5;Toka " + std::string(name) + "\r\nH21;5;3420006;1006;A6;Eka " + name + "\r\n";
    };
    // The first pass adds or matches; the second matches what the linear search finds.
    Import(WriteFile("k.csv", rows("1")), "");
    // Taken after the first read, so the second one can be checked for adding nobody, whatever the
    // first had to add.
    const int after = Event().CompetitorCount();
    std::vector<int> wanted;
    for (const char* r : {"D21;5;3420005;1005;A5;x", "H21;5;3420006;1006;A6;x"}) {
      Competitor staged{};
      ParseImportFields(staged, r, nullptr);
      // The linear search on the stored table gives the expected index for each row before the
      // second read takes place.
      wanted.push_back(FindCompetitorByKeyField(staged, key));
      ASSERT_GE(wanted.back(), 0);
    }
    Import(WriteFile("k.csv", rows("2")), "Luettu rivej\xe4 2, lis\xe4tty 0, muutettu 2 kilpailijaa");
    EXPECT_EQ(Event().CompetitorCount(), after);
    // The record that the linear search picked must be the one carrying the name from the second
    // read; a different match would have left "Toka 1" here.
    EXPECT_EQ(Field(CompetitorAt(wanted[0]).name.data(), 32), "Toka 2");
    EXPECT_EQ(Field(CompetitorAt(wanted[1]).name.data(), 32), "Eka 2");
  }
}

}  // namespace
}  // namespace tikora
