// A lap given from the time list: a read (a device's bib line on the lap channel, given
// at once) is never a box, the operator's F6 asks; a class without lap limits takes its
// laps without a question; a lap outside the limits or a last lap with a split missing
// is refused by Enter and by a read, and a refused lap stores nothing; a class's lap
// count is never passed.
#include <string>

#include "core/class_table.h"
#include "core/point_nodes.h"
#include "core/result_computation.h"
#include "mainwindow/tests/program_test_support.h"
#include "platform/window/bars.h"
#include "platform/window/headless.h"
#include "platform/window/input_state.h"
#include "platform/window/message_box.h"
#include "services/device_messages.h"
#include "services/time_assign.h"

namespace tikora {
namespace {

using namespace platform;

constexpr TimeValue LapClock(int h, int m, int s) { return ((h * 60 + m) * 60 + s) * 100; }

class LapReadsTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    WriteIni();
    std::filesystem::current_path(dir.path());
    ASSERT_TRUE(Start(""));
    SendMessage(Main(), WM_SIZE, 0, 0);
    StartupSettings().lapSources = "K";
    StartupSettings().captureOptions |= kCaptureAssignBibTimes;
  }

  // H35 without limits, or H40 of two laps of 4.00 to 6.00 with a split point at 5 km;
  // bib 4 started at 10.00 with `laps` laps of 5.00 before.
  int Skier(bool limited, int laps) {
    Event().Reset();
    Times().Reset();
    const int cls = CreateClass(0, limited ? "H40" : "H35", 0);
    if (limited) {
      SetLapTimeLimits(cls, LapClock(0, 4, 0), LapClock(0, 6, 0), 2);
      SetClassPointNode(cls, 5.0f, 0, 'V', 'V', 0);
    }
    const int skier = AddCompetitor(cls, 4, "Kiertaja Kalle", false);
    SetStartTime(skier, LapClock(10, 0, 0), false, false);
    for (int k = 1; k <= laps; ++k) SetPointNode(true, skier, static_cast<float>(-k), LapClock(10, 5 * k, 0), 'C');
    return skier;
  }
  void Read(TimeValue time) {
    PostMessage(Main(), MsgAddNumberTime, (static_cast<WParam>('K') << 16) | 4, time);
    PumpMessages();
  }
  void F6(TimeValue time, int skier) {
    TimeEntry* row = InsertTimeEntry(time, false);
    row->source = 'T';
    row->competitor = static_cast<int16_t>(skier);
    row->flags |= kEntryInUse;
    TimeView().firstShown = 0;
    int position = 0;
    for (const TimeEntry* r = Times().head; r && r != row; r = r->next) ++position;
    TimeView().selectedOffset = position;
    SetActiveWindow(Main());
    SetFocus(Main());
    UserPressKey(VK_F6);
    PumpMessages();
  }
  std::string Told() { return StatusBarGetText(AppState().statusBar, 4); }
};

TEST_F(LapReadsTest, ALapIsAskedAboutOnlyByTheKeyAndARefusedOneStoresNothing) {
  struct Case {
    const char* what;
    bool limited;
    int lapsBefore;
    bool key;              // F6, else a device's read
    TimeValue time;
    const char* question;  // the box F6 shows, answered with Enter (Ei)
    const char* told;      // the status bar after a read
    int rounds;            // laps afterwards
    TimeValue finish;
  };
  const Case cases[] = {
      {"no limits, a read", false, 0, false, LapClock(10, 5, 0), nullptr, "", 1, 0},
      {"no limits, F6", false, 1, true, LapClock(10, 9, 0), nullptr, "", 2, 0},
      {"no limits, a long lap read", false, 2, false, LapClock(11, 30, 0), nullptr, "", 3, 0},
      {"within the limits, F6", true, 0, true, LapClock(10, 5, 0), nullptr, "", 1, 0},
      {"a short lap, F6 Enter", true, 0, true, LapClock(10, 2, 0),
       "Kierrosaika 2.00 ei rajoissa 4.00 - 6.00 ", nullptr, 0, 0},
      {"a short lap read", true, 0, false, LapClock(10, 2, 0), nullptr,
       "Kierrosaika 2.00 ei rajoissa 4.00 - 6.00 (nro 4): aika j\xe4i aikalistaan", 0, 0},
      {"the last lap without the split, F6 Enter", true, 1, true, LapClock(10, 10, 30), "Vaikka puuttuu v\xe4liaikoja ?",
       nullptr, 1, 0},
      {"the last lap without the split, a read", true, 1, false, LapClock(10, 10, 30), nullptr,
       "V\xe4liaikoja puuttuu (nro 4): aika j\xe4i aikalistaan", 1, 0},
      {"a read before the previous lap", true, 1, false, LapClock(10, 4, 0), nullptr,
       "Kierros ennen edellist\xe4 (nro 4): aika j\xe4i aikalistaan", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int skier = Skier(c.limited, c.lapsBefore);
    SetStatusText("", 4);
    if (c.question) ScriptMessageBox(c.question, "", kAnswerEnter);
    if (c.key)
      F6(c.time, skier);
    else
      Read(c.time);
    if (!c.key) EXPECT_EQ(Told(), c.told);
    EXPECT_EQ(CompetitorAt(skier).rounds, c.rounds);
    EXPECT_EQ(CountLaps(skier), c.rounds) << "a lap node left behind";
    EXPECT_EQ(GetFinishTime(skier), c.finish);
    ASSERT_NE(Times().head, nullptr);
    const TimeEntry* row = Times().head;
    while (row && row->time != c.time) row = row->next;
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->Use() != kUseNone, c.rounds > c.lapsBefore) << "the row's use";
  }
}

// The last lap of a two-lap class given with Kyllä to the split question takes the lap
// and the finish; a read after it is told and stores no third lap.
TEST_F(LapReadsTest, TheLastLapIsTheFinishAndNoLapFollowsIt) {
  const int skier = Skier(true, 1);
  ScriptMessageBox("Vaikka puuttuu v\xe4liaikoja ?", "", IDYES);
  F6(LapClock(10, 10, 30), skier);
  EXPECT_EQ(CompetitorAt(skier).rounds, 2);
  EXPECT_EQ(GetFinishTime(skier), LapClock(10, 10, 30));
  Read(LapClock(10, 15, 30));
  EXPECT_EQ(CompetitorAt(skier).rounds, 2) << "a third lap in a two-lap class";
  EXPECT_EQ(GetFinishTime(skier), LapClock(10, 10, 30));
  EXPECT_NE(Told().find("Kilpailijalla on jo loppuaika"), std::string::npos) << Told();
}

}  // namespace
}  // namespace tikora
