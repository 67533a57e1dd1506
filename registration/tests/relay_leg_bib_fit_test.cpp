// A leg's bib is worked out from its team's by the class's rule; the bib field holds 16
// bits. A team bib whose legs' bibs would not fit is refused by every writer: nothing is
// stored (a bib wrapped round to a negative number would put the leg under a clash bib,
// of no team) and the operator is told.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/relay_teams.h"
#include "core/service_hooks.h"
#include "core/work_folder.h"
#include "network/event_output.h"
#include "platform/tests/temp_dir.h"
#include "registration/relay_team_records.h"

namespace tikora {
namespace {

class RelayLegBibFitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetWorkFolder(temp.path().string());
    Event().Reset(80, 14);
    Services().Reset();
    EventOutput().Reset();
  }
  void TearDown() override { EventOutput().Reset(); }

  testing::TempDir temp;
};

// For each rule the largest team bib that fits and the next one, on both sides of the
// clash bibs (-N): the one that fits numbers every leg as the rule says; the next is
// refused with its legs' bibs untouched, and AddRelayTeam makes no team of it and tells.
TEST_F(RelayLegBibFitTest, TheLargestTeamBibOfEachRuleFitsAndTheNextIsRefused) {
  struct Case {
    const char* what;
    uint8_t flags0;
    uint8_t alternation;
    int legs;
    int largest;  // the largest team bib whose legs fit
  } cases[] = {
      {"same bib on every leg", kClassSameBibAllLegs, 0, 3, 32767},
      {"leg number first (leg * 100 + bib)", 0, 0, 3, 32467},
      {"leg number first, two runners over six legs", 0, 1, 6, 32567},
      {"leg number last, 7 legs (bib * 10 + leg, the last leg 32767)", kClassLegPrintedLast, 0, 7, 3276},
      {"leg number last, 10 legs", kClassLegPrintedLast, 0, 10, 3275},
      {"leg number last, 10 legs, two runners alternating", kClassLegPrintedLast, 1, 10, 3276},
      {"leg number last, 12 legs (bib * 100 + leg)", kClassLegPrintedLast, 0, 12, 327},
  };
  for (const Case& k : cases) {
    for (int sign : {1, -1}) {
      SCOPED_TRACE(std::string(k.what) + (sign < 0 ? ", under a clash bib" : ""));
      Event().Reset(80, 14);
      const int relay = CreateClass(0, "VIESTI", 0);
      ASSERT_GT(relay, 0);
      ClassAt(relay).legs = static_cast<uint8_t>(k.legs);
      ClassAt(relay).flags[0] = k.flags0;
      ClassAt(relay).flags[1] = k.alternation;
      EXPECT_EQ(LargestFittingTeamBib(relay), k.largest);
      const int team = AddRelayTeam(relay, 1, "Seura", "Imatra", 1);
      ASSERT_GE(team, 0);
      std::vector<int16_t> members(static_cast<size_t>(k.legs) + 1);
      for (int leg = 0; leg <= k.legs; ++leg) members[static_cast<size_t>(leg)] = static_cast<int16_t>(team + leg);
      auto legBibs = [&] {
        std::vector<int> bibs;
        for (int leg = 1; leg <= k.legs; ++leg) bibs.push_back(CompetitorAt(team + leg).bib);
        return bibs;
      };

      const int fits = sign * k.largest;
      EXPECT_TRUE(LegBibsFit(relay, fits));
      ASSERT_EQ(RenumberTeamLegs(k.legs, members, fits), k.legs + 1);
      const int runners = k.alternation + 1;
      for (int leg = 1; leg <= k.legs; ++leg) {
        const int ruled = runners > 1 ? (leg - 1) % runners + 1 : leg;
        EXPECT_EQ(CompetitorAt(team + leg).bib, sign * LegBib(relay, k.largest, ruled, k.legs)) << "leg " << leg;
      }

      const int next = sign * (k.largest + 1);
      const std::vector<int> before = legBibs();
      EXPECT_FALSE(LegBibsFit(relay, next));
      EXPECT_EQ(RenumberTeamLegs(k.legs, members, next), kLegBibsDoNotFit);
      EXPECT_EQ(legBibs(), before) << "nothing stored";

      if (sign > 0) {
        // The first team gives the bibs back, so that the class holds none of those asked.
        ASSERT_EQ(RenumberTeamLegs(k.legs, members, 1), k.legs + 1);
        std::vector<std::string> told;
        const int records = Event().CompetitorCount();
        EXPECT_EQ(AddRelayTeam(relay, k.largest + 1, "Seura", "Kaleva", 2,
                               [&](const OperatorMessage& m) { told.push_back(m.text + " / " + m.caption); }),
                  kTeamBibDoesNotFit);
        EXPECT_EQ(Event().CompetitorCount(), records) << "no team made";
        EXPECT_EQ(told, (std::vector<std::string>{
                            "Joukkueen nro " + std::to_string(k.largest + 1) +
                            " ei sovi sarjaan VIESTI: osuuksien numerot menisiv\xC3\xA4t yli 32767.\n"
                            "Suurin sopiva joukkueen nro on " + std::to_string(k.largest) + ". / Virhe"}));
        const int largest = AddRelayTeam(relay, k.largest, "Seura", "Kaleva", 2);
        ASSERT_GE(largest, 0) << "the largest that fits is made";
        EXPECT_EQ(CompetitorAt(largest).bib, k.largest);
        for (int leg = 1; leg <= k.legs; ++leg) EXPECT_GT(CompetitorAt(largest + leg).bib, 0) << "leg " << leg;
      }
    }
  }
}

}  // namespace
}  // namespace tikora
