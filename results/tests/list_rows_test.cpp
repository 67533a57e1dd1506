// Number formats, captions, rows and the list printers' edge cases.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/field_catalogue.h"
#include "core/log.h"
#include "core/point_nodes.h"
#include "platform/window/headless.h"
#include "results/list_kinds.h"
#include "results/list_page_header.h"
#include "results/list_settings.h"
#include "results/placings.h"
#include "results/relay_lists.h"
#include "results/result_list_rows.h"
#include "results/row_layouts.h"
#include "results/start_lists.h"
#include "results/tests/list_competition.h"
#include "results/tests/results_fixture.h"

namespace tikora {
namespace {

using testing::kTen;

class ListRowsTest : public testing::ResultsTest {
 protected:
  // Text after the last CR LF counts as a line of its own, while text that ends with CR LF gives
  // no extra empty line: `at` then equals the size and the loop stops.
  std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
      size_t end = text.find("\r\n", at);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
  std::vector<uint16_t> Order(int cls, int placing, int code) {
    // One slot more than there are competitors, all set to the end mark, so the list stays
    // terminated even when everyone is in the class.
    std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
    CollectClassOrder(cls, order, placing, code);
    return order;
  }
};

TEST_F(ListRowsTest, NumberFormats) {
  struct Km {
    double km;
    int width;
    const char* text;
  };
  // The unit is left out when it does not fit: "5 km" takes four characters, so width 3 gives just
  // "5".
  for (const Km& c : {Km{5.0, 12, "5 km"}, Km{5.0, 3, "5"}, Km{10.0, 12, "10 km"}, Km{7.5, 12, "7.5 km"},
                      Km{0.25, 12, "0.25 km"}}) {
    std::string text;
    EXPECT_EQ(FormatDistanceKm(&text, c.km, c.width), static_cast<int>(strlen(c.text)));
    EXPECT_EQ(text, c.text);
  }
  struct Minutes {
    TimeValue t;
    TimePrecision precision;
    const char* text;
  };
  // Values are in hundredths of a second, the sign is dropped and extra digits are cut, not
  // rounded: 6150 is 61.50 s, shown as 1.01. Minutes run on past an hour, so 720000 gives 120.00
  // and not 2.00.00.
  for (const Minutes& c : {Minutes{-6150, kPrecisionSeconds, "   1.01"}, Minutes{6154, kPrecisionHundredths, "   1.01,54"},
                           Minutes{6154, kPrecisionTenths, "   1.01,5"}, Minutes{720000, kPrecisionTenths, " 120.00,0"}}) {
    std::string text;
    FormatMinutesTime(c.t, &text, c.precision);
    EXPECT_EQ(text, c.text);
  }
}

TEST_F(ListRowsTest, CaptionLinesAndTheStartListDate) {
  std::string path = UseTextFile();
  // The caption pair is repeated once per lane, so the lane count has to be set before the header
  // is printed.
  ListSettings().startLanes = 3;
  PrintStartListHeader(0 - 1, 7);
  ListSettings().resultColumns[0] = 60;
  PrintResultListHeader(-1, 21);
  // Set only now, and by OR so that the other options stay. Both pages below are printed with it
  // on, but only the start-list page may lose its date.
  ListSettings().listOptions |= kListNoStartListDate;
  PrintListPageHeader(-1, 1, "A");
  PrintListPageHeader(-1, 21, "B");
  EndPrintPage(0);
  std::vector<std::string> lines = Lines(CloseTextFile(path));
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[3], "  L\xe4ht\xf6karsina 1      L\xe4ht\xf6karsina 2      L\xe4ht\xf6karsina 3");
  EXPECT_EQ(lines[4], "Nro. L\xe4ht\xf6" "aika      Nro. L\xe4ht\xf6" "aika      Nro. L\xe4ht\xf6" "aika");
  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  EXPECT_NE(text.find("Sija Nimi                     Seura                      Loppuaika          Ero"),
            std::string::npos) << "no caption at column 53 for an empty first column";
  // The title stands at column 42 and the dash below it at the same column. A line break straight
  // after the title proves that no date follows on that line.
  size_t a = text.find("A\n                                          -\n");
  size_t b = text.find("B");
  ASSERT_NE(a, std::string::npos) << "a start-list page without date";
  EXPECT_NE(text.substr(b, 40).find("2.3.2024"), std::string::npos) << "result pages keep the date";
}

// The caption lines of the kinds laid out by their table alone, cell by cell: each text
// at its column (or ending at it), nothing else on the line, and the kind's title in the
// page header. Result columns 1-3 are "Pisteet", "Lisenssi" and "Tulos"; the start
// list's optional columns "Sarja" and "Lisenssi".
TEST_F(ListRowsTest, EachTableKindHasItsCaptionsAtTheirColumns) {
  struct Cell {
    int line;
    int column;
    bool right;  // the text ends at `column`
    const char* text;
  };
  struct Case {
    int kind;
    const char* title;
    std::vector<Cell> cells;
  };
  const Case cases[] = {
      {4, "I L M O I T E T U T",
       {{0, 1, false, "Seura"}, {0, 30, false, "Nro"}, {0, 36, false, "Sarja"}, {0, 44, false, "Nimi"},
        {0, 71, false, "Lisenssi"}}},
      {9, "S E U R A L I S T A",
       {{0, 0, false, "Seura"}, {0, 12, false, "Sarja"}, {0, 22, false, "Lisenssi"}, {0, 36, false, "Nro"},
        {0, 40, false, "Nimi"}, {0, 78, true, "L\xe4ht\xf6" "aika"}}},
      {23, "T U L O K S E T",
       {{0, 0, false, "Sija"}, {0, 5, false, "Nimi"}, {0, 30, false, "Seura"}, {0, 66, true, "Lisenssi"},
        {0, 78, true, "Tulos"}}},
      {24, "V\xe4liajat",
       {{0, 0, false, "Sija"}, {0, 6, false, "Nro"}, {0, 10, false, "Nimi"}, {0, 34, false, "Seura"},
        {0, 69, true, "V\xe4liaika"}, {0, 79, true, "Tulos"}}},
      {25, "Kierrokset",
       {{0, 0, false, "Sarja"}, {0, 7, false, "Nro"}, {0, 13, false, "Nimi"}, {0, 40, false, "Seura"},
        {0, 78, true, "Aika"}}},
      {26, ".. Vaihtotilanne ..",
       {{0, 0, false, "Sija"}, {0, 5, false, "Joukkue"}, {0, 39, true, "V\xe4liaika"}, {0, 40, false, "Osuustulos "},
        {0, 73, true, "Osuusaika"}, {0, 74, false, "Sija"}}},
      {27, ".. Vaihtotilanne ..",
       {{0, 0, false, "Sija"}, {0, 5, false, "Joukkue"}, {0, 39, true, "V\xe4liaika"}, {0, 40, false, "Osuustulos "},
        {0, 73, true, "Osuusaika"}, {0, 74, false, "Sija"}}},
      {38, ".. Vaihtotilanne ..",
       {{0, 0, false, "Sija"}, {0, 5, false, "Joukkue"}, {0, 39, true, "V\xe4liaika"}, {0, 40, false, "Osuustulos "},
        {0, 73, true, "Osuusaika"}, {0, 74, false, "Sija"}}},
      {28, "Hirvenhiihto/juoksu",
       {{0, 0, false, "Sija Nimi                     "}, {0, 30, false, " Nro Piiri    Aika    Arvioint"},
        {0, 60, false, "i      Ammunta  Yht."}}},
      {29, "Hirvenhiihto/juoksu",
       {{0, 0, false, "Sija   Nro Nimi               "}, {0, 30, false, "        Piiri Arviot       Aik"},
        {0, 60, false, "a  Ammunta  Pisteet "}, {1, 0, false, "           Seura              "},
        {1, 30, false, "        Rasti                 "}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    ListSettings().resultColumns = {58, 50, 47, 60, 60, 60};
    // Replaces bits 8 to 15 and keeps the others: the two optional column codes are four bits
    // each, 2 in the lower and 3 in the upper, together 0x3200.
    PrintState().printOptions = (PrintState().printOptions & 0xFFFF00FF) | (2u << 8) | (3u << 12);
    std::string path = UseTextFile();
    if (c.kind <= 20) PrintStartListHeader(-1, c.kind);
    else PrintResultListHeader(-1, c.kind);
    EndPrintPage(0);
    const std::vector<std::string> lines = Lines(CloseTextFile(path));
    ASSERT_GE(lines.size(), 5u);
    const size_t titleLength = std::string(c.title).size();
    // substr throws when its position lies past the end, so the position is held to the line's
    // size. A line that is too short then fails the comparison instead of ending the test with an
    // exception.
    EXPECT_EQ(lines[0].substr(std::min<size_t>(42, lines[0].size()), titleLength), c.title) << lines[0];
    // One character more than the title is compared, so a dash too many is caught as well.
    EXPECT_EQ(lines[1].substr(std::min<size_t>(42, lines[1].size()), titleLength + 1), std::string(titleLength, '-') + " ")
        << "the title underlined: " << lines[1];
    // The cells are laid onto blank lines of 120 characters and the whole line is compared, so a
    // stray text between the captions fails too.
    std::string expected[2] = {std::string(120, ' '), std::string(120, ' ')};
    int captionLines = 1;
    for (const Cell& cell : c.cells) {
      const size_t length = std::string(cell.text).size();
      // For a right-hand cell the column is the first one after the text: "Tulos" ending at 78
      // fills columns 73 to 77.
      const size_t at = cell.right ? static_cast<size_t>(cell.column) - length : static_cast<size_t>(cell.column);
      expected[cell.line].replace(at, length, cell.text);
      captionLines = std::max(captionLines, cell.line + 1);
    }
    for (int k = 0; k < captionLines; ++k) {
      // Printed lines are expected to carry no trailing blanks, so the expected line is trimmed to
      // match. On an all-blank line npos + 1 wraps to 0 and the line becomes empty.
      expected[k].erase(expected[k].find_last_not_of(' ') + 1);
      EXPECT_EQ(lines[static_cast<size_t>(3 + k)], expected[k]) << "caption line " << k + 1;
    }
    EXPECT_EQ(lines[static_cast<size_t>(3 + captionLines)], "") << "the gap after the captions";
  }
  EXPECT_TRUE(platform::UnusedScripts().empty()) << "every kind has its layout";
}

TEST_F(ListRowsTest, ResultColumnsOfTheLeaderAndTheSecond) {
  int cls = AddClass("H21");
  int first = AddCompetitor(cls, 1, 180000);
  int second = AddCompetitor(cls, 2, 186540);
  // Over an hour behind: the difference stays in minutes, the printed lists' form.
  int far = AddCompetitor(cls, 4, 180000 + 451230);
  int fitness = AddClass("KUNTO");
  ClassAt(fitness).flags[0] |= kKindFitness << 3;
  int walker = AddCompetitor(fitness, 3, 200000);
  // The returned order is dropped. The call is made for the placing it does before the fields are
  // formatted.
  Order(cls, kPlaceByTime, kOrderPlacing);
  std::string text;
  FormatResultField(first, &text, 51);
  EXPECT_EQ(text, "");
  // 186540 - 180000 = 6540 hundredths, or 65.40 s, shown with tenths as 1.05,4. The leader has no
  // difference and gets an empty text.
  FormatResultField(second, &text, 51);
  EXPECT_EQ(text, "   1.05,4");
  FormatResultField(far, &text, 51);
  EXPECT_EQ(text, "  75.12,3");
  FormatResultField(walker, &text, 49);
  EXPECT_EQ(text, "Ei aikaa");
  FormatResultField(first, &text, 53);
  EXPECT_EQ(text, " N/A ") << "a class without distance";
  ListLine line;
  // A fitness class shows no ranking, so the row opens with (-) even though the walker has a
  // result.
  FormatResultListRow(walker, &line, 200000, 1, 21, 1);
  EXPECT_EQ(line.Text().substr(0, 3), "(-)");
  ListLine empty;
  EXPECT_EQ(FormatResultListRow(first, &empty, 0, 1, 35, 1), 0) << "kind 35 has no row layout";
}

// The own printed row takes the difference, the speed and the result/difference fields
// as the web pages do, also in a session where no web page has been written yet.
TEST_F(ListRowsTest, FreeRowWebFieldsPrintWithoutAWebPageFirst) {
  FieldFormat().webColumn = nullptr;  // as the program starts
  int cls = AddClass("H21");
  ClassAt(cls).distance = 10.0f;
  AddCompetitor(cls, 1, 180000);
  int second = AddCompetitor(cls, 2, 186540);
  Order(cls, kPlaceByTime, kOrderPlacing);
  // No list is printed here, so the leader's time that the difference is taken from is set by
  // hand.
  ListSummary().listBestTime = 180000;
  Setting("Vapaa_rivi", "Field_1", "200;1");
  Setting("Vapaa_rivi", "Field_2", "201;20");
  Setting("Vapaa_rivi", "Field_3", "203;40");
  ListLine line;
  FormatFreeRow(&line, second, 2);
  const std::string row = line.Text();
  EXPECT_EQ(row.substr(0, 6), "1.05,4") << row;
  for (int kind : {53, 48}) {
    std::string value;
    FormatResultField(second, &value, kind);
    // Blanks in front are dropped because the row places the text at its own column. A text of
    // blanks only becomes empty and is stopped by the assertion below, since searching for an
    // empty string would succeed in any row.
    value.erase(0, value.find_first_not_of(' '));
    ASSERT_FALSE(value.empty()) << kind;
    EXPECT_NE(row.find(value), std::string::npos) << kind << ": " << row;
  }
}

TEST_F(ListRowsTest, RowLayoutsReadBackAsWritten) {
  // A field is written as code and column. The code may be a single character, so c means 99 and A
  // means 65, or a number, as in 99;10 further down.
  Setting("Vapaa_rivi", "Field_1", "c;12");
  Setting("Vapaa_rivi", "Field_2", RowFieldValue(99, 200));
  Setting("Vapaa_rivi", "Field_3", "A;0");
  // Reading stops at the first number that is missing, so this one is not reached and the count
  // stays 3.
  Setting("Vapaa_rivi", "Field_5", "105;40");
  Setting("Vapaa_rivi", "HTMLReunus", "11");
  Setting("Vapaa_rivi", "TABIT", "1");
  uint8_t codes[kFreeRowCapacity];
  uint32_t columns[kFreeRowCapacity];
  EXPECT_EQ(LoadRowParams("Vapaa_rivi", Ini(), codes, columns, kFreeRowCapacity), 3) << "Field_4 is missing";
  EXPECT_EQ(codes[0], 99);
  EXPECT_EQ(columns[0], 12u);
  EXPECT_EQ(columns[1], 200u) << "the dialog's largest column reads back";
  EXPECT_EQ(codes[2], 65);
  EXPECT_EQ(columns[2], 0u);
  EXPECT_EQ(ListSettings().htmlOptions & 0xF, 11) << "every border the reader keeps";
  EXPECT_TRUE(ListSettings().listOptions & kListTabbedFreeRow);

  Setting("OmaHTML", "Field_1", "150;10");
  platform::ScriptMessageBox("Parametreissa viittaus outoon tietoon", "150;10", platform::IDOK);
  Setting("OmaHTML", "Field_2", "99;10");
  EXPECT_EQ(LoadRowParams("OmaHTML", Ini(), codes, nullptr, kHtmlRowCapacity), 2);
  // The field with the unknown code keeps its place as kNoField and is counted, so the fields
  // after it do not move up. The columns argument is null in this call, which asks for the codes
  // alone.
  EXPECT_EQ(codes[0], kNoField);
  EXPECT_EQ(codes[1], 99);
}

// The pursuit start list with no start gates set prints everyone in one gate, side by
// side or as groups, in start order.
TEST_F(ListRowsTest, PursuitStartListWithoutGatesIsOneGate) {
  int cls = AddClass("H21");
  for (int bib = 1; bib <= 4; ++bib) {
    int i = AddCompetitor(cls, bib);
    CompetitorAt(i).startTime = kTen + bib * 3000;
  }
  for (bool sideBySide : {true, false}) {
    SCOPED_TRACE(sideBySide);
    ListSettings().startLanes = 0;
    std::vector<uint16_t> order = Order(cls, kPlaceNone, kOrderStart);
    std::string path = UseTextFile(sideBySide ? "queues.txt" : "groups.txt");
    PrintState().printLineNo = 0;
    if (sideBySide) EXPECT_EQ(PrintStartQueues(-1, cls, order), 4) << "a row per competitor";
    else EXPECT_EQ(PrintStartQualificationGroups(-1, cls, order), 1);
    std::string text = CloseTextFile(path);
    size_t at = 0;
    for (const char* start : {"10.00.30", "10.01.00", "10.01.30", "10.02.00"}) {
      // Each search goes on from the previous hit, so the times must also appear in this order in
      // the file.
      at = text.find(start, at);
      ASSERT_NE(at, std::string::npos) << start << " in\n" << text;
    }
  }
}

TEST_F(ListRowsTest, StartQueuesOfManyLanesWrapAndSetTheLanes) {
  int cls = AddClass("H21");
  for (int bib = 1; bib <= 10; ++bib) {
    int i = AddCompetitor(cls, bib);
    CompetitorAt(i).startTime = kTen + bib * 3000;
  }
  ListSettings().startLanes = 9;
  std::vector<uint16_t> order = Order(cls, kPlaceNone, kOrderStart);
  std::string path = UseTextFile();
  PrintStateData& ps = PrintState();
  ps.printLineNo = 0;
  // Ten starters in nine lanes make two rows. The full row takes two lines to stay within 120
  // characters and the tenth starter takes one, which gives 3.
  EXPECT_EQ(PrintStartQueues(-1, cls, order), 3) << "nine lanes wrap onto a second line";
  std::vector<std::string> lines = Lines(CloseTextFile(path));
  for (const std::string& l : lines) EXPECT_LE(l.size(), 120u);
  EXPECT_EQ(StartTrack(CompetitorAt(8)), 8);
  // The ninth reads back as 0 and not 9, so code that uses the track as a lane number has to allow
  // for zero.
  EXPECT_EQ(StartTrack(CompetitorAt(9)), 0);

  ListSettings().startLanes = 3;
  order = Order(cls, kPlaceNone, kOrderStart);
  path = UseTextFile("lanes.txt");
  PrintStartQueues(-1, cls, order);
  EXPECT_EQ(PrintStartQualificationGroups(-1, cls, order), 3);
  std::string text = CloseTextFile(path);
  EXPECT_NE(text.find("     8  10.04.00      "), std::string::npos) << "three lanes: the wide cells";
  EXPECT_NE(text.find("L\xe4ht\xf6karsina 3"), std::string::npos);
  EXPECT_EQ(StartTrack(CompetitorAt(2)), 2);
}

TEST_F(ListRowsTest, ARelayTeamThatFailsItsCheckIsSkippedAndLogged) {
  testing::ListCompetition competition;
  competition.Build();
  // A second record on the first leg of the second team.
  int extra = competition.Add(competition.relay, 32, "Toinen Osuus", "Kainuun Hiihto", 0, 0, 0, 11, 1);
  (void)extra;
  std::vector<uint16_t> order = Order(competition.relay, kPlaceNone, kOrderBib);
  std::string path = UseTextFile();
  EXPECT_EQ(PrintRelayList(-1, competition.relay, order), 3);
  std::string text = CloseTextFile(path);
  EXPECT_NE(text.find("Lahden Hiihtoseura 1"), std::string::npos);
  // Berg Bo's own record was not touched: one bad leg takes the whole team off the list.
  EXPECT_EQ(text.find("Berg Bo"), std::string::npos);
  EXPECT_NE(text.find("Collan Claes"), std::string::npos) << "the list goes on after the faulty team";
  EXPECT_NE(ReadFile(dir_.File("Tikora.log")).find("Viestilista"), std::string::npos);
}

TEST_F(ListRowsTest, IntervalResultsNeedBothEnds) {
  testing::ListCompetition competition;
  competition.Build();
  std::string path = UseTextFile();
  // Korhonen has no 6.6 km split: no interval, no rank.
  EXPECT_EQ(PrintIntervalResults(-1, competition.h21, 3.3f, 6.6f), 2);
  // Kilometre 0 means the start and kFinishKey the finish, so this interval is the whole course
  // and does not depend on any split: 7 rows against 2 above.
  EXPECT_EQ(PrintIntervalResults(-1, competition.h21, 0, kFinishKey), 7);
  std::string text = CloseTextFile(path);
  EXPECT_NE(text.find("V\xe4li 3.3 - 6.6 km"), std::string::npos);
  EXPECT_NE(text.find("V\xe4li 0.0 - Maali"), std::string::npos);
  // The search begins after the first heading; a Korhonen row in the first interval would be found
  // before the second heading and fail.
  EXPECT_EQ(text.find("Korhonen Kalle", text.find("6.6 km")) > text.find("V\xe4li 0.0"), true);
}

TEST_F(ListRowsTest, FinishOrderAndTwoTimesRows) {
  int cls = AddClass("H21");
  int a = AddCompetitor(cls, 1, 0);
  int b = AddCompetitor(cls, 2, 0);
  int c = AddCompetitor(cls, 3, 0);
  // Results are left at zero and only the finish times are set, since the list goes by time of
  // finish. Bib 2 at 200 comes first; bibs 1 and 3 share 500.
  CompetitorAt(a).finishTime = kTen + 500;
  CompetitorAt(b).finishTime = kTen + 200;
  CompetitorAt(c).finishTime = kTen + 500;
  std::string path = UseTextFile();
  EXPECT_EQ(PrintFinishOrderRange(0 - 1, kTen, kTen + 1000), 3);
  std::string text = CloseTextFile(path);
  size_t first = text.find("  1 H21"), second = text.find("  2 H21"), third = text.find("  3 H21");
  ASSERT_NE(first, std::string::npos);
  EXPECT_NE(text.substr(first, 80).find("  2 "), std::string::npos) << "the earliest finish, bib 2";
  EXPECT_NE(text.substr(second, 80).find("  1 "), std::string::npos) << "ties in table order";
  EXPECT_NE(text.substr(third, 80).find("  3 "), std::string::npos);
}

}  // namespace
}  // namespace tikora
