// What the two ranking dialogs (RankiDialog and MASSARANKI) share: the classes ranked
// while the dialog is open, the members of the group, the competition's ".rnk" file and
// the steps that handle them alike. The dialogs are modal and one of them at a time is
// open, so one state serves both.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "core/time_value.h"
#include "platform/window/dialog.h"
#include "platform/window/messages.h"

namespace tikora {

struct RankingDialogState {
  std::vector<uint8_t> ranked;    // RankedClasses: written or left out, MSB-first
  std::vector<uint16_t> members;  // GroupMembers
  FILE* rnk = nullptr;            // RnkFile
  int currentClass = 0;
};
RankingDialogState& RankingDialogData();

bool ClassBit(const std::vector<uint8_t>& bitmap, int cls);
void SetClassBit(std::vector<uint8_t>* bitmap, int cls);
// The ticked classes as a bitmap; with `unrankedOnly` those not yet ranked.
std::vector<uint8_t> TickedClassGroup(platform::Hwnd dialog, bool unrankedOnly);
// The members of the group's classes by result into the state; their count.
int CollectGroupMembers(const std::vector<uint8_t>& group);

double DialogNumber(platform::Hwnd dialog, int id);
std::string RankingTimeText(TimeValue t);
// The competition code with control characters blanked, trailing blanks cut.
std::string CompetitionCode();

// Opening: a fresh state and the class boxes of the individual classes.
void BeginRankingDialog(platform::Hwnd dialog, int columns, int most);
// A page heading first when the page is full, as the group's heading line follows.
void StartRankingGroupPrint();
// The ".rnk" file of the competition, asked once per opening in the section's
// "PisteKansio"; false when there is none to write.
bool OpenRnkFileOnce(platform::Hwnd dialog, const char* section, const char* title);
// The boxes of class `cls`'s group (with `together` men and women in one) ticked where
// not yet ranked, every other box cleared.
void TickUnrankedGroupOf(platform::Hwnd dialog, int cls, bool together);
// The class, or the group's classes, join the ranked ones; their boxes are disabled.
void MarkClassRanked(platform::Hwnd dialog, int cls);
void MarkGroupRanked(platform::Hwnd dialog, const std::vector<uint8_t>& group);
// Closing: broken off forgets the values computed; the ".rnk" file is closed.
void EndRankingDialog(platform::Hwnd dialog, bool brokenOff);

// One ranking dialog as the shared procedure runs it: where its values stand, how its
// group is headed and written, and its own buttons.
struct RankingDialogKind {
  // Controls: the comparison value, its raise in percent and the raised value, the
  // reference time, the winner's points; "Korota" and "Hyväksy".
  int baseValue, raisePercent, raisedValue, referenceTime, winnerPoints, raise, accept;
  int boxColumns, boxMost;     // the class boxes
  const char* section;         // of the settings, with the ".rnk" folder
  const char* rnkTitle;        // of the ".rnk" file's dialog
  bool unrankedOnly;           // the group accepted: the ticked not yet ranked, or all ticked
  int valueRight;              // the heading's right edge of the comparison value
  TimeValue (*parseReference)(std::string_view text);
  // The group heading's text (the group's members collected); the rows written to the
  // ".rnk" file and the list; what follows the acceptance.
  std::function<std::string(platform::Hwnd dialog, const std::vector<uint8_t>& group)> heading;
  std::function<void(platform::Hwnd dialog, FILE** rnk, std::span<const uint16_t> members)> writeRows;
  std::function<void(platform::Hwnd dialog)> init, accepted;
  std::function<void(platform::Hwnd dialog, double percent)> raised;  // after "Korota"
  // The dialog's other buttons; false when the id is not one of them.
  std::function<bool(platform::Hwnd dialog, int id, platform::WParam wParam)> command;
};
platform::LResult RunRankingDialog(const RankingDialogKind& kind, platform::Hwnd dialog, uint32_t message,
                                   platform::WParam wParam);
// `raised` becomes the comparison value of the group; it and the winner's points (the
// reference over the winner's time) are shown.
void ShowRaisedValue(const RankingDialogKind& kind, platform::Hwnd dialog, double raised, TimeValue winner);

}  // namespace tikora
