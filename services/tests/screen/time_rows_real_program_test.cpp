// The real program, the `tikora` binary on the test's own X server, on a finish where H21 1
// was given row A (10.30) and then row B (10.31), B's time its finish, row C (11.00) is
// nobody's, and H21 2 was given start rows SA (11.00.05) and then SB (11.00.20). In "Ajan
// muutos" slips ("-1", "abc", twelve digits) are refused with a box and change nothing; a
// correction of the older row A and a Del on it leave H21 1 with B's finish, and the
// removed row comes back from the timing history, which fits the screen. The older start
// row SA corrected or removed leaves H21 2 with SB's start. A new F10 row given to H21 1
// with F1 asks, and Enter keeps the finish. A text tag reader on the lap channel K, tag
// reads assigned at once, reads the tag of H35 3, who starts at 23.00, and a Timy sends
// H35 3's bib on its lap channel: no box stops the window, each read is a row of H35 3
// that gives nothing, and the status bar and one log line tell it. What the program holds is read back from the interim save that F2 writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/tests/real_program.h"
#include "mainwindow/tests/screen/time_list_program.h"
#include "core/class_table.h"
#include "core/competition_file.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/result_computation.h"
#include "core/tag_id.h"
#include "devices/tests/screen/device_program.h"
#include "platform/socket.h"
#include "platform/tests/temp_dir.h"
#include "services/dialog_templates.h"
#include "services/history_window.h"
#include "services/time_list.h"

namespace tikora::program {
namespace {

constexpr TimeValue Hms(int h, int m, int s) { return ((h * 60 + m) * 60 + s) * 100; }

class TimeRowsRealProgramTest : public TimeListProgramTest {
 protected:
  std::string Competition() {
    Event().Reset();
    Times().Reset();
    const int men = CreateClass(0, "H21", 0);
    // A skier with a start and a finish, given rows of `source` for `use`, the later one's
    // time what the skier holds.
    auto skier = [men](int bib, const char* name, TimeValue start, TimeValue finish, char source, int use,
                       std::initializer_list<TimeValue> rows) {
      const int i = AddCompetitor(men, bib, name, false);
      SetStartTime(i, start, false, false);
      SetFinishTime(i, finish, false);
      RecomputeCompetitor(i);
      for (const TimeValue t : rows) {
        TimeEntry* row = InsertTimeEntry(t, false);
        row->source = source;
        row->competitor = static_cast<int16_t>(i);
        row->flags |= kEntryInUse | kEntryAssigned;
        row->SetUse(use);
      }
    };
    skier(1, "Hiihtaja Heikki", Hms(10, 0, 0), Hms(10, 31, 0), 'A', kUseFinish, {Hms(10, 30, 0), Hms(10, 31, 0)});
    InsertTimeEntry(Hms(11, 0, 0), false)->source = 'C';
    skier(2, "Laturi Lauri", Hms(11, 0, 20), Hms(11, 30, 0), 'D', kUseStart, {Hms(11, 0, 5), Hms(11, 0, 20)});
    // A class whose start is after any read of the evening race: a competitor without
    // a result takes the class's start.
    const int laps = CreateClass(0, "H35", 0);
    ClassAt(laps).firstStart = Hms(23, 0, 0);
    const int late = AddCompetitor(laps, 3, "Kiertaja Kalle", false);
    SetStartTime(late, Hms(23, 0, 0), false, false);
    PackTagId(CompetitorAt(late).tag.data(), "A0000003", 8);
    const std::string path = home_.File("kisa.dat");
    EXPECT_GE(SaveCompetitionFile(path), 0);
    Event().Reset();
    Times().Reset();
    return path;
  }

  // The program started on `competition` with a text tag reader of the lap channel K
  // listed as a serial-server device on 127.0.0.1, tag reads assigned at once ("ECBTRY"),
  // and a Timy on COM1 whose channel 1 is a lap channel too, bib times given at once;
  // the reader's end is `reader_`, the Timy's `timy_`.
  XWindow StartWithLapReader(const std::string& competition) {
    int error = 0;
    listener_ = platform::ListenTcp(0, &error);
    EXPECT_NE(listener_, platform::kNoSocket) << error;
    if (listener_ == platform::kNoSocket) return {};
    const std::string port = std::to_string(platform::LocalPort(listener_));
    std::ofstream(home_.File("Tikora.ini"), std::ios::binary)
        << "[Tulostus]\r\nTiedosto=" << home_.File("tuloste.txt") << "\r\n"
        << "[Network]\r\nSerPolling=1\r\nSer_IP_1=127.0.0.1 :" << port << ", 159, 1\r\n"
        << "[Tagilukija]\r\n127.0.0.1:" << port << "=K\r\n"
        << "[EMIT]\r\nECBTRY=1\r\n"
        << "[Kierros]\r\nPortti=K1\r\n"
        << "[Oletus]\r\nCOM1=" << kDeviceTimy << "\r\n"
        << "[COM1]\r\nLaite=" << timy_.path << "\r\nnronkuittaus=2\r\n";
    std::thread accept([&] {
      if (platform::WaitSocket(listener_, nullptr, 20000) != platform::WaitResult::Ready) return;
      uint32_t from = 0;
      int acceptError = 0;
      reader_ = platform::AcceptTcp(listener_, &from, &acceptError);
    });
    std::string why;
    EXPECT_TRUE(program_.Start(home_.path(), {competition}, {}, &why)) << why;
    EXPECT_TRUE(program_.AnswerBox("SerialServer")) << program_.TitleList();
    accept.join();
    EXPECT_NE(reader_, platform::kNoSocket) << "the program did not connect to the reader";
    XWindow main = program_.WaitForWindow("kisa.dat");
    EXPECT_TRUE(main) << program_.TitleList() << program_.Output();
    EXPECT_TRUE(program_.WaitForFile("Tikora.log", "Avaus: " + competition)) << program_.Output();
    program_.WaitUntil([] { return false; }, 25);
    return main;
  }
  void TearDown() override {
    program_.Kill();
    for (platform::SocketHandle s : {reader_, listener_})
      if (s != platform::kNoSocket) platform::CloseSocket(s);
    TimeListProgramTest::TearDown();
  }

  // The rows linked to bib `bib` that give it nothing.
  static int UnassignedRowsOf(int bib) {
    int rows = 0;
    for (const TimeEntry* row = Times().head; row; row = row->next)
      rows += row->HasTime() && row->competitor >= 0 && row->competitor < Event().CompetitorCount() &&
              CompetitorAt(row->competitor).bib == bib && !row->Assigned();
    return rows;
  }

  // The timed rows in list order with their sources, and H21 1's finish.
  static std::vector<std::pair<TimeValue, char>> Rows() {
    std::vector<std::pair<TimeValue, char>> rows;
    for (const TimeEntry* row = Times().head; row; row = row->next)
      if (row->HasTime()) rows.push_back({row->time, row->source});
    return rows;
  }
  static TimeValue Finish() {
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      if (CompetitorAt(i).bib == 1) return CompetitorAt(i).finishTime;
    return -1;
  }
  static TimeValue SecondStart() {
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      if (CompetitorAt(i).bib == 2) return CompetitorAt(i).startTime;
    return -1;
  }
  // The selection `up` rows above the last timed row (End), counted from the end: a row
  // Del emptied stays in the list as a blank one, near its start.
  void FromLast(const XWindow& main, int up) {
    program_.Focus(main);
    program_.Key(XK_End);
    program_.Move(main, 20, main.height / 2);
    for (int i = 0; i < up; ++i) program_.Key(XK_Up);
    program_.WaitUntil([] { return false; }, 10);
  }

  // The selection on the first row, the pointer over the time column.
  void FirstRow(const XWindow& main) {
    program_.Focus(main);
    program_.Key(XK_Prior);
    program_.Move(main, 20, main.height / 2);
    program_.WaitUntil([] { return false; }, 10);
  }

  void Shoot(const XWindow& window, const std::string& name) {
    program_.WaitUntilPainted(window, 100);
    program_.Screenshot(window, "services_real_" + name);
  }

  platform::SocketHandle listener_ = platform::kNoSocket;
  platform::SocketHandle reader_ = platform::kNoSocket;
  DevicePty timy_;
};

TEST_F(TimeRowsRealProgramTest, SlipsAreRefusedAndTheOlderRowLeavesTheFinishAlone) {
  XWindow main = StartWithLapReader(Competition());
  ASSERT_TRUE(main);
  ASSERT_NE(reader_, platform::kNoSocket);
  const std::vector<std::pair<TimeValue, char>> opened = {{Hms(10, 30, 0), 'A'}, {Hms(10, 31, 0), 'A'},
                                                           {Hms(11, 0, 0), 'C'},  {Hms(11, 0, 5), 'D'},
                                                           {Hms(11, 0, 20), 'D'}};
  ASSERT_TRUE(ReadBackInterimSave(main)) << program_.Output();
  ASSERT_EQ(Rows(), opened);
  ASSERT_EQ(Finish(), Hms(10, 31, 0));

  // Enter on row A: each slip is told in a box, the dialog stays for the next try with
  // the text selected.
  FirstRow(main);
  program_.Key(XK_Return);
  XWindow correction = program_.WaitForWindow("Ajan muutos", 500);
  ASSERT_TRUE(correction) << program_.TitleList();
  bool shot = false;
  for (const char* slip : {"-1", "abc", "123456789012"}) {
    SCOPED_TRACE(slip);
    program_.Focus(correction);
    program_.Type(slip);
    program_.Key(XK_Return);
    XWindow box = program_.WaitForWindow("Virhe", 500);
    ASSERT_TRUE(box) << program_.TitleList();
    if (!shot) Shoot(box, "time_correction_slip_refused");
    shot = true;
    ASSERT_TRUE(program_.AnswerBox("Virhe"));
    ASSERT_TRUE(program_.WaitForWindow("Ajan muutos", 50)) << "the dialog closed on a slip";
  }
  program_.Focus(correction);
  program_.Key(XK_Escape);
  ASSERT_TRUE(program_.WaitForWindowGone("Ajan muutos"));
  ASSERT_TRUE(ReadBackInterimSave(main)) << program_.Output();
  EXPECT_EQ(Rows(), opened) << "a slip changed a row";
  EXPECT_EQ(Finish(), Hms(10, 31, 0));

  // A sound correction of the older row A: the row takes it, H21 1 keeps B's finish and
  // is told so.
  FirstRow(main);
  program_.Key(XK_Return);
  correction = program_.WaitForWindow("Ajan muutos", 500);
  ASSERT_TRUE(correction) << program_.TitleList();
  program_.Focus(correction);
  program_.Type("10.30.30,00\n");
  XWindow told = program_.WaitForWindow("Tiedoksi", 500);
  ASSERT_TRUE(told) << program_.TitleList();
  Shoot(told, "older_row_corrected_told");
  ASSERT_TRUE(program_.AnswerBox("Tiedoksi"));
  ASSERT_TRUE(program_.WaitForWindowGone("Ajan muutos"));
  ASSERT_TRUE(ReadBackInterimSave(main)) << program_.Output();
  std::vector<std::pair<TimeValue, char>> want = opened;
  want[0].first = Hms(10, 30, 30);
  EXPECT_EQ(Rows(), want);
  EXPECT_EQ(Finish(), Hms(10, 31, 0)) << "the older row's correction overwrote the finish";

  // Del on row A, Kyllä: the row goes, the finish stays.
  FirstRow(main);
  program_.Key(XK_Delete);
  XWindow box = program_.WaitForWindow("Pois", 250);
  ASSERT_TRUE(box) << program_.TitleList();
  Shoot(box, "older_row_delete_question");
  program_.ClickBoxButton(box, 0, 2);
  ASSERT_TRUE(program_.WaitForWindowGone("Pois"));
  Shoot(main, "older_row_deleted");
  ASSERT_TRUE(ReadBackInterimSave(main)) << program_.Output();
  const std::vector<std::pair<TimeValue, char>> corrected = want;
  want.erase(want.begin());
  EXPECT_EQ(Rows(), want);
  EXPECT_EQ(Finish(), Hms(10, 31, 0)) << "the older row's deletion took the finish";

  // The timing history fits the 1,280 px screen; a double click on the removed time's
  // line puts row A back (still giving nothing) and takes the line away.
  ASSERT_TRUE(program_.MenuCommandByClick(main, CmdToggleJournal)) << program_.WalkFailure();
  XWindow journal = program_.WaitForWindow("Ajanoton historiaa");
  ASSERT_TRUE(journal) << program_.TitleList();
  program_.WaitUntil([] { return false; }, 10);
  journal = program_.WaitForWindow("Ajanoton historiaa");
  EXPECT_GE(journal.x, 0);
  EXPECT_LE(journal.x + journal.width, 1280) << "the history is " << journal.width << " px wide";
  Shoot(journal, "history_with_removed_time");
  int x = 0, y = 0;
  ASSERT_TRUE(RealProgram::TemplatePoint(*HistoryDialogTemplate(), kHistoryList, &x, &y, true));
  program_.Click(journal, x, y, 1, true);
  ASSERT_TRUE(program_.WaitUntil([&] { return ReadBackInterimSave(main) && Rows() == corrected; }, 20))
      << "the removed row did not come back";
  EXPECT_EQ(Finish(), Hms(10, 31, 0));
  Shoot(journal, "history_after_restore");

  // The older start row SA: "Ajan muutos" gives the row the time and tells that H21 2
  // keeps SB's start; Ctrl+F9 takes the row away and leaves the start too.
  ASSERT_EQ(SecondStart(), Hms(11, 0, 20));
  ASSERT_TRUE(program_.MenuCommandByClick(main, CmdToggleJournal)) << program_.WalkFailure();
  ASSERT_TRUE(program_.WaitForWindowGone("Ajanoton historiaa"));
  FromLast(main, 1);
  program_.Key(XK_Return);
  correction = program_.WaitForWindow("Ajan muutos", 500);
  ASSERT_TRUE(correction) << program_.TitleList();
  program_.Focus(correction);
  program_.Type("11.00.10,00\n");
  told = program_.WaitForWindow("Tiedoksi", 500);
  ASSERT_TRUE(told) << program_.TitleList() << " (the older start row's correction was given)";
  Shoot(told, "older_start_row_corrected_told");
  ASSERT_TRUE(program_.AnswerBox("Tiedoksi"));
  ASSERT_TRUE(program_.WaitForWindowGone("Ajan muutos"));
  ASSERT_TRUE(ReadBackInterimSave(main)) << program_.Output();
  EXPECT_EQ(SecondStart(), Hms(11, 0, 20)) << "the older start row's correction overwrote the start";
  EXPECT_EQ(Rows()[3].first, Hms(11, 0, 10));
  FromLast(main, 1);
  program_.Key(XK_F9, ControlMask);
  ASSERT_TRUE(program_.WaitUntil([&] { return ReadBackInterimSave(main) && Rows().size() == 4; }, 20));
  Shoot(main, "older_start_row_removed");
  EXPECT_EQ(SecondStart(), Hms(11, 0, 20)) << "the older start row's removal took the start";

  // F10 takes a new row; bib 1 and Enter link it to H21 1, who has a finish; F1 asks, and
  // Enter on the question keeps the finish (Ei is its default).
  const std::vector<std::pair<TimeValue, char>> before = Rows();
  for (int attempt = 0; attempt < 20 && Rows().size() == before.size(); ++attempt) {
    program_.Focus(main);
    program_.Key(XK_F10);
    program_.WaitUntil([] { return false; }, 5);
    ASSERT_TRUE(ReadBackInterimSave(main)) << program_.Output();
  }
  ASSERT_EQ(Rows().size(), before.size() + 1) << "F10 took no row";
  size_t added = 0;
  while (added < before.size() && Rows()[added] == before[added]) ++added;
  const TimeValue capturedAt = Rows()[added].first;
  FromLast(main, static_cast<int>(before.size() - added));
  program_.Type("1");
  XWindow bib = program_.WaitForWindow("Numero", 500);
  ASSERT_TRUE(bib) << program_.TitleList();
  program_.Focus(bib);
  program_.Key(XK_Return);
  ASSERT_TRUE(program_.WaitForWindowGone("Numero"));
  program_.Focus(main);
  program_.Key(XK_F1);
  XWindow question = program_.WaitForWindow("Varmista", 500);
  ASSERT_TRUE(question) << program_.TitleList();
  Shoot(question, "second_finish_question");
  ASSERT_TRUE(program_.AnswerBox("Varmista"));
  ASSERT_TRUE(ReadBackInterimSave(main)) << program_.Output();
  EXPECT_EQ(Finish(), Hms(10, 31, 0)) << "Enter replaced the finish";
  const TimeEntry* captured = nullptr;
  for (const TimeEntry* row = Times().head; row; row = row->next)
    if (row->time == capturedAt) captured = row;
  ASSERT_NE(captured, nullptr);
  EXPECT_EQ(captured->competitor, 0) << "the row is H21 1's";
  EXPECT_EQ(captured->Use(), kUseNone) << "the row was given";
  Shoot(main, "second_finish_kept");

  // Three reads of H35 3's tag on the lap channel, hours before the start, and a Timy's
  // bib line: no box, a row of H35 3 for each that gives nothing, the status bar tells
  // it and the log once.
  const size_t windows = program_.Windows().size();
  for (int k = 0; k < 3; ++k) {
    const std::string line = "A0000003\r\n";
    ASSERT_EQ(platform::SendAll(reader_, line.data(), line.size(), nullptr, 5000), 0);
  }
  const std::string notStarted = "L\xe4ht\xf6 ei ole viel\xe4 tapahtunut (nro 3): aika j\xe4i aikalistaan";
  ASSERT_TRUE(program_.WaitForFile("Tikora.log", notStarted))
      << program_.TitleList() << RealProgram::ReadFile(home_.path() / "Tikora.log") << program_.Output();
  ASSERT_TRUE(program_.WaitUntil([&] { return ReadBackInterimSave(main) && UnassignedRowsOf(3) == 3; }, 20))
      << UnassignedRowsOf(3) << " rows of H35 3";
  // The Timy's bib line for H35 3 on its lap channel, at noon: one more row, the same
  // notice, still no new log line.
  timy_.Send(" 0003 C1  12:00:00.0000 00\r");
  ASSERT_TRUE(program_.WaitUntil([&] { return ReadBackInterimSave(main) && UnassignedRowsOf(3) == 4; }, 20))
      << UnassignedRowsOf(3) << " rows of H35 3\n" << RealProgram::ReadFile(home_.path() / "Tikora.log");
  bool noon = false;
  for (const TimeEntry* row = Times().head; row; row = row->next) noon = noon || row->time == Hms(12, 0, 0);
  EXPECT_TRUE(noon) << "the Timy's row";
  EXPECT_EQ(program_.Windows().size(), windows) << program_.TitleList();
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (CompetitorAt(i).bib == 3) EXPECT_EQ(CompetitorAt(i).startTime, Hms(23, 0, 0));
  const std::string log = RealProgram::ReadFile(home_.path() / "Tikora.log");
  const size_t first = log.find(notStarted);
  EXPECT_EQ(log.find(notStarted, first + 1), std::string::npos) << "logged once for the run";
  Shoot(main, "lap_reads_before_the_start");
}

}  // namespace
}  // namespace tikora::program
