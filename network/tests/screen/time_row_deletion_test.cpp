// Three real workstations, all to all. A gives a finish to Virta (H21 13) with the keys:
// A's time list holds a row of his with its time, which B and C do not hold. C opens
// Virta's competitor sheet; B deletes Virta at the desk ("Poista", Kyllä), as nothing
// stops it there. A deletes him as B did: the row keeps its time without a competitor,
// and A's operator is told quietly (the log, the status bar), no box. C's deletion waits
// for the sheet, on which C renames Virta after the deletion: the rename is dropped at
// every workstation. The three end equal, Virta gone, and A's time stays on its row.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/tests/real_program.h"
#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "network/tests/screen/desk_steps.h"
#include "network/tests/screen/finish_keys.h"
#include "network/tests/screen/workstation_crew.h"
#include "registration/sheet_controls.h"
#include "registration/tests/screen/desk_sheet.h"
#include "registration/tests/screen/two_workstations.h"
#include "services/time_list.h"

namespace tikora::program {
namespace {

using desk::RowsOf;
using desk::RowsWith;
using Rows = std::vector<std::string>;

constexpr const char* kIdentityPage = "Urheilijan_ID_tiedot";
constexpr const char* kTold = "Verkko: toisessa ty\xf6" "asemassa poistettu, aikarivi j\xe4i ilman kilpailijaa:";

// H21 of five started at 10:00, bibs 11..15 ("Virta Ville" holds 13); N20 of one.
void Build() {
  const int h21 = CreateClass(0, "H21", 0);
  ClassAt(h21).firstStart = 360000;
  for (int bib = 11; bib <= 15; ++bib)
    CompetitorAt(AddCompetitor(h21, bib, bib == 13 ? std::string("Virta Ville") : "Hiihtaja " + std::to_string(bib),
                               false))
        .startTime = 360000;
  const int n20 = CreateClass(0, "N20", 0);
  AddCompetitor(n20, 7, "Salo Sanni", false);
}

// A row per time row of the save's time list: its time and the bib of its competitor
// ("timerow time=... bib=13 given=1"; "bib=none" for a row without one).
void AddTimeRows(Rows* rows) {
  for (int n = 0; n < CountTimeListRows(); ++n) {
    const TimeEntry* row = GetTimeEntryAt(n);
    if (!row || !row->InUse()) continue;
    const bool held = row->competitor >= 0 && row->competitor < Event().CompetitorCount();
    rows->push_back("timerow time=" + std::to_string(row->time) +
                    " bib=" + (held ? std::to_string(CompetitorAt(row->competitor).bib) : std::string("none")) +
                    " given=" + std::to_string(row->Assigned() ? 1 : 0));
  }
}

class TimeRowDeletionTest : public WorkstationCrewTest {
 protected:
  void TearDown() override {
    WorkstationCrewTest::TearDown();
    Times().Reset();
  }
  // Its interim save with its time rows. The list is emptied first: the open of a save
  // without a time list file leaves the rows the last one read in this process had.
  Rows SavedRows(const std::string& name) {
    Times().Reset();
    return TwoWorkstations::SavedWith(programs_[name], main_[name], AddTimeRows);
  }
  // Its saves until `done` holds of one (the last one taken).
  Rows SavedUntil(const std::string& name, const std::function<bool(const Rows&)>& done) {
    Rows rows;
    for (int attempt = 0; attempt < 60; ++attempt) {
      rows = SavedRows(name);
      if (!rows.empty() && done(rows)) break;
      programs_[name].WaitUntil([] { return false; }, 25);
    }
    return rows;
  }
  std::string Logs() { return NetworkLinesOf("a") + NetworkLinesOf("b") + NetworkLinesOf("c"); }

  std::map<std::string, XWindow> main_;
};

// The records of a save without its time rows: what every workstation holds alike.
Rows Records(const Rows& rows) {
  Rows records;
  for (const std::string& row : rows)
    if (row.rfind("timerow ", 0) != 0) records.push_back(row);
  return records;
}

TEST_F(TimeRowDeletionTest, APeersDeletionOfOneWithATimeRowHereDeletesHimKeepsTheTimeAndTellsQuietly) {
  main_ = StartAllToAll(Build);
  ASSERT_FALSE(HasFailure());
  RealProgram& a = programs_["a"];
  RealProgram& b = programs_["b"];
  RealProgram& c = programs_["c"];

  // A: F10, 13, Enter, F1: Virta's finish on a row of A's time list.
  TakeKeyboard(a, main_["a"]);
  FinishAt("a", main_["a"], 13, 1);
  Rows atA = SavedUntil("a", [](const Rows& r) { return Finished(Records(r)) == 1; });
  ASSERT_EQ(Finished(Records(atA)), 1u) << ::testing::PrintToString(atA);
  ASSERT_EQ(RowsOf(atA, "timerow "), 1u) << ::testing::PrintToString(atA);
  ASSERT_EQ(RowsWith(atA, " bib=13 given=1"), 1u) << "the row is Virta's\n" << ::testing::PrintToString(atA);
  const std::string row = atA[atA.size() - 1];
  const std::string time = row.substr(0, row.find(" bib="));
  ASSERT_NE(RowsOf(atA, "Virta Ville bib=13 class=H21 "), 0u) << ::testing::PrintToString(atA);
  a.WaitUntilPainted(main_["a"]);
  a.Screenshot(main_["a"], "network_real_time_row_finish_at_a");

  // B and C hold the finish, and no row of it.
  for (const char* name : {"b", "c"}) {
    const Rows rows = SavedUntil(name, [](const Rows& r) { return Finished(Records(r)) == 1; });
    ASSERT_EQ(Finished(Records(rows)), 1u) << name << "\n" << ::testing::PrintToString(rows) << Logs();
    ASSERT_EQ(RowsOf(rows, "timerow "), 0u) << name << "\n" << ::testing::PrintToString(rows);
  }

  // C opens Virta's sheet and keeps it open.
  XWindow deskC, sheetC;
  OpenSheetAtTheDesk(c, main_["c"], "Virta", "Virta Ville", &deskC, &sheetC);
  ASSERT_FALSE(HasFatalFailure());

  // B deletes Virta at the desk: no row of his there, nothing stops it.
  const XWindow deskB = desk::Open(b, main_["b"]);
  ASSERT_TRUE(deskB) << b.TitleList();
  desk::FindAndDelete(b, deskB, "Virta", "network_real_time_row_deleted_at_b");
  ASSERT_FALSE(HasFatalFailure());
  desk::Close(b, deskB);
  ASSERT_FALSE(HasFatalFailure());

  // A: Virta goes as at B; the operator is told in the log and the status bar, no box.
  ASSERT_TRUE(a.WaitUntil([&] { return LogHas(Home("a"), kTold); }, 1500)) << LogOf("a");
  a.WaitUntil([] { return false; }, 40);  // the status bar and the time list are redrawn
  a.Screenshot(main_["a"], "network_real_time_row_kept_at_a");
  EXPECT_NE(LogOf("a").find(std::string(kTold) + " Nro 13 Virta Ville"), std::string::npos) << LogOf("a");
  EXPECT_EQ(a.Windows().size(), 1u) << "a box over A's window: " << a.TitleList();

  // C: the deletion waits for the sheet; C renames Virta, after the deletion, and
  // confirms.
  ASSERT_TRUE(c.WaitUntil([&] { return LogHas(Home("c"), "on haluttu poistaa.. "); }, 1500)) << LogOf("c");
  ASSERT_TRUE(c.FillControl(sheetC, kIdentityPage, sheet_ids::kName, "Virta Veikko", true));
  c.WaitUntilPainted(sheetC);
  c.Screenshot(sheetC, "network_real_time_row_renamed_at_c");
  ConfirmSheetAndCloseTheDesk(c, deskC, sheetC, "Virta Ville");
  ASSERT_FALSE(HasFatalFailure());

  // Quiet: the records of all three agree, Virta gone at each, his finish with him and
  // his rename dropped.
  Rows atB, atC;
  for (int attempt = 0; attempt < 60; ++attempt) {
    atA = SavedRows("a");
    atB = SavedRows("b");
    atC = SavedRows("c");
    if (!atA.empty() && Records(atA) == Records(atB) && Records(atB) == Records(atC) && RowsOf(atC, "Virta ") == 0)
      break;
    a.WaitUntil([] { return false; }, 25);
  }
  const std::string logs = Logs();
  ASSERT_FALSE(atA.empty() || atB.empty() || atC.empty()) << "no interim save";
  EXPECT_EQ(Records(atA), Records(atB)) << Differences(Records(atA), Records(atB)) << logs;
  EXPECT_EQ(Records(atB), Records(atC)) << Differences(Records(atB), Records(atC)) << logs;
  for (const auto& [name, rows] : {std::pair{"A", atA}, std::pair{"B", atB}, std::pair{"C", atC}}) {
    SCOPED_TRACE(std::string("at ") + name);
    EXPECT_EQ(RowsOf(rows, "Virta "), 0u) << ::testing::PrintToString(rows) << logs;
    EXPECT_EQ(RowsWith(rows, " class=H21 "), 4u) << ::testing::PrintToString(rows) << logs;
    EXPECT_EQ(RowsOf(rows, "Salo Sanni bib=7 class=N20 "), 1u) << ::testing::PrintToString(rows);
    EXPECT_EQ(Finished(Records(rows)), 0u) << "the finish went with Virta\n" << ::testing::PrintToString(rows);
  }
  // A's row keeps its time, with nobody.
  EXPECT_EQ(RowsOf(atA, "timerow "), 1u) << ::testing::PrintToString(atA);
  EXPECT_EQ(RowsOf(atA, time + " bib=none "), 1u) << "the time row lost its time\n" << ::testing::PrintToString(atA);
  EXPECT_EQ(RowsOf(atB, "timerow ") + RowsOf(atC, "timerow "), 0u);
  // The rename reached the two that had deleted Virta, and was dropped there.
  for (const char* name : {"a", "b"})
    EXPECT_NE(LogOf(name).find("poistetun kilpailijan muutos ohitettu"), std::string::npos) << name << "\n" << logs;
  for (const char* name : {"a", "b", "c"})
    EXPECT_EQ(programs_[name].Windows().size(), 1u) << name << ": a box over the window: "
                                                    << programs_[name].TitleList();
  a.WaitUntilPainted(main_["a"]);
  a.Screenshot(main_["a"], "network_real_time_row_end_at_a");
}

}  // namespace
}  // namespace tikora::program
