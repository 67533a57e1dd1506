/*
 * Checks pages built from a row layout: the moose-skiing page with its block of correct distances,
 * and a layout of the user's own for other classes. The fixture adds a points class of four
 * competitors, chosen so that sorting, ranking and the controls used can each be seen on the page.
 * Write answers the file question and runs the writer; the last test reaches the pages through
 * menu commands and their selection dialogs. Correct distances are shared data, reset before and
 * after each test.
 */
#include "disciplines/moose_html.h"

#include <gtest/gtest.h>

#include "core/event_data.h"
#include "services/class_selection.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "results/html_pages.h"
#include "results/list_settings.h"
#include "results/menu_commands.h"
#include "results/web/html_commands.h"
#include "results/web/tests/web_fixture.h"

namespace tikora {
namespace {

using namespace platform;

// The list competition and a moose-skiing class of the double method with the correct
// distances of controls 3, 7 and 12.
class MooseHtmlTest : public testing::WebTest {
 protected:
  void SetUp() override {
    WebTest::SetUp();
    CorrectEstimates().Reset();
    moose = competition.Class("HH", "Hirvi & <hiihto>", 6.0f, 'V');
    ClassRecord& c = ClassAt(moose);
    c.flags[0] |= kClassByPoints;
    // The method is shifted past the five low bits, which this assignment sets to zero.
    c.flags[2] = static_cast<uint8_t>(kMooseDouble << 5);
    Runner("Hirvonen Harri", 800, 3, 7, 0);
    Runner("Poro & <Pekka>", 750, 3, 0, 0);
    // Urho has the most points, 900, but competes outside the competition, so sorting by points
    // alone would put him first.
    Runner("Ulko Urho", 900, 12, 12, kFlagOutsideCompetition);
    Runner("Poissa Paavo", 0, 12, 12, kFlagOutOfResults | kFlagDidNotStart);
    CorrectEstimates().pairs[3] = {120, 155};
    CorrectEstimates().pairs[7] = {80, 240};
    // Distances are given for control 12 too, so its absence from the page comes from who used it
    // and not from missing data.
    CorrectEstimates().pairs[12] = {100, 100};
    // The writer needs fields in the section it is given; without them it shows a message and
    // writes no rows.
    Layout(kMooseHtmlSection, {"n", "c", "f", "111"});
  }
  void TearDown() override {
    CorrectEstimates().Reset();
    WebTest::TearDown();
  }
  // The competitor count grows with each call, so every runner gets a different bib: with 20
  // records the next is 120. Zero points leave the finish time at 0, which goes with the
  // not-started flag given to Paavo.
  void Runner(const char* name, float points, int first, int second, uint32_t flags) {
    int bib = 100 + Event().CompetitorCount();
    TimeValue finish = points > 0 ? testing::kTen + 360000 : 0;
    int i = competition.Add(moose, bib, name, "Er\xe4 & <Veikot>", testing::kTen, finish, flags);
    // Points and controls are not among the arguments of Add, so they are written to the record
    // afterwards.
    Competitor& c = CompetitorAt(i);
    c.points = points;
    c.firControl = static_cast<int16_t>(first);
    c.secControl = static_cast<int16_t>(second);
  }
  // Returns the path instead of the text, since callers both read the page and hand the path to
  // ExpectSoundPages. The file is answered before the writer runs, because the writer asks for it.
  std::string Write(const std::string& file, std::initializer_list<int> classes, std::string_view section,
                    int* rows = nullptr) {
    std::string path = AnswerFile(file);
    std::vector<int16_t> list = PageClasses(classes);
    int written = WriteMooseHtml(list.data(), section, 29);
    if (rows) *rows = written;
    return path;
  }
  int moose = 0;
};

TEST_F(MooseHtmlTest, MoosePageListsTheGroupsAfterTheRankedRowsAndTheControlsUsed) {
  int rows = 0;
  std::string path = Write("hirvi.htm", {moose}, kMooseHtmlSection, &rows);
  // Two ranked, one outside the competition and one who did not start: the groups after the ranked
  // count as rows too.
  EXPECT_EQ(rows, 4);
  std::string page = ReadFile(path);
  EXPECT_EQ(Rows(page, "<TABLE border="), 1);
  // These are searches in the raw page, so the name is given with entities; ExpectSoundPages below
  // takes it plain.
  size_t harri = page.find("Hirvonen Harri"), pekka = page.find("Poro &amp; &lt;Pekka&gt;");
  size_t urho = page.find("Ulko Urho"), paavo = page.find("Poissa Paavo");
  // npos is the largest size_t, so the order checks below would pass for a missing name if its
  // presence were not asserted first.
  ASSERT_NE(urho, std::string::npos);
  ASSERT_NE(paavo, std::string::npos);
  // Most points first, but the competitor outside the competition only after the ranked.
  EXPECT_LT(harri, pekka);
  EXPECT_LT(pekka, urho);
  EXPECT_LT(urho, paavo);
  // Controls 3 and 7 were used by ranked competitors; 12 only by the groups.
  size_t block = page.find(" Rasti: oikeat arviot<br>");
  ASSERT_NE(block, std::string::npos);
  EXPECT_GT(block, page.find("</TABLE>"));
  // The control number is right-aligned to four places, so a row for control 12 would begin with
  // two blanks, which is the text searched for below.
  EXPECT_NE(page.find("   3:    120,   155<br>"), std::string::npos);
  EXPECT_NE(page.find("   7:     80,   240<br>"), std::string::npos);
  EXPECT_EQ(page.find("  12:"), std::string::npos);
  testing::ExpectSoundPages({path}, {"Poro & <Pekka>", "Hirvi & <hiihto>", "Er\xc3\xa4 & <Veikot>"});

  // Hiding takes away the block of distances, while the results stay on the page.
  CorrectEstimates().hidden = 1;
  page = ReadFile(Write("piilo.htm", {moose}, kMooseHtmlSection));
  EXPECT_NE(page.find("Hirvonen Harri"), std::string::npos);
  EXPECT_EQ(page.find("Rasti:"), std::string::npos);
}

TEST_F(MooseHtmlTest, OwnLayoutOfAnOrdinaryCompetition) {
  Layout("OmaHTML", {"n", "c", "f", "i"});
  int rows = 0;
  std::string path = Write("oma.htm", {competition.h21, competition.d21}, "OmaHTML", &rows);
  std::string page = ReadFile(path);
  // Both classes share one table with this layout, unlike the lap columns in the next test.
  EXPECT_EQ(Rows(page, "<TABLE border="), 1);
  EXPECT_EQ(page.find("Rasti:"), std::string::npos);  // no correct distances outside moose pages
  // The outside competitor after the ranked ones, then suspended, disqualified, not
  // finished and not started; a competitor still running is not listed.
  std::vector<size_t> at;
  for (const char* name : {"Korhonen Kalle", "Saarinen Sami", "Heikkinen Heikki", "J\xc3\xa4rvinen Jari",
                           "Koskinen Kari", "Lehtonen Lasse"})
    at.push_back(page.find(name));
  // Positions must rise strictly, so once the last name is known to be found, all those before it
  // are too. One npos check is therefore enough.
  for (size_t k = 0; k + 1 < at.size(); ++k) EXPECT_LT(at[k], at[k + 1]) << k;
  EXPECT_NE(at.back(), std::string::npos);
  EXPECT_EQ(page.find("Salminen Simo"), std::string::npos);
  // H21 has 11 competitors less Salminen Simo, who is still running; D21 has 3.
  EXPECT_EQ(rows, 10 + 3);
  testing::ExpectSoundPages({path}, names);

  // The groups without a result may be left out (bit 3 of the layout's border value);
  // the outside competitor stays.
  Setting("OmaHTML", "HTMLReunus", "9");
  // The value 9 is 8 + 1, so bit 3 is on. The setting changes between two calls and shows in the
  // second, so the layout must be read anew for each page.
  page = ReadFile(Write("vain.htm", {competition.h21}, "OmaHTML"));
  EXPECT_NE(page.find("Saarinen Sami"), std::string::npos);
  EXPECT_EQ(page.find("Koskinen Kari"), std::string::npos);
}

TEST_F(MooseHtmlTest, LapColumnsGiveEachClassItsOwnTable) {
  // With the "205" column the tables cannot be shared: three classes must give three opening and
  // three closing tags.
  Layout("OmaHTML", {"n", "205", "c"});
  std::string path = Write("kierrokset.htm", {competition.h21, competition.d21, moose}, "OmaHTML");
  std::string page = ReadFile(path);
  EXPECT_EQ(Rows(page, "<TABLE border="), 3);
  EXPECT_EQ(Rows(page, "</table>"), 3);
  testing::ExpectSoundPages({path}, {"A&B <x>", "Naiset <21>", "Poro & <Pekka>"});
}

TEST_F(MooseHtmlTest, FrameModeWritesTheTablesIntoTheLinkedPage) {
  ListSettings().htmlOptions |= kHtmlFrames;
  // The named file holds only the frames. The tables and the distances go to hh_t.htm, and
  // hh_o.htm links to the class there.
  Write("hh.htm", {moose}, kMooseHtmlSection);
  std::string frames = ReadFile(dir_.File("hh.htm"));
  std::string top = ReadFile(dir_.File("hh_o.htm"));
  std::string body = ReadFile(dir_.File("hh_t.htm"));
  EXPECT_NE(frames.find("src=\"hh_t.htm\""), std::string::npos);
  EXPECT_NE(top.find("<A HREF=\"hh_t.htm#HH\" target=\"kisa\">HH</A>"), std::string::npos);
  EXPECT_EQ(top.find("Hirvonen Harri"), std::string::npos);
  EXPECT_NE(body.find("Hirvonen Harri"), std::string::npos);
  EXPECT_NE(body.find("Rasti: oikeat arviot"), std::string::npos);
  testing::ExpectSoundPages({dir_.File("hh.htm"), dir_.File("hh_o.htm"), dir_.File("hh_t.htm")},
                            {"Poro & <Pekka>"});
}

TEST_F(MooseHtmlTest, RefusedOrCancelledPagesWriteNothing) {
  // A layout without fields is told and gives no rows.
  AnswerFile("tyhja.htm");
  // SetUp defines only the moose layout, so "OmaHTML" has no fields in this test.
  ScriptMessageBox("Ei m\xe4\xe4ritetty tietosarakkeita", "OmaHTML", IDOK);
  std::vector<int16_t> classes = PageClasses({competition.h21});
  EXPECT_EQ(WriteMooseHtml(classes.data(), "OmaHTML", 21), 0);
  // No classes: no file is asked.
  std::vector<int16_t> none = PageClasses({});
  EXPECT_EQ(WriteMooseHtml(none.data(), kMooseHtmlSection, 29), 0);
  ScriptFileDialog("");
  // Classes and layout are in order here, so the 0 comes from the cancelled file question alone.
  EXPECT_EQ(WriteMooseHtml(classes.data(), kMooseHtmlSection, 29), 0);
  // A script left over would mean a question that was expected but not asked.
  EXPECT_TRUE(UnusedScripts().empty());
}

TEST_F(MooseHtmlTest, MenuCommandsWriteTheTemplatePagesOfTheChosenClasses) {
  Layout("OmaHTML", {"n", "c"});
  // The present text tells which kind of page came out. The absent one is a runner of the unchosen
  // D21 on moose pages, and on pages of the own layout the distances, which must stay away even
  // though the chosen class is a moose one.
  struct Case {
    int command;
    const char* selection;
    const char* file;
    const char* present;
    const char* absent;
  } cases[] = {
      {kCmdMooseTemplateHtmlTicked, "VALINTA_BOXIT", "hh1.htm", "Rasti: oikeat arviot", "Virtanen Veera"},
      {kCmdMooseTemplateHtmlOrdered, "VALINTA_LISTAAN", "hh2.htm", "Rasti: oikeat arviot", "Virtanen Veera"},
      {kCmdTemplateHtmlTicked, "VALINTA_BOXIT", "oma1.htm", "Hirvonen Harri", "Rasti:"},
      {kCmdTemplateHtmlOrdered, "VALINTA_LISTAAN", "oma2.htm", "Hirvonen Harri", "Rasti:"},
  };
  for (const Case& k : cases) {
    int cls = moose;
    // The class and the case are captured by value, since the script runs later, inside
    // ResultsCommand.
    ScriptDialog(k.selection, [cls, k](Hwnd d) {
      // Character 8 is the first after "VALINTA_": B for the tick boxes, L for the ordered list.
      // The two dialogs have different controls and are worked differently.
      if (k.selection[8] == 'B') {
        CheckDlgButton(d, kClassBoxBase + cls, BST_CHECKED);
        EXPECT_TRUE(UserClick(GetDlgItem(d, IDOK)));
      } else {
        SelectClassInCombo(GetDlgItem(d, 201), cls);
        EXPECT_TRUE(UserClick(GetDlgItem(d, 1487)));
        EXPECT_TRUE(UserClick(GetDlgItem(d, 1492)));
      }
    });
    // The file answer must also be in place before the command, which goes through both dialogs
    // before it returns.
    std::string path = AnswerFile(k.file);
    ResultsCommand(0, k.command, 0, 0);
    std::string page = ReadFile(path);
    EXPECT_NE(page.find(k.present), std::string::npos) << k.command;
    EXPECT_EQ(page.find(k.absent), std::string::npos) << k.command;
    testing::ExpectSoundPages({path}, {"Poro & <Pekka>"});
  }
  // A cancelled choice asks no file.
  ScriptDialog("VALINTA_BOXIT", [](Hwnd d) { EXPECT_TRUE(UserClick(GetDlgItem(d, IDCANCEL))); });
  // Called directly, because the check is on the returned row count.
  EXPECT_EQ(CmdWriteTemplateHtmlSelected(0, kCmdTemplateHtmlTicked), 0);
  EXPECT_TRUE(UnusedScripts().empty());
}

}  // namespace
}  // namespace tikora
