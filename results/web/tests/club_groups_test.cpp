/*
 * Checks how clubs are matched to a group and what the nation change, the printed extract and the
 * HTML pages do with the match. A group is a list of competitor numbers, each standing for the
 * club of that record, so clubs are first looked up by the beginning of their names and the
 * numbers handed on. The output tests name the target file before the writer runs, then read the
 * file back and search it.
 */
#include "results/web/club_groups.h"

#include <gtest/gtest.h>

#include "core/event_data.h"
#include "core/found_changes.h"
#include "results/html_pages.h"
#include "results/list_line.h"
#include "results/list_settings.h"
#include "results/print_layer.h"
#include "results/web/table_pages.h"
#include "results/web/tests/web_fixture.h"

namespace tikora {
namespace {

using ClubGroupsTest = testing::WebTest;

TEST_F(ClubGroupsTest, ClubsMatchByTheirBeginningWithoutRegardToCase) {
  int lahti = -1;
  // Two results come back: the count and, through the pointer, the number of a competitor of the
  // club. That number is what a group list holds, as the cases below show.
  EXPECT_EQ(CountClubMembers("lahden", &lahti), 9);  // 3 + 1 runners, a relay team of 4 records, a team
  // Ends the test on failure, since a negative number must not reach CompetitorAt.
  ASSERT_GE(lahti, 0);
  EXPECT_EQ(FieldText(CompetitorAt(lahti).club), "Lahden Hiihtoseura");
  // Starts at 0, a valid competitor number, so the -1 below proves that a search without a hit
  // writes its result.
  int none = 0;
  EXPECT_EQ(CountClubMembers("Rovaniemi", &none), 0);
  EXPECT_EQ(none, -1);

  struct Case {
    const char* club;
    const char* name;
    int cls;
    bool member;
  } cases[] = {
      {"LAHDEN HIIHTOSEURA", "Upper Case", competition.h21, true},
      {"Lahden", "Shorter club", competition.h21, true},  // a club that is the beginning of the group's
      {"Lahden Hiihtoseura ry", "Longer club", competition.h21, true},
      {"Lahti", "Other club", competition.h21, false},
      {"LHS", "Short other club", competition.h21, false},  // under five characters: compared as 36
      {"", "No club", competition.h21, false},
      {"Kainuun Hiihto", "Lahden Hiihtoseura 2", competition.relay, true},  // a relay team by its name
      {"Kainuun Hiihto", "Lahden Hiihtoseura 2", competition.h21, false},   // a person is not
  };
  for (const Case& c : cases) {
    // Each case adds a fresh record, while the group stays the one Lahden Hiihtoseura record.
    // FindClubInList returns a position in the list, so with a single entry 0 is the only possible
    // hit.
    int i = competition.Add(c.cls, 99, c.name, c.club, 0, 0);
    const int16_t group[] = {static_cast<int16_t>(lahti)};
    EXPECT_EQ(FindClubInList(i, group, 1) == 0, c.member) << c.club << " / " << c.name;
  }
}

TEST_F(ClubGroupsTest, NationOfTheGroupIsSetAndCounted) {
  std::vector<int16_t> group = Group({"Kainuun"});
  TakeAllAsKnown();  // what the other workstations hold
  // Read after TakeAllAsKnown, so that records made by the set-up do not count as changes.
  uint32_t before = Event().changeCounter.Value();
  EXPECT_EQ(SetClubGroupNation(group.data(), 1, "KAI"), 8);  // 3 + 1 runners and a relay team of 4 records
  FindChanges();  // as the window thread does after the command
  EXPECT_EQ(Event().changeCounter.Value(), before + 8);
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    bool kainuu = FieldText(CompetitorAt(i).club) == "Kainuun Hiihto";
    // The field is compared as six characters padded with blanks, so the length is given instead
    // of relying on an ending zero. The loop covers every record, so a nation set outside the
    // group shows as well.
    EXPECT_EQ(std::string(CompetitorAt(i).nation.data(), 6), kainuu ? "KAI   " : "FIN   ") << i;
    EXPECT_EQ(Event().changedBitmap.Test(i), kainuu) << i;
  }
}

TEST_F(ClubGroupsTest, ExtractPrintsTheLeadersThenTheGroup) {
  std::vector<int16_t> group = Group({"Vuokatti"});
  std::vector<uint16_t> classes = GroupClasses({competition.h21, competition.pair, competition.relay});
  std::string path = UseTextFile();
  // The 1 is the length of the group list and the 2 the number of leaders. From H21 come the two
  // leaders and then Korhonen Kalle; Nieminen Niko is neither and stays out.
  EXPECT_EQ(PrintClubGroupResults(group.data(), 1, classes.data(), "Vuokatti", 2), 5);
  std::string list = CloseTextFile(path);
  EXPECT_NE(list.find("A&B <x>"), std::string::npos);           // first
  EXPECT_NE(list.find("M\xe4kinen Matti"), std::string::npos);   // second
  EXPECT_NE(list.find("Korhonen Kalle"), std::string::npos);     // the group's
  EXPECT_EQ(list.find("Nieminen Niko"), std::string::npos);      // neither
  EXPECT_EQ(list.find("Saarinen Sami"), std::string::npos);      // outside the competition
  EXPECT_EQ(list.find("Parisprintti"), std::string::npos);       // no group club in the class
  // The relay teams with their legs.
  EXPECT_LT(list.find("Vuokatti Ski Team"), list.find("Collan Claes"));
  EXPECT_NE(list.find("Aho Antti"), std::string::npos);
}

TEST_F(ClubGroupsTest, ExtractRenumbersTheChosenRows) {
  ListSettings().listOptions |= kListRenumberChosen;
  std::vector<int16_t> group = Group({"Vuokatti"});
  std::vector<uint16_t> classes = GroupClasses({competition.h21});
  std::string path = UseTextFile();
  // With 0 leaders only the group's own row is left, and its number has to begin from 1.
  EXPECT_EQ(PrintClubGroupResults(group.data(), 1, classes.data(), "Vuokatti", 0), 1);
  std::string list = CloseTextFile(path);
  size_t row = list.find("Korhonen Kalle");
  ASSERT_NE(row, std::string::npos);
  // One past the line break before the row. On the first line rfind gives npos, and npos + 1 wraps
  // to 0, the start of the text.
  size_t start = list.rfind('\n', row) + 1;
  // The first "1." must stand at the first character that is not a blank. A row numbered "11."
  // fails: "1." is found at 1 but the first non-blank at 0.
  EXPECT_EQ(list.substr(start, row - start).find("1."), list.substr(start, row - start).find_first_not_of(' '))
      << list.substr(start, 60);
}

TEST_F(ClubGroupsTest, PageOfTheGroupParsesWithNamesIntact) {
  std::vector<int16_t> group = Group({"Lahden", "Vuokatti"});
  std::vector<uint16_t> classes = GroupClasses({competition.h21, competition.d21, competition.relay, competition.pair});
  std::string path = AnswerFile("ryhma.htm");
  // The count comes before the list here, 2 for Lahden and Vuokatti, while PrintClubGroupResults
  // takes the list first. The heading goes in as single-byte text with raw & and <, which the page
  // must turn into UTF-8 and entities.
  int rows = WriteClubGroupHtml(classes.data(), 21, kDetailRelay, "Etel\xe4 & <l\xe4nsi>", 2, group.data(), 1);
  EXPECT_GT(rows, 0);
  std::string page = ReadFile(path);
  EXPECT_NE(page.find("Tuloskooste Etel\xc3\xa4 &amp; &lt;l\xc3\xa4nsi&gt;<br>"), std::string::npos);
  EXPECT_EQ(page.find("<A NAME=\"PARI\">"), std::string::npos);
  EXPECT_EQ(page.find("Lahtinen Lauri"), std::string::npos);  // Kainuu, not a leader
  EXPECT_NE(page.find("Anttila Aki"), std::string::npos);     // relay legs as detail rows
  testing::ExpectSoundPages({path}, {"A&B <x>", "Naiset <21>", "Etel\xc3\xa4 & <l\xc3\xa4nsi>"});
}

TEST_F(ClubGroupsTest, FramedPageSplitsIntoTheIndexAndTheClassPage) {
  ListSettings().htmlOptions |= kHtmlFrames;
  std::vector<int16_t> group = Group({"Lahden"});
  std::vector<uint16_t> classes = GroupClasses({competition.h21, competition.d21});
  AnswerFile("seurat.htm");
  EXPECT_GT(WriteClubGroupHtml(classes.data(), 21, kDetailNone, "Lahti", 1, group.data(), 0), 0);
  // With frames one file name gives three: the frame page itself, _o for the index and _t for the
  // class page. The index link must name both the _t file and an anchor found in it.
  std::string frames = ReadFile(dir_.File("seurat.htm"));
  std::string top = ReadFile(dir_.File("seurat_o.htm"));
  std::string body = ReadFile(dir_.File("seurat_t.htm"));
  EXPECT_NE(frames.find("src=\"seurat_t.htm\""), std::string::npos);
  EXPECT_NE(top.find("<A HREF=\"seurat_t.htm#H21\" target=\"kisa\">H21</A>"), std::string::npos);
  EXPECT_NE(body.find("<A NAME=\"H21\">"), std::string::npos);
  testing::ExpectSoundPages({dir_.File("seurat.htm"), dir_.File("seurat_o.htm"), dir_.File("seurat_t.htm")}, {"A&B <x>"});
}

}  // namespace
}  // namespace tikora
