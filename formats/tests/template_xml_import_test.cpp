/*
 * Drives the import of foreign XML through a model file: ParseTemplateModel turns a sample
 * document with $ markers into a field map, and ParseTemplatedXml walks a data file with that map
 * and applies what it finds to the event. One test goes through the menu command with scripted
 * file dialogs and boxes, the others call the two parsers directly. The shared kModel and kData
 * are tied together by their element names, and several checks depend on the exact line and byte
 * layout of kData.
 */
#include "formats/template_xml_import.h"

#include <gtest/gtest.h>

#include <fstream>

#include "core/competitor_table.h"
#include "core/class_table.h"
#include "core/event_data.h"
#include "core/result_computation.h"
#include "core/text_utils.h"
#include "formats/menu_commands.h"
#include "platform/window/headless.h"
#include "results/tests/list_competition.h"
#include "results/tests/results_fixture.h"

namespace tikora {
namespace {

using testing::ListCompetition;

// Adds two helpers to the results fixture: one puts an input file in the test's own folder, the
// other reads fixed-width record fields back as plain strings.
class TemplateXmlTest : public testing::ResultsTest {
 protected:
  // Record fields are fixed width and need not end in a null, so the width has to be passed and
  // the padding cut before comparing.
  static std::string Field(const char* field, int width) {
    return std::string(field, static_cast<size_t>(TrimmedLength(field, width)));
  }
  // The stream is a temporary that closes at the end of its statement, so the file is complete
  // before its path is returned. Binary mode keeps the bytes and line ends as written.
  std::string Write(const char* name, const std::string& text) {
    const std::string path = dir_.File(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
};

// Another system's entry list: attributes, a comment, a self-closing element, entities,
// names in two elements in either order.
constexpr const char* kModel =
    "<?xml version=\"1.0\"?>\n"
    "<EntryList>\n"
    "  <Event><Name>$69:0</Name><Code>$66:0</Code>$500:0</Event>\n"
    "  <Entry type=\"x\">$500:U\n"
    "    <Bib>$97</Bib><Class>$98</Class>\n"
    "    <Person><Given>$99:e</Given><Family>$99:s</Family></Person>\n"
    "    <Club>$102</Club><Start>$103</Start><Chip>$113</Chip>\n"
    "  </Entry>\n"
    "  <Result>$500:H!97<No>$97</No><Time>$105</Time><Finish>$104</Finish></Result>\n"
    "</EntryList>\n";

constexpr const char* kData =
    "\xef\xbb\xbf<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!-- exported -->\n"
    "<EntryList>\n"
    "  <Event><Name>Vuokatti &amp; hiihdot</Name><Code>VK27</Code></Event>\n"
    "  <Entry type=\"a\"><Bib>11</Bib><Class>H21</Class>\n"
    "    <Person><Family>\xc3\x84im\xc3\xa4l\xc3\xa4</Family><Given>S\xc3\xb6t\xc3\xb6</Given></Person>\n"
    "    <Club>Kiri &amp; Sisu</Club><Start>10:00:00,0</Start><Chip>12345</Chip><Extra/>\n"
    "  </Entry>\n"
    "  <Entry><Bib>12</Bib><Class>D21</Class>\n"
    "    <Person><Given>Anna</Given><Family>Niemi</Family></Person><Club/>\n"
    "  </Entry>\n"
    "  <Result><No>11</No><Time>0:30:00,5</Time></Result>\n"
    "  <Result><No>99</No><Time>0:31:00,0</Time></Result>\n"
    "</EntryList>\n";

// The menu command asks for the model first and the data second, so the two file dialogs are
// scripted in that order.
TEST_F(TemplateXmlTest, AnotherSystemsFileImportsThroughAModelFile) {
  Setting("Excel", "Kansio", dir_.path().string());
  platform::ScriptFileDialog(Write("malli.xml", kModel));
  platform::ScriptFileDialog(Write("kisa.xml", kData));
  // The result of bib 99, who is not there, is refused and logged.
  platform::ScriptMessageBox("Lis\xe4tty 2, muutettu 1 kilpailijaa\nHyl\xe4tty 1 rivi\xe4 (katso tikora.log)", "Tilastot",
                             platform::IDOK);
  EXPECT_EQ(FormatsCommand(0, 40264, 0, 0), 0);
  const std::string log = ReadFile(dir_.File("Tikora.log"));
  EXPECT_NE(log.find("rivi 13: ei l\xf6ydy: nro 99"), std::string::npos) << log;
  ASSERT_EQ(Event().CompetitorCount(), 2);
  EXPECT_EQ(Field(Event().Header().name.data(), 35), "Vuokatti & hiihdot");
  EXPECT_EQ(Field(Event().Header().code.data(), 6), "VK27");
  const Competitor& a = CompetitorAt(0);
  EXPECT_EQ(a.bib, 11);
  EXPECT_EQ(Field(ClassAt(a.classIndex).code.data(), 6), "H21");
  EXPECT_EQ(Field(a.name.data(), 32), "S\xf6t\xf6 \xc4im\xe4l\xe4");
  EXPECT_EQ(Field(a.club.data(), 36), "Kiri & Sisu");
  // Times count hundredths of a second: 10 h is 10 * 360000 = 3600000, and 0:30:00,5 is 30 * 6000
  // + 50 = 180050.
  EXPECT_EQ(a.startTime, 3600000);
  EXPECT_EQ(a.totalTime, 180050);
  EXPECT_EQ(a.finishTime, 3600000 + 180050);  // the finish follows the result
  char tag[17];
  UnpackTagDigits(8, tag, a.tag.data());
  EXPECT_STREQ(tag, "12345");
  const Competitor& b = CompetitorAt(1);
  EXPECT_EQ(Field(b.name.data(), 32), "Anna Niemi");
  EXPECT_EQ(Field(ClassAt(b.classIndex).code.data(), 6), "D21");
  // Fields a record does not carry are not applied: the club stays empty, not "Kiri & Sisu".
  EXPECT_EQ(Field(b.club.data(), 36), "");
}

// The same entries read again: a class and bib already worn are not given a second
// record (the lists and the other workstations know a competitor by them); each refused
// entry is counted and logged. Unnumbered entries may share the class.
TEST_F(TemplateXmlTest, AnEntryUnderAWornClassAndBibIsRefusedNotAddedTwice) {
  std::vector<XmlFieldMapEntry> entries;
  // The status is the number of markers in the model, 15 in kModel.
  ASSERT_EQ(ParseTemplateModel(kModel, &entries).status, 15);
  const TemplateImportResult first = ParseTemplatedXml(kData, &entries);
  ASSERT_EQ(first.added, 2);
  ASSERT_EQ(Event().CompetitorCount(), 2);
  const TemplateImportResult again = ParseTemplatedXml(kData, &entries);
  EXPECT_EQ(again.added, 0);
  // Both entries are refused on top of the result for bib 99, which finds nobody at either
  // reading.
  EXPECT_EQ(again.refused, first.refused + 2);
  EXPECT_EQ(Event().CompetitorCount(), 2);
  const std::string log = ReadFile(dir_.File("Tikora.log"));
  EXPECT_NE(log.find("Numero varattu"), std::string::npos) << log;
  std::string unnumbered = kData;
  // Only entry 12 loses its number. Entry 11 is still refused, so each of the two readings adds
  // one record: 2 + 1 + 1 = 4.
  unnumbered.replace(unnumbered.find("<Bib>12</Bib>"), 13, "<Bib>0</Bib>");
  EXPECT_EQ(ParseTemplatedXml(unnumbered, &entries).added, 1);
  EXPECT_EQ(ParseTemplatedXml(unnumbered, &entries).added, 1);
  EXPECT_EQ(Event().CompetitorCount(), 4);
}

// An update by bib: only a result the record carries moves the finish, and the result
// holds the penalty; whatever the record brings, the result is what the times give, as
// every workstation works it out.
TEST_F(TemplateXmlTest, AnUpdateMovesTheFinishOnlyForAResultItCarries) {
  std::vector<XmlFieldMapEntry> entries;
  ASSERT_GT(ParseTemplateModel("<r><e>$500:H!97<n>$97</n><f>$102</f><t>$105</t></e></r>", &entries).status, 0);
  const int cls = CreateClass(-1, "H21", 0);
  ASSERT_GE(tikora::AddCompetitor(cls, 7, "Hiihtaja", false), 0);
  Competitor& c = CompetitorAt(0);
  c.startTime = 3600000;
  c.finishTime = 3600000 + 172000;
  c.penalty = 24000;
  // The total includes the penalty: 172000 of skiing plus 24000 gives 196000. The second case runs
  // this backwards, a carried result of 180000 putting the finish 180000 - 24000 = 156000 after
  // the start.
  RecomputeCompetitor(0);
  ASSERT_EQ(c.totalTime, 196000);
  // The cases share one competitor and run in order; the first must leave the times as they were
  // for the second to start from.
  struct Case {
    const char* what;
    const char* record;
    int32_t finish, total;
  } cases[] = {
      {"the club alone", "<r><e><n>7</n><f>Uusi Seura</f></e></r>", 3600000 + 172000, 196000},
      {"a result", "<r><e><n>7</n><t>0:30:00,00</t></e></r>", 3600000 + 180000 - 24000, 180000},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(ParseTemplatedXml(k.record, &entries).changed, 1);
    EXPECT_EQ(CompetitorAt(0).finishTime, k.finish);
    EXPECT_EQ(CompetitorAt(0).totalTime, k.total);
  }
}

TEST_F(TemplateXmlTest, AFileThatIsNotWellFormedChangesNothing) {
  std::vector<XmlFieldMapEntry> entries;
  ASSERT_EQ(ParseTemplateModel(kModel, &entries).status, 15);
  std::string broken = kData;
  broken.replace(broken.find("</Result>\n</EntryList>"), 9, "</Reslut>");
  const TemplateImportResult r = ParseTemplatedXml(broken, &entries);
  EXPECT_EQ(r.status, -1);
  EXPECT_NE(r.error.find("rivi 13"), std::string::npos) << r.error;
  EXPECT_EQ(Event().CompetitorCount(), 0);
  EXPECT_EQ(Event().ClassCount(), 0);
  EXPECT_EQ(Event().changeCounter.Value(), 0);
}

// The class record comes first in the data because the entry after it names that class by its
// code, V3.
TEST_F(TemplateXmlTest, ClassRecordsAndValuesWithLeadingBlanks) {
  std::vector<XmlFieldMapEntry> entries;
  ParseTemplateModel("<c><k>$500:S<code>$66</code><km>$71:y</km><legs>$67</legs><first>$72</first></k>"
                     "<p>$500:U<n>$97</n><s>$98</s><c>$99</c><f>$102</f></p></c>",
                     &entries);
  ASSERT_EQ(entries.size(), 10u);
  EXPECT_EQ(entries[2].field, 71);
  EXPECT_EQ(entries[2].text, "y");
  const TemplateImportResult r = ParseTemplatedXml(
      "<c><k><code>V3</code><km>15,5P</km><legs>3</legs><first>11:00:00,00</first></k>"
      "<p><n>5</n><s>V3</s><c>Viesti \xc5\x81</c><f>  Seura</f></p><p><n>6</n><s>1</s></p></c>",
      &entries);
  EXPECT_EQ(r.added, 1);  // "1" is no class code
  // Class number 1 exists by now, V3 itself, but the text "1" is compared as a code and not taken
  // as a number.
  EXPECT_EQ(r.refused, 1);
  EXPECT_EQ(r.mangled, 1);  // no Ł in the code page
  ASSERT_EQ(Event().ClassCount(), 1);
  const ClassRecord& k = ClassAt(1);
  // One element fills two fields here: "15,5P" under the marker $71:y gives the distance 15.5,
  // with a decimal comma, and the technique P.
  EXPECT_FLOAT_EQ(k.distance, 15.5f);
  EXPECT_EQ(k.technique, 'P');
  EXPECT_EQ(k.legs, 3);
  EXPECT_EQ(k.firstStart, 3960000);
  EXPECT_EQ(std::string(CompetitorAt(0).club.data(), 7), "  Seura");
}

}  // namespace
}  // namespace tikora
