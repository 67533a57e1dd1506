// What the list windows and pages ask of the rooms above results: the competitor sheet
// opened from a list window, the moose rows of a result page, the template HTML pages and
// the club group's ranking page. Registration and disciplines fill these when their rooms
// are installed; before that the commands that need them tell the operator they are not
// available, and the result page lists a moose class by its ordinary result rows.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "platform/window/messages.h"
#include "results/correct_estimates_text.h"

namespace tikora {

struct ListHooksData {
  // Opens the competitor sheet on the competitor and commits it; 0 after it was shown,
  // below 0 when it was not.
  std::function<int(platform::Hwnd owner, int competitor)> editCompetitor;
  // The comments dialog closed: a deletion received while it showed the competitor is
  // tried again.
  std::function<void()> commentsClosed;
  // The rows of a moose class after its heading (see WriteMooseClassRows): the rows
  // written; the controls of the rows listed are added to `controls`.
  std::function<int(int target, int cls, std::span<uint16_t> order, int count, int listKind,
                    EstimateControlSet* controls)>
      writeMooseClassRows;
  // Asks the file and writes the classes (ended by an entry below 1) in the layout of the
  // template section: the moose page and the own HTML template page. The rows written.
  std::function<int(const int16_t* classes, std::string_view section, int kind)> writeTemplateHtml;
  // The club group's ranking on the open page, from the clubs of the dialog's list box:
  // 0, or -1 without a list to write.
  std::function<int(int page, platform::Hwnd dialog, int listId, int topN)> writeClubGroupRankingHtml;

  // What the rooms installed (tests put stand-ins in its place and reset back).
  void Reset();
};
ListHooksData& ListHooks();
// The rooms' own: Reset() returns to these.
ListHooksData& InstalledListHooks();

}  // namespace tikora
