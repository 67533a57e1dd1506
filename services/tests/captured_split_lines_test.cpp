// Captured lines the assigning cannot take (a split channel for a class without split
// points, a lap read before the start): the capture goes on without a box, the status
// bar tells it and the log has one line for the run, and each time stays in the list
// linked to its competitor. The split question from the time list (F4) still answers
// with its box, and offers every point a read can be stored at.
#include <string>

#include "core/point_nodes.h"
#include "core/result_computation.h"
#include "core/tag_id.h"
#include "devices/emit_options.h"
#include "devices/reader_points.h"
#include "devices/tag_index.h"
#include "devices/tag_reads.h"
#include "mainwindow/tests/program_test_support.h"
#include "platform/window/bars.h"
#include "platform/window/headless.h"
#include "platform/window/message_box.h"

namespace tikora {
namespace {

using namespace platform;

constexpr TimeValue Clock10(int m, int s) { return ((10 * 60 + m) * 60 + s) * 100; }

class CapturedSplitLinesTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    WriteIni();
    std::filesystem::current_path(dir.path());
    ASSERT_TRUE(Start(""));
    const int cls = CreateClass(0, "H21", 0);
    for (int bib : {1, 2}) SetStartTime(AddCompetitor(cls, bib, "Hiihtaja", false), Clock10(0, 0), false, false);
    StartupSettings().captureOptions |= kCaptureAssignBibTimes;
    StartupSettings().finishSources = "A";
  }
};

TEST_F(CapturedSplitLinesTest, LinesWithoutSplitPointsAreToldQuietlyOnce) {
  const size_t boxes = ShownMessageBoxes().size();
  // A device's split channel '1' and an e-card read on 'E', several lines each.
  for (int k = 0; k < 4; ++k) {
    ASSERT_EQ(Lisaa_Uusi_Nro_Aika(Clock10(10, k), '1', 1 + k % 2, false), 0);
    ASSERT_EQ(Lisaa_Uusi_Inde_Aika(Clock10(20, k), 'E', k % 2, false), 0);
  }
  PumpMessages();
  EXPECT_EQ(ShownMessageBoxes().size(), boxes) << ShownMessageBoxes().back().text;
  EXPECT_NE(StatusBarGetText(AppState().statusBar, 4).find("Ei v\xe4liaikapisteit\xe4"), std::string::npos)
      << StatusBarGetText(AppState().statusBar, 4);
  const std::string log = ReadFile("Tikora.log");
  const size_t first = log.find("Ei v\xe4liaikapisteit\xe4");
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find("Ei v\xe4liaikapisteit\xe4", first + 1), std::string::npos) << "logged once for the run";
  int linked = 0;
  for (const TimeEntry* row = Times().head; row; row = row->next) linked += row->competitor >= 0 && !row->Assigned();
  EXPECT_EQ(linked, 8);

  // F4 from the time list is the operator's own question: the box tells it.
  ScriptMessageBox("Ei v\xe4liaikapisteit\xe4", "", IDOK);
  EXPECT_EQ(AssignTimeEntry(0, kAssignSplitKey), -3);
}

// A tag read on the lap channel before its competitor's start, automatic assignment on,
// and the same from a device's bib line: each read is a row of the competitor.
TEST_F(CapturedSplitLinesTest, LapReadsBeforeTheStartComeAsRowsToldOnce) {
  StartupSettings().lapSources = "K";
  EmitOptions().options = kTagAutoAssign;
  PackTagId(CompetitorAt(0).tag.data(), "100001", 8);
  NoteCompetitorTags(0);
  const size_t boxes = ShownMessageBoxes().size();
  for (int k = 0; k < 3; ++k) EXPECT_EQ(HandleReceivedTag(Main(), "100001", Clock10(0, 0) - 6000 + k * 100, 'K'), 0);
  ASSERT_EQ(Lisaa_Uusi_Nro_Aika(Clock10(0, 0) - 3000, 'K', 1, false), 0);
  PumpMessages();
  EXPECT_EQ(ShownMessageBoxes().size(), boxes) << ShownMessageBoxes().back().text;
  const std::string told = "L\xe4ht\xf6 ei ole viel\xe4 tapahtunut (nro 1)";
  EXPECT_NE(StatusBarGetText(AppState().statusBar, 4).find(told), std::string::npos)
      << StatusBarGetText(AppState().statusBar, 4);
  const std::string log = ReadFile("Tikora.log");
  const size_t first = log.find(told);
  ASSERT_NE(first, std::string::npos) << log;
  EXPECT_EQ(log.find(told, first + 1), std::string::npos) << "logged once for the run";
  int rows = 0;
  for (const TimeEntry* row = Times().head; row; row = row->next) rows += row->competitor == 0 && !row->Assigned();
  EXPECT_EQ(rows, 4);

  // A lap line for a competitor who has finished stays on its row, told the same way.
  SetFinishTime(1, Clock10(30, 0), false);
  ASSERT_EQ(Lisaa_Uusi_Nro_Aika(Clock10(31, 0), 'K', 2, false), 0);
  PumpMessages();
  EXPECT_EQ(ShownMessageBoxes().size(), boxes) << ShownMessageBoxes().back().text;
  EXPECT_NE(StatusBarGetText(AppState().statusBar, 4).find("Kilpailijalla on jo loppuaika (nro 2)"), std::string::npos)
      << StatusBarGetText(AppState().statusBar, 4);
  rows = 0;
  for (const TimeEntry* row = Times().head; row; row = row->next) rows += row->competitor == 1 && !row->Assigned();
  EXPECT_EQ(rows, 1);
}

// F4 on a row of a class with 74 split points: the 70th is offered and takes the time.
TEST_F(CapturedSplitLinesTest, F4PlacesATimeAtAPointBeyondTheSixtyFourth) {
  const int cls = CompetitorAt(0).classIndex;
  for (int k = 1; k <= 74; ++k) SetClassPointNode(cls, static_cast<float>(k), 0, 'V', 'V', 'G');
  TimeEntry* row = InsertTimeEntry(Clock10(30, 0), false);
  row->competitor = 0;
  row->flags |= kEntryInUse;
  ScriptDialog("VAIKASOVITUS", [](Hwnd dialog) {
    EXPECT_EQ(GetDlgItemText(dialog, kPointLabelBase + 74), "MAALI");
    UserClick(GetDlgItem(dialog, kPointReaderBase + 69));
  });
  EXPECT_EQ(AssignTimeEntry(0, kAssignSplitKey), 3);
  uint32_t at = 0;
  EXPECT_EQ(GetCompetitorPointValue(CompetitorAt(0), 70.0f, 'V', &at), 0);
  EXPECT_EQ(at, static_cast<uint32_t>(Clock10(30, 0)));
}

}  // namespace
}  // namespace tikora
