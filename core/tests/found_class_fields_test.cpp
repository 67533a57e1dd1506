// The sweep finds the class data that travels beside the class records' catalogue
// fields: the moose best, the competition header's record, and a class's lap-time
// limits; and a competitor's count of laps follows the laps it is given.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/found_changes.h"
#include "core/point_nodes.h"
#include "core/service_hooks.h"
#include "core/text_utils.h"
#include "network/event_output.h"
#include "network/found_change_output.h"

namespace tikora {
namespace {

class FoundClassFieldsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Event().Reset(40, 8);
    Services().Reset();
    EventOutput().Reset();
    found.clear();
    h21 = CreateClass(0, "H21", 0);
    n20 = CreateClass(0, "N20", 0);
    runner = AddCompetitor(h21, 7, "Kiertaja", false);
    SetLapTimeLimits(n20, 4500, 15000, 3);
    TakeAllAsKnown();
    Event().changeCounter.Reset();
    SetFoundChangeSink([this](const std::vector<FoundChange>& f) { found.insert(found.end(), f.begin(), f.end()); });
  }
  void TearDown() override {
    SetFoundChangeSink(SendFoundChanges);
    EventOutput().Reset();
  }

  // The changes found, one word each: "class:<index>" or "<record>:<class> <value>@<key>".
  std::string Found() const {
    std::string out;
    for (const FoundChange& f : found) {
      if (!out.empty()) out += " ";
      if (f.kind == FoundChange::ClassWhole)
        out += "class:" + std::to_string(f.index);
      else if (f.kind == FoundChange::ClassPoint)
        out += std::string(1, f.record) + ":" + std::to_string(f.index) + " " + std::to_string(f.value) + "@" +
               std::to_string(static_cast<int>(f.x));
      else
        out += "other";
    }
    return out;
  }

  int h21 = 0, n20 = 0, runner = -1;
  std::vector<FoundChange> found;
};

TEST_F(FoundClassFieldsTest, ClassDataIsFoundAsTheRecordsThatCarryIt) {
  const struct {
    const char* what;
    std::function<void()> run;
    const char* found;
    int counted;
  } cases[] = {
      {"the moose best set", [&] { ClassAt(h21).orderValue = 360; }, "class:1", 1},
      {"the correct estimates of a class", [&] { ClassAt(h21).correctEstimates[1] = 120; }, "class:1", 1},
      {"the competition's first start", [] { Event().Header().firstStart = 3600000; }, "class:0", 1},
      {"the competition's name", [] { FillField(Event().Header().name.data(), 35, "Uusi kisa"); }, "class:0", 1},
      {"the header's latest start is worked out by each", [] { Event().Header().latestStart = 3700000; }, "", 0},
      {"lap limits set on a class without them",
       [&] { SetLapTimeLimits(h21, 6000, 20000, 5); }, "c:1 6000@5 i:1 20000@5", 1},
      {"the slowest lap changed", [&] { SetLapTimeLimits(n20, 4500, 16000, 3); }, "i:2 16000@3", 1},
      {"the count of laps changed",
       [&] { SetLapTimeLimits(n20, 4500, 15000, 4); }, "c:2 -1@3 i:2 -1@3 c:2 4500@4 i:2 15000@4", 1},
      {"the limits taken away",
       [&] {
         RemoveClassPointsOfKind(n20, 'c');
         RemoveClassPointsOfKind(n20, 'i');
       },
       "c:2 -1@3 i:2 -1@3", 1},
      {"the limits set again as they were", [&] { SetLapTimeLimits(n20, 4500, 15000, 3); }, "", 0},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    SetUp();
    t.run();
    FindChanges();
    EXPECT_EQ(Found(), t.found);
    EXPECT_EQ(Event().changeCounter.Value(), t.counted);
    found.clear();
    FindChanges();
    EXPECT_EQ(Found(), "") << "found twice";
  }
}

// Every way a lap comes (the lap page, a device, a peer's record) counts the laps alike.
TEST_F(FoundClassFieldsTest, ALapSetCountsTheCompetitorsLaps) {
  CompetitorAt(runner).rounds = 4;  // a count given without passings (an import)
  SetPointNode(true, runner, -1.0f, 3660000, 'C');
  EXPECT_EQ(CompetitorAt(runner).rounds, 1);
  SetPointNode(true, runner, -2.0f, 3720000, 'C');
  SetPointNode(true, runner, -2.0f, 3721000, 'C');  // the same lap again
  EXPECT_EQ(CompetitorAt(runner).rounds, 2);
  SetPointNode(true, runner, 5.0f, 3700000, 'V');  // a split is no lap
  EXPECT_EQ(CompetitorAt(runner).rounds, 2);
  SetPointNode(false, h21, -1.0f, 3660000, 'C');  // nor is a class's node
  EXPECT_EQ(CompetitorAt(runner).rounds, 2);
}

}  // namespace
}  // namespace tikora
