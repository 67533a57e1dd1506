// What the split, lap and shooting operations change reaches the peers from the sweep
// after the command, and counts once: the split page's time sort and the lap
// renumbering included, which change passings in place.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/point_nodes.h"
#include "network/found_change_output.h"
#include "results/split_values.h"
#include "results/tests/results_fixture.h"

namespace tikora {
namespace {

using testing::ResultsTest;

constexpr TimeValue kRaceStart = 10 * 360000;

class SplitChangesSweepTest : public ResultsTest {
 protected:
  void SetUp() override {
    ResultsTest::SetUp();
    SplitOptions().Reset();
    cls_ = AddClass("H21");
    for (float d : {2.5f, 5.0f}) SetClassPointNode(cls_, d, 3000, 'B', 'V', 'G');
    runner_ = AddCompetitor(cls_, 7);
    CompetitorAt(runner_).startTime = kRaceStart;
    // Two splits in the wrong order, three laps numbered out of time order.
    SetPointNode(true, runner_, 2.5f, kRaceStart + 90000, 'V');
    SetPointNode(true, runner_, 5.0f, kRaceStart + 40000, 'V');
    SetPointNode(true, runner_, -1.0f, kRaceStart + 30000, 'C');
    SetPointNode(true, runner_, -2.0f, kRaceStart + 10000, 'C');
    TakeAllAsKnown();
    Event().changeCounter.Reset();
    SetFoundChangeSink([this](const std::vector<FoundChange>& f) { found_.insert(found_.end(), f.begin(), f.end()); });
  }
  void TearDown() override {
    SetFoundChangeSink(SendFoundChanges);
    ResultsTest::TearDown();
  }
  // The records found, as kind, key and value.
  std::string Found() const {
    std::string out;
    for (const FoundChange& f : found_) {
      char row[64];
      snprintf(row, sizeof row, "%c %.1f %d", f.record, static_cast<double>(f.x), f.value);
      if (!out.empty()) out += " ";
      out += f.kind == FoundChange::CompetitorRecord ? row : (f.kind == FoundChange::CompetitorWhole ? "whole" : "other");
    }
    return out;
  }
  int cls_ = 0, runner_ = 0;
  std::vector<FoundChange> found_;
};

TEST_F(SplitChangesSweepTest, EachOperationGoesAsItsPassingRecordsAndCountsOnce) {
  struct Case {
    const char* name;
    std::function<void()> run;
    std::string found;
  } cases[] = {
      {"split times sorted on the split page", [&] { SortCompetitorSplitTimes(runner_); },
       "V 2.5 " + std::to_string(kRaceStart + 40000) + " V 5.0 " + std::to_string(kRaceStart + 90000)},
      // The laps were counted as they were set: renumbering leaves the count, and each
      // workstation counts the laps it is given.
      {"laps renumbered", [&] { RenumberLaps(runner_); EXPECT_EQ(CompetitorAt(runner_).rounds, 2); },
       "C -2.0 " + std::to_string(kRaceStart + 30000) + " C -1.0 " + std::to_string(kRaceStart + 10000)},
      // A shooting passing is kept in seconds, its record in hundredths.
      {"a shooting result", [&] { ASSERT_EQ(SetNextShootingPenalty(7, 2), runner_); }, "B 2.5 200"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetUp();
    k.run();
    EXPECT_TRUE(found_.empty()) << "nothing goes before the sweep";
    FindChanges();
    EXPECT_EQ(Found(), k.found);
    EXPECT_EQ(Event().changeCounter.Value(), 1);
    found_.clear();
    FindChanges();
    EXPECT_TRUE(found_.empty()) << "nothing goes twice: " << Found();
    TearDown();
  }
}

}  // namespace
}  // namespace tikora
