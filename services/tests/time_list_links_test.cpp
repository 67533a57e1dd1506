// Rows of the time list and the competitors they were given: the link kept through the
// ".klo" file when bibs are shared, damaged lines refused one by one, a corrected time
// given on to its competitor, a deleted given time taken from the competitor and put
// back, and the unsaved count through repeated interim saves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/event_data.h"
#include "core/competitor_table.h"
#include "core/found_changes.h"
#include "core/point_nodes.h"
#include "core/text_utils.h"
#include "core/result_computation.h"
#include "mainwindow/tests/program_test_support.h"
#include "platform/window/dialog.h"
#include "platform/window/headless.h"
#include "platform/window/message_box.h"
#include "platform/window/bars.h"
#include "services/dialog_templates.h"
#include "services/time_assign.h"
#include "services/time_list.h"
#include "services/session_marker.h"

namespace tikora {
namespace {

// One record really changed, found as the window thread finds it after a command: the
// first a new competitor, then its name.
void ChangeOneRecord() {
  static int n = 0;
  if (Event().CompetitorCount() == 0)
    AddCompetitor(0, 1, "Muutos", false);
  else
    FillField(CompetitorAt(0).name.data(), 32, "Muutos " + std::to_string(++n));
  FindChanges();
}

using namespace platform;

constexpr TimeValue H(int h, int m, int s, int c = 0) { return ((h * 60 + m) * 60 + s) * 100 + c; }

class TimeListLinksTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    Event().Reset(200, 10);
  }

  static void Class(int index, const char* code, int legs) {
    ClassRecord& c = ClassAt(index);
    FillField(c.code.data(), 6, code);
    FillField(c.name.data(), 35, code);
    c.legs = static_cast<uint8_t>(legs);
    Event().Header().seq = static_cast<uint8_t>(index);
  }
  static int Person(int cls, int bib, const char* name, int leg = 0, int team = 0) {
    EventData& e = Event();
    const int index = e.CompetitorCount();
    Competitor& c = CompetitorAt(index);
    c.classIndex = static_cast<int16_t>(cls);
    c.bib = static_cast<int16_t>(bib);
    c.leg = static_cast<uint8_t>(leg);
    c.teamWord = static_cast<uint16_t>(team << 3);
    c.startTime = H(10, 0, 0);
    FillField(c.name.data(), 32, name);
    e.Header().athletes = static_cast<uint16_t>(index + 1);
    return index;
  }

  // H21 bibs 1-6; a relay whose teams are numbered 1-2 and whose first legs run 101-102;
  // N21 drawn 101-106.
  void SharedBibs() {
    Class(1, "H21", 0);
    Class(2, "VIESTI", 3);
    Class(3, "N21", 0);
    for (int bib = 1; bib <= 6; ++bib) h21[bib] = Person(1, bib, "Hiihtaja");
    for (int team = 1; team <= 2; ++team) {
      teams[team] = Person(2, team, team == 1 ? "Oulu 1" : "Oulu 2", 0, team);
      for (int leg = 1; leg <= 3; ++leg) legs[team][leg] = Person(2, leg * 100 + team, "Osuus", leg, team);
    }
    for (int bib = 101; bib <= 106; ++bib) n21[bib - 100] = Person(3, bib, "Ahonen Aku");
  }

  TimeEntry* Given(TimeValue time, int competitor, int use = kUseFinish, char source = 'A') {
    TimeEntry* row = InsertTimeEntry(time, false);
    row->source = source;
    row->competitor = static_cast<int16_t>(competitor);
    row->flags |= kEntryAssigned;
    row->SetUse(use);
    return row;
  }

  std::string Klo() { return dir.File("kisa.klo"); }
  std::string Competition() { return dir.File("kisa.dat"); }

  int h21[7] = {};
  int teams[3] = {};
  int legs[3][4] = {};
  int n21[7] = {};
};

// Rows given to records that share a bib come back to the same records after the file
// is written and read again (a reopening, the rescue of the interim save), whatever the
// records' results and rows would make the bib alone point at, and so do rows of those
// stepped aside to one clash bib in two classes; a line an older writer
// made, with the bib only, is linked by the bib as before.
TEST_F(TimeListLinksTest, ARowComesBackToTheRecordItWasGivenWhenBibsAreShared) {
  SharedBibs();
  // Two stepped aside to one clash bib in two classes (each had been given 4 at once
  // with another): the bib names neither.
  const int h21Aside = Person(1, -4, "Sivuun H");
  const int n21Aside = Person(3, -4, "Sivuun N");
  // Finishes given make the bib alone point at the other holder each time.
  CompetitorAt(h21[1]).finishTime = H(10, 30, 0);
  CompetitorAt(n21[1]).finishTime = H(10, 31, 0);
  struct Case {
    const char* what;
    TimeValue time;
    int competitor;
    int use;
  };
  const Case cases[] = {
      {"H21 bib 1 beside the relay team 1", H(10, 30, 0), h21[1], kUseFinish},
      {"N21 bib 101 beside the first leg of team 1", H(10, 31, 0), n21[1], kUseFinish},
      {"the first leg of team 1 beside N21 bib 101", H(10, 32, 0), legs[1][1], kUseNone},
      {"the second leg of team 2", H(10, 33, 0), legs[2][2], kUseNone},
      {"H21 under the clash bib -4", H(10, 34, 0), h21Aside, kUseFinish},
      {"N21 under the clash bib -4", H(10, 35, 0), n21Aside, kUseFinish},
  };
  for (const Case& c : cases) {
    TimeEntry* row = Given(c.time, c.competitor, c.use);
    if (c.use == kUseNone) row->flags &= static_cast<uint8_t>(~kEntryAssigned);
  }
  // A row without a time, linked to N21 101's neighbour 102.
  GetFreeTimeEntry(1 << 30)->competitor = static_cast<int16_t>(n21[2]);
  ASSERT_EQ(WriteTimeListFile(Competition()), 7);

  Times().Reset();
  ASSERT_EQ(ReadTimeListFile(Competition()), 0);
  const TimeEntry* row = Times().head;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->time, c.time);
    EXPECT_EQ(row->competitor, c.competitor);
    EXPECT_EQ(row->Use(), c.use);
    row = row->next;
  }
  ASSERT_NE(row, nullptr);
  EXPECT_EQ(row->competitor, n21[2]);
  EXPECT_EQ(row->next, nullptr);

  // Older lines: the bib alone, and a record it names is found as before; a class and
  // leg that name nobody fall back to the bib too.
  std::ofstream(Klo(), std::ios::binary) << "A 10.30.00,00;1;1;1\r\n"
                                         << "A 10.34.00,00;3;0;0;9;0\r\n"
                                         << "              ;104; ; \r\n";
  Times().Reset();
  ASSERT_EQ(ReadTimeListFile(Competition()), 0);
  int alternative = -1;
  ASSERT_NE(Times().head, nullptr);
  EXPECT_EQ(Times().head->competitor, teams[1]) << "the bib's choice, as an older file always had it";
  EXPECT_EQ(Times().head->next->competitor, h21[3]);
  EXPECT_EQ(Times().head->next->next->competitor, ChooseCompetitorByBib(104, &alternative));
}

// A damaged line stands alone: every sound row before and after it is read, and the
// refused lines are counted with the first of them.
TEST_F(TimeListLinksTest, DamagedLinesAreRefusedOneByOneAndTheSoundRowsRead) {
  SharedBibs();
  std::ofstream(Klo(), std::ios::binary) << "A 10.00.00,00;2;0;0\r\n"
                                         << std::string(11, '\x1a') << "\r\n"
                                         << "B 11.00.00,00;3;0;0\r\n"
                                         << "C 1x.00.00,00;4;0;0\r\n"
                                         << "D 12.00.00,00;4;0;0\r\n";
  int first = 0;
  int refused = 0;
  EXPECT_EQ(ReadTimeListFile(Competition(), &first, &refused), 0);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(refused, 2);
  std::string sources;
  for (const TimeEntry* r = Times().head; r; r = r->next) sources += r->source;
  EXPECT_EQ(sources, "ABD");
  EXPECT_EQ(Times().head->next->competitor, h21[3]);
}

// OK in the correction dialog on a row whose time was given: the competitor has the
// corrected time, recomputed and counted as a change, whatever the row gave.
TEST_F(TimeListLinksTest, ACorrectedGivenTimeIsTheCompetitorsToo) {
  SharedBibs();
  CaptureState().correctionPrecision = kPrecisionHundredths;
  struct Case {
    const char* what;
    int use;
    const char* typed;
    TimeValue want;
  };
  const Case cases[] = {
      {"finish", kUseFinish, "12.07.45,00", H(12, 7, 45)},
      {"start", kUseStart, "9.59.30,00", H(9, 59, 30)},
      {"split", kUseSplit, "10.20.15,00", H(10, 20, 15)},
  };
  int bib = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int competitor = h21[++bib];
    Competitor& record = CompetitorAt(competitor);
    TimeEntry* row = nullptr;
    if (c.use == kUseFinish) {
      record.finishTime = H(10, 5, 0);
      RecomputeCompetitor(competitor);
      row = Given(H(10, 5, 0), competitor, kUseFinish);
    } else if (c.use == kUseStart) {
      record.finishTime = H(10, 40, 0);
      row = Given(H(10, 0, 0), competitor, kUseStart, 'L');
    } else {
      SetPointNode(true, competitor, 5.0f, static_cast<uint32_t>(H(10, 20, 0)), 'V');
      row = Given(H(10, 20, 0), competitor, kUseSplit);
    }
    const int changes = Event().changeCounter.Value();
    ScriptDialog("AIKA_KORJAUS", [&c](Hwnd dialog) {
      SetDlgItemText(dialog, kTimeCorrectionField, c.typed);
      SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(OpenTimeCorrection(0, row), 1);
    EXPECT_EQ(row->time, c.want);
    EXPECT_TRUE(row->Assigned());
    FindChanges();  // as the window thread does after the command
    EXPECT_GT(Event().changeCounter.Value(), changes);
    if (c.use == kUseFinish) {
      EXPECT_EQ(record.finishTime, c.want);
      EXPECT_EQ(record.totalTime, H(2, 7, 45));
    } else if (c.use == kUseStart) {
      EXPECT_EQ(record.startTime, c.want);
      EXPECT_EQ(record.totalTime, H(0, 40, 30));
    } else {
      float key = 0;
      EXPECT_EQ(FindPointByValue(competitor, static_cast<uint32_t>(c.want), &key, 'V'), 0);
      EXPECT_EQ(key, 5.0f);
      EXPECT_NE(FindPointByValue(competitor, static_cast<uint32_t>(H(10, 20, 0)), &key, 'V'), 0);
    }
  }

  // A row of a relay team gave its finish to the leg then running: the correction goes
  // to that leg, not to the one running now.
  {
    SCOPED_TRACE("relay team");
    CompetitorAt(legs[1][1]).finishTime = H(10, 32, 0);
    CompetitorAt(legs[1][2]).startTime = H(10, 32, 0);
    TimeEntry* row = Given(H(10, 32, 0), teams[1]);
    EXPECT_EQ(CorrectTimeEntry(row, H(10, 32, 30), false, 'A'), 1);
    EXPECT_EQ(CompetitorAt(legs[1][1]).finishTime, H(10, 32, 30));
    EXPECT_EQ(CompetitorAt(legs[1][2]).finishTime, 0);
    // Deleted, the time leaves that leg too.
    int position = 0;
    for (const TimeEntry* r = Times().head; r != row; r = r->next) ++position;
    ASSERT_EQ(DeleteTimeEntry(position, 120), 1);
    EXPECT_EQ(CompetitorAt(legs[1][1]).finishTime, 0);
    EXPECT_EQ(CompetitorAt(teams[1]).finishTime, 0);
  }

  // A row that only names its competitor gives nothing: the record keeps its times.
  const int competitor = h21[6];
  CompetitorAt(competitor).finishTime = H(10, 50, 0);
  TimeEntry* linked = InsertTimeEntry(H(10, 51, 0), false);
  linked->competitor = static_cast<int16_t>(competitor);
  EXPECT_EQ(CorrectTimeEntry(linked, H(10, 52, 0), false, 'A'), 0);
  EXPECT_EQ(CompetitorAt(competitor).finishTime, H(10, 50, 0));
}

// Del on a row whose time was given, answered Yes, takes the time from the competitor
// too, counted; putting the removed time back from the timing history gives it again.
// The menu's "Poista tämä aika" and Ctrl+F9 clear through the same keeping.
// A start given from the start gate or the time list to a competitor who has finished:
// the result is the finish less that start, here and (by the finish record that goes with
// a changed result) at the other workstations.
TEST_F(TimeListLinksTest, AStartGivenAfterTheFinishGivesTheResultFromIt) {
  Class(1, "H21", 0);
  const int runner = Person(1, 1, "Hiihtaja");
  ASSERT_EQ(SetFinishTimeConfirmed(runner, H(10, 30, 0), false, false), runner);
  ASSERT_EQ(CompetitorAt(runner).totalTime, H(0, 30, 0));
  ASSERT_EQ(SetStartTimeConfirmed(runner, H(10, 5, 0), false, false), runner);
  EXPECT_EQ(CompetitorAt(runner).totalTime, H(0, 25, 0));
}

TEST_F(TimeListLinksTest, ADeletedGivenTimeLeavesTheCompetitorAndComesBackToIt) {
  SharedBibs();
  struct Case {
    const char* what;
    int key;  // DeleteTimeEntry's key; 0 the keeping before the menu's clearing
    bool asked;
  };
  const Case cases[] = {{"Del", kDelKey, true}, {"Ctrl+F9", 120, false}, {"the menu", 0, false}};
  int bib = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int competitor = h21[++bib];
    Competitor& record = CompetitorAt(competitor);
    const TimeValue finish = H(10, 10 + bib, 0);
    record.finishTime = finish;
    RecomputeCompetitor(competitor);
    ASSERT_GT(record.totalTime, 0);
    TimeEntry* row = Given(finish, competitor);
    int position = 0;
    for (const TimeEntry* r = Times().head; r != row; r = r->next) ++position;
    const int changes = Event().changeCounter.Value();
    const uint32_t before = Times().lastRemovedId;
    if (c.key == 0) {
      KeepRemovedTime(row);
      SetTimeEntryTime(row, 0, false);
      row->flags &= static_cast<uint8_t>(~kEntryInUse);
    } else {
      if (c.asked) ScriptMessageBox(kDeleteGivenTimeText, kDeleteTimeCaption, IDYES);
      ASSERT_EQ(DeleteTimeEntry(position, c.key), 1);
    }
    EXPECT_EQ(record.finishTime, 0);
    EXPECT_EQ(record.totalTime, 0);
    FindChanges();  // as the window thread does after the command
    EXPECT_GT(Event().changeCounter.Value(), changes);
    ASSERT_NE(Times().lastRemovedId, before);

    const TimeEntry* back = RestoreRemovedTime(Times().lastRemovedId);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->competitor, competitor);
    EXPECT_TRUE(back->Assigned());
    EXPECT_EQ(back->Use(), kUseFinish);
    EXPECT_EQ(record.finishTime, finish);
    EXPECT_GT(record.totalTime, 0);
  }

  // Enter, the question's default "Ei", keeps both the row and the competitor's time.
  const int competitor = h21[6];
  CompetitorAt(competitor).finishTime = H(11, 0, 0);
  TimeEntry* row = Given(H(11, 0, 0), competitor);
  int position = 0;
  for (const TimeEntry* r = Times().head; r != row; r = r->next) ++position;
  ScriptMessageBox(kDeleteGivenTimeText, kDeleteTimeCaption, kAnswerEnter);
  EXPECT_EQ(DeleteTimeEntry(position, kDelKey), 0);
  EXPECT_EQ(CompetitorAt(competitor).finishTime, H(11, 0, 0));
  EXPECT_TRUE(row->Assigned());

  // Unlinking every row with Del asks row by row; Enter, the default, keeps each link.
  std::vector<int> links;
  for (const TimeEntry* r = Times().head; r; r = r->next)
    if (r->InUse() && r->competitor >= 0) links.push_back(r->competitor);
  ASSERT_FALSE(links.empty());
  for (size_t k = 0; k < links.size(); ++k) ScriptMessageBox(kDeleteTimeText, kDeleteTimeCaption, kAnswerEnter);
  DetachAllTimes(kDelKey);
  std::vector<int> kept;
  for (const TimeEntry* r = Times().head; r; r = r->next)
    if (r->InUse() && r->competitor >= 0) kept.push_back(r->competitor);
  EXPECT_EQ(kept, links);
}

// Each F2 adds the changes it saved to the interim file to those the earlier ones left
// out of the competition file; the status bar counts them all.
TEST_F(TimeListLinksTest, RepeatedInterimSavesKeepEveryUnsavedChangeCounted) {
  WriteIni();
  std::filesystem::current_path(dir.path());
  ASSERT_TRUE(Start(""));
  auto count = [] {
    AdvanceTestClock(1000);
    PumpMessages();
    return StatusBarGetText(AppState().statusBar, 2);
  };
  for (int i = 0; i < 3; ++i) ChangeOneRecord();
  ASSERT_GE(InterimSave(Main()), 0);
  EXPECT_EQ(count(), "3");
  for (int i = 0; i < 2; ++i) ChangeOneRecord();
  ASSERT_GE(InterimSave(Main()), 0);
  EXPECT_EQ(count(), "5");
  ASSERT_GE(InterimSave(Main()), 0);  // nothing new
  EXPECT_EQ(count(), "5");
}

// The interim save is marked to be offered before its files are written, so a kill at
// any point after them leaves it offered; a save that fails puts the mark back.
TEST_F(TimeListLinksTest, AnInterimSaveIsMarkedBeforeItsFilesAndUnmarkedWhenItFails) {
  WriteIni();
  std::filesystem::current_path(dir.path());
  ASSERT_TRUE(Start(""));
  static std::optional<std::string>* seen = nullptr;
  std::optional<std::string> during;
  seen = &during;
  // A file written with every save, last of all: what the mark says while it is written.
  AddCompanionFile(".ZZT", 1000, [](std::string_view, int*, int*) { return 0; },
                   [](std::string_view) {
                     if (seen) *seen = UnsavedInterimSave();
                     return 0;
                   });
  ChangeOneRecord();
  ASSERT_GE(InterimSave(Main()), 0);
  seen = nullptr;
  EXPECT_TRUE(during.has_value()) << "the mark came only after the files";
  EXPECT_TRUE(UnsavedInterimSave().has_value());

  MarkCompetitionSaved();  // as after a save of the competition
  const std::optional<std::string> marker = SessionMarker();
  ASSERT_FALSE(UnsavedInterimSave().has_value());
  std::filesystem::remove(WorkFilePath("valitalletus.tmp"));
  std::filesystem::create_directory(WorkFilePath("valitalletus.tmp"));  // cannot be written
  ChangeOneRecord();
  ScriptMessageBox("", "", IDOK);
  EXPECT_LT(InterimSave(Main()), 0);
  EXPECT_EQ(SessionMarker(), marker);
}

}  // namespace
}  // namespace tikora
