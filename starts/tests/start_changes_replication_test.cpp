// Every start-planning operation at one workstation reaches another one whole: the
// records the sweep after it sends, played on a second copy of the same competition, give the same
// competitors (by name and class), bibs, start, finish and penalty times and flags.
// Renumbering operations swap bibs among the competitors of one class, so a record
// applied by class and bib alone would land on the wrong person.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/result_computation.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "services/class_selection.h"
#include "network/event_apply.h"
#include "network/event_output.h"
#include "network/output_ports.h"
#include "platform/ini.h"
#include "platform/window/headless.h"
#include "registration/tests/sheet_fixture.h"
#include "results/list_settings.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "starts/class_draw.h"
#include "starts/default_start_times.h"
#include "starts/draw_dialog.h"
#include "starts/fis_draw_dialog.h"
#include "starts/heat_classes.h"
#include "starts/pursuit.h"
#include "starts/pursuit_dialog.h"
#include "starts/sprint_scheme_dialog.h"
#include "starts/start_dialogs.h"
#include "starts/start_shift_dialog.h"
#include "starts/time_corrections.h"

namespace tikora {
namespace {

using namespace platform;

// Times of day are held in hundredths of a second: 10 h * 3600 s * 100 = 3600000, and noon is
// 4320000.
constexpr int32_t kTen = 3600000;
constexpr int32_t kNoon = 4320000;

// What a workstation holds of one competitor, keyed by class code and name.
// bib, start, finish, penalty, flags; what is worked out from them: result and place
using Person = std::tuple<int, int32_t, int32_t, int32_t, uint32_t, int32_t, int>;
using Holding = std::map<std::pair<std::string, std::string>, Person>;

// The word "class" inside the signature also declares the fixture in this namespace, so the struct
// can stand before the fixture's definition.
struct Operation {
  const char* name;
  std::function<void(class StartChangesTest&)> run;
};

// The fixture plays both workstations in turn on the one global competition. Everything is public
// because the lambdas in kOperations aren't members of it and reach the dialog helpers through the
// reference they are given.
class StartChangesTest : public SheetTest {
 public:
  using SheetTest::Click;
  using SheetTest::owner;
  using SheetTest::Type;
  void SetUp() override {
    SheetTest::SetUp();
    DrawSettings().Reset();
    PursuitState().Reset();
    FisDrawState().Reset();
    SprintSchemeState().Reset();
    DefaultTimesState().Reset();
    StartDialogOptions().Reset();
    CorrectionsState().Reset();
    ListSettings().Reset();
    ListSummary().Reset();
    PrintState().Reset();
    EventApply().Reset();
    const std::string ini = WorkFilePath("Tikora.ini");
    ProfileWriteString("Sprint", "Jatkoon", "6", ini);
    // Read by the last operation: with these placings in Race's results the runners named Mies 8,
    // Mies 6 and Mies 4 are the ones chosen for heat H21_Q1.
    ProfileWriteString("Sprint", "Q1", "1, 3, 5", ini);
    // What goes out of output port 1 is kept here, as the other workstation gets it.
    OutputPorts().write = [this](int, std::string_view bytes, int*) {
      // The first and last byte of the block are framing and are dropped, and what remains is cut
      // at its first NUL, so a 40-byte block leaves at most 38 characters. strnlen keeps the
      // search inside the string when there is no NUL.
      std::string record(bytes.substr(1, bytes.size() - 2));
      record.resize(strnlen(record.data(), record.size()));
      sent.push_back(record);
      // The full length is returned so that the sender sees the whole block as written.
      return static_cast<int>(bytes.size());
    };
  }
  void TearDown() override {
    // The write hook captures this fixture, so the ports have to let go of it before the fixture
    // is destroyed.
    OutputPorts().Reset();
    if (PrintState().printStream) fclose(PrintState().printStream);
    PrintState().printStream = nullptr;
    SheetTest::TearDown();
  }

  // The same competition at every workstation: H21 a finished sprint qualification
  // (bibs 1-8, the slowest with bib 1), N21 drawn from 10.00 at 30 seconds, and an
  // empty heat H21_Q1.
  void Race() {
    // Called once for A and again for B, so everything built here must come out the same each
    // time: no draws, clocks or leftovers from the previous operation.
    Event().Reset(80, 12);
    CreateClass(0, "H21", 0);
    CreateClass(0, "N21", 0);
    ClassAt(1).flags[0] |= kClassComplete;
    ClassAt(1).flags[1] |= kClassSprint;
    ClassAt(1).flags[2] = 1;
    for (int k = 1; k <= 8; ++k) {
      const int i = AddCompetitor(1, k, "Mies " + std::to_string(k), false);
      Competitor& c = CompetitorAt(i);
      c.startTime = kNoon;
      // Bib 1 gets 179000, or 29.50,00, and bib 8 gets 172000, or 28.40,00, so bib k has placing 9
      // - k. Numbering from 1 with the best first therefore turns every bib of H21 round (8 to 1,
      // 7 to 2), while the best-last order agrees with the bibs already held.
      c.finishTime = kNoon + 180000 - 1000 * k;
      c.totalTime = 180000 - 1000 * k;
    }
    for (int k = 1; k <= 6; ++k) {
      const int i = AddCompetitor(2, 20 + k, "Nainen " + std::to_string(k), false);
      // Bib 21 starts at 10.00.00, bib 22 at 10.00.30 and bib 26 at 10.02.30. No two share a start
      // time.
      CompetitorAt(i).startTime = kTen + 3000 * (k - 1);
    }
    for (int cls : {1, 2}) {
      ClassAt(cls).firstNumber = cls == 1 ? 1 : 21;
      ClassAt(cls).firstStart = kTen;
      // The class interval is in whole seconds, unlike the start times: 30 here is the step of
      // 3000 above.
      ClassAt(cls).interval = 30;
      ClassAt(cls).parallel = 1;
    }
    std::string name;
    // The heat is made before the changes are counted from, so both copies hold it and the
    // operation that fills it has only its runners and settings to carry over.
    CreateHeatClass("H21_Q1", &name, 1, kStageHeats, kDefaultStageLetters, true, 1, false);
    Sarjatarkistus();
    // No placing was set by hand above. The operations that choose or order by result need them,
    // and Held compares them.
    for (int i = 0; i < Event().CompetitorCount(); ++i) RecomputeCompetitor(i);  // placed
    ListSummary().lastListedClass = 1;
    // Must stay last: the present state becomes the baseline for FindChanges, and anything altered
    // after it would be sent as a change.
    TakeAllAsKnown();
  }

  // Keyed by name and not by bib, since the bib is what many operations change. Two runners of the
  // same name in one class would fall on one key, so the names in Race have to differ within a
  // class.
  static Holding Held() {
    Holding h;
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      const Competitor& c = CompetitorAt(i);
      h[{TrimmedField(ClassAt(c.classIndex).code.data(), 6), TrimmedField(c.name.data(), 32)}] =
          Person{c.bib, c.startTime, c.finishTime, c.penalty, c.flags, c.totalTime, c.rank};
    }
    // The classes' start plans: a peer times a class by them.
    for (int k = 1; k <= Event().ClassCount(); ++k) {
      const ClassRecord& c = ClassAt(k);
      // The person's slots are reused in order: first number as bib, first start as start,
      // interval as finish, parallel as penalty. The three flag bytes are packed into one number,
      // so flags[2] = 1 in H21 adds 65536.
      h[{TrimmedField(c.code.data(), 6), "(class)"}] =
          Person{c.firstNumber, c.firstStart, c.interval, c.parallel, c.flags[0] | (c.flags[1] << 8) | (c.flags[2] << 16), 0,
                 0};
    }
    return h;
  }

  void Select(Hwnd d, int listId, int row) {
    // Setting a list box selection from code sends no notification, so the dialog must be told
    // separately, as if the user had clicked the row.
    ListBoxSetCurSel(GetDlgItem(d, listId), row);
    SendMessage(d, WM_COMMAND, MakeWParam(static_cast<uint32_t>(listId), LBN_SELCHANGE), 0);
  }

  // Records in the order they were sent, which is also the order they must be applied in.
  std::vector<std::string> sent;
};

// Each entry scripts its dialog before opening it, and a message box before the click that raises
// it. Race rebuilds the competition between entries but doesn't reset the dialog states that SetUp
// resets, nor the class selection, so settings can carry from one entry to the next and their
// order can matter.
const Operation kOperations[] = {
    {"class draw",
     [](StartChangesTest& t) {
       ScriptDialog("ARVONTA", [&](Hwnd d) {
         // A fixed seed makes the draw repeat from run to run.
         SeedDrawRandom(1);
         ScriptMessageBox("Uusitaanko arvonta", "Sarja on arvottu", IDYES);
         t.Click(d, draw_ids::kDrawThis);
         t.Click(d, draw_ids::kDone);
       });
       OpenDrawDialog(t.owner);
     }},
    {"first draw of a class",
     [](StartChangesTest& t) {
       ClassSelection().currentClass = 2;
       ScriptDialog("ARVONTA", [&](Hwnd d) {
         SeedDrawRandom(2);
         // 31 lies clear of the bibs Race gives out, 1 to 8 and 21 to 26, so this draw moves
         // runners to bibs nobody holds.
         t.Type(d, draw_ids::kFirstBib, "31");
         ScriptMessageBox("Uusitaanko arvonta", "Sarja on arvottu", IDYES);
         t.Click(d, draw_ids::kDrawThis);
         t.Click(d, draw_ids::kDone);
       });
       OpenDrawDialog(t.owner);
     }},
    {"FIS draw",
     [](StartChangesTest& t) {
       // This draw takes its seed from the environment; the variable is removed afterwards so that
       // it can't reach later entries.
       setenv("TIKORA_DRAW_SEED", "5", 1);
       ScriptDialog("FISARVONTA", [&](Hwnd d) {
         t.Click(d, fis_draw_ids::kBibs);
         ScriptMessageBox("Uusitaanko arvonta", "Sarja on arvottu", IDYES);
         t.Click(d, fis_draw_ids::kAccept);
         t.Click(d, fis_draw_ids::kDone);
       });
       ShowFisDraw(t.owner);
       unsetenv("TIKORA_DRAW_SEED");
     }},
    {"pursuit renumbering from 1",
     [](StartChangesTest& t) {
       ScriptDialog("TAKAAAJO", [&](Hwnd d) {
         t.Type(d, pursuit_ids::kFirstStart, "14.00.00");
         t.Type(d, pursuit_ids::kFirstBib, "1");
         t.Type(d, pursuit_ids::kLanes, "2");
         t.Click(d, pursuit_ids::kPursuit);
         t.Click(d, pursuit_ids::kDone);
       });
       OpenPursuitDialog(t.owner);
     }},
    {"pursuit renumbering from 3",
     [](StartChangesTest& t) {
       ScriptDialog("TAKAAAJO", [&](Hwnd d) {
         t.Type(d, pursuit_ids::kFirstStart, "14.00.00");
         // Eight runners numbered from 3 take 3 to 10, which overlaps the old 1 to 8 only in part:
         // some moves land on a held bib, others on a free one.
         t.Type(d, pursuit_ids::kFirstBib, "3");
         t.Click(d, pursuit_ids::kPursuit);
         t.Click(d, pursuit_ids::kDone);
       });
       OpenPursuitDialog(t.owner);
     }},
    {"pursuit even interval, best last",
     [](StartChangesTest& t) {
       ScriptDialog("TAKAAAJO", [&](Hwnd d) {
         t.Type(d, pursuit_ids::kFirstStart, "14.00.00");
         t.Type(d, pursuit_ids::kFirstBib, "1");
         t.Type(d, pursuit_ids::kInterval, "30");
         t.Click(d, pursuit_ids::kBestLast);
         t.Click(d, pursuit_ids::kEvenInterval);
         t.Click(d, pursuit_ids::kDone);
       });
       OpenPursuitDialog(t.owner);
     }},
    {"start shift",
     [](StartChangesTest& t) {
       ScriptDialog("SIIRTO", [&](Hwnd d) {
         // Class boxes are numbered by class index, which starts from 1, so + 2 is N21.
         t.Click(d, kClassBoxBase + 2);
         t.Type(d, shift_ids::kAmount, "2.30");
         t.Click(d, shift_ids::kApply);
         t.Click(d, shift_ids::kReturn);
       });
       OpenStartShiftDialog(t.owner);
     }},
    {"start shift of a finished class",
     [](StartChangesTest& t) {
       ScriptDialog("SIIRTO", [&](Hwnd d) {
         // H21 has finish times, so its results and placings are at stake here as well as its
         // start times.
         t.Click(d, kClassBoxBase + 1);
         t.Type(d, shift_ids::kAmount, "+0:05:00");
         t.Click(d, shift_ids::kApply);
         t.Click(d, shift_ids::kReturn);
       });
       OpenStartShiftDialog(t.owner);
     }},
    {"starter error correction",
     [](StartChangesTest& t) {
       ScriptDialog("OLVAR_KORJAUS", [&](Hwnd d) {
         t.Type(d, correction_ids::kFirstBib, "21");
         t.Type(d, correction_ids::kLastBib, "26");
         t.Click(d, correction_ids::kByBibs);
         // Rows count from 0: this is the second line of the list. The row must be chosen before
         // the button that acts on it.
         t.Select(d, correction_ids::kList, 1);
         t.Click(d, correction_ids::kToLast);
         t.Click(d, correction_ids::kDone);
       });
       OpenStarterErrorDialog(t.owner);
     }},
    {"finish gap correction",
     [](StartChangesTest& t) {
       ScriptDialog("OLVAR_KORJAUS", [&](Hwnd d) {
         t.Type(d, correction_ids::kFirstBib, "1");
         t.Type(d, correction_ids::kLastBib, "8");
         t.Click(d, correction_ids::kByBibs);
         t.Select(d, correction_ids::kList, 2);
         t.Click(d, correction_ids::kToFirst);
         t.Click(d, correction_ids::kDone);
       });
       OpenTimeGapsDialog(t.owner);
     }},
    {"mass start",
     [](StartChangesTest& t) {
       ScriptDialog("YHTEISLAHTO", [&](Hwnd d) {
         t.Click(d, kClassBoxBase + 2);
         t.Type(d, start_dialog_ids::kStartTime, "11.00.00");
         t.Click(d, start_dialog_ids::kAccept);
         t.Click(d, start_dialog_ids::kDone);
       });
       OpenMassStartDialog(t.owner);
     }},
    {"moving everybody of one start time",
     [](StartChangesTest& t) {
       ScriptDialog("OLETUS_AJAT", [&](Hwnd d) {
         // Only bib 22 starts at this time, so the other five of N21 should stay where they are.
         t.Type(d, default_times_ids::kPresentTime, "10.00.30,00");
         t.Type(d, default_times_ids::kNewTime, "10.05.00,00");
         t.Click(d, default_times_ids::kSetNew);
         t.Click(d, default_times_ids::kDone);
       });
       OpenDefaultTimesDialog(t.owner);
     }},
    {"sprint heat filled by placings",
     [](StartChangesTest& t) {
       ScriptDialog("SPRINTTI", [&](Hwnd d) {
         t.Click(d, sprint_ids::kFirstHeat);
         t.Click(d, sprint_ids::kMovePlacings);
         t.Click(d, sprint_ids::kDone);
       });
       OpenSprintSchemeDialog(t.owner);
     }},
};

TEST_F(StartChangesTest, AnotherWorkstationEndsWithTheSameRecords) {
  for (const Operation& op : kOperations) {
    SCOPED_TRACE(op.name);
    Race();
    const Holding before = Held();
    sent.clear();
    // Opened only after Race, so that building the competition sends nothing.
    EventOutputMask() = OutputSlotBit(0);  // an output port: records are built and kept, no network
    op.run(*this);
    // As the main window does after the dialog.
    FindChanges();
    const Holding atA = Held();
    // Without this an operation that did nothing would pass, as two untouched copies are equal.
    EXPECT_NE(atA, before) << "the operation changed nothing";
    const std::vector<std::string> records = sent;

    // Closed before B is built and the records applied, so that nothing B does is sent on.
    EventOutputMask() = 0;
    Race();
    for (std::string r : records) ApplyReceivedBlock(r);
    const Holding atB = Held();
    // The loop below looks only for A's entries at B; equal sizes rule out extra ones at B.
    EXPECT_EQ(atB.size(), atA.size());
    for (const auto& [who, person] : atA) {
      const auto found = atB.find(who);
      if (found == atB.end()) {
        ADD_FAILURE() << who.first << " " << who.second << " missing at B";
        continue;
      }
      EXPECT_EQ(found->second, person) << who.first << " " << who.second
                                       << ": bib, start, finish, penalty, flags, result, place";
    }
  }
}

// A ring of bibs (1 to 2, 2 to 3, 3 to 1) cannot be sent move by move without one
// competitor stepping on another's bib: it goes through a bib nobody holds.
TEST_F(StartChangesTest, ARingOfBibsPassesThroughAFreeBib) {
  Race();
  EventOutputMask() = OutputSlotBit(0);
  sent.clear();
  for (int i = 0; i < Event().CompetitorCount(); ++i) {
    Competitor& c = CompetitorAt(i);
    // 1 becomes 2, 2 becomes 3 and 3 becomes 1. The bibs are written straight into the records, so
    // FindChanges alone has to discover the ring.
    if (c.classIndex == 1 && c.bib <= 3) c.bib = static_cast<int16_t>(c.bib % 3 + 1);
  }
  FindChanges();
  std::vector<std::string> moves;
  for (const std::string& r : sent)
    if (!r.empty() && r[0] == 'X') moves.push_back(r);
  // For instance 1 steps aside to a free bib, 3 goes to 1, 2 goes to 3, and the one aside goes to
  // 2.
  EXPECT_EQ(moves.size(), 4u) << "three moves and one step aside";
  const Holding atA = Held();
  const std::vector<std::string> records = sent;
  EventOutputMask() = 0;
  Race();
  // All the records are played, not just the moves, and in order: a move made early would meet a
  // bib still held.
  for (std::string r : records) ApplyReceivedBlock(r);
  EXPECT_EQ(Held(), atA);
}

}  // namespace
}  // namespace tikora
