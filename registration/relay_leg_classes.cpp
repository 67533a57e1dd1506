/*
 * Keeps one individual class per leg for a relay class and works out which class each leg of a
 * team runs in. AddRelayLegClasses creates or refreshes those classes from the relay's own record.
 * GetTeamLegClasses starts from the rule that leg k is in class cls + k and then corrects it from
 * the records of one existing team. FillLegClassCombo shows that result as class codes.
 */
#include "registration/relay_leg_classes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/class_table.h"
#include "core/event_data.h"
#include "core/relay_teams.h"
#include "core/text_utils.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"

namespace tikora {
namespace {

// The leg's code: the relay code up to its first blank, or through its first '-' or
// '_', at most five characters, then the leg number.
std::string LegCode(const ClassRecord& relay, int leg) {
  // "H21-" with leg 2 gives "H21-2", and "H21 " gives "H212".
  std::string prefix;
  for (char ch : relay.code) {
    if (ch == ' ' || ch == 0 || prefix.size() >= 5) break;
    prefix.push_back(ch);
    if (ch == '-' || ch == '_') break;
  }
  // A five-character prefix leaves room for one character in a code of six, so the leg is added as
  // a single digit.
  if (prefix.size() >= 5) {
    prefix.resize(5);
    prefix.push_back(static_cast<char>('0' + leg));
    return prefix;
  }
  return prefix + std::to_string(leg);
}

std::string TrimmedName(const ClassRecord& c) {
  char name[36];
  const int length = CopyField(name, c.name.data(), static_cast<int>(c.name.size()));
  return std::string(name, static_cast<size_t>(length));
}

}  // namespace

int AddRelayLegClasses(int cls, const OperatorNotice& notice) {
  EventData& e = Event();
  if (cls < 1 || cls > e.ClassCount()) return -2;
  // A copy, so the loop reads the relay's own values whatever CreateClass does to the class table.
  const ClassRecord relay = ClassAt(cls);
  const int legs = relay.legs;
  // The highest index needed must stay below the limit: with MaxClasses 10, class 6 fits three
  // legs (6 + 3 = 9) but not four.
  if (cls + legs >= e.MaxClasses()) {
    if (notice) notice({"Sarjoja ei sovi enempää", "Virhe"});
    return -1;
  }
  for (int k = 1; k <= legs; ++k) {
    const std::string code = LegCode(relay, k);
    int leg = CheckClassCode(cls, code);
    // A positive answer is used as the index of an existing class, which is then overwritten below
    // like a new one.
    if (leg <= 0) {
      leg = CreateClass(cls, code, 0);
      if (leg < 0) return leg;
    }
    ClassRecord& c = ClassAt(leg);
    char suffix[48];
    snprintf(suffix, sizeof suffix, ", %s %d", "Osuus", k);
    FillField(c.name.data(), static_cast<int>(c.name.size()), TrimmedName(relay) + suffix);
    c.legs = 0;
    // A relay distance of 10 over 4 legs gives 2.5 for each.
    c.distance = legs > 0 ? relay.distance / static_cast<float>(legs) : relay.distance;
    c.fee = 0;
    c.lateFee = 0;
    c.firstStart = k == 1 ? relay.firstStart : 0;
  }
  return legs + 1;
}

int GetTeamLegClasses(int cls, std::span<int16_t> legClasses, int legs, int skip) {
  EventData& e = Event();
  if (cls < 0 || cls >= e.MaxClasses()) return -2;
  const int classLegs = ClassAt(cls).legs;
  // The array needs one entry more than there are legs, as entry 0 is the relay class.
  if (classLegs > legs || classLegs >= static_cast<int>(legClasses.size())) return -2;
  for (int k = 0; k <= classLegs; ++k) legClasses[k] = static_cast<int16_t>(cls + k);
  // The team being moved is no example: its legs may still be where it came from, or
  // already in the relay class itself. Its records and the example's are each team's own
  // (another team may carry the same number).
  std::vector<bool> skipped(static_cast<size_t>(e.CompetitorCount()), false);
  if (skip >= 0 && skip < e.CompetitorCount()) {
    skipped[static_cast<size_t>(skip)] = true;
    for (int16_t i : OwnTeamRecords(skip)) skipped[static_cast<size_t>(i)] = true;
  }
  int example = -1;
  for (int i = 0; i < e.CompetitorCount() && example < 0; ++i) {
    const Competitor& c = CompetitorAt(i);
    if (!skipped[static_cast<size_t>(i)] && c.classIndex == cls && TeamNumber(c) != 0) example = i;
  }
  // The entries already hold cls + k, so a caller can still use them after -1.
  if (example < 0) return -1;
  int moved = 0;
  for (int16_t i : OwnTeamRecords(example)) {
    const Competitor& c = CompetitorAt(i);
    if (skipped[static_cast<size_t>(i)] || c.leg == 0 || c.leg > classLegs) continue;
    // For class 5, a leg 2 found in class 12 changes entry 2 from 7 to 12 and counts as one.
    if (legClasses[c.leg] != c.classIndex) {
      legClasses[c.leg] = c.classIndex;
      ++moved;
    }
  }
  return moved;
}

int FillLegClassCombo(int cls, platform::Hwnd dialog, int comboId) {
  const platform::Hwnd combo = platform::GetDlgItem(dialog, comboId);
  platform::ComboResetContent(combo);
  if (cls < 0 || cls >= Event().MaxClasses()) return -2;
  const int legs = ClassAt(cls).legs;
  std::vector<int16_t> legClasses(static_cast<size_t>(legs) + 1);
  const int result = GetTeamLegClasses(cls, legClasses, legs, -1);
  if (result == -2) return -2;
  for (int k = 1; k <= legs; ++k) {
    const int leg = legClasses[static_cast<size_t>(k)];
    // A leg without a class in the table gets no row, so a row number need not be leg - 1.
    if (leg < 1 || leg > Event().ClassCount()) continue;
    char code[8];
    const int length = CopyField(code, ClassAt(leg).code.data(), 6);
    platform::ComboAddString(combo, std::string_view(code, static_cast<size_t>(length)));
  }
  return result;
}

}  // namespace tikora
