/*
 * Drives the ski federation XML dialog without a screen: answers for the dialog, its message boxes
 * and its file chooser are queued first, then the menu command or ShowSkiXml opens the dialog and
 * the queued clicks run against it. What came of it is read back from the XML file, the event
 * header and the race information file. Each test starts from the same small competition, with one
 * individual class and one relay, so the expected counts and texts follow from the records made in
 * SetUp.
 */
#include "formats/ski_xml.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/event_data.h"
#include "formats/menu_commands.h"
#include "formats/tests/xml_check.h"
#include "services/class_selection.h"
#include "mainwindow/startup.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/headless.h"
#include "results/comments.h"
#include "results/placings.h"
#include "results/tests/list_competition.h"
#include "results/tests/results_fixture.h"

namespace tikora {
namespace {

using namespace platform;
using testing::ListCompetition;
using testing::XmlQuery;

// The records are picked so that each takes another way through the writer: a plain finisher, one
// outside the competition, one who did not finish, one without an identifier, and a relay team
// with two legs.
class SkiXmlTest : public testing::ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    info = dir_.File("kisa.txt");
    // No main window: one left by another suite would name the comments file by its title.
    AppState().mainWindow = 0;
    CommentFile().fileName = info;
    // Each key of this section is a class code and its value the caption of a tick box. The first
    // two give boxes; the third has an empty caption to show that it gets none.
    Setting("Hiihtoluokat", "YL", "Yleiset");
    Setting("Hiihtoluokat", "NU", "Nuoret");
    Setting("Hiihtoluokat", "TYHJA", "");
    Setting("Excel", "Kansio", dir_.path().string());
    for (auto [key, value] : {std::pair{"PLACE", "Vuokatti"}, {"SEASON", "2027"}, {"DAY", "12"}, {"MONTH", "1"},
                              {"Year", "2027"}})
      ProfileWriteString("RACEINFO", key, value, info);
    ListCompetition::Text(Event().Header().code.data(), 6, "K123");
    // The ampersand is a reserved character in XML, so the name comes back whole only if the
    // writer escapes it.
    ListCompetition::Text(Event().Header().name.data(), 35, "Vuokatti & hiihdot");
    m21 = build.Class("M21", "Miehet", 15, 'V');
    relay = build.Class("V3", "Viesti", 15, 'V', 2);
    Athlete(m21, 1, 100000, 0, "  1001");
    Athlete(m21, 2, 110000, kFlagOutsideCompetition, "  1002");
    Athlete(m21, 3, 0, kFlagDidNotFinish | kFlagOutOfResults, "  1003");
    Athlete(m21, 4, 120000, 0, "");  // no identifier
    // The last argument is the leg: 0 is the team's own record, 1 and 2 its legs. The second leg
    // starts at 100000, where the first finished, and the team's result is the second leg's
    // finish, 200000.
    const int team = build.Add(relay, 10, "Kiri", "Kiri", 0, 200000, 0, 1, 0);
    build.Add(relay, 10, "Osuus Eka", "Kiri", 0, 100000, 0, 1, 1);
    build.Add(relay, 10, "Osuus Toka", "Kiri", 100000, 200000, 0, 1, 2);
    CompetitorAt(team).points = 0;
  }
  void TearDown() override {
    // The comments file is shared state and would go on naming this test's file in later tests.
    CommentFile().Reset();
    ResultsTest::TearDown();
  }
  // Only bib 1 gets points other than zero, so that a test can tell a ranking element that is
  // written from one left out. The race points are the same for all.
  int Athlete(int cls, int bib, TimeValue result, uint32_t flags, const char* licence) {
    const int i = build.Add(cls, bib, "Hiihtaja " + std::to_string(bib), "Seura", 0, result, flags);
    ListCompetition::Text(CompetitorAt(i).licence.data(), 8, licence);
    CompetitorAt(i).points = bib == 1 ? 12.5f : 0;
    CompetitorAt(i).racePoints = 33.25f;
    return i;
  }
  ListCompetition build;
  // Path of the race information file, which the dialog reads and saves; one test puts a folder in
  // its place to make saving fail.
  std::string info;
  int m21 = 0, relay = 0;
};

TEST_F(SkiXmlTest, TheDialogWritesTheTickedClassesWithTheirAthletesAndTeams) {
  const std::string path = dir_.File("K123.xml");
  ScriptFileDialog(path, [](const FileDialogRequest& r) { EXPECT_NE(r.fileName.find("K123.xml"), std::string::npos); });
  ScriptDialog("DOR_KANSI", [&](Hwnd d) {
    EXPECT_EQ(GetDlgItemText(d, kSkiCode), "K123");
    EXPECT_EQ(GetDlgItemText(d, kSkiSeason), "2027");
    EXPECT_EQ(ComboGetCount(GetDlgItem(d, kSkiSport)), 7);
    EXPECT_EQ(GetWindowText(GetDlgItem(d, kSkiClassBoxes + 1)), "Nuoret");
    EXPECT_EQ(GetDlgItem(d, kSkiClassBoxes + 2), Hwnd{0});  // an empty caption makes no box
    UserClick(GetDlgItem(d, kSkiClassBoxes));
    UserSelectItem(GetDlgItem(d, kSkiSport), 3);  // 54
    UserClick(GetDlgItem(d, kSkiAllClasses));
    UserClick(GetDlgItem(d, kSkiBibBox));
    UserClick(GetDlgItem(d, kSkiRankingBox));
    UserClick(GetDlgItem(d, kSkiRelayBox));
    UserClick(GetDlgItem(d, kSkiDropNoId));
    UserClick(GetDlgItem(d, kSkiMake));
    // Six rows are three athletes of M21 and three relay records, the team and its two legs. Bib 4
    // has no identifier and drops out.
    EXPECT_EQ(GetDlgItemText(d, kSkiStatus), "XML:ss\xe4 on 6 tulosrivi\xe4");
    UserClick(GetDlgItem(d, kSkiExit));
  });
  EXPECT_EQ(FormatsCommand(0, 40221, 0, 0), 0);
  testing::ExpectWellFormedXml(path);
  // Of the two age classifications only YL was ticked, so it alone is listed. The date is put
  // together from year, month and day without leading zeros.
  EXPECT_EQ(XmlQuery(path, "(root.find('laji').text, root.find('nimi').text, [e.text for e in root.iter('luokka')], "
                           "root.find('pvm').text)"),
            "('Alppihiiihto', 'Vuokatti & hiihdot', ['YL'], '2027-1-12')");
  const std::string m21Results = "root.find('sarjat')[0].find('tulokset')";
  // Times are in hundredths of a second: 100000 is 1000 seconds, or 16.40,0, and 110000 is
  // 18.20,0. Bib 2, outside the competition, keeps his time with a mark but gets no placing, and
  // bib 3 has DNF in place of a time.
  EXPECT_EQ(XmlQuery(path, "[(u.find('numero').text, u.find('tulos').text, u.find('sijoitus') is not None, "
                           "u.find('rankingpisteet') is not None) for u in " + m21Results + "]"),
            "[('1', '16.40,0', True, True), ('2', '18.20,0 (UP)', False, False), ('3', 'DNF', False, False)]");
  EXPECT_EQ(XmlQuery(path, "[[u.find('osuus').text for u in j] for j in root.iter('joukkue')]"), "[['0', '1', '2']]");
}

// With no age classification ticked the file is neither asked for nor written, though a
// name for it is at hand; one ticked, the same choices write it.
TEST_F(SkiXmlTest, WithoutAnAgeClassificationNothingIsWritten) {
  const std::string path = dir_.File("K123.xml");
  // One answer is queued for two presses of the make button: only the first, with no
  // classification ticked, brings up the question.
  ScriptMessageBox("Luokitus unohtui ?", "Varmistus", IDOK);
  ScriptFileDialog(path);
  ScriptDialog("DOR_KANSI", [&](Hwnd d) {
    UserClick(GetDlgItem(d, kSkiAllClasses));
    // Taken before the press, since the status must stay as it was when nothing is written.
    const std::string status = GetDlgItemText(d, kSkiStatus);
    UserClick(GetDlgItem(d, kSkiMake));
    EXPECT_FALSE(std::filesystem::exists(path)) << "written without a classification";
    EXPECT_EQ(GetDlgItemText(d, kSkiStatus), status);
    UserClick(GetDlgItem(d, kSkiClassBoxes));
    UserClick(GetDlgItem(d, kSkiMake));
    EXPECT_EQ(GetDlgItemText(d, kSkiStatus).rfind("XML:ss\xe4 on ", 0), 0u) << GetDlgItemText(d, kSkiStatus);
    UserClick(GetDlgItem(d, kSkiExit));
  });
  ShowSkiXml(0);
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(SkiXmlTest, SavingKeepsTheDateInTheRaceInformationAndTheCodeInTheHeader) {
  ScriptDialog("DOR_KANSI", [&](Hwnd d) {
    UserSetText(GetDlgItem(d, kSkiCode), "K999");
    // Typing alone brings up this reminder, before anything is saved.
    EXPECT_EQ(GetDlgItemText(d, kSkiStatus), "Tallenna muutoksesi ennen XML-tiedoston tekoa");
    UserSetText(GetDlgItem(d, kSkiDay), "13");
    UserClick(GetDlgItem(d, kSkiSave));
    EXPECT_EQ(GetDlgItemText(d, kSkiStatus), "Tallennettu");
    UserClick(GetDlgItem(d, kSkiExit));
  });
  ShowSkiXml(0);
  // The header field has a fixed width of six characters and is filled out with spaces, hence the
  // two after K999.
  EXPECT_EQ(std::string(Event().Header().code.data(), 6), "K999  ");
  EXPECT_EQ(ProfileGetString("RACEINFO", "DAY", "", info), "13");
}

// A comments file that cannot be written is told by name; Save stays on, the XML asked
// to take the changes stops, and Exit keeps the dialog until a save goes through.
TEST_F(SkiXmlTest, ASaveThatCannotWriteIsToldAndKeepsTheChanges) {
  const std::string told = "Tiedostoa " + info + " ei voi kirjoittaa";
  // The boxes are queued in the order they come up: Save fails with one message, the make button
  // asks and then fails, Exit asks and fails. The last question belongs to the second Exit, which
  // has no failure after it because the folder is gone by then.
  ScriptMessageBox(told, "Tallennus", IDOK);
  ScriptMessageBox("Muutokset mukaan tiedostoon?", "Varmistus", IDYES);
  ScriptMessageBox(told, "Tallennus", IDOK);
  ScriptMessageBox("Muutosten talletus ?", "Varmistus", IDYES);
  ScriptMessageBox(told, "Tallennus", IDOK);
  ScriptMessageBox("Muutosten talletus ?", "Varmistus", IDYES);
  ScriptDialog("DOR_KANSI", [&](Hwnd d) {
    UserSetText(GetDlgItem(d, kSkiDay), "13");
    std::filesystem::remove(info);
    std::filesystem::create_directory(info);  // a folder in the file's place
    UserClick(GetDlgItem(d, kSkiSave));
    EXPECT_NE(GetDlgItemText(d, kSkiStatus), "Tallennettu");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kSkiSave)));
    UserClick(GetDlgItem(d, kSkiMake));  // stops before the classifications are looked at
    UserClick(GetDlgItem(d, kSkiExit));
  });
  // The failed save on Exit leaves the dialog open, so a second script carries on with it.
  ScriptDialog("DOR_KANSI", [&](Hwnd d) {
    EXPECT_EQ(GetDlgItemText(d, kSkiDay), "13") << "still open with what was typed";
    std::filesystem::remove(info);
    UserClick(GetDlgItem(d, kSkiExit));
  });
  ShowSkiXml(0);
  EXPECT_EQ(ProfileGetString("RACEINFO", "DAY", "", info), "13");
  // The file was deleted on the way, so the place can only be there because the save wrote it
  // again along with the changed day.
  EXPECT_EQ(ProfileGetString("RACEINFO", "PLACE", "", info), "Vuokatti");
}

TEST_F(SkiXmlTest, TheTemplateHasNoOverlappingControls) {
  for (const ControlOverlap& o : FindOverlappingControls(SkiXmlTemplate()))
    ADD_FAILURE() << o.firstId << " overlaps " << o.secondId;
}

}  // namespace
}  // namespace tikora
