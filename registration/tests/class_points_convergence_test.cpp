// A class's split points, shooting places and their penalties, edited on the class sheet
// at workstation A, and a class merged away there, reach workstation B through the changes
// found after the command: A's outgoing records are kept, B (the same start, read back
// from its file) applies them as received blocks, and B's point lists must then be A's,
// entry for entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/found_changes.h"
#include "core/point_nodes.h"
#include "core/text_utils.h"
#include "network/event_apply.h"
#include "network/event_output.h"
#include "network/output_ports.h"
#include "platform/window/headless.h"
#include "platform/window/list_view.h"
#include "platform/window/property_sheet.h"
#include "registration/class_list_view.h"
#include "registration/class_maintenance.h"
#include "registration/class_sheet.h"
#include "registration/menu_commands.h"
#include "registration/registration_ids.h"
#include "registration/sheet_controls.h"
#include "registration/tests/sheet_fixture.h"

namespace tikora {
namespace {

using namespace platform;
using namespace sheet_ids;

class ClassPointsConvergenceTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    ClassListView().Reset();
    ClassMaintenance().Reset();
    // H21 1 and N21 2 are the fixture's; D21 3. H21 has a split point with its window and
    // two shooting places; D21 a split point of its own.
    ASSERT_EQ(CreateClass(0, "D21", 0), 3);
    ClassAt(1).distance = 10.0f;
    SetClassPointNode(1, 2.5f, 30000, 'A', 'V', 70);
    SetClassPointNode(1, 2.5f, 90000, 'V', 'V', 70);
    SetClassPointNode(1, 5.0f, 6000, 'B', 'V', 'G');
    SetClassPointNode(1, 7.5f, 6000, 'B', 'V', 'G');
    SetClassPointNode(3, 4.0f, 50000, 'A', 'V', 70);
    SetClassPointNode(3, 4.0f, 150000, 'V', 'V', 70);
    const struct {
      int cls, bib;
      const char* name;
    } people[] = {{1, 1, "Aho Antti"}, {1, 2, "Berg Bo"}, {2, 11, "Niemi Anna"}, {2, 1, "Orava Outi"}, {3, 21, "Dahl Dora"}};
    for (const auto& p : people) AddCompetitor(p.cls, p.bib, p.name, false);
    start = temp.File("alku.kil");
    ASSERT_GE(SaveCompetitionFile(start), 0);
    ASSERT_GE(OpenCompetitionFile(start), 0);
    TakeAllAsKnown();
    outgoing.clear();
    EventOutputMask() = OutputSlotBit(0);
  }
  void TearDown() override {
    DestroyClassListView();
    SheetTest::TearDown();
  }

  // Every class by code with its points that travel, in list order, and every competitor
  // by class and bib.
  static std::string Describe() {
    std::string out;
    for (int k = 1; k <= Event().ClassCount(); ++k) {
      out += "|" + std::string(ClassAt(k).code.data(), 6) + ":";
      VisitClassPoints(k, [&out](const PointNode& n) {
        if (n.kind != 'A' && n.kind != 'B' && n.kind != 'V') return true;
        char text[64];
        snprintf(text, sizeof text, " %c%.3f=%u", n.kind, static_cast<double>(n.key), n.value);
        out += text;
        return true;
      });
    }
    std::vector<std::string> rows;
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      const Competitor& c = CompetitorAt(i);
      rows.push_back(std::string(ClassAt(c.classIndex).code.data(), 6) + "/" + std::to_string(c.bib) + "/" +
                     std::string(c.name.data(), 10));
    }
    std::sort(rows.begin(), rows.end());
    for (const std::string& r : rows) out += "|" + r;
    return out;
  }

  // The operation at A with the sweep after it, then B from the start with A's records.
  void ExpectConvergence(const char* name, const std::function<void()>& operation) {
    SCOPED_TRACE(name);
    const std::string before = Describe();
    const auto counted = Event().changeCounter.Value();
    operation();
    FindChanges();  // as the main window does after every message it handles
    PumpMessages();
    FindChanges();
    const std::string atA = Describe();
    EXPECT_NE(atA, before) << "the operation changed nothing";
    EXPECT_GT(Event().changeCounter.Value(), counted) << "a change that is not counted";
    EXPECT_EQ(FindChanges(), 0) << "found again";
    ASSERT_GE(OpenCompetitionFile(start), 0);
    EventOutputMask() = 0;
    for (std::string block : outgoing) ApplyReceivedBlock(block);
    PumpMessages();
    std::string sent;
    for (const std::string& block : outgoing) sent += "\n  " + block;
    EXPECT_EQ(Describe(), atA) << "records:" << sent;
  }

  // The class sheet on `cls` with the operator's steps, closed with OK.
  void Sheet(int cls, const std::function<void(Hwnd)>& steps) {
    ScriptDialog("SARJA", [&](Hwnd sheet) {
      steps(sheet);
      EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_OK));
    });
    ShowClassSheet(owner, cls);
  }
  static void ChooseClass(const std::string& code) {
    ScriptDialog("SARJA_VALINTA", [code](Hwnd select) {
      Hwnd combo = GetDlgItem(select, 201);
      for (int k = 0; k < ComboGetCount(combo); ++k) {
        const std::string text = ComboGetItemText(combo, k);
        const size_t at = text.find(code);
        if (at != std::string::npos && (at + code.size() == text.size() || text[at + code.size()] == ' ')) {
          UserSelectItem(combo, k);
          break;
        }
      }
      UserClick(GetDlgItem(select, IDOK));
    });
  }

  std::string start;
};

TEST_F(ClassPointsConvergenceTest, EveryEditOfAClassesPointsReachesTheOtherWorkstation) {
  const struct {
    const char* name;
    std::function<void()> run;
  } operations[] = {
      {"split point added",
       [this] {
         Sheet(1, [&](Hwnd sheet) {
           Hwnd split = ShowPage(sheet, 4);
           Type(split, kSplitDistance, "6");
           Type(split, kFastest, "700");
           Type(split, kSlowest, "2000");
           Click(split, kNewSplit);
         });
       }},
      {"split window changed",
       [this] {
         Sheet(1, [&](Hwnd sheet) {
           Hwnd split = ShowPage(sheet, 4);
           UserSelectItem(GetDlgItem(split, kPointList), 0);
           Type(split, kFastest, "250");
           Type(split, kSlowest, "1000");
           Click(split, kChangeLimits);
         });
       }},
      {"split point deleted",
       [this] {
         Sheet(1, [&](Hwnd sheet) {
           Hwnd split = ShowPage(sheet, 4);
           UserSelectItem(GetDlgItem(split, kPointList), 0);
           Click(split, kDeleteSplit);
         });
       }},
      {"split points copied from another class",
       [this] {
         Sheet(2, [&](Hwnd sheet) {
           Hwnd split = ShowPage(sheet, 4);
           ChooseClass("D21");
           Click(split, kCopySplits);
         });
       }},
      {"split windows reckoned from the finish",
       [this] {
         Sheet(1, [&](Hwnd sheet) {
           Hwnd split = ShowPage(sheet, 4);
           Type(split, kFastest, "1800");
           Type(split, kSlowest, "3600");
           ScriptMessageBox("Ovatko nopein ja hitain loppuajan ennusteita ?", "Tarkistus", IDYES);
           Click(split, kComputeFromFinish);
         });
       }},
      {"shooting place added with a new penalty",
       [this] {
         Sheet(1, [&](Hwnd sheet) {
           Hwnd shooting = ShowPage(sheet, 5);
           Type(shooting, kShootDistance, "9");
           Type(shooting, kPenaltyPerMiss, "30");
           Click(shooting, kAddShooting);
         });
       }},
      {"shooting place deleted",
       [this] {
         Sheet(1, [&](Hwnd sheet) {
           Hwnd shooting = ShowPage(sheet, 5);
           UserSelectItem(GetDlgItem(shooting, kPointList), 0);
           Click(shooting, kDeleteShooting);
         });
       }},
      {"shooting places copied from another class",
       [this] {
         Sheet(3, [&](Hwnd sheet) {
           Hwnd shooting = ShowPage(sheet, 5);
           ChooseClass("H21");
           Click(shooting, kCopyShooting);
         });
       }},
  };
  for (const auto& op : operations) {
    ASSERT_GE(OpenCompetitionFile(start), 0);
    TakeAllAsKnown();
    outgoing.clear();
    EventOutputMask() = OutputSlotBit(0);
    ExpectConvergence(op.name, op.run);
  }
}

// A point taken away and set again at the same distance (with another time) comes back
// in its place among the points of that distance, ordered by kind, whatever order they
// came in; the peer's list holds the same order.
TEST_F(ClassPointsConvergenceTest, APointSetAgainKeepsItsPlaceInTheListAtThePeer) {
  ExpectConvergence("fastest passing set again", [] {
    RemovePointNodes(false, 1, 2.5f, 'A');
    SetClassPointNode(1, 2.5f, 31000, 'A', 'V', 70);
  });
  EXPECT_NE(Describe().find("A2.500=31000 V2.500=90000"), std::string::npos) << Describe();
}

// A class merged into the class after it: its competitors' class index comes back as it
// was once the class is gone, and they still move at the peer, before the class goes.
// The target keeps its points; the merged class's points go with it.
TEST_F(ClassPointsConvergenceTest, AClassMergedIntoTheNextReachesThePeer) {
  ExpectConvergence("class merge", [this] {
    ScriptDialog("SARJAHOITO", [&](Hwnd dialog) {
      ASSERT_TRUE(UserClickRow(ClassListView().window, FindListViewClassRow(2, ClassListView().window), 0));
      ChooseClass("D21");
      ScriptMessageBox("Sarja N21    poistetaan", "Sarja poistetaan", IDYES);
      UserClick(GetDlgItem(dialog, kClassMerge));
    });
    ScriptDialog("SARJAHOITO", [](Hwnd dialog) { UserClick(GetDlgItem(dialog, kClassDone)); });
    RegistrationCommand(owner, kCmdClassMaintenance, 0, 1);
  });
  ASSERT_EQ(Event().ClassCount(), 2);
  EXPECT_EQ(std::string(ClassAt(2).code.data(), 3), "D21");
  int inD21 = 0;
  for (int i = 0; i < Event().CompetitorCount(); ++i) inD21 += CompetitorAt(i).classIndex == 2;
  EXPECT_EQ(inD21, 3) << "the merged competitors stand in D21 at the peer";
  EXPECT_EQ(GetClassPointValue(2, 4.0f, 'V'), 150000);
}

}  // namespace
}  // namespace tikora
