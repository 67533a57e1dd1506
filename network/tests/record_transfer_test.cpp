// Class and competitor records as XML, taken by another workstation: the changed
// records of an XML push (with the fields the operator chose) and the records of the
// whole-competition copy (every field the race needs, whatever was chosen).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/result_computation.h"
#include "core/status_flags.h"
#include "core/text_utils.h"
#include "core/time_value.h"
#include "core/work_folder.h"
#include "core/xml_records.h"
#include "network/xml_transfer.h"
#include "platform/tests/temp_dir.h"

namespace tikora {
namespace {

// Two individual classes and a relay class of three legs whose legs share the team's
// class and bib; a drawn class with a late entry.
void Fixture() {
  Event().Reset(60, 8);
  Event().Header().seq = 3;
  FillField(ClassAt(1).code.data(), 6, "H21");
  FillField(ClassAt(2).code.data(), 6, "N20");
  FillField(ClassAt(3).code.data(), 6, "V3");
  ClassAt(3).legs = 3;
  // Classes are numbered from 1, as in Take(), and seq is set equal to the class number, so a
  // class record stored under the wrong class shows up in the comparison.
  for (int k = 1; k <= 3; ++k) {
    ClassAt(k).seq = static_cast<uint8_t>(k);
    FillField(ClassAt(k).name.data(), 35, "");
    // Blank as the class table holds them: a blank technique and start place, the
    // track NUL-padded.
    ClassAt(k).technique = ' ';
    ClassAt(k).startPlace = ' ';
    ClassAt(k).track.fill(0);
  }
  ClassAt(2).firstStart = 3600000;
  ClassAt(2).interval = 30;
  ClassAt(2).firstNumber = 200;
  ClassAt(2).flags[0] |= kClassDrawn;
  // Times count hundredths of a second from midnight: 3600000 is 10.00.00. Competitor 1 starts at
  // 3603000 (10.00.30) and finishes at 3752011 (10.25.20,11), a total of 149011. The finishes end
  // in uneven hundredths, so a record written to whole seconds would not compare equal.
  for (int i = 0; i < 4; ++i) {
    const int c = AddCompetitor(1, 10 + i, "Hiihtaja " + std::to_string(i), false);
    SetStartTime(c, 3600000 + i * 3000, false, false);
    SetFinishTime(c, 3600000 + 150777 + i * 1234, false);
    RecomputeCompetitor(c);
  }
  // Bib 205 is five past the class's first number 200, and the start is five steps of 30 seconds
  // after its first start: 3615000, or 10.02.30. This competitor has no finish, so the transfer
  // also meets a record without a result.
  const int late = AddCompetitor(2, 205, "Myöhäinen Maija", false);
  CompetitorAt(late).flags |= kFlagLateEntry;
  SetStartTime(late, 3600000 + 5 * 3000, false, false);
  // Each team takes four records under one bib: leg 0 is the team itself, without a finish, and
  // legs 1 to 3 are its runners. Class and bib alone therefore cannot pick out a record; the leg
  // is needed too.
  for (int team = 1; team <= 2; ++team) {
    for (int leg = 0; leg <= 3; ++leg) {
      const std::string name = leg == 0 ? "Seura " + std::to_string(team) : "Osuus" + std::to_string(leg) + " Juoksija" + std::to_string(team);
      const int c = AddCompetitor(3, team, name, false);
      CompetitorAt(c).leg = static_cast<uint8_t>(leg);
      // The team number sits above the three lowest bits, which stay zero here: team 2 gives 16.
      CompetitorAt(c).teamWord = static_cast<uint16_t>(team << 3);
      if (leg > 0) {
        // Every leg of every team gets a finish of its own, so swapped legs cannot compare equal.
        // Leg 3 of team 2 finishes at 3600000 + 540231 + 22 = 4140253, or 11.30.02,53.
        SetFinishTime(c, 3600000 + leg * 180077 + team * 11, false);
        RecomputeCompetitor(c);
      }
    }
  }
  // Adding competitors and setting times is only preparation, so no record is left marked as
  // changed when a test begins.
  Event().changedBitmap.ClearAll();
}

// What a workstation holds of its classes and competitors, runtime handles left out,
// in table order.
struct Records {
  std::vector<ClassRecord> classes;
  std::vector<Competitor> competitors;
  bool operator==(const Records&) const = default;
};

// Returns copies, so a snapshot stays valid after Event().Reset() or another Fixture() replaces
// the tables. Without withRank the ranks are zeroed and a difference in them is ignored.
Records Take(bool withRank) {
  Records r;
  for (int k = 1; k <= Event().ClassCount(); ++k) {
    // The fields a class record carries; the rest is counted or the workstation's own.
    const ClassRecord& from = ClassAt(k);
    ClassRecord c;
    c.name = from.name;
    c.technique = from.technique;
    c.distance = from.distance;
    c.code = from.code;
    c.seq = from.seq;
    c.startPlace = from.startPlace;
    c.legs = from.legs;
    c.flags = from.flags;
    c.track = from.track;
    c.firstNumber = from.firstNumber;
    c.interval = from.interval;
    c.parallel = from.parallel;
    c.firstStart = from.firstStart;
    c.fee = from.fee;
    c.lateFee = from.lateFee;
    c.basePoints = from.basePoints;
    r.classes.push_back(c);
  }
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    Competitor c = CompetitorAt(i);
    // The point list is a reference into this workstation's own storage; left in, it could make
    // equal competitors compare unequal.
    c.pointList = kNoNode;
    if (!withRank) c.rank = 0;
    r.competitors.push_back(c);
  }
  return r;
}

// The fields that differ, by name.
std::string Differences(const Competitor& a, const Competitor& b) {
  std::string out;
// Each use compares one field and adds its name after a space, giving for instance " finishTime
// totalTime"; equal records give an empty string. A field added to Competitor must be listed here
// too, or a failure caused by it names nothing.
#define TIKORA_FIELD(f) \
  if (!(a.f == b.f)) out += " " #f;
  TIKORA_FIELD(penalty) TIKORA_FIELD(startTime) TIKORA_FIELD(finishTime) TIKORA_FIELD(totalTime)
  TIKORA_FIELD(points) TIKORA_FIELD(racePoints) TIKORA_FIELD(classIndex) TIKORA_FIELD(bib) TIKORA_FIELD(rank)
  TIKORA_FIELD(rounds) TIKORA_FIELD(yearOfBirth) TIKORA_FIELD(teamWord) TIKORA_FIELD(gender) TIKORA_FIELD(name)
  TIKORA_FIELD(licence) TIKORA_FIELD(club) TIKORA_FIELD(tag) TIKORA_FIELD(tag2) TIKORA_FIELD(fisCode)
  TIKORA_FIELD(leg) TIKORA_FIELD(nation) TIKORA_FIELD(flags) TIKORA_FIELD(reserved154) TIKORA_FIELD(timePoints)
  TIKORA_FIELD(firControl) TIKORA_FIELD(secControl) TIKORA_FIELD(firEstimate1) TIKORA_FIELD(secEstimate1)
  TIKORA_FIELD(firEstimate2) TIKORA_FIELD(secEstimate2) TIKORA_FIELD(firEstPoints) TIKORA_FIELD(secEstPoints)
  TIKORA_FIELD(firShooting) TIKORA_FIELD(secShooting)
#undef TIKORA_FIELD
  return out;
}

std::string Describe(const Competitor& c) {
  char name[40];
  const int n = CopyField(name, c.name.data(), 32);
  return std::string(name, static_cast<size_t>(n)) + " leg " + std::to_string(c.leg) + " fin " +
         std::to_string(c.finishTime) + " start " + std::to_string(c.startTime) + " total " +
         std::to_string(c.totalTime) + " flags " + std::to_string(c.flags);
}

// The sizes are asserted before the loops because both lists are indexed by the sent one's length.
// A failed assertion leaves only this function, not the calling test.
void ExpectSame(const Records& got, const Records& sent) {
  ASSERT_EQ(got.competitors.size(), sent.competitors.size());
  for (size_t i = 0; i < sent.competitors.size(); ++i)
    EXPECT_TRUE(got.competitors[i] == sent.competitors[i])
        << i << ": " << Describe(got.competitors[i]) << "; differs in" << Differences(got.competitors[i], sent.competitors[i]);
  ASSERT_EQ(got.classes.size(), sent.classes.size());
  // Classes are compared as text so that a failure prints both sides whole. A zero technique or
  // start place is written as '0': a NUL character would end the string there and hide every later
  // field from the comparison. The precisions such as %.35s bound the reading of the fixed-width
  // fields.
  auto describe = [](const ClassRecord& c) {
    char text[256];
    snprintf(text, sizeof text, "%.35s|%.6s|%c|%.2f|seq %d|%c|legs %d|%02x%02x%02x|%.12s|nr %d|int %d|par %d|first %d|fee %d/%d|base %d",
             c.name.data(), c.code.data(), c.technique ? c.technique : '0', static_cast<double>(c.distance), c.seq,
             c.startPlace ? c.startPlace : '0', c.legs, c.flags[0], c.flags[1], c.flags[2], c.track.data(), c.firstNumber,
             c.interval, c.parallel, c.firstStart, c.fee, c.lateFee, c.basePoints);
    return std::string(text);
  };
  for (size_t k = 0; k < sent.classes.size(); ++k)
    EXPECT_EQ(describe(got.classes[k]), describe(sent.classes[k])) << "class " << k + 1;
}

// The chosen XML fields are shared by the whole process, so they are reset both before and after
// each test; otherwise one test's choice would leak into the next.
class RecordTransferTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetWorkFolder(temp_.path().string());
    Clock().Reset();
    XmlFields().Reset();
  }
  void TearDown() override {
    XmlFields().Reset();
    SetWorkFolder("");
  }
  testing::TempDir temp_;
};

TEST_F(RecordTransferTest, TheWholeCopyCarriesEveryClassAndCompetitorWhateverTheFieldBoxesSay) {
  // The default boxes: no first start, interval, drawn flag or start times among them.
  Fixture();
  const Records sent = Take(true);
  std::vector<std::string> records;
  // This loop begins at record 0, while Take() begins at class 1, so record 0 is sent and parsed
  // but not compared.
  for (int k = 0; k <= Event().ClassCount(); ++k) {
    std::string text;
    BuildClassXml(k, &text, AllXmlRecordFields(), 4600, kPrecisionHundredths);
    records.push_back(text);
  }
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    std::string text;
    BuildCompetitorXml(i, &text, AllXmlRecordFields(), kPrecisionHundredths);
    records.push_back(text);
  }
  // The receiving side starts empty, as the copy's receiver does.
  Event().Reset(60, 8);
  // The records go in as they were built, classes before competitors, so each competitor's class
  // is already there when its record is parsed.
  for (const std::string& r : records) ParseXmlRecord(r);
  ExpectSame(Take(true), sent);
}

TEST_F(RecordTransferTest, AnXmlPushStoresEachLegOnItsLegAndKeepsHundredths) {
  struct Case {
    const char* name;
    const char* boxes;  // the competitor fields chosen
  } cases[] = {
      {"default boxes", kXmlCompetitorFieldsDefault},
      {"result and finish", "99,104,105,109"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.name);
    Fixture();
    // AddXmlFieldCodes adds to the set it is given, so the previous case's fields are cleared
    // first.
    XmlFields().fields.reset();
    AddXmlFieldCodes(t.boxes, &XmlFields().fields);
    const Records before = Take(false);
    // A's changes: each leg's finish and name, and a team's name.
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      Competitor& c = CompetitorAt(i);
      if (c.classIndex != 3) continue;
      // The table index ends the name, making each one unique: a name stored on the wrong leg
      // cannot pass for the right one.
      FillField(c.name.data(), 32, (c.leg == 0 ? "Joukkue " : "Juoksija ") + std::to_string(i));
      if (c.leg > 0) {
        // Adds 10,77 seconds: leg 1 of team 1 goes from 3780088 to 3781165, or 10.30.11,65. The
        // total is then recomputed, as it depends on the finish.
        SetFinishTime(i, c.finishTime + 1077, false);
        RecomputeCompetitor(i);
      }
    }
    const int first = FindCompetitorByClassBib(1, 10);
    SetFinishTime(first, 3600000 + 150777, false);  // 0.25.07,77 after its start
    RecomputeCompetitor(first);
    std::vector<std::string> pushed;
    // Every competitor is sent, not just the changed ones, so the unchanged records must also find
    // their own places at the receiver.
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      std::string text;
      BuildCompetitorXml(i, &text, RecordFields(), kPrecisionHundredths);
      pushed.push_back(text);
    }
    // Must be taken before the next Fixture() call, which overwrites A's data: the same process
    // then plays the receiver B.
    const Records atA = Take(false);

    Fixture();
    // The rebuilt data must equal the starting state, or later differences could not be laid to
    // the push.
    ASSERT_TRUE(Take(false) == before);
    for (const std::string& r : pushed) ParseXmlRecord(r);
    const Records atB = Take(false);
    ASSERT_EQ(atB.competitors.size(), atA.competitors.size()) << "a push adds no records";
    for (size_t i = 0; i < atA.competitors.size(); ++i) {
      const Competitor& a = atA.competitors[i];
      const Competitor& b = atB.competitors[i];
      // Leg and team number must hold whichever fields were chosen. Name, total and finish are
      // checked only if their codes 99, 105 and 104 are in the set, since a field left out of the
      // push keeps B's old value. The second case includes all three.
      EXPECT_EQ(b.leg, a.leg) << i;
      EXPECT_EQ(TeamNumber(b), TeamNumber(a)) << i;
      if (XmlFields().fields.test(99)) {
        EXPECT_TRUE(b.name == a.name) << i << ": " << Describe(b);
      }
      if (XmlFields().fields.test(105)) {
        EXPECT_EQ(b.totalTime, a.totalTime) << i << ": " << Describe(b);
      }
      if (XmlFields().fields.test(104)) {
        EXPECT_EQ(b.finishTime, a.finishTime) << i;
      }
    }
  }
}

}  // namespace
}  // namespace tikora
