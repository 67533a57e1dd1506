// The competitor property sheet: the one editor of a single competitor record, six pages
// over the live record, committed when it closes (the comment section follows a class or
// bib change, the change is counted and announced, the classes are recounted).
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/records.h"
#include "platform/window/messages.h"

namespace tikora {

// Window commands the sheet sends and takes.
inline constexpr uint32_t kMsgAddTime = 0x807D;
inline constexpr int kCmdEditCompetitor = 1092;
inline constexpr int kCmdMoveTimeSelection = 2074;
inline constexpr int kCmdClassChanged = 0x46C;
inline constexpr int kCmdRawRead = 0x380;

// What registration needs of the rooms above it, filled when their rooms are installed.
// Raw reads go to the network's readReceiverWindow, which a dialog takes while it shows
// reader input.
struct RegistrationLinks {
  // A raw read (kind 2 reader text, 4 tag report, 250 e-card frame) as tag-box text;
  // empty when it holds nothing. Devices fill it; without it reads are not shown.
  std::function<std::string(int kind, platform::LParam block)> rawReadText;
  // The Tikora.ini section of the ranking in use ("Ranki", "Massaranki" in mass
  // ranking). Disciplines fill it.
  std::function<const char*()> rankingSection = [] { return "Ranki"; };

  // What the rooms installed (tests put stand-ins in its place and reset back).
  void Reset();
};
RegistrationLinks& Links();
// The rooms' own: Reset() returns to these.
RegistrationLinks& InstalledLinks();

inline constexpr int kCompetitorPages = 6;

// One sheet at a time: it is modal.
struct CompetitorSheetState {
  int16_t editedIndex = -1;   // -1 none open; -2 after an index without a record
  bool recordGone = false;    // the record under edit was deleted or the tables renewed
  Competitor savedCopy;
  // Opened on a relay team record: its legs' class and bib by leg (slot 0 the team
  // record), as they stood when the sheet opened; -1 a leg missing. Empty for any other.
  std::vector<std::array<int16_t, 2>> savedTeamPlaces;
  // What the sheet's own applies wrote, field by field: Cancel takes back only these,
  // and only where nobody wrote over them since (a finish captured meanwhile stays).
  Competitor sheetWrote;
  std::bitset<48> wroteFields;
  std::array<int32_t, kCompetitorPages> pageFilled{};
  // The record as each page was filled from it: a personal field the operator left as
  // shown keeps what another workstation wrote meanwhile.
  std::array<Competitor, kCompetitorPages> pageShown{};
  int32_t lastPage = 0;       // kept for the program's life
  uint32_t changeCount = 0;
  int32_t fillingDone = 1;
  platform::Hwnd sheet = 0;
  // The identity page's reader hook: its box state lives for the program's life.
  bool useReader = false;
  bool readerHeld = false;
  platform::Hwnd previousReceiver = 0;
  int lastDrawGroup = 0;
  bool computeFromResult = false;  // "Laske tuloksesta", kept for the program's life
  // The last split, lap and punch time handled, kept for the program's life; the clock
  // time when first shown.
  int32_t splitKeptTime = 0;
  int32_t lapKeptTime = 0;
  int32_t punchKeptTime = 0;
  uint32_t lapChanges = 0;    // since the lap page was filled
  uint32_t punchChanges = 0;  // since the control page was filled
  // The result page's boxes as last filled or applied: an apply writes only what the
  // operator changed since, so a time captured meanwhile is not written over.
  std::array<std::string, 7> resultShown;
  uint32_t statusShown = 0;  // one bit per status box
  // The tags as the identity and control pages showed them when filled: a page stores the
  // tags only when its own box changed, so that one page's old text does not undo a tag
  // typed on the other.
  std::string identityTagsShown;
  std::string punchTagsShown;

  void Reset() { *this = CompetitorSheetState{}; }
};
CompetitorSheetState& CompetitorSheet();

// Opens the sheet on the competitor and commits it; 0 after it was shown (OK and Cancel
// alike), -1 for an index outside the table, -2 when there is no record at the index.
int EditCompetitor(platform::Hwnd owner, int index);

// Class `from` moved to `to`: the sheet's copies and its class choices keep naming the
// same classes, so neither OK nor Cancel puts the competitor into another class.
void FollowClassMoveInCompetitorSheet(int from, int to);

// True while an open sheet edits this competitor.
bool IsCompetitorUnderEdit(int index);
// True while an open sheet edits a competitor of the class.
bool IsClassMemberUnderEdit(int cls);

// The draw-group radios "Alin", "2", "3", "Kuuma": the checked one as 0..3 (also kept as
// the last chosen group), and setting them from a record (a group above 3 becomes 3 in
// the record) or, without one, from the last chosen group.
int GetDrawGroup(platform::Hwnd dialog);
void SetDrawGroup(Competitor* competitor, platform::Hwnd dialog);

// Main-window commands served here (kCmdEditCompetitor); false for others.
bool CompetitorSheetCommand(platform::Hwnd window, int commandId, platform::LParam lParam);

}  // namespace tikora
