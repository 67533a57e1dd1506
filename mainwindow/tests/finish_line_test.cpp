// The finish line from the operator's seat: times captured by hot keys and the time
// list's keys, bibs typed in NUMERO, assignments with their questions, undoing, the
// start gate, the interim save and the keys that work the list.
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/point_nodes.h"
#include "core/result_computation.h"
#include "devices/reader_points.h"
#include "mainwindow/dialog_templates.h"
#include "services/history_window.h"
#include "mainwindow/menu_commands.h"
#include "core/relay_teams.h"
#include "registration/relay_leg_classes.h"
#include "registration/relay_team_records.h"
#include "mainwindow/tests/program_test_support.h"
#include "platform/window/controls.h"
#include "platform/window/input_state.h"
#include "platform/window/joystick.h"
#include "platform/window/message_box.h"
#include "core/tests/change_marks_for_tests.h"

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
    for (int i = 0; i < 3; ++i) SetStartTime(i, H(6, 0, 0), false, false);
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
  SetStartTime(IndexOfBib(12), now - H(0, 10, 0), false, false);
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
  EXPECT_EQ(runAt(79), "1.");
  EXPECT_EQ(runAt(66), "10.00,0");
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

// A bib two entries share (N21's 101 and a relay team's 101, whose legs share it by
// design): NUMERO asks whose time it is, with the lookup's choice offered first;
// "Peruuta" reserves nothing and leaves NUMERO open.
TEST_F(FinishLineTest, ASharedBibAsksWhoseTimeItIs) {
  const int n21 = CreateClass(0, "N21", 0);
  const int nora = AddCompetitor(n21, 101, "Niemi Nora", false);
  const int relay = CreateClass(0, "VIESTI", 0);
  ClassAt(relay).legs = 3;
  AddRelayLegClasses(relay);
  std::vector<int16_t> members(8, -1);
  const int team = AddRelayTeam(relay, 101, "Vuokatti Ski", "Vuokatti 1", 0);
  ASSERT_GE(CheckRelayTeam(team, members, 3), 1);
  for (int16_t m : members)
    if (m >= 0) SetStartTime(m, H(6, 0, 0), false, false);

  std::vector<std::string> offered;
  auto choose = [&offered](const char* pick) {
    ScriptDialog("NUMERO_VALINTA", [&offered, pick](Hwnd dialog) {
      const Hwnd list = GetDlgItem(dialog, kBibChoiceList);
      offered.clear();
      for (int k = 0; k < ListBoxGetCount(list); ++k) offered.push_back(ListBoxGetText(list, k));
      if (!pick) {
        UserPressKey(VK_ESCAPE);
        return;
      }
      for (int k = 0; k < ListBoxGetCount(list); ++k)
        if (offered[static_cast<size_t>(k)].find(pick) != std::string::npos) ListBoxSetCurSel(list, k);
      UserPressKey(VK_RETURN);
    });
  };

  ScriptDialog("NUMERO", [&](Hwnd dialog) {
    SetDlgItemText(dialog, kBibEntryField, "101");
    choose(nullptr);
    UserPressKey(VK_RETURN);
    EXPECT_EQ(GetDlgItemText(dialog, kBibEntryStatus), "Ei valittu");
    UserPressKey(VK_ESCAPE);
  });
  Key('1');
  EXPECT_EQ(Times().head, nullptr);
  // One line per entry: the relay team once.
  ASSERT_EQ(offered.size(), 2u);
  EXPECT_NE(offered[0].find("Niemi Nora"), std::string::npos);
  EXPECT_NE(offered[1].find("VIESTI"), std::string::npos);

  for (const char* pick : {"Niemi", "VIESTI"}) {
    SCOPED_TRACE(pick);
    Times().Reset();
    choose(pick);
    TypeBib("101");
    ASSERT_NE(Times().head, nullptr);
    const int got = Times().head->competitor;
    EXPECT_EQ(got, pick[0] == 'N' ? nora : team);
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
  SetStartTime(eleven, H(10, 0, 0), false, false);
  SetStartTime(thirteen, H(10, 1, 0), false, false);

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
  SetStartTime(eleven, H(11, 0, 0, 50), false, false);
  Lisaa_Uusi_Aika(H(11, 0, 1), 'D', false);
  EXPECT_EQ(GetTimeEntryAt(2)->competitor, -1);
  SetStartTime(eleven, H(12, 0, 0), false, false);
  SetStartTime(thirteen, H(12, 0, 0), false, false);
  Lisaa_Uusi_Aika(H(12, 0, 1), 'D', false);
  EXPECT_EQ(GetTimeEntryAt(3)->competitor, -1);
}

TEST_F(FinishLineTest, AssigningAsksBeforeOverwritingAndUndoingTakesTheTimeBack) {
  const int twelve = IndexOfBib(12);
  SetFinishTime(twelve, H(6, 5, 0), false);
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
  SetStartTime(twelve, H(6, 9, 25), false, false);
  ScriptMessageBox("Maalissa ennen l\xe4ht\xf6\xe4", kConfirm, IDNO);
  EXPECT_EQ(AssignTimeEntry(0, kAssignFinishKey), -3);
  SetStartTime(twelve, H(6, 9, 20), false, false);
  EXPECT_EQ(AssignTimeEntry(0, kAssignFinishKey), twelve);
}

TEST_F(FinishLineTest, StartTimeQuestionAndUndoOfAStart) {
  const int eleven = IndexOfBib(11);
  EXPECT_EQ(SetStartTimeConfirmed(eleven, H(6, 0, 29), true, false), eleven);
  ScriptMessageBox("Uusi l\xe4ht\xf6" "aika ?", kConfirm, IDNO);
  EXPECT_EQ(SetStartTimeConfirmed(eleven, H(6, 1, 0), true, false), -1);

  // The start command on a row: given as start, and taken back again: the start he had
  // before the row (6.00.29, given above) is his again.
  Lisaa_Uusi_Aika(H(6, 0, 40), 'A', false);
  Times().head->competitor = static_cast<int16_t>(eleven);
  SendMessage(Main(), WM_COMMAND, CmdAssignAsStart, 0);
  EXPECT_EQ(Times().head->Use(), kUseStart);
  EXPECT_EQ(Times().head->source, 'A');
  EXPECT_EQ(GetStartTime(eleven), H(6, 0, 40));
  UndoTimeAssignment(Times().head);
  EXPECT_EQ(GetStartTime(eleven), H(6, 0, 29));
  EXPECT_TRUE(CompetitorAt(eleven).flags & kFlagOwnStartTime);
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
  ChangeMarksForTests::Competitor(0);
  Event().changeCounter.AddFound(1);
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
  SetFinishTime(IndexOfBib(11), 0, false);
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
  // The corrected row takes its place in time order, after the doubled time.
  ASSERT_EQ(CountTimeListRows(), 2);
  EXPECT_EQ(GetTimeEntryAt(0)->time, H(6, 2, 0, 50));
  EXPECT_EQ(GetTimeEntryAt(0)->source, 'A');
  EXPECT_EQ(GetTimeEntryAt(1)->time, H(6, 3, 0, 75));
  EXPECT_EQ(GetTimeEntryAt(1)->source, 'B');
  EXPECT_EQ(CaptureState().correctionPrecision, kPrecisionHundredths);
}


// OK reads the text back in the form it was shown: at whole seconds "6.01.00" is six
// hours and a minute, not six minutes and a second, and an unchanged OK keeps the time.
TEST_F(FinishLineTest, TimeCorrectionReadsTheTextAtThePrecisionShown) {
  struct Case {
    TimePrecision kept;
    TimeValue time;
    bool thousandths;
    const char* shown;
    const char* typed;  // null: OK on the text as shown
    TimeValue expected;
    bool expectedThousandths;
  } cases[] = {
      {kPrecisionSeconds, H(6, 1, 0), false, "6.01.00", nullptr, H(6, 1, 0), false},
      {kPrecisionSeconds, H(0, 5, 20), false, "5.20", nullptr, H(0, 5, 20), false},
      {kPrecisionSeconds, H(6, 1, 0), false, "6.01.00", "1.02.03", H(1, 2, 3), false},
      {kPrecisionTenths, H(6, 1, 0, 20), false, "6.01.00,2", nullptr, H(6, 1, 0, 20), false},
      {kPrecisionTenths, H(0, 0, 5, 20), false, "0.05,2", "5.20", H(0, 0, 5, 20), false},
      {kPrecisionHundredths, H(6, 1, 0, 25), false, "6.01.00,25", nullptr, H(6, 1, 0, 25), false},
      {kPrecisionHundredths, H(6, 1, 0, 25), false, "6.01.00,25", "6.01.00,257", H(6, 1, 0, 25) * 10 + 7, true},
      {kPrecisionSeconds, H(6, 1, 0, 25) * 10 + 7, true, "6.01.00,257", nullptr, H(6, 1, 0, 25) * 10 + 7, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.kept) + " " + c.shown + (c.typed ? std::string(" typed ") + c.typed : ""));
    Times().Reset();
    TimeView().firstShown = TimeView().selectedOffset = 0;
    CaptureState().correctionPrecision = c.kept;
    Lisaa_Uusi_Aika(c.time, 'A', c.thousandths);
    ScriptDialog("AIKA_KORJAUS", [&c](Hwnd dialog) {
      EXPECT_EQ(GetDlgItemText(dialog, kTimeCorrectionField), c.shown);
      if (c.typed) SetDlgItemText(dialog, kTimeCorrectionField, c.typed);
      UserPressKey(VK_RETURN);
    });
    Key(VK_RETURN);
    ASSERT_NE(GetTimeEntryAt(0), nullptr);
    EXPECT_EQ(GetTimeEntryAt(0)->time, c.expected);
    EXPECT_EQ((GetTimeEntryAt(0)->flags & kEntryThousandths) != 0, c.expectedThousandths);
  }
}

// A split given from the time list, and its undoing, each add their line to the open
// journal window.
TEST_F(FinishLineTest, SplitAssignmentAndItsUndoWriteJournalLines) {
  const int splits = CreateClass(0, "H35", 0);
  SetClassPointNode(splits, 2.5f, 0, 'V', 'V', 'G');
  const int skier = AddCompetitor(splits, 31, "V\xe4li", false);
  SetStartTime(skier, H(6, 0, 0), false, false);
  SendMessage(Main(), WM_COMMAND, CmdToggleJournal, 0);
  const Hwnd journal = HistoryWindow().window.load();
  ASSERT_NE(journal, 0u);
  const Hwnd lines = GetDlgItem(journal, kHistoryList);
  Times().Reset();
  TimeEntry* row = InsertTimeEntry(H(6, 5, 0), false);
  row->competitor = static_cast<int16_t>(skier);
  row->flags |= kEntryInUse;

  // The operator picks the split point in the fitting dialog.
  ScriptDialog("VAIKASOVITUS", [](Hwnd dialog) { UserClick(GetDlgItem(dialog, kPointReaderBase)); });
  ASSERT_EQ(AssignTimeEntry(0, kAssignSplitKey), 3);
  ASSERT_EQ(ListBoxGetCount(lines), 1);
  EXPECT_EQ(ListBoxGetText(lines, 0).substr(0, 6), "Vaika\t");
  EXPECT_NE(ListBoxGetText(lines, 0).find("2.50 km"), std::string::npos);

  ScriptMessageBox("", "Aika on jo k\xe4ytetty", IDNO);
  EXPECT_EQ(AssignTimeEntry(0, kAssignSplitKey), 0);
  ASSERT_EQ(ListBoxGetCount(lines), 2);
  EXPECT_NE(ListBoxGetText(lines, 0).find("(-)"), std::string::npos);
}

// With times given at once, a device time that the split-fitting dialog places as the
// finish makes a finish row, and undoing that row takes the finish away again.
TEST_F(FinishLineTest, AFinishPlacedInTheSplitDialogIsAFinishRow) {
  const int splits = CreateClass(0, "H35", 0);
  SetClassPointNode(splits, 2.5f, 0, 'V', 'V', 'G');
  const int skier = AddCompetitor(splits, 31, "V\xe4li", false);
  SetStartTime(skier, H(6, 0, 0), false, false);
  StartupSettings().captureOptions |= kCaptureAssignBibTimes;
  StartupSettings().finishSources = "";
  StartupSettings().lapSources = "";
  Times().Reset();
  // The row past the last point is "MAALI".
  ScriptDialog("VAIKASOVITUS", [](Hwnd dialog) { UserClick(GetDlgItem(dialog, kPointReaderBase + 1)); });
  PostMessage(Main(), MsgAddNumberTime, TimeMessageWParam('7', false, 31), H(6, 20, 0));
  PumpMessages();
  TimeEntry* row = Times().head;
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(GetFinishTime(skier), H(6, 20, 0));
  EXPECT_EQ(row->Use(), kUseFinish);
  EXPECT_TRUE(row->Assigned());

  UndoTimeAssignment(row);
  EXPECT_EQ(GetFinishTime(skier), 0);
}

// F4 on a reader's time fits the split by the reader's channel, and opens the fitting
// dialog only for a time whose channel names no point.
TEST_F(FinishLineTest, F4FitsASplitByTheReadersChannel) {
  const int splits = CreateClass(0, "H35", 0);
  SetClassPointNode(splits, 2.5f, 0, 'V', 'A', 'G');
  SetClassPointNode(splits, 5.0f, 0, 'V', 'B', 'G');
  const int skier = AddCompetitor(splits, 31, "V\xe4li", false);
  SetStartTime(skier, H(6, 0, 0), false, false);
  Times().Reset();
  struct Case {
    char source;
    float point;      // where the split lands
    bool dialog;      // VAIKASOVITUS opened (its first point chosen)
  } cases[] = {{'B', 5.0f, false}, {'A', 2.5f, false}, {'Q', 2.5f, true}};
  TimeValue t = H(6, 10, 0);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    RemovePointNodes(true, skier, 0.0f, 'V');
    TimeEntry* row = InsertTimeEntry(t += 100, false);
    row->source = c.source;
    row->competitor = static_cast<int16_t>(skier);
    if (c.dialog) ScriptDialog("VAIKASOVITUS", [](Hwnd dialog) { UserClick(GetDlgItem(dialog, kPointReaderBase)); });
    EXPECT_EQ(AssignTimeEntry(CountTimeListRows() - 1, kAssignSplitKey), 3);
    EXPECT_EQ(row->Use(), kUseSplit);
    uint32_t value = 0;
    EXPECT_EQ(GetCompetitorPointValue(CompetitorAt(skier), c.point, 'V', &value), 0);
    EXPECT_EQ(value, static_cast<uint32_t>(t));
  }
}

// F4 and F6 on a row of the time list, step by step for one runner each: what the
// assignment returns, the use the row takes and what the runner ends up with.
TEST_F(FinishLineTest, SplitAndLapAssignment) {
  const int splits = CreateClass(0, "H35", 0);
  SetClassPointNode(splits, 2.5f, 0, 'V', 'V', 'G');
  SetClassPointNode(splits, 5.0f, 0, 'V', 'V', 'G');
  const int laps = CreateClass(0, "H40", 0);
  SetLapTimeLimits(laps, 100, H(0, 5, 0), 3);  // three laps of 1 s .. 5 min
  const int skier = AddCompetitor(splits, 31, "V\xe4li", false);
  const int lapper = AddCompetitor(laps, 41, "Kierros", false);
  const int noPoints = IndexOfBib(11);
  for (int i : {skier, lapper}) SetStartTime(i, H(6, 0, 0), false, false);
  struct Step {
    const char* what;
    int competitor;
    TimeValue time;
    int key;
    int result;
    int use;
    const char* box = nullptr;  // the box shown and how it is answered
    int answer = IDOK;
    int point = -1;  // the row the operator picks in VAIKASOVITUS (the last one the finish)
  } steps[] = {
      {"the first split point", skier, H(6, 5, 0), kAssignSplitKey, 3, kUseSplit, nullptr, IDOK, 0},
      {"the next point not passed", skier, H(6, 10, 0), kAssignSplitKey, 3, kUseSplit, nullptr, IDOK, 1},
      {"past the last point: the finish", skier, H(6, 15, 0), kAssignSplitKey, 1, kUseFinish, nullptr, IDOK, 2},
      {"a class without split points", noPoints, H(6, 15, 0), kAssignSplitKey, -3, kUseNone,
       "Ei v\xe4liaikapisteit\xe4"},
      {"a split before the start", lapper, H(5, 59, 0), kAssignLapKey, -5, kUseNone,
       "L\xe4ht\xf6 ei ole viel\xe4 tapahtunut"},
      {"lap 1", lapper, H(6, 4, 0), kAssignLapKey, 4, kUseLap},
      {"a lap outside the limits refused", lapper, H(6, 20, 0), kAssignLapKey, -7, kUseNone,
       "Kierrosaika 16.00 ei rajoissa 0.01 - 5.00 ", IDNO},
      {"lap 2", lapper, H(6, 8, 0), kAssignLapKey, 4, kUseLap},
      {"the last lap becomes the finish", lapper, H(6, 12, 0), kAssignLapKey, 1, kUseFinish},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    TimeEntry* row = GetFreeTimeEntry(CountTimeListRows());
    ASSERT_NE(row, nullptr);
    row->time = s.time;
    row->competitor = static_cast<int16_t>(s.competitor);
    row->flags |= kEntryInUse;
    if (s.box) ScriptMessageBox(s.box, "", s.answer);
    if (s.point >= 0) {
      const int button = kPointReaderBase + s.point;
      ScriptDialog("VAIKASOVITUS", [button](Hwnd dialog) { UserClick(GetDlgItem(dialog, button)); });
    }
    EXPECT_EQ(AssignTimeEntry(CountTimeListRows() - 1, s.key), s.result);
    EXPECT_EQ(row->Use(), s.use);
    EXPECT_EQ(row->Assigned(), s.use != kUseNone);
  }
  uint32_t value = 0;
  EXPECT_EQ(GetCompetitorPointValue(CompetitorAt(skier), 2.5f, 'V', &value), 0);
  EXPECT_EQ(value, static_cast<uint32_t>(H(6, 5, 0)));
  EXPECT_EQ(GetCompetitorPointValue(CompetitorAt(skier), 5.0f, 'V', &value), 0);
  EXPECT_EQ(value, static_cast<uint32_t>(H(6, 10, 0)));
  EXPECT_EQ(GetFinishTime(skier), H(6, 15, 0));
  EXPECT_EQ(CompetitorAt(lapper).rounds, 3);
  EXPECT_EQ(GetFinishTime(lapper), H(6, 12, 0));
  EXPECT_EQ(CompetitorAt(lapper).totalTime, H(0, 12, 0));
}

// Where the pointer is on a row decides between the time and the competitor for the
// mouse, split at 19 character widths; Enter, the keyboard's, is the time's wherever the
// pointer is.
TEST_F(FinishLineTest, MouseAndEnterOnARow) {
  Lisaa_Uusi_Aika(H(6, 1, 0), 'A', false);
  Lisaa_Uusi_Aika(H(6, 2, 0), 'A', false);
  GetTimeEntryAt(0)->competitor = static_cast<int16_t>(IndexOfBib(12));
  CommandRoutes().mainWindow = [this](Hwnd w, int id, WParam wp, LParam lp) -> LResult {
    commands.push_back({id, lp});
    return id == CmdEditCompetitor ? 0 : MainWindowCommand(w, id, wp, lp);
  };
  const TimeViewData& view = TimeView();
  const int y = view.listArea.top + view.rowHeight / 2;  // the first row
  struct Case {
    bool enter;  // else a double click
    int column;
    bool competitor;  // else AIKA_KORJAUS
  } cases[] = {
      {false, 5, false}, {false, 18, false}, {false, 19, true}, {false, 21, true}, {false, 40, true},
      {true, 5, false},  {true, 19, false},  {true, 21, false}, {true, 22, false}, {true, 40, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.enter ? "Enter" : "double click") + " at column " + std::to_string(c.column));
    commands.clear();
    if (!c.competitor) ScriptDialog("AIKA_KORJAUS", [](Hwnd d) { UserClick(GetDlgItem(d, IDCANCEL)); });
    const Point at{c.column * view.charWidth + view.charWidth / 2, y};
    if (c.enter) {
      SendMessage(Main(), WM_LBUTTONDOWN, 0, MakeLParam(static_cast<uint32_t>(at.x), static_cast<uint32_t>(at.y)));
      SetCursorPos(ClientToScreen(Main(), at));
      Key(VK_RETURN);
    } else {
      SendMessage(Main(), WM_LBUTTONDBLCLK, 0, MakeLParam(static_cast<uint32_t>(at.x), static_cast<uint32_t>(at.y)));
      PumpMessages();
    }
    EXPECT_EQ(SelectedTimeRow(), 0);
    if (c.competitor) {
      EXPECT_EQ(commands, (std::vector<std::pair<int, LParam>>{{CmdEditCompetitor, IndexOfBib(12)}}));
    } else {
      EXPECT_EQ(CommandIds(), std::vector<int>{});
    }
  }
  // A row without a competitor: the competitor part does nothing.
  commands.clear();
  const Point second{40 * view.charWidth, view.listArea.top + view.rowHeight + view.rowHeight / 2};
  SendMessage(Main(), WM_LBUTTONDBLCLK, 0, MakeLParam(static_cast<uint32_t>(second.x), static_cast<uint32_t>(second.y)));
  PumpMessages();
  EXPECT_EQ(SelectedTimeRow(), 1);
  EXPECT_TRUE(commands.empty());

  // A click or right click below the last row selects the last row in use.
  SendMessage(Main(), WM_LBUTTONDOWN, 0, MakeLParam(5, static_cast<uint32_t>(view.listArea.top)));
  EXPECT_EQ(SelectedTimeRow(), 0);
  const Point below = ClientToScreen(Main(), Point{5, view.listArea.top + 10 * view.rowHeight});
  ScriptPopupMenu(0);
  SendMessage(Main(), WM_CONTEXTMENU, 0, MakeLParam(static_cast<uint32_t>(below.x), static_cast<uint32_t>(below.y)));
  EXPECT_EQ(SelectedTimeRow(), 1);
}

TEST_F(FinishLineTest, JoystickButtonsGiveTheirSources) {
  struct Case {
    uint32_t message;
    WParam wParam;
    char source;
  } cases[] = {
      {MM_JOY1BUTTONDOWN, JOY_BUTTON1CHG | JOY_BUTTON1, 'A'},
      {MM_JOY1BUTTONDOWN, JOY_BUTTON4CHG | JOY_BUTTON4, 'D'},
      {MM_JOY1BUTTONDOWN, JOY_BUTTON2CHG | JOY_BUTTON3CHG, 'B'},  // the first changed button
      {MM_JOY2BUTTONDOWN, JOY_BUTTON1CHG, 'E'},
      {MM_JOY2BUTTONDOWN, JOY_BUTTON3CHG | JOY_BUTTON1, 'G'},
      {MM_JOY2BUTTONDOWN, JOY_BUTTON4CHG, 'H'},
      {MM_JOY1BUTTONDOWN, 0, 0},                          // no button: a row with no source
      {MM_JOY2BUTTONDOWN, JOY_BUTTON1 | JOY_BUTTON2, 0},  // held, none changed
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wParam);
    const int before = CountTimeListRows();
    AdvanceTestClock(1000);  // each press its own time
    PostMessage(Main(), c.message, c.wParam, 0);
    PumpMessages();
    ASSERT_EQ(CountTimeListRows(), before + 1);
    const TimeEntry* last = GetTimeEntryAt(before);
    EXPECT_EQ(last->source, c.source);
    EXPECT_EQ(last->time, GetClockTime(kPrecisionHundredths)) << "the time of the handling";
  }
}

// Font metrics that measure as nothing must not divide by zero anywhere in the view.
TEST_F(FinishLineTest, ATimeListFontWithoutMetricsStillWorks) {
  for (int s = 1; s <= 3; ++s) Lisaa_Uusi_Aika(H(6, 1, s), 'A', false);
  struct Case {
    Font font;
    int rowHeight, charWidth;
  } cases[] = {
      {[] { Font f; f.height = 1; f.width = 1; f.weight = 700; return f; }(), 1, 1},
      {[] { Font f; f.height = 16; f.width = 8; return f; }(), 18, 9},
  };
  TimeViewData& view = TimeView();
  for (const Case& c : cases) {
    view.displayFont = c.font;
    view.hasDisplayFont = true;
    SendMessage(Main(), WM_SIZE, 0, 0);
    EXPECT_EQ(view.rowHeight, c.rowHeight);
    EXPECT_EQ(view.charWidth, c.charWidth);
    SendMessage(Main(), WM_LBUTTONDOWN, 0, MakeLParam(3, static_cast<uint32_t>(view.listArea.top + c.rowHeight)));
    EXPECT_EQ(SelectedTimeRow(), 1);
  }
  // Metrics left at 0 (no font measured yet) give the first row and the time part.
  view.rowHeight = 0;
  view.charWidth = 0;
  SendMessage(Main(), WM_LBUTTONDOWN, 0, MakeLParam(3, static_cast<uint32_t>(view.listArea.top)));
  EXPECT_EQ(SelectedTimeRow(), 0);
  const Point p = ClientToScreen(Main(), Point{3, view.listArea.top + 40});
  SendMessage(Main(), WM_CONTEXTMENU, 0, MakeLParam(static_cast<uint32_t>(p.x), static_cast<uint32_t>(p.y)));
  EXPECT_EQ(SelectedTimeRow(), 2) << "rows of one pixel: the last row in use";
  UpdateWindow(Main());
}

}  // namespace
}  // namespace tikora
