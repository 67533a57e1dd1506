// The split and lap pages of the competitor sheet: changes made in the point list at once,
// announced once each, and kept whatever the sheet's Cancel.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/found_changes.h"
#include "core/competitor_table.h"
#include "core/point_nodes.h"
#include "services/history_window.h"
#include "platform/window/headless.h"
#include "platform/window/message_box.h"
#include "registration/aux_classes.h"
#include "registration/sheet_controls.h"
#include "registration/tests/sheet_fixture.h"
#include "platform/files.h"
#include "results/print_layer.h"
#include "results/split_lists.h"

namespace tikora {
namespace {

using namespace platform;
using namespace sheet_ids;

// Each test edits one competitor of class 1, which has a shooting at 2.5 km and a passing at 5 km.
// Edit runs the sheet with the given steps and then the search for changes; Value reads what the
// point list holds afterwards.
class CompetitorPointPagesTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    index = AddCompetitor(1, 5, "Virtanen Matti", false);
    // Times are hundredths of a second counted from midnight: 3600000 is 10.00.00, and a passing
    // typed as 10.20.00,00 becomes 3720000.
    CompetitorAt(index).startTime = 3600000;
    SetClassPointNode(1, 2.5f, 6000, 'B', 'V', 70);
    SetClassPointNode(1, 5.0f, 100000, 'V', 'V', 70);
    Clock().defaultPrecision = kPrecisionHundredths;
    // This has to come after the rest of the set-up. Whatever is added later counts as a change,
    // and the next FindChanges would announce it along with the test's own edits.
    TakeAllAsKnown();  // the other workstations hold this
  }
  // The sheet, then what changed found and sent, as the main window does after it.
  int Edit(const std::function<void(Hwnd)>& steps, int button = PSBTN_OK) {
    // The script is registered first because EditCompetitor runs the sheet and returns only when
    // it is closed. The button is pressed after all steps, so a box that the button brings up must
    // be scripted within the steps.
    ScriptDialog("KILPAILIJA", [&, button](Hwnd sheet) {
      steps(sheet);
      EXPECT_TRUE(PropSheetPressButton(sheet, button));
    });
    const int shown = EditCompetitor(owner, index);
    // Announcements are made here and not while the sheet is open, so tests look at the events
    // only after Edit, and several edits of one point within a sheet count as one change.
    FindChanges();
    return shown;
  }
  // The pages use the same id for their list boxes, so the list can only be found through its
  // page.
  Hwnd List(Hwnd page) { return Item(page, kPointListBoxId); }
  // The key is the distance for a split, the control code for a punch and the negative lap number
  // for a lap. A missing value reads as 0, which is how the tests recognise a deleted or refused
  // one.
  uint32_t Value(float key, uint8_t kind) {
    uint32_t v = 0;
    return GetCompetitorPointValue(CompetitorAt(index), key, kind, &v) >= 0 ? v : 0;
  }
  int index = -1;
};

TEST_F(CompetitorPointPagesTest, SplitsAndMissesAreStoredAtOnceAndSentEvenAfterCancel) {
  EventOutputMask() = 0x80;
  // Starts the count from zero, so that adding the competitor in the set-up is not part of the 1
  // expected below.
  Event().changeCounter.Reset();
  Edit(
      [&](Hwnd sheet) {
        Hwnd page = ShowPage(sheet, 2);
        ASSERT_EQ(ListBoxGetCount(List(page)), 2);
        // The box is ticked when the page opens; the test of a deleted split relies on this and
        // does not touch it.
        EXPECT_TRUE(IsDlgButtonChecked(page, kSplitReturn));
        EXPECT_TRUE(UserSelectItem(List(page), 0));  // the shooting at 2.5 km
        Type(page, kSplitMisses, "2");
        Click(page, kSplitChange);
        EXPECT_TRUE(UserSelectItem(List(page), 1));
        Type(page, kSplitPassing, "10.20.00,00");
        Click(page, kSplitChange);
        EXPECT_NE(ListBoxGetText(List(page), 1).find("10.20.00"), std::string::npos);
      },
      PSBTN_CANCEL);
  EXPECT_EQ(Value(2.5f, 'B'), 2u);
  EXPECT_EQ(Value(5.0f, 'V'), 3720000u) << "Cancel leaves the point list";
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(Count('B'), 1);
  EXPECT_EQ(Count('V'), 1);
  auto sent = [&](char kind) {
    return *std::find_if(events.begin(), events.end(), [kind](const AnnouncedEvent& e) { return e.kind == kind; });
  };
  // The point list holds the plain number, 2, and the announcement carries it times 100.
  EXPECT_EQ(sent('B').value, 200) << "two misses are sent as 200";
  EXPECT_EQ(sent('V').value, 3720000);
  // The competitor's record changed: it counts once, although the sheet was cancelled.
  EXPECT_EQ(Event().changeCounter.Value(), 1) << "counted although the sheet was cancelled";
}

// A passing typed as a time of day without a fraction is read from the hour, as the
// class sheet reads a first start; with a fraction as it is shown.
TEST_F(CompetitorPointPagesTest, APassingTypedWithoutAFractionIsATimeOfDay) {
  // 10.21.30 is 37290 seconds and gives 3729000; 10.21 has no seconds and gives 3726000. The
  // single digit in "10.21.30,5" means tenths, so it adds 50 hundredths and not 5.
  const struct Case {
    const char* typed;
    uint32_t value;
  } cases[] = {{"10.21.30", 3729000u}, {"10.21", 3726000u}, {"10.21.30,5", 3729050u}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Edit([&](Hwnd sheet) {
      Hwnd page = ShowPage(sheet, 2);
      EXPECT_TRUE(UserSelectItem(List(page), 1));
      Type(page, kSplitPassing, c.typed);
      Click(page, kSplitChange);
    });
    EXPECT_EQ(Value(5.0f, 'V'), c.value);
  }
}

TEST_F(CompetitorPointPagesTest, ADeletedSplitReturnsToTheTimeList) {
  // The passing is stored before the sheet opens, so that the page has a time to delete and to
  // hand back.
  SetPointNode(true, index, 5.0f, 3720000, 'V');
  Edit([&](Hwnd sheet) {
    Hwnd page = ShowPage(sheet, 2);
    EXPECT_TRUE(UserSelectItem(List(page), 1));
    Click(page, kSplitDelete);
    EXPECT_EQ(GetDlgItemText(page, kSplitPassing), "10.20.00,00") << "the time stays at hand";
  });
  EXPECT_EQ(Value(5.0f, 'V'), 0u);
  // The deleted time goes back as a message to the main window, so the queue is emptied before the
  // log is searched.
  PumpMessages();
  bool returned = false;
  for (const Received& r : mainLog)
    returned |= r.message == kMsgAddTime && r.lParam == 3720000 && (r.wParam >> 16) == 'X';
  EXPECT_TRUE(returned);
}

// Each edit of a split, a shooting or a lap writes its line in the open timing history,
// as a received one does.
TEST_F(CompetitorPointPagesTest, EveryPointEditWritesItsTimingHistoryLine) {
  // The lap steps need a class with a lap count, here 3; without limits the page refuses to add a
  // lap.
  SetLapTimeLimits(1, 6000, 30000, 3);
  HistoryWindow().Reset();
  ToggleJournalWindow(AppState().mainWindow, 0);
  ASSERT_NE(HistoryWindow().window.load(), 0u);
  const Hwnd journal = GetDlgItem(HistoryWindow().window.load(), kHistoryList);
  struct Step {
    int page;
    int row;  // -1: no row chosen
    std::vector<std::pair<int, const char*>> typed;
    int button;
  };
  // The steps build on each other: the third deletes the passing stored by the second, and the
  // last two work on the lap added by the fourth. The lap change keeps number 1, the number of its
  // row, because another number would bring up a question.
  const Step steps[] = {
      {2, 0, {{kSplitMisses, "2"}}, kSplitChange},
      {2, 1, {{kSplitPassing, "10.20.00,00"}}, kSplitChange},
      {2, 1, {}, kSplitDelete},
      {3, -1, {{kLapNumber, "1"}, {kLapPassing, "10.05.00,00"}}, kLapAdd},
      {3, 0, {{kLapNumber, "1"}, {kLapPassing, "10.06.00,00"}}, kLapChange},
      {3, 0, {}, kLapDelete},
  };
  Edit([&](Hwnd sheet) {
    for (const Step& step : steps) {
      Hwnd page = ShowPage(sheet, step.page);
      if (step.row >= 0) EXPECT_TRUE(UserSelectItem(List(page), step.row));
      for (const auto& [id, text] : step.typed) Type(page, id, text);
      const int before = ListBoxGetCount(journal);
      Click(page, step.button);
      // The count is compared around each single click, so a step that writes two lines cannot
      // make up for one that writes none.
      EXPECT_EQ(ListBoxGetCount(journal) - before, 1) << "button " << step.button;
    }
  });
  // The second toggle closes the journal and the reset clears its shared state, so that later
  // tests do not start with an open history.
  ToggleJournalWindow(AppState().mainWindow, 0);
  HistoryWindow().Reset();
}

// A lap number above the class's lap count is lowered to it: 7 becomes 3 and is stored under the
// key -3. The list shows the latest lap first, which puts lap 3 in row 0 and lap 1 in row 1.
TEST_F(CompetitorPointPagesTest, LapsAreCappedAndCannotBeCancelled) {
  SetLapTimeLimits(1, 6000, 30000, 3);
  Edit(
      [&](Hwnd sheet) {
        Hwnd page = ShowPage(sheet, 3);
        EXPECT_EQ(GetDlgItemInt(page, kLapMax), 3);
        Type(page, kLapNumber, "1");
        Type(page, kLapPassing, "10.05.00,00");
        Click(page, kLapAdd);
        Type(page, kLapNumber, "7");
        Type(page, kLapPassing, "10.10.00,00");
        Click(page, kLapAdd);
        EXPECT_EQ(ListBoxGetCount(List(page)), 2);
        EXPECT_EQ(ListBoxGetText(List(page), 0).substr(0, 3), "  3") << "lap 7 is stored as the last lap, 3";
        // The row of lap 1 with another number in "Kierros": asked first, No changes nothing.
        EXPECT_TRUE(UserSelectItem(List(page), 1));
        Type(page, kLapNumber, "2");
        ScriptMessageBox("Jatketaanko..", "Kierros eri kuin valitulla rivill\xe4", IDNO);
        Click(page, kLapChange);
        ASSERT_FALSE(ShownMessageBoxes().empty());
        EXPECT_EQ(MessageBoxDefaultButton(ShownMessageBoxes().back().type), IDNO) << "Enter keeps the other lap";
        // After No the field goes back to the number of the chosen row.
        EXPECT_EQ(GetDlgItemInt(page, kLapNumber), 1);
        // This box belongs to the Cancel that follows the steps: stored laps stay, and the user is
        // told so.
        ScriptMessageBox("Ei voida peruuttaa", "Muutos", IDOK);
      },
      PSBTN_CANCEL);
  // 10.05.00 is five minutes after the start at 3600000, which adds 30000.
  EXPECT_EQ(Value(-1.0f, 'C'), 3630000u);
  EXPECT_EQ(Value(-3.0f, 'C'), 3660000u);
}


// Both sheets are needed, in this order: the limits set between them take away the first reason
// for refusal and let the second one show.
TEST_F(CompetitorPointPagesTest, ALapThatCannotBeStoredIsToldAndStoresNothing) {
  // No lap limits: the class has no lap count. Then a lap number below 1 once limits exist.
  Edit(
      [&](Hwnd sheet) {
        Hwnd page = ShowPage(sheet, 3);
        Type(page, kLapNumber, "1");
        Type(page, kLapPassing, "10.05.00,00");
        ScriptMessageBox("Sarjalle ei ole annettu kierrosaikarajoja, kierrosta ei lis\xe4tty", "Kierrokset", IDOK);
        Click(page, kLapAdd);
        EXPECT_EQ(ListBoxGetCount(List(page)), 0);
      },
      PSBTN_OK);
  SetLapTimeLimits(1, 6000, 30000, 3);
  Edit(
      [&](Hwnd sheet) {
        Hwnd page = ShowPage(sheet, 3);
        // A number that is too low is refused with a message, unlike one that is too high, which
        // is lowered to the last lap.
        Type(page, kLapNumber, "0");
        Type(page, kLapPassing, "10.05.00,00");
        ScriptMessageBox("Anna kierroksen numero (1 tai enemm\xe4n)", "Kierrokset", IDOK);
        Click(page, kLapAdd);
        EXPECT_EQ(ListBoxGetCount(List(page)), 0);
      },
      PSBTN_OK);
  EXPECT_EQ(Value(-1.0f, 'C'), 0u);
}


// Two sheets are used. The first adds, deletes and prints punches and is cancelled; the second
// changes the competitor's own fields and is accepted.
TEST_F(CompetitorPointPagesTest, PunchesTagsAndTheAcceptedFlag) {
  EventOutputMask() = 0x80;
  TagId first{}, second{};
  first[0] = 0x11;
  second[0] = 0x99;
  CompetitorAt(index).tag = first;
  CompetitorAt(index).tag2 = second;
  Edit(
      [&](Hwnd sheet) {
        Hwnd page = ShowPage(sheet, 4);
        Type(page, kPunchControl, "31");
        Type(page, kPunchTime, "10.12.00,00");
        Click(page, kPunchAdd);
        Type(page, kPunchControl, "32");
        Type(page, kPunchTime, "10.20.00,00");
        Click(page, kPunchAdd);
        ASSERT_EQ(ListBoxGetCount(List(page)), 2);
        EXPECT_TRUE(UserSelectItem(List(page), 1));
        Click(page, kPunchDelete);
        EXPECT_EQ(ListBoxGetCurSel(List(page)), 0) << "the row before the deleted last one";
        const std::string path = temp.File("rastit.txt");
        // Printing goes through shared state, so the test lends it a file of its own and
        // afterwards resets both stream and mode, or later printing would use a closed file.
        PrintState().printMode = kPrintModeFile;
        PrintState().printStream = std::fopen(path.c_str(), "wb");
        Click(page, kPunchPrint);
        // The file is closed before it is read, because buffered text might otherwise not have
        // reached it.
        if (PrintState().printStream) std::fclose(PrintState().printStream);
        PrintState().printStream = nullptr;
        PrintState().printMode = kPrintModeNone;
        std::string printed;
        ReadWholeFile(path, &printed);
        // The page: title, the column heading, a blank, the name, a blank, then the rows.
        std::vector<std::string> lines;
        // Carriage returns and form feeds are dropped, so that lines compare as plain text
        // whatever line ends and page breaks the printer wrote.
        for (std::string line; const char ch : printed) {
          if (ch == '\n') {
            lines.push_back(line);
            line.clear();
          } else if (ch != '\r' && ch != '\f') {
            line += ch;
          }
        }
        const auto heading = std::find_if(lines.begin(), lines.end(),
                                          [](const std::string& l) { return l.find("Leimausaika") != l.npos; });
        ASSERT_NE(heading, lines.end()) << printed;
        // The rows below are reached by counting on from the heading line, so at least five lines
        // must exist from there.
        ASSERT_GE(lines.end() - heading, 5) << printed;
        EXPECT_EQ(*heading, std::string(10, ' ') + "Rasti" + std::string(10, ' ') + "Leimausaika  K\xe4ytetty" +
                                std::string(3, ' ') + "Sija" + std::string(3, ' ') + "Rastiv\xe4li  Sija");
        EXPECT_EQ(heading[1], "");
        EXPECT_EQ(heading[2], std::string(10, ' ') + "Virtanen Matti");
        EXPECT_EQ(heading[3], "");
        EXPECT_EQ(heading[4].substr(10, 7), "     31");
        // The time begins under its heading: 10 blanks, the 5 letters of "Rasti" and 10 more
        // blanks make 25. Eight characters are compared, which leaves out any fraction.
        EXPECT_EQ(heading[4].substr(25, 8), "10.12.00");
        const auto title = std::find_if(lines.begin(), heading,
                                        [](const std::string& l) { return l.find("Rastiv\xe4liajat") != l.npos; });
        // The search covers only the lines above the heading, so getting the heading itself back
        // means that no title was found.
        EXPECT_NE(title, heading) << "the page titled by its caption: " << printed;
        ScriptMessageBox("Ei voida peruuttaa", "Muutos", IDOK);
      },
      PSBTN_CANCEL);
  Edit([&](Hwnd sheet) {
    Hwnd page = ShowPage(sheet, 4);
    Click(page, kPunchAccepted);
    Type(page, kPunchTags, "12AB");
  });
  EXPECT_EQ(Value(31.0f, 'R'), 3672000u) << "the punch stays after the Cancel";
  EXPECT_EQ(Value(32.0f, 'R'), 0u);
  EXPECT_TRUE(CompetitorAt(index).flags & kFlagChecked);
  EXPECT_EQ(CompetitorAt(index).tag2, second) << "one tag here keeps the second";
  ASSERT_GE(events.size(), 3u);
  // Control 32 was added and deleted within one sheet, before FindChanges ran, so there was never
  // a difference to announce. The second sheet does not announce control 31 again.
  EXPECT_EQ(Count('R'), 1) << "the punch deleted before anybody had it is not sent";
  const auto punch = std::find_if(events.begin(), events.end(), [](const AnnouncedEvent& e) { return e.kind == 'R'; });
  ASSERT_NE(punch, events.end());
  // For a punch the distance field carries the control code.
  EXPECT_EQ(punch->distance, 31.0);
  EXPECT_EQ(punch->value, 3672000);
}

TEST_F(CompetitorPointPagesTest, MooseFieldsFollowTheClassMethod) {
  ClassAt(1).flags[2] = static_cast<uint8_t>(1 << 5);  // a normal moose race: one set
  const int aux = CreateClass(0, "APU", 0);
  // The kind is stored from bit 3 upwards in this byte, hence the shift; the assignment also
  // clears the byte's other bits.
  ClassAt(aux).flags[0] = static_cast<uint8_t>(kKindAuxiliary << 3);
  // A value other than 0 is set beforehand, so that writing the disabled, empty second set would
  // be noticed.
  CompetitorAt(index).secControl = 4;
  CompetitorAt(index).timePoints = 250;
  Edit([&](Hwnd sheet) {
    Hwnd page = ShowPage(sheet, 5);
    EXPECT_FALSE(IsWindowEnabled(Item(page, kExtraPlace2))) << "method 1 has no second set";
    // The page has a box for the auxiliary class, whose id is the base id plus the class index. It
    // must exist before it can be clicked.
    ASSERT_TRUE(Item(page, kExtraAuxBoxes + aux));
    Click(page, kExtraAuxBoxes + aux);
    Type(page, kExtraPlace1, "50");
    Type(page, kExtraShooting1, "101");
    Type(page, kExtraEstimate11, "120");
    // Apply stores the page while the sheet stays open, so the refreshed fields can be checked
    // before Edit presses OK.
    EXPECT_TRUE(PropSheetPressButton(sheet, PSBTN_APPLYNOW));
    EXPECT_EQ(GetDlgItemText(page, kExtraCorrect11), "") << "place 50 has no correct pair shown";
  });
  const Competitor& c = CompetitorAt(index);
  EXPECT_EQ(c.firControl, 50);
  // A count above the limit is dropped to 0 and not lowered to 100.
  EXPECT_EQ(c.firShooting, 0) << "more than 100 hits stores 0";
  EXPECT_EQ(c.firEstimate1, 120);
  EXPECT_EQ(c.secControl, 4) << "the disabled second set is not written";
  EXPECT_TRUE(IsAuxClassMember(aux, index));
}

}  // namespace
}  // namespace tikora
