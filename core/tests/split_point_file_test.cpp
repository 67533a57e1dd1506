/*
 * Checks that split points survive being written out and read back, both through the fixed-column
 * .VAJ file and through the XML records. The tests share one pattern: put nodes into the global
 * event tables, keep a copy of the lists, rebuild the same empty event, read the text back and
 * compare. Everything under test lives in process-wide state (event, clock settings, work folder),
 * so the fixture sets that state before each test. Complaints about unusable input are looked for
 * in the log in the work folder.
 */
#include "core/split_point_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "core/work_folder.h"
#include "platform/files.h"
#include "platform/tests/temp_dir.h"

namespace tikora {
namespace {

using NodeTuple = std::tuple<char, float, uint32_t, char, int>;

// Walks the linked list by handle through the event's shared node table until kNoNode, so the
// order of the nodes is compared along with their contents. For a competitor the channel and
// reader are reported as 0, which keeps those two fields out of the comparison. The result is a
// copy, so it stays valid after Fresh() has reset the tables.
std::vector<NodeTuple> Nodes(bool competitor, int index) {
  std::vector<NodeTuple> out;
  NodeHandle h = competitor ? CompetitorAt(index).pointList : ClassAt(index).pointList;
  for (; h != kNoNode; h = Event().pointNodes[h].next) {
    const PointNode& n = Event().pointNodes[h];
    out.emplace_back(static_cast<char>(n.kind), n.key, n.value, competitor ? 0 : static_cast<char>(n.channel),
                     competitor ? 0 : n.reader);
  }
  return out;
}

class SplitPointFileTest : public ::testing::Test {
 protected:
  // The path kisa.dat is only a name here: the tests never create that file, they use it to derive
  // the .VAJ name beside it. The clock settings are reset because one test changes the default
  // precision, which the XML text depends on.
  void SetUp() override {
    SetWorkFolder(temp_.path().string());
    Clock().Reset();
    Fresh();
    path_ = (temp_.path() / "kisa.dat").string();
  }
  // Runs before temp_ is destroyed, so the work folder never points at a directory that is already
  // gone.
  void TearDown() override { SetWorkFolder(""); }

  // Two classes and two competitors, the same on every workstation.
  static void Fresh() {
    // The reset also empties the point lists, and the round trips depend on that: after Fresh() a
    // node can only have come from the text just read. Competitor index 0 becomes bib 12 in class
    // 1, and index 1 becomes bib 1234 in class 2.
    Event().Reset(30, 8);
    Event().Header().seq = 2;
    FillField(ClassAt(1).code.data(), 6, "H21");
    FillField(ClassAt(2).code.data(), 6, "N20");
    AddCompetitor(1, 12, "Virtanen", false);
    AddCompetitor(2, 1234, "Nieminen", false);
  }

  // Every kind of node in both lists.
  static void FillLists() {
    // Class values are durations in hundredths: 123456 is 20.34,56. Competitor values are times of
    // day: 3723456 is 10.20.34,56. The 'V' is deliberately set before the 'A' at the same
    // distance, because a later test checks that the written order does not follow the order of
    // setting.
    SetClassPointNode(1, 12.5f, 123456, 'V', 'V', 3);
    SetClassPointNode(1, 12.5f, 120000, 'A', 'V', 3);
    SetClassPointNode(1, 7.5f, 6000, 'B', 'V', 0);
    SetClassPointNode(2, 99999.0f, 300000, 'V', 'K', 255);
    SetClassPointNode(2, 3.0f, 45000, 'C', 'V', 0);
    SetLapTimeLimits(2, 30000, 90000, 2);
    SetPointNode(true, 0, 12.5f, 3723456, 'V');
    SetPointNode(true, 0, -3.0f, 3800000, 'C');
    SetPointNode(true, 0, 31.0f, 3650000, 'R');
    SetPointNode(true, 0, 7.5f, 2, 'B');
    SetPointNode(true, 1, 5.25f, 3700000, 'V');
  }

  std::string Log() {
    std::string data;
    platform::ReadWholeFile(WorkFilePath("Tikora.log"), &data);
    return data;
  }
  std::string Vaj() { return CompanionFilePath(path_, ".VAJ"); }

  testing::TempDir temp_;
  std::string path_;
};

// Class lines start with a small letter and competitor lines with a capital. Kinds 'C' and 'c' of
// a class therefore both start with "c", and it is the ending, "krrs" or "raja", that tells them
// apart. An unprintable channel such as 7 is written as a blank, the competitor key -3 is shown as
// 3, and an unknown kind leaves just the class and bib columns.
TEST_F(SplitPointFileTest, LinesHaveTheirFixedColumns) {
  const std::string head = "H21        ";  // class code and the bib columns
  struct Case {
    std::string line;
    std::string expected;
  } cases[] = {
      {FormatClassPointLine(1, 12.5f, 123456, 'V', 'V', 3), "v" + head + "   20.34,56  12.50 km(V,3)"},
      {FormatClassPointLine(1, 12.5f, 120000, 'A', 7, 0), "a" + head + "   20.00,00  12.50 km( ,0)"},
      {FormatClassPointLine(1, 3.0f, 45000, 'C', 'V', 0), "c" + head + "    7.30,00    3 krrs"},
      {FormatClassPointLine(1, 2.0f, 30000, 'c', 'V', 71), "c" + head + "    5.00,00    2 raja(V,71)"},
      {FormatCompetitorPointLine(0, 12.5f, 3723456, 'V'), "VH21    12  10.20.34,56  12.50 km"},
      {FormatCompetitorPointLine(0, -3.0f, 3800000, 'C'), "CH21    12  10.33.20,00    3 krrs"},
      {FormatCompetitorPointLine(0, 31.0f, 3650000, 'R'), "RH21    12  10.08.20,00  31. rasti"},
      {FormatCompetitorPointLine(0, 7.5f, 2, 'B'), "BH21    12      0.02,00   7.50 km"},
      {FormatCompetitorPointLine(1, 5.0f, 2, 'x'), "XN20   1234"},
  };
  for (const Case& t : cases) EXPECT_EQ(t.line, t.expected);
}

// The twelve lines are three for class 1, two points and two lap limits for class 2, four for the
// first competitor and one for the second. The lap limits thus take a line each, though one call
// sets them.
TEST_F(SplitPointFileTest, EveryNodeComesBackFromTheFile) {
  FillLists();
  const auto class1 = Nodes(false, 1), class2 = Nodes(false, 2);
  const auto first = Nodes(true, 0), second = Nodes(true, 1);
  ASSERT_EQ(WriteSplitPointFile(path_), 12);
  std::string data;
  ASSERT_TRUE(platform::ReadWholeFile(Vaj(), &data));
  // At one distance the points stand by kind: the fastest passing ('A') before the split
  // ('V') though it was set after it.
  EXPECT_EQ(data.substr(0, 41), "bH21            1.00,00   7.50 km(V,0)\r\na");

  // Without this reset the old nodes would still be in memory, and the comparisons below would
  // pass even if nothing had been read.
  Fresh();
  EXPECT_EQ(ReadSplitPointFile(path_), 12);
  EXPECT_EQ(Nodes(false, 1), class1);
  EXPECT_EQ(Nodes(false, 2), class2);
  int32_t lower = 0, upper = 0;
  EXPECT_EQ(GetLapTimeLimits(2, &lower, &upper), 2);
  EXPECT_EQ(lower, 30000);
  EXPECT_EQ(upper, 90000);
  EXPECT_EQ(Nodes(true, 0), first);
  EXPECT_EQ(Nodes(true, 1), second);
}

// Four lines go in and two are counted. The unknown class and the short line are passed over
// without stopping the reading, so the good line after them still arrives. The unknown class is
// also named in the log. The first line is 41 characters long, and its last digits prove that the
// reader number 255 is not cut.
TEST_F(SplitPointFileTest, LinesAreReadWholeWithEitherLineEnd) {
  const std::string lines =
      "vN20          50.00,00 99999.00 km(K,255)\n"   // longer than 40 characters
      "vQQQ          50.00,00   1.00 km(K,1)\r\n"      // no such class
      "short\n"
      "VN20   1234 10.00.00,00   5.00 km\n";
  ASSERT_TRUE(platform::WriteFileAtomic(Vaj(), lines));
  EXPECT_EQ(ReadSplitPointFile(path_), 2);
  EXPECT_EQ(GetClassPointValue(2, 99999.0f, 'V'), 300000);
  EXPECT_EQ(GetClassPointReaderNumber(2, 99999.0f, 'V'), 255);
  EXPECT_EQ(GetClassPointChannel(2, 99999.0f, 'V'), 'K');
  uint32_t value = 0;
  EXPECT_EQ(GetCompetitorPointValue(CompetitorAt(1), 5.0f, 'V', &value), 0);
  EXPECT_EQ(value, 3600000u);
  EXPECT_NE(Log().find("tuntematon sarja QQQ"), std::string::npos) << Log();
}

// An old file is put there first to prove that writing an empty event removes it; otherwise a
// later read would bring back nodes that no longer exist. The writer answers -1 for this case, and
// reading with no file there gives 0, not an error.
TEST_F(SplitPointFileTest, WithoutNodesNoFileIsLeft) {
  ASSERT_TRUE(platform::WriteFileAtomic(Vaj(), "old\r\n"));
  EXPECT_EQ(WriteSplitPointFile(path_), -1);
  EXPECT_FALSE(std::filesystem::exists(Vaj()));
  EXPECT_EQ(ReadSplitPointFile(path_), 0);
}

// An index of -1 asks for the class's own record, which joins two nodes of one distance: 'A'
// becomes <fast> and 'V' becomes <slow>. With a competitor index the value is written as <time>,
// except that kind 'B' goes out as a plain <value>. A distance without a node gives an empty
// string.
TEST_F(SplitPointFileTest, XmlRecordsCarryClassAndCompetitorPoints) {
  FillLists();
  Clock().defaultPrecision = kPrecisionHundredths;
  EXPECT_EQ(FormatSplitPointXml(1, -1, 12.5f),
            "<intermediate><class>H21</class><point>12.500</point><fast>20.00,00</fast>"
            "<slow>20.34,56</slow><postcode>V:3</postcode><type>V</type></intermediate>");
  EXPECT_EQ(FormatSplitPointXml(1, 0, 12.5f),
            "<intermediate><class>H21</class><Competitor>12</Competitor><point>12.500</point>"
            "<time>10.20.34,56</time><type>V</type></intermediate>");
  EXPECT_EQ(FormatSplitPointXml(1, 0, 7.5f),
            "<intermediate><class>H21</class><Competitor>12</Competitor><point>7.500</point>"
            "<value>2</value><type>B</type></intermediate>");
  EXPECT_EQ(FormatSplitPointXml(1, 0, 8.0f), "");

  std::string all;
  for (float key : {12.5f, 7.5f}) all += FormatSplitPointXml(1, -1, key);
  for (float key : {12.5f, -3.0f, 31.0f, 7.5f}) all += FormatSplitPointXml(1, 0, key);
  // Copied before Fresh(), since the reset below clears the list this is compared with.
  const auto first = Nodes(true, 0);
  Fresh();
  Clock().defaultPrecision = kPrecisionSeconds;  // the text says its own precision
  // Success is 0 here, not a count of records as in the file reader. The single postcode of a
  // class record is applied to both of its nodes, which is why the 'A' node also gets reader 3
  // back.
  EXPECT_EQ(ParseSplitPointXml(all), 0);
  EXPECT_EQ(GetClassPointValue(1, 12.5f, 'V'), 123456);
  EXPECT_EQ(GetClassPointValue(1, 12.5f, 'A'), 120000);
  EXPECT_EQ(GetClassPointReaderNumber(1, 12.5f, 'A'), 3);
  EXPECT_EQ(GetClassPointValue(1, 7.5f, 'B'), 6000);
  EXPECT_EQ(Nodes(true, 0), first);
}

// Relay legs share their team's bib: each leg's split comes back on its own leg, from
// the file and from the XML record, and none lands on the team record.
TEST_F(SplitPointFileTest, ARelayLegsSplitStaysOnItsLeg) {
  // Builds a class with a team record (leg 0) and legs 1 and 2, all with bib 31, so the bib alone
  // cannot identify a record. The position in the returned vector equals the leg number. It starts
  // with Fresh(), so calling it again also clears the nodes.
  const auto relay = [] {
    Fresh();
    const int cls = CreateClass(0, "V3", 0);
    ClassAt(cls).legs = 3;
    std::vector<int> records;
    for (int leg = 0; leg <= 2; ++leg) {
      records.push_back(AddCompetitor(cls, 31, leg == 0 ? "Joukkue" : "Osuus " + std::to_string(leg), false));
      CompetitorAt(records.back()).leg = static_cast<uint8_t>(leg);
    }
    return records;
  };
  std::vector<int> legs = relay();
  SetPointNode(true, legs[1], 2.5f, 3700100, 'V');
  SetPointNode(true, legs[2], 2.5f, 3900200, 'V');
  // The leg is carried by the letter just before the time: 'B' for leg 2. The XML record uses a
  // <leg> element for the same purpose.
  EXPECT_EQ(FormatCompetitorPointLine(legs[2], 2.5f, 3900200, 'V'), "VV3     31 B10.50.02,00   2.50 km");
  std::string xml;
  for (int leg : {1, 2}) xml += FormatSplitPointXml(3, legs[static_cast<size_t>(leg)], 2.5f);
  EXPECT_NE(xml.find("<Competitor>31</Competitor><leg>2</leg>"), std::string::npos) << xml;
  ASSERT_EQ(WriteSplitPointFile(path_), 2);

  const auto onTheirLegs = [](const std::vector<int>& r) {
    uint32_t first = 0, second = 0;
    EXPECT_EQ(GetCompetitorPointValue(CompetitorAt(r[1]), 2.5f, 'V', &first), 0);
    EXPECT_EQ(GetCompetitorPointValue(CompetitorAt(r[2]), 2.5f, 'V', &second), 0);
    EXPECT_EQ(first, 3700100u);
    EXPECT_EQ(second, 3900200u);
    EXPECT_EQ(CompetitorAt(r[0]).pointList, kNoNode) << "nothing on the team record";
  };
  // The event is rebuilt before each of the two readers, so neither can pass on nodes left by the
  // other or by the setup.
  legs = relay();
  EXPECT_EQ(ReadSplitPointFile(path_), 2);
  onTheirLegs(legs);
  legs = relay();
  EXPECT_EQ(ParseSplitPointXml(xml), 0);
  onTheirLegs(legs);
}

// The second record has no <Competitor>. If the parser kept bib 12 from the first one, the class
// point would be stored as that competitor's split. The unknown class in the third record is
// logged, and the result is still 0.
TEST_F(SplitPointFileTest, XmlRecordsTakeNothingFromTheRecordBefore) {
  const std::string text =
      "<intermediate><class>H21</class><Competitor>12</Competitor><point>5</point><time>10.00.00,00</time>"
      "<type>V</type></intermediate>"
      "<intermediate><class>H21</class><point>5</point><fast>1.00,00</fast><slow>2.00,00</slow>"
      "<postcode>B:12</postcode><type>V</type></intermediate>"
      "<intermediate><class>ZZZ</class><point>6</point><value>3</value><type>B</type></intermediate>";
  EXPECT_EQ(ParseSplitPointXml(text), 0);
  uint32_t value = 0;
  EXPECT_EQ(GetCompetitorPointValue(CompetitorAt(0), 5.0f, 'V', &value), 0);
  EXPECT_EQ(value, 3600000u) << "the class point did not overwrite the competitor's split";
  EXPECT_EQ(GetClassPointValue(1, 5.0f, 'A'), 6000);
  EXPECT_EQ(GetClassPointValue(1, 5.0f, 'V'), 12000);
  EXPECT_EQ(GetClassPointChannel(1, 5.0f, 'A'), 'B');
  EXPECT_EQ(GetClassPointReaderNumber(1, 5.0f, 'V'), 12);
  EXPECT_NE(Log().find("tuntematon sarja ZZZ"), std::string::npos);

  // A closing tag that differs from its opening tag gives -4 and a log line, text that ends inside
  // an element gives -2, and an unknown element is skipped without error.
  struct Case {
    const char* text;
    int result;
  } errors[] = {
      {"<intermediate><class>H21</klass></intermediate>", -4},
      {"<intermediate><class>H21", -2},
      {"<intermediate><bogus>1</bogus><class>H21</class></intermediate>", 0},
  };
  for (const Case& t : errors) EXPECT_EQ(ParseSplitPointXml(t.text), t.result) << t.text;
  EXPECT_NE(Log().find("Lopputagi erilainen"), std::string::npos);
  // Tag names are matched with their case; a name that does not match gives -1.
  EXPECT_EQ(FindSplitPointTag("fast"), 9);
  EXPECT_EQ(FindSplitPointTag("Fast"), -1);
}

}  // namespace
}  // namespace tikora
