/*
 * Writes whole HTML pages from the fixture's competition and searches the finished files for
 * names, cells and anchors. A test sets a row layout, builds a class list ended by -1 and perhaps
 * a group of clubs, writes the page and reads it back. Writers that ask for a file get the answer
 * queued beforehand; the others take a number from OpenOutputFile, which is closed before the file
 * is read. Pages are searched in UTF-8 bytes, while message boxes are matched in Latin-1.
 */
#include "results/web/table_pages.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/event_data.h"
#include "results/html_pages.h"
#include "results/placings.h"
#include "results/relay_rows.h"
#include "results/result_rows.h"
#include "results/list_settings.h"
#include "results/print_layer.h"
#include "results/team_results.h"
#include "results/web/tests/web_fixture.h"

namespace tikora {
namespace {

using TablePagesTest = testing::WebTest;

// A&B <x> leads his class without belonging to the group and still gets a row, while Mäkinen
// Matti, also outside the group, gets none.
TEST_F(TablePagesTest, SummaryShowsTheLeadersAndTheGroupsRowsOnly) {
  Layout("OmaHTML", {"n", "c", "f", "i", "200"});
  std::vector<int16_t> group = Group({"Vuokatti"});
  // Has to come before the write, because the summary opens the file dialog itself and takes the
  // queued answer.
  std::string path = AnswerFile("summary.htm");
  std::vector<int16_t> classes = PageClasses({competition.h21, competition.pair, competition.relay, competition.d21});
  int rows = WriteWebResultsSummary(21, classes.data(), "Vuokatti & co", 1, group.data(), 1);
  std::string page = ReadFile(path);
  // The names are given here unescaped, although the page must hold them with the ampersand and
  // angle brackets as entities.
  testing::ExpectSoundPages({path}, {"A&B <x>", "Naiset <21>", "Vuokatti & co"});
  // The leader whatever the club, then only the group's competitors.
  EXPECT_NE(page.find("A&amp;B &lt;x&gt;"), std::string::npos);
  EXPECT_EQ(page.find("M\xc3\xa4kinen Matti"), std::string::npos);
  EXPECT_NE(page.find("Korhonen Kalle"), std::string::npos);
  EXPECT_NE(page.find("Koskinen Kari"), std::string::npos);  // did not finish, after the results
  EXPECT_NE(page.find("Salminen Simo"), std::string::npos);  // still running
  // A name that is not found gives the largest possible position, so this comparison means
  // something only because the checks above have found both names.
  EXPECT_LT(page.find("Salminen Simo"), page.find("Koskinen Kari"));
  EXPECT_EQ(page.find("Saarinen Sami"), std::string::npos);  // outside the competition
  // A class without the group's clubs is left out of the tables, not of the index.
  EXPECT_EQ(page.find("<A NAME=\"PARI\">"), std::string::npos);
  EXPECT_NE(page.find("<A HREF=\"#PARI\">PARI</A>"), std::string::npos);
  EXPECT_NE(page.find("Vuokatti Ski Team"), std::string::npos);
  EXPECT_EQ(rows, 1);  // D21: the group's Korhonen Kaisa leads
}

// The club text is in lower case and still matches. Korhonen Kalle is not the leader of his class,
// yet he reads 1. here because the numbering runs within the chosen clubs. The place and the name
// are each made bold in their own cell.
TEST_F(TablePagesTest, SummaryRenumbersAndBoldsTheChosenClubs) {
  Layout("OmaHTML", {"n", "c", "200"});
  ListSettings().listOptions |= kListRenumberChosen;
  ListSettings().htmlOptions |= kHtmlBoldChosenClubs;
  std::vector<int16_t> group = Group({"vuokatti ski"});
  std::string path = AnswerFile("bold.htm");
  std::vector<int16_t> classes = PageClasses({competition.h21});
  EXPECT_EQ(WriteWebResultsSummary(21, classes.data(), "Ryhm\xe4", 1, group.data(), 0), 1);
  std::string page = ReadFile(path);
  EXPECT_NE(page.find("<tr class=PARITON><td><b>1.</b></td><td><b>Korhonen Kalle</b></td>"), std::string::npos);
  testing::ExpectSoundPages({path}, {"Korhonen Kalle"});
}

// With field 204 in the layout the columns depend on the class, as the caption with 3.3 km shows,
// so two classes must give two tables.
TEST_F(TablePagesTest, SplitColumnsGiveEachClassItsOwnTable) {
  Layout("OmaHTML", {"n", "c", "204", "i"});
  std::vector<int16_t> group = Group({"Lahden"});
  std::string path = AnswerFile("splits.htm");
  std::vector<int16_t> classes = PageClasses({competition.h21, competition.d21});
  WriteWebResultsSummary(21, classes.data(), "", 1, group.data(), 0);
  std::string page = ReadFile(path);
  EXPECT_EQ(Rows(page, "<TABLE border="), 2);
  EXPECT_NE(page.find("   3.3 km(Sij.)"), std::string::npos);
  // Disqualified with a time: still among the rows without a result.
  EXPECT_NE(page.find("J\xc3\xa4rvinen Jari"), std::string::npos);
  testing::ExpectSoundPages({path}, {"A&B <x>", "Naiset <21>"});
}

// Four ways to end up without a page, each returning 0: no result layout, no start layout, a
// cancelled file dialog and a path whose folders do not exist. The layout stays missing throughout
// and no message about it is queued for the last two, so the file must be settled before the
// layout is looked at.
TEST_F(TablePagesTest, WithoutLayoutFieldsThePagesSaySo) {
  std::vector<int16_t> group = Group({"Lahden"});
  std::vector<int16_t> classes = PageClasses({competition.h21});
  AnswerFile("none.htm");
  platform::ScriptMessageBox("Ei m\xe4\xe4ritetty tietosarakkeita", "OmaHTML", platform::IDOK);
  EXPECT_EQ(WriteWebResultsSummary(21, classes.data(), "", 1, group.data(), 3), 0);
  // The start-list writer is handed an open file and closes it itself when there is no layout, so
  // no close follows here.
  int output = OpenOutputFile(dir_.File("start.htm"));
  platform::ScriptMessageBox("Ei m\xe4\xe4ritetty tietosarakkeita", "Startti_rivi", platform::IDOK);
  EXPECT_EQ(WriteHtmlStartListSummary(&output, 1, classes.data(), "", 0, nullptr), 0);
  // A cancelled file dialog writes nothing; a file that cannot be made is told.
  platform::ScriptFileDialog("");
  EXPECT_EQ(WriteWebResultsSummary(21, classes.data(), "", 1, group.data(), 3), 0);
  std::string bad = dir_.File("ei/ole/sivu.htm");
  platform::ScriptFileDialog(bad);
  platform::ScriptMessageBox("Tiedostoa ei voi luoda", bad, platform::IDOK);
  EXPECT_EQ(WriteWebResultsSummary(21, classes.data(), "", 1, group.data(), 3), 0);
}

// The row's style class follows the bib and not the position on the page: 7 is odd and gives
// PARITON, 22 is even and gives PARILLINEN.
TEST_F(TablePagesTest, StartListSummaryOfAGroupAlternatesRowsByBib) {
  Layout("Startti_rivi", {"a", "c", "f"});
  std::vector<int16_t> group = Group({"Vuokatti"});
  std::vector<int16_t> classes = PageClasses({competition.h21, competition.pair, competition.d21});
  std::string path = dir_.File("start.htm");
  int output = OpenOutputFile(path);
  EXPECT_EQ(WriteHtmlStartListSummary(&output, 1, classes.data(), "Vuokatti", 1, group.data()), 4);
  // The file is closed before it is read, so that everything written is in it.
  ASSERT_TRUE(CloseOutputFile(output, nullptr));
  std::string page = ReadFile(path);
  EXPECT_NE(page.find("L\xc3\xa4ht\xc3\xb6listakooste Vuokatti<br><hr>"), std::string::npos);
  EXPECT_NE(page.find("<tr class=PARITON><td>  7</td>"), std::string::npos);
  EXPECT_NE(page.find("<tr class=PARILLINEN><td> 22</td>"), std::string::npos);
  EXPECT_EQ(page.find("M\xc3\xa4kinen Matti"), std::string::npos);
  EXPECT_EQ(page.find("<A NAME=\"PARI\">"), std::string::npos);
  testing::ExpectSoundPages({path}, {"Naiset <21>", "Koskinen Kari"});
}

TEST_F(TablePagesTest, RelayStartListHasEachTeamWithItsLegs) {
  Layout("Startti_rivi", {"a", "c", "f"});
  // Team 11 gets a second runner on leg 2: it is left out, the teams after it are not.
  competition.Add(competition.relay, 32, "Toinen Tuomas", "Kainuun Hiihto", 0, 0, 0, 11, 2);
  std::vector<int16_t> classes = PageClasses({competition.h21, competition.relay, competition.pair});
  std::string path = dir_.File("relay.htm");
  int output = OpenOutputFile(path);
  EXPECT_NE(WriteHtmlStartList(&output, 2, classes.data()), 0);
  ASSERT_TRUE(CloseOutputFile(output, nullptr));
  std::string page = ReadFile(path);
  EXPECT_LT(page.find("Lahden Hiihtoseura 1"), page.find("Aho Antti"));
  // Berg Bo goes with the team that is dropped, while Castren Carl shows that the list carries on
  // after it.
  EXPECT_EQ(page.find("Berg Bo"), std::string::npos);
  EXPECT_NE(page.find("Castren Carl"), std::string::npos);
  EXPECT_NE(page.find("Niskanen Iivo"), std::string::npos);  // a pair sprint's second skier
  EXPECT_EQ(page.find("Korhonen Kalle"), std::string::npos);  // not a relay
  testing::ExpectSoundPages({path}, {"Lahden Hiihtoseura 1", "Castren Carl"});
}

// The two earlier races are filled in by hand, the middle value of each entry being the placing.
// The third skier gets only the first race. The first skier's second race has 0 as its last value,
// and that gives the struck-out cell looked for below.
TEST_F(TablePagesTest, SeriesPageHasARaceLinePerRaceAndACellPerRace) {
  Layout("Sarjakisa", {"n", "c", "206", "i"});
  SeriesResults& series = Event().series;
  series.subCompetitionCount = 2;
  for (int i = 0; i < 3; ++i) {
    std::span<SeriesEntry> races = series.Ensure(i);
    races[0] = SeriesEntry{360000 + i * 100, static_cast<int16_t>(i + 1), 1};
    if (i < 2) races[1] = SeriesEntry{370000 + i * 100, static_cast<int16_t>(i + 1), static_cast<uint16_t>(i)};
  }
  std::string path = AnswerFile("series.htm");
  std::vector<int16_t> classes = PageClasses({competition.h21, competition.d21});
  EXPECT_GT(WriteHtmlTableResults(classes.data(), "Sarjakisa", {"eka.kil", "toka <kisa>.kil"}), 0);
  std::string page = ReadFile(path);
  EXPECT_NE(page.find("<td align=left>T\xc3\xa4ss\xc3\xa4</td>"), std::string::npos);
  EXPECT_NE(page.find("<th align=left>Kisa 2</th>"), std::string::npos);
  EXPECT_NE(page.find("<td><strike>"), std::string::npos);  // a race that does not count
  testing::ExpectSoundPages({path}, {"A&B <x>", "toka <kisa>.kil", "Y H T E I S T U L O S"});
}

// The race cells of a series by each scoring, over the settings' place points (30 for
// the first, 29 for the second, ...) as a series computed now takes them: the placing's
// own points, with the participation points added when there are any.
TEST_F(TablePagesTest, SeriesRaceCellsShowThePointsOfTheirPlacing) {
  Layout("Sarjakisa", {"n", "206"});
  Event().series.subCompetitionCount = 2;
  // Placings are i + 1 in the first race and i + 14 in the second, so the first skier has 1 and 14
  // and the second has 2 and 15. The third skier's cells are not checked.
  for (int i = 0; i < 3; ++i) {
    std::span<SeriesEntry> races = Event().series.Ensure(i);
    races[0] = SeriesEntry{360000 + i * 100, static_cast<int16_t>(i + 1), 7};
    races[1] = SeriesEntry{370000, static_cast<int16_t>(i + 14), 7};
  }
  // Points fall by one per place from 30, so placing 14 gives 30 - 13 = 17, or 22 with 5 for
  // taking part. Method 1549 does not use that table: it gives 100 and 80 to the first two places.
  struct Case {
    int method;
    int participation;
    std::vector<std::string> cells;  // of the first skier, then of the second
  } cases[] = {
      {1548, 0, {"<td> 30 (1) </td><td> 17 (14) </td>", "<td> 29 (2) </td><td> 16 (15) </td>"}},
      {1548, 5, {"<td> 35 (1) </td><td> 22 (14) </td>", "<td> 34 (2) </td><td> 21 (15) </td>"}},
      {1549, 0, {"<td> 100 (1) </td><td> 18 (14) </td>", "<td> 80 (2) </td><td> 16 (15) </td>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.method << " " << c.participation);
    // The setting must be in place before LoadPlacePoints reads it, and the reset keeps the points
    // of the previous case from lingering.
    Setting("Pisteet", "Osanotto", std::to_string(c.participation));
    PlacePoints().Reset();
    LoadPlacePoints();
    UseSeriesScoring(c.method);
    std::string path = AnswerFile("series.htm");
    std::vector<int16_t> classes = PageClasses({competition.h21});
    EXPECT_GT(WriteHtmlTableResults(classes.data(), "Sarjakisa", {"eka.kil", "toka.kil"}), 0);
    std::string page = ReadFile(path);
    for (const std::string& cells : c.cells) EXPECT_NE(page.find(cells), std::string::npos) << cells << "\n" << page;
  }
}

// With frames a page is three files: the frame set, its top "_o" (page start and class
// index) and the "_t" page of the tables. Each page writer closes what it opened, its
// rows land in "_t", and every file reads as a page.
TEST_F(TablePagesTest, WithFramesEachPageWritesItsTablesIntoTheTablesFrame) {
  Layout("Startti_rivi", {"a", "c", "f"});
  Layout("Sarjakisa", {"n", "c", "i"});
  ListSettings().htmlOptions |= kHtmlFrames;
  Event().series.subCompetitionCount = 1;
  // One page writer: the name its files are built from, a call that tells whether something was
  // written, and a competitor who belongs in the tables.
  struct Case {
    const char* name;
    std::function<bool(const std::string& path)> write;
    const char* row;
  };
  // Turns a writer that takes an open file into one that takes a path. The result is kept before
  // closing, so the file is closed even when nothing was written; a negative number leaves nothing
  // to close. The writer is captured by value because the parameter is gone once byOutput returns.
  auto byOutput = [](auto write) {
    return [write](const std::string& path) {
      int output = OpenOutputFile(path);
      const bool written = write(&output) > 0;
      return (output < 0 || CloseOutputFile(output, nullptr)) && written;
    };
  };
  std::vector<int16_t> individual = PageClasses({competition.h21, competition.d21});
  std::vector<int16_t> relays = PageClasses({competition.relay});
  const Case cases[] = {
      {"summary", byOutput([&](int* out) { return WriteHtmlStartListSummary(out, 1, individual.data(), "", 0, nullptr); }),
       "Korhonen Kaisa"},
      {"relay", byOutput([&](int* out) { return WriteHtmlStartList(out, 2, relays.data()); }), "Castren Carl"},
      {"series",
       [&](const std::string& path) {
         platform::ScriptFileDialog(path);
         return WriteHtmlTableResults(individual.data(), "Sarjakisa", {"eka.kil"}) > 0;
       },
       "Korhonen Kaisa"},
      {"leg",
       [&](const std::string& path) {
         // One slot more than there are competitors, all set to the end mark, so the order still
         // has an end if every competitor is collected. The order is collected first and then cut
         // down to the team records.
         std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
         CollectClassOrder(competition.relay, order, kPlaceByTime, kOrderBib);
         KeepTeamRecords(order);
         // This writer gets the file number by value and has to close the file itself; the check
         // on outputFiles below shows whether it did.
         return WriteLegResultsHtml(OpenOutputFile(path), competition.relay, order, 1) > 0;
       },
       "Aho Antti"},
  };
  // For the relay case the files are relay.htm, relay_o.htm and relay_t.htm. The name is sought in
  // both frames, so rows written into the top one are noticed too.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string frameSet = dir_.File(std::string(c.name) + ".htm");
    const std::string top = dir_.File(std::string(c.name) + "_o.htm");
    const std::string tables = dir_.File(std::string(c.name) + "_t.htm");
    EXPECT_TRUE(c.write(frameSet));
    EXPECT_TRUE(PrintState().outputFiles.empty()) << "a file of the page was left open";
    ASSERT_TRUE(std::filesystem::exists(top));
    ASSERT_TRUE(std::filesystem::exists(tables));
    EXPECT_NE(ReadFile(frameSet).find("<FRAMESET"), std::string::npos);
    EXPECT_EQ(ReadFile(top).find(c.row), std::string::npos);
    EXPECT_NE(ReadFile(tables).find(c.row), std::string::npos);
    testing::ExpectSoundPages({frameSet, top, tables}, {c.row});
  }
}

}  // namespace
}  // namespace tikora
