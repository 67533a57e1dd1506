// Captured lines on a split channel for a class without split points: the capture goes
// on without a box, the status bar tells it and the log has one line for the run, and
// each time stays in the list linked to its competitor. The split question from the time
// list (F4) still answers with its box.
#include <string>

#include "core/result_computation.h"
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

}  // namespace
}  // namespace tikora
