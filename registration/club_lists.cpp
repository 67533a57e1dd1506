// The club member and district lists.

#include "registration/club_lists.h"

#include <algorithm>
#include <string>

#include "core/event_data.h"
#include "core/text_utils.h"
#include "core/work_folder.h"
#include "services/file_dialog.h"
#include "services/settings.h"
#include "platform/codepage.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/window/controls.h"
#include "platform/window/dialog.h"
#include "platform/window/message_box.h"
#include "results/club_names.h"
#include "results/list_kinds.h"
#include "results/list_line.h"
#include "results/placings.h"
#include "results/print_layer.h"
#include "results/start_lists.h"

namespace tikora {

using namespace platform;

namespace {

constexpr int kRegistrationHeading = 4;
constexpr int kClubListStartOrder = 16;

}  // namespace

int PrintClubMemberList(std::string_view club, std::span<uint16_t> buffer) {
  const int count = ListClubCompetitors(buffer, club, kClubListStartOrder);
  PrintStateData& p = PrintState();
  // Starts a new page if the whole club doesn't fit on this one: with 60 lines a page and 50 used,
  // 11 members move on while 10 stay. A club longer than a page is split by the check inside the
  // loop.
  if (p.pageLines < p.printLineNo + count) PrintStartListHeader(-1, kRegistrationHeading);
  for (int k = 0; k < count; ++k) {
    const Competitor& c = CompetitorAt(buffer[static_cast<size_t>(k)]);
    ListLine line;
    line.Blank();
    if (k == 0) line.Put(1, std::string(club));
    // A running number on every fifth row makes the members easy to count.
    if ((k + 1) % 5 == 0) line.Put(24, Format("%3d. ", k + 1));
    // A class index outside the table prints six blanks instead of reading past the classes.
    const char* code = c.classIndex >= 0 && c.classIndex <= Event().ClassCount() ? ClassAt(c.classIndex).code.data() : "      ";
    line.Put(30, Format("%3d.  %6.6s    ", c.bib, std::string(code, 6).c_str()));
    line.PutField(44, c.name.data(), 32);
    line.PutField(71, c.licence.data(), 8);
    OutputListLine(-1, line);
    if (p.printLineNo > p.pageLines - 2) PrintStartListHeader(-1, kRegistrationHeading);
  }
  OutputListText(-1, "");
  return count;
}

int PrintClubMemberLists() {
  std::vector<uint16_t> clubs(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
  clubs.resize(static_cast<size_t>(ListDistinctClubs(clubs)));
  std::sort(clubs.begin(), clubs.end(), [](uint16_t a, uint16_t b) {
    return ClubKey(CompetitorAt(a).club.data()) < ClubKey(CompetitorAt(b).club.data());
  });
  // Only the first heading is printed here; PrintClubMemberList adds the later ones as pages fill.
  // Ending the output is left to the caller.
  PrintStartListHeader(-1, kRegistrationHeading);
  std::vector<uint16_t> buffer(static_cast<size_t>(Event().CompetitorCount()) + 1, kEndOfOrder);
  for (uint16_t representative : clubs)
    PrintClubMemberList(ClubKey(CompetitorAt(representative).club.data()), buffer);
  return static_cast<int>(clubs.size());
}

// Prints in start order without sorting: each round finds the earliest start not yet handled and
// prints everyone who has it, in index order. Starts 100, 130, 100 give competitors 0 and 2 first,
// then 1.
int PrintDistrictStartList(int target, TimeValue from, TimeValue to, std::string_view district) {
  const bool noDistrict = !district.empty() && district[0] == '-';
  const bool leaveOutDns = (PrintState().printOptions & 0x4) != 0;
  const int kind = (PrintState().printOptions & 0xF0) ? 20 : 1;
  auto inDistrict = [&](const Competitor& c) {
    const std::string own = FieldText(c.nation.data(), 6);
    if (noDistrict) return own.empty();
    // Compares only as many characters as district has, so a shorter text matches every district
    // beginning with it, and an empty one matches all competitors.
    return own.compare(0, district.size(), district) == 0;
  };
  int rows = 0;
  TimeValue at = from;
  while (true) {
    // The earliest start time from `at` on.
    TimeValue next = to;
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      const TimeValue start = GetStartTime(i);
      if (start >= at && start < next) next = start;
    }
    // next still equals to when no start remains in the range, which ends the loop.
    if (next >= to) break;
    for (int i = 0; i < Event().CompetitorCount(); ++i) {
      const Competitor& c = CompetitorAt(i);
      if (GetStartTime(i) != next || !inDistrict(c)) continue;
      if (leaveOutDns && (c.flags & (kFlagDidNotStart | kFlagDoctorsNote))) continue;
      PrintStartListRow(target, kind, i, next, c.bib);
      ++rows;
    }
    // Moving past the time just printed keeps its competitors from coming up again and makes each
    // round advance.
    at = next + 1;
  }
  return rows;
}

}  // namespace tikora
