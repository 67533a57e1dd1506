/*
 * Drives the FIS cover dialog headlessly and checks what it leaves behind: status texts, an HTML
 * page, race XML files and the ini-style comments file. The fixture sets up one class of five
 * competitors and a comments file in a temporary folder. Dialog tests first queue their answers to
 * file dialogs, message boxes and the cover dialog itself, then open the dialog through a menu
 * command or ShowFisCover, which runs the queued script. Files are inspected only after that call
 * returns. Two tests do without the dialog and go straight to the page writer or the dialog
 * template.
 */
#include "formats/fis_cover.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/event_data.h"
#include "formats/menu_commands.h"
#include "formats/tests/xml_check.h"
#include "services/class_selection.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/headless.h"
#include "results/comments.h"
#include "results/tests/list_competition.h"
#include "results/placings.h"
#include "results/tests/results_fixture.h"
#include "registration/competitor_copy.h"
#include "starts/heat_classes.h"
#include "platform/tests/source_tree.h"

namespace tikora {
namespace {

using namespace platform;
using testing::ListCompetition;

// Gives each test the same class M21, whose results are 100000, 110000, 110000 and 120000 plus one
// runner who did not finish. The tie and the missing finish are what the place, row and count
// checks rest on.
class FisCoverTest : public testing::ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    info = dir_.File("kisa.txt");
    CommentFile().fileName = info;
    // Seven columns are configured here, and the colspans expected of the cover page add up to
    // this seven. Changing the number of columns changes those expectations.
    const char* layout[] = {"n", "a", "c", "f", "1", "12", "i"};
    for (int k = 0; k < 7; ++k) Setting("FISHTML_rivi", ("Field_" + std::to_string(k + 1)).c_str(), layout[k]);
    Setting("Excel", "Kansio", dir_.path().string());
    // The slash in PLACE is deliberate: the suggested XML name has to turn A/B into A_B, giving
    // A_B_1234.xml with the CODEX.
    for (auto [key, value] : {std::pair{"PLACE", "A/B"}, {"CODEX", "1234"}, {"DAY", "12"}, {"MONTH", "1"},
                              {"Year", "2027"}, {"FISlist", "5"}})
      ProfileWriteString("RACEINFO", key, value, info);
    // The name is stored with the single byte E4, while the page is expected to hold the two bytes
    // C3 A4, so this also covers the conversion to UTF-8.
    ProfileWriteString("JURYINFO", "TD", "M\xe4ki;Matti;FIN", info);
    ProfileWriteString("COURSEINFO", "Name", "Vuokatti & Sotkamo", info);
    m21 = build.Class("M21", "Miehet 21", 15, 'V');
    Runner(1, 100000);
    Runner(2, 110000);
    Runner(3, 110000);
    Runner(4, 120000);
    const int dnf = Runner(5, 0, kFlagDidNotFinish | kFlagOutOfResults);
    // A stale value planted so that a test can see it being cleared to 0 for a runner who is out
    // of results.
    CompetitorAt(dnf).racePoints = 55;
  }
  void TearDown() override {
    // The comment file object outlives a test, so it is reset before the base fixture is torn down
    // and does not carry this test's path into the next one.
    CommentFile().Reset();
    ResultsTest::TearDown();
  }
  // Adds a runner to M21 and returns the competitor index. A result of 0 leaves the finish time at
  // 0 as well; otherwise the finish is the start 3600000 plus the result. Bibs are added in order
  // from 1, so bib b has index b - 1, which later tests rely on.
  int Runner(int bib, TimeValue result, uint32_t flags = 0) {
    const int i = build.Add(m21, bib, "Virtanen Matti", "Kiri", 3600000, result ? 3600000 + result : 0, flags);
    ListCompetition::Text(CompetitorAt(i).fisCode.data(), 10, "342100" + std::to_string(bib));
    CompetitorAt(i).yearOfBirth = 1990;
    return i;
  }
  // Runs the Python page checker and fails unless it exits with 0. Each expected text is passed in
  // single quotes, so an ampersand reaches the checker intact, but a text must not itself contain
  // a single quote.
  static void ExpectSoundPage(const std::string& file, const std::vector<std::string>& texts) {
    std::string command = "/usr/bin/python3 " + ::tikora::test::SourcePath(TIKORA_TEST_DATA) + "/../../../results/tests/data/check_html.py";
    for (const std::string& t : texts) command += " --expect '" + t + "'";
    command += " '" + file + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
  }
  ListCompetition build;
  std::string info;
  int m21 = 0;
};

TEST_F(FisCoverTest, TheCoverPageAndTheRaceXmlComeFromTheTickedClasses) {
  const std::string page = dir_.File("fis.htm");
  const std::string xml = dir_.File("A_B_1234.xml");
  // File dialogs are answered in the order queued, so the page comes before the XML, matching the
  // order of the clicks below.
  ScriptFileDialog(page);
  ScriptFileDialog(xml, [&](const FileDialogRequest& r) {
    EXPECT_NE(r.fileName.find("A_B_1234.xml"), std::string::npos) << r.fileName;
  });
  ScriptDialog("FIS_KANSI", [&](Hwnd d) {
    EXPECT_EQ(GetDlgItemText(d, kCoverPlace), "A/B");
    EXPECT_EQ(GetDlgItemText(d, kCoverJury + 2), "FIN");
    EXPECT_EQ(GetDlgItemText(d, kCoverStatus), "Please update values before making XML-files");
    // Save is off until something has been edited.
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kCoverSave)));
    UserClick(GetDlgItem(d, kClassBoxBase + m21));
    EXPECT_EQ(GetDlgItemText(d, kCoverClassName), "Miehet 21");
    UserClick(GetDlgItem(d, kCoverDropNoFis));  // every competitor
    UserClick(GetDlgItem(d, kCoverPrintCover));
    // The runner who did not finish is counted here too, hence 5 and not 4.
    EXPECT_EQ(GetDlgItemText(d, kCoverStatus), "5 results in htm-file");
    UserClick(GetDlgItem(d, kCoverWriteXml));
    EXPECT_EQ(GetDlgItemText(d, kCoverStatus), "5 results in XML-file");
    UserClick(GetDlgItem(d, kCoverExit));
  });
  EXPECT_EQ(FormatsCommand(0, 40120, 0, 0), 0);
  ExpectSoundPage(page, {"Jury Information", "FIS Technical Delegate:", "M\xc3\xa4ki Matti (FIN)",
                         "Vuokatti & Sotkamo", "Miehet 21"});
  const std::string html = ReadFile(page);
  // Seven columns: jury 2 + 2, course 1 + 2; weather 3 and snow 4.
  EXPECT_NE(html.find("<tr><td colspan=2>FIS Technical Delegate:</td><td colspan=2> M\xc3\xa4ki Matti (FIN)  </td>"
                      "<td colspan=1>Name:</td><td colspan=2>Vuokatti &amp; Sotkamo</td></tr>"),
            std::string::npos);
  EXPECT_NE(html.find("<td colspan=3>Weather Information</td><td colspan=4>Snow Information</td>"), std::string::npos);
  EXPECT_NE(html.find("<td colspan=7 align=right>12.1.2027</td>"), std::string::npos);
  // Equal results share a place and a row class; the next place skips.
  std::vector<std::string> rowClasses;
  // The 10 is the length of the searched text, so each substring runs from just after the equals
  // sign to the closing bracket.
  for (size_t at = html.find("<tr class="); at != std::string::npos; at = html.find("<tr class=", at + 1))
    rowClasses.push_back(html.substr(at + 10, html.find('>', at) - at - 10));
  // The row class follows the place, not the row number: places 1, 2, 2, 4 give one PARITON and
  // three PARILLINEN, where plain alternation would make the third row PARITON.
  EXPECT_EQ(rowClasses, (std::vector<std::string>{"PARITON", "PARILLINEN", "PARILLINEN", "PARILLINEN"}));
  EXPECT_FLOAT_EQ(CompetitorAt(4).racePoints, 0);  // out of results: no race points
  testing::ExpectWellFormedXml(xml);
  EXPECT_EQ(testing::XmlQuery(xml, "[e.find('Rank').text for e in root.iter('CC_ranked')]"), "['1', '2', '2', '4']");
}

// "Sprint Final XML": each ticked class's document ranked over its sprint stage classes;
// with two classes ticked each has its class code in the name, so neither replaces the
// other.
TEST_F(FisCoverTest, TheSprintXmlOfEachTickedClassTakesItsLevelsFromItsHeats) {
  std::string name;
  const int heat = CreateHeatClass("M21_Q1", &name, m21, kStageHeats, kDefaultStageLetters, true, 1, false);
  const int finalA = CreateHeatClass("M21_FA", &name, m21, kStageFinals, kDefaultStageLetters, true, 1, false);
  ASSERT_GT(heat, 0);
  ASSERT_GT(finalA, 0);
  // Copies the bibs into a stage class in finishing order, the first getting total time 20100 and
  // rank 1, the second 20200 and rank 2. The assertion inside leaves only this lambda, not the
  // whole test.
  auto run = [&](int cls, std::vector<int> bibs) {
    int place = 1;
    for (int bib : bibs) {
      const int copy = CopyCompetitorToClass(bib - 1, cls, 0, true, false);
      ASSERT_GE(copy, 0);
      Competitor& c = CompetitorAt(copy);
      c.finishTime = c.startTime + 20000 + 100 * place;
      c.totalTime = 20000 + 100 * place;
      c.rank = static_cast<int16_t>(place++);
    }
  };
  run(heat, {1, 2, 3});
  // The order is reversed from the heat on purpose: bib 2 must now lead bib 1 although bib 1 was
  // faster in the class itself.
  run(finalA, {2, 1});
  const int n21 = build.Class("N21", "Naiset 21", 5, 'V');
  const int n = build.Add(n21, 21, "Niemi Anna", "Kiri", 3600000, 3700000);
  ListCompetition::Text(CompetitorAt(n).fisCode.data(), 10, "3425001");
  CompetitorAt(n).yearOfBirth = 1991;
  for (int cls : {m21, n21}) {
    // Sized inside the loop, after the stage copies and the second class were added, so the count
    // includes them.
    std::vector<uint16_t> order(static_cast<size_t>(Event().CompetitorCount()) + 2);
    CollectClassOrder(cls, order, 7, 17);  // placings
  }
  ScriptFileDialog(dir_.File("A_B_1234.xml"));
  ScriptDialog("FIS_KANSI", [&](Hwnd d) {
    UserClick(GetDlgItem(d, kClassBoxBase + m21));
    UserClick(GetDlgItem(d, kClassBoxBase + n21));
    UserClick(GetDlgItem(d, kCoverSprintXml));
    // Five from M21 and one from N21; the stage copies do not add to the count.
    EXPECT_EQ(GetDlgItemText(d, kCoverStatus), "6 results in XML-files");
    UserClick(GetDlgItem(d, kCoverExit));
  });
  EXPECT_EQ(FormatsCommand(0, 40120, 0, 0), 0);
  EXPECT_FALSE(std::filesystem::exists(dir_.File("A_B_1234.xml")));
  const std::string men = dir_.File("A_B_1234_M21.xml"), women = dir_.File("A_B_1234_N21.xml");
  testing::ExpectWellFormedXml(men);
  testing::ExpectWellFormedXml(women);
  const std::string levels = "[(e.find('Bib').text.strip(), e.find('CC_result').find('Level').text) "
                             "for e in root.iter('CC_ranked')]";
  // Finalists come first in final order, then bib 3, who ran only the heat, then bib 4, who has
  // only the class result. Bib 5 did not finish and is not ranked.
  EXPECT_EQ(testing::XmlQuery(men, levels),
            "[('2', 'Final'), ('1', 'Final'), ('3', 'Quarterfinal'), ('4', 'Qualification')]");
  EXPECT_EQ(testing::XmlQuery(women, levels), "[('21', 'Qualification')]");
}

TEST_F(FisCoverTest, SavingWithoutAFisListLeavesItOutAndSays) {
  ScriptMessageBox("Fislist number missing ", "Warning", IDOK);
  ScriptDialog("FIS_KANSI", [&](Hwnd d) {
    UserSetText(GetDlgItem(d, kCoverFisList), "");
    UserSetText(GetDlgItem(d, kCoverJury + 12), "Johtaja");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kCoverSave)));
    UserClick(GetDlgItem(d, kCoverSave));
    EXPECT_EQ(GetDlgItemText(d, kCoverStatus), "Modifications saved");
    UserClick(GetDlgItem(d, kCoverExit));
  });
  ShowFisCover(0);
  // The default "-" coming back shows that the key is absent from the file.
  EXPECT_EQ(ProfileGetString("RACEINFO", "FISlist", "-", info), "-");
  EXPECT_EQ(ProfileGetString("RACEINFO", "PLACE", "-", info), "A/B");
  EXPECT_EQ(ProfileGetString("JURYINFO", "CHIEF", "-", info), "Johtaja;;");
  EXPECT_EQ(ProfileGetString("JURYINFO", "TD", "-", info), "M\xe4ki;Matti;FIN;");
}

// A comments file that cannot be written is told by name; Save stays on, an output asked
// to save first stops, and Exit keeps the dialog until a save goes through.
TEST_F(FisCoverTest, ASaveThatCannotWriteIsToldAndKeepsTheChanges) {
  const std::string told = "Tiedostoa " + info + " ei voi kirjoittaa";
  // Either way the existing file is removed along with its settings, so a later successful save
  // has to write them again from the dialog.
  auto unwritable = [&](bool on) {
    std::filesystem::remove_all(info);
    if (on) std::filesystem::create_directory(info);  // a folder in the file's place
  };
  // The boxes follow the clicks: Save fails once; the XML output asks, then fails; Exit asks, then
  // fails; the last Exit asks and succeeds, so no further failure box is queued.
  ScriptMessageBox(told, "Tallennus", IDOK);
  ScriptMessageBox("Shall I save the changes before printing ?", "Varmistus", IDYES);
  ScriptMessageBox(told, "Tallennus", IDOK);
  ScriptMessageBox("Do You want save the changes ?", "Varmistus", IDYES);
  ScriptMessageBox(told, "Tallennus", IDOK);
  ScriptMessageBox("Do You want save the changes ?", "Varmistus", IDYES);
  ScriptDialog("FIS_KANSI", [&](Hwnd d) {
    UserSetText(GetDlgItem(d, kCoverJury + 12), "Johtaja");
    unwritable(true);
    UserClick(GetDlgItem(d, kCoverSave));
    EXPECT_NE(GetDlgItemText(d, kCoverStatus), "Modifications saved");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kCoverSave)));
    UserClick(GetDlgItem(d, kClassBoxBase + m21));
    UserClick(GetDlgItem(d, kCoverWriteXml));  // no file is asked for: the output stops
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kCoverSave)));
    UserClick(GetDlgItem(d, kCoverExit));
  });
  ScriptDialog("FIS_KANSI", [&](Hwnd d) {
    EXPECT_EQ(GetDlgItemText(d, kCoverJury + 12), "Johtaja") << "still open with what was typed";
    unwritable(false);
    UserClick(GetDlgItem(d, kCoverExit));
  });
  ShowFisCover(0);
  EXPECT_EQ(ProfileGetString("JURYINFO", "CHIEF", "-", info), "Johtaja;;");
  // The original file was deleted above, so this value can only come from the save writing
  // unchanged fields too.
  EXPECT_EQ(ProfileGetString("RACEINFO", "PLACE", "-", info), "A/B");
}

TEST_F(FisCoverTest, ClassPagesHaveNoCoverAndLeaveOutTheUncoded) {
  const int d21 = build.Class("D21", "Naiset 21", 5, 'P');
  const int i = build.Add(d21, 9, "Niemi Anna", "Kiri", 3600000, 3700000);
  CompetitorAt(i).yearOfBirth = 1990;  // no FIS code
  std::vector<uint8_t> set(4);
  // Classes are bits counted from the high end, so class 1 is 0x40. Writing only the first byte
  // requires both class numbers to be below 8.
  set[0] = static_cast<uint8_t>((0x80 >> m21) | (0x80 >> d21));
  const std::string page = dir_.File("luokat.htm");
  // The two chosen classes hold six competitors, but only 4 are reported.
  EXPECT_EQ(WriteFisHtmlFile(page, {}, "Tulokset", set.data(), info, {false, true, true}), 4);
  ExpectSoundPage(page, {"Tulokset"});
  const std::string html = ReadFile(page);
  EXPECT_EQ(html.find("Jury Information"), std::string::npos);
  EXPECT_EQ(html.find("Niemi Anna"), std::string::npos);
}

TEST_F(FisCoverTest, EnterMovesThroughTheJuryFieldsAndThenCloses) {
  ScriptDialog("FIS_KANSI", [&](Hwnd d) {
    SetFocus(GetDlgItem(d, kCoverJury + 3));  // the TD's number
    // Enter arrives as the Exit command while the focus is still in a field, so the focus decides
    // whether it moves on or closes the dialog.
    SendMessage(d, WM_COMMAND, kCoverExit, 0);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kCoverJury + 4);
    SetFocus(GetDlgItem(d, kCoverJury + 17));  // the secretary's last field
    SendMessage(d, WM_COMMAND, kCoverExit, 0);
    EXPECT_EQ(GetDlgCtrlID(GetFocus()), kCoverExit);
    SendMessage(d, WM_COMMAND, kCoverExit, 0);
  });
  EXPECT_EQ(ShowFisCover(0), 0);
}

TEST_F(FisCoverTest, TheTemplateHasNoOverlappingControls) {
  for (const ControlOverlap& o : FindOverlappingControls(FisCoverTemplate()))
    ADD_FAILURE() << o.firstId << " overlaps " << o.secondId << " at " << o.firstIndex << "/" << o.secondIndex;
}

}  // namespace
}  // namespace tikora
