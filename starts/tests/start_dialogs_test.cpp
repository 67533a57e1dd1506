// The common-start dialogs in the running program: a mass start takes its time from F10
// through the capture funnel and gives it to every competitor and relay team of the
// ticked classes; the sprint start takes a device's thousandths time, lists the heat
// classes' competitors and reserves their finish rows; a pending time is asked about.
#include "starts/start_dialogs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/relay_teams.h"
#include "services/device_messages.h"
#include "services/capture.h"
#include "mainwindow/main_window.h"
#include "mainwindow/tests/fixture_competition.h"
#include "platform/window/headless.h"
#include "registration/relay_leg_classes.h"
#include "registration/relay_team_records.h"
#include "services/time_assign.h"
#include "services/time_list.h"

namespace tikora {
namespace {

using namespace platform;
using namespace start_dialog_ids;

class StartDialogsTest : public CompetitionWindowTest {
 protected:
  void SetUp() override {
    CompetitionWindowTest::SetUp();
    StartDialogOptions().Reset();
  }
  void Click(Hwnd d, int id) { EXPECT_TRUE(UserClick(GetDlgItem(d, id))) << id; }
  void Type(Hwnd d, int id, const std::string& text) { EXPECT_TRUE(UserSetText(GetDlgItem(d, id), text)) << id; }
  int Index(int cls, int bib) {
    const int i = FindCompetitorByClassBib(cls, bib);
    EXPECT_GE(i, 0) << cls << "/" << bib;
    return i;
  }
};

TEST_F(StartDialogsTest, AMassStartTakesF10AndStartsEveryCompetitorAndTeam) {
  const int relay = CreateRelayClass(0, "V1");
  ASSERT_GT(relay, 0);
  ASSERT_GE(AddRelayTeam(relay, 1, "Seura", "Eka", 0), 0);
  ASSERT_GE(AddRelayTeam(relay, 2, "Seura", "Toka", 0), 0);
  Sarjatarkistus();
  CompetitorAt(Index(men, 14)).flags |= kFlagDidNotStart;
  SetFinishTime(Index(men, 12), H(10, 30, 0), false);
  const int allRelay = ClassAt(relay).athletes;
  const int f10 = GetClockTime(kPrecisionHundredths);

  ScriptDialog("YHTEISLAHTO", [&](Hwnd d) {
    EXPECT_EQ(CaptureState().startDialogWindow, d);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kAccept)));
    EXPECT_TRUE(IsDlgButtonChecked(d, kClearFinish));
    Click(d, kClassBoxBase + men);
    Click(d, kClassBoxBase + relay);
    Click(d, kFetch);
    EXPECT_EQ(GetDlgItemText(d, kStarters), std::to_string(3 + allRelay) + "/(" + std::to_string(4 + allRelay) + ")");
    PostMessage(Main(), WM_HOTKEY, static_cast<WParam>(kHotKeyF10), 0);
    PumpMessages();
    EXPECT_EQ(GetDlgItemText(d, kStartTime), "10.00.00,00");
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kAccept)));
    EXPECT_EQ(CompetitorAt(Index(men, 11)).startTime, H(9, 50, 0)) << "nothing changes before acceptance";
    Click(d, kAccept);
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kAccept)));
    Click(d, kDone);  // nothing pending: no question
  });
  EXPECT_EQ(Command(kCmdMassStart), 0);
  EXPECT_EQ(CaptureState().startDialogWindow, 0);

  for (int bib : {11, 12, 13}) {
    const Competitor& c = CompetitorAt(Index(men, bib));
    EXPECT_EQ(c.startTime, f10) << bib;
    EXPECT_TRUE(c.flags & kFlagOwnStartTime) << bib;
    EXPECT_EQ(c.finishTime, 0) << bib;
  }
  EXPECT_EQ(CompetitorAt(Index(men, 14)).startTime, H(9, 50, 0)) << "did not start: left alone";
  EXPECT_EQ(CompetitorAt(Index(women, 21)).startTime, H(9, 50, 0)) << "not ticked";
  for (int team : {1, 2}) {
    std::vector<int16_t> members(static_cast<size_t>(ClassAt(relay).legs) + 1, -1);
    ASSERT_GE(CheckRelayTeam(Index(relay, team), members, ClassAt(relay).legs), 1);
    EXPECT_EQ(GetStartTime(members[0]), f10) << "team " << team;
    EXPECT_EQ(GetStartTime(members[1]), f10) << "first leg of team " << team;
  }
  // The time itself went on into the time list as any F10 time.
  PostMessage(Main(), WM_HOTKEY, static_cast<WParam>(kHotKeyF10), 0);
  PumpMessages();
  EXPECT_EQ(CaptureState().startDialogWindow, 0) << "an ended dialog gets no more times";
}

// A relay started from its class or from its first leg's class: every whole team and
// its first leg get the start; with the finish reset the first leg loses its finish and
// result and the team its result, and the time row that gave the finish is free again,
// so F1 on it gives the finish back. A team that cannot be collected is named.
TEST_F(StartDialogsTest, ARelayStartsFromItsClassOrFirstLegAndItsClearedFinishComesBackWithF1) {
  const int relay = CreateClass(0, "VIE", 0);
  ClassAt(relay).legs = 3;
  ASSERT_EQ(AddRelayLegClasses(relay), 4);
  std::vector<std::vector<int16_t>> teams;
  for (int bib : {1, 2, 3}) {
    std::vector<int16_t> members(4, -1);
    ASSERT_EQ(CheckRelayTeam(AddRelayTeam(relay, bib, "Seura", "Joukkue", 0), members, 3), 1) << bib;
    for (int16_t m : members) SetStartTime(m, H(9, 50, 0), false, false);
    teams.push_back(members);
  }
  Sarjatarkistus();
  ASSERT_EQ(CompetitorAt(teams[0][1]).classIndex, relay + 1) << "the first leg runs in its leg class";
  CompetitorAt(teams[2][3]).leg = 2;  // team 3 has two second legs and no third
  const int firstLeg = teams[0][1];
  Lisaa_Uusi_Aika(H(10, 20, 0), 'A', false);
  Times().head->competitor = static_cast<int16_t>(firstLeg);
  ASSERT_EQ(AssignTimeEntry(0, kAssignFinishKey), firstLeg);
  ASSERT_GT(CompetitorAt(firstLeg).totalTime, 0);

  struct Case {
    int ticked;
    const char* time;
    TimeValue start;
  };
  for (const Case& k : {Case{relay + 1, "10.00.00,00", H(10, 0, 0)}, Case{relay, "10.05.00,00", H(10, 5, 0)}}) {
    SCOPED_TRACE(ClassCodeField(k.ticked));
    ScriptDialog("YHTEISLAHTO", [&](Hwnd d) {
      EXPECT_TRUE(IsDlgButtonChecked(d, kClearFinish));
      Click(d, kClassBoxBase + k.ticked);
      Type(d, kStartTime, k.time);
      ScriptMessageBox("Joukkuetta ei l\xe4hetetty, sen osuudet eiv\xe4t ole kunnossa (1): numero 3", "Joukkueet",
                       IDOK);
      Click(d, kAccept);
      Click(d, kDone);
    });
    Command(kCmdMassStart);
    for (int t : {0, 1}) {
      EXPECT_EQ(GetStartTime(teams[t][0]), k.start) << "team " << t + 1;
      EXPECT_EQ(GetStartTime(teams[t][1]), k.start) << "first leg of team " << t + 1;
    }
    EXPECT_EQ(GetStartTime(teams[2][1]), H(9, 50, 0)) << "a team that cannot be collected stays";
    EXPECT_EQ(CompetitorAt(firstLeg).finishTime, 0);
    EXPECT_EQ(CompetitorAt(firstLeg).totalTime, 0) << "no result beside a cleared finish";
    EXPECT_EQ(CompetitorAt(teams[0][0]).totalTime, 0);
    const TimeEntry* row = Times().head;
    EXPECT_FALSE(row->Assigned());
    EXPECT_EQ(row->Use(), kUseNone);
    EXPECT_EQ(row->competitor, firstLeg) << "still linked";

    EXPECT_EQ(AssignTimeEntry(0, kAssignFinishKey), firstLeg) << "F1 gives the finish back";
    EXPECT_EQ(GetFinishTime(firstLeg), H(10, 20, 0));
    EXPECT_EQ(CompetitorAt(firstLeg).totalTime, H(10, 20, 0) - k.start);
  }
}

// An individual's finish cleared by the mass start: of its two finish rows (the first
// replaced by the second), only the row that gave the cleared finish is free again, and
// F1 on it gives the finish back.
TEST_F(StartDialogsTest, AClearedFinishOfAnIndividualComesBackWithF1OnItsRow) {
  const int eleven = Index(men, 11);
  for (TimeValue finish : {H(10, 20, 0), H(10, 21, 0)}) {
    Lisaa_Uusi_Aika(finish, 'A', false);
  }
  for (int row : {0, 1}) {
    GetTimeEntryAt(row)->competitor = static_cast<int16_t>(eleven);
    if (row == 1) ScriptMessageBox("Uusi aika", "", IDYES);
    ASSERT_EQ(AssignTimeEntry(row, kAssignFinishKey), eleven) << row;
  }
  ASSERT_EQ(GetFinishTime(eleven), H(10, 21, 0));
  ScriptDialog("YHTEISLAHTO", [&](Hwnd d) {
    Click(d, kClassBoxBase + men);
    Type(d, kStartTime, "10.00.00,00");
    Click(d, kAccept);
    Click(d, kDone);
  });
  Command(kCmdMassStart);
  EXPECT_EQ(GetFinishTime(eleven), 0);
  EXPECT_EQ(CompetitorAt(eleven).totalTime, 0);
  EXPECT_EQ(GetTimeEntryAt(0)->Use(), kUseFinish) << "the replaced row gave nothing that was cleared";
  EXPECT_EQ(GetTimeEntryAt(1)->Use(), kUseNone);
  EXPECT_EQ(AssignTimeEntry(1, kAssignFinishKey), eleven);
  EXPECT_EQ(GetFinishTime(eleven), H(10, 21, 0));
  EXPECT_EQ(CompetitorAt(eleven).totalTime, H(0, 21, 0));
}

// Times captured before the mass start (F10, no bib) stay the operator's: the rows the
// start reserves are rows without a time, one for each individual and one for each team
// however often the start is given, and a captured time is never linked to a bib.
TEST_F(StartDialogsTest, AMassStartReservesRowsWithoutATimeOncePerTeam) {
  const int relay = CreateClass(0, "VIE", 0);
  ClassAt(relay).legs = 2;
  ASSERT_EQ(AddRelayLegClasses(relay), 3);
  for (int bib : {301, 302}) ASSERT_GE(AddRelayTeam(relay, bib, "Seura", "Joukkue", 0), 0);
  Sarjatarkistus();
  for (TimeValue t : {H(10, 44, 15, 36), H(10, 50, 0)}) Lisaa_Uusi_Aika(t, 'F', false);
  auto timedRowsLinked = [] {
    int linked = 0;
    for (const TimeEntry* row = Times().head; row; row = row->next) linked += row->HasTime() && row->competitor >= 0;
    return linked;
  };
  auto waitingRows = [](int competitor) {
    int n = 0;
    for (const TimeEntry* row = Times().head; row; row = row->next)
      n += row->InUse() && !row->HasTime() && row->competitor == competitor;
    return n;
  };
  for (const char* time : {"12.00.00,00", "12.00.30,00"}) {  // given, then given again corrected
    SCOPED_TRACE(time);
    ScriptDialog("YHTEISLAHTO", [&](Hwnd d) {
      Click(d, kClassBoxBase + relay);
      Click(d, kClassBoxBase + women);
      PostMessage(Main(), WM_HOTKEY, static_cast<WParam>(kHotKeyF10), 0);  // the start's own F10 row
      PumpMessages();
      Type(d, kStartTime, time);
      Click(d, kAccept);
      Click(d, kDone);
    });
    Command(kCmdMassStart);
    EXPECT_EQ(timedRowsLinked(), 0) << "no captured time got a bib";
    for (int bib : {301, 302}) {
      std::vector<int16_t> members(3, -1);
      ASSERT_EQ(CheckRelayTeam(Index(relay, bib), members, 2), 1);
      EXPECT_EQ(waitingRows(members[1]), 1) << "team " << bib;
      EXPECT_EQ(waitingRows(members[0]) + waitingRows(members[2]), 0) << "team " << bib;
    }
    for (int bib : {21, 22}) EXPECT_EQ(waitingRows(Index(women, bib)), 1) << bib;
  }
}

// A start given without "Nollaa maaliintulohetki" leaves the finishes: a row waits only
// for those still without one. A line that lands in a waiting row reaches its
// competitor only through F1's checks: a finish before the typed start is asked about,
// and Enter (Ei) leaves it on its row.
TEST_F(StartDialogsTest, AStartKeepingTheFinishesReservesRowsOnlyForThoseWithoutOne) {
  const int relay = CreateClass(0, "VIE", 0);
  ClassAt(relay).legs = 2;
  ASSERT_EQ(AddRelayLegClasses(relay), 3);
  std::vector<std::vector<int16_t>> teams;
  for (int bib : {101, 102}) {
    std::vector<int16_t> members(3, -1);
    ASSERT_EQ(CheckRelayTeam(AddRelayTeam(relay, bib, "Seura", "Joukkue", 0), members, 2), 1) << bib;
    teams.push_back(members);
  }
  Sarjatarkistus();
  SetFinishTime(teams[0][1], H(11, 30, 0), false);
  SetFinishTime(Index(women, 21), H(11, 40, 0), false);
  auto waitingRows = [](int competitor) {
    int n = 0;
    for (const TimeEntry* row = Times().head; row; row = row->next)
      n += row->InUse() && !row->HasTime() && row->competitor == competitor;
    return n;
  };
  ScriptDialog("YHTEISLAHTO", [&](Hwnd d) {
    Click(d, kClearFinish);
    Click(d, kClassBoxBase + relay);
    Click(d, kClassBoxBase + women);
    Type(d, kStartTime, "12.04.00");
    Click(d, kAccept);
    Click(d, kDone);
  });
  Command(kCmdMassStart);
  EXPECT_EQ(GetFinishTime(teams[0][1]), H(11, 30, 0)) << "kept";
  EXPECT_EQ(waitingRows(teams[0][1]), 0) << "a first leg with its finish";
  EXPECT_EQ(waitingRows(Index(women, 21)), 0) << "an individual with her finish";
  EXPECT_EQ(waitingRows(teams[1][1]), 1);
  EXPECT_EQ(waitingRows(Index(women, 22)), 1);

  // A line lands in team 102's waiting row an hour before the start typed.
  int position = 0;
  TimeEntry* row = Times().head;
  for (; row && !(row->InUse() && !row->HasTime() && row->competitor == teams[1][1]); row = row->next) ++position;
  ASSERT_TRUE(row);
  SetTimeEntryTime(row, H(10, 59, 30), false);
  ASSERT_EQ(GetStartTime(teams[1][1]), H(12, 4, 0));
  ScriptMessageBox("Maalissa ennen l\xe4ht\xf6\xe4", "", kAnswerEnter);
  EXPECT_LT(AssignTimeEntry(position, kAssignFinishKey), 0);
  EXPECT_EQ(GetFinishTime(teams[1][1]), 0) << "Ei keeps the time on its row";
  EXPECT_EQ(CompetitorAt(teams[1][0]).totalTime, 0);
}

// Every leg's result follows its own start and finish, whatever the mass start did: a
// later start given without clearing the finishes takes the first leg's result (and the
// team's) with it; a start that clears the first legs' finishes leaves the second legs
// their own times, by which they are placed.
TEST_F(StartDialogsTest, AMassStartLeavesEveryLegTheResultOfItsOwnStartAndFinish) {
  const int relay = CreateClass(0, "VIE", 0);
  ClassAt(relay).legs = 2;
  ASSERT_EQ(AddRelayLegClasses(relay), 3);
  std::vector<std::vector<int16_t>> teams;
  for (int bib : {301, 302}) {
    std::vector<int16_t> members(3, -1);
    ASSERT_EQ(CheckRelayTeam(AddRelayTeam(relay, bib, "Seura", "Joukkue", 0), members, 2), 1) << bib;
    for (int k : {0, 1}) SetStartTime(members[static_cast<size_t>(k)], H(12, 0, 0), false, false);
    teams.push_back(members);
  }
  Sarjatarkistus();
  auto massStart = [&](const char* time, bool clearFinish) {
    ScriptDialog("YHTEISLAHTO", [&](Hwnd d) {
      if ((IsDlgButtonChecked(d, kClearFinish) == BST_CHECKED) != clearFinish) Click(d, kClearFinish);
      Click(d, kClassBoxBase + relay);
      Type(d, kStartTime, time);
      Click(d, kAccept);
      Click(d, kDone);
    });
    Command(kCmdMassStart);
  };

  // Leg 1 finished 20 minutes after a start of 12.00; the start was a minute late.
  Finish(teams[0][1], H(12, 20, 0));
  ASSERT_EQ(CompetitorAt(teams[0][1]).totalTime, H(0, 20, 0));
  massStart("12.01.00,00", false);
  const Competitor& first = CompetitorAt(teams[0][1]);
  EXPECT_EQ(first.startTime, H(12, 1, 0));
  EXPECT_EQ(first.finishTime, H(12, 20, 0));
  EXPECT_EQ(first.totalTime, H(0, 19, 0)) << "the result of its own start and finish";
  Finish(teams[0][2], H(12, 40, 0));
  EXPECT_EQ(CompetitorAt(teams[0][0]).totalTime, H(0, 39, 0)) << "the team from the start given";

  // Both teams run; the start is then given again at 12.00 with the finishes cleared.
  Finish(teams[1][1], H(12, 18, 30));
  Finish(teams[0][2], H(12, 37, 15));  // started 12.20.00: 17.15
  Finish(teams[1][2], H(12, 36, 50));  // started 12.18.30: 18.20
  massStart("12.00.00,00", true);
  for (int t : {0, 1}) {
    EXPECT_EQ(GetFinishTime(teams[static_cast<size_t>(t)][1]), 0) << t;
    EXPECT_EQ(CompetitorAt(teams[static_cast<size_t>(t)][1]).totalTime, 0) << t;
    EXPECT_EQ(CompetitorAt(teams[static_cast<size_t>(t)][0]).totalTime, 0) << "no team result without leg 1";
  }
  const Competitor& second0 = CompetitorAt(teams[0][2]);
  const Competitor& second1 = CompetitorAt(teams[1][2]);
  EXPECT_EQ(second0.totalTime, H(0, 17, 15)) << "not counted from the mass start";
  EXPECT_EQ(second1.totalTime, H(0, 18, 20));
  EXPECT_EQ(second0.rank, 1);
  EXPECT_EQ(second1.rank, 2);
}

TEST_F(StartDialogsTest, TheSprintStartTakesADeviceTimeInThousandthsForTheHeats) {
  const int heat = CreateClass(0, "H21_Q1", 0);
  ClassAt(heat).flags[1] |= kClassSprint;
  ClassAt(heat).flags[2] = static_cast<uint8_t>((ClassAt(heat).flags[2] & ~kClassSprintPhaseMask) | 2);
  for (int bib : {31, 32}) AddCompetitor(heat, bib, "Sprintteri " + std::to_string(bib), false);
  Sarjatarkistus();
  const int empty = CreateClass(0, "H21_Q2", 0);
  ClassAt(empty).flags[1] |= kClassSprint;
  ClassAt(empty).flags[2] = static_cast<uint8_t>((ClassAt(empty).flags[2] & ~kClassSprintPhaseMask) | 2);
  const TimeValue device = H(10, 2, 3) * 10 + 456;

  ScriptDialog("SPRINTTISTARTTI", [&](Hwnd d) {
    EXPECT_FALSE(GetDlgItem(d, kClassBoxBase + men)) << "only heat classes get a box";
    EXPECT_FALSE(IsWindowEnabled(GetDlgItem(d, kClassBoxBase + empty))) << "an empty heat cannot be started";
    Click(d, kClassBoxBase + heat);
    Click(d, kFetch);
    const Hwnd list = GetDlgItem(d, kList);
    ASSERT_EQ(ListBoxGetCount(list), 2);
    EXPECT_EQ(ListBoxGetText(list, 0), " 1:  31 Sprintteri 31");
    EXPECT_EQ(GetDlgItemText(d, kClassCode), "H21_Q1");
    PostMessage(Main(), MsgAddTime, TimeMessageWParam('A', true), device);
    PumpMessages();
    EXPECT_EQ(GetDlgItemText(d, kStartTime), "10.02.03,456");
    Type(d, kClassName, "Alkuer\xe4 1");
    Click(d, kRename);
    Click(d, kAccept);
    Click(d, kDone);
  });
  EXPECT_EQ(Command(kCmdSprintStart), 0);
  for (int bib : {31, 32}) {
    const int i = Index(heat, bib);
    EXPECT_TRUE(CompetitorAt(i).flags & kFlagThousandths) << bib;
    EXPECT_EQ(CompetitorAt(i).startTime, device) << bib;
    EXPECT_EQ(CountHeldTimes(i), 1) << "a row waits for its finish";
  }
  EXPECT_EQ(TrimmedField(ClassAt(heat).name.data(), 35), "Alkuer\xe4 1");
}

TEST_F(StartDialogsTest, APendingTimeIsAskedAboutWhenTheDialogCloses) {
  for (int answer : {IDNO, IDYES}) {
    ScriptDialog("YHTEISLAHTO", [&](Hwnd d) {
      Click(d, kClassBoxBase + women);
      Type(d, kStartTime, "11.00.00,00");
      ScriptMessageBox("Hyv\xe4ksyt\xe4\xe4nk\xf6 l\xe4ht\xf6" "ajat", "Varmistus", answer);
      Click(d, kDone);
    });
    Command(kCmdMassStart);
    EXPECT_EQ(CompetitorAt(Index(women, 21)).startTime, answer == IDYES ? H(11, 0, 0) : H(9, 50, 0));
  }
}

TEST_F(StartDialogsTest, WithoutHeatClassesTheSprintStartSaysSo) {
  ScriptDialog("SPRINTTISTARTTI", [&](Hwnd d) { Click(d, kDone); });
  ScriptMessageBox("Ei yht\xe4\xe4n sprinttisarjaa", "Virhe", IDOK);
  Command(kCmdSprintStart);
}

// An empty or garbled start time would start the ticked classes at midnight and, with
// the default "Nollaa maaliintulohetki", clear their finishes: it is refused instead.
TEST_F(StartDialogsTest, AnEmptyOrBadStartTimeIsRefusedAndChangesNothing) {
  SetFinishTime(Index(women, 21), H(10, 30, 0), false);
  const Competitor before = CompetitorAt(Index(women, 21));
  const char* const texts[] = {"", "   ", "abc", "10.xx.00", "1.2.3.4.5", "25.00.00,00"};
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    ScriptDialog("YHTEISLAHTO", [&](Hwnd d) {
      Click(d, kClassBoxBase + women);
      Type(d, kStartTime, "11.00.00");
      Type(d, kStartTime, text);
      ScriptMessageBox("", "L\xe4ht\xf6" "aika", IDOK);
      Click(d, kAccept);
      EXPECT_TRUE(IsWindowEnabled(GetDlgItem(d, kAccept))) << "the time still waits";
      Type(d, kStartTime, text);
      ScriptMessageBox("", "Varmistus", IDYES);
      ScriptMessageBox("", "L\xe4ht\xf6" "aika", IDOK);
      Click(d, kDone);
    });
    Command(kCmdMassStart);
    EXPECT_EQ(CompetitorAt(Index(women, 21)), before);
  }
  EXPECT_TRUE(ParseStartText("0.00.00").valid) << "midnight typed is a time";
  EXPECT_TRUE(ParseStartText("10.02.03,456").valid);
}

// A start typed as a time of day means that time, as the class sheet reads a first
// start: "12.04.00" is four minutes past noon, not 0:12:04. A fraction after a comma
// keeps the field reading, three digits of it thousandths.
TEST_F(StartDialogsTest, AStartTypedAsATimeOfDayIsReadFromTheHour) {
  const struct Case {
    const char* text;
    TimeValue time;
    bool thousandths;
  } cases[] = {
      {"12.04.00", H(12, 4, 0), false},
      {"12:04:00", H(12, 4, 0), false},
      {"12.04", H(12, 4, 0), false},
      {" 9.30.15 ", H(9, 30, 15), false},
      {"12.04.00,5", H(12, 4, 0, 50), false},
      {"12.04.00,25", H(12, 4, 0, 25), false},
      {"10.02.03,456", H(10, 2, 3) * 10 + 456, true},
      {"0.00.00", 0, false},
      {"30.15", 3015, false},  // no hour of a day: seconds and hundredths as before
  };
  for (const Case& c : cases) {
    const TypedStart start = ParseStartText(c.text);
    EXPECT_TRUE(start.valid) << c.text;
    EXPECT_EQ(start.time, c.time) << c.text;
    EXPECT_EQ(start.thousandths, c.thousandths) << c.text;
  }
  ScriptDialog("YHTEISLAHTO", [&](Hwnd d) {
    Click(d, kClassBoxBase + women);
    Type(d, kStartTime, "12.04.00");
    Click(d, kAccept);
    Click(d, kDone);
  });
  Command(kCmdMassStart);
  for (int bib : {21, 22}) EXPECT_EQ(CompetitorAt(Index(women, bib)).startTime, H(12, 4, 0)) << bib;
}

}  // namespace
}  // namespace tikora
