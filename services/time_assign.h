// Giving a captured time to a competitor: finish, start, split or lap from a time-list
// row, with the operator's confirmations where the time contradicts what the competitor
// has; taking such an assignment back; the correction dialog of a row's time
// (AIKA_KORJAUS) and the bib entry dialog (NUMERO); and the searches by time.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "core/time_value.h"
#include "services/time_list.h"
#include "platform/window/messages.h"

namespace tikora {

// Keys of AssignTimeEntry.
inline constexpr int kAssignFinishKey = 112;  // F1
inline constexpr int kAssignSplitKey = 115;   // F4
inline constexpr int kAssignLapKey = 117;     // F6

inline constexpr int CmdClassChanged = 1132;  // to a class's follow window

// The competitor index, or -1 when the operator refuses.
int SetStartTimeConfirmed(int competitor, TimeValue time, bool confirm, bool thousandths);
// The row's time given to its competitor as the start (SetStartTimeConfirmed), the start
// he had before noted on the row: taking the row's start away gives that one back.
int GiveStartFromRow(TimeEntry* row, bool confirm);
// The question F1 asks about a result far from the class's others (a quarter faster than
// its best, or twice its slowest); empty when it fits or the class has too few results.
std::string FarFromClassQuestion(int competitor, TimeValue result);
// The competitor index; -3 finish before the start, -4 keeps the old finish, -5 split
// times missing, -6 a result far from the class's others kept off. A time 0 removes the
// finish. The questions' default is No. `byKey`: the operator's F1, which also asks about
// a result far from the class's others (a device's time is not held up by a box).
int SetFinishTimeConfirmed(int competitor, TimeValue time, bool confirm, bool thousandths, bool byKey = false);
// 3 given as split, 1 given as finish; -1 no competitor, -2 keeps the finish, -3 no
// split points, -4 none fits, -5 not started yet. A `captured` line (the capture funnel)
// meeting a class without split points, a competitor not started or one finished is told
// in the status bar and the log, not in a box, and stays on its row.
int FitSplitTime(TimeEntry* row, platform::Hwnd owner, bool captured = false);
// 1 the lap completed the race (the finish is set), 4 a lap; negative when refused, -2
// after the finish, -5 not started yet (or, on the last lap, split times missing), -7
// outside the class's lap limits, -8 before the previous lap, -9 past the class's lap
// count. A refused lap stores nothing. A `captured` time (a device's, a reader's) is
// never asked about: a refusal is told in the status bar and the log, not in a box, and
// the time is left to its caller's row.
int SetLapTimeConfirmed(int competitor, TimeValue time, platform::Hwnd owner, bool captured = false);

// The row at `position` given by the key (a start-gate row always as start). The
// setter's result, or -1 when the row cannot be assigned or the operator keeps an
// existing assignment; 0 after the operator undid one.
int AssignTimeEntry(int position, int key);
// Removes from the competitor what the row gave it; the row stays linked. 0.
int UndoTimeAssignment(TimeEntry* row);
// The row gave its competitor a time the competitor still holds (its finish, its start,
// or a split or lap of that time); a row whose time a later one replaced gives nothing.
bool GivenTimeHeld(const TimeEntry* row);
// What an assigned row gave its competitor taken from the competitor, the row left as
// it is; `hundredths` is the row's time as it was given. A split or lap gives the key
// of its point in `point`. false when the row gave nothing that could be found.
bool TakeGivenTime(const TimeEntry* row, TimeValue hundredths, float* point);
// The row's time given to its competitor again as `use` (a split or lap at `point`),
// asking only when the competitor has another finish or start by now; the row is marked
// as given, or left linked and unused when the time was not given. true when given.
bool GiveTimeAgain(TimeEntry* row, int use, float point);
// OK of the correction dialog: the row gets the time and source and moves to its place;
// a row whose time was given gives the corrected time to its competitor the same way
// (recomputed and counted), and a row corrected to no time takes it back. 1 when a
// competitor was given the corrected time.
int CorrectTimeEntry(TimeEntry* row, TimeValue time, bool thousandths, char source);

// The competitor without a result, not out, with no row, whose start is the earliest at
// or after `*earliest`; `*earliest` becomes that start (NoTime when none). -1 when none.
int FindNextStarter(TimeValue* earliest);
// From `from` on, the next competitor of the class (or member of the auxiliary class)
// with a result in 1..limit, recomputed; -1 when none.
int FindNextResultUpTo(TimeValue limit, int cls, int from);

// Bib commands of NUMERO: 0, or -1 / -2 when the bib has no competitor.
int MarkNonStarter(int bib);
int MarkNotFinished(int bib);
int FollowCompetitorByBib(int bib);
int ForecastSplitByBib(int bib);

// AIKA_KORJAUS for the row: 1 after OK. NUMERO with the first digit typed.
platform::LParam OpenTimeCorrection(platform::Hwnd owner, TimeEntry* row);
platform::LParam OpenBibEntry(platform::Hwnd owner, char firstDigit);

// What the assigning needs of the devices and results that is not theirs to give yet.
// Each starts as the least that keeps the data sound; the owners replace them.
struct AssignServicesData {
  // The tag-split logic: 1 or more when it stored the split itself.
  std::function<int(int competitor, TimeValue time, char source, std::span<const float> distances)>
      tagSplit;
  // VAIKASOVITUS: the chosen split-point index (at or past the count: the finish),
  // negative when none fits.
  std::function<int(platform::Hwnd owner, TimeEntry* row, std::span<const float> distances)>
      chooseSplit;
  // Records a lap within the class's limits: the lap's number, negative when refused.
  std::function<int(int competitor, TimeValue time)> recordLap;
  // Marks the relay team of the competitor as not started; its result.
  std::function<int(int competitor)> markTeamAbsent;
  // Prints the class's result list for ShowRowClassResults.
  std::function<void(int cls)> printClassResults;
  // A split passing was stored (the scoreboard's ring takes it).
  std::function<void(int competitor, float distance)> splitPassed;

  // What the rooms installed (tests put stand-ins in its place and reset back).
  void Reset();
};
AssignServicesData& AssignServices();
// The results and the devices fill these when they are installed; Reset() returns to
// them. Before that a lap is refused, no team is marked and nothing is printed.
AssignServicesData& InstalledAssignServices();

}  // namespace tikora
