/*
 * Checks what a copy of a competitor in another class takes along, what it loses and when it is
 * refused. Every test copies within the small shared event the fixture sets up, then compares the
 * source and the copy through their table indexes. The results fall into three kinds: an index of
 * 0 or more for a copy made, -1 for a duplicate or -2 for a failed addition, and kCopyBadIndex for
 * a wrong argument.
 */
#include "registration/competitor_copy.h"

#include <gtest/gtest.h>

#include <string>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/text_utils.h"

namespace tikora {
namespace {

class CompetitorCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Event().Reset(20, 6);
    // Starts the numbering again; the first licence generated in a test is expected to be 491000.
    GeneratedLicences().Reset();
    // The tests write the class indexes 1 and 2 as plain numbers, so they are confirmed here.
    ASSERT_EQ(CreateClass(0, "H21", 0), 1);
    ASSERT_EQ(CreateClass(0, "H21Q", 0), 2);
  }
  // The field has a fixed width of eight, so the length is given and the trailing blanks stay in
  // the expected texts.
  std::string Licence(int index) { return std::string(CompetitorAt(index).licence.data(), 8); }
};

TEST_F(CompetitorCopyTest, ResetCopiesGetGeneratedLicencesThatSkipTakenNumbers) {
  const int a = AddCompetitor(1, 1, "Aalto Aki", false);
  const int b = AddCompetitor(1, 2, "Berg Bo", false);
  const int taken = AddCompetitor(1, 3, "Cedar Cid", false);
  // Padded on the left, while generated licences are padded on the right: the number is found
  // taken although the characters differ.
  FillField(CompetitorAt(taken).licence.data(), 8, "  491001");
  const int withFis = AddCompetitor(1, 4, "Dahl Dan", false);
  FillField(CompetitorAt(withFis).fisCode.data(), 10, "3420001");

  Competitor& source = CompetitorAt(a);
  source.finishTime = 4000000;
  source.totalTime = 400000;
  source.flags = kFlagDidNotFinish | kFlagOutOfResults;
  source.teamWord = 0x1F;
  source.firShooting = 3;
  const int copyA = CopyCompetitorToClass(a, 2, 5, true, true);
  ASSERT_GE(copyA, 0);
  const Competitor& c = CompetitorAt(copyA);
  EXPECT_EQ(c.classIndex, 2);
  EXPECT_EQ(c.totalTime, 0);
  EXPECT_EQ(c.finishTime, 0);
  EXPECT_EQ(c.teamWord, 0);
  EXPECT_EQ(c.firShooting, 0);
  EXPECT_EQ(c.flags, 5u << 16) << "only the lane is left";
  EXPECT_EQ(Licence(copyA), "491000  ");
  // The generated licence is written to both records, which changes the source as well.
  EXPECT_EQ(Licence(a), "491000  ") << "the source is tied to its copy";
  EXPECT_EQ(ClassAt(2).athletes, 1);

  const int copyB = CopyCompetitorToClass(b, 2, 0, true, true);
  EXPECT_EQ(Licence(copyB), "491002  ") << "491001 is held by another competitor";
  const int copyFis = CopyCompetitorToClass(withFis, 2, 0, true, true);
  EXPECT_EQ(Licence(copyFis), "        ") << "a FIS code ties them already";
}

TEST_F(CompetitorCopyTest, DuplicatesAreNamesakesWithTheSameLicence) {
  const int a = AddCompetitor(1, 1, "Aalto Aki", false);
  FillField(CompetitorAt(a).licence.data(), 8, "   12345");
  ASSERT_GE(CopyCompetitorToClass(a, 2, 0, true, true), 0);
  EXPECT_EQ(CopyCompetitorToClass(a, 2, 0, true, true), -1);
  // The name matches despite case and trailing blanks, so only the other licence lets this copy
  // through.
  const int namesake = AddCompetitor(1, 2, "AALTO AKI  ", false);
  FillField(CompetitorAt(namesake).licence.data(), 8, "   54321");
  EXPECT_GE(CopyCompetitorToClass(namesake, 2, 0, true, true), 0);
  // The carriage return and the case are ignored. Two members of class 2 match by now, and the
  // earlier copy is returned.
  EXPECT_EQ(FindClassMemberByName("aalto aki\r", 2), 1) << "the first in table order";
  EXPECT_EQ(FindClassMemberByName("Nobody", 2), -1);
}

TEST_F(CompetitorCopyTest, ACopyHasAPointListOfItsOwn) {
  const int a = AddCompetitor(1, 1, "Aalto Aki", false);
  SetPointNode(true, a, 2.5f, 120000, 'V');
  SetPointNode(true, a, 5.0f, 240000, 'V');
  const int copy = CopyCompetitorToClass(a, 2, 0, false, false);
  ASSERT_GE(copy, 0);
  EXPECT_NE(CompetitorAt(copy).pointList, CompetitorAt(a).pointList);
  uint32_t value = 0;
  EXPECT_GE(GetCompetitorPointValue(CompetitorAt(copy), 5.0f, 'V', &value), 0);
  EXPECT_EQ(value, 240000u);
  // Were the nodes shared, this release would take the source's splits with it.
  ReleasePointList(true, copy);
  EXPECT_GE(GetCompetitorPointValue(CompetitorAt(a), 2.5f, 'V', &value), 0) << "the source keeps its splits";
  EXPECT_EQ(value, 120000u);
  EXPECT_EQ(CompetitorAt(copy).classIndex, 2);
  EXPECT_EQ(CompetitorAt(copy).bib, 1);

  // A table this small has no room for a fourth competitor, so the copy below fails on addition.
  Event().Reset(4, 6);
  ASSERT_EQ(CreateClass(0, "H21", 0), 1);
  std::vector<std::string> notices;
  const int only = AddCompetitor(1, 1, "Aalto Aki", false);
  AddCompetitor(1, 2, "Berg Bo", false);
  AddCompetitor(1, 3, "Cedar Cid", false);
  EXPECT_EQ(CopyCompetitorToClass(only, 1, 0, true, false,
                                  [&](const OperatorMessage& m) { notices.push_back(m.text); }),
            -2);
  EXPECT_EQ(notices, std::vector<std::string>{"Lis\xe4ysvirhe"});
  // No split was set since the reset, so a live node could only come from the refused copy.
  EXPECT_EQ(Event().pointNodes.LiveCount(), 0) << "a refused copy keeps no nodes";

  // A bad index is told apart from a refused duplicate.
  EXPECT_EQ(CopyCompetitorToClass(-1, 1, 0, true, true), kCopyBadIndex);
  // MaxClasses() is the first index past the last class.
  EXPECT_EQ(CopyCompetitorToClass(only, Event().MaxClasses(), 0, true, true), kCopyBadIndex);
}

}  // namespace
}  // namespace tikora
