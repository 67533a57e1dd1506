// A class's printed marks travel in the class record: the sweep after the print finds
// the mark and sends the class once, uncounted (a print is no change of the operator's);
// printing it again changes nothing and sends nothing.
#include <gtest/gtest.h>

#include <vector>

#include "core/event_data.h"
#include "core/found_changes.h"
#include "network/found_change_output.h"
#include "results/start_lists.h"
#include "results/tests/results_fixture.h"

namespace tikora {
namespace {

using testing::ResultsTest;

class PrintedMarksSweepTest : public ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    h21_ = AddClass("H21");
    AddCompetitor(h21_, 1);
    TakeAllAsKnown();
    Event().changeCounter.Reset();
    SetFoundChangeSink([this](const std::vector<FoundChange>& f) { found_.insert(found_.end(), f.begin(), f.end()); });
  }
  void TearDown() override {
    SetFoundChangeSink(SendFoundChanges);
    ResultsTest::TearDown();
  }
  int h21_ = 0;
  std::vector<FoundChange> found_;
};

TEST_F(PrintedMarksSweepTest, TheStartListMarkGoesInTheClassRecordOnce) {
  MarkStartListPrinted(h21_);
  FindChanges();
  ASSERT_EQ(found_.size(), 1u);
  EXPECT_EQ(found_[0].kind, FoundChange::ClassWhole);
  EXPECT_EQ(found_[0].index, h21_);
  EXPECT_EQ(Event().changeCounter.Value(), 0);
  found_.clear();
  MarkStartListPrinted(h21_);
  FindChanges();
  EXPECT_TRUE(found_.empty()) << "printed again: nothing new";
}

}  // namespace
}  // namespace tikora
