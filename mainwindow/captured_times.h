// AIKA_IKKUNA ("Urheilijoiden aikojen keräily CSV-tiedostoon"): the times already given
// to competitors (finish, start, split, lap), collected by a bib range or a clock-time
// range into one list; written to a CSV file, sent back to the time list as new times,
// taken away from their competitors, or opened for correction.
#pragma once

#include <string>
#include <string_view>

#include "core/time_value.h"
#include "platform/window/messages.h"

namespace tikora::platform {
struct DialogTemplate;
}

namespace tikora {

inline constexpr int CmdTimeWindow = 40299;

// Controls.
enum : int {
  kTimesList = 1117,
  kTimesStarts = 1428,
  kTimesSplits = 1429,
  kTimesFinishes = 1430,
  kTimesLaps = 1431,
  kTimesFirstBib = 3046,
  kTimesLastBib = 3048,
  kTimesFirstTime = 3045,
  kTimesLastTime = 3047,
  kTimesStatus = 1197,
  kTimesByBib = 374,
  kTimesByTime = 372,
  kTimesWriteCsv = 1201,
  kTimesResend = 162,
  kTimesRemoveRows = 179,
  kTimesTakeBack = 1552,
  kTimesEdit = 170,
  kTimesDone = 375,
};

// Row kinds in the high word of a row's item data.
enum : int { kRowFinish = 1, kRowStart = 2, kRowSplit = 3, kRowLap = 4 };

// The kind boxes, kept between openings; only finishes at program start.
struct CapturedTimesData {
  bool starts = false, splits = false, finishes = true, laps = false;
  void Reset() { *this = CapturedTimesData(); }
};
CapturedTimesData& CapturedTimes();

platform::LParam ShowTimeWindow(platform::Hwnd owner);
platform::LResult TimeWindowProc(platform::Hwnd, uint32_t, platform::WParam, platform::LParam);

// The competitor's split ('V') or lap ('C') rows with a value in from..to; returns how
// many nodes of that kind it has, in range or not.
int ListCompetitorPointTimes(platform::Hwnd dialog, int listId, int competitor, char kind, TimeValue from,
                             TimeValue to);
// The rows of the chosen kinds, clock times as hh:mm:ss; the count written, -1 when the
// file cannot be written (nothing is left of it then).
int WriteListedTimesToFile(platform::Hwnd dialog, std::string_view path, int listId, bool starts, bool splits,
                           bool finishes, bool laps, std::string* error = nullptr);
// Posts the row's time back to the time list linked to the competitor and takes it
// away from the competitor. False when the row cannot be read.
bool RequeueCompetitorTime(int competitor, int kind, const std::string& rowText);

const platform::DialogTemplate* TimeWindowTemplate();  // AIKA_IKKUNA

}  // namespace tikora
