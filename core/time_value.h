// Clock times and durations: hundredths of a second since local midnight, their text
// forms, the program clock (PC clock plus the operator's offset) and the start and
// finish accessors that hide records kept in thousandths.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/clock.h"

namespace tikora {

struct Competitor;

using TimeValue = int32_t;

inline constexpr TimeValue kDayHundredths = 8640000;
// One hundredth past midnight: "no time". Searches for the earliest time start here.
inline constexpr TimeValue NoTime = 8640001;

// A duration (a penalty or credit, a result kept as one) that every workstation takes
// from another: within a day either way. A longer one is no time a race gives.
constexpr bool DurationWithinDay(TimeValue t) { return t >= -kDayHundredths && t <= kDayHundredths; }

// Precision codes, one character each.
using TimePrecision = char;
inline constexpr TimePrecision kPrecisionSeconds = '=';
inline constexpr TimePrecision kPrecisionTenths = '>';
inline constexpr TimePrecision kPrecisionHundredths = '?';
inline constexpr TimePrecision kPrecisionThousandths = '@';

// Buffer size that holds any text written by the formatters below.
inline constexpr int kTimeTextSize = 32;

// The program clock and the competition-wide precision; one instance.
struct ProgramClock {
  int32_t clockOffset = 0;                      // hundredths added to the PC clock
  TimePrecision defaultPrecision = kPrecisionTenths;
  platform::LocalTime programDate;              // taken at start-up and at closing

  void Reset();
};

ProgramClock& Clock();

// The precision given by the "Maali" / "Tarkkuus" setting.
TimePrecision PrecisionFromSetting(int value);

// Current program time: hundredths, thousandths for '@'.
TimeValue GetClockTime(TimePrecision precision);

// Sets the clock offset so that the program clock shows `text` now; saves and logs it.
TimeValue SetProgramClock(std::string_view text);

// The program's date: today, at midnight. Taken at start-up, by the main window's timer
// (a race that runs past midnight prints the new date) and at closing.
void TakeProgramDate();


// "hh:mm:ss:cc" at once, or "hh:mm:ss" just before the next second begins.
int FormatClockTime(char* buffer, bool withHundredths);

TimeValue TruncateTime(TimeValue t, TimePrecision precision);
TimeValue RoundTime(TimeValue t, TimePrecision precision);

// The fixed-width list form, " h.mm.ss,cc" cut to the precision. Terminated; returns
// the length. The buffer holds kTimeTextSize characters.
int FormatTime(char* buffer, TimeValue t, TimePrecision precision);

// The compact form "h:mm:ss.cc" without leading zeros; 0 is "0".
int FormatCompactTime(char* buffer, TimeValue t, TimePrecision precision);

// The operator's time input: up to four fields, the last one the fraction (the seconds
// for '='). Thousandths for '@'. What cannot be read counts as 0; never overflows.
TimeValue ParseTime(std::string_view text, TimePrecision precision);

// A time of day as the operator types it: without a fraction it is read from the hour
// ("11.00.00" and "11.00" are 11 o'clock, not 11 minutes or seconds and a fraction); a
// fraction follows a comma. Otherwise as ParseTime.
TimeValue ParseTimeOfDay(std::string_view typed, TimePrecision precision);
// The same reading for a start or finish typed into a dialog, by the field rules of
// SplitTimeFields and CombineTimeFields: hundredths, or thousandths (`thousandths` set)
// when the fraction has three digits. No digits give 0.
TimeValue ReadTimeOfDay(std::string_view typed, bool* thousandths);

// A time as FormatCompactTime writes it, read back whatever the precision: a '.' or ','
// begins the fraction; without one the last field is the seconds.
TimeValue ParseCompactTime(std::string_view text);
// A time as FormatTime writes it, read back whatever the precision: a ',' begins the
// fraction; without one the last field is the seconds.
TimeValue ParseClockText(std::string_view text);

// A time the operator was shown at `shown` (FormatTime) and may have edited, read back in
// the same form: at whole seconds the last field is the seconds, otherwise the fraction.
// A fraction of three digits, or a text shown at '@', gives thousandths (`thousandths`
// set); else hundredths. What cannot be read counts as 0.
TimeValue ReadShownTime(std::string_view text, TimePrecision shown, bool* thousandths);

inline constexpr int kMaxTimeFields = 4;

// Cuts `text` in place into numeric fields (at most `maxLength` characters are walked).
// Returns the number of fields; a fifth field ends the walk and gives
// kMaxTimeFields + 1, which CombineTimeFields refuses.
int SplitTimeFields(char* text, char* fields[kMaxTimeFields], int maxLength);

// s, m.s, h.m.s or h.m.s.fraction into a time. `countInFlagOut` comes in as the
// number of fields and goes out as the thousandths flag (1 when the result is in
// thousandths). Another count gives 0.
TimeValue CombineTimeFields(char* const fields[kMaxTimeFields], int* countInFlagOut);

// "h.m.s", "m.s" or "s", with an optional '-' anywhere (and '+' ignored): signed whole
// seconds.
int32_t ParseSignedSeconds(std::string_view text);

// A competitor's start and finish time in hundredths, whatever unit the record keeps.
TimeValue GetStartTime(int index);
TimeValue GetFinishTime(int index);
// The same of a record at hand (a walk over the whole table).
TimeValue StartTimeOf(const Competitor& c);

// first start + ((bib - first bib) / parallel) x interval x 100, the division
// truncating toward zero; parallel below 1 gives the first start. Computed wide and
// held to the 32-bit range, so no bib or interval wraps the time round.
TimeValue CalcStartTime(int32_t bib, int32_t firstBib, int32_t firstStart, int32_t parallel,
                        int32_t interval);

}  // namespace tikora
