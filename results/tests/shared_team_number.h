// Two relay teams that carry one team number: two desks, unaware of each other, each
// numbered a new team after the highest number it held, and both teams reached every
// workstation, one under a clash bib with its legs under minus theirs. Beside them a team
// of a number of its own. The teams run apart in time, so a list that mixes their legs
// shows it.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/relay_teams.h"
#include "core/result_computation.h"
#include "core/text_utils.h"
#include "core/time_value.h"

namespace tikora::testing {

struct SharedTeamLayout {
  const char* name;
  uint8_t classFlags;   // the class's leg-bib scheme
  bool clashTeamFirst;  // the team under the clash bib was made here, the other came later
};

inline const SharedTeamLayout kSharedTeamLayouts[] = {
    {"legs 105.., clash team made here", 0, true},
    {"legs 105.., clash team received", 0, false},
    {"same bib on every leg, clash team made here", kClassSameBibAllLegs, true},
    {"leg number last, clash team received", kClassLegPrintedLast, false},
};

struct SharedTeamNumber {
  static constexpr int kNumber = 10;
  static constexpr TimeValue kStart = 10 * 360000;

  struct Team {
    const char* name;
    int bib;
    int number;
    TimeValue legTime;   // every leg the same, so that the team's times tell whose legs
    int misses[2];       // of each leg at the two shootings
  };
  // Imatra and Kaleva share number 10; Kuopio has 9.
  static constexpr Team kImatra{"Imatra", 5, kNumber, 180000, {1, 0}};
  static constexpr Team kKaleva{"Kaleva", -5, kNumber, 240000, {0, 2}};
  static constexpr Team kKuopio{"Kuopio", 9, 9, 210000, {0, 0}};

  int relay = 0;
  int legsMade = 3;  // the legs each team has, the rest still to come

  static void Text(char* field, size_t width, std::string_view text) {
    memset(field, ' ', width);
    memcpy(field, text.data(), std::min(width, text.size()));
  }

  // The relay class "V3" of three legs with shootings at 2.5 and 5 km, and the three
  // teams: team record "<name>", legs "<name>-k" with the bibs of the class's scheme.
  void Build(const SharedTeamLayout& layout) {
    relay = Event().ClassCount() + 1;
    ClassRecord& k = ClassAt(relay);
    Text(k.code.data(), k.code.size(), "V3");
    Text(k.name.data(), k.name.size(), "Viesti 3 x 5 km");
    k.legs = 3;
    k.flags[0] = layout.classFlags;
    k.technique = 'V';
    Event().Header().seq = static_cast<uint8_t>(relay);
    for (float d : {2.5f, 5.0f}) SetClassPointNode(relay, d, 0, 'B', 'V', 'G');
    AddTeam(kKuopio);
    if (layout.clashTeamFirst) {
      AddTeam(kKaleva);
      AddTeam(kImatra);
    } else {
      AddTeam(kImatra);
      AddTeam(kKaleva);
    }
    RecomputeAllResults(false);
  }

  void AddTeam(const Team& t) {
    const int sign = t.bib < 0 ? -1 : 1;
    TimeValue at = kStart;
    for (int leg = 0; leg <= legsMade; ++leg) {
      const int i = Event().CompetitorCount();
      Competitor& c = CompetitorAt(i);
      c = Competitor{};
      c.classIndex = static_cast<int16_t>(relay);
      c.bib = static_cast<int16_t>(leg == 0 ? t.bib : sign * LegBib(relay, sign * t.bib, leg, 3));
      Text(c.name.data(), c.name.size(), leg == 0 ? std::string(t.name) : std::string(t.name) + "-" + std::to_string(leg));
      Text(c.club.data(), c.club.size(), std::string(t.name).substr(0, 3) + " Hiihto");
      Text(c.licence.data(), c.licence.size(), "");
      Text(c.nation.data(), c.nation.size(), "FIN");
      c.teamWord = static_cast<uint16_t>(t.number << 3);
      c.leg = static_cast<uint8_t>(leg);
      c.startTime = at;
      if (leg > 0) {
        c.finishTime = at + t.legTime;
        at = c.finishTime;
      }
      ++Event().Header().athletes;
      ++ClassAt(relay).athletes;
      if (leg > 0) {
        SetPointNode(true, i, 2.5f, static_cast<uint32_t>(t.misses[0]), 'B');
        SetPointNode(true, i, 5.0f, static_cast<uint32_t>(t.misses[1]), 'B');
      }
    }
  }

  static std::string NameOf(int index) {
    const Competitor& c = CompetitorAt(index);
    return std::string(c.name.data(), static_cast<size_t>(TrimmedLength(c.name.data(), 32)));
  }
  static int Named(const std::string& name) {
    for (int i = 0; i < Event().CompetitorCount(); ++i)
      if (NameOf(i) == name) return i;
    return -1;
  }
};

}  // namespace tikora::testing
