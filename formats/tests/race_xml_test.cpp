/*
 * Drives the race XML export and the entries export over a small competition of two classes and
 * three competitors, then reads the results back with an XML parser. The fixture fills the shared
 * event, the point nodes and the list of XML fields, and leaves three records marked as changed.
 * Some tests go through the menu command, with the file chooser and message box answers scripted
 * beforehand; others call the writer directly and check its return value. The change marks are
 * compared afterwards to show that exporting leaves them alone.
 */
#include "formats/race_xml.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/xml_records.h"
#include "formats/menu_commands.h"
#include "formats/tests/xml_check.h"
#include "platform/window/headless.h"
#include "results/tests/list_competition.h"
#include "results/tests/results_fixture.h"
#include "core/tests/change_marks_for_tests.h"

namespace tikora {
namespace {

using testing::ListCompetition;

class RaceXmlTest : public testing::ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    // The field list is shared between tests, so it is emptied before the codes go in and again in
    // TearDown.
    XmlFields().Reset();
    AddXmlFieldCodes("B,E", &XmlFields().fields);
    AddXmlFieldCodes("a b c f h", &XmlFields().fields);
    h21 = build.Class("H21", "Miehet & pojat", 10, 'V');
    d21 = build.Class("D21", "Naiset", 5, 'P');
    SetClassPointNode(h21, 3.3f, 0, 'V', 'V', 'G');
    // Names and clubs carry &, < and > so that a missing escape breaks the parse, and Latin-1
    // letters to test the conversion to UTF-8.
    build.Add(h21, 1, "Virtanen Matti", "Kiri & Sisu", 3600000, 3753020);
    build.Add(h21, 2, "\xc4im\xe4l\xe4 S\xf6t\xf6", "<Vuokatti>", 3603000, 3760000);
    build.Add(d21, 3, "Niemi Anna", "Kiri & Sisu", 3606000, 0);
    // Competitor 0, the first added, passes the 3.3 point 60000 after its start at 3600000; no
    // other competitor gets a split here.
    SetPointNode(true, 0, 3.3f, 3600000 + 60000, 'V');
    // Three records changed and not yet saved or sent, as a sweep leaves them.
    for (int i = 0; i < 3; ++i) ChangeMarksForTests::Competitor(i);
    // The counter is kept apart from the bitmap, so it is raised by the same three.
    Event().changeCounter.AddFound(3);
  }
  void TearDown() override {
    XmlFields().Reset();
    ResultsTest::TearDown();
  }
  ListCompetition build;
  int h21 = 0, d21 = 0;
};

TEST_F(RaceXmlTest, TheRaceFileHoldsEveryClassWithItsSplitsAndLeavesTheCompetitionUnsaved) {
  const std::string path = dir_.File("kisa.xml");
  platform::ScriptFileDialog(path);
  platform::ScriptMessageBox("", "Lis\xe4tietoa", platform::IDOK);
  const uint16_t changes = Event().changeCounter.Value();
  ASSERT_GT(changes, 0);
  EXPECT_EQ(FormatsCommand(0, 40053, 0, 0), 0);
  testing::ExpectWellFormedXml(path);
  const std::string data = ReadFile(path);
  EXPECT_EQ(data.compare(0, 3, "\xef\xbb\xbf"), 0);
  EXPECT_EQ(data.find("\n\n"), std::string::npos);  // every line feed is CR LF
  EXPECT_EQ(testing::XmlQuery(path, "len(root.findall('OneClass'))"), "3");  // the header too
  // In file order: header, H21, D21. Only H21 was given a point.
  EXPECT_EQ(testing::XmlQuery(path, "[len(c.findall('intermediates')) for c in root.findall('OneClass')]"),
            "[0, 1, 0]");
  // Index 1 is H21, after the header. Two are expected although only its first competitor has a
  // split time.
  EXPECT_EQ(testing::XmlQuery(path, "len(root.findall('OneClass')[1].find('competitors').findall('intermediates'))"),
            "2");
  EXPECT_EQ(testing::XmlQuery(path, "[e.text.strip() for e in root.iter('Clubname')]"),
            "['Kiri & Sisu', '<Vuokatti>', 'Kiri & Sisu']");
  EXPECT_EQ(testing::XmlQuery(path, "root.findall('OneClass')[1].find('Classinfo').find('classname').text.strip()"),
            "Miehet & pojat");
  // Writing an export is not saving the competition.
  EXPECT_EQ(Event().changeCounter.Value(), changes);
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(Event().changedBitmap.Test(i)) << i;
}

TEST_F(RaceXmlTest, ACompetitionWithoutClassesStillHasItsHeaderElement) {
  // Drops the classes and competitors that SetUp made.
  Event().Reset(64, 11);
  const std::string path = dir_.File("tyhja.xml");
  EXPECT_GE(WriteRaceXmlFile(0, path), 0);
  testing::ExpectWellFormedXml(path);
  EXPECT_EQ(testing::XmlQuery(path, "[len(c.find('competitors')) for c in root.findall('OneClass')]"), "[0]");
}

TEST_F(RaceXmlTest, AFileThatCannotBeMadeChangesNothing) {
  // The folder puuttuu is never created, so the file cannot be opened for writing.
  const std::string path = dir_.File("puuttuu/kisa.xml");
  platform::ScriptMessageBox(path, "Tiedostoa ei ole", platform::IDOK);
  EXPECT_EQ(WriteRaceXmlFile(0, path), -1);
  EXPECT_TRUE(Event().changedBitmap.Test(0));
  EXPECT_GT(Event().changeCounter.Value(), 0);
}

TEST_F(RaceXmlTest, TheEntriesFileGroupsCompetitorsByClubInNameOrder) {
  const std::string path = dir_.File("ilmot.xml");
  platform::ScriptFileDialog(path);
  EXPECT_EQ(FormatsCommand(0, 40070, 0, 0), 0);
  testing::ExpectWellFormedXml(path);
  // '<' sorts before 'K', so this order differs from the order in which the clubs were added.
  EXPECT_EQ(testing::XmlQuery(path, "[c.find('name').text for c in root.findall('club')]"),
            "['<Vuokatti>', 'Kiri & Sisu']");
  // Kiri & Sisu gathers bib 1 from H21 and bib 3 from D21: one club element across classes.
  EXPECT_EQ(testing::XmlQuery(path, "[len(c.findall('Competitor')) for c in root.findall('club')]"), "[1, 2]");
  // The Latin-1 byte C4 given in SetUp comes back as the UTF-8 pair C3 84.
  EXPECT_EQ(testing::XmlQuery(path, "root.find('club').find('Competitor').find('name').text.strip()"),
            "\xc3\x84im\xc3\xa4l\xc3\xa4 S\xc3\xb6t\xc3\xb6");
}

// Without a club there is no entries file to write (it is grouped by club): no file is
// left and the operator is told, not left with a command that did nothing.
TEST_F(RaceXmlTest, TheEntriesFileWithoutClubsIsToldAndNotMade) {
  Event().Reset(64, 11);
  const std::string path = dir_.File("ilmot.xml");
  platform::ScriptFileDialog(path);
  platform::ScriptMessageBox("Kilpailijoilla ei ole seuroja: ilmoittautumistiedostoa ei tehty.", "Lis\xe4tietoa",
                             platform::IDOK);
  EXPECT_EQ(FormatsCommand(0, 40070, 0, 0), 0);
  EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace tikora
