// Keys in the heat lists of the FIS and three-round sprint dialogs: Up and Down move the
// selection, Del selects and then deletes (asking first), F5 opens the competitor sheet,
// and the dialog refreshes itself afterwards as each one does.
#include "starts/heat_dialogs.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/text_utils.h"
#include "network/event_apply.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/headless.h"
#include "registration/class_delete.h"
#include "registration/competitor_sheet.h"
#include "registration/tests/sheet_fixture.h"
#include "results/placings.h"
#include "starts/fis_sprint_finals_dialog.h"
#include "starts/fis_sprint_quarters_dialog.h"
#include "starts/fis_sprint_semis_dialog.h"
#include "starts/heat_classes.h"
#include "starts/sprint_overall.h"
#include "starts/three_round_finals_dialog.h"
#include "starts/three_round_points_dialog.h"
#include "starts/three_round_semis_dialog.h"

namespace tikora {
namespace {

using namespace platform;

// Sends list box keys straight to the dialogs that own the heat lists and checks the selection,
// the question, the deletion or sheet, and the refilled lists. A script is set before the dialog
// or message box it answers opens, and runs while that one is up, so scripts nest when a key opens
// something inside a dialog. Rows lead to competitors by table index, which a deletion can shift,
// so rows are read again after a change. Styles are checked for six dialogs, while keys are sent
// in the quarter-final and semi-final ones.
constexpr int32_t kNoon = 4320000;

class HeatListKeysTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    // Kept apart from SetUp, which runs once per test, so that a test can rebuild the event for
    // each of its cases.
    MakeEvent();
  }
  // H21, a complete sprint class of 30 with their results.
  void MakeEvent() {
    Event().Reset(120, 20);
    ASSERT_EQ(CreateClass(0, "H21", 0), 1);
    ListSummary().Reset();
    ClassAt(1).flags[0] |= kClassComplete;
    ClassAt(1).flags[1] |= kClassSprint;
    ClassAt(1).flags[2] = 1;
    // The time grows with k, from 18050 to 19500, so bib 100 + k is also the k-th fastest.
    for (int k = 1; k <= 30; ++k) {
      const int i = AddCompetitor(1, 100 + k, "Sprintteri " + std::to_string(k), false);
      Competitor& c = CompetitorAt(i);
      c.startTime = kNoon;
      c.totalTime = 18000 + 50 * k;
      c.finishTime = kNoon + c.totalTime;
    }
    Sarjatarkistus();
    ListSummary().lastListedClass = 1;
  }
  // Asks the owner as a list box does when a key is pressed, with the key in the low word and the
  // caret row in the high word. An answer of -2 means that the dialog has dealt with the key, -1
  // that the list is to act on it. The list itself never gets the key here, so a changed selection
  // is the dialog's work.
  static LResult Key(Hwnd d, int listId, uint32_t key, int caret) {
    return SendMessage(d, WM_VKEYTOITEM, MakeWParam(key, static_cast<uint32_t>(caret)), GetDlgItem(d, listId));
  }
  std::vector<std::string> Rows(Hwnd d, int id) {
    std::vector<std::string> rows;
    for (int k = 0; k < ListBoxGetCount(Item(d, id)); ++k) rows.push_back(ListBoxGetText(Item(d, id), k));
    return rows;
  }
  // The index holds until someone earlier in the table is deleted, as those after him move down by
  // one.
  int RowCompetitor(Hwnd d, int id, int row) { return static_cast<int>(ListBoxGetItemData(Item(d, id), row)); }
  // Reads the record as it stands, so the text must be built while the competitor is still in the
  // table. It names both his bib and his table index.
  std::string DeleteQuestion(int i) {
    char text[160];
    std::snprintf(text, sizeof text, "Nro %d (karsina=%d)  %s", CompetitorAt(i).bib, i,
                  TrimmedField(CompetitorAt(i).name.data(), 32).c_str());
    return text;
  }
};

// Without LBS_WANTKEYBOARDINPUT a list box would not pass its keys to the dialog, and the other
// tests would not notice, since they send the message themselves.
TEST_F(HeatListKeysTest, EveryHeatListOfTheSixDialogsReportsItsKeys) {
  struct Case {
    const DialogTemplate& dialog;
    std::vector<int> lists;
  } cases[] = {
      {FisSprintQuartersTemplate(), {1334, 1335, 1336, 1337, 1338}},
      {FisSprintSemisTemplate(), {1334, 1335, 1336, 1337, 1338, 2011, 2012}},
      {FisSprintFinalsTemplate(), {2011, 2012, 1341, 1342}},
      {ThreeRoundSemisTemplate(), {1334, 1335, 1336, 1337, 1338}},
      {ThreeRoundFinalsTemplate(), {1334, 1335, 1336, 1337, 1338, 2011, 2012, 2013, 2014, 2015}},
      {ThreeRoundPointsTemplate(), {2011, 2012, 2013, 2014, 2015}},
  };
  for (const Case& c : cases) {
    for (int id : c.lists) {
      const ControlTemplate* list = nullptr;
      for (const ControlTemplate& control : c.dialog.controls)
        if (control.id == id) list = &control;
      ASSERT_NE(list, nullptr) << c.dialog.name << " " << id;
      EXPECT_TRUE(list->style & LBS_WANTKEYBOARDINPUT) << c.dialog.name << " " << id;
      EXPECT_TRUE(list->style & LBS_EXTENDEDSEL) << c.dialog.name << " " << id;
    }
  }
}

TEST_F(HeatListKeysTest, ArrowsSelectDelAsksAndDeletesF5EditsAndTheHeatsAreRefreshed) {
  using namespace quarter_ids;
  ScriptDialog("FISSPRINTTI", [&](Hwnd d) {
    Click(d, kCreate);
    Click(d, kDistribute);
    const Hwnd heat = Item(d, kHeatList1);
    ASSERT_EQ(ListBoxGetCount(heat), 6);

    // The row to move from comes with the message, not from the list's own caret: 0 goes down to
    // 1, while 0 going up and 5 going down stay where they are.
    EXPECT_EQ(Key(d, kHeatList1, VK_DOWN, 0), -2);
    EXPECT_TRUE(ListBoxGetSel(heat, 1));
    EXPECT_EQ(ListBoxGetCurSel(heat), 1) << "the caret follows";
    EXPECT_EQ(Key(d, kHeatList1, VK_UP, 0), -2);
    EXPECT_TRUE(ListBoxGetSel(heat, 0)) << "never above the first row";
    EXPECT_EQ(Key(d, kHeatList1, VK_DOWN, 5), -2);
    EXPECT_TRUE(ListBoxGetSel(heat, 5)) << "never below the last row";
    EXPECT_EQ(ListBoxGetCurSel(heat), 5);
    EXPECT_EQ(Key(d, kHeatList1, VK_SPACE, 5), -1) << "other keys are the list's own";

    // Del on a row that is not selected only selects it.
    ASSERT_FALSE(ListBoxGetSel(heat, 3));
    const int victim = RowCompetitor(d, kHeatList1, 3);
    const std::string victimName = TrimmedField(CompetitorAt(victim).name.data(), 32);
    EXPECT_EQ(Key(d, kHeatList1, VK_DELETE, 3), -2);
    EXPECT_TRUE(ListBoxGetSel(heat, 3));
    EXPECT_EQ(ListBoxGetCount(heat), 6);

    // After No the row stays selected, so the next Del asks again instead of just selecting.
    ScriptMessageBox(DeleteQuestion(victim), "Kilpailija poistetaan", IDNO);
    EXPECT_EQ(Key(d, kHeatList1, VK_DELETE, 3), -2);
    EXPECT_EQ(ListBoxGetCount(heat), 6) << "No keeps the competitor";

    const int before = Event().CompetitorCount();
    ScriptMessageBox(DeleteQuestion(victim), "Kilpailija poistetaan", IDYES);
    EXPECT_EQ(Key(d, kHeatList1, VK_DELETE, 3), -2);
    EXPECT_EQ(Event().CompetitorCount(), before - 1);
    EXPECT_EQ(ListBoxGetCount(heat), 5) << "the heat list is refilled";
    // The blank after the name keeps Sprintteri 1 from being found in Sprintteri 10.
    for (const std::string& row : Rows(d, kHeatList1)) EXPECT_EQ(row.find(victimName + " "), std::string::npos) << row;
    const int heatClass = FindClassByCode("H21_Q1");
    EXPECT_EQ(ClassAt(heatClass).athletes, 5) << "the classes are recounted";

    // F5 opens the caret row's competitor; the list shows what the sheet left.
    const int edited = RowCompetitor(d, kHeatList1, 0);
    // Written straight into the record, and the sheet is then closed with Cancel, so the new name
    // can reach the rows only if the list is filled again.
    FillField(CompetitorAt(edited).name.data(), 32, "Muokattu Nimi");
    ScriptDialog("KILPAILIJA", [&](Hwnd sheet) {
      EXPECT_TRUE(IsCompetitorUnderEdit(edited));
      EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_CANCEL));
    });
    EXPECT_EQ(Key(d, kHeatList1, VK_F5, 0), -2);
    bool shown = false;
    for (const std::string& row : Rows(d, kHeatList1)) shown |= row.find("Muokattu Nimi") != std::string::npos;
    EXPECT_TRUE(shown);
    Click(d, kDone);
  });
  OpenFisSprintQuarters(owner);
}

// An empty code box means that the semi-final class does not exist. F5 makes the missing classes
// even though the sheet is cancelled.
TEST_F(HeatListKeysTest, InTheSemiFinalDialogF5MakesTheMissingClassesAndDelOnlyLooksThemUp) {
  using namespace semi_ids;
  // The quarter-finals exist, the semi-finals not yet.
  const std::string letters = SprintStageLetters(true);
  int quarter = 0;
  for (char h = '1'; h <= '5'; ++h) {
    std::string name;
    const int cls = CreateHeatClass(StageHeatId("H21", kStageHeats, letters, h), &name, 1, kStageHeats, letters, true,
                                    h - '0', false);
    ASSERT_GE(cls, 1);
    if (h == '1') quarter = cls;
  }
  AddCompetitor(quarter, 201, "Eka Juoksija", false);
  AddCompetitor(quarter, 202, "Toka Juoksija", false);
  Sarjatarkistus();
  ScriptDialog("FISSPRINSEMI", [&](Hwnd d) {
    ASSERT_EQ(ListBoxGetCount(Item(d, kQuarterList1)), 2);
    EXPECT_EQ(GetDlgItemText(d, kSemiCode1), "");
    const int first = RowCompetitor(d, kQuarterList1, 0);
    // Del on an unselected row would only select it and ask nothing, so the row is selected first.
    ListBoxSetSel(Item(d, kQuarterList1), true, 0);
    ScriptMessageBox(DeleteQuestion(first), "Kilpailija poistetaan", IDYES);
    EXPECT_EQ(Key(d, kQuarterList1, VK_DELETE, 0), -2);
    EXPECT_EQ(ListBoxGetCount(Item(d, kQuarterList1)), 1) << "refreshed after the delete";
    EXPECT_EQ(GetDlgItemText(d, kSemiCode1), "") << "a delete makes no class";

    ScriptDialog("KILPAILIJA", [&](Hwnd sheet) { EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_CANCEL)); });
    EXPECT_EQ(Key(d, kQuarterList1, VK_F5, 0), -2);
    EXPECT_EQ(GetDlgItemText(d, kSemiCode1), "H21_S1") << "an edit makes the missing classes";
    EXPECT_EQ(GetDlgItemText(d, kSemiCode1 + 1), "H21_S2");
    Click(d, kDone);
  });
  OpenFisSprintSemis(owner);
}

// Del asks about a competitor; while the question is open another workstation's deletion
// arrives, of one listed before him (he moves down a place and the next one into his) or
// of him. The Yes takes the one asked about, or nobody when he is already gone.
TEST_F(HeatListKeysTest, AYesGivenWhileADeletionArrivesTakesTheCompetitorAskedAbout) {
  using namespace semi_ids;
  // A received deletion is carried out through this hook, so it is set before any block is applied
  // below.
  EventApply().deleteCompetitorByBib = DeleteCompetitorByBib;
  const struct {
    const char* name;
    int receivedBib;  // deleted by the other workstation while the question is open
    // The names remaining in the first quarter-final, in table order. Bib 203, Kolmas, is asked
    // about in both cases and is gone from both lists.
    std::vector<std::string> left;
  } cases[] = {{"an earlier one deleted", 201, {"Toka Juoksija", "Nelja Juoksija"}},
               {"the one asked about deleted", 203, {"Eka Juoksija", "Toka Juoksija", "Nelja Juoksija"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before deleted competitors and made heat classes, so the event is built anew.
    MakeEvent();
    const std::string letters = SprintStageLetters(true);
    int quarter = 0;
    for (char h = '1'; h <= '5'; ++h) {
      std::string name;
      const int cls = CreateHeatClass(StageHeatId("H21", kStageHeats, letters, h), &name, 1, kStageHeats, letters,
                                      true, h - '0', false);
      ASSERT_GE(cls, 1);
      if (h == '1') quarter = cls;
    }
    const char* names[] = {"Eka Juoksija", "Toka Juoksija", "Kolmas Juoksija", "Nelja Juoksija"};
    for (int k = 0; k < 4; ++k) AddCompetitor(quarter, 201 + k, names[k], false);
    Sarjatarkistus();
    ScriptDialog("FISSPRINSEMI", [&](Hwnd d) {
      int row = -1;
      for (int r = 0; r < ListBoxGetCount(Item(d, kQuarterList1)); ++r)
        if (CompetitorAt(RowCompetitor(d, kQuarterList1, r)).bib == 203) row = r;
      ASSERT_GE(row, 0);
      const int asked = RowCompetitor(d, kQuarterList1, row);
      ListBoxSetSel(Item(d, kQuarterList1), true, row);
      char bib[8];
      // Four digits with leading zeros, after a D and the six characters of the class code: 201 in
      // H21_Q1 gives DH21_Q10201.
      std::snprintf(bib, sizeof bib, "%04d", c.receivedBib);
      std::string deletion = "D" + std::string(ClassAt(quarter).code.data(), 6) + bib;
      // The question's text is built first; the deletion is applied while the question is open,
      // before the Yes counts. When 201 goes, the index in asked passes from Kolmas to Nelja, so a
      // deletion by the old index would take the wrong one.
      ScriptMessageBox(DeleteQuestion(asked), "Kilpailija poistetaan", IDYES, [&] { ApplyReceivedBlock(deletion); });
      EXPECT_EQ(Key(d, kQuarterList1, VK_DELETE, row), -2);
      Click(d, kDone);
    });
    OpenFisSprintSemis(owner);
    std::vector<std::string> left;
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      if (CompetitorAt(i).classIndex == quarter) left.push_back(TrimmedField(CompetitorAt(i).name.data(), 32));
    EXPECT_EQ(left, c.left);
  }
}

}  // namespace
}  // namespace tikora
