/*
 * Drives the moose entry dialogs through a headless window system and checks what they show,
 * store, write to the companion file and announce to other workstations. The fixture fills the
 * global event state with three classes and four runners. A test queues a script under a dialog's
 * template name and then opens that dialog, which runs the script as an operator would. Checks
 * inside the script see the open window; checks after the call see the stored records. Where
 * changes matter, TakeAllAsKnown sets the baseline before the dialog opens and FindChanges
 * compares with it afterwards, so that order must be kept.
 */
#include "disciplines/moose_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/found_changes.h"
#include "core/event_data.h"
#include "core/work_folder.h"
#include "disciplines/dialog_templates.h"
#include "results/moose_scoring.h"
#include "mainwindow/startup.h"
#include "network/event_output.h"
#include "platform/ini.h"
#include "platform/tests/temp_dir.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/headless.h"
#include "platform/window/tests/window_test_support.h"

namespace tikora {
namespace {

using platform::Hwnd;

// A failed ASSERT leaves this helper but not the script that called it, so the id is printed to
// tell which control refused the click.
void Click(Hwnd d, int id) { ASSERT_TRUE(platform::UserClick(platform::GetDlgItem(d, id))) << id; }
void Type(Hwnd d, int id, const std::string& text) {
  ASSERT_TRUE(platform::UserSetText(platform::GetDlgItem(d, id), text)) << id;
}
std::string Text(Hwnd d, int id) { return platform::GetDlgItemText(d, id); }
int Focused() { return platform::GetDlgCtrlID(platform::GetFocus()); }
// Enter in a field: the default button acts by the field that has the cursor.
void Enter(Hwnd d, int field, const std::string& text) {
  // The focus must move first, because the key goes to whatever has the cursor. A field that
  // cannot take the focus ends the helper here, so nothing is typed or sent.
  ASSERT_TRUE(platform::UserFocus(platform::GetDlgItem(d, field))) << field;
  Type(d, field, text);
  platform::UserPressKey(platform::VK_RETURN, 0);
}
// Reads the rows from the top down, so a comparison checks their order as well as their text.
std::vector<std::string> Lines(Hwnd d, int id) {
  Hwnd list = platform::GetDlgItem(d, id);
  std::vector<std::string> lines;
  for (int k = 0; k < platform::ListBoxGetCount(list); ++k) lines.push_back(platform::ListBoxGetText(list, k));
  return lines;
}

// A competition in a temporary folder with one class for each scoring method. The indexes 0 to 3
// used in the tests are places in the event table, not bibs: index 2 is bib 21 in class 2.
class MooseEntryTest : public platform::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    SetWorkFolder(dir_.path().string());
    Event().Reset(20, 5);
    Event().Header().seq = 3;
    CorrectEstimates().Reset();
    MooseEntryState().Reset();
    EventOutput().Reset();
    main_ = MakeRecordingWindow(&received_);
    // The window text is where the code under test can learn the name of the competition; the
    // companion file kisa.txt is expected beside it.
    platform::SetWindowText(main_, Competition());
    AppState().mainWindow = main_;
    // Class 1 "Normaalikisa", class 2 "Tuplakisa", class 3 "Hirvikävely".
    const int methods[] = {kMooseNormal, kMooseDouble, kMooseWalk};
    // Classes count from 1 while the array counts from 0. The method sits in the top three bits of
    // flags[2], hence the shift by 5.
    for (int cls = 1; cls <= 3; ++cls) {
      ClassRecord& c = ClassAt(cls);
      c.flags[0] = kClassByPoints;
      c.flags[2] = static_cast<uint8_t>(methods[cls - 1] << 5);
      c.basePoints = cls == 2 ? 600 : 300;
      // Counted in units of ten seconds, while results are in hundredths of a second: 360 units
      // are 3600 seconds, the same as a result of 360000.
      c.orderValue = 360;  // class best 1.00.00
    }
    AddRunner(0, 1, 11, "Virtanen Ville", 360000);   // on the class best
    AddRunner(1, 1, 12, "Laine Lauri", 361000);      // one unit behind
    AddRunner(2, 2, 21, "Koski Kalle", 362000);
    AddRunner(3, 3, 31, "Salo Sami", 400000);
    // Must agree with the runners added above, whose indexes run from 0 to 3 without a gap.
    Event().Header().athletes = 4;
  }
  void TearDown() override {
    AppState().Reset();
    // A test may have left an observer that refers to its own local vector. That vector is gone
    // once the test body ends, so the hook must not stay in the shared state.
    EventOutput().Reset();
    SetWorkFolder("");
    WindowTest::TearDown();
  }
  // Start times are spread by bib: 3600000 hundredths is 10.00.00, and bib 11 adds 33000, which is
  // 5 min 30 s, giving 10.05.30.
  void AddRunner(int i, int cls, int bib, const char* name, int32_t result) {
    Competitor& c = CompetitorAt(i);
    c.classIndex = static_cast<int16_t>(cls);
    c.bib = static_cast<int16_t>(bib);
    std::string padded(name);
    // Blanks fill the name to 32 characters and a longer one would be cut there, so the copy below
    // writes 32 characters whatever the name.
    padded.resize(32, ' ');
    std::copy(padded.begin(), padded.end(), c.name.begin());
    c.club.fill(' ');
    c.totalTime = result;
    c.startTime = 3600000 + bib * 3000;
  }
  std::string Competition() const { return dir_.File("kisa.kil"); }
  std::string Companion() const { return dir_.File("kisa.txt"); }

  testing::TempDir dir_;
  // The recording window is given this vector's address, so it belongs to the fixture and outlives
  // the test body.
  std::vector<Received> received_;
  Hwnd main_ = 0;
};

// The table opens with control 3 from the file, gains 4 and 1, has 3 changed and 1 removed, and is
// saved as 3 and 4. Rows are sorted by control number, not by order of entry, so the row to select
// depends on the edits made before it.
TEST_F(MooseEntryTest, CorrectDistancesAreEnteredChangedRemovedAndSaved) {
  platform::ProfileWriteString("HHARVIOT", "3", "110, 155", Companion());
  platform::ScriptDialog("HIRVIARVIOT", [&](Hwnd d) {
    EXPECT_EQ(Lines(d, kEstList), (std::vector<std::string>{" 3 = 110 ja 155 "}));
    EXPECT_FALSE(platform::IsWindowEnabled(platform::GetDlgItem(d, kEstSave)));
    Type(d, kEstPair, "120");
    Click(d, kEstAdd);
    EXPECT_EQ(Text(d, kEstStatus1), "Oikeat arviot puuttuvat");
    // No number: the one after the last line.
    Type(d, kEstPair, "120 ,  180");
    Click(d, kEstAdd);
    EXPECT_EQ(Text(d, kEstStatus1), "Arvio lis\xe4tty");
    // Having added control 4, the dialog proposes 5 as the next number.
    EXPECT_EQ(Text(d, kEstNumber), "5");
    Type(d, kEstNumber, "1");
    // A full stop separates the two numbers just as a comma or a blank does; it is not read as a
    // decimal point.
    Type(d, kEstPair, "90.100");
    Click(d, kEstAdd);
    EXPECT_EQ(Lines(d, kEstList),
              (std::vector<std::string>{" 1 = 90 ja 100 ", " 3 = 110 ja 155 ", " 4 = 120 ja 180 "}));
    // Row 1 is control 3, because control 1 has just been sorted in ahead of it.
    ASSERT_TRUE(platform::UserSelectItem(platform::GetDlgItem(d, kEstList), 1));
    EXPECT_EQ(Text(d, kEstPair), "110, 155");
    Type(d, kEstPair, "111 156");
    Click(d, kEstChange);
    EXPECT_EQ(Text(d, kEstStatus1), "Arvio vaihdettu");
    ASSERT_TRUE(platform::UserSelectItem(platform::GetDlgItem(d, kEstList), 0));
    Click(d, kEstRemove);
    EXPECT_EQ(Text(d, kEstStatus1), "Arvio poistettu");
    EXPECT_EQ(Text(d, kEstNumber), "1");
    Click(d, kEstSave);
    EXPECT_EQ(Text(d, kEstStatus1), "Arviot talletettu");
    EXPECT_FALSE(platform::IsWindowEnabled(platform::GetDlgItem(d, kEstSave)));
    Click(d, kEstClose);
  });
  ShowCorrectEstimates(main_);
  // Read back from the file: control 1 was added and removed again before the save, so it leaves
  // no key.
  EXPECT_EQ(platform::ProfileKeys("HHARVIOT", Companion()), (std::vector<std::string>{"3", "4"}));
  EXPECT_EQ(platform::ProfileGetString("HHARVIOT", "3", "", Companion()), "111, 156");
  EXPECT_EQ(GetCorrectEstimate1(1), 0);
}

// A range needs two numbers with the lower first, and the first three tries each break that. The
// range 11 to 21 takes in bibs 11, 12 and 21, so three competitors from two classes get both
// controls.
TEST_F(MooseEntryTest, ControlsAreGivenToABibRangeAndTheirUseShown) {
  TakeAllAsKnown();  // what the other workstations hold
  platform::ScriptDialog("HIRVIARVIOT", [&](Hwnd d) {
    Type(d, kEstFirstControl, "4");
    Type(d, kEstSecondControl, "7");
    Type(d, kEstBibRange, "21 11");
    Click(d, kEstAssign);
    EXPECT_EQ(Text(d, kEstStatus2), "Pienempi numero ensin");
    Type(d, kEstBibRange, "21");
    Click(d, kEstAssign);
    EXPECT_EQ(Text(d, kEstStatus2), "Anna alkunro, loppunro");
    Type(d, kEstBibRange, "11-21");  // '-' is no separator: one number
    Click(d, kEstAssign);
    EXPECT_EQ(Text(d, kEstStatus1), "Kilpailijoiden numerov\xe4li v\xe4\xe4rin");
    Type(d, kEstBibRange, "11, 21");
    Click(d, kEstAssign);
    EXPECT_EQ(Text(d, kEstStatus1), "Rastit 3 kilpailijalla");
    EXPECT_EQ(Text(d, kEstStatus2), "Molemmat arviorastit");
    // Switches the second control off, so bib 31 is given a first control alone and its secControl
    // stays 0.
    Click(d, kEstSecondBox);
    Type(d, kEstFirstControl, "5");
    Type(d, kEstBibRange, "31 31");
    Click(d, kEstAssign);
    EXPECT_EQ(Text(d, kEstStatus2), "Ensimm\xe4inen arviorasti");
    Type(d, kEstFirstControl, "4");
    Click(d, kEstShowUse);
    EXPECT_EQ(Text(d, kEstStatus1), "Rastin 4 k\xe4ytt\xf6 alkaa nro:11, aika:10.05.30,0");
    // The literal is split because a hex escape takes in every hex digit that follows; without the
    // break the "a" of "aika" would become part of \xf6.
    EXPECT_EQ(Text(d, kEstStatus2), "p\xe4\xe4ttyen nro:21, l\xe4ht\xf6" "aika:10.10.30,0, 3 kpl");
    Type(d, kEstFirstControl, "9");
    Click(d, kEstShowUse);
    EXPECT_EQ(Text(d, kEstStatus1), "Rasti 9 ei ole k\xe4yt\xf6ss\xe4");
    Click(d, kEstClose);  // the table did not change: no question
  });
  ShowCorrectEstimates(main_);
  FindChanges();  // as the main window does after the command
  EXPECT_EQ(CompetitorAt(0).firControl, 4);
  EXPECT_EQ(CompetitorAt(2).secControl, 7);
  EXPECT_EQ(CompetitorAt(3).firControl, 5);
  EXPECT_EQ(CompetitorAt(3).secControl, 0);
  EXPECT_TRUE(Event().changedBitmap.Test(3));
}

// A control given to a range of bibs scores the estimates already entered against its
// correct distances at once: a workstation sent the control scores them so, and the two
// must hold the same points.
TEST_F(MooseEntryTest, AControlGivenToARangeScoresTheEstimatesAsAPeerDoes) {
  platform::ProfileWriteString("HHARVIOT", "4", "110, 155", Companion());
  platform::ProfileWriteString("HHARVIOT", "7", "90, 200", Companion());
  CompetitorAt(2).firEstimate1 = 120;  // 10 m and 5 m off: 270 points
  CompetitorAt(2).firEstimate2 = 150;
  CompetitorAt(2).secEstimate1 = 100;  // 10 m and 50 m off: 180 points
  CompetitorAt(2).secEstimate2 = 150;
  std::vector<AnnouncedEvent> announced;
  EventOutputMask() = OutputSlotBit(5);
  TakeAllAsKnown();
  // Set after the baseline is taken, so the vector collects just what is announced from here on.
  EventOutput().observer = [&](const AnnouncedEvent& e) { announced.push_back(e); };
  platform::ScriptDialog("HIRVIARVIOT", [&](Hwnd d) {
    Type(d, kEstFirstControl, "4");
    Type(d, kEstSecondControl, "7");
    Type(d, kEstBibRange, "21, 21");
    Click(d, kEstAssign);
    Click(d, kEstClose);
  });
  ShowCorrectEstimates(main_);
  FindChanges();
  const Competitor& c = CompetitorAt(2);
  EXPECT_EQ(c.firEstPoints, 270);
  EXPECT_EQ(c.secEstPoints, 180);
  // MooseEstimatePoints works the points out afresh from the estimates and the distances, so the
  // stored values are held to the scoring rule and not merely to the literals above.
  EXPECT_EQ(c.firEstPoints, MooseEstimatePoints(2, 0));
  EXPECT_EQ(c.secEstPoints, MooseEstimatePoints(2, 1));
  // The controls go as their own records, which the peer scores with the same rule.
  int controls = 0;
  // Each comparison adds 0 or 1, which counts the control records of index 2: one for the first
  // control and one for the second.
  for (const AnnouncedEvent& e : announced) controls += e.kind == 'J' && e.index == 2;
  EXPECT_EQ(controls, 2);
}

TEST_F(MooseEntryTest, ClosingWithUnsavedDistancesAsks) {
  platform::ScriptDialog("HIRVIARVIOT", [&](Hwnd d) {
    Type(d, kEstNumber, "2");
    Type(d, kEstPair, "100 200");
    Click(d, kEstAdd);
    // Queued before the click, because closing is what raises the question. Answering yes must
    // save the pair, as the file check after the dialog shows.
    platform::ScriptMessageBox("Talletetaanko arviomuutokset", "Varmistus", platform::IDYES);
    Click(d, kEstClose);
  });
  ShowCorrectEstimates(main_);
  EXPECT_EQ(platform::ProfileGetString("HHARVIOT", "2", "", Companion()), "100, 200");
}

// Follows one runner to the total: the time gives 300, estimates 10 and 5 off give 300 - 2 x 15 =
// 270, and a shooting result of 8 gives 8 x 6 = 48, so the total climbs from 300 to 570 to 618. An
// accepted entry moves the cursor to the next field to fill, and the last one returns it to the
// bib.
TEST_F(MooseEntryTest, EstimatesAndShootingOfANormalRaceScoreAtOnce) {
  platform::ProfileWriteString("HHARVIOT", "5", "110, 155", Companion());
  CompetitorAt(0).firControl = 5;
  std::vector<AnnouncedEvent> announced;
  EventOutputMask() = OutputSlotBit(5);
  TakeAllAsKnown();
  EventOutput().observer = [&](const AnnouncedEvent& e) { announced.push_back(e); };
  platform::ScriptDialog("HIRVET", [&](Hwnd d) {
    EXPECT_EQ(Focused(), kMooseBib);
    Enter(d, kMooseBib, "11");
    EXPECT_EQ(Text(d, kMooseName), "Virtanen Ville");
    EXPECT_FALSE(platform::IsWindowVisible(platform::GetDlgItem(d, kMooseEstimates2))) << "method 1";
    EXPECT_EQ(Focused(), kMooseEstimates1);
    EXPECT_EQ(platform::ListBoxGetCurSel(platform::GetDlgItem(d, kMooseCorrectList)), 0);
    EXPECT_EQ(Text(d, kMooseTimePoints), "300");
    EXPECT_EQ(Text(d, kMooseTotal), "300");
    Enter(d, kMooseEstimates1, "120");
    EXPECT_EQ(Text(d, kMooseStatus), "Ei kahta arviolukua");
    Enter(d, kMooseEstimates1, "120, 150");
    EXPECT_EQ(Text(d, kMooseTotal), "570");
    EXPECT_EQ(Focused(), kMooseShooting1);
    // An empty field is not taken as zero, so a bare Return cannot record a zero result.
    Enter(d, kMooseShooting1, "");
    EXPECT_EQ(Text(d, kMooseStatus), "Nollatulos annettava 00, ei tyhj\xe4n\xe4");
    Enter(d, kMooseShooting1, "101");
    EXPECT_EQ(Text(d, kMooseStatus), "Ammuntatulos v\xe4\xe4rin, liian iso");
    Enter(d, kMooseShooting1, "8");
    EXPECT_EQ(Text(d, kMooseTotal), "618");
    EXPECT_EQ(Focused(), kMooseBib);
    EXPECT_EQ(Lines(d, kMooseLog),
              (std::vector<std::string>{"  11 Virtanen Ville arvio1 = 10 m/-5 m  => 270 pist.",
                                        "  11 Virtanen Ville ammunta1 = 8 => 48 pist."}));
    Click(d, kMooseAsErrors);  // the plain estimates from here on
    // Bib 12 has control 0 and class 1 was given no distances of its own, so there is nothing to
    // score its estimates against.
    Enter(d, kMooseBib, "12");
    EXPECT_EQ(Text(d, kMooseStatus), "Arviopaikkatieto puuttuu");
    Enter(d, kMooseBib, "99");
    EXPECT_EQ(Text(d, kMooseStatus), "Ei kilpailijaa");
    Click(d, kMooseClose);
  });
  ShowMooseScoreEntry(main_);
  const Competitor& c = CompetitorAt(0);
  EXPECT_EQ(c.firEstimate1, 120);
  EXPECT_EQ(c.firEstimate2, 150);
  EXPECT_EQ(c.firEstPoints, 270);
  EXPECT_EQ(c.firShooting, 8);
  EXPECT_FLOAT_EQ(c.points, 618);
  EXPECT_FALSE(MooseEntryState().showEstimateErrors);
  FindChanges();  // as the main window does once the window is closed
  // The record of the first control carries the place, both estimates, the shooting and
  // the estimate points; the points go in the points record. In a class placed by moose
  // points both controls' records come last, after the whole record, so that the peer
  // ends with the points as they stand here.
  std::vector<AnnouncedEvent> controls;
  std::string points;
  for (const AnnouncedEvent& e : announced) {
    if (e.kind == 'J') controls.push_back(e);
    // A later record replaces an earlier one here, so the check below looks at the last points
    // announced.
    if (e.kind == 'U' && e.index == 0 && e.value == 3) points = e.record;
  }
  ASSERT_EQ(controls.size(), 2u);
  EXPECT_EQ(controls[0].index, 0);
  EXPECT_EQ(controls[0].value, 0);
  EXPECT_NE(controls[0].record.find("0M,  5,  120,  150,    8,  270,"), std::string::npos) << controls[0].record;
  EXPECT_EQ(controls[1].value, 1);
  EXPECT_NE(points.find(" 618.000;"), std::string::npos) << points;
}

// Looking competitors up shows their points as an entry would make them, and stores
// nothing: closing the window leaves no change behind.
TEST_F(MooseEntryTest, ShowingCompetitorsChangesNothing) {
  // Classes known to the other workstations by codes of their own.
  for (int cls = 1; cls <= 3; ++cls) {
    ClassAt(cls).code.fill(' ');
    ClassAt(cls).code[0] = static_cast<char>('A' + cls);
  }
  // Taken after the class codes are written; otherwise those codes would count among the changes
  // looked for at the end.
  TakeAllAsKnown();
  platform::ScriptDialog("HIRVET", [&](Hwnd d) {
    for (const char* bib : {"11", "12", "21", "31"}) Enter(d, kMooseBib, bib);
    Enter(d, kMooseBib, "12");
    EXPECT_EQ(Text(d, kMooseName), "Laine Lauri");
    EXPECT_NE(Text(d, kMooseTotal), "0") << "the points an entry would give are shown";
    Click(d, kMooseClose);
  });
  ShowMooseScoreEntry(main_);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(CompetitorAt(i).points, 0) << i;
  EXPECT_EQ(FindChanges(), 0);
}

TEST_F(MooseEntryTest, DoubleRaceAndWalkLayOutTheirFields) {
  // The array interleaves the two controls: elements 0 and 2 are the first control's pair, 1 and 3
  // the second's. Here that means 100 and 150, then 200 and 250.
  ClassAt(2).correctEstimates = {100, 200, 150, 250};
  platform::ScriptDialog("HIRVET", [&](Hwnd d) {
    EXPECT_EQ(Text(d, kMooseStatus), "Ei oikeita arviointituloksia");
    Enter(d, kMooseBib, "21");
    EXPECT_TRUE(platform::IsWindowVisible(platform::GetDlgItem(d, kMooseShooting2)));
    Enter(d, kMooseEstimates1, "100 150");
    Enter(d, kMooseShooting1, "10");
    EXPECT_EQ(Focused(), kMooseEstimates2);
    Enter(d, kMooseEstimates2, "210 250");
    EXPECT_EQ(Focused(), kMooseShooting2);
    Enter(d, kMooseShooting2, "0");
    // 598 time points (two units behind in a 600-point class), 300 + 280, 6 x 10.
    EXPECT_EQ(Text(d, kMooseTotal), std::to_string(598 + 300 + 280 + 60));
    Enter(d, kMooseBib, "31");
    EXPECT_TRUE(platform::IsWindowVisible(platform::GetDlgItem(d, kMooseEstimates2)));
    EXPECT_FALSE(platform::IsWindowVisible(platform::GetDlgItem(d, kMooseShooting2)));
    EXPECT_EQ(Text(d, kMooseResult), "ei ajanottoa");
    EXPECT_EQ(Text(d, kMooseTimePoints), "--");
    // With shooting off, the cursor goes from the first estimates to the second and then to the
    // bib, passing the shooting field by.
    Click(d, kMooseUseShooting);  // estimates only
    EXPECT_FALSE(platform::IsWindowEnabled(platform::GetDlgItem(d, kMooseShooting1)));
    Enter(d, kMooseEstimates1, "0, 0");
    EXPECT_EQ(Focused(), kMooseEstimates2);
    // The two numbers are judged apart: 400 is refused while 100 is stored, and the entry still
    // moves on to the next bib.
    Enter(d, kMooseEstimates2, "400 100");
    EXPECT_EQ(Text(d, kMooseStatus), "Arvio 1 v\xe4\xe4ri\xe4 lukuja");
    EXPECT_EQ(Focused(), kMooseBib);
    Click(d, kMooseClose);
  });
  ShowMooseScoreEntry(main_);
  EXPECT_EQ(CompetitorAt(2).secEstPoints, 280);
  EXPECT_FLOAT_EQ(CompetitorAt(2).points, 598 + 300 + 280 + 60);
  EXPECT_EQ(CompetitorAt(3).secEstimate1, 0) << "400 is refused";
  EXPECT_EQ(CompetitorAt(3).secEstimate2, 100);
  EXPECT_EQ(CompetitorAt(3).timePoints, 0);
  // The choice made in the window outlives it in the shared entry state.
  EXPECT_EQ(MooseEntryState().entryFields, kEntryEstimates);
}

TEST_F(MooseEntryTest, TemplatesHaveNoOverlappingControls) {
  for (const platform::DialogTemplate* t : DisciplinesDialogTemplates()) {
    // ADD_FAILURE does not stop the loop, so one run reports each overlapping pair in these
    // templates.
    for (const platform::ControlOverlap& o : platform::FindOverlappingControls(*t))
      ADD_FAILURE() << t->name << ": " << o.firstId << " overlaps " << o.secondId;
  }
}

}  // namespace
}  // namespace tikora
