// Two relay teams that carry one team number: two desks, unaware of each other, each
// numbered a new team after the highest number it held, and both teams reached every
// workstation, one under a clash bib with its legs. Imatra (bib 5) and Kaleva (clash
// bib -5) carry team number 10; Kuopio (bib 9, team number 9) stands beside them. The
// case chooses the class's leg-bib scheme and which of the two came first in the table:
// a lookup by the number alone finds the first, so the team timed is made second.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "core/class_table.h"
#include "core/competitor_table.h"
#include "core/event_data.h"
#include "core/relay_teams.h"

namespace tikora::two_teams {

inline constexpr int kSharedNumber = 10;

struct Team {
  int record = -1;
  std::array<int, 4> legs{-1, -1, -1, -1};  // legs[1..3]
};

struct Layout {
  const char* name;
  uint8_t classFlags;  // the class's leg-bib scheme
  bool clashTeamTimed; // Kaleva (the clash bib) is the team timed, made after Imatra
};

inline constexpr Layout kLayouts[] = {
    {"legs 105.., the clash team timed", 0, true},
    {"legs 105.., the team at bib 5 timed", 0, false},
    {"same bib on every leg, the clash team timed", kClassSameBibAllLegs, true},
    {"leg number last, the team at bib 5 timed", kClassLegPrintedLast, false},
};

// A team of three legs: the legs' bibs from the team's by the class's scheme, minus
// theirs under a clash bib; every record starts at `start`, the team's legs after the
// first from nothing yet.
inline Team AddTeamOfThree(int cls, const std::string& name, int bib, int number, int32_t start) {
  const int sign = bib < 0 ? -1 : 1;
  Team team;
  for (int leg = 0; leg <= 3; ++leg) {
    const int index = AddCompetitor(cls, 900 + leg, leg == 0 ? name : name + "-" + std::to_string(leg), false);
    EXPECT_GE(index, 0);
    Competitor& c = CompetitorAt(index);
    c.bib = static_cast<int16_t>(leg == 0 ? bib : sign * LegBib(cls, sign * bib, leg, 3));
    c.teamWord = static_cast<uint16_t>(number << 3);
    c.leg = static_cast<uint8_t>(leg);
    c.startTime = leg <= 1 ? start : 0;
    (leg == 0 ? team.record : team.legs[static_cast<size_t>(leg)]) = index;
  }
  return team;
}

struct TwoTeams {
  int relay = -1;
  Team timed;  // X: made second
  Team other;  // Y: made first, carrying the same number
  Team kuopio;
};

// The relay class (three legs) made here, Kuopio, then Y and X of team number 10.
inline TwoTeams BuildTwoTeams(const Layout& layout, int32_t start) {
  TwoTeams t;
  t.relay = CreateClass(0, "VIESTI", 0);
  EXPECT_GT(t.relay, 0);
  ClassAt(t.relay).legs = 3;
  ClassAt(t.relay).flags[0] = layout.classFlags;
  t.kuopio = AddTeamOfThree(t.relay, "Kuopio", 9, 9, start);
  if (layout.clashTeamTimed) {
    t.other = AddTeamOfThree(t.relay, "Imatra", 5, kSharedNumber, start);
    t.timed = AddTeamOfThree(t.relay, "Kaleva", -5, kSharedNumber, start);
  } else {
    t.other = AddTeamOfThree(t.relay, "Kaleva", -5, kSharedNumber, start);
    t.timed = AddTeamOfThree(t.relay, "Imatra", 5, kSharedNumber, start);
  }
  return t;
}

// Each record's start and finish, to see that a team was left as it was.
inline std::array<std::array<int32_t, 2>, 4> TimesOf(const Team& team) {
  std::array<std::array<int32_t, 2>, 4> times{};
  for (int k = 0; k <= 3; ++k) {
    const Competitor& c = CompetitorAt(k == 0 ? team.record : team.legs[static_cast<size_t>(k)]);
    times[static_cast<size_t>(k)] = {c.startTime, c.finishTime};
  }
  return times;
}

}  // namespace tikora::two_teams
