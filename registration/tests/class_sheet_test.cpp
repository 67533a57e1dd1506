/*
 * Drives the class sheet through scripted dialogs and checks what ends up in the class records,
 * the settings file and the announced events. A test queues the message boxes it expects, then
 * calls Edit, which queues the steps on the sheet, opens it and returns its result: 1 after OK, 0
 * after Cancel. SetUp takes the current records as the known baseline, so that a later FindChanges
 * reports what the sheet altered. ClassSheet() is shared with the sheet itself: tests set its page
 * and precision before Edit and read from it which class is being edited.
 */
#include <gtest/gtest.h>

#include "core/found_changes.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "platform/ini.h"
#include "platform/window/headless.h"
#include "registration/class_delete.h"
#include "registration/sheet_controls.h"
#include "registration/tests/sheet_fixture.h"

namespace tikora {
namespace {

using namespace platform;
using namespace sheet_ids;

class ClassSheetTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    // An event of kind '=' is a rename: its record holds the old code in the six characters from
    // offset 1 and the new code in the six from offset 8.
    EventOutput().observer = [this](const AnnouncedEvent& e) {
      events.push_back(e);
      if (e.kind != '=') return;
      // Cuts the blank padding, so "H21   " gives "H21". An all-blank field gives an empty string,
      // since npos + 1 wraps round to 0.
      auto code = [&](size_t at) {
        std::string c = e.record.substr(at, 6);
        return c.substr(0, c.find_last_not_of(' ') + 1);
      };
      renames.emplace_back(code(1), code(8));
    };
    Event().classChangedBitmap.ClearAll();
    TakeAllAsKnown();  // what the other workstations hold
    Event().changeCounter.Reset();
    TakeAllAsKnown();  // the other workstations hold these classes
  }

  // The script has to be queued first, because ShowClassSheet runs the sheet to its end before it
  // returns. That is also why `steps` may be captured by reference. A button of 0 presses nothing
  // and leaves the closing to the steps.
  int Edit(int cls, const std::function<void(Hwnd)>& steps, int button = PSBTN_OK) {
    ScriptDialog("SARJA", [&, button](Hwnd sheet) {
      steps(sheet);
      if (button) {
        EXPECT_TRUE(PropSheetPressButton(sheet, button));
      }
    });
    return ShowClassSheet(owner, cls);
  }

  // Reads the six-character field with its blank padding, so expected values must be padded too,
  // as "H21   ".
  std::string Code(int cls) { return std::string(ClassAt(cls).code.data(), 6); }

  // Old code first, new code second, in the order the renames were announced.
  std::vector<std::pair<std::string, std::string>> renames;
};

TEST_F(ClassSheetTest, NamePageStoresCodeNameAndFlags) {
  EventOutputMask() = 0x80;
  ASSERT_EQ(Edit(1, [&](Hwnd sheet) {
              // The title starts with the class index and the code padded to its field width, then
              // the name.
              EXPECT_EQ(GetWindowText(sheet).substr(0, 11), "1: H21    M");
              EXPECT_NE(GetWindowText(sheet).find(" Lis\xe4tietoa"), std::string::npos);
              Hwnd page = ShowPage(sheet, 0);
              Type(page, kCode, "h21a");
              Type(page, kClassName, "Miehet A");
              Type(page, kDistance, "12,5");
              Type(page, kTechnique, "Vapaa");
              Click(page, kTimePlaces);  // placing not by time
              Click(page, kTeamResult);
              // The team-result click comes first: the box must be visible by then, before the
              // steps click it.
              EXPECT_TRUE(IsWindowVisible(Item(page, kOneOnly)));
              Click(page, kOneOnly);
              Click(page, kSprint);
              Click(page, kOwnPrecision);
            }),
            1);
  const ClassRecord& c = ClassAt(1);
  // The typed "h21a" is stored in upper case and padded to six characters.
  EXPECT_EQ(Code(1), "H21A  ");
  EXPECT_EQ(std::string(c.name.data(), 8), "Miehet A");
  EXPECT_FLOAT_EQ(c.distance, 12.5f);
  EXPECT_EQ(c.technique, 'V');
  // Clicking placing by time off shows in the record as the by-points flag being set.
  EXPECT_TRUE(c.flags[0] & kClassByPoints);
  EXPECT_EQ(ClassKindOf(c), kKindTeamResult);
  EXPECT_TRUE(c.flags[2] & kClassOneCommonTime);
  EXPECT_EQ(c.flags[2] & kClassSprintPhaseMask, 4) << "sprint without a phase is a final";
  EXPECT_EQ(c.precision, static_cast<uint8_t>(Clock().defaultPrecision));
  EXPECT_EQ(FindChanges(), 1) << "the class, found changed after the sheet as the main window does";
  ASSERT_EQ(renames.size(), 1u);
  EXPECT_EQ(renames[0], std::make_pair(std::string("H21"), std::string("H21A")));
  // -1 means that no class is under edit, so a closed sheet must put it back.
  EXPECT_EQ(ClassSheet().sheetClassIndex, -1);
}

// Leaving the page, OK and Cancel all check the code, so a bad one blocks all three and raises a
// box each time. "n21" clashes with class 2 in spite of its case, "X" has one character, and "1A"
// has two but begins with a digit.
TEST_F(ClassSheetTest, ABadCodeKeepsTheSheetOnTheNamePage) {
  struct Case {
    const char* code;
    const char* text;
    const char* caption;
  } cases[] = {
      {"n21", "Sama tunnus on jo 2=N21   ", "Sarjan tunnus ei kelpaa"},
      {"X", "X", "Tunnus on liian lyhyt"},
      {"1A", "1A", "Tunnus on liian lyhyt"},
  };
  for (const Case& k : cases) {
    ScriptMessageBox(k.text, k.caption, IDOK);  // leaving
    ScriptMessageBox(k.text, k.caption, IDOK);  // OK
    ScriptMessageBox(k.text, k.caption, IDOK);  // Cancel
    ASSERT_EQ(Edit(1, [&](Hwnd sheet) {
                Hwnd page = ShowPage(sheet, 0);
                Type(page, kCode, k.code);
                EXPECT_FALSE(PropSheetSetCurSel(sheet, 1));
                EXPECT_FALSE(PropSheetPressButton(sheet, PSBTN_OK));
                EXPECT_FALSE(PropSheetPressButton(sheet, PSBTN_CANCEL));
                EXPECT_EQ(PropSheetGetCurSel(sheet), 0);
                // A valid code must be back before Edit presses Cancel, or that press would be
                // refused as well.
                Type(page, kCode, "H21");
              }, PSBTN_CANCEL),
              0);
    EXPECT_EQ(Code(1), "H21   ") << k.code;
  }
}

// Changing the page stores the page being left, so the Cancel that follows returns 0 but does not
// take the new code back. The class's remarks are filed under its code and must move from section
// H21 to M21.
TEST_F(ClassSheetTest, ARenameStoredOnLeavingIsToldEvenAfterCancel) {
  CommentFile().fileName = temp.File("kisa.txt");
  ASSERT_TRUE(ProfileWriteString("H21", "1", "Sarjan huomautus", CommentFile().fileName));
  EventOutputMask() = 0x80;
  ASSERT_EQ(Edit(1, [&](Hwnd sheet) {
              Type(ShowPage(sheet, 0), kCode, "M21");
              ShowPage(sheet, 1);
            }, PSBTN_CANCEL),
            0);
  EXPECT_EQ(Code(1), "M21   ");
  // As the window thread does after the command.
  EXPECT_GE(FindChanges(), 1) << "a store on leaving is a change of the class";
  EXPECT_GE(Event().changeCounter.Value(), 1);
  // A second pass must not announce the rename again: the list still holds one entry.
  FindChanges();
  ASSERT_EQ(renames.size(), 1u);
  EXPECT_EQ(ProfileGetString("M21", "1", "", CommentFile().fileName), "Sarjan huomautus");
}

TEST_F(ClassSheetTest, DefaultNameIsMadeOnlyFromAFreeCode) {
  // One box is enough here: the make-name click raises it, and H21 is typed back before Cancel
  // checks the code again.
  ScriptMessageBox("Sama tunnus on jo 2=N21   ", "Sarjan tunnus ei kelpaa", IDOK);
  ASSERT_EQ(Edit(1, [&](Hwnd sheet) {
              Hwnd page = ShowPage(sheet, 0);
              Type(page, kCode, "N21");
              Click(page, kMakeName);
              EXPECT_EQ(Code(1), "H21   ") << "a taken code is not stored";
              Type(page, kCode, "H21");
            }, PSBTN_CANCEL),
            0);
}

// Index 0 is the competition header, which shares the sheet with the classes but gets other labels
// and no make-name button.
TEST_F(ClassSheetTest, TheHeaderIsEditedLikeAClassWithItsOwnLabels) {
  ASSERT_EQ(Edit(0, [&](Hwnd sheet) {
              Hwnd page = ShowPage(sheet, 0);
              EXPECT_EQ(GetDlgItemText(page, kCodeLabel), "Kisan tunnus");
              EXPECT_EQ(GetWindowText(Item(page, kDrawn)), "Ei l\xe4ht\xf6" "aikamuutoksia");
              EXPECT_FALSE(IsWindowVisible(Item(page, kMakeName)));
              Type(page, kCode, "12");
            }),
            1);
  EXPECT_EQ(Code(0), "12    ") << "the competition code need not begin with a letter";
}

TEST_F(ClassSheetTest, MovingTheClassKeepsTheSheetOnIt) {
  ASSERT_EQ(Edit(1, [&](Hwnd sheet) {
              Hwnd page = ShowPage(sheet, 0);
              Type(page, kOrderNumber, "2");
              Click(page, kMoveClass);
              // The index follows the class from 1 to 2. Without that, the name typed next would
              // land on the class that took place 1.
              EXPECT_EQ(ClassSheet().sheetClassIndex, 2);
              Type(page, kClassName, "Siirretty");
            }),
            1);
  EXPECT_EQ(Code(2), "H21   ");
  EXPECT_EQ(std::string(ClassAt(2).name.data(), 9), "Siirretty");
}

// With "*" the number passed is a class index. Deleting class 1 moves N21 from 2 to 1 and D21 from
// 3 to 2, and the sheet must go on editing N21 at its new place.
TEST_F(ClassSheetTest, ARemoteClassDeleteBeforeTheSheetsClassIsFollowed) {
  ASSERT_EQ(CreateClass(0, "D21", 0), 3);
  ASSERT_EQ(Edit(2, [&](Hwnd sheet) {
              Hwnd page = ShowPage(sheet, 0);
              EXPECT_EQ(DeleteCompetitorByBib(2, "*"), -2) << "the class under edit stays";
              EXPECT_EQ(DeleteCompetitorByBib(1, "*"), 1);
              EXPECT_EQ(ClassSheet().sheetClassIndex, 1);
              Type(page, kClassName, "Naiset");
            }),
            1);
  EXPECT_EQ(Event().ClassCount(), 2);
  EXPECT_EQ(Code(1), "N21   ");
  EXPECT_EQ(std::string(ClassAt(1).name.data(), 6), "Naiset");
  EXPECT_EQ(Code(2), "D21   ");
}

// Class 1 uses bibs 1 to 10, and two reserve bibs make 12 the previous bib. Times are in
// hundredths of a second and intervals in seconds, so its tenth start is 9 * 3000 after 10.00.00,
// at 10.04.30.
TEST_F(ClassSheetTest, StartPageChainsAfterThePreviousClassWithReserveBibs) {
  ClassRecord& previous = ClassAt(1);
  previous.firstNumber = 1;
  previous.athletes = 10;
  previous.firstStart = 3600000;
  previous.latestStart = 3600000 + 9 * 3000;
  previous.interval = 30;
  previous.parallel = 1;
  ClassAt(2).athletes = 4;
  // The sheet opens on this page, so the steps can fetch page 1 without switching to it.
  ClassSheet().lastPage = 1;
  ASSERT_EQ(Edit(2, [&](Hwnd sheet) {
              Hwnd page = PropSheetGetPage(sheet, 1);
              // A failed ASSERT inside the steps leaves just the lambda; Edit then still presses
              // the button.
              ASSERT_TRUE(page);
              EXPECT_EQ(GetDlgItemText(page, kReserve), "2");
              EXPECT_EQ(GetDlgItemText(page, kPreviousBib), "12");
              EXPECT_EQ(GetDlgItemText(page, kPreviousStart), "10.04.30,00");
              Type(page, kFirstBib, "13");
              Type(page, kInterval, "1.30");
              Type(page, kParallel, "2");
              Click(page, kChain);
              // Bib 13 is 12 intervals of 30 s after bib 1: 10.00.00 plus 6 minutes, stored as
              // 3600000 + 36000.
              EXPECT_EQ(GetDlgItemText(page, kFirstStart), "10.06.00,0") << "bib 13 in class 1's sequence";
              // Four athletes and two reserves take bibs 13 to 18. Two at a time they fill three
              // start slots, so the last one is two intervals of 1.30 after 10.06.00.
              EXPECT_EQ(GetDlgItemText(page, kLastBib), "18");
              EXPECT_EQ(GetDlgItemText(page, kLastStart), "10.09.00");
              Click(page, kWholeSeconds);
              EXPECT_EQ(GetDlgItemText(page, kFirstStart), "10.06.00");
              Type(page, kReserve, "3");
            }),
            1);
  const ClassRecord& c = ClassAt(2);
  EXPECT_EQ(c.firstNumber, 13);
  EXPECT_EQ(c.firstStart, 3600000 + 36000);
  EXPECT_EQ(c.interval, 90);
  EXPECT_EQ(c.parallel, 2);
  EXPECT_EQ(ProfileGetInt("Oletus", "Varanumerot", 0, WorkFilePath("Tikora.ini")), 3);
  FindChanges();  // as the window thread does after the command
  EXPECT_TRUE(Event().classChangedBitmap.Test(2));
}

// With no class before it, class 1 counts from the header's first bib, with no reserve added. Bib
// 105 is four intervals of 60 s after 101, which gives 10.04.00.
TEST_F(ClassSheetTest, ClassOneChainsAfterTheCompetitionDefaults) {
  CompetitionHeader& h = Event().Header();
  h.firstNumber = 101;
  h.firstStart = 3600000;
  h.interval = 60;
  h.parallel = 1;
  ClassSheet().lastPage = 1;
  ClassSheet().startPagePrecision = '=';
  ASSERT_EQ(Edit(1, [&](Hwnd sheet) {
              Hwnd page = PropSheetGetPage(sheet, 1);
              EXPECT_EQ(GetDlgItemText(page, kPreviousBib), "101");
              Type(page, kFirstBib, "105");
              Click(page, kChain);
              EXPECT_EQ(GetDlgItemText(page, kFirstStart), "10.04.00");
            }),
            1);
  EXPECT_EQ(ClassAt(1).firstStart, 3600000 + 24000);
}

// No class starts before class 1: its sheet shows its own first start where a later
// class shows the previous class's last one, not the competition's default first start.
TEST_F(ClassSheetTest, TheFirstClassShowsNoPreviousClassesLastStart) {
  // The three times differ (11.01.30, 12.30.00 and 10.00.00), so the text on the page tells which
  // one it was taken from.
  Event().Header().firstStart = 3969000;  // the shipped default " 11.01.30,0"
  Event().Header().latestStart = 4500000;
  ClassAt(1).firstStart = 3600000;
  ClassSheet().lastPage = 1;
  ASSERT_EQ(Edit(1, [&](Hwnd sheet) {
              Hwnd page = PropSheetGetPage(sheet, 1);
              EXPECT_EQ(GetDlgItemText(page, kPreviousStart), "10.00.00,00");
            }),
            1);
}

TEST_F(ClassSheetTest, AnIntervalTheRecordCannotHoldIsRefused) {
  ClassSheet().lastPage = 1;
  // The first box belongs to leaving the page and the second to OK. "10.00.00" would be 36000 in
  // the seconds the record counts.
  ScriptMessageBox("-30", "L\xe4ht\xf6v\xe4li ei kelpaa", IDOK);
  ScriptMessageBox("10.00.00", "L\xe4ht\xf6v\xe4li ei kelpaa", IDOK);
  ASSERT_EQ(Edit(1, [&](Hwnd sheet) {
              Hwnd page = PropSheetGetPage(sheet, 1);
              Type(page, kInterval, "-30");
              EXPECT_FALSE(PropSheetSetCurSel(sheet, 0));
              Type(page, kInterval, "10.00.00");
              EXPECT_FALSE(PropSheetPressButton(sheet, PSBTN_OK));
              Type(page, kInterval, "45");
            }),
            1);
  EXPECT_EQ(ClassAt(1).interval, 45);
}

// The first start is a time of day: typed without a fraction it is read from the hour,
// whatever the precision; a comma still marks the fraction.
TEST_F(ClassSheetTest, AFirstStartTypedWithoutAFractionIsATimeOfDay) {
  struct Case {
    const char* typed;
    char precision;
    TimeValue read;
  };
  // Two fields without a comma are hours and minutes, so "11.00" is 11 hours. With a comma they
  // are minutes and seconds, so "11.00,00" is 11 minutes, or 66000.
  const Case cases[] = {
      {"11.00.00", kPrecisionHundredths, 11 * 360000},
      {"11:00:00", kPrecisionHundredths, 11 * 360000},
      {"9.30.15", kPrecisionHundredths, 9 * 360000 + 30 * 6000 + 1500},
      {"11.00.00,5", kPrecisionHundredths, 11 * 360000 + 50},
      {"11.00,00", kPrecisionHundredths, 11 * 6000},
      {"11.00.00", kPrecisionSeconds, 11 * 360000},
      {"11.00", kPrecisionHundredths, 11 * 360000},
      {"9:30", kPrecisionSeconds, 9 * 360000 + 30 * 6000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    ClassSheet().lastPage = 1;
    ClassSheet().startPagePrecision = c.precision;
    ASSERT_EQ(Edit(1, [&](Hwnd sheet) { Type(PropSheetGetPage(sheet, 1), kFirstStart, c.typed); }), 1);
    EXPECT_EQ(ClassAt(1).firstStart, c.read);
  }
}

// The defaults go to the settings file at the click, so Cancel does not undo them. The time is
// written out with its hundredths, while the interval keeps the form it was typed in.
TEST_F(ClassSheetTest, DefaultsAreWrittenAsTyped) {
  ClassSheet().lastPage = 1;
  ASSERT_EQ(Edit(1, [&](Hwnd sheet) {
              Hwnd page = PropSheetGetPage(sheet, 1);
              Type(page, kFirstStart, "11.00.00");
              Type(page, kInterval, "0.30");
              Click(page, kMakeDefaults);
            }, PSBTN_CANCEL),
            0);
  const std::string ini = WorkFilePath("Tikora.ini");
  EXPECT_EQ(ProfileGetString("Oletus", "H", "", ini), "11.00.00,00") << "the time as it is read again";
  EXPECT_EQ(ProfileGetString("Oletus", "J", "", ini), "0.30");
}

}  // namespace
}  // namespace tikora
