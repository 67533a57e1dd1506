// The dialogs of a common start: "Sprintti-Startti" (SPRINTTISTARTTI) starts the ticked
// heat classes of a sprint, "Yhteislähtö" (YHTEISLAHTO) any ticked classes. While one is
// open it is the window that gets a copy of every captured time as its start time.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "platform/window/dialog.h"
#include "platform/window/messages.h"

namespace tikora {

inline constexpr int kCmdSprintStart = 40055;  // "Sprintin startti"
inline constexpr int kCmdMassStart = 40082;    // "&Yhteislähtö"

namespace start_dialog_ids {
enum : int {
  kFetch = 1292, kClassCode = 1125, kClassName = 1132, kRename = 173, kList = 118, kClearFinish = 1414,
  kKeepOffTimeList = 1413, kStartTime = 1330, kAccept = 1335, kStartList = 1286, kStart = 1, kDone = 223,
  kTickAll = 1287, kStarters = 1197,
};
}  // namespace start_dialog_ids

// The options of the two dialogs, kept while the program runs.
struct StartDialogOptionsData {
  bool sprintKeepOffTimeList = false;  // "Älä jätä kilpailijoita ajanottonäyttöön"
  bool sprintClearFinish = true;       // "Nollaa maaliintulohetki" of the sprint start
  bool massClearFinish = true;         // the same of the mass start

  void Reset() { *this = StartDialogOptionsData{}; }
};
StartDialogOptionsData& StartDialogOptions();

// The start time as the operator or a device wrote it: up to four fields, three or
// more fraction digits a thousandths time. Not `valid` (and 0) when the text is empty,
// holds anything but digits, separators and blanks, has too many fields or is not a
// time of day.
struct TypedStart {
  int32_t time = 0;
  bool thousandths = false;
  bool valid = false;
};
TypedStart ParseStartText(std::string_view text);

struct StartCount {
  int starters = 0;
  int all = 0;
  std::vector<int> teamsNotStarted;  // team bibs of the teams that could not be collected
};
// Gives the competitors the start: an individual its own start (announced, flag 0x400),
// with `clearFinish` no finish, and unless `keepOffTimeList` a row of the time list
// without a time, waiting for its finish (none when one waits already; a captured time
// without a bib is never taken); a relay record (a first leg in its leg class too) starts
// its team once, with one waiting row, and with `clearFinish` the first leg loses its
// finish; every record of the team is worked out and placed on what it then holds. A
// time row that gave a cleared finish is left linked but unused, so that F1 gives it
// back. With `skipNotStarting` a competitor marked did not start is left alone and not
// counted.
StartCount StartCompetitors(std::span<const int> competitors, const TypedStart& start, bool clearFinish,
                            bool keepOffTimeList, bool skipNotStarting);

const platform::DialogTemplate& SprintStartTemplate();
const platform::DialogTemplate& MassStartTemplate();
platform::LResult SprintStartProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                  platform::LParam lParam);
platform::LResult MassStartProc(platform::Hwnd dialog, uint32_t message, platform::WParam wParam,
                                platform::LParam lParam);
platform::LParam OpenSprintStartDialog(platform::Hwnd owner);
platform::LParam OpenMassStartDialog(platform::Hwnd owner);

}  // namespace tikora
