// Rows given to a competitor, worked from the time list as the operator works them (keys,
// the row menu's commands, AIKA_KORJAUS, NUMERO): an older finish row whose time a later
// row replaced leaves the current finish alone when it is deleted or corrected; a time
// cleared from the row menu does not come back holding its bib after a reopening; a bib
// an individual and a relay team share is asked about each time, with the individual
// offered; a deleted time brought back from the timing history leaves its line there,
// and the history window fits the screen.
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/point_nodes.h"
#include "core/relay_teams.h"
#include "core/result_computation.h"
#include "mainwindow/tests/program_test_support.h"
#include "platform/window/bars.h"
#include "platform/window/controls.h"
#include "platform/window/headless.h"
#include "platform/window/input_state.h"
#include "platform/window/message_box.h"
#include "registration/relay_leg_classes.h"
#include "registration/relay_team_records.h"
#include "services/dialog_templates.h"
#include "services/history_window.h"

namespace tikora {
namespace {

using namespace platform;

constexpr TimeValue Hms(int h, int m, int s, int c = 0) { return ((h * 60 + m) * 60 + s) * 100 + c; }

class GivenRowsTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    WriteIni();
    std::filesystem::current_path(dir.path());
    ASSERT_TRUE(Start(""));
    SendMessage(Main(), WM_SIZE, 0, 0);
    cls = CreateClass(0, "H21", 0);
    skier = AddCompetitor(cls, 1, "Virtanen Ville", false);
    SetStartTime(skier, Hms(10, 0, 0), false, false);
    CaptureState().correctionPrecision = kPrecisionHundredths;
  }

  void Key(uint32_t vk, uint32_t modifiers = 0) {
    SetActiveWindow(Main());
    SetFocus(Main());
    UserPressKey(vk, modifiers);
    PumpMessages();
  }
  static void Select(int position) {
    TimeView().firstShown = 0;
    TimeView().selectedOffset = position;
  }
  TimeEntry* Row(TimeValue time, int competitor) {
    TimeEntry* row = InsertTimeEntry(time, false);
    row->source = 'A';
    row->competitor = static_cast<int16_t>(competitor);
    row->flags |= kEntryInUse;
    return row;
  }

  // Row A (10.30) given as the finish with F1, then row B (10.31) with F1 and "Uusi aika"
  // Kyllä: B's time is the finish.
  void TwoFinishes() {
    Times().Reset();
    SetFinishTime(skier, 0, false);
    RecomputeCompetitor(skier);
    Row(Hms(10, 30, 0), skier);
    Row(Hms(10, 31, 0), skier);
    Select(0);
    Key(VK_F1);
    ASSERT_EQ(GetFinishTime(skier), Hms(10, 30, 0));
    Select(1);
    ScriptMessageBox("Uusi aika", "", IDYES);
    Key(VK_F1);
    ASSERT_EQ(GetFinishTime(skier), Hms(10, 31, 0));
    ASSERT_EQ(CompetitorAt(skier).totalTime, Hms(0, 31, 0));
    Select(0);
  }

  // On the selected row: "Del, Kyllä" or "Poista tämä aika" answering Kyllä to
  // `question`, "Ctrl+F9", or "Ajan muutos" to `corrected`, `told` the box after it.
  void OnRow(const std::string& what, const char* question, const char* corrected, const char* told) {
    if (what == "Del, Kyll\xe4") {
      ScriptMessageBox(question, kDeleteTimeCaption, IDYES);
      Key(VK_DELETE);
    } else if (what == "Ctrl+F9") {
      Key(VK_F9, MOD_CONTROL);
    } else if (what == "Ajan muutos") {
      if (told) ScriptMessageBox(told, "", IDOK);
      ScriptDialog("AIKA_KORJAUS", [corrected](Hwnd dialog) {
        SetDlgItemText(dialog, kTimeCorrectionField, corrected);
        UserPressKey(VK_RETURN);
      });
      SendMessage(Main(), WM_COMMAND, CmdEditRowTime, 0);
    } else {
      ScriptMessageBox(question, kDeleteTimeCaption, IDYES);
      SendMessage(Main(), WM_COMMAND, CmdClearRowTime, 0);
    }
    PumpMessages();
  }

  int cls = 0;
  int skier = -1;
};

// Del (Kyllä), Ctrl+F9, "Poista tämä aika" and "Ajan muutos"
// on the older row A: the competitor keeps B's finish and result. The same on B, the
// current one, still takes or corrects it.
TEST_F(GivenRowsTest, AnOlderFinishRowLeavesTheCurrentFinishAlone) {
  struct Case {
    const char* what;
    int row;            // 0 the older row A, 1 the current row B
    TimeValue finish;   // the competitor's finish afterwards
  };
  const Case cases[] = {
      {"Del, Kyll\xe4", 0, Hms(10, 31, 0)},
      {"Ctrl+F9", 0, Hms(10, 31, 0)},
      {"Poista t\xe4m\xe4 aika", 0, Hms(10, 31, 0)},
      {"Ajan muutos", 0, Hms(10, 31, 0)},
      {"Del, Kyll\xe4", 1, 0},
      {"Poista t\xe4m\xe4 aika", 1, 0},
      {"Ajan muutos", 1, Hms(10, 32, 15)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + (c.row == 0 ? " on the older row" : " on the current row"));
    ASSERT_NO_FATAL_FAILURE(TwoFinishes());
    Select(c.row);
    // Del and the menu ask alike, and the question says whether the competitor's time
    // goes too: on the older row it does not. A correction the competitor did not take
    // is told.
    OnRow(c.what, c.row == 0 ? kDeleteReplacedTimeText : kDeleteGivenTimeText, "10.32.15,00",
          c.row == 0 ? "Korjattua aikaa ei annettu: kilpailijalla on nyt toinen loppuaika" : nullptr);
    EXPECT_EQ(GetFinishTime(skier), c.finish);
    EXPECT_EQ(CompetitorAt(skier).totalTime, c.finish ? c.finish - Hms(10, 0, 0) : 0);
  }

  // The older row put back from the timing history gives nothing: B's finish stays.
  ASSERT_NO_FATAL_FAILURE(TwoFinishes());
  Key(VK_F9, MOD_CONTROL);
  ASSERT_NE(RestoreRemovedTime(Times().lastRemovedId), nullptr);
  EXPECT_EQ(GetFinishTime(skier), Hms(10, 31, 0));
}

// "Poista tämä aika" on a given row, "Talleta uudelleen" and a reopening: the row does
// not come back as an empty row holding the competitor's bib.
TEST_F(GivenRowsTest, AClearedGivenTimeDoesNotComeBackHoldingItsBib) {
  const int second = AddCompetitor(cls, 204, "Laine Lasse", false);
  SetStartTime(second, Hms(10, 0, 0), false, false);
  Row(Hms(10, 40, 0), second);
  Row(Hms(10, 41, 0), skier);  // a row that stays
  Select(0);
  Key(VK_F1);
  ASSERT_EQ(GetFinishTime(second), Hms(10, 40, 0));
  Select(0);
  ScriptMessageBox(kDeleteGivenTimeText, kDeleteTimeCaption, IDYES);
  SendMessage(Main(), WM_COMMAND, CmdClearRowTime, 0);
  PumpMessages();
  ASSERT_EQ(GetFinishTime(second), 0);

  const std::string path = dir.File("kisa.dat");
  ASSERT_GE(WriteTimeListFile(path), 0);
  const std::string klo = ReadFile("kisa.klo");
  EXPECT_EQ(klo.find(";204;"), std::string::npos) << klo;
  Times().Reset();
  ASSERT_EQ(ReadTimeListFile(path), 0);
  std::vector<int> linked;
  for (const TimeEntry* r = Times().head; r; r = r->next)
    if (r->InUse()) linked.push_back(r->competitor);
  EXPECT_EQ(linked, std::vector<int>{skier});
}

// Bib 1 is H21's and a relay team's. NUMERO asks whose time it is every time, the H21
// skier with a time included, and Enter in the chooser picks the skier, never the team;
// where only relay teams share a bib nothing is offered.
TEST_F(GivenRowsTest, ASharedBibIsAskedEachTimeWithTheIndividualOffered) {
  const int relay = CreateClass(0, "VIESTI", 0);
  ClassAt(relay).legs = 3;
  AddRelayLegClasses(relay);
  std::vector<int16_t> members(8, -1);
  const int team = AddRelayTeam(relay, 1, "Vuokatti Ski", "Vuokatti 1", 0);
  ASSERT_GE(CheckRelayTeam(team, members, 3), 1);
  for (int16_t m : members)
    if (m >= 0) SetStartTime(m, Hms(10, 0, 0), false, false);

  std::vector<std::string> offered;
  auto enterInChooser = [this, &offered] {
    ScriptDialog("NUMERO", [&offered](Hwnd dialog) {
      SetDlgItemText(dialog, kBibEntryField, "1");
      ScriptDialog("NUMERO_VALINTA", [&offered](Hwnd chooser) {
        const Hwnd list = GetDlgItem(chooser, kBibChoiceList);
        offered.clear();
        for (int k = 0; k < ListBoxGetCount(list); ++k) offered.push_back(ListBoxGetText(list, k));
        UserPressKey(VK_RETURN);
      });
      UserPressKey(VK_RETURN);
    });
    Key('1');
  };

  // First assignment: Enter reserves the row for the skier.
  Times().Reset();
  Select(0);
  enterInChooser();
  ASSERT_EQ(offered.size(), 2u);
  ASSERT_NE(Times().head, nullptr);
  EXPECT_EQ(Times().head->competitor, skier);

  // The skier has a finish now; the next bib 1 is still asked about, the skier marked.
  SetFinishTime(skier, Hms(10, 30, 0), false);
  RecomputeCompetitor(skier);
  Times().Reset();
  enterInChooser();
  ASSERT_EQ(offered.size(), 2u) << "the bib went to the team without asking";
  EXPECT_NE(offered[0].find("on jo aika"), std::string::npos) << offered[0];
  ASSERT_NE(Times().head, nullptr);
  EXPECT_EQ(Times().head->competitor, skier);

  // The team has results too (every leg a finish, the team's given from its row): still
  // asked, and the operator's pick of the team taken.
  for (int16_t m : members)
    if (m >= 0) SetFinishTime(m, Hms(10, 40, 0), false);
  RecomputeCompetitor(team);
  Times().Reset();
  TimeEntry* given = Row(Hms(10, 40, 0), team);
  given->flags |= kEntryAssigned;
  given->SetUse(kUseFinish);
  Select(1);
  int picked = -1;
  ScriptDialog("NUMERO", [&](Hwnd dialog) {
    SetDlgItemText(dialog, kBibEntryField, "1");
    ScriptDialog("NUMERO_VALINTA", [&](Hwnd chooser) {
      const Hwnd list = GetDlgItem(chooser, kBibChoiceList);
      offered.clear();
      for (int k = 0; k < ListBoxGetCount(list); ++k) offered.push_back(ListBoxGetText(list, k));
      picked = ListBoxGetCurSel(list);
      ListBoxSetCurSel(list, 1);
      UserPressKey(VK_RETURN);
    });
    UserPressKey(VK_RETURN);
  });
  Key('1');
  ASSERT_EQ(offered.size(), 2u) << "the bib went to the team without asking";
  EXPECT_EQ(picked, 0) << "the individual is offered";
  EXPECT_NE(offered[1].find("on jo aika"), std::string::npos) << offered[1];
  ASSERT_NE(given->next, nullptr);
  EXPECT_EQ(given->next->competitor, team);
  Select(0);

  // Bib 7 is two relay teams' and nobody's alone: nothing is offered, Enter picks
  // nothing, and the operator's pick is taken.
  const int other = CreateClass(0, "VIESTI2", 0);
  ClassAt(other).legs = 3;
  AddRelayLegClasses(other);
  int sevens[2] = {};
  for (int k = 0; k < 2; ++k) {
    std::vector<int16_t> legs(8, -1);
    sevens[k] = AddRelayTeam(k == 0 ? relay : other, 7, "Seura", k == 0 ? "Seura 1" : "Seura 2", 0);
    ASSERT_GE(CheckRelayTeam(sevens[k], legs, 3), 1);
    for (int16_t m : legs)
      if (m >= 0) SetStartTime(m, Hms(10, 0, 0), false, false);
  }
  Times().Reset();
  int offeredAt = 0;
  bool stayed = false;
  ScriptDialog("NUMERO", [&](Hwnd dialog) {
    SetDlgItemText(dialog, kBibEntryField, "7");
    ScriptDialog("NUMERO_VALINTA", [&](Hwnd chooser) {
      const Hwnd list = GetDlgItem(chooser, kBibChoiceList);
      offeredAt = ListBoxGetCurSel(list);
      UserPressKey(VK_RETURN);
      stayed = IsWindow(chooser);
      ListBoxSetCurSel(list, 1);
      UserPressKey(VK_RETURN);
    });
    UserPressKey(VK_RETURN);
  });
  Key('7');
  EXPECT_EQ(offeredAt, -1);
  EXPECT_TRUE(stayed) << "Enter with nothing chosen ended the chooser";
  ASSERT_NE(Times().head, nullptr);
  EXPECT_EQ(Times().head->competitor, sevens[1]);
}

// F1 on a row whose time would replace or contradict what the competitor has: Enter on
// the question keeps what was there and leaves the row unassigned; the result far from
// the class's others is asked about before it is taken, Kyllä takes it.
TEST_F(GivenRowsTest, EnterOnAFinishQuestionKeepsWhatThereWas) {
  for (int k = 0; k < 2; ++k) {  // two others of the class at 30 and 32 minutes
    const int other = AddCompetitor(cls, 10 + k, k == 0 ? "Laine Lasse" : "Koski Kalle", false);
    SetStartTime(other, Hms(10, 0, 0), false, false);
    SetFinishTime(other, Hms(10, 30 + 2 * k, 0), false);
    RecomputeCompetitor(other);
  }
  struct Case {
    const char* what;
    TimeValue finish;  // the competitor's finish before
    TimeValue row;
    const char* question;  // asked, or null
    int answer;
    TimeValue after;
  };
  const Case cases[] = {
      {"a second finish", Hms(10, 31, 0), Hms(10, 6, 39, 60), "Uusi aika", kAnswerEnter, Hms(10, 31, 0)},
      {"a finish before the start", 0, Hms(9, 59, 0), "Maalissa ennen l\xe4ht\xf6\xe4", kAnswerEnter, 0},
      {"a result far below the class's", 0, Hms(10, 6, 39, 60),
       "Tulos 6.39,6 poikkeaa sarjan muista (30.00,0 - 32.00,0). Kirjataanko ?", kAnswerEnter, 0},
      {"the same, Kyll\xe4", 0, Hms(10, 6, 39, 60), "Tulos 6.39,6 poikkeaa", IDYES, Hms(10, 6, 39, 60)},
      {"a result far above the class's", 0, Hms(11, 10, 0), "Tulos 1.10.00,0 poikkeaa", kAnswerEnter, 0},
      {"a result among the class's", 0, Hms(10, 29, 0), nullptr, 0, Hms(10, 29, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Times().Reset();
    SetFinishTime(skier, c.finish, false);
    RecomputeCompetitor(skier);
    TimeEntry* row = Row(c.row, skier);
    Select(0);
    const size_t shown = ShownMessageBoxes().size();
    if (c.question) ScriptMessageBox("", "", c.answer);
    Key(VK_F1);
    ASSERT_EQ(ShownMessageBoxes().size(), shown + (c.question ? 1 : 0));
    if (c.question) EXPECT_EQ(ShownMessageBoxes().back().text.rfind(c.question, 0), 0u) << ShownMessageBoxes().back().text;
    EXPECT_EQ(GetFinishTime(skier), c.after);
    EXPECT_EQ(row->Use() == kUseFinish, c.after == c.row) << "the row's use";
  }

  // F4 after the finish: Enter on "Vaikka on jo loppuaika ?" stores no split.
  SetClassPointNode(cls, 5.0f, 0, 'V', 'V', 'G');
  Times().Reset();
  TimeEntry* row = Row(Hms(10, 20, 0), skier);
  Select(0);
  ScriptMessageBox("Vaikka on jo loppuaika ?", "", kAnswerEnter);
  Key(VK_F4);
  uint32_t at = 0;
  EXPECT_NE(GetCompetitorPointValue(CompetitorAt(skier), 5.0f, 'V', &at), 0) << "a split after the finish was stored";
  EXPECT_EQ(row->Use(), kUseNone);
}

// Rows A (10.00.05) and later B (10.00.20) given as the start over the drawn 10.00.00:
// A taken or corrected leaves B's start and the result counted from it; B taken gives
// back the start before it (A's, or the drawn one once A is gone), never no start.
TEST_F(GivenRowsTest, ATakenStartRowGivesBackTheStartBeforeIt) {
  StartupSettings().startGateSource = 'D';
  SetFinishTime(skier, Hms(10, 30, 0), false);
  struct Case {
    const char* what;
    std::vector<int> rows;  // taken in this order: 0 the older row A, 1 the current row B
    TimeValue start;        // the competitor's start afterwards
    bool own;               // a measured start (not the drawn one)
  };
  const Case cases[] = {
      {"Del, Kyll\xe4", {0}, Hms(10, 0, 20), true},
      {"Ctrl+F9", {0}, Hms(10, 0, 20), true},
      {"Poista t\xe4m\xe4 aika", {0}, Hms(10, 0, 20), true},
      {"Ajan muutos", {0}, Hms(10, 0, 20), true},
      {"Ajan muutos", {1}, Hms(10, 0, 25), true},
      {"Del, Kyll\xe4", {1}, Hms(10, 0, 5), true},
      {"Ctrl+F9", {1}, Hms(10, 0, 5), true},
      {"Poista t\xe4m\xe4 aika", {1}, Hms(10, 0, 5), true},
      {"Ctrl+F9", {1, 0}, Hms(10, 0, 0), false},
      {"Ctrl+F9", {0, 1}, Hms(10, 0, 0), false},
      {"Del, Kyll\xe4", {0, 1}, Hms(10, 0, 0), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.what) + " on rows " + std::to_string(c.rows[0]) +
                 (c.rows.size() > 1 ? " and " + std::to_string(c.rows[1]) : ""));
    Times().Reset();
    SetStartTime(skier, Hms(10, 0, 0), false, false);
    CompetitorAt(skier).flags &= ~static_cast<uint32_t>(kFlagOwnStartTime);
    RecomputeCompetitor(skier);
    Row(Hms(10, 0, 5), skier);
    Row(Hms(10, 0, 20), skier);
    for (int at = 0; at < 2; ++at) {
      Select(at);
      SendMessage(Main(), WM_COMMAND, CmdAssignAsStart, 0);
      PumpMessages();
    }
    ASSERT_EQ(GetStartTime(skier), Hms(10, 0, 20));
    for (const int row : c.rows) {
      Select(row);
      // The question says whether the competitor's start goes too; a correction the
      // competitor did not take is told.
      const bool current = GetStartTime(skier) == (row == 0 ? Hms(10, 0, 5) : Hms(10, 0, 20));
      OnRow(c.what, current ? kDeleteGivenTimeText : kDeleteReplacedTimeText, "10.00.25,00",
            current ? nullptr : "Korjattua aikaa ei annettu: kilpailijalla on nyt toinen l\xe4ht\xf6" "aika");
    }
    EXPECT_EQ(GetStartTime(skier), c.start);
    EXPECT_EQ((CompetitorAt(skier).flags & kFlagOwnStartTime) != 0, c.own);
    RecomputeCompetitor(skier);
    EXPECT_EQ(CompetitorAt(skier).totalTime, Hms(10, 30, 0) - c.start);
  }
}

// A start row read back from the list file does not know the start before it: taken, the
// start of the other start row comes back; with none, the start stays and that is told.
TEST_F(GivenRowsTest, AReopenedStartRowTakenKeepsAStart) {
  StartupSettings().startGateSource = 'D';
  SetFinishTime(skier, Hms(10, 30, 0), false);
  for (const bool two : {true, false}) {
    SCOPED_TRACE(two ? "two start rows" : "one start row");
    Times().Reset();
    SetStartTime(skier, Hms(10, 0, 0), false, false);
    if (two) Row(Hms(10, 0, 5), skier);
    Row(Hms(10, 0, 20), skier);
    for (int at = 0; at < (two ? 2 : 1); ++at) {
      Select(at);
      SendMessage(Main(), WM_COMMAND, CmdAssignAsStart, 0);
      PumpMessages();
    }
    for (TimeEntry* r = Times().head; r; r = r->next) r->startBeforeKnown = false;  // as a reopened list
    Select(two ? 1 : 0);
    if (!two)
      ScriptMessageBox("L\xe4ht\xf6" "aika j\xe4i ennalleen: aiempaa l\xe4ht\xf6" "aikaa ei tiedet\xe4", "Tiedoksi",
                       IDOK);
    Key(VK_F9, MOD_CONTROL);
    EXPECT_EQ(GetStartTime(skier), two ? Hms(10, 0, 5) : Hms(10, 0, 20));
    EXPECT_GT(GetStartTime(skier), 0);
  }
}

// Enter with the pointer over another row's competitor: "Ajan muutos" of the selected row.
TEST_F(GivenRowsTest, EnterCorrectsTheSelectedRowWhereverThePointerIs) {
  const int second = AddCompetitor(cls, 2, "Laine Lasse", false);
  Row(Hms(10, 30, 0), skier);
  Row(Hms(10, 31, 0), second);
  Select(0);
  SetCursorPos(ClientToScreen(Main(), Point{60 * std::max(1, TimeView().charWidth), 3 * TimeView().rowHeight / 2}));
  std::string shown;
  ScriptDialog("AIKA_KORJAUS", [&shown](Hwnd dialog) {
    shown = GetDlgItemText(dialog, kTimeCorrectionField);
    UserPressKey(VK_ESCAPE);
  });
  Key(VK_RETURN);
  EXPECT_EQ(shown, "10.30.00,00");
}

// On a 1,280 px screen the timing history fits it, whatever its font; Del on a given row, Kyllä, puts a
// "Poistettu" line in the open window, and a double click on it gives the time back and
// takes the line away.
TEST_F(GivenRowsTest, ARestoredTimeLeavesTheHistoryWindowWhichFitsTheScreen) {
  SetScreenSize(Size{1280, 1024});
  WriteIni("[Journal]\r\nKorkeus=24\r\n");  // columns wider than the screen
  SendMessage(Main(), WM_COMMAND, CmdToggleJournal, 0);
  PumpMessages();
  const Hwnd journal = HistoryWindow().window.load();
  ASSERT_TRUE(IsWindow(journal));
  const Rect placed = GetWindowRect(journal);
  EXPECT_GE(placed.left, 0);
  EXPECT_LE(placed.right, 1280) << "the window is " << placed.Width() << " px wide";

  Row(Hms(10, 30, 0), skier);
  Select(0);
  Key(VK_F1);
  ASSERT_EQ(GetFinishTime(skier), Hms(10, 30, 0));
  Select(0);
  ScriptMessageBox(kDeleteGivenTimeText, kDeleteTimeCaption, IDYES);
  Key(VK_DELETE);
  ASSERT_EQ(GetFinishTime(skier), 0);
  const Hwnd list = GetDlgItem(journal, kHistoryList);
  auto removedLines = [list] {
    int n = 0;
    for (int i = 0; i < ListBoxGetCount(list); ++i) n += ListBoxGetText(list, i).rfind("Poistettu", 0) == 0;
    return n;
  };
  ASSERT_EQ(removedLines(), 1);
  int at = -1;
  for (int i = 0; i < ListBoxGetCount(list); ++i)
    if (ListBoxGetText(list, i).rfind("Poistettu", 0) == 0) at = i;
  ListBoxSetCurSel(list, at);
  SendMessage(journal, WM_COMMAND, MakeWParam(kHistoryList, LBN_DBLCLK), list);
  PumpMessages();
  EXPECT_EQ(GetFinishTime(skier), Hms(10, 30, 0));
  EXPECT_EQ(removedLines(), 0) << "the restored time is still offered";
  EXPECT_TRUE(Times().removed.empty());
}

}  // namespace
}  // namespace tikora
