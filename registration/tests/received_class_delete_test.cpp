// Another workstation deletes a whole class with a member who has a time row here.
#include <gtest/gtest.h>

#include <string>

#include "core/class_table.h"
#include "core/competitor_index_stores.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/work_folder.h"
#include "network/event_apply.h"
#include "platform/files.h"
#include "platform/window/bars.h"
#include "platform/window/headless.h"
#include "registration/class_delete.h"
#include "registration/tests/sheet_fixture.h"
#include "services/app_state.h"
#include "services/status_bar.h"

namespace tikora {
namespace {

using namespace platform;

// A time row of the timing window held by one competitor; it follows him as the
// competitors below a deleted one move up, and is left without one when he goes.
struct TimeRow final : CompetitorIndexStore {
  int index = -1;
  int HeldTimes(int i) const override { return i == index ? 1 : 0; }
  void OnCompetitorDeleted(int i) override {
    if (index == i)
      index = -1;
    else if (index > i)
      --index;
  }
  void OnEventReset() override { index = -1; }
};

class ReceivedClassDeleteTest : public SheetTest {
 protected:
  void SetUp() override {
    SheetTest::SetUp();
    ASSERT_EQ(CreateStatusBar(AppState().mainWindow), 1);
    AddCompetitor(2, 7, "Niemi Anna", false);
    timed = AddCompetitor(1, 12, "Virtanen Matti", false);
    AddCompetitor(1, 13, "Koski Kalle", false);
    row.index = timed;
    RegisterIndexStore(&row);
    EventApply().Reset();
    EventApply().deleteCompetitorByBib = DeleteCompetitorByBib;
    EventApply().source = "TP2";
  }
  void TearDown() override {
    UnregisterIndexStore(&row);
    EventApply().Reset();
    AppState().statusBar = 0;
    SheetTest::TearDown();
  }
  std::string Log() {
    std::string log;
    ReadWholeFile(WorkFilePath("Tikora.log"), &log);
    return log;
  }

  TimeRow row;
  int timed = -1;
};

// The class goes as at every other workstation (kept here, it would keep changes the
// others dropped); the row keeps its time without a competitor, and the operator is told
// in the log and the status bar: a box would stop the timing window for another
// workstation's doing.
TEST_F(ReceivedClassDeleteTest, APeersClassDeletionGoesAndTheTimeRowKeepsItsTime) {
  ApplyEventRecord("DH21   ****");
  PumpMessages();
  EXPECT_TRUE(ShownMessageBoxes().empty()) << "told quietly";
  EXPECT_EQ(Event().ClassCount(), 1);
  EXPECT_EQ(std::string(ClassAt(1).code.data(), 6), "N21   ");
  ASSERT_EQ(Event().CompetitorCount(), 1);
  EXPECT_EQ(FindCompetitorByClassBib(1, 7), 0) << "the other class's competitor follows it";
  EXPECT_EQ(row.index, -1) << "the row keeps its time without a competitor";
  const std::string log = Log();
  EXPECT_NE(log.find("aikarivi j\xe4i ilman kilpailijaa: Nro 12 Virtanen Matti (sarja H21 <- TP2)"), std::string::npos)
      << log;
  EXPECT_EQ(log.find("Koski Kalle"), std::string::npos) << "only those with a time row are named: " << log;
  EXPECT_EQ(StatusBarGetText(AppState().statusBar, 4),
            "Aikarivej\xe4 ilman kilpailijaa: 1 (sarja H21 poistettu toisessa ty\xf6" "asemassa, ks. loki)");
}

// The operator's own deletion in the classes window still refuses a class whose member
// has a time row: the times are taken away first, by the operator who sees them.
TEST_F(ReceivedClassDeleteTest, TheOperatorsOwnClassDeletionStillRefuses) {
  ScriptMessageBox("Sarjan kilpailijoita ajanotton\xe4yt\xf6ss\xe4", "Sarjan poisto", IDOK);
  EXPECT_EQ(DeleteClass(1, true), -3);
  EXPECT_TRUE(UnusedScripts().empty());
  EXPECT_EQ(Event().ClassCount(), 2);
  EXPECT_EQ(Event().CompetitorCount(), 3);
  EXPECT_EQ(row.index, timed);
  EXPECT_EQ(Log().find("ilman kilpailijaa"), std::string::npos);
}

}  // namespace
}  // namespace tikora
