/*
 * Checks the page of entered competitors, listed by club or by class, through WriteEntriesHtml.
 * Three runners get licences whose order differs from both bib and surname order, so the order of
 * names on a page shows which sorting was used. Each page is written to an answered file name and
 * read back, with the row count kept in the fixture.
 */
#include "results/web/entry_pages.h"

#include <gtest/gtest.h>

#include "core/event_data.h"
#include "results/html_pages.h"
#include "results/list_settings.h"
#include "results/print_layer.h"
#include "results/web/tests/web_fixture.h"

namespace tikora {
namespace {

class EntryPagesTest : public testing::WebTest {
 protected:
  void SetUp() override {
    // The licences are written into existing competitor records, so the base set-up comes first.
    WebTest::SetUp();
    // Lahti's runners: bibs 1, 4 and 8.
    Licence(0, "300");
    // By licence the order is 100, 200, 300, or records 3, 7 and 0: Nieminen, Järvinen, A&B. By
    // surname Järvinen comes before Nieminen, which tells the two sortings apart.
    Licence(3, "100");
    Licence(7, "200");
  }
  void Licence(int i, const char* licence) { testing::ListCompetition::Text(CompetitorAt(i).licence.data(), 8, licence); }
  // Each call overwrites rows, so check the count before writing the next page.
  std::string Write(int mode, EntrySortOptions options, const char* name = "ilmo.htm") {
    std::string path = AnswerFile(name);
    rows = WriteEntriesHtml(mode, "ilmolista", options);
    return ReadFile(path);
  }
  int rows = 0;
};

TEST_F(EntryPagesTest, ClubRowsByLicenceOrBySurnameWithoutRelays) {
  std::string page = Write(1, {false, false});
  EXPECT_LT(page.find("Nieminen Niko"), page.find("J\xc3\xa4rvinen Jari"));
  EXPECT_LT(page.find("J\xc3\xa4rvinen Jari"), page.find("A&amp;B &lt;x&gt;"));
  EXPECT_NE(page.find("<tr><td><b>Lahden Hiihtoseura</b></td><td>D21</td>"), std::string::npos);
  EXPECT_EQ(page.find("Aho Antti"), std::string::npos);  // relay legs are left out
  EXPECT_EQ(page.find("Suomi"), std::string::npos);      // a club of relays only: no rows
  // H21 has 11 rows and D21 has 3, which leaves 2 for the team competition.
  EXPECT_EQ(rows, 16);  // H21, D21 and the team competition
  testing::ExpectSoundPages({dir_.File("ilmo.htm")}, {"A&B <x>", "I L M O I T E T U T"});

  page = Write(1, {true, true}, "nimet.htm");
  EXPECT_NE(page.find("<td>Niko Nieminen</td>"), std::string::npos);  // surname order shows the name turned
  EXPECT_LT(page.find("Jari J\xc3\xa4rvinen"), page.find("Niko Nieminen"));
}

TEST_F(EntryPagesTest, ClassRowsUnderTheirClassWithTheCount) {
  std::string page = Write(2, {true, false});
  // The pattern spans a CR LF line end, so the page must be read without converting line ends.
  EXPECT_NE(page.find("<tr><td><b>H21</b></td>\r\n<td><b>Miehet 21"), std::string::npos);
  EXPECT_NE(page.find("<td><b>11 kpl</b></td>"), std::string::npos);
  EXPECT_NE(page.find("<tr><td>---</td><td>Virtanen Veera</td><td>Lahden Hiihtoseura</td>"), std::string::npos);
  EXPECT_LT(page.find("Heikkinen Heikki"), page.find("Korhonen Kalle"));  // by name
  testing::ExpectSoundPages({dir_.File("ilmo.htm")}, {"A&B <x>", "Naiset <21>"});
}

TEST_F(EntryPagesTest, FramesPutTheTableOnTheClassPage) {
  // Write passes "ilmolista" on as the section name, so frames are turned on for this page without
  // touching ListSettings().
  Setting("ilmolista", "HTMLKehys", "1");
  Write(2, {true, false}, "ilmo.htm");
  std::string table = ReadFile(dir_.File("ilmo_t.htm"));
  EXPECT_NE(table.find("<TABLE border="), std::string::npos);
  EXPECT_NE(ReadFile(dir_.File("ilmo.htm")).find("src=\"ilmo_t.htm\""), std::string::npos);
  testing::ExpectSoundPages({dir_.File("ilmo.htm"), dir_.File("ilmo_o.htm"), dir_.File("ilmo_t.htm")}, {"A&B <x>"});
}

TEST_F(EntryPagesTest, NoCompetitorsNoClubs) {
  Event().Reset(64, 11);
  AnswerFile("tyhja.htm");
  // An event without competitors is told apart from a page of no rows by -1.
  EXPECT_EQ(WriteEntriesHtml(1, "ilmolista"), -1);
}

}  // namespace
}  // namespace tikora
