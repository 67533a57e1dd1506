/*
 * Exercises the trip of class and competitor records from the in-memory tables to XML and back,
 * and the setter that puts one field's text into a competitor. A typical test fills the tables,
 * builds a record, resets or alters the tables so that they play the receiving workstation, then
 * parses the record and compares. The tables, clock settings and field selection are process-wide,
 * so the fixture resets them before each test. ParseXmlRecord answers 1 for a competitor, 2 for a
 * class, 0 when nothing was stored and a negative code for broken markup; refusals are checked
 * through the log as well.
 */
#include "core/xml_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "core/tag_id.h"
#include "platform/files.h"
#include "platform/tests/temp_dir.h"

namespace tikora {
namespace {

// Cuts blanks and control characters at the end only, so a field that wrongly starts with blanks
// still fails a comparison.
template <size_t N>
std::string Text(const std::array<char, N>& field) {
  return std::string(field.data(), static_cast<size_t>(TrimmedLength(field.data(), static_cast<int>(N))));
}

// Gives each test its own work folder and freshly reset global tables. The settings are reset
// before Fresh() fills in the classes, and tests call Fresh() again whenever they need an empty
// receiver.
class XmlRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetWorkFolder(temp_.path().string());
    Clock().Reset();
    FieldFormat().Reset();
    XmlFields().Reset();
    Fresh();
  }
  // GoogleTest runs this before the fixture's members are destroyed, so the work folder is
  // switched away from temp_ while temp_ still exists.
  void TearDown() override { SetWorkFolder(""); }

  // The same two classes on every workstation.
  static void Fresh() {
    Event().Reset(30, 8);
    // The header's seq serves as the number of classes in use, so 2 makes entries 1 and 2 exist.
    // The tests that add classes count on from here.
    Event().Header().seq = 2;
    FillField(ClassAt(1).code.data(), 6, "H21");
    // The code holds both an ampersand and a less-than sign, so a record naming this class parses
    // only if the builder escapes them and the parser restores them.
    FillField(ClassAt(2).code.data(), 6, "N&<20");
  }

  // Reads the file afresh on each call, so it shows what has been logged up to that moment in the
  // test.
  std::string Log() {
    std::string data;
    platform::ReadWholeFile(WorkFilePath("Tikora.log"), &data);
    return data;
  }

  // Walks the whole catalogue instead of listing codes, so a field added to it later is drawn into
  // the round-trip tests without a change here. The bit number in the set is the field code
  // itself.
  static XmlFieldSet AllOfKind(int kind) {
    XmlFieldSet set;
    for (int code = 0; code < kFieldCodes; ++code)
      if (FieldCatalogue(code).kind == kind) set.set(static_cast<size_t>(code));
    return set;
  }

  testing::TempDir temp_;
};

TEST_F(XmlRecordsTest, TheDefaultSelectionWritesTheCompetitorsFourFieldsTrimmed) {
  // The name's two leading blanks and the licence's three must both be gone from the XML expected
  // below.
  const int i = AddCompetitor(1, 12, "  Virtanen Matti", false);
  FillField(CompetitorAt(i).club.data(), 36, "Kuopion Hiihtoseura");
  FillField(CompetitorAt(i).licence.data(), 8, "   12345");
  std::string xml;
  BuildCompetitorXml(i, &xml, XmlFields().fields);
  EXPECT_EQ(xml,
            "<Competitor><classID>H21</classID><name>Virtanen Matti</name><lisence>12345</lisence>"
            "<Clubname>Kuopion Hiihtoseura</Clubname></Competitor>");
  // The string still holds the competitor record, so the exact match also proves that the builder
  // replaces the text and does not append to it. The one selection serves both record kinds, and a
  // blank class name is written as an empty element, not left out.
  BuildClassXml(2, &xml, XmlFields().fields, 4600);
  EXPECT_EQ(xml, "<Classinfo><class>N&amp;&lt;20</class><classname></classname></Classinfo>");
}

TEST_F(XmlRecordsTest, SelectionTokensAreCodesOrCharacters) {
  XmlFieldSet set;
  // Seven tokens, five accepted: 0 and 200 are dropped. Numbers are taken as codes and single
  // letters as their character codes, so B sets bit 66 and c sets bit 99. Comma, point and any run
  // of blanks separate tokens.
  EXPECT_EQ(AddXmlFieldCodes("65,B.E  97 0 200 c", &set), 5);
  EXPECT_TRUE(set.test(65) && set.test('B') && set.test('E') && set.test(97) && set.test('c'));
  EXPECT_EQ(set.count(), 5u);
}

TEST_F(XmlRecordsTest, AClassComesBackTheSameAtEveryPrecision) {
  for (TimePrecision written : {kPrecisionSeconds, kPrecisionTenths, kPrecisionHundredths}) {
    SCOPED_TRACE(std::string(1, written));
    Fresh();
    ClassRecord& k = ClassAt(2);
    FillField(k.name.data(), 35, "Naiset & <nuoret>");
    k.technique = 'V';
    k.startPlace = 'B';
    k.distance = 7.5f;
    k.legs = 3;
    // Class times count in hundredths: ten hours are 3600000, and 12,34 seconds add 1234.
    k.firstStart = 3601234;  // 10.00.12,34
    k.firstNumber = 101;
    k.interval = 30;
    k.parallel = 2;
    k.fee = 1250;
    k.lateFee = 505;
    k.basePoints = 40;
    k.flags = {kClassByPoints | kClassComplete, 0, 0};
    FillField(k.track.data(), 12, "Rata A");
    // A copy, because k refers into the table that Fresh() clears before the comparison.
    const ClassRecord sent = k;

    // Sets the precision the record is written at. It is changed again before parsing, so the
    // reader must work from what the record says and not from its own default.
    Clock().defaultPrecision = written;
    std::string xml;
    BuildClassXml(2, &xml, AllOfKind(kFieldKindClass), 4600);
    Fresh();
    // The receiving workstation counts at another precision.
    Clock().defaultPrecision = written == kPrecisionSeconds ? kPrecisionHundredths : kPrecisionSeconds;
    ASSERT_EQ(ParseXmlRecord(xml), 2) << xml;
    const ClassRecord& got = ClassAt(2);
    EXPECT_EQ(Text(got.code), "N&<20");
    EXPECT_EQ(Text(got.name), "Naiset & <nuoret>");
    EXPECT_EQ(got.technique, 'V');
    EXPECT_EQ(got.startPlace, 'B');
    EXPECT_FLOAT_EQ(got.distance, 7.5f);
    EXPECT_EQ(got.legs, 3);
    // Digits finer than the written precision cannot survive the trip, so the sent time is cut the
    // same way: 3601234 becomes 3601200 when written in seconds and 3601230 in tenths.
    EXPECT_EQ(got.firstStart, TruncateTime(sent.firstStart, written));
    EXPECT_EQ(got.firstNumber, 101);
    EXPECT_EQ(got.interval, 30);
    EXPECT_EQ(got.parallel, 2);
    EXPECT_EQ(got.fee, 1250);
    EXPECT_EQ(got.lateFee, 505);
    EXPECT_EQ(got.basePoints, 40);
    // Compares the whole flag array, so a bit that the record loses or adds shows up even if it is
    // not one of the two set above.
    EXPECT_EQ(got.flags, sent.flags);
    EXPECT_EQ(Text(got.track), "Rata A");
    EXPECT_EQ(got.seq, 2);
  }
}

TEST_F(XmlRecordsTest, ACompetitorComesBackTheSameAtEveryPrecision) {
  for (TimePrecision written : {kPrecisionSeconds, kPrecisionTenths, kPrecisionHundredths}) {
    SCOPED_TRACE(std::string(1, written));
    Fresh();
    const int i = AddCompetitor(2, 41, "Nieminen & <Liisa>", false);
    Competitor& c = CompetitorAt(i);
    FillField(c.club.data(), 36, "A&B Hiihto");
    FillField(c.licence.data(), 8, "  123456");  // a number, right-aligned as the desks keep it
    FillField(c.nation.data(), 6, "FIN");
    FillField(c.fisCode.data(), 10, "3421007");
    PackTagId(c.tag.data(), "04A1B2", 8);
    c.gender = 'N';
    c.yearOfBirth = 2004;
    c.racePoints = 45.25f;
    c.points = 12.5f;
    c.leg = 2;
    c.rank = 4;
    c.rounds = 3;
    // The word is packed: 9 sits above the low three bits and 1 within them, which makes 73. Both
    // parts have to come back.
    c.teamWord = (9 << 3) | 1;
    // The shift sets bits 16 and 17 besides the two named flags, so the upper part of the word is
    // tested too.
    c.flags = kFlagChecked | kFlagThousandths | (3u << 16);
    c.startTime = 36001234;   // thousandths
    c.finishTime = 37123456;
    // The total is in hundredths although start and finish are in thousandths: 37123456 - 36001234
    // = 1122222 thousandths, or 112222 hundredths.
    c.totalTime = 112222;
    c.penalty = 1050;
    c.firControl = 4;
    c.firEstimate1 = 250;
    c.firEstimate2 = 180;
    c.firShooting = 2;
    c.timePoints = 90;
    // Only the total and the penalty are cut to the written precision. Start and finish stay as
    // they are in the expectation, so they must arrive with all their thousandths even when the
    // record is written in seconds.
    Competitor expected = c;
    expected.totalTime = TruncateTime(c.totalTime, written);
    expected.penalty = TruncateTime(c.penalty, written);

    Clock().defaultPrecision = written;
    std::string xml;
    XmlFieldSet all = AllOfKind(kFieldKindCompetitor);
    BuildCompetitorXml(i, &xml, all);
    Fresh();
    Clock().defaultPrecision = written == kPrecisionSeconds ? kPrecisionHundredths : kPrecisionSeconds;
    ASSERT_EQ(ParseXmlRecord(xml), 1) << xml;
    // Fresh() emptied the table, so the one parsed competitor must be at index 0.
    ASSERT_EQ(Event().CompetitorCount(), 1);
    Competitor got = CompetitorAt(0);
    EXPECT_EQ(Text(got.name), "Nieminen & <Liisa>");
    EXPECT_EQ(Text(got.club), "A&B Hiihto");
    EXPECT_EQ(got.startTime, expected.startTime);
    EXPECT_EQ(got.totalTime, expected.totalTime);
    // Covers the fields not checked by name above, such as the finish time, the tag and the blanks
    // in front of the licence. The checks before it only make a failure easier to read.
    EXPECT_EQ(got, expected) << xml;
  }
}

// The record carries the licence without its blanks: a number comes back right-aligned
// as the registration desks keep it, any other licence from the left.
// A whole record makes the competitor here as the sender holds him: what is blank there
// (sent empty) is blank here too, not left as it was here.
TEST_F(XmlRecordsTest, AFieldBlankAtTheSenderIsBlankHere) {
  const int i = AddCompetitor(2, 41, "Nieminen Liisa", false);
  const Competitor sent = CompetitorAt(i);
  std::string xml;
  // Built while the fields are still blank. The same table then plays the receiver: it is filled
  // with other values, and bib 41 in the record leads the parser back to this competitor.
  BuildCompetitorXml(i, &xml, AllOfKind(kFieldKindCompetitor));
  Competitor& c = CompetitorAt(i);
  FillField(c.club.data(), 36, "Seura");
  FillField(c.licence.data(), 8, "  123456");
  FillField(c.nation.data(), 6, "FIN");
  FillField(c.fisCode.data(), 10, "3421007");
  PackTagId(c.tag.data(), "04A1B2", 8);
  PackTagId(c.tag2.data(), "04A1B3", 8);
  c.gender = 'N';
  ASSERT_EQ(ParseXmlRecord(xml), 1) << xml;
  EXPECT_EQ(CompetitorAt(i), sent) << xml;
  // A record without the field (another selection of fields) leaves it as it is.
  c.gender = 'N';
  // The gender is absent here, whereas the whole record above carried it empty. Absent means keep,
  // empty means clear.
  ASSERT_EQ(ParseXmlRecord("<Competitor><Bib>41</Bib><classID>N&amp;&lt;20</classID><name>Nieminen Liisa</name>"
                           "</Competitor>"),
            1);
  EXPECT_EQ(CompetitorAt(i).gender, 'N');
}

TEST_F(XmlRecordsTest, ALicenceComesBackAsTheDesksKeepIt) {
  // Each stored text must be exactly eight characters, blanks included, since memcpy takes eight
  // bytes and the comparison looks at all eight. The cases follow the rule of FillCodeField:
  // digits with at least one above zero go to the right, anything else to the left.
  struct Case {
    const char* stored;
    const char* received;
  } cases[] = {
      {"     100", "     100"},
      {"12345678", "12345678"},
      {"   00123", "   00123"},  // its digits as given
      {"A-1234  ", "A-1234  "},
      {"12 34   ", "12 34   "},
      {"0       ", "0       "},  // no licence number
      {"        ", "        "},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.stored);
    Fresh();
    const int i = AddCompetitor(2, 41, "Nieminen Liisa", false);
    std::memcpy(CompetitorAt(i).licence.data(), k.stored, 8);
    std::string xml;
    BuildCompetitorXml(i, &xml, AllOfKind(kFieldKindCompetitor));
    Fresh();
    ASSERT_EQ(ParseXmlRecord(xml), 1) << xml;
    // Compares the raw field and not Text(), because the side on which the blanks stand is what is
    // being tested.
    EXPECT_EQ(std::string(CompetitorAt(0).licence.data(), 8), k.received) << xml;
  }
  // As another workstation sends it.
  Fresh();
  ASSERT_EQ(ParseXmlRecord("<Competitor><Bib>7</Bib><classID>H21</classID><lisence>100</lisence></Competitor>"), 1);
  EXPECT_EQ(std::string(CompetitorAt(0).licence.data(), 8), "     100");
}

TEST_F(XmlRecordsTest, ParsedRecordsAddOrUpdateAndKeepNoValuesOfTheRecordBefore) {
  const std::string two =
      "<Competitor><Bib>7</Bib><classID>H21</classID><name>Eka</name><Clubname>Seura</Clubname></Competitor>"
      "<Competitor><Bib>8</Bib><classID>H21</classID><name>Toka</name></Competitor>";
  // The answer is the kind of record, not the number of records: two competitors still give 1.
  ASSERT_EQ(ParseXmlRecord(two), 1);
  ASSERT_EQ(Event().CompetitorCount(), 2);
  EXPECT_EQ(Text(CompetitorAt(1).name), "Toka");
  EXPECT_EQ(Text(CompetitorAt(1).club), "") << "the club of the first record stays with it";
  // An existing bib is updated, not added.
  ASSERT_EQ(ParseXmlRecord("<Competitor><Bib>7</Bib><classID>H21</classID><Clubname>Uusi</Clubname></Competitor>"), 1);
  EXPECT_EQ(Event().CompetitorCount(), 2);
  EXPECT_EQ(Text(CompetitorAt(0).club), "Uusi");
  EXPECT_EQ(Text(CompetitorAt(0).name), "Eka");
}

TEST_F(XmlRecordsTest, AClassSeqOutsideTheTableIsRefusedAndLogged) {
  // A gap is allowed as long as the seq fits the table: 5 is accepted with only two classes
  // present, and the class count rises to 5. Fresh() resets the table with 8, and a seq of 8 is
  // already refused.
  EXPECT_EQ(ParseXmlRecord("<Classinfo><seq>5</seq><class>M35</class></Classinfo>"), 2);
  EXPECT_EQ(Event().ClassCount(), 5) << "N follows the highest seq";
  EXPECT_EQ(Text(ClassAt(5).code), "M35");
  for (const char* seq : {"8", "300", "-1"}) {
    const std::string xml = std::string("<Classinfo><seq>") + seq + "</seq><class>X</class></Classinfo>";
    EXPECT_EQ(ParseXmlRecord(xml), 0) << seq;
  }
  EXPECT_EQ(Event().ClassCount(), 5);
  EXPECT_NE(Log().find("Sarjan numero 300"), std::string::npos) << Log();
}

// A class sent whole arrives with the sender's bytes in its one-letter fields and its
// track: a blank technique or start place is a blank, the track NUL-padded as the class
// sheet writes it, whether the class is new at the receiver or held there with others.
TEST_F(XmlRecordsTest, AClassSentWholeKeepsItsBlanksAndItsTracksPadding) {
  // The track "Rata 12 pitk" is exactly 12 characters, so it fills its field and leaves no room
  // for padding; the shorter ones test the padding.
  const struct {
    char technique, startPlace;
    const char* track;
  } cases[] = {{' ', ' ', ""}, {' ', ' ', "A-rata"}, {'V', 'B', "Rata 12 pitk"}, {'P', ' ', ""}};
  for (const auto& c : cases) {
    for (const bool known : {false, true}) {
      SCOPED_TRACE(std::string(c.track) + (known ? ", held at the receiver" : ", new at the receiver"));
      Fresh();
      ClassRecord& k = ClassAt(2);
      k.technique = c.technique;
      k.startPlace = c.startPlace;
      // The field is zeroed first because memcpy brings only the characters, which leaves the rest
      // NUL and not blank.
      k.track.fill(0);
      std::memcpy(k.track.data(), c.track, std::strlen(c.track));
      const ClassRecord sent = k;
      std::string xml;
      BuildClassXml(2, &xml, AllXmlRecordFields(), 4600, kPrecisionHundredths);
      Event().Reset(30, 8);
      Event().Header().seq = 1;
      FillField(ClassAt(1).code.data(), 6, "H21");
      if (known) {
        Event().Header().seq = 2;
        FillField(ClassAt(2).code.data(), 6, "N&<20");
        // Values unlike any sent ones, with a blank-padded track, so that anything left over from
        // the old class shows in the comparison.
        ClassAt(2).technique = 'X';
        ClassAt(2).startPlace = 'Y';
        FillField(ClassAt(2).track.data(), 12, "Vanha");
      }
      ASSERT_EQ(ParseXmlRecord(xml), 2) << xml;
      const ClassRecord& got = ClassAt(2);
      EXPECT_EQ(got.technique, sent.technique);
      EXPECT_EQ(got.startPlace, sent.startPlace);
      // Compares every byte, so a track padded with blanks instead of NULs fails even though the
      // visible text is the same.
      EXPECT_EQ(got.track, sent.track);
    }
  }
}

// A class record names its place and its code. The class of that code goes to that
// place with its competitors; a code not here at a place another class holds is a new
// class put in before it; places up to one past the last are made, one that no record
// filled keeping a code of its own. No competitor ever changes class on the way.
TEST_F(XmlRecordsTest, AClassRecordTakesItsPlaceAndNoCompetitorChangesClass) {
  FillField(ClassAt(2).code.data(), 6, "N20");
  const int h21 = AddCompetitor(1, 1, "Hiihtaja", false), n20 = AddCompetitor(2, 2, "Niemi", false);
  // Looks the class up through the competitor's index. When classes change places, the index must
  // be rewritten for the code to stay the same.
  const auto classOf = [](int i) { return Text(ClassAt(CompetitorAt(i).classIndex).code); };
  const auto order = [] {
    std::string out;
    for (int k = 1; k <= Event().ClassCount(); ++k) out += Text(ClassAt(k).code) + ",";
    return out;
  };
  // The steps build on each other, so their order matters. The third puts D40 at 6 when only three
  // classes exist, which makes ?4 and ?5; the fourth then fills ?4 where it stands and pushes
  // nothing onward.
  const struct {
    const char* record;
    const char* order;
  } steps[] = {
      {"<Classinfo><seq>1</seq><class>N20</class></Classinfo>", "N20,H21,"},           // moved
      {"<Classinfo><seq>2</seq><class>H35</class></Classinfo>", "N20,H35,H21,"},       // new, put in
      {"<Classinfo><seq>6</seq><class>D40</class></Classinfo>", "N20,H35,H21,?4,?5,D40,"},  // past the end
      {"<Classinfo><seq>4</seq><class>D50</class></Classinfo>", "N20,H35,H21,D50,?5,D40,"},  // a kept place filled
  };
  for (const auto& step : steps) {
    EXPECT_EQ(ParseXmlRecord(step.record), 2) << step.record;
    EXPECT_EQ(order(), step.order) << step.record;
    EXPECT_EQ(classOf(h21), "H21") << step.record;
    EXPECT_EQ(classOf(n20), "N20") << step.record;
    // Each class must also know its own place after every move, so seq and index may not drift
    // apart.
    for (int k = 1; k <= Event().ClassCount(); ++k) EXPECT_EQ(ClassAt(k).seq, k) << step.record;
  }
  EXPECT_NE(Log().find("Sarjan 4 tiedot puuttuvat"), std::string::npos) << Log();
}

// Class 0 is the competition itself: its code and name arrive, the class count and the
// header's other fields stay.
TEST_F(XmlRecordsTest, TheHeaderRecordCarriesTheCompetitionsCodeAndName) {
  const int classes = Event().ClassCount();
  const uint8_t flags = Event().Header().flags[0];
  // The record carries a distance and a status as well, so the checks below show that these two
  // are ignored for class 0 and not merely missing.
  EXPECT_EQ(ParseXmlRecord("<Classinfo><seq>0</seq><class>PM26</class><classname>Piirinmestaruus</classname>"
                           "<distance>10</distance><status>H</status></Classinfo>"),
            2);
  EXPECT_EQ(Text(Event().Header().code), "PM26");
  EXPECT_EQ(Text(Event().Header().name), "Piirinmestaruus");
  EXPECT_EQ(Event().ClassCount(), classes);
  EXPECT_EQ(Event().Header().flags[0], flags);
  EXPECT_EQ(Event().Header().distance, 0.0f);
}

TEST_F(XmlRecordsTest, CompetitorRecordsWithoutABibOrWithAnUnknownClassAreSkipped) {
  // These records are well formed, so the answer is 0 and not a negative format code. An unknown
  // class is not created here, unlike in the field setter, where an agreed prompt creates it.
  EXPECT_EQ(ParseXmlRecord("<Competitor><name>Ei numeroa</name></Competitor>"), 0);
  EXPECT_EQ(ParseXmlRecord("<Competitor><Bib>3</Bib><classID>ZZZ</classID></Competitor>"), 0);
  EXPECT_EQ(ParseXmlRecord("<Competitor><Bib>3</Bib><classID>Z</classID></Competitor>"), 0);
  EXPECT_EQ(Event().CompetitorCount(), 0);
  EXPECT_NE(Log().find("XML-purku Kilpailijan numero puuttuu"), std::string::npos);
}

TEST_F(XmlRecordsTest, FormatErrorsEndTheParseWithTheirCodes) {
  // The codes follow how far the parse got: -1 in an opening tag, -2 in a value, -3 and -4 at a
  // field's closing tag, -5 where the next tag should start, -6 at the closing tag of the record.
  struct Case {
    const char* text;
    int result;
    const char* logged;
  } cases[] = {
      {"<Competitor><Bib", -1, "Loppukulma > puuttuu"},
      {"<Competitor><Bib>5", -2, "Datavirhe < puuttuu"},
      {"<Competitor><name>a<b</name></Competitor>", -3, "Lopputagin / puuttuu"},
      {"<Competitor><Bib>5</Bob></Competitor>", -4, "Lopputagi erilainen"},
      {"<Competitor><Bib>5</Bib>", -5, "Uuden tagin < puuttuu"},
      {"<Competitor><Bib>5</Bib></Competitor", -6, "Loppu > puuttuu"},
      {"<Competitor><Bib>5</Bib></Classinfo>", -6, "Eroaa   Classinfo"},
      {"", 0, ""},
      {"<Competitor><Foo>1</Foo><Bib>6</Bib><Bar>2</Bar></Competitor>", 1, "Tiedon arvona 2"},
  };
  for (const Case& t : cases) {
    // Clears the tables but not the log, which goes on growing through the cases. A new case needs
    // a message that no earlier one writes, or its log check proves nothing.
    Fresh();
    EXPECT_EQ(ParseXmlRecord(t.text), t.result) << t.text;
    EXPECT_NE(Log().find(t.logged), std::string::npos) << t.text;
  }
  EXPECT_EQ(Event().CompetitorCount(), 1) << "an unknown field only skips itself";
}

TEST_F(XmlRecordsTest, ATagTooLongForTheRecordKeepsTheTagAndIsLogged) {
  const int i = AddCompetitor(1, 1, "A", false);
  Competitor& c = CompetitorAt(i);
  PackTagId(c.tag.data(), "1A2B", 8);
  PackTagId(c.tag2.data(), "FF", 8);
  // The cases run in order on one competitor, so the expected tags carry over: the second tag set
  // by the third case is still there in the fourth. Fourteen characters are accepted, fifteen are
  // refused.
  const struct {
    int code;
    const char* text;
    const char* tags;
  } cases[] = {
      {113, "123456789012345", "1A2B,FF"},
      {16, "ABCDEF0123456789", "1A2B,FF"},
      {16, "12345678901234", "1A2B,12345678901234"},
      {113, "7", "1A2B,12345678901234"},  // one character leaves the tag as it is
  };
  for (const auto& k : cases) {
    // The answer is 0 even for a refused tag; only the unchanged tag and the log tell of the
    // refusal.
    EXPECT_EQ(SetFieldFromText(i, k.code, k.text, kPrecisionHundredths, false), 0);
    EXPECT_EQ(FormatTags(c), k.tags) << k.text;
  }
  // The log holds the letter as the single code page 1252 byte E4, not as UTF-8. A hex escape
  // takes in every hex digit after it, so the blank that follows is needed to end it.
  EXPECT_NE(Log().find("Liian pitk\xe4 tunniste: 123456789012345"), std::string::npos) << Log();
  EXPECT_NE(Log().find("Liian pitk\xe4 tunniste: ABCDEF0123456789"), std::string::npos) << Log();
  // The newline is needed: the refused tag 123456789012345 was logged and starts with the same
  // fourteen digits, so without it the search would find that line.
  EXPECT_EQ(Log().find("tunniste: 12345678901234\n"), std::string::npos) << "a tag that fits is not logged";
}

TEST_F(XmlRecordsTest, TheSetterAddsWrapsAndAsks) {
  const int i = AddCompetitor(1, 1, "A", false);
  Competitor& c = CompetitorAt(i);
  c.teamWord = 3;  // shown as 4
  EXPECT_EQ(SetFieldFromText(i, 108, "1", kPrecisionHundredths, true), 0);
  EXPECT_EQ(DrawGroup(c), 0) << "1 added to 4 gives 1";
  SetFieldFromText(i, 108, "5", kPrecisionHundredths, false);
  EXPECT_EQ(DrawGroup(c), 0);
  // The group was already 0 at the check before, so it is set to 2 to give the clearing something
  // to change.
  c.teamWord = 2;
  SetFieldFromText(i, 108, "5", kPrecisionHundredths, false);
  EXPECT_EQ(DrawGroup(c), 0) << "5 clears the group";
  // Tracks are stored one below the number shown, so 16 is kept as 15. Adding 2 then wraps past
  // 16: shown 18 becomes 2, stored as 1.
  SetFieldFromText(i, 117, "16", kPrecisionHundredths, false);
  EXPECT_EQ(StartTrack(c), 15);
  SetFieldFromText(i, 117, "2", kPrecisionHundredths, true);
  EXPECT_EQ(StartTrack(c), 1);
  SetFieldFromText(i, 107, "9000", kPrecisionHundredths, false);
  // The team number keeps 13 bits, so 9000 comes back as 9000 - 8192 = 808.
  EXPECT_EQ(TeamNumber(c), 9000 & 0x1FFF);

  c.startTime = 3600000;
  // One minute is added to the ten o'clock start, 6000 in hundredths. With a single decimal, as in
  // 1.02,5 below, the digit counts as tenths: 62,5 seconds are 6250.
  SetFieldFromText(i, 103, "1.00,00", kPrecisionHundredths, true);
  EXPECT_EQ(c.startTime, 3606000);
  SetFieldFromText(i, 105, "1.02,5", kPrecisionHundredths, false);
  EXPECT_EQ(c.totalTime, 6250);

  std::vector<std::string> asked;
  XmlPrompts prompts;
  // Agrees to every question and keeps the captions, so the test can tell whether the operator was
  // asked.
  prompts.ask = [&](const OperatorMessage& m) {
    asked.push_back(m.caption);
    return true;
  };
  // A single unknown letter stops the setter after one question, and the class stays 1 even though
  // the answer was yes. The longer code M40 creates a class instead.
  EXPECT_EQ(SetFieldFromText(i, 98, "Q", kPrecisionHundredths, false, prompts), kFieldSetStop);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(c.classIndex, 1);
  EXPECT_EQ(SetFieldFromText(i, 98, "M40", kPrecisionHundredths, false, prompts), 0);
  EXPECT_EQ(Event().ClassCount(), 3) << "an unknown code creates the class";
  EXPECT_EQ(c.classIndex, 3);
}

}  // namespace
}  // namespace tikora
