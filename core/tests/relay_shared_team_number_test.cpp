// Two relay teams that carry one team number: two desks, unaware of each other, each
// numbered a new team after the highest number it held, and both teams reached every
// workstation, one under a clash bib with its legs. Each team's lookups, results and
// deletion take its own records only.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/relay_teams.h"
#include "core/result_computation.h"
#include "core/service_hooks.h"
#include "core/text_utils.h"

namespace tikora {
namespace {

constexpr int kSharedRelay = 3;
constexpr int kShared = 10;
constexpr int kSharedStart = 3600000;

std::string SharedRecordName(int index) {
  const Competitor& c = CompetitorAt(index);
  return std::string(c.name.data(), static_cast<size_t>(TrimmedLength(c.name.data(), 32)));
}

// A team of three legs in the relay class: team record "<name>", legs "<name>-k", the
// legs' bibs from the team's by the class's scheme (minus theirs under a clash bib).
// The team record's index.
int AddTeamOfThree(const std::string& name, int bib, int team) {
  const int sign = bib < 0 ? -1 : 1;
  int first = -1;
  for (int leg = 0; leg <= 3; ++leg) {
    const int index = AddCompetitor(kSharedRelay, 900 + leg, leg == 0 ? name : name + "-" + std::to_string(leg), false);
    EXPECT_GE(index, 0);
    if (first < 0) first = index;
    Competitor& c = CompetitorAt(index);
    c.bib = static_cast<int16_t>(leg == 0 ? bib : sign * LegBib(kSharedRelay, sign * bib, leg, 3));
    c.teamWord = static_cast<uint16_t>(team << 3);
    c.leg = static_cast<uint8_t>(leg);
  }
  return first;
}

int FindNamed(const std::string& name) {
  for (int i = 0; i < Event().CompetitorCount(); ++i)
    if (SharedRecordName(i) == name) return i;
  return -1;
}

std::vector<std::string> NamesOf(const std::vector<int>& indexes) {
  std::vector<std::string> names;
  for (int i : indexes) names.push_back(i >= 0 ? SharedRecordName(i) : "-");
  return names;
}

struct SharedLayout {
  const char* name;
  uint8_t classFlags;      // the class's leg-bib scheme
  bool clashTeamFirst;     // the team under the clash bib was made here, the other came later
};

const SharedLayout kSharedLayouts[] = {
    {"legs 105.., clash team made here", 0, true},
    {"legs 105.., clash team received", 0, false},
    {"same bib on every leg, clash team made here", kClassSameBibAllLegs, true},
    {"leg number last, clash team received", kClassLegPrintedLast, false},
};

// Kuopio (bib 9, team number 9) and two teams of team number 10: Imatra at bib 5 and
// Kaleva under its clash bib -5.
void BuildSharedNumber(const SharedLayout& layout) {
  Event().Reset(40, 6);
  Services().Reset();
  ClassAt(kSharedRelay).legs = 3;
  ClassAt(kSharedRelay).flags[0] = layout.classFlags;
  AddTeamOfThree("Kuopio", 9, 9);
  if (layout.clashTeamFirst) {
    AddTeamOfThree("Kaleva", -5, kShared);
    AddTeamOfThree("Imatra", 5, kShared);
  } else {
    AddTeamOfThree("Imatra", 5, kShared);
    AddTeamOfThree("Kaleva", -5, kShared);
  }
}

TEST(RelaySharedTeamNumberTest, EachTeamsLookupsFindItsOwnLegs) {
  for (const SharedLayout& layout : kSharedLayouts) {
    SCOPED_TRACE(layout.name);
    BuildSharedNumber(layout);
    for (const std::string team : {"Imatra", "Kaleva"}) {
      SCOPED_TRACE(team);
      const std::vector<std::string> whole = {team, team + "-1", team + "-2", team + "-3"};
      for (const std::string& from : whole) {
        std::array<int16_t, 4> members{};
        std::vector<std::string> told;
        const auto notice = [&](const OperatorMessage& m) { told.push_back(m.text); };
        EXPECT_EQ(CheckRelayTeam(FindNamed(from), members, 3, notice), 1) << from << ": leg 1 runs";
        EXPECT_TRUE(told.empty()) << from << ": " << told.front();
        EXPECT_EQ(NamesOf({members.begin(), members.end()}), whole) << from;
        EXPECT_EQ(FindTeamRecord(kSharedRelay + 1, FindNamed(from)), FindNamed(team)) << from;
        EXPECT_EQ(OwnTeamRecord(FindNamed(from)), FindNamed(team)) << from;

        std::array<uint16_t, 8> collected{};
        const int n = CollectTeamMembers(FindNamed(from), collected);
        std::vector<std::string> names = NamesOf({collected.begin(), collected.begin() + n});
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, whole) << from;
      }
    }
    // The team of a number of its own, and places outside the table.
    EXPECT_EQ(OwnTeamRecord(FindNamed("Kuopio-2")), FindNamed("Kuopio"));
    for (int outside : {-1, Event().CompetitorCount(), Event().MaxCompetitors()})
      EXPECT_EQ(OwnTeamRecord(outside), -1) << outside;
  }
}

// Each team is worked out from its own legs: the two teams' legs run apart in time.
TEST(RelaySharedTeamNumberTest, EachTeamsResultIsWorkedOutFromItsOwnLegs) {
  for (const SharedLayout& layout : kSharedLayouts) {
    SCOPED_TRACE(layout.name);
    BuildSharedNumber(layout);
    const struct {
      const char* team;
      int legTime;
    } teams[] = {{"Imatra", 100000}, {"Kaleva", 200000}};
    for (const auto& t : teams) {
      CompetitorAt(FindNamed(t.team)).startTime = kSharedStart;
      CompetitorAt(FindNamed(std::string(t.team) + "-1")).startTime = kSharedStart;
      for (int leg = 1; leg <= 3; ++leg)
        CompetitorAt(FindNamed(t.team + std::string("-") + std::to_string(leg))).finishTime = kSharedStart + leg * t.legTime;
    }
    RecomputeAllResults(false);
    for (const auto& t : teams) EXPECT_EQ(CompetitorAt(FindNamed(t.team)).totalTime, 3 * t.legTime) << t.team;
  }
}

// Deleting Kaleva asks about its four records only, from the last down, and takes them;
// Imatra and Kuopio stay whole. A No keeps that record alone.
TEST(RelaySharedTeamNumberTest, DeletingOneTeamAsksAboutAndTakesItsOwnRecordsOnly) {
  const struct {
    const char* name;
    std::vector<bool> answers;
    std::vector<std::string> kalevaLeft;
  } answers[] = {
      {"all Yes", {true, true, true, true}, {}},
      {"No for leg 2", {true, false, true, true}, {"Kaleva-2"}},
  };
  for (const SharedLayout& layout : kSharedLayouts) {
    for (const auto& a : answers) {
      SCOPED_TRACE(std::string(layout.name) + ", " + a.name);
      BuildSharedNumber(layout);
      std::vector<std::string> asked;
      const auto ask = [&](const OperatorMessage& question) {
        const size_t n = asked.size();
        asked.push_back(question.text.substr(question.text.rfind(' ') + 1));
        return n < a.answers.size() && a.answers[n];
      };
      DeleteRelayTeam(FindNamed("Kaleva"), false, ask);
      EXPECT_EQ(asked, (std::vector<std::string>{"Kaleva-3", "Kaleva-2", "Kaleva-1", "Kaleva"}));
      std::vector<std::string> left;
      for (int i = 0; i < Event().CompetitorCount(); ++i)
        if (SharedRecordName(i).rfind("Kaleva", 0) == 0) left.push_back(SharedRecordName(i));
      EXPECT_EQ(left, a.kalevaLeft);
      for (const char* other : {"Imatra", "Kuopio"})
        for (const std::string suffix : {"", "-1", "-2", "-3"})
          EXPECT_GE(FindNamed(other + suffix), 0) << other << suffix;
    }
  }
}

}  // namespace
}  // namespace tikora
