// The sweep of found changes: what it counts, and what it hands to the network in
// which order.
#include "core/found_changes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/aux_class_members.h"
#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/competition_file.h"
#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/result_computation.h"
#include "core/service_hooks.h"
#include "core/text_utils.h"
#include "network/event_output.h"
#include "network/found_change_output.h"
#include "registration/class_delete.h"
#include "platform/tests/temp_dir.h"

namespace tikora {
namespace {

class FoundChangesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Event().Reset(40, 8);
    found.clear();
    Services().Reset();
    EventOutput().Reset();
    h21 = CreateClass(0, "H21", 0);
    n20 = CreateClass(0, "N20", 0);
    aux = CreateClass(0, "APU", 0);
    ClassAt(aux).flags[0] = static_cast<uint8_t>((ClassAt(aux).flags[0] & ~kClassKindMask) | (kKindAuxiliary << 3));
    for (int bib = 100; bib < 105; ++bib) {
      const int i = AddCompetitor(h21, bib, "Hiihtaja " + std::to_string(bib), false);
      CompetitorAt(i).startTime = 3600000 + bib * 100;
      CompetitorAt(i).finishTime = 3700000 + bib * 100;
      RecomputeCompetitor(i);
    }
    AddAuxClassMember(aux, 0);
    RecountClass(h21);
    TakeAllAsKnown();
    Event().changedBitmap.ClearAll();
    Event().changeCounter.Reset();
    SetFoundChangeSink([this](const std::vector<FoundChange>& f) { found.insert(found.end(), f.begin(), f.end()); });
  }
  void TearDown() override {
    SetFoundChangeSink(SendFoundChanges);
    EventOutput().Reset();
  }

  // What the sink was given, one word a change.
  std::string Found() const {
    std::string out;
    for (const FoundChange& f : found) {
      if (!out.empty()) out += " ";
      switch (f.kind) {
        case FoundChange::ClassRenamed: out += "rename:" + Trimmed(f.oldCode) + ">" + Trimmed(f.newCode); break;
        case FoundChange::ClassWhole: out += "class:" + std::to_string(f.index); break;
        case FoundChange::CompetitorDeleted: out += "delete:" + std::to_string(f.oldBib); break;
        case FoundChange::CompetitorMoved: out += "move:" + std::to_string(f.oldBib) + ">" + std::to_string(f.newBib); break;
        case FoundChange::CompetitorNew: out += "new:" + std::to_string(CompetitorAt(f.index).bib); break;
        case FoundChange::CompetitorWhole: out += "whole:" + std::to_string(CompetitorAt(f.index).bib); break;
        case FoundChange::CompetitorRecord:
          out += std::string(1, f.record) + ":" + std::to_string(CompetitorAt(f.index).bib);
          if (f.record == 'U') out += "/" + std::to_string(f.value);
          break;
        case FoundChange::AuxAdded: out += "aux+:" + std::to_string(CompetitorAt(f.index).bib); break;
        case FoundChange::AuxRemoved: out += "aux-:" + std::to_string(CompetitorAt(f.index).bib); break;
        case FoundChange::ClassDeleted: out += "classdelete/" + Trimmed(f.oldCode); break;
        case FoundChange::CommentCleared: out += "W:" + f.section; break;
        case FoundChange::CommentLine: out += "W:" + f.section + "/" + f.line; break;
        case FoundChange::ClassPoint: out += std::string(1, f.record) + ":" + std::to_string(f.index); break;
      }
    }
    return out;
  }

  static std::string Trimmed(const std::string& code) { return code.substr(0, code.find_last_not_of(' ') + 1); }

  int h21 = 0, n20 = 0, aux = 0;
  std::vector<FoundChange> found;
};

// Each record that really changed counts once, whatever the operation added by hand;
// what only a view changes counts nothing.
TEST_F(FoundChangesTest, TheCountIsTheRecordsThatReallyChanged) {
  struct Case {
    const char* what;
    std::function<void()> run;
    int counted;
  } cases[] = {
      {"nothing", [] {}, 0},
      {"a view: results computed again, placings",
       [] {
         for (int i = 0; i < Event().CompetitorCount(); ++i) {
           RecomputeCompetitor(i);
           CompetitorAt(i).rank = static_cast<int16_t>(i + 1);
         }
       },
       0},
      {"one name edited", [] { FillField(CompetitorAt(1).name.data(), 32, "Uusi Nimi"); }, 1},
      {"name and club of one record",
       [] {
         FillField(CompetitorAt(1).name.data(), 32, "Uusi Nimi");
         FillField(CompetitorAt(1).club.data(), 36, "Uusi Seura");
       },
       1},
      {"a finish announced by hand", [] { SetFinishTime(2, 3800000, false); }, 1},
      {"an accepted time deleted", [] { SetFinishTime(2, 0, false); }, 1},
      {"a competitor deleted", [] { DeleteCompetitor(3, true); }, 1},
      {"a competitor added", [&] { AddCompetitor(n20, 200, "Uusi", false); }, 1},
      {"a membership removed", [&] { RemoveAuxClassMember(aux, 0); }, 1},
      {"a split sorted", [] { SetPointNode(true, 4, 5.0f, 3650000, 'V'); }, 1},
      {"a class renamed", [&] { FillField(ClassAt(n20).code.data(), 6, "N21"); }, 1},
      {"a class's lists printed and written to a file",
       [&] { ClassAt(h21).flags[1] |= kClassStartListPrinted | kClassResultPrinted | kClassFileWritten; }, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    k.run();
    FindChanges();
    EXPECT_EQ(Event().changeCounter.Value(), k.counted) << Found();
    // Nothing is found twice.
    FindChanges();
    EXPECT_EQ(Event().changeCounter.Value(), k.counted);
  }
  // The printed marks still reach the peers, uncounted.
  SetUp();
  ClassAt(h21).flags[1] |= kClassResultPrinted;
  FindChanges();
  EXPECT_EQ(Found(), "class:" + std::to_string(h21));
  EXPECT_FALSE(Event().classChangedBitmap.Test(h21));
}

// The records the peers know, in an order the receiver, which finds a competitor by
// class and bib, applies to the same result.
TEST_F(FoundChangesTest, ChangesGoAsTheRecordsThePeersKnowInTheirOrder) {
  // H21 placed by moose points, as the peers already hold it.
  auto ScoredByMoosePoints = [&] {
    ClassAt(h21).flags[0] |= kClassByPoints;
    ClassAt(h21).flags[2] = static_cast<uint8_t>((ClassAt(h21).flags[2] & ~kClassPointsMethodMask) | (1 << 5));
    TakeAllAsKnown();
  };
  struct Case {
    const char* what;
    std::function<void()> run;
    const char* found;
  } cases[] = {
      {"club", [] { FillField(CompetitorAt(1).club.data(), 36, "Seura"); }, "U:101/1"},
      {"finish, then its result follows at the peer", [] { CompetitorAt(1).finishTime += 100; RecomputeCompetitor(1); },
       "L:101"},
      {"a finish set goes as its record", [] { SetFinishTime(2, 3800000, false); }, "L:102"},
      // The receiver works the result out at a finish record from what it holds then; a
      // start it is given it takes as the competitor's own, and the status follows.
      {"a finish and then a start in one command: the start first, the finish last",
       [] {
         SetFinishTime(1, 3800000, false);
         SetStartTime(1, 3600500, false, false);
         RecomputeCompetitor(1);
       },
       "S:101 P:101 L:101"},
      {"a start moved under a finish: the finish follows, so that the result is worked out again",
       [] {
         SetStartTime(1, 3600500, false, false);
         RecomputeCompetitor(1);
       },
       "S:101 P:101 L:101"},
      // The receiver counts only the laps it is given: a count of laps without them,
      // cleared here as a start is drawn anew, is no result it works out at the finish.
      {"a typed count of laps cleared with a new start: the count goes in the whole record",
       [] {
         CompetitorAt(1).rounds = 4;
         TakeAllAsKnown();
         CompetitorAt(1).rounds = 0;
         SetStartTime(1, 3600500, false, false);
         RecomputeCompetitor(1);
       },
       "whole:101 S:101 P:101 L:101"},
      {"a status with a finish: the finish last",
       [] {
         CompetitorAt(3).finishTime += 500;
         CompetitorAt(3).penalty = 1000;
         CompetitorAt(3).flags |= kFlagOwnStartTime;
         RecomputeCompetitor(3);
       },
       "H:103 P:103 L:103"},
      {"competitors in class and bib order, a new one among them",
       [&] {
         const int i = AddCompetitor(h21, 105, "Viimeinen", false);
         SetFinishTime(i, 3800000, false);
         SetFinishTime(4, 3800000, false);
         SetFinishTime(0, 3800000, false);
       },
       "L:100 L:104 new:105 class:1"},
      {"a field without a record of its own", [] { CompetitorAt(1).teamWord = 8; }, "whole:101"},
      {"bibs swapped go through a free bib",
       [] {
         CompetitorAt(0).bib = 101;
         CompetitorAt(1).bib = 100;
       },
       "move:101>9999 move:100>101 move:9999>100"},
      {"a move into a bib freed by a deletion waits for it",
       [] {
         CompetitorAt(1).bib = 103;
         DeleteCompetitor(3, true);
       },
       "delete:103 move:101>103 class:1"},
      {"a chain of moves, the last into a free bib first",
       [] {
         CompetitorAt(0).bib = 101;
         CompetitorAt(1).bib = 105;
       },
       "move:101>105 move:100>101"},
      {"a new competitor made at the peers, then its membership",
       [&] {
         const int i = AddCompetitor(n20, 200, "Uusi", false);
         AddAuxClassMember(aux, i);
       },
       "new:200 aux+:200 class:2"},
      {"a new competitor not announced",
       [&] {
         const int i = AllocateCompetitorRecords(n20, 1);
         CompetitorAt(i).classIndex = static_cast<int16_t>(n20);
         CompetitorAt(i).bib = 201;
       },
       "new:201 class:2"},
      {"a membership removed", [&] { RemoveAuxClassMember(aux, 0); }, "aux-:100"},
      {"laps, and a split gone",
       [] {
         SetPointNode(true, 1, -1.0f, 3650000, 'C');
         SetPointNode(true, 1, -2.0f, 3640000, 'C');
         SetPointNode(true, 2, 5.0f, 3650000, 'V');
       },
       "C:101 C:101 V:102"},
      {"a renamed class", [&] { FillField(ClassAt(n20).code.data(), 6, "N21"); }, "rename:N20>N21 class:2"},
      // A class that competitors came into or left goes after them: the receiver recounts
      // it as it applies them, and the class as it stands here is what stays.
      {"a deletion", [] { DeleteCompetitor(4, true); }, "delete:104 class:1"},
      // In a class placed by moose points the receiver's working-out sets points of its
      // own: the whole record goes after the finish, the controls after it.
      {"a penalty in a moose class",
       [&] {
         ScoredByMoosePoints();
         CompetitorAt(1).penalty = 1000;
       },
       "H:101 whole:101 J:101 J:101"},
      // The peers put each class given them in its place: once one moved, each after it
      // goes in place order, one still in its place too, so that their order ends as here.
      {"a class moved before another that keeps its place",
       [&] {
         CreateClass(0, "M35", 0);  // 4
         TakeAllAsKnown();
         MoveClass(3, 2);  // H21 APU N20 M35: APU and N20 move, M35 stays
       },
       "class:2 class:3 class:4"},
      {"the shooting of a moose class's competitor",
       [&] {
         ScoredByMoosePoints();
         CompetitorAt(1).firShooting = 3;
       },
       "whole:101 J:101 J:101"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    k.run();
    FindChanges();
    EXPECT_EQ(Found(), k.found);
  }
}

// A class is told by what was done to it, not by its code or its place: one renamed
// keeps its competitors and goes to the peers as a rename; one deleted goes as a
// deletion, whatever class then takes its place or its code. A class that goes while
// another takes its code is put aside under a spare code first, so that the peers delete
// that one and not the other.
TEST_F(FoundChangesTest, ARenameIsToldFromADeletionAndANewClass) {
  struct Case {
    const char* what;
    std::function<void()> run;
    const char* found;
    int counted;
  } cases[] = {
      {"a rename alone", [&] { FillField(ClassAt(n20).code.data(), 6, "N21"); }, "rename:N20>N21 class:2", 1},
      {"the last class deleted and a new one made in its place",
       [&] {
         ASSERT_GE(DeleteClass(aux, false, true), 0);
         ASSERT_EQ(CreateClass(0, "M35", 0), aux);
       },
       "class:3 classdelete/APU", 2},
      {"a class with competitors deleted and a new one made in its place",
       [&] {
         MoveClass(n20, aux);  // N20 last
         AddCompetitor(aux, 200, "Ensimm\xe4inen", false);
         AddCompetitor(aux, 201, "Toinen", false);
         TakeAllAsKnown();
         ASSERT_GE(DeleteClass(aux, false, true), 0);
         ASSERT_EQ(CreateClass(0, "M35", 0), aux);
       },
       "class:3 classdelete/N20", 2},
      {"a class deleted and the same code made again",
       [&] {
         ASSERT_GE(DeleteClass(h21, false, true), 0);
         ASSERT_EQ(CreateClass(0, "H21", 0), 3);
       },
       "rename:H21>~1 class:1 class:2 class:3 classdelete/~1", 4},
      {"an empty class deleted and the same code made again in its place",
       [&] {
         ASSERT_GE(DeleteClass(aux, false, true), 0);
         ASSERT_EQ(CreateClass(0, "APU", 0), aux);
       },
       "rename:APU>~1 class:3 classdelete/~1", 2},
      {"a rename with competitors moving, deleted and made at the same time",
       [&] {
         FillField(ClassAt(h21).code.data(), 6, "H22");
         CompetitorAt(1).classIndex = static_cast<int16_t>(n20);
         DeleteCompetitor(2, true);
         AddCompetitor(h21, 110, "Uusi", false);
       },
       "rename:H21>H22 class:1 delete:102 move:101>101 new:110 class:1", 4},
      {"codes swapped: one goes aside while the other takes its code",
       [&] {
         FillField(ClassAt(h21).code.data(), 6, "N20");
         FillField(ClassAt(n20).code.data(), 6, "H21");
       },
       "rename:H21>~1 rename:N20>H21 rename:~1>N20 class:1 class:2", 2},
      {"a class renamed to the code of one deleted",
       [&] {
         ASSERT_GE(DeleteClass(n20, false, true), 0);
         FillField(ClassAt(aux - 1).code.data(), 6, "N20");
       },
       "rename:N20>~1 rename:APU>N20 class:2 classdelete/~1", 2},
      {"a class renamed and then deleted", [&] {
         FillField(ClassAt(n20).code.data(), 6, "N21");
         ASSERT_GE(DeleteClass(n20, false, true), 0);
       },
       "class:2 classdelete/N20", 2},
      {"a class made and deleted again", [&] { ASSERT_GE(DeleteClass(CreateClass(0, "M35", 0), false, true), 0); }, "", 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    SetUp();
    k.run();
    Event().changeCounter.Reset();
    found.clear();
    FindChanges();
    EXPECT_EQ(Found(), k.found);
    EXPECT_EQ(Event().changeCounter.Value(), k.counted);
  }
}

// A received block's changes are counted and known, never sent back; a save leaves
// nothing unsaved and nothing to send.
// A class deleted without its record goes as the class's deletion alone: the peers
// delete its competitors with it, and a deletion of each first is needless.
TEST_F(FoundChangesTest, AClassFoundDeletedTakesItsCompetitorsWithIt) {
  AddCompetitor(n20, 200, "Ensimm\xe4inen", false);
  AddCompetitor(n20, 201, "Toinen", false);
  TakeAllAsKnown();
  Event().changeCounter.Reset();
  ASSERT_GE(DeleteClass(n20, false, true), 0);
  FindChanges();
  EXPECT_EQ(Found().find("delete:"), std::string::npos) << Found();
  EXPECT_NE(Found().find("classdelete"), std::string::npos) << Found();
}

TEST_F(FoundChangesTest, ReceivedAndSavedChangesAreNotSentAgain) {
  KeepOwnChanges();  // a received change is applied from here
  FillField(CompetitorAt(1).name.data(), 32, "Vastaanotettu");
  EXPECT_EQ(TakeReceivedChanges(), 1);
  EXPECT_EQ(Event().changeCounter.Value(), 1);
  FindChanges();
  EXPECT_EQ(Found(), "");
  EXPECT_FALSE(Event().changedBitmap.Test(1)) << "a received change is no change to pass on";
  FillField(CompetitorAt(2).name.data(), 32, "Paikallinen");
  FindChanges();
  EXPECT_EQ(Found(), "U:102/0");
  EXPECT_TRUE(Event().changedBitmap.Test(2));
}

}  // namespace
}  // namespace tikora

namespace tikora {
namespace {

// A competition beyond the table's capacity asks to raise it while it is half read in;
// the box dispatches messages, and so a sweep, then. That sweep must send nothing (the
// half-read tables are no operator's change), and what the open left is known after it.
TEST_F(FoundChangesTest, ASweepWhileACompetitionIsReadInSendsNothing) {
  tikora::testing::TempDir dir;
  const std::string path = (dir.path() / "kisa.dat").string();
  ASSERT_GE(SaveCompetitionFile(path, nullptr, nullptr), 0);
  Event().Reset(3, 8);
  TakeAllAsKnown();
  found.clear();
  int foundDuringTheOpen = -1;
  const int opened = OpenCompetitionFile(path, nullptr, [&](const OperatorMessage&) {
    foundDuringTheOpen = FindChanges();
    return true;
  });
  EXPECT_EQ(opened, 5);
  EXPECT_EQ(foundDuringTheOpen, 0);
  EXPECT_EQ(FindChanges(), 0);
  EXPECT_EQ(Found(), "");
}

}  // namespace
}  // namespace tikora

namespace tikora {
namespace {

// What a dialog left open changed here is this workstation's own, whatever a received
// change applied before the dialog closes did: found before the received change, it
// goes out with the next sweep, each field as the tables hold it then, and the class or
// competitor it names found where it stands (a received deletion moves the records).
TEST_F(FoundChangesTest, AChangeMadeBeforeAReceivedOneGoesOutWhateverTheReceivedOneDid) {
  struct Case {
    const char* name;
    std::function<void()> own;
    std::function<void()> received;
    std::string expected;  // what the next sweep sends (and the times it sends)
  };
  const Case cases[] = {
      {"a new entrant, another's name received",
       [&] { AddCompetitor(h21, 200, "Uusi Hiihtaja", false); },
       [] { FillField(CompetitorAt(1).name.data(), 32, "Vastaanotettu"); }, "new:200 class:1"},
      {"a club, the finish of the same competitor received",
       [] { FillField(CompetitorAt(0).club.data(), 36, "Oma Seura"); },
       [] {
         CompetitorAt(0).finishTime = 3800000;
         RecomputeCompetitor(0);
       },
       "U:100/1"},
      {"a start, a start of the same competitor received",
       [] { CompetitorAt(2).startTime = 3650000; },
       [] { CompetitorAt(2).startTime = 3660000; }, "S:102 P:102 S=3660000"},
      {"a membership, a name received",
       [&] { AddAuxClassMember(aux, 3); },
       [] { FillField(CompetitorAt(1).name.data(), 32, "Vastaanotettu"); }, "aux+:103"},
      {"a split, the competitor before it deleted",
       [] { SetPointNode(true, 4, 5.0f, 3650000, 'V'); },
       [] { DeleteCompetitor(0, true); }, "V:104 class:1 V=3650000"},
      {"a class's interval, a class before it deleted",
       [&] { ClassAt(aux).interval = 60; },
       [&] { DeleteClass(n20, false, true); }, "class:2"},
  };
  const int competitors = Event().CompetitorCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ASSERT_EQ(Event().CompetitorCount(), competitors);
    c.own();
    KeepOwnChanges();
    c.received();
    TakeReceivedChanges(true);
    found.clear();
    FindChanges();
    std::string values;
    for (const FoundChange& f : found)
      if (f.kind == FoundChange::CompetitorRecord && (f.record == 'S' || f.record == 'V'))
        values += " " + std::string(1, f.record) + "=" + std::to_string(f.value);
    EXPECT_EQ(Found() + values, c.expected);
  }
}

// Taken after nothing received was applied (a kept block tried again and still not
// fitting), what differs is this workstation's own, not the peers'.
TEST_F(FoundChangesTest, NothingReceivedAppliedTakesNothingMadeHere) {
  FillField(CompetitorAt(1).club.data(), 36, "Oma Seura");
  TakeReceivedChanges(true);
  FindChanges();
  EXPECT_EQ(Found(), "U:101/1");
}

}  // namespace
}  // namespace tikora

namespace tikora {
namespace {

// After a received record that changed one class's competitors alone, the companions are
// told whom the sweep compared, so that following them costs that class, not the table;
// any other sweep tells them to look at everyone.
TEST(FoundChangesCompanionTest, ASweepOfOneClassTellsTheCompanionsWhomItCompared) {
  Event().Reset(40, 8);
  Services().Reset();
  const int h21 = CreateClass(0, "H21", 0);
  const int n20 = CreateClass(0, "N20", 0);
  for (int bib = 1; bib <= 6; ++bib) AddCompetitor(bib % 2 ? h21 : n20, bib, "Hiihtaja " + std::to_string(bib), false);
  TakeAllAsKnown();
  SetFoundChangeSink([](const std::vector<FoundChange>&) {});
  std::vector<std::string> told;
  AddChangeCompanion("probe", ChangeCompanion{[&](std::vector<FoundChange>*, const std::vector<int>* compared) {
                                                 std::string bibs = compared ? "" : "all";
                                                 if (compared)
                                                   for (int i : *compared) bibs += std::to_string(CompetitorAt(i).bib);
                                                 told.push_back(bibs);
                                               },
                                               nullptr});
  KeepOwnChanges();  // a sweep of its own, of everyone
  CompetitorAt(FindCompetitorByClassBib(h21, 3)).finishTime = 3700000;
  LimitNextReceivedSweep(h21);
  TakeReceivedChanges();
  CompetitorAt(FindCompetitorByClassBib(n20, 4)).finishTime = 3700000;
  FindChanges();
  AddChangeCompanion("probe", ChangeCompanion{});
  SetFoundChangeSink(SendFoundChanges);
  EXPECT_EQ(told, (std::vector<std::string>{"all", "135", "all"}));
}

}  // namespace
}  // namespace tikora
