#include "registration/bib_check.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/event_data.h"
#include "core/relay_teams.h"
#include "services/class_selection.h"
#include "platform/window/message_box.h"

namespace tikora {

BibClash FindBibClash(std::span<const int> bibs, std::span<const int> classes, int ownTeam) {
  const EventData& e = Event();
  const std::set<int> wanted(bibs.begin(), bibs.end());
  const auto inClasses = [&](int cls) { return std::find(classes.begin(), classes.end(), cls) != classes.end(); };
  const auto isRelayTeam = [&](const Competitor& c) {
    return c.leg == 0 && TeamNumber(c) > 0 && c.classIndex >= 1 && c.classIndex <= e.ClassCount() &&
           ClassAt(c.classIndex).legs > 0;
  };
  // Relay teams of the classes take their legs' bibs with them. A number that two relay
  // teams carry (two desks each numbered a team) takes along the legs of the team of the
  // classes only, not those of the other one.
  std::map<int, int> relayTeamsOf;  // team number -> relay team records carrying it
  std::vector<int> teamRecords;     // the relay team records of the classes
  for (int i = 0; i < e.CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (!isRelayTeam(c)) continue;
    ++relayTeamsOf[TeamNumber(c)];
    if (inClasses(c.classIndex)) teamRecords.push_back(i);
  }
  std::set<int> teams;      // numbers whose every leg goes along
  std::set<int> alongLegs;  // legs of a shared number that go along with their own team
  const auto takeAlong = [&](int record) {
    const int team = TeamNumber(CompetitorAt(record));
    if (relayTeamsOf[team] < 2) {
      teams.insert(team);
      return;
    }
    for (int16_t i : OwnTeamRecords(record)) alongLegs.insert(i);
  };
  for (int record : teamRecords) takeAlong(record);
  if (ownTeam >= 0 && ownTeam < e.CompetitorCount() && TeamNumber(CompetitorAt(ownTeam)) > 0) takeAlong(ownTeam);
  BibClash clash;
  std::set<int> held;
  for (int i = 0; i < e.CompetitorCount(); ++i) {
    const Competitor& c = CompetitorAt(i);
    if (c.bib <= 0 || c.classIndex < 1 || inClasses(c.classIndex) || !wanted.count(c.bib)) continue;
    if (c.leg > 0 && (teams.count(TeamNumber(c)) || alongLegs.count(i))) continue;
    if (held.insert(c.bib).second && clash.holder < 0) {
      clash.holder = i;
      clash.bib = c.bib;
    }
  }
  clash.count = static_cast<int>(held.size());
  return clash;
}

namespace {

// "Numero N on jo sarjassa X: name", how many bibs of other classes when more than one,
// and whether to give it all the same; "Ei" the default.
bool AskToGiveHeldBib(platform::Hwnd owner, int holder, int count, const char* caption) {
  const Competitor& other = CompetitorAt(holder);
  char text[240];
  int length = snprintf(text, sizeof text, "Numero %d on jo sarjassa %s: %s", other.bib,
                        TrimmedField(ClassAt(other.classIndex).code.data(), 6).c_str(),
                        TrimmedField(other.name.data(), 32).c_str());
  if (count > 1 && length > 0 && length < static_cast<int>(sizeof text))
    length += snprintf(text + length, sizeof text - static_cast<size_t>(length),
                       "\nToisten sarjojen numeroita yhteens\xe4 %d", count);
  if (length > 0 && length < static_cast<int>(sizeof text))
    snprintf(text + length, sizeof text - static_cast<size_t>(length), "\nAnnetaanko numero silti?");
  return platform::MessageBox(owner, text, caption,
                              platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2) ==
         platform::IDYES;
}

}  // namespace

bool ConfirmBibClash(platform::Hwnd owner, const BibClash& clash) {
  return clash.holder < 0 || AskToGiveHeldBib(owner, clash.holder, clash.count, "Sama numero toisessa sarjassa");
}

bool ConfirmBibOfTheClass(platform::Hwnd owner, int holder) {
  return holder < 0 || AskToGiveHeldBib(owner, holder, 1, "Sama numero sarjassa");
}

}  // namespace tikora
