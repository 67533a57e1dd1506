/*
 * Checks the HTML pages made from the season's ranking file: a page for each list group, one for
 * each sex, and the club classification as a text file and a page. The first tests run the whole
 * job, from reading and sorting to the finished files, and compare pieces of the output; the later
 * ones call the row writer, the club group list and the small helpers directly. Finished pages
 * also go through an external HTML checker. Message boxes are answered from a queue that is filled
 * before the call.
 */
#include "disciplines/ranking_web_pages.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "core/event_data.h"
#include "disciplines/menu_commands.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/window.h"
#include "platform/window/headless.h"
#include "results/print_layer.h"
#include "results/tests/results_fixture.h"
#include "platform/tests/source_tree.h"

namespace tikora {
namespace {

// Counts occurrences that do not overlap, since the search goes on after the end of each hit. The
// part must not be empty: the position would then never move on and the loop would not end.
int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
  return n;
}

// The season's ranking file of four athletes in two list groups: M21 takes MYL and M20
// in, N21 is a group of its own.
class RankingWebPagesTest : public testing::ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    RankingState().Reset();
    ResetRankingWebSettings();
    Setting("Ranki", "Tiedosto", "ranki.txt");
    Setting("Ranki", "Tunnus", "2025");
    Setting("Ranki", "1", "M21;MYL;M20");
    Setting("Ranki", "2", "N21");
    Setting("Ranki", "Tulokset", "R_$$$.htm");
    Setting("Ranki", "Urhelinkki", "urheilija.php?id=<lisenssi>");
    // The operator's own page top opens the table the rows go into.
    Setting("Ranki", "Otsikot", "otsikot.txt");
    std::ofstream(dir_.File("otsikot.txt"), std::ios::binary) << "<BODY>\r\n<TABLE>\r\n";
    std::ofstream(dir_.File("ranki.txt"), std::ios::binary)
        << "R    1010;M21;1990;Aalto Antti;Lahti;<2025/90.000>;<KISA1/95.000>;<KISA2/85.000>;\n"
        << "R    1020;N21;1992;Berg Bea;Kainuu;<2025/80.000>;<KISA1/82.000>;\n"
        << "R    1030;MYL;1985;Corte Carl;Vuokatti;<2025/70.000>;<KISA2/88.000>;<KISA3/60.000>;\n"
        << "R    1040;M20;2004;Dahl Dan;Lahti;<2025/70.000>;<KISA1/95.000>;<KISA2/85.000>;\n";
  }
  void TearDown() override {
    RankingState().Reset();
    ResetRankingWebSettings();
    ResultsTest::TearDown();
  }
  std::string File(const std::string& name) { return ReadFile(dir_.File(name)); }
  // The pages read as a browser reads them, every table's rows equally wide.
  void ExpectSoundPages(const std::vector<std::string>& names, const std::vector<std::string>& texts) {
    // The results' page checker: html5lib, as the Debian package installs it.
    std::string command = "/usr/bin/python3 " + ::tikora::test::SourcePath(TIKORA_TEST_DATA) + "/../../../results/tests/data/check_html.py";
    // Texts and file names are put in single quotes, so a space stays inside one argument. A text
    // with a single quote in it would break the command.
    for (const std::string& t : texts) command += " --expect '" + t + "'";
    for (const std::string& n : names) command += " '" + dir_.File(n) + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }
};

TEST_F(RankingWebPagesTest, PagesByGroupAndBySexAndTheClubClassificationFromTheMenu) {
  // The boxes are queued in the order of the run: reading and sorting, the pages, then the club
  // classification. Their text has one byte for a letter with dots, e4, whereas the pages are
  // UTF-8 and have c3 a4 for it.
  platform::ScriptMessageBox("Ranking-tietoja oli 4 kpl, lajitteluun 4 kpl. Suurin kisam\xe4\xe4r\xe4 oli 3 kisaa.",
                             "Tilanne", platform::IDOK);
  platform::ScriptMessageBox("Ranking rivej\xe4 tulostettu 4 kilpailijalta. Suurin kisam\xe4\xe4r\xe4 oli 3 kisaa.",
                             "Tilanne", platform::IDOK);
  platform::ScriptMessageBox("Seuraluokittelutietoja oli 4 kpl, lajitteluun 4 kpl", "Tilanne", platform::IDOK);
  EXPECT_EQ(DisciplinesCommand(0, kCmdMakeRankingWebPages, 0, 0), 0);

  const std::string m21 = File("R_M21.htm");
  ASSERT_FALSE(m21.empty());
  // A backward search from position 0 can match at the very start or nowhere, so this checks the
  // prefix, which opens with the UTF-8 byte order mark.
  EXPECT_EQ(m21.rfind("\xef\xbb\xbf<HTML>\r\n", 0), 0u);
  EXPECT_NE(m21.find("<TITLE>DOR:n Ranki</TITLE>"), std::string::npos);
  EXPECT_NE(m21.find("<TD COLSPAN=2 NOWRAP>M21</TD>\n"), std::string::npos) << m21;
  // Aalto and Dahl share the first place, Corte (an MYL in the group) is third.
  EXPECT_NE(m21.find("<TD NOWRAP>  1.&nbsp;&nbsp;&nbsp;&nbsp;(1990)</TD>"
                     "<TD NOWRAP><A href=\"urheilija.php?id=1010\">1010</A></TD><TD COLSPAN=2>Aalto Antti</TD>"),
            std::string::npos)
      << m21;
  EXPECT_NE(m21.find("  1.&nbsp;&nbsp;&nbsp;&nbsp;(2004)"), std::string::npos);
  EXPECT_NE(m21.find("  3.&nbsp;&nbsp;&nbsp;&nbsp;(1985)"), std::string::npos);
  // The fixture sets a link template for athletes but none for competitions, so the address is
  // empty while the name is still shown.
  EXPECT_NE(m21.find("<A href=\"\">KISA1</A>&nbsp;/&nbsp;95.00 </TD>"), std::string::npos) << m21;
  EXPECT_EQ(m21.substr(m21.size() - 26), "</TABLE>\r\n</BODY></HTML>\r\n");
  EXPECT_EQ(Count(File("R_N21.htm"), "<TR "), 3) << "heading, Berg's name and results";
  // The pages by sex hold everyone of the letter.
  EXPECT_NE(File("R_M_yhteensa.htm").find("Miehet yhteens\xc3\xa4"), std::string::npos);
  // Aalto of M21 and Dahl of M20 are both from Lahti, so the men's page has the club twice.
  EXPECT_EQ(Count(File("R_M_yhteensa.htm"), "<TD COLSPAN=2>Lahti</TD>"), 2);
  EXPECT_NE(File("R_N_yhteensa.htm").find("Naiset yhteens\xc3\xa4"), std::string::npos);

  // The text file: club, group, rank and name; its name is kept in the settings.
  const std::string lines = File("seuraluokitus.txt");
  // The columns have fixed widths: the club fills 36, here 5 letters and 31 spaces, the group 6
  // and the rank 4.
  EXPECT_NE(lines.find("Lahti" + std::string(31, ' ') + ";M21   ;   1;Aalto Antti\n"), std::string::npos) << lines;
  EXPECT_EQ(Count(lines, "\n"), 4);
  EXPECT_NE(platform::ProfileGetString("Seuraluokittelu", "TXT", "", Ini()).find("seuraluokitus.txt"),
            std::string::npos);
  // Three in M21: ranks 1 and 2 are its better half (6 points), 3 gets 3; Berg alone in
  // N21 is its better half.
  const std::string clubs = File("seuraluokitus.htm");
  EXPECT_NE(clubs.find("<tr><td>Kainuu</td><td>   0</td><td>   0</td><td>   6</td><td>   1</td></tr>"),
            std::string::npos)
      << clubs;
  // Two athletes with 6 points make 12. Nobody gets the 10 points of the top tenth, as 10 % of
  // three rounds to 0, while half of three, 1.5, rounds to 2.
  EXPECT_NE(clubs.find("<tr><td>Lahti</td><td>   0</td><td>   0</td><td>  12</td><td>   2</td></tr>"),
            std::string::npos);
  EXPECT_NE(clubs.find("<tr><td>Vuokatti</td><td>   0</td><td>   0</td><td>   3</td><td>   1</td></tr>"),
            std::string::npos);
  EXPECT_NE(clubs.find("<tr><td>M21</td><td align=\"center\"> 3 </td></tr>"), std::string::npos);
  EXPECT_LT(clubs.find("Kainuu"), clubs.find("Vuokatti"));
  ExpectSoundPages({"R_M21.htm", "R_N21.htm", "R_M_yhteensa.htm", "R_N_yhteensa.htm", "seuraluokitus.htm"},
                   {"Aalto Antti", "Berg Bea", "Urheilijat"});
}

TEST_F(RankingWebPagesTest, WithoutTheRankingFileNothingIsWritten) {
  Setting("Ranki", "Tiedosto", "puuttuu.txt");
  platform::ScriptMessageBox(dir_.File("puuttuu.txt"), "Tiedostoa ei ole", platform::IDOK);
  // The call returns 0 even so; it is the box and the lack of a text file that show nothing was
  // made.
  EXPECT_EQ(MakeRankingWebPages(0), 0);
  EXPECT_TRUE(File("seuraluokitus.txt").empty());
}

TEST_F(RankingWebPagesTest, ResultCellsAreLimitedAndFilledToSix) {
  Setting("Ranki", "listakisat", "3");
  RankingRecord r;
  r.licence = 77;
  r.yearOfBirth = 2000;
  r.name = "Eka";
  r.club = "Seura & Co";
  // K1 to K5 get 99 down to 95, so with a limit of 3 the last two are left out.
  for (size_t k = 1; k <= 5; ++k) r.slots[k] = RankingSlot{100.0 - static_cast<double>(k), "K" + std::to_string(k)};
  const int page = OpenOutputFile(dir_.File("rivi.htm"));
  ASSERT_GE(page, 0);
  // The value shown is the part of the list line before its first semicolon. The call returns 2
  // for an athlete with results and 1 for the one without.
  EXPECT_EQ(WriteRankingHtmlRow(page, 4, "  98.00;R ...", r, "Ranki"), 2);
  RankingRecord none = r;
  for (size_t k = 1; k <= 5; ++k) none.slots[k] = RankingSlot{};
  EXPECT_EQ(WriteRankingHtmlRow(page, 5, "  10.00;", none, "Ranki"), 1);
  ASSERT_TRUE(CloseOutputFileReported(page));
  const std::string rows = File("rivi.htm");
  EXPECT_EQ(Count(rows, "</A>&nbsp;/&nbsp;"), 3) << rows;
  EXPECT_EQ(Count(rows, "<TD NOWRAP>&nbsp;</TD>"), 1 + 3);
  EXPECT_NE(rows.find("<TD COLSPAN=2>Seura &amp; Co</TD><TD NOWRAP>  98.00</TD></TR>"), std::string::npos) << rows;
}

// A club group's ranking: everyone of the group's clubs, and the best of each group
// whatever the club, on the one page the caller gave.
TEST_F(RankingWebPagesTest, AClubGroupsRankingKeepsTheBestAndTheGroupsClubs) {
  // The club names are read from a list box, so a bare dialog is made to hold one; its window
  // procedure has nothing to do.
  platform::DialogTemplate t{"SEURAT_TESTI", "Seurat", 0, 0, 100, 100, {platform::ListBox(501, 5, 5, 90, 90)}};
  const platform::Hwnd dialog = platform::CreateDialog(0, t, [](platform::Hwnd, uint32_t, platform::WParam, platform::LParam) {
    return platform::LResult{0};
  });
  ASSERT_TRUE(dialog);
  platform::ListBoxAddString(platform::GetDlgItem(dialog, 501), "Vuokatti");
  const int page = OpenOutputFile(dir_.File("piiri.htm"));
  ASSERT_GE(page, 0);
  platform::ScriptMessageBox("Ranking rivej\xe4 tulostettu 3 kilpailijalta", "Tilanne", platform::IDOK);
  // The last argument keeps the first 1 of a group's list, and it counts places in the list, not
  // ranks. Dahl shares rank 1 but stands second and, not being from Vuokatti, stays out.
  EXPECT_EQ(WriteClubGroupRankingHtml(page, dialog, 501, 1), 0);
  ASSERT_TRUE(CloseOutputFileReported(page));
  platform::DestroyWindow(dialog);
  const std::string html = File("piiri.htm");
  // M21: the first (Aalto, sharing it with Dahl, who is second in the list) and Corte
  // of Vuokatti; N21: Berg.
  EXPECT_NE(html.find("Aalto Antti"), std::string::npos);
  EXPECT_EQ(html.find("Dahl Dan"), std::string::npos) << html;
  EXPECT_NE(html.find("  3.&nbsp;&nbsp;&nbsp;&nbsp;(1985)"), std::string::npos) << "Corte keeps his rank";
  EXPECT_NE(html.find("Berg Bea"), std::string::npos);
  EXPECT_EQ(Count(html, "<TD COLSPAN=2 NOWRAP>"), 2) << "the two groups' headings";
  ExpectSoundPages({"piiri.htm"}, {"Corte Carl"});
}

TEST(RankingWebPieces, PageNamesLinksAgeKindsAndPercentiles) {
  EXPECT_EQ(RankingPageName("R_$$$.htm", "M21"), "R_M21.htm");
  EXPECT_EQ(RankingPageName("R_$$$.htm", "N"), "R_N_yhteensa.htm");
  // Without a $$$ to fill in, the page takes its name from the group alone.
  EXPECT_EQ(RankingPageName("ranki.htm", "M21"), "M21.htm");
  // Placeholders are filled by position, not by name: the first gets SM25 and the second 2025.
  EXPECT_EQ(FillLinkTemplate("kisa.php?id=<tunnus>&kausi=<kausi>", "SM25;2025;"), "kisa.php?id=SM25&kausi=2025");
  EXPECT_EQ(FillLinkTemplate("", "1010;"), "");
  EXPECT_EQ(FillLinkTemplate("a<x>b<y>", "1;"), "a1b") << "values run out";

  // A group of 25: 10 % rounds to 3, 50 % to 13.
  struct Case {
    const char* rank;
    int athletes;
    int points;
  } cases[] = {{"1", 25, 10}, {"   3", 25, 10}, {"4", 25, 6}, {"13", 25, 6}, {"14", 25, 3},
               {"25", 25, 3}, {"26", 25, 0},   {"x", 25, 0}, {"0", 25, 0},  {"1", 0, 0}};
  // Leading blanks in the rank are accepted. Text that is no number, rank 0, a rank beyond the
  // group and an empty group give 0 points.
  for (const Case& c : cases) EXPECT_EQ(GetRankPercentilePoints(c.rank, c.athletes), c.points) << c.rank;

  RankingGroupTable groups{{"M21", "N18"}, {5, 2}};
  int index = 0;
  // MYL is elite without being in the table, hence the index -1; the other two get their position
  // in the table. Lower case is accepted.
  EXPECT_EQ(ClassifyAgeGroup("myl", groups, &index), kAgeElite);
  EXPECT_EQ(index, -1);
  EXPECT_EQ(ClassifyAgeGroup("N18", groups, &index), kAgeYouth);
  EXPECT_EQ(index, 1);
  EXPECT_EQ(ClassifyAgeGroup("m21", groups, &index), kAgeAdult);
  EXPECT_EQ(index, 0);
}

}  // namespace
}  // namespace tikora
