// The finish line from the operator's seat: times captured by hot keys and the time
// list's keys, bibs typed in NUMERO, assignments with their questions, undoing, the
// start gate, the interim save and the keys that work the list.
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/result_computation.h"
#include "mainwindow/dialog_templates.h"
#include "mainwindow/menu_commands.h"
#include "mainwindow/tests/program_test_support.h"
#include "platform/window/input_state.h"
#include "platform/window/message_box.h"

namespace tikora {
namespace {

using namespace platform;

constexpr TimeValue H(int h, int m, int s, int c = 0) { return ((h * 60 + m) * 60 + s) * 100 + c; }
constexpr const char* kConfirm = "Varmista";

class FinishLineTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    WriteIni();
    std::filesystem::current_path(dir.path());
    ASSERT_TRUE(Start(""));
    SendMessage(Main(), WM_SIZE, 0, 0);
    cls = CreateClass(0, "H21", 0);
    for (int bib : {11, 12, 13}) AddCompetitor(cls, bib, bib == 12 ? "Virtanen Ville" : "Laine", false);
    for (int i = 0; i < 3; ++i) SetStartTime(i, H(6, 0, 0), false, false, false);
    Event().changeCounter.Reset();
    // Commands that leave the main window are recorded.
    CommandRoutes().mainWindow = [this](Hwnd w, int id, WParam wp, LParam lp) -> LResult {
      commands.push_back({id, lp});
      return MainWindowCommand(w, id, wp, lp);
    };
  }

  void Key(uint32_t vk, uint32_t modifiers = 0) {
    SetActiveWindow(Main());
    SetFocus(Main());
    UserPressKey(vk, modifiers);
    PumpMessages();
  }

  // Types `text` into NUMERO, opened by its first digit, and presses Enter.
  void TypeBib(const std::string& text) {
    ScriptDialog("NUMERO", [text](Hwnd dialog) {
      SetDlgItemText(dialog, kBibEntryField, text);
      UserPressKey(VK_RETURN);
    });
    Key(static_cast<uint32_t>(text[0]));
  }

  int IndexOfBib(int bib) { return FindCompetitorByBib(bib, 0); }

  std::vector<int> CommandIds() {
    std::vector<int> ids;
    for (auto& c : commands) ids.push_back(c.first);
    return ids;
  }

  int cls = 0;
  std::vector<std::pair<int, LParam>> commands;
};

TEST_F(FinishLineTest, F10ThenBibThenF1StoresTheFinishAndPaintsTheRow) {
  const TimeValue now = GetClockTime(kPrecisionHundredths);
  SetStartTime(IndexOfBib(12), now - H(0, 10, 0), false, false, false);
  Key(VK_F10);
  ASSERT_NE(Times().head, nullptr);
  EXPECT_EQ(Times().head->source, 'N');
  EXPECT_EQ(Times().head->time, now);

  TypeBib("12");
  const int virtanen = IndexOfBib(12);
  EXPECT_EQ(Times().head->competitor, virtanen);

  Key(VK_F1);
  const Competitor& c = CompetitorAt(virtanen);
  EXPECT_EQ(c.finishTime, now);
  EXPECT_EQ(c.totalTime, H(0, 10, 0));
  EXPECT_EQ(c.rank, 1);
  EXPECT_GE(Event().changeCounter.Value(), 1);
  EXPECT_TRUE(Times().head->Assigned());
  EXPECT_EQ(Times().head->Use(), kUseFinish);

  // The row on screen: prefix, then bib, name and the configured columns at their stops.
  SendMessage(Main(), WM_COMMAND, MakeWParam(CmdMoveTimeSelection, 0), 0);
  UpdateWindow(Main());
  const TimeViewData& view = TimeView();
  const auto runs = GetWindowSurface(Main()).TextsAt(view.listArea.top);
  ASSERT_FALSE(runs.empty());
  char time[kTimeTextSize];
  FormatTime(time, now, kPrecisionHundredths);
  EXPECT_EQ(runs[0].text, std::string("  1:N ") + time + "=");
  auto runAt = [&](int column) -> std::string {
    for (const DrawnText& t : runs)
      if (t.x == column * view.charWidth + 10) return t.text;
    return "<none>";
  };
  EXPECT_EQ(runAt(20), " 12");
  EXPECT_EQ(runAt(25), "Virtanen Ville");
  EXPECT_EQ(runAt(48), "1.");
  EXPECT_EQ(runAt(57), "10.00,0");
  EXPECT_EQ(runAt(86), time);
  EXPECT_EQ(runAt(114), "H21");
  EXPECT_EQ(runs[0].backColour, StartupSettings().changeColour);  // the cursor row
}

TEST_F(FinishLineTest, SuffixLettersOfNumero) {
  const int twelve = IndexOfBib(12);
  struct Case {
    std::string typed;
    uint32_t flags;      // expected on bib 12
    int command;         // expected posted, 0 none
  };
  const Case cases[] = {
      {"12P", kFlagDidNotStart | kFlagOutOfResults, 0},
      {"12k", kFlagDidNotFinish | kFlagOutOfResults, 0},
      {"12S", 0, CmdCompetitorFollow},
      {"12v", 0, CmdSplitForecast},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    CompetitorAt(twelve).flags = 0;
    commands.clear();
    TypeBib(c.typed);
    EXPECT_EQ(CompetitorAt(twelve).flags, c.flags);
    if (c.command) {
      ASSERT_FALSE(commands.empty());
      EXPECT_EQ(commands.front().first, c.command);
      EXPECT_EQ(commands.front().second, twelve);
    }
    EXPECT_EQ(Times().head, nullptr);  // no row reserved
  }
}

TEST_F(FinishLineTest, UnknownBibsStayInNumeroAndAutoAddingTakesOnlyFreeBibs) {
  // 99999 would be 34463 in 16 bits; it is simply nobody's bib.
  for (const char* typed : {"77", "99999"}) {
    SCOPED_TRACE(typed);
    ScriptDialog("NUMERO", [typed](Hwnd dialog) {
      SetDlgItemText(dialog, kBibEntryField, typed);
      UserPressKey(VK_RETURN);
      EXPECT_EQ(GetDlgItemText(dialog, kBibEntryStatus), "Ei ole");
      UserPressKey(VK_ESCAPE);
    });
    Key(static_cast<uint32_t>(typed[0]));
  }
  EXPECT_EQ(Times().head, nullptr);

  // A class index that names no class adds nobody.
  StartupSettings().autoAddClass = 40;
  ScriptDialog("NUMERO", [](Hwnd dialog) {
    SetDlgItemText(dialog, kBibEntryField, "77");
    UserPressKey(VK_RETURN);
    UserPressKey(VK_ESCAPE);
  });
  Key('7');
  EXPECT_EQ(Event().CompetitorCount(), 3);

  StartupSettings().autoAddClass = static_cast<int16_t>(cls);
  TypeBib("77");
  ASSERT_EQ(Event().CompetitorCount(), 4);
  EXPECT_EQ(CompetitorAt(3).bib, 77);
  EXPECT_EQ(Times().head->competitor, 3);

  // A bib that has its competitor now is not added again, by NUMERO nor by a device.
  TypeBib("77");
  EXPECT_EQ(Event().CompetitorCount(), 4);
  EXPECT_EQ(GetTimeEntryAt(1)->competitor, 3);
  Lisaa_Uusi_Nro_Aika(H(6, 9, 0), '0', 77, false);
  EXPECT_EQ(Event().CompetitorCount(), 4);
}

TEST_F(FinishLineTest, NumberOptionEntersATimeWithSourceP) {
  StartupSettings().captureOptions |= kCaptureTimeFromNumber;
  TypeBib("13");
  ASSERT_NE(Times().head, nullptr);
  EXPECT_EQ(Times().head->source, 'P');
  EXPECT_EQ(Times().head->competitor, IndexOfBib(13));
  EXPECT_EQ(Times().head->time, GetClockTime(kPrecisionHundredths));
}

TEST_F(FinishLineTest, StartGateTimesAreFilteredAndMatchedToTheirStarter) {
  const int eleven = IndexOfBib(11);
  const int thirteen = IndexOfBib(13);
  SetStartTime(eleven, H(10, 0, 0), false, false, false);
  SetStartTime(thirteen, H(10, 1, 0), false, false, false);

  // Hidden assignment: the start changes and no row is made.
  PostMessage(Main(), MsgAddTime, TimeMessageWParam('D', false), H(10, 0, 2, 50));
  PumpMessages();
  EXPECT_EQ(GetStartTime(eleven), H(10, 0, 2, 50));
  EXPECT_EQ(CountTimeListRows(), 0);

  // 3 s later is dropped, 5 s later is entered (and matches nobody).
  EXPECT_EQ(Lisaa_Uusi_Aika(H(10, 0, 5, 50), 'D', false), 0);
  EXPECT_EQ(CountTimeListRows(), 0);
  Lisaa_Uusi_Aika(H(10, 0, 7, 50), 'D', false);
  EXPECT_EQ(CountTimeListRows(), 1);
  EXPECT_EQ(Times().head->competitor, -1);

  // Without the hidden option: a linked row, given as start.
  StartupSettings().captureOptions &= ~static_cast<uint32_t>(kCaptureHiddenAcknowledge);
  Lisaa_Uusi_Aika(H(10, 1, 1), 'D', false);
  TimeEntry* row = GetTimeEntryAt(1);
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->competitor, thirteen);
  EXPECT_EQ(row->Use(), kUseStart);
  EXPECT_TRUE(row->Assigned());
  EXPECT_EQ(GetStartTime(thirteen), H(10, 1, 1));
  EXPECT_TRUE(CompetitorAt(thirteen).flags & kFlagOwnStartTime);

  // A start that is not a whole second is never matched; two at one second neither.
  SetStartTime(eleven, H(11, 0, 0, 50), false, false, false);
  Lisaa_Uusi_Aika(H(11, 0, 1), 'D', false);
  EXPECT_EQ(GetTimeEntryAt(2)->competitor, -1);
  SetStartTime(eleven, H(12, 0, 0), false, false, false);
  SetStartTime(thirteen, H(12, 0, 0), false, false, false);
  Lisaa_Uusi_Aika(H(12, 0, 1), 'D', false);
  EXPECT_EQ(GetTimeEntryAt(3)->competitor, -1);
}

TEST_F(FinishLineTest, AssigningAsksBeforeOverwritingAndUndoingTakesTheTimeBack) {
  const int twelve = IndexOfBib(12);
  SetFinishTime(twelve, H(6, 5, 0), false, false);
  Lisaa_Uusi_Aika(H(6, 9, 0), 'A', false);
  Times().head->competitor = static_cast<int16_t>(twelve);

  ScriptMessageBox("Uusi aika", kConfirm, IDNO);
  EXPECT_EQ(AssignTimeEntry(0, kAssignFinishKey), -4);
  EXPECT_EQ(CompetitorAt(twelve).finishTime, H(6, 5, 0));
  EXPECT_FALSE(Times().head->Assigned());

  ScriptMessageBox("Uusi aika", kConfirm, IDYES);
  EXPECT_EQ(AssignTimeEntry(0, kAssignFinishKey), twelve);
  EXPECT_EQ(CompetitorAt(twelve).finishTime, H(6, 9, 0));

  // F1 again: the row is used; keeping it changes nothing, No undoes the assignment.
  ScriptMessageBox("", "Aika on jo k\xe4ytetty", IDYES);
  EXPECT_EQ(AssignTimeEntry(0, kAssignFinishKey), -1);
  EXPECT_TRUE(Times().head->Assigned());
  ScriptMessageBox("", "Aika on jo k\xe4ytetty", IDNO);
  Key(VK_F1);
  EXPECT_EQ(CompetitorAt(twelve).finishTime, 0);
  EXPECT_EQ(CompetitorAt(twelve).totalTime, 0);
  EXPECT_FALSE(Times().head->Assigned());
  EXPECT_EQ(Times().head->competitor, twelve);  // still linked

  // A finish long before the start asks; the 20 s margin does not.
  SetStartTime(twelve, H(6, 9, 25), false, false, false);
  ScriptMessageBox("Maalissa ennen l\xe4ht\xf6\xe4", kConfirm, IDNO);
  EXPECT_EQ(AssignTimeEntry(0, kAssignFinishKey), -3);
  SetStartTime(twelve, H(6, 9, 20), false, false, false);
  EXPECT_EQ(AssignTimeEntry(0, kAssignFinishKey), twelve);
}

TEST_F(FinishLineTest, StartTimeQuestionAndUndoOfAStart) {
  const int eleven = IndexOfBib(11);
  EXPECT_EQ(SetStartTimeConfirmed(eleven, H(6, 0, 29), true, false), eleven);
  ScriptMessageBox("Uusi l\xe4ht\xf6" "aika ?", kConfirm, IDNO);
  EXPECT_EQ(SetStartTimeConfirmed(eleven, H(6, 1, 0), true, false), -1);

  // The start command on a row: given as start, and taken back again.
  Lisaa_Uusi_Aika(H(6, 0, 40), 'A', false);
  Times().head->competitor = static_cast<int16_t>(eleven);
  SendMessage(Main(), WM_COMMAND, CmdAssignAsStart, 0);
  EXPECT_EQ(Times().head->Use(), kUseStart);
  EXPECT_EQ(Times().head->source, 'A');
  EXPECT_EQ(GetStartTime(eleven), H(6, 0, 40));
  UndoTimeAssignment(Times().head);
  EXPECT_EQ(GetStartTime(eleven), 0);
  EXPECT_FALSE(CompetitorAt(eleven).flags & kFlagOwnStartTime);
}

TEST_F(FinishLineTest, TimesWithABibAreGivenAtOnceOnlyWithTheOption) {
  const int twelve = IndexOfBib(12);
  PostMessage(Main(), MsgAddNumberTime, TimeMessageWParam('0', false, 12), H(6, 8, 0));
  PumpMessages();
  EXPECT_EQ(Times().head->competitor, twelve);
  EXPECT_EQ(CompetitorAt(twelve).finishTime, 0);

  StartupSettings().captureOptions |= kCaptureAssignBibTimes;
  PostMessage(Main(), MsgAddNumberTime, TimeMessageWParam('0', false, 12), H(6, 9, 0));
  PumpMessages();
  EXPECT_EQ(CompetitorAt(twelve).finishTime, H(6, 9, 0));
  EXPECT_EQ(GetTimeEntryAt(1)->Use(), kUseFinish);

  // A bad index from a reader is entered unlinked; a time taken back from the
  // captured-times window is linked and left to be assigned again.
  const int eleven = IndexOfBib(11);
  PostMessage(Main(), MsgAddCompetitorTime, TimeMessageWParam('0', false, 999), H(6, 9, 30));
  PostMessage(Main(), MsgAddCompetitorTime, TimeMessageWParam(kReturnedTimeSource, false, eleven),
              H(6, 9, 40));
  PumpMessages();
  EXPECT_EQ(GetTimeEntryAt(2)->competitor, -1);
  EXPECT_EQ(GetTimeEntryAt(3)->competitor, eleven);
  EXPECT_FALSE(GetTimeEntryAt(3)->Assigned());
  EXPECT_EQ(CompetitorAt(eleven).finishTime, 0);
}

TEST_F(FinishLineTest, F2TwiceThenCloseStillAsks) {
  MarkCompetitorChanged(0);
  Key(VK_F2);
  EXPECT_TRUE(std::filesystem::exists(dir.File("valitalletus.tmp")));
  EXPECT_EQ(Event().changeCounter.Value(), 0);
  Key(VK_F2);
  EXPECT_LT(Event().saveState, 0);
  ScriptMessageBox("Muutokset j\xe4tet\xe4\xe4n tallentamatta ?", "Varmistus", IDNO);
  ScriptFileDialog("");  // the save that No leads to is cancelled
  SendMessage(Main(), WM_CLOSE, 0, 0);
  PumpMessages();
  EXPECT_TRUE(IsWindow(Main()));
}

TEST_F(FinishLineTest, TimeListKeys) {
  for (int s = 1; s <= 5; ++s) Lisaa_Uusi_Aika(H(6, 1, s), 'A', false);
  Key(VK_END);
  EXPECT_EQ(SelectedTimeRow(), 4);
  Key(VK_HOME);
  EXPECT_EQ(SelectedTimeRow(), 0);

  // Shift+Down on two unassigned rows swaps their competitors, the times stay in order.
  GetTimeEntryAt(0)->competitor = static_cast<int16_t>(IndexOfBib(11));
  Key(VK_DOWN, MOD_SHIFT);
  EXPECT_EQ(GetTimeEntryAt(0)->competitor, -1);
  EXPECT_EQ(GetTimeEntryAt(1)->competitor, IndexOfBib(11));
  EXPECT_EQ(SelectedTimeRow(), 1);

  // An assigned pair is moved as rows.
  SetFinishTime(IndexOfBib(11), 0, false, false);
  EXPECT_GE(AssignTimeEntry(1, kAssignFinishKey), 0);
  TimeEntry* assigned = GetTimeEntryAt(1);
  Key(VK_UP, MOD_SHIFT);
  EXPECT_EQ(GetTimeEntryAt(0), assigned);
  EXPECT_EQ(SelectedTimeRow(), 0);

  // Delete on a linked row only unlinks and stays; on a plain row it asks, clears and
  // moves up.
  ScriptMessageBox("Aika poistetaan", "Pois", IDYES);
  Key(VK_END);
  GetTimeEntryAt(4)->competitor = static_cast<int16_t>(IndexOfBib(13));
  Key(VK_DELETE);
  EXPECT_EQ(GetTimeEntryAt(4)->competitor, -1);
  EXPECT_EQ(SelectedTimeRow(), 4);
  Key(VK_DELETE);
  EXPECT_FALSE(GetTimeEntryAt(4)->InUse());
  EXPECT_EQ(SelectedTimeRow(), 3);

  // Shift+Home keeps assigned rows; Home purges them.
  Key(VK_HOME, MOD_SHIFT);
  EXPECT_EQ(CountTimeListRows(), 4);
  Key(VK_HOME);
  EXPECT_EQ(CountTimeListRows(), 3);

  // Row commands with no row do nothing.
  while (Times().head) CompactTimeList(1), DeleteTimeEntry(0, 120), CompactTimeList(1);
  for (int command : {CmdClearRowTime, CmdCopyRowTime, CmdEditRowTime, CmdAssignAsStart, CmdEditRowCompetitor})
    SendMessage(Main(), WM_COMMAND, static_cast<WParam>(command), 0);
  Key(VK_RETURN);
  Key(VK_F1);
  EXPECT_EQ(Times().head, nullptr);
}

TEST_F(FinishLineTest, TimeCorrectionDialog) {
  Lisaa_Uusi_Aika(H(6, 1, 0, 25), 'A', false);
  ScriptDialog("AIKA_KORJAUS", [](Hwnd dialog) {
    EXPECT_EQ(GetDlgItemText(dialog, kTimeCorrectionField), "6.01.00,2");  // tenths kept
    SendMessage(dialog, WM_COMMAND, kTimeCorrectionHundredths, 0);
    SetDlgItemText(dialog, kTimeCorrectionField, "6.02.00,50");
    SendMessage(dialog, WM_COMMAND, kTimeCorrectionDouble, 0);  // a new row, this one unchanged
    SetDlgItemText(dialog, kTimeCorrectionField, "6.03.00,75");
    SetDlgItemText(dialog, kTimeCorrectionSource, "B");
    UserPressKey(VK_RETURN);
  });
  Key(VK_RETURN);
  ASSERT_EQ(CountTimeListRows(), 2);
  EXPECT_EQ(GetTimeEntryAt(0)->time, H(6, 3, 0, 75));
  EXPECT_EQ(GetTimeEntryAt(0)->source, 'B');
  EXPECT_EQ(GetTimeEntryAt(1)->time, H(6, 2, 0, 50));
  EXPECT_EQ(GetTimeEntryAt(1)->source, 'A');
  EXPECT_EQ(CaptureState().correctionPrecision, kPrecisionHundredths);
}

}  // namespace
}  // namespace tikora
