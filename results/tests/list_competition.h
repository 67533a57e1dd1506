// One small competition that every list is printed from: an individual class with split
// points, ties, missing times and every status group; a second class for the start
// lists; a relay with a missing leg; a pair sprint; a team competition scored from the
// individual class.
#pragma once

#include <cstring>
#include <string_view>

#include "core/event_data.h"
#include "core/point_nodes.h"
#include "core/time_value.h"

namespace tikora::testing {

// Fills the shared event data with one fixed competition and keeps the class indexes that tests
// need to find their way in it. Build makes the classes first and the competitors after them,
// because adding a competitor also raises the count of its class. Classes are numbered from 1 and
// competitors from 0, each new one going one past the current count. Times are hundredths of a
// second on the day's clock, so an hour is 360000 and kTen is 10.00.00. A time of 0 stands for no
// result.
inline constexpr TimeValue kTen = 10 * 360000;

struct ListCompetition {
  int h21 = 0, d21 = 0, relay = 0, pair = 0, team = 0;

  // The record fields have a fixed width and no terminating null: the rest is filled with blanks
  // and a longer text is cut at the width. Code that reads a field must therefore bring its own
  // length.
  static void Text(char* field, size_t width, std::string_view text) {
    memset(field, ' ', width);
    memcpy(field, text.data(), std::min(width, text.size()));
  }

  // Fills the record one past the last class and then stores that index in the header, so that the
  // next call finds one class more. Fields not set here keep what the record held before.
  int Class(std::string_view code, std::string_view name, float km, char technique, int legs = 0) {
    int index = Event().ClassCount() + 1;
    ClassRecord& c = ClassAt(index);
    Text(c.code.data(), c.code.size(), code);
    Text(c.name.data(), c.name.size(), name);
    c.distance = km;
    c.technique = technique;
    c.legs = static_cast<uint8_t>(legs);
    c.startPlace = 'A';
    Event().Header().seq = static_cast<uint8_t>(index);
    return index;
  }

  // The class must exist already. The record is reset first, so nothing of an earlier competition
  // stays in it.
  int Add(int cls, int bib, std::string_view name, std::string_view club, TimeValue start, TimeValue finish,
          uint32_t flags = 0, int team = 0, int leg = 0) {
    int index = Event().CompetitorCount();
    Competitor& c = CompetitorAt(index);
    c = Competitor{};
    c.classIndex = static_cast<int16_t>(cls);
    c.bib = static_cast<int16_t>(bib);
    Text(c.name.data(), c.name.size(), name);
    Text(c.club.data(), c.club.size(), club);
    Text(c.licence.data(), c.licence.size(), "");
    Text(c.nation.data(), c.nation.size(), "FIN");
    c.startTime = start;
    c.finishTime = finish;
    // A finish of 0 is never later than the start, so a competitor without a finish gets total 0
    // and not a negative time. Start 3600000 and finish 3780000 give 180000, which is 30 minutes.
    c.totalTime = finish > start ? finish - start : 0;
    c.flags = flags;
    // The team number sits above the three lowest bits, which stay 0 here: team 10 is stored as
    // 80.
    c.teamWord = static_cast<uint16_t>(team << 3);
    c.leg = static_cast<uint8_t>(leg);
    ++Event().Header().athletes;
    ++ClassAt(cls).athletes;
    return index;
  }

  // On an empty competition the classes get the indexes 1 to 5, and 38 competitor records follow:
  // 11 in H21, 3 in D21, 12 in the relay, 10 in the pair sprint and 2 teams. Tests count on these
  // numbers, so a record added here changes their expected texts.
  void Build() {
    Text(Event().Header().name.data(), Event().Header().name.size(), "Ounasvaaran hiihdot");
    h21 = Class("H21", "Miehet 21", 10.0f, 'V');
    d21 = Class("D21", "Naiset 21", 5.0f, 'P');
    relay = Class("V3", "Viesti 3 x 5 km", 15.0f, 'V', 3);
    pair = Class("PARI", "Parisprintti", 0, 'V', 4);
    ClassAt(pair).flags[1] |= 1;  // pairs: two skiers
    team = Class("JOUK", "Joukkuekilpailu", 0, ' ');
    ClassAt(team).flags[0] |= kKindTeamResult << 3;
    // The split times below are stored under the same distances, 3.3f and 6.6f; change them
    // together.
    SetClassPointNode(h21, 3.3f, 0, 'V', 'V', 'G');
    SetClassPointNode(h21, 6.6f, 0, 'V', 'V', 'G');

    struct Runner {
      int bib;
      const char* name;
      const char* club;
      TimeValue finish;  // after the start
      uint32_t flags;
      int team;
      TimeValue split1, split2;
    };
    // Bibs 1 and 2 tie at 180000 but swap order between the splits: 60000 against 61000, then
    // 121000 against 120000. Bib 8 has a finish although disqualified, and bib 11 has neither
    // finish nor flag, so he is still on the course.
    const Runner runners[] = {
        {1, "Virtanen Ville", "Lahden Hiihtoseura", 180000, 0, 1, 60000, 121000},
        {2, "M\xe4kinen Matti", "Ounasvaaran Hiihtoseura ry", 180000, 0, 2, 61000, 120000},
        {3, "Korhonen Kalle", "Vuokatti Ski Team", 186540, 0, 1, 62500, 0},
        {4, "Nieminen Niko", "Lahden Hiihtoseura", 240000, kFlagLapped, 0, 0, 0},
        {5, "Lahtinen Lauri", "Kainuun Hiihto", 200000, kFlagStatusRal, 0, 0, 0},
        {6, "Heikkinen Heikki", "Kainuun Hiihto", 0, kFlagOutOfResults | kFlagStatusCsp, 0, 0, 0},
        {7, "Koskinen Kari", "Vuokatti Ski Team", 0, kFlagOutOfResults | kFlagDidNotFinish, 2, 0, 0},
        {8, "J\xe4rvinen Jari", "Lahden Hiihtoseura", 190000, kFlagOutOfResults | kFlagDisqualified, 0, 0, 0},
        {9, "Lehtonen Lasse", "Ounasvaaran Hiihtoseura ry", 0, kFlagOutOfResults | kFlagDidNotStart, 0, 0, 0},
        {10, "Saarinen Sami", "Kainuun Hiihto", 183300, kFlagOutsideCompetition, 0, 0, 0},
        {11, "Salminen Simo", "Vuokatti Ski Team", 0, 0, 2, 63000, 0},
    };
    for (const Runner& r : runners) {
      // Starts are 30 seconds apart: bib 1 at 10.00.00, bib 11 at 10.05.00.
      TimeValue start = kTen + (r.bib - 1) * 3000;
      int i = Add(h21, r.bib, r.name, r.club, start, r.finish ? start + r.finish : 0, r.flags, r.team);
      if (r.split1) SetPointNode(true, i, 3.3f, static_cast<uint32_t>(start + r.split1), 'V');
      if (r.split2) SetPointNode(true, i, 6.6f, static_cast<uint32_t>(start + r.split2), 'V');
    }
    // Bib 22 starts 30 seconds after bib 21 and takes 98000 against 99000, so the later finisher
    // wins and placing order differs from start order.
    Add(d21, 21, "Virtanen Veera", "Lahden Hiihtoseura", kTen, kTen + 99000);
    Add(d21, 22, "Korhonen Kaisa", "Vuokatti Ski Team", kTen + 3000, kTen + 101000);
    Add(d21, 23, "M\xe4kinen Maija", "Kainuun Hiihto", kTen + 3000, 0, kFlagOutOfResults | kFlagDidNotStart);

    // Relay: team 10 whole, team 11 without a second-leg result, team 12 whole.
    struct Leg {
      int team, bib;
      const char* name;
      const char* club;
      TimeValue legs[3];
    };
    const Leg teams[] = {
        {10, 31, "Lahden Hiihtoseura 1", "Lahden Hiihtoseura", {45000, 46000, 44500}},
        {11, 32, "Kainuun Hiihto", "Kainuun Hiihto", {45500, 0, 45000}},
        {12, 33, "Vuokatti Ski Team", "Vuokatti Ski Team", {46500, 45500, 46000}},
    };
    const char* members[3][3] = {{"Aho Antti", "Aalto Arto", "Anttila Aki"},
                                 {"Berg Bo", "Blom Benny", "Backman Bert"},
                                 {"Carlsson Cai", "Castren Carl", "Collan Claes"}};
    for (int t = 0; t < 3; ++t) {
      const Leg& l = teams[t];
      TimeValue start = kTen + 2 * 360000;
      TimeValue total = 0;
      bool whole = true;
      // The comma keeps both updates in the loop body. A team with a missing leg still sums the
      // others, but that sum is dropped below.
      for (TimeValue v : l.legs) whole = whole && v > 0, total += v;
      int record = Add(relay, l.bib, l.name, l.club, start, whole ? start + total : 0, 0, l.team, 0);
      CompetitorAt(record).totalTime = whole ? total : 0;
      TimeValue at = start;
      for (int k = 0; k < 3; ++k) {
        TimeValue finish = l.legs[k] ? at + l.legs[k] : 0;
        Add(relay, l.bib, members[t][k], l.club, at, finish, 0, l.team, k + 1);
        // The next leg starts at this finish, or 45000 after the start of a leg without a result.
        // Team 11's second leg starts at 12.07.35 with no finish, so its third starts at 12.15.05.
        at = finish ? finish : at + 45000;
      }
    }

    // Pair sprint: two skiers, four legs, skier 1 on legs 1 and 3.
    const TimeValue pairLegs[2][4] = {{15000, 15500, 15200, 15100}, {15300, 15400, 15600, 15000}};
    const char* skiers[2][2] = {{"Hakola Ristomatti", "Niskanen Iivo"}, {"Jauhoj\xe4rvi Sami", "Heikkinen Matti"}};
    for (int t = 0; t < 2; ++t) {
      TimeValue start = kTen + 3 * 360000;
      TimeValue total = 0;
      for (TimeValue v : pairLegs[t]) total += v;
      int record = Add(pair, 41 + t, t == 0 ? "Suomi 1" : "Suomi 2", "Suomi", start, start + total, 0, 20 + t, 0);
      CompetitorAt(record).totalTime = total;
      TimeValue at = start;
      for (int k = 0; k < 4; ++k) {
        // The even values of k take the first skier and the odd ones the second, while leg numbers
        // start from 1.
        Add(pair, 41 + t, skiers[t][k % 2], "Suomi", at, at + pairLegs[t][k], 0, 20 + t, k + 1);
        at += pairLegs[t][k];
      }
    }

    // Team competition: teams 1 and 2 from the individual class.
    Add(team, 51, "Joukkue Lahti-Vuokatti", "Lahden Hiihtoseura", 0, 0, 0, 1);
    // The team number ties this row to the H21 runners carrying the same one: team 2 has bibs 2, 7
    // and 11, team 1 has bibs 1 and 3.
    Add(team, 52, "Joukkue Ounasvaara", "Ounasvaaran Hiihtoseura ry", 0, 0, 0, 2);
  }
};

}  // namespace tikora::testing
