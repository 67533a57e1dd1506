#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/point_nodes.h"
#include "core/relay_teams.h"
#include "core/result_computation.h"
#include "core/service_hooks.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "core/work_folder.h"
#include "core/xml_records.h"
#include "core/tag_id.h"
#include "results/moose_scoring.h"
#include "network/event_apply.h"
#include "network/event_output.h"
#include "network/output_ports.h"
#include "network/peer_tables.h"
#include "network/xml_transfer.h"
#include "platform/files.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/headless.h"
#include "platform/window/message_box.h"
#include "core/tests/change_marks_for_tests.h"

namespace tikora {
namespace {

struct NodeView {
  uint8_t kind;
  float key;
  uint32_t value;
  bool operator==(const NodeView&) const = default;
};

// What a workstation holds, without the runtime handles.
struct Snapshot {
  std::vector<Competitor> competitors;
  std::vector<ClassRecord> classes;
  std::vector<std::vector<NodeView>> nodes;  // competitors, then classes
  bool operator==(const Snapshot&) const = default;
};

std::vector<NodeView> Nodes(NodeHandle h) {
  std::vector<NodeView> out;
  for (; h != kNoNode; h = Event().pointNodes[h].next) {
    const PointNode& n = Event().pointNodes[h];
    out.push_back({n.kind, n.key, n.value});
  }
  return out;
}

Snapshot Take() {
  Snapshot s;
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    Competitor c = CompetitorAt(i);
    s.nodes.push_back(Nodes(c.pointList));
    c.pointList = kNoNode;
    s.competitors.push_back(c);
  }
  for (int k = 0; k <= Event().ClassCount(); ++k) {
    ClassRecord c = ClassAt(k);
    s.nodes.push_back(Nodes(c.pointList));
    c.pointList = kNoNode;
    s.classes.push_back(c);
  }
  return s;
}

template <size_t N>
std::string Text(const std::array<char, N>& field) {
  return std::string(field.data(), static_cast<size_t>(TrimmedLength(field.data(), static_cast<int>(N))));
}

class EventRecordsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetWorkFolder(temp_.path().string());
    Clock().Reset();
    Services().Reset();
    EventOutput().Reset();
    EventApply().Reset();
    OutputPorts().Reset();
    Network().settings = NetworkSettings{};
    CorrectEstimates().Reset();
    Fresh();
  }
  void TearDown() override {
    EventOutput().Reset();
    OutputPorts().Reset();
    SetWorkFolder("");
  }

  // The same competition on every workstation.
  static void Fresh() {
    Event().Reset(30, 8);
    Event().Header().seq = 3;
    FillField(ClassAt(1).code.data(), 6, "H21");
    FillField(ClassAt(2).code.data(), 6, "N20");
    FillField(ClassAt(3).code.data(), 6, "M40");
    AddCompetitor(1, 12, "Virtanen Matti", false);
    AddCompetitor(2, 1234, "Nieminen Liisa", false);
    AddCompetitor(1, 5, "Korhonen Pekka", false);
    for (int k = 1; k <= 3; ++k) RecountClass(k);
    TakeAllAsKnown();  // every workstation starts from this competition
    Event().changeCounter.Reset();
  }

  std::string Log() {
    std::string data;
    platform::ReadWholeFile(WorkFilePath("Tikora.log"), &data);
    return data;
  }

  testing::TempDir temp_;
};

Competitor& First() { return CompetitorAt(0); }

TEST_F(EventRecordsTest, EveryKindBuiltOnOneWorkstationMakesTheOtherEqual) {
  struct Case {
    const char* name;
    char kind;
    int index;
    std::function<int32_t()> change;  // changes the sending side, returns the value
    float x;
    int code;
  } cases[] = {
      {"finish", 'L', 0, [] { SetFinishTime(0, 3712345, false); RecomputeCompetitor(0); return First().finishTime; }, 0, kChangeFinish},
      {"finish in thousandths", 'L', 0,
       [] { SetFinishTime(0, 37123456, true); RecomputeCompetitor(0); return First().finishTime; }, 0, kChangeFinish},
      {"start", 'S', 0, [] { SetStartTime(0, 3600000, false, false); First().flags |= kFlagOwnStartTime; return First().startTime; }, 0, 0},
      {"penalty", 'H', 0, [] { First().penalty = 1500; RecomputeCompetitor(0); return First().penalty; }, 0, kChangePenalty},
      {"shooting", 'B', 0, [] { SetPointNode(true, 0, 7.5f, 3, 'B'); RecomputeCompetitor(0); return 300; }, 7.5f, 0},
      {"lap", 'C', 0, [] { SetPointNode(true, 0, -3.0f, 3800000, 'C'); return 3800000; }, 3.0f, 0},
      {"punch", 'R', 0, [] { SetPointNode(true, 0, 31.0f, 3650000, 'R'); return 3650000; }, 31.0f, 0},
      {"split at 12.25 km", 'V', 0, [] { SetPointNode(true, 0, 12.25f, 3723456, 'V'); return 3723456; }, 12.25f, 0},
      {"status", 'P', 0, [] { First().flags = kFlagDidNotFinish | kFlagOutOfResults | (2u << 16); return 0; }, 0, kChangeStatus},
      {"moose, both", 'J', 0,
       [] {
         Competitor& c = First();
         c.firControl = 4, c.firEstimate1 = 250, c.firEstimate2 = 180, c.firShooting = 2;
         c.firEstPoints = static_cast<int16_t>(MooseEstimatePoints(0, 0));
         return 0;
       },
       3.0f, kChangeMoose},
      {"moose, second estimates", 'J', 0,
       [] {
         Competitor& c = First();
         c.secControl = 7, c.secEstimate1 = 300, c.secEstimate2 = 1200;
         c.secEstPoints = static_cast<int16_t>(MooseEstimatePoints(0, 1));
         return 1;
       },
       1.0f, kChangeMoose},
      {"name", 'U', 0, [] { FillField(First().name.data(), 32, "Virtanen & Matti"); return 0; }, 0, kChangeName},
      {"club", 'U', 0, [] { FillField(First().club.data(), 36, "Kuopion Hiihtoseura"); return 1; }, 0, kChangeClub},
      {"licence and tags", 'U', 0,
       [] {
         Competitor& c = First();
         FillField(c.licence.data(), 8, "  123456");
         PackTagId(c.tag.data(), "04A1B2C3", 8);
         PackTagId(c.tag2.data(), "77", 8);
         FillField(c.nation.data(), 6, "FIN");
         FillField(c.fisCode.data(), 10, "3421007");
         return 2;
       },
       0, kChangeLicence},
      {"points", 'U', 0, [] { First().points = 12.5f; First().racePoints = 45.25f; return 3; }, 0, kChangePoints},
      // Ranking points worked out to more decimals than the points are shown with.
      {"points in full", 'U', 0, [] { First().points = 123.456789f; First().racePoints = 0.0001234f; return 3; }, 0,
       kChangePoints},
      {"birth", 'U', 0, [] { First().yearOfBirth = 1990; First().gender = 'N'; return 4; }, 0, kChangeBirth},
      {"move", 'X', 2,
       [] {
         CompetitorAt(2).classIndex = 3;
         CompetitorAt(2).bib = 77;
         --ClassAt(1).athletes;  // as a move at the sheet counts it
         ++ClassAt(3).athletes;
         ChangeMarksForTests::Competitor(2);
         return 5;
       },
       1.0f, kChangeMoved},
      {"delete", 'D', 1, [] { DeleteCompetitor(2, true); return 5; }, 0, kChangeDeleted},
      {"class split", 'v', 1, [] { SetPointNode(false, 1, 5.0f, 123400, 'V'); return 123400; }, 5.0f, kChangeClassPoint},
      {"class fast split", 'a', 1, [] { SetPointNode(false, 1, 5.0f, 120000, 'A'); return 120000; }, 5.0f, kChangeClassPoint},
      {"class shooting", 'b', 2, [] { SetPointNode(false, 2, 2.5f, 6000, 'B'); return 6000; }, 2.5f, kChangeClassShooting},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    Fresh();
    const int32_t value = t.change();
    const std::string record = BuildEventRecord(t.kind, t.index, value, t.x);
    ASSERT_FALSE(record.empty());
    EXPECT_LE(record.size(), static_cast<size_t>(kMaxEventRecord));
    Snapshot sent = Take();

    Fresh();
    const int32_t result = ApplyEventRecord(record);
    EXPECT_EQ(EventResultCode(result), t.code) << record;
    // The change bits and the counter are each workstation's own.
    Event().changedBitmap.ClearAll();
    Snapshot got = Take();
    EXPECT_TRUE(got == sent) << record;
    if (!(got == sent)) {
      for (size_t i = 0; i < got.competitors.size() && i < sent.competitors.size(); ++i)
        EXPECT_TRUE(got.competitors[i] == sent.competitors[i]) << "competitor " << i;
    }
  }
}

// A change that came from a peer is that peer's: "send changed records" (the changed
// marks) never sends it on or back, whatever record brought it.
TEST_F(EventRecordsTest, AReceivedChangeIsNotMarkedToBeSentAgain) {
  struct Case {
    const char* name;
    char kind;
    int index;
    std::function<int32_t()> change;
    float x;
  } cases[] = {
      {"penalty", 'H', 0, [] { First().penalty = 1500; RecomputeCompetitor(0); return First().penalty; }, 0},
      {"moose", 'J', 0,
       [] {
         Competitor& c = First();
         c.firControl = 4, c.firEstimate1 = 250, c.firEstimate2 = 180, c.firShooting = 2;
         return 0;
       },
       3.0f},
      {"move", 'X', 2,
       [] {
         CompetitorAt(2).classIndex = 3;
         CompetitorAt(2).bib = 77;
         return 5;
       },
       1.0f},
      {"name", 'U', 0, [] { FillField(First().name.data(), 32, "Virtanen & Matti"); return 0; }, 0},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    Fresh();
    const std::string record = BuildEventRecord(t.kind, t.index, t.change(), t.x);
    ASSERT_FALSE(record.empty());
    Fresh();
    Event().changedBitmap.ClearAll();
    const int32_t result = ApplyEventRecord(record);
    ASSERT_GT(EventResultCode(result), 0) << record;
    EXPECT_EQ(CountChangedCompetitors(), 0) << record;
  }
}

// The records that change no competitor: the program clock and a class code. The code
// change is the sender's own announcement, taken as the other workstation receives it.
TEST_F(EventRecordsTest, ClockAndClassCodeRecordsReachTheOtherWorkstation) {
  std::vector<std::string> sent;
  EventOutput().observer = [&](const AnnouncedEvent& e) { sent.push_back(e.record); };

  platform::SetTestClock({2024, 3, 2, 6, 10, 0, 0, 0});
  const std::string clock = BuildEventRecord('@', 0, 3723450, 0);  // 1.02.03,45
  ASSERT_EQ(clock.substr(0, 7), "@ika===");
  struct ClockCase {
    int aika;
    int32_t offset;  // the receiver's clock offset afterwards
  } clockCases[] = {{1, 0}, {0, 3723450 - 10 * 360000}};
  for (const ClockCase& t : clockCases) {
    SCOPED_TRACE(t.aika);
    Clock().Reset();
    Network().settings.clock = t.aika;
    const int32_t result = ApplyEventRecord(clock);
    EXPECT_EQ(result, MakeEventResult(-1, -11));
    EXPECT_EQ(Clock().clockOffset, t.offset);
  }
  Clock().Reset();
  platform::UseSystemClock();

  ASSERT_EQ(AnnounceClassRename("H21", "H22"), 0);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], "=H21   /H22   ");
  Fresh();
  EXPECT_EQ(ApplyEventRecord(sent[0]), MakeEventResult(-3, -21));
  EXPECT_EQ(Text(ClassAt(1).code), "H22");
  EXPECT_EQ(FindClassByCode("H21"), -1);
  // A code another class holds is refused: nothing changes.
  EXPECT_EQ(ApplyEventRecord("=H22   /N20   "), MakeEventResult(-3, -21));
  EXPECT_EQ(Text(ClassAt(1).code), "H22");
  EXPECT_EQ(Text(ClassAt(2).code), "N20");
}

TEST_F(EventRecordsTest, ShortAndMalformedRecordsChangeNothing) {
  SetPointNode(true, 0, 7.5f, 2, 'B');
  TakeAllAsKnown();
  const Snapshot before = Take();
  const char* records[] = {
      "",
      "L",
      "LH21",
      "LH21   0012",
      "VH21   0012 10.00.00,00",
      "JH21   0012 0M,  4,  250",
      "PH21   0012 0000",
      "XH21   0012 N20",
      "UH21   001",
      "BH21   0012    -1,00",
      "aH21   0001    1.00,00",
      "DH2",
      "=H21",
      "@ika===",
      "LZZZ   0012 10.00.00,00",
      "VZZZ   0099 10.00.00,00   5.0 km",
  };
  for (const char* r : records) {
    EXPECT_EQ(ApplyEventRecord(r), MakeEventResult(-2, -11)) << r;
    EXPECT_TRUE(Take() == before) << r;
  }
  EXPECT_EQ(Event().changeCounter.Value(), 0);
  EXPECT_NE(Log().find("Lyhyt tapahtumatietue: VH21   0012 10.00.00,00"), std::string::npos);
}

TEST_F(EventRecordsTest, ABibAboveFourDigitsIsRefusedAndLogged) {
  CompetitorAt(1).bib = 12345;
  std::vector<AnnouncedEvent> seen;
  EventOutput().observer = [&](const AnnouncedEvent& e) { seen.push_back(e); };
  EventOutputMask() = kNetworkOutputBit;
  EXPECT_EQ(AnnounceEvent('L', 1, 100, 0), -1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_TRUE(seen[0].record.empty());
  EXPECT_TRUE(BuildEventRecord('D', 2, 10000, 0).empty());
  EXPECT_TRUE(BuildEventRecord('X', 0, 10000, 1).empty());
  EXPECT_EQ(BuildEventRecord('D', 2, 9999, 0), "DN20   9999");
  EXPECT_NE(Log().find("liian suuri numero: L nro 12345"), std::string::npos) << Log();
}

TEST_F(EventRecordsTest, AReceivedPersonalRecordCreatesTheCompetitorWithTheRightName) {
  std::vector<std::string> sent;
  EventOutput().observer = [&](const AnnouncedEvent& e) { sent.push_back(e.record); };
  EventOutputMask() = kNetworkOutputBit;
  const std::string name = std::string("UH21   0099 NM\xE4kinen Anna") + std::string(10, ' ') + "x";
  int32_t r = ApplyEventRecord(name);
  EXPECT_EQ(EventResultCode(r), kChangeName);
  const int created = EventResultIndex(r);
  ASSERT_EQ(created, 3);
  EXPECT_EQ(Text(CompetitorAt(created).name), std::string("M\xE4kinen Anna") + std::string(10, ' ') + "x");
  EXPECT_TRUE(sent.empty()) << "a received change is not sent on by the apply";
  EXPECT_EQ(BuildEventRecord('U', created, 0, 0), name) << "its record has the name, not a glued sub-kind letter";

  r = ApplyEventRecord("UH21   0098 SKuopion Hiihtoseura");
  EXPECT_EQ(EventResultCode(r), kChangeClub);
  EXPECT_EQ(Text(CompetitorAt(EventResultIndex(r)).name), "");
  EXPECT_EQ(Text(CompetitorAt(EventResultIndex(r)).club), "Kuopion Hiihtoseura");

  EXPECT_EQ(ApplyEventRecord("LH21   0097 10.00.00,00"), MakeEventResult(kChangeNotFound, -1));
}

TEST_F(EventRecordsTest, EdgeCasesOfTheKinds) {
  // A competitor under a clash bib goes by that bib, never as "****", which a receiver
  // takes for the whole class; the class's own deletion alone is "****".
  EXPECT_EQ(BuildDeletionRecord("H21", -97), "DH21   -097");
  EXPECT_EQ(BuildDeletionRecord("H21", -1), "DH21   -001");
  EXPECT_EQ(BuildClassDeletionRecord("H21"), "DH21   ****");
  // A whole class goes with "****"; the receiving workstation asks nobody.
  platform::ResetWindowSystem();
  EXPECT_EQ(BuildEventRecord('D', 1, -1, 0), "DH21   ****");
  EXPECT_EQ(ApplyEventRecord("DH21   ****"), MakeEventResult(kChangeDeleted, 1));
  EXPECT_EQ(Event().CompetitorCount(), 1);
  EXPECT_TRUE(platform::UnusedScripts().empty());
  // Deleting what is gone here already is done: nothing is left unapplied to keep and
  // try again, whether the class or only the competitor is missing.
  for (const char* gone : {"DXX9   ****", "DXX9   0005", "DH21   0097"}) {
    const int before = EventApply().unapplied;
    ApplyEventRecord(gone);
    EXPECT_EQ(EventApply().unapplied, before) << gone;
  }

  Fresh();
  // 'J' with x 2 carries 'S' and the receiver takes the shooting only.
  First().firControl = 4, First().firEstimate1 = 250, First().firShooting = 3;
  std::string j = BuildEventRecord('J', 0, 0, 2.0f);
  EXPECT_EQ(j[13], 'S');
  EXPECT_EQ(BuildEventRecord('J', 0, 0, 3.0f)[13], 'M');
  Fresh();
  EXPECT_EQ(EventResultCode(ApplyEventRecord(j)), kChangeMoose);
  EXPECT_EQ(First().firShooting, 3);
  EXPECT_EQ(First().firControl, 0);
  EXPECT_EQ(First().firEstimate1, 0);

  // The estimate points travel with their control: the receiver holds what the sender
  // holds, even where its own working-out would give another figure (estimates never
  // entered here give 0 points, not the full 300 of a zero error); a record without them
  // (an older sender's) has them worked out at the receiver.
  Fresh();
  First().firShooting = 4;
  j = BuildEventRecord('J', 0, 0, 3.0f);
  ASSERT_GE(j.size(), 43u) << j;
  Fresh();
  First().firEstPoints = 111;
  EXPECT_EQ(EventResultCode(ApplyEventRecord(j)), kChangeMoose);
  EXPECT_EQ(First().firShooting, 4);
  EXPECT_EQ(First().firEstPoints, 0) << j;
  Fresh();
  ApplyEventRecord(j.substr(0, 37));
  EXPECT_EQ(First().firEstPoints, MooseEstimatePoints(0, 0));

  // 'B' with -100 removes the node, 300 stores three misses.
  ApplyEventRecord(BuildEventRecord('B', 0, 300, 7.5f));
  int32_t misses = 0;
  EXPECT_EQ(GetPenaltyCountAt(First(), 7.5f, &misses), 0);
  EXPECT_EQ(misses, 3);
  ApplyEventRecord(BuildEventRecord('B', 0, -100, 7.5f));
  EXPECT_EQ(GetPenaltyCountAt(First(), 7.5f, &misses), -1);

  // The clock is taken only when "Aika" is 0.
  const std::string clock = BuildEventRecord('@', 0, 4000000, 0);
  EXPECT_EQ(clock, "@ika===     11.06.40,00");
  EXPECT_EQ(ApplyEventRecord(clock), MakeEventResult(-1, -11));
  EXPECT_EQ(Clock().clockOffset, 0);

  // A move to no bib or to an unknown class changes nothing: half made, the competitor
  // would sit in the new class under its old bib, perhaps another's.
  EXPECT_EQ(ApplyEventRecord("XH21   0012 M40   00000"), MakeEventResult(kChangeMoved, -2));
  EXPECT_EQ(ApplyEventRecord("XH21   0012 ZZZ   00005"), MakeEventResult(kChangeMoved, -1));
  EXPECT_EQ(First().classIndex, 1);
  EXPECT_EQ(First().bib, 12);
  // A move is counted out of its class and into the other.
  ASSERT_EQ(ClassAt(1).athletes, 2);
  EXPECT_EQ(EventResultCode(ApplyEventRecord("XH21   0012 M40   00012")), kChangeMoved);
  EXPECT_EQ(First().classIndex, 3);
  EXPECT_EQ(ClassAt(1).athletes, 1);
  EXPECT_EQ(ClassAt(3).athletes, 1);

  // Year of birth with a sex letter other than M or N.
  First().gender = 'M';
  EXPECT_EQ(EventResultCode(ApplyEventRecord("UM40   0012 B1985; W; ")), kChangeBirth);
  EXPECT_EQ(First().yearOfBirth, 1985);
  EXPECT_EQ(First().gender, 'M');
  // A blank sex takes his away, as the sender holds none (sent as "   0;  ;"), so both end
  // alike whichever of two changes of the sex comes last.
  EXPECT_EQ(EventResultCode(ApplyEventRecord("UM40   0012 B   0;  ; ")), kChangeBirth);
  EXPECT_EQ(First().yearOfBirth, 0);
  EXPECT_EQ(First().gender, 0);
  First().gender = 'N';
  First().yearOfBirth = 0;
  const std::string cleared = [] {
    const char held = First().gender;
    First().gender = 0;
    const std::string r = BuildEventRecord('U', 0, 4, 0);
    First().gender = held;
    return r;
  }();
  EXPECT_EQ(EventResultCode(ApplyEventRecord(cleared)), kChangeBirth) << cleared;
  EXPECT_EQ(First().gender, 0) << cleared;
  // A record that ends before its sex says nothing of it.
  First().gender = 'M';
  EXPECT_EQ(EventResultCode(ApplyEventRecord("UM40   0012 B1984")), kChangeBirth);
  EXPECT_EQ(First().yearOfBirth, 1984);
  EXPECT_EQ(First().gender, 'M');

  // Points from an older sender: as the fixed fields show them, a decimal comma too; full
  // values that do not read as numbers leave the fixed fields to hold.
  for (const char* points : {"UM40   0012 P  12.346;   45,250; ", "UM40   0012 P  12.346;   45.250; x; 7; "}) {
    EXPECT_EQ(EventResultCode(ApplyEventRecord(points)), kChangePoints) << points;
    EXPECT_EQ(First().points, 12.346f) << points;
    EXPECT_EQ(First().racePoints, 45.25f) << points;
  }

  // Three decimals: the finish is kept in thousandths.
  ApplyEventRecord("LM40   0012 10.18.43,456");
  EXPECT_TRUE(First().flags & kFlagThousandths);
  EXPECT_EQ(First().finishTime, 37123456);
}

TEST_F(EventRecordsTest, RecordsGoFramedToTheOutputSlotsAndWithAGraphicsPortOnlyTheGraphicsRecord) {
  std::vector<std::pair<int, std::string>> written;
  OutputPorts().write = [&](int slot, std::string_view bytes, int*) {
    written.emplace_back(slot, std::string(bytes));
    return static_cast<int>(bytes.size());
  };
  EventOutputMask() = OutputSlotBit(0) | OutputSlotBit(1);
  EventOutput().graphicsPortSlot = 11;
  AnnounceComment("H21", nullptr, "Hyv\xE4 veto");
  ASSERT_EQ(written.size(), 1u) << "the graphics slot takes no text";
  EXPECT_EQ(written[0], std::make_pair(0, std::string("\x02WH21\\;\\;Hyv\xE4 veto\x03")));

  written.clear();
  std::vector<AnnouncedEvent> seen;
  EventOutput().observer = [&](const AnnouncedEvent& e) { seen.push_back(e); };
  EventOutputMask() |= kNetworkOutputBit;
  SetStartTime(0, 3600000, false, false);
  SetFinishTime(0, 3712345, false);
  RecomputeCompetitor(0);
  AnnounceEvent('L', 0, First().finishTime, 0);
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0], std::make_pair(1, std::string("#099012001843\x34\r\n", 16)));
  EXPECT_TRUE(seen.empty()) << "no text record is built";
  AnnounceEvent('L', 1, 0, 0);
  EXPECT_EQ(written.size(), 1u) << "a finish without a result writes nothing";
  AnnounceEvent('@', 0, 3630347, 0);
  EXPECT_EQ(written.back().second, std::string("#R000001005034\r\n"));
}

// A relay team of class M40 (3 legs) whose legs share the team's class and bib.
int AddSameBibTeam(int bib, const char* team) {
  ClassAt(3).legs = 3;
  const int number = bib;  // team numbers of the fixture
  int first = -1;
  for (int leg = 0; leg <= 3; ++leg) {
    const std::string name = leg == 0 ? std::string(team) : std::string(team) + " osuus " + std::to_string(leg);
    const int i = AddCompetitor(3, bib, name, false);
    if (first < 0) first = i;
    CompetitorAt(i).leg = static_cast<uint8_t>(leg);
    CompetitorAt(i).teamWord = static_cast<uint16_t>(number << 3);
  }
  return first;
}

TEST_F(EventRecordsTest, RelayLegsAreFoundByTheirLegNeverByTheTeamsBibAlone) {
  struct Case {
    const char* name;
    int leg;  // of the team's records, 0 the team record
    char kind;
    std::function<int32_t(int index)> change;
  } cases[] = {
      {"finish of leg 2", 2, 'L', [](int i) { SetFinishTime(i, 3912345, false); RecomputeCompetitor(i); return CompetitorAt(i).finishTime; }},
      {"start of leg 1", 1, 'S', [](int i) { SetStartTime(i, 3600000, false, false); CompetitorAt(i).flags |= kFlagOwnStartTime; return CompetitorAt(i).startTime; }},
      {"name of leg 3", 3, 'U', [](int i) { FillField(CompetitorAt(i).name.data(), 32, "Ankkuri Antti"); return 0; }},
      {"status of leg 2", 2, 'P', [](int i) { CompetitorAt(i).flags |= kFlagDidNotFinish; return 0; }},
      {"name of the team", 0, 'U', [](int i) { FillField(CompetitorAt(i).name.data(), 32, "Kuopio I"); return 0; }},
      {"split of leg 1", 1, 'V', [](int i) { SetPointNode(true, i, 2.5f, 3650000, 'V'); return 3650000; }},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    auto fixture = [] {
      Fresh();
      AddSameBibTeam(31, "Hiihtoseura I");
      AddSameBibTeam(32, "Hiihtoseura II");
      Event().changedBitmap.ClearAll();
    };
    fixture();
    const int index = FindCompetitorByClassBibLeg(3, 31, t.leg);
    ASSERT_GE(index, 0);
    const std::string record = BuildEventRecord(t.kind, index, t.change(index), t.kind == 'V' ? 2.5f : 0);
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(LegOfMark(record), t.leg == 0 ? -1 : t.leg) << record;
    EXPECT_EQ(atoi(record.substr(7, 5).c_str()), 31) << "a peer that reads the bib as a number reads the bib";
    Snapshot sent = Take();
    fixture();
    ApplyEventRecord(record);
    Event().changedBitmap.ClearAll();
    EXPECT_TRUE(Take() == sent) << record;
  }
}

// A moose class's best falls only with a result the sender had: the records of a start
// drawn anew and a finish taken away pass, at the receiver, through the new start with
// the old finish, a result far better than any, which must not lower the best (it never
// rises again) nor rescore the class.
TEST_F(EventRecordsTest, ARecordBeforeTheFinishRecordLowersNoMooseBest) {
  Services().mooseTotalPoints = MooseTotalPoints;  // as the results room installs it
  auto fixture = [] {
    Fresh();
    ClassAt(1).flags[0] |= kClassByPoints;
    ClassAt(1).flags[2] = static_cast<uint8_t>((ClassAt(1).flags[2] & ~kClassPointsMethodMask) | (kMooseNormal << 5));
    ClassAt(1).basePoints = 200;
    ClassAt(1).orderValue = 15;
    for (int i : {0, 2}) {
      CompetitorAt(i).startTime = 3500000;
      CompetitorAt(i).finishTime = 3720988 + i * 1000;  // 220 units: the best stays 15
      RecomputeCompetitor(i);
    }
    Event().changedBitmap.ClearAll();
  };
  fixture();
  const Snapshot before = Take();
  ASSERT_EQ(ClassAt(1).orderValue, 15);
  // The sender draws a new start and takes the finish away: no result, the same best.
  SetStartTime(0, 3707000, false, false);
  CompetitorAt(0).flags |= kFlagOwnStartTime;
  SetFinishTime(0, 0, false);
  RecomputeCompetitor(0);
  ASSERT_EQ(ClassAt(1).orderValue, 15);
  const std::vector<std::string> records = {BuildEventRecord('S', 0, CompetitorAt(0).startTime, 0),
                                            BuildEventRecord('H', 0, CompetitorAt(0).penalty, 0),
                                            BuildEventRecord('L', 0, 0, 0)};
  fixture();
  for (const std::string& r : records) ApplyEventRecord(r);
  EXPECT_EQ(ClassAt(1).orderValue, 15) << "lowered by the new start with the old finish";
  EXPECT_EQ(CompetitorAt(2).points, before.competitors[2].points) << "the class rescored against that best";
  EXPECT_EQ(CompetitorAt(0).totalTime, 0);

  // A finish record with a better result lowers it, as at the sender.
  fixture();
  SetFinishTime(0, 3500000 + 9000, false);  // 90 seconds: 9 units
  const std::string r = BuildEventRecord('L', 0, CompetitorAt(0).finishTime, 0);
  ApplyEventRecord(r);
  EXPECT_EQ(ClassAt(1).orderValue, 9) << r;
}

// A start of a relay team's record works the team out as at the sender: a team whose
// last record to come is its start ends as the sender's, whatever came before it.
TEST_F(EventRecordsTest, AReceivedStartOfARelayTeamWorksOutTheTeam) {
  auto fixture = [] {
    Fresh();
    const int team = AddSameBibTeam(31, "Hiihtoseura I");
    for (int k = 0; k <= 3; ++k) CompetitorAt(team + k).startTime = 3600000;
    for (int k = 1; k <= 3; ++k) CompetitorAt(team + k).finishTime = 3600000 + k * 100000;
    RecomputeCompetitor(team + 1);
    Event().changedBitmap.ClearAll();
    return team;
  };
  const int team = fixture();
  auto results = [team] {
    std::string s;
    for (int k = 0; k <= 3; ++k) s += std::to_string(CompetitorAt(team + k).totalTime) + " ";
    return s;
  };
  const std::string before = results();
  // The team's start moved at the sender, its first leg running from it.
  SetStartTime(team, 3590000, false, false);
  CompetitorAt(team).flags |= kFlagOwnStartTime;
  RecomputeCompetitor(team);
  const Snapshot sent = Take();
  ASSERT_NE(results(), before) << "the start changes the team";
  // The first leg's finish came first; the team's start is the last record.
  const std::vector<std::string> records = {BuildEventRecord('L', team + 1, CompetitorAt(team + 1).finishTime, 0),
                                            BuildEventRecord('S', team, CompetitorAt(team).startTime, 0)};
  fixture();
  for (const std::string& r : records) ApplyEventRecord(r);
  Event().changedBitmap.ClearAll();
  EXPECT_TRUE(Take() == sent) << results();
}

TEST_F(EventRecordsTest, ReceivedLegsOfANewTeamAreCreatedAsLegsOfOneTeam) {
  AddSameBibTeam(31, "Hiihtoseura I");
  std::vector<std::string> records;
  for (int leg = 0; leg <= 3; ++leg) records.push_back(BuildEventRecord('U', FindCompetitorByClassBibLeg(3, 31, leg), 0, 0));
  Fresh();
  ClassAt(3).legs = 3;
  for (const std::string& r : records) ApplyEventRecord(r);
  ASSERT_EQ(Event().CompetitorCount(), 3 + 4);
  const int team = FindCompetitorByClassBibLeg(3, 31, 0);
  ASSERT_GE(team, 0);
  EXPECT_EQ(Text(CompetitorAt(team).name), "Hiihtoseura I");
  EXPECT_GT(TeamNumber(CompetitorAt(team)), 0);
  for (int leg = 1; leg <= 3; ++leg) {
    const int i = FindCompetitorByClassBibLeg(3, 31, leg);
    ASSERT_GE(i, 0) << leg;
    EXPECT_EQ(Text(CompetitorAt(i).name), "Hiihtoseura I osuus " + std::to_string(leg));
    EXPECT_EQ(TeamNumber(CompetitorAt(i)), TeamNumber(CompetitorAt(team)));
  }
}

TEST_F(EventRecordsTest, TimesBeyondADayAreRefusedAndLoggedWithTheirSender) {
  struct Case {
    const char* record;
    bool stored;
  } cases[] = {
      {"LH21   0012 99.99.99,99", false},
      {"LH21   0012 24.00.00,01", false},
      {"LH21   0012 23.59.59,99", true},
      {"LH21   0012 23.59.59,999", true},
      {"SH21   0012 25.00.00,00", false},
      {"VH21   0012 30.00.00,00   5.0 km", false},
      {"HH21   0012 25.00.00,00", false},
      {"HH21   0012  0.02.00,00", true},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.record);
    Fresh();
    const Snapshot before = Take();
    EventApply().source = "127.0.0.9";
    ApplyEventRecord(t.record);
    EventApply().source.clear();
    Event().changedBitmap.ClearAll();
    EXPECT_EQ(Take() == before, !t.stored);
    const bool logged = Log().find(std::string(t.record) + " <- 127.0.0.9") != std::string::npos;
    EXPECT_EQ(logged, !t.stored);
  }
}

TEST_F(EventRecordsTest, RecordsForWhatThisWorkstationLacksAreAppliedWhenTheyCanBeAndOtherwiseTold) {
  std::vector<std::string> told;
  EventApply().tellUnapplied = [&](const OperatorMessage& m) { told.push_back(m.text); };
  // A competitor of a class made at the other workstation (a file imported there).
  ApplyEventRecord("UH35   0201 NLaine Olli");
  const int cls = FindClassByCode("H35");
  ASSERT_GT(cls, 0);
  const int index = FindCompetitorByClassBib(cls, 201);
  ASSERT_GE(index, 0);
  EXPECT_EQ(Text(CompetitorAt(index).name), "Laine Olli");
  EXPECT_TRUE(told.empty());

  // A finish for nobody here and a split of an unknown class: logged and told.
  EventApply().source = "127.0.0.9";
  ApplyEventRecord("LH21   0999  1.02.03,45");
  ApplyEventRecord("VX99   0001  1.02.03,45   5.0 km");
  // Moves to a class or bib that cannot be.
  ApplyEventRecord("XH21   0012 X99   00012");
  ApplyEventRecord("XH21   0012 N20   00000");
  EventApply().source.clear();
  ASSERT_EQ(told.size(), 4u);
  EXPECT_NE(told[3].find("4 tapahtumaa"), std::string::npos) << told[3];
  EXPECT_NE(Log().find("XH21   0012 X99   00012 <- 127.0.0.9"), std::string::npos);
  EXPECT_NE(Log().find("XH21   0012 N20   00000 <- 127.0.0.9"), std::string::npos);
  EXPECT_NE(Log().find("LH21   0999  1.02.03,45 <- 127.0.0.9"), std::string::npos);
  EXPECT_NE(Log().find("VX99   0001  1.02.03,45   5.0 km <- 127.0.0.9"), std::string::npos);
}

}  // namespace
}  // namespace tikora
