// FIS sprint quarter-finals from a qualification of 30: the five heats made, the default
// rank lists distributed with lanes in list order and bibs from the placings, an entry
// beyond the qualifiers skipped, a second distribution refused, and a move by hand.
#include "starts/fis_sprint_quarters_dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "platform/ini.h"
#include "platform/window/headless.h"
#include "registration/tests/sheet_fixture.h"
#include "results/placings.h"
#include "starts/tests/number_slips.h"

namespace tikora {
namespace {

using namespace platform;
using namespace quarter_ids;

// Plays the sprint quarter-final dialog against a class of 32 finished competitors and checks the
// heats it fills. SetUp makes the placings equal the numbers in the names, so Heat can read from a
// name which qualifier landed in which lane. A test queues its steps, opens the dialog, and looks
// at the heat classes and the ini file after it has closed. The heats have to be created inside
// the dialog before anything can be moved into them.
constexpr int32_t kNoon = 4320000;

class FisSprintQuartersTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    // Replaces the event made by the base fixture, so that H21 becomes class 1, which the rest of
    // the setup relies on.
    Event().Reset(120, 20);
    ASSERT_EQ(CreateClass(0, "H21", 0), 1);
    ListSummary().Reset();
    ClassAt(1).flags[0] |= kClassComplete;
    ClassAt(1).flags[1] |= kClassSprint;
    ClassAt(1).flags[2] = 1;
    // Two more than the 30 who go on, so that placings 31 and 32 exist but do not qualify.
    for (int k = 1; k <= 32; ++k) {
      const int i = AddCompetitor(1, 100 + k, "Sprintteri " + std::to_string(k), false);
      FillField(CompetitorAt(i).fisCode.data(), 10, std::to_string(3420000 + k));
      Competitor& c = CompetitorAt(i);
      c.startTime = kNoon;
      // In hundredths of a second, each competitor is half a second slower than the one before:
      // 18050, 18100 and so on. There are no ties, and number k gets placing k.
      c.totalTime = 18000 + 50 * k;
      c.finishTime = kNoon + c.totalTime;
    }
    Sarjatarkistus();
    ListSummary().lastListedClass = 1;
  }
  // Qualifier numbers and lanes (from 1) of a heat, table order.
  std::vector<std::pair<int, int>> Heat(const std::string& code) {
    std::vector<std::pair<int, int>> out;
    const int cls = FindClassByCode(code);
    // "Sprintteri " is 11 characters long, so the rest of the name is the number: "Sprintteri 21"
    // gives 21. Start tracks count from 0, hence the 1 added for the lane.
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      if (CompetitorAt(i).classIndex == cls)
        out.emplace_back(std::atoi(TrimmedField(CompetitorAt(i).name.data(), 32).substr(11).c_str()),
                         StartTrack(CompetitorAt(i)) + 1);
    return out;
  }
};

TEST_F(FisSprintQuartersTest, TheDefaultListsFillTheFiveHeats) {
  ScriptDialog("FISSPRINTTI", [&](Hwnd d) {
    EXPECT_EQ(GetWindowText(d), "1: H21    Miehet 21 vuotta Sprintti");
    EXPECT_EQ(GetDlgItemInt(d, kGoingOn), 30);
    EXPECT_EQ(ListBoxGetCount(Item(d, kQualifiers)), 30);
    EXPECT_TRUE(IsWindowEnabled(Item(d, kCreate))) << "no heats yet";
    // Distributing before the heats exist is refused with a hint to create them first.
    ScriptMessageBox("Kokeile nappia Perusta sarjat nelj\xe4nneserille(QF)", "Er\xe4t perustamatta", IDOK);
    Click(d, kDistribute);
    Click(d, kCreate);
    EXPECT_EQ(GetDlgItemText(d, kHeatCode1 + 4), "H21_Q5");
    EXPECT_FALSE(IsWindowEnabled(Item(d, kCreate)));
    Type(d, kNextBib, "1");
    // Puts 31 in the last place of the fifth list. It is a finisher but lies beyond the 30 who go
    // on, so heat 5 gets five competitors.
    Type(d, kRankList1 + 4, "3,8,13,18,23,31");
    Click(d, kDistribute);
    EXPECT_EQ(GetDlgItemText(d, kStatus), "Er\xe4\xe4n 5 tarkoitettu sijoitus 31 ohitettu");
    EXPECT_EQ(GetDlgItemInt(d, kNextBib), 30) << "1 + the 29 entries processed";
    EXPECT_EQ(ListBoxGetCount(Item(d, kHeatList1)), 6);
    // The heats are occupied now, and a second distribution must not add the same qualifiers
    // again.
    ScriptMessageBox("Nyt taitaa olla vahinkoklikkaus", "Sarjoissa on jo kilpailijoita", IDOK);
    Click(d, kDistribute);
    EXPECT_EQ(GetDlgItemText(d, kStatus), "Poista urheilijat nelj\xe4nneserist\xe4");
    Click(d, kDone);
  });
  OpenFisSprintQuarters(owner);
  // The list of heat 1 is 1, 10, 11, 20, 21, 30, and the place in the list is the lane.
  EXPECT_EQ(Heat("H21_Q1"), (std::vector<std::pair<int, int>>{{1, 1}, {10, 2}, {11, 3}, {20, 4}, {21, 5}, {30, 6}}));
  EXPECT_EQ(Heat("H21_Q5").size(), 5u) << "31 was skipped";
  const int heat1 = FindClassByCode("H21_Q1");
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (CompetitorAt(i).classIndex == heat1) {
      EXPECT_EQ(CompetitorAt(i).bib, std::atoi(TrimmedField(CompetitorAt(i).name.data(), 32).substr(11).c_str()))
          << "offset 1: the bib is the placing";
    }
  EXPECT_TRUE(ClassAt(heat1).flags[1] & kClassSprint);
  EXPECT_EQ(ProfileGetString("Sprint", "Tunnistimet", "", WorkFilePath("Tikora.ini")), "1");
}

TEST_F(FisSprintQuartersTest, SelectedQualifiersMoveByHandAndListsAreSaved) {
  ScriptDialog("FISSPRINTTI", [&](Hwnd d) {
    Click(d, kCreate);
    Click(d, kKeepBibs);
    // Rows 0 and 2 are placings 1 and 3; leaving out row 1 shows that a gap in the selection is
    // respected.
    ListBoxSetSel(Item(d, kQualifiers), true, 0);
    ListBoxSetSel(Item(d, kQualifiers), true, 2);
    Click(d, kHere1 + 1);
    EXPECT_EQ(GetDlgItemText(d, kStatus), "Siirto tehty");
    EXPECT_EQ(ListBoxGetCount(Item(d, kQualifiers)), 28);
    Type(d, kRankList1, "short");
    EXPECT_TRUE(IsWindowEnabled(Item(d, kSaveLists)));
    Click(d, kSaveLists);
    EXPECT_EQ(GetDlgItemText(d, kStatus), "Sijoitustietoja on liian v\xe4h\xe4n.");
    Click(d, kDone);
  });
  OpenFisSprintQuarters(owner);
  // Qualifier 3 is copied before qualifier 1, so the selection is worked from its end. The track,
  // counted from 0, is the number in the heat after the copy: 1 and then 2, shown as lanes 2 and
  // 3.
  EXPECT_EQ(Heat("H21_Q2"), (std::vector<std::pair<int, int>>{{3, 2}, {1, 3}})) << "lanes by the count after each copy";
  // The fallback comes back, so the refused list was not written, while the second list is in the
  // file: one bad list does not hold back a good one.
  EXPECT_EQ(ProfileGetString("FIS", "QUARTER_1", "<none>", WorkFilePath("Tikora.ini")), "<none>");
  EXPECT_EQ(ProfileGetString("FIS", "QUARTER_2", "", WorkFilePath("Tikora.ini")), "4,7,14,17,24,27");
}

// A slip in the going-on count, the next bib or the copies is told, and no qualifier
// moves and nothing is printed: "-5" and "70000" would have been bibs nobody can have,
// "x" copies once printed one.
TEST_F(FisSprintQuartersTest, ASlipInTheCountOrTheNextBibIsToldAndMovesNothing) {
  // The columns are the field, the text typed, the button clicked and the message expected.
  // "999,999" is refused whole and not cut at the comma.
  const NumberSlip slips[] = {
      {kGoingOn, "-1", kDistribute, "Jatkajien m\xe4\xe4r\xe4: \"-1\" ei kelpaa, anna luku 1 - 42"},
      {kGoingOn, "999,999", kDistribute, "Jatkajien m\xe4\xe4r\xe4: \"999,999\" ei kelpaa, anna luku 1 - 42"},
      {kNextBib, "-5", kDistribute, "Seuraava l\xe4ht\xf6numero: \"-5\" ei kelpaa, anna luku 1 - 9999"},
      {kNextBib, "70000", kHere1, "Seuraava l\xe4ht\xf6numero: \"70000\" ei kelpaa, anna luku 1 - 9999"},
      {kCopies, "x", kStartLists, "Kopiot: \"x\" ei kelpaa, anna luku 1 - 99"},
      {kCopies, "0", kStartLists, "Kopiot: \"0\" ei kelpaa, anna luku 1 - 99"},
  };
  ScriptDialog("FISSPRINTTI", [&](Hwnd d) {
    Click(d, kCreate);
    for (const NumberSlip& slip : slips) {
      // Selected anew for each slip, so that the move button has a qualifier it could have moved;
      // with nothing selected, unchanged lists would prove little.
      ListBoxSetSel(Item(d, kQualifiers), true, 0);
      TrySlip(d, slip, [&] {
        EXPECT_EQ(ListBoxGetCount(Item(d, kQualifiers)), 30);
        for (int h = 0; h < kQuarterFinals; ++h) EXPECT_EQ(ListBoxGetCount(Item(d, kHeatList1 + h)), 0) << h;
      });
    }
    Click(d, kDone);
  });
  OpenFisSprintQuarters(owner);
  EXPECT_TRUE(Heat("H21_Q1").empty());
}

}  // namespace
}  // namespace tikora
