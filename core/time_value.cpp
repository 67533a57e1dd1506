/*
 * Converts between clock readings, typed or printed text and 32-bit integer times. A value does
 * not carry its unit, so callers keep the precision code or the thousandths flag beside it. Text
 * comes in by two roads: ParseTime walks a view in one pass, while SplitTimeFields cuts a writable
 * buffer that CombineTimeFields then weighs; the time-of-day readers first complete the text with
 * TimeOfDayText. The parsers add up in 64 bits and narrow through ClampToTime, so huge input
 * saturates. The shared state is the one ProgramClock, whose offset SetProgramClock stores and
 * GetClockTime adds.
 */
#include "core/time_value.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "core/event_data.h"
#include "core/log.h"
#include "core/work_folder.h"
#include "platform/ini.h"

namespace tikora {

namespace {

// Digit runs longer than this stop adding: any more would only overflow.
constexpr int64_t kFieldCap = 999999999;

// The lower bound is -2147483647, one above the smallest 32-bit value, so negating a clamped time
// cannot overflow.
TimeValue ClampToTime(int64_t v) {
  constexpr int64_t hi = std::numeric_limits<int32_t>::max();
  if (v > hi) return static_cast<TimeValue>(hi);
  if (v < -hi) return static_cast<TimeValue>(-hi);
  return static_cast<TimeValue>(v);
}

// Step 4 of both formatters: cut or extend the hundredths text to the precision.
int CutToPrecision(char* buffer, int len, TimePrecision precision, int thousandthsDigit) {
  // The text arrives ending in a separator and two digits. From 12.34,56 the seconds drop three
  // characters and leave 12.34, the default branch drops one and leaves 12.34,5; digits are cut,
  // not rounded.
  switch (precision) {
    case kPrecisionSeconds:
      len = len >= 3 ? len - 3 : 0;
      break;
    case kPrecisionHundredths:
      break;
    case kPrecisionThousandths:
      buffer[len++] = static_cast<char>('0' + thousandthsDigit);
      break;
    default:
      len = len >= 1 ? len - 1 : 0;
      break;
  }
  // The added digit overwrites the old terminator and a cut leaves characters past the new end, so
  // the end is written anew.
  buffer[len] = '\0';
  return len;
}

struct TimeParts {
  bool negative;
  int thousandthsDigit;
  int64_t h, m, s, c;
};

// At '@' the last digit is split off and the rest handled as hundredths: 3723456 gives digit 6 and
// 372345, so 1 h, 2 min, 3 s and 45. Hours are not wrapped at 24.
TimeParts SplitParts(TimeValue t, TimePrecision precision) {
  TimeParts p{};
  p.negative = t < 0;
  // Widened before the sign changes, because the smallest 32-bit value has no positive counterpart
  // in 32 bits.
  int64_t a = t < 0 ? -static_cast<int64_t>(t) : t;
  if (precision == kPrecisionThousandths) {
    p.thousandthsDigit = static_cast<int>(a % 10);
    a /= 10;
  }
  p.h = a / 360000;
  p.m = (a / 6000) % 60;
  p.s = (a / 100) % 60;
  p.c = a % 100;
  return p;
}

// A field of SplitTimeFields read as a signed integer that saturates.
int64_t ReadField(const char* field) {
  const char* p = field;
  while (*p == ' ') ++p;
  bool negative = false;
  if (*p == '-') {
    negative = true;
    ++p;
  }
  int64_t v = 0;
  for (; *p >= '0' && *p <= '9'; ++p)
    if (v <= kFieldCap) v = v * 10 + (*p - '0');
  // The test in the loop precedes the digit, so a tenth digit can still get in: 9999999999 is
  // brought down to 999999999 here.
  if (v > kFieldCap) v = kFieldCap;
  return negative ? -v : v;
}

}  // namespace

void ProgramClock::Reset() { *this = ProgramClock(); }

// Built at the first call, so it is ready whatever the order of start-up; a change made through
// the reference is seen by later callers.
ProgramClock& Clock() {
  static ProgramClock clock;
  return clock;
}

TimePrecision PrecisionFromSetting(int value) {
  if (value < 10) return kPrecisionSeconds;
  if (value == 10) return kPrecisionTenths;
  return kPrecisionHundredths;
}

// With no offset, 12:34:56.789 gives 4529700 at '=', 4529670 at '>', 4529678 at '?' and 45296789
// at '@': the seconds are rounded, the others cut.
TimeValue GetClockTime(TimePrecision precision) {
  const platform::LocalTime now = platform::NowLocal();
  int64_t base = ((now.hour * 60LL + now.minute) * 60 + now.second) * 100 + Clock().clockOffset;
  // A negative offset can reach back past midnight: at 00:00:30 an offset of -6000 gives -3000,
  // which becomes 8637000, or 23:59:30.
  if (base < 0) base += kDayHundredths;
  switch (precision) {
    case kPrecisionSeconds:
      base += now.millisecond > 499 ? 100 : 0;
      break;
    case kPrecisionHundredths:
      base += now.millisecond / 10;
      break;
    case kPrecisionThousandths:
      base = base * 10 + now.millisecond;
      break;
    default:
      base += (now.millisecond / 100) * 10;
      break;
  }
  return ClampToTime(base);
}

// The last field of the text is the fraction, so it must be there: 11.00.00 alone would be read as
// 11 minutes.
TimeValue SetProgramClock(std::string_view text) {
  const TimeValue given = ParseTime(text, kPrecisionHundredths);
  // The old offset is taken out again to get the bare PC time; otherwise a second setting would be
  // measured from the already shifted clock.
  const int64_t pc = static_cast<int64_t>(GetClockTime(kPrecisionHundredths)) - Clock().clockOffset;
  Clock().clockOffset = ClampToTime(given - pc);
  // Hundredths, the unit of clockOffset, go to both the INI file and the log.
  const std::string offsetText = std::to_string(Clock().clockOffset);
  platform::ProfileWriteString("Oletus", "AIKAERO", offsetText, WorkFilePath("Tikora.ini"));
  AppendLog("Tikora asetettu uuteen aikaan", std::string(text).c_str());
  AppendLog("Eroa PC:n kelloon sekunteina ", offsetText.c_str());
  return given;
}

void TakeProgramDate() {
  platform::LocalTime now = platform::NowLocal();
  // Only the date counts; a time of day would read as a wrong date at midnight.
  now.hour = now.minute = now.second = now.millisecond = 0;
  Clock().programDate = now;
}

// Without hundredths the call blocks its thread for up to about 970 ms.
int FormatClockTime(char* buffer, bool withHundredths) {
  TimeValue t = GetClockTime(kPrecisionHundredths);
  if (withHundredths)
    return snprintf(buffer, kTimeTextSize, "%02d:%02d:%02d:%02d", t / 360000, (t / 6000) % 60,
                    (t / 100) % 60, t % 100);
  // Sleep up to the last hundredths of the second instead of spinning on the clock.
  while (t % 100 < 97) {
    platform::SleepMs((97 - t % 100) * 10);
    // The clock is read again because a sleep may end early or run into the next second; then the
    // wait goes on to the end of that second.
    t = GetClockTime(kPrecisionHundredths);
  }
  return snprintf(buffer, kTimeTextSize, "%02d:%02d:%02d", t / 360000, (t / 6000) % 60,
                  (t / 100) % 60);
}

// Division goes toward zero, so -1250 at '=' becomes -1200.
TimeValue TruncateTime(TimeValue t, TimePrecision precision) {
  if (precision == kPrecisionSeconds) return (t / 100) * 100;
  if (precision == kPrecisionHundredths) return t;
  return (t / 10) * 10;
}

TimeValue RoundTime(TimeValue t, TimePrecision precision) {
  if (precision == kPrecisionSeconds) {
    const int64_t r = (t / 100) * 100LL + (t % 100 >= 50 ? 100 : 0);
    return ClampToTime(r);
  }
  if (precision == kPrecisionHundredths) return t;
  // Rounding up can leave the 32-bit range: 2147483647 becomes 2147483650 and is clamped back.
  return ClampToTime((t / 10) * 10LL + (t % 10 >= 5 ? 10 : 0));
}

int FormatTime(char* buffer, TimeValue t, TimePrecision precision) {
  const TimeParts p = SplitParts(t, precision);
  int len;
  // Below one hour, three blanks stand in for the hours and their point, so 75456 gives "
  // 12.34,56", as wide as a text with hours. Negative times are not padded and start at their
  // first nonzero unit, as in -12,50.
  if (!p.negative) {
    if (p.h < 1)
      len = snprintf(buffer, kTimeTextSize, "   %2d.%02d,%02d", static_cast<int>(p.m),
                     static_cast<int>(p.s), static_cast<int>(p.c));
    else
      len = snprintf(buffer, kTimeTextSize, "%2lld.%02d.%02d,%02d", static_cast<long long>(p.h),
                     static_cast<int>(p.m), static_cast<int>(p.s), static_cast<int>(p.c));
  } else if (p.h < 1 && p.m < 1) {
    len = snprintf(buffer, kTimeTextSize, "-%d,%02d", static_cast<int>(p.s), static_cast<int>(p.c));
  } else if (p.h < 1) {
    len = snprintf(buffer, kTimeTextSize, "-%d.%02d,%02d", static_cast<int>(p.m),
                   static_cast<int>(p.s), static_cast<int>(p.c));
  } else {
    len = snprintf(buffer, kTimeTextSize, "-%lld.%02d.%02d,%02d", static_cast<long long>(p.h),
                   static_cast<int>(p.m), static_cast<int>(p.s), static_cast<int>(p.c));
  }
  return CutToPrecision(buffer, len, precision, p.thousandthsDigit);
}

int FormatCompactTime(char* buffer, TimeValue t, TimePrecision precision) {
  // Handled apart because at '=' the stripping below would leave nothing of 0:00:00.
  if (t == 0) {
    buffer[0] = '0';
    buffer[1] = '\0';
    return 1;
  }
  const TimeParts p = SplitParts(t, precision);
  char text[kTimeTextSize];
  int len = snprintf(text, sizeof text, "%lld:%02d:%02d.%02d", static_cast<long long>(p.h),
                     static_cast<int>(p.m), static_cast<int>(p.s), static_cast<int>(p.c));
  len = CutToPrecision(text, len, precision, p.thousandthsDigit);
  int start = 0;
  while (start < len && (text[start] == '0' || text[start] == ' ' || text[start] == ':')) ++start;
  int out = 0;
  if (p.negative) buffer[out++] = '-';
  // Stripping stops at the point, so the units zero is put back: 50 hundredths go from 0:00:00.50
  // to .50 and then 0.50.
  if (start < len && text[start] == '.') buffer[out++] = '0';
  memcpy(buffer + out, text + start, static_cast<size_t>(len - start));
  out += len - start;
  buffer[out] = '\0';
  return out;
}

TimeValue ParseTime(std::string_view text, TimePrecision precision) {
  int64_t value[kMaxTimeFields] = {};
  int digits[kMaxTimeFields] = {};
  int field = 0;
  bool started = false;
  bool negative = false;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 32 || c >= 128) break;
    if (c == ' ') {
      if (started) break;
      continue;
    }
    started = true;
    if (c == ',' || c == '.' || c == '/' || c == ':') {
      // A fourth separator ends the reading; what follows it is ignored.
      if (field == kMaxTimeFields - 1) break;
      ++field;
    } else if (c == '-') {
      // A minus counts while the first field is still zero; a later one is passed over without
      // ending the text.
      if (value[0] == 0) negative = true;
    } else if (c >= '0' && c <= '9') {
      if (value[field] <= kFieldCap) value[field] = value[field] * 10 + (c - '0');
      // Digits are counted apart from the value because leading zeros matter in a fraction: at
      // hundredths "5" is 50 but "05" is 5.
      ++digits[field];
    } else {
      break;
    }
  }
  for (int64_t& v : value)
    if (v > kFieldCap) v = kFieldCap;

  // Align to the right: the last field read is the fraction (the seconds for '=').
  int64_t hours = 0, minutes = 0, seconds = 0, fraction = 0;
  int fractionDigits = 0;
  const int count = field + 1;
  if (precision == kPrecisionSeconds) {
    // With all four fields present the fourth is a fraction and is dropped, so 1.02.03,45 gives 1
    // h 2 min 3 s.
    const int last = count == kMaxTimeFields ? 2 : field;
    seconds = value[last];
    if (last >= 1) minutes = value[last - 1];
    if (last >= 2) hours = value[last - 2];
  } else {
    fraction = value[field];
    fractionDigits = digits[field];
    if (field >= 1) seconds = value[field - 1];
    if (field >= 2) minutes = value[field - 2];
    if (field >= 3) hours = value[field - 3];
  }
  // Fields are capped at 999999999, so even hours turned into thousandths stay near 3.6e15, well
  // inside 64 bits.
  int64_t result = (hours * 60 + minutes) * 60 + seconds;
  if (precision == kPrecisionThousandths) {
    result *= 1000;
    if (fractionDigits == 1)
      result += fraction * 100;
    else if (fractionDigits == 2)
      result += fraction * 10;
    else
      result += fraction;
  } else {
    result *= 100;
    if (precision != kPrecisionSeconds) {
      if (fractionDigits == 1)
        result += fraction * 10;
      else if (fractionDigits == 2)
        result += fraction;
      else
        result += fraction / 10;
    }
  }
  return ClampToTime(negative ? -result : result);
}

TimeValue ReadShownTime(std::string_view text, TimePrecision shown, bool* thousandths) {
  *thousandths = false;
  if (shown == kPrecisionSeconds) return ParseTime(text, kPrecisionSeconds);
  // The digits of the last field, as ParseTime reads them.
  int lastDigits = 0;
  // The stopping rules must stay in step with ParseTime, or the flag would name another unit than
  // the value has.
  bool started = false;
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 32 || c >= 128) break;
    if (c == ' ') {
      if (started) break;
      continue;
    }
    started = true;
    if (c == ',' || c == '.' || c == '/' || c == ':')
      lastDigits = 0;
    else if (c >= '0' && c <= '9')
      ++lastDigits;
    else if (c != '-')
      break;
  }
  *thousandths = shown == kPrecisionThousandths || lastDigits >= 3;
  // Shown at '?', "12,34" gives 1234 hundredths, while "12,345" gives 12345 with the flag set.
  return ParseTime(text, *thousandths ? kPrecisionThousandths : kPrecisionHundredths);
}

namespace {

// "11.00.00" and "11.00" written out as the hours, minutes and seconds they mean, with
// `fraction` after a comma; any other text as it stands. A first number of 24 or more
// is no hour of a day: such a text keeps its reading as minutes and seconds.
std::string TimeOfDayText(std::string text, const char* fraction) {
  int separators = 0;
  for (char c : text) separators += c == '.' || c == ':' || c == '/';
  if ((separators != 1 && separators != 2) || text.find(',') != std::string::npos) return text;
  const size_t digits = text.find_first_of("0123456789");
  if (digits == std::string::npos || std::strtol(text.c_str() + digits, nullptr, 10) >= 24) return text;
  const size_t end = text.find_last_not_of(' ');
  // Trailing blanks go first, since a blank after the digits would end ParseTime before it saw the
  // appended part.
  text.erase(end == std::string::npos ? 0 : end + 1);
  if (separators == 1) text += ".00";
  return text + fraction;
}

}  // namespace

// Only the first 13 characters count. "9.30" at '?' becomes 9.30.00,0 and gives 3420000.
TimeValue ParseTimeOfDay(std::string_view typed, TimePrecision precision) {
  return ParseTime(TimeOfDayText(std::string(typed.substr(0, 13)), precision == kPrecisionSeconds ? "" : ",0"),
                   precision);
}

TimeValue ReadTimeOfDay(std::string_view typed, bool* thousandths) {
  // Two zeros, not three: a three-digit fraction would turn the result into thousandths.
  std::string text = TimeOfDayText(std::string(typed.substr(0, 63)), ",00");
  char* fields[kMaxTimeFields] = {};
  // The fields point into `text`, so it must stay alive and unchanged until they are combined.
  int count = SplitTimeFields(text.data(), fields, static_cast<int>(text.size()));
  *thousandths = false;
  if (count < 1) return 0;
  const TimeValue t = CombineTimeFields(fields, &count);
  *thousandths = count == 1;
  return t;
}

// Units are parted by ':' here, so a point can mark the fraction: 1:05.43 gives 6543 and 1:05
// gives 6500.
TimeValue ParseCompactTime(std::string_view text) {
  const bool fraction = text.find_first_of(".,") != std::string_view::npos;
  return ParseTime(text, fraction ? kPrecisionHundredths : kPrecisionSeconds);
}

// Here points part the units and only a comma tells: 12.34 gives 75400.
TimeValue ParseClockText(std::string_view text) {
  const bool fraction = text.find(',') != std::string_view::npos;
  return ParseTime(text, fraction ? kPrecisionHundredths : kPrecisionSeconds);
}

int SplitTimeFields(char* text, char* fields[kMaxTimeFields], int maxLength) {
  int count = 0;
  bool inField = false;
  for (int i = 0; i < maxLength; ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == 0 || c >= 128) break;
    const bool digit = c >= '0' && c <= '9';
    if (!inField) {
      if (digit || c == '-') {
        if (count == kMaxTimeFields) return kMaxTimeFields + 1;
        fields[count++] = text + i;
        inField = true;
      } else {
        text[i] = ' ';
      }
      continue;
    }
    if (digit) continue;
    if (c == '-') {
      // The blank stops ReadField, so 12-34 reads as 12.
      text[i] = ' ';
      continue;
    }
    // Ends the field over its separator. A last field with no separator after it relies on the
    // terminator of the text itself.
    text[i] = '\0';
    inField = false;
  }
  return count;
}

TimeValue CombineTimeFields(char* const fields[kMaxTimeFields], int* countInFlagOut) {
  const int n = *countInFlagOut;
  *countInFlagOut = 0;
  if (n < 1 || n > kMaxTimeFields) return 0;
  const char* last = fields[n - 1];
  // The length of the text, not its value, sets the unit. Fields 1, 2, 3 and "45" give 372345;
  // with "456" they give 3723456 and the flag. A lone field is a fraction too.
  const size_t lastLength = strlen(last);
  const int64_t fraction = ReadField(last);
  int64_t whole = 0;
  if (n >= 2) whole = ReadField(fields[n - 2]);
  if (n >= 3) whole += ReadField(fields[n - 3]) * 60;
  if (n >= 4) whole += ReadField(fields[n - 4]) * 3600;
  if (n == 1) {
    if (lastLength >= 3) {
      *countInFlagOut = 1;
      return ClampToTime(fraction);
    }
    return ClampToTime(lastLength == 2 ? fraction : fraction * 10);
  }
  if (lastLength < 3) return ClampToTime(whole * 100 + (lastLength == 1 ? fraction * 10 : fraction));
  *countInFlagOut = 1;
  return ClampToTime(whole * 1000 + fraction);
}

int32_t ParseSignedSeconds(std::string_view text) {
  std::string copy(text);
  bool negative = false;
  // The sign is taken out and put on the total, so -1:30 gives -90; left on the first field it
  // would give -60 + 30.
  if (const size_t minus = copy.find('-'); minus != std::string::npos) {
    negative = true;
    copy[minus] = ' ';
  }
  // A plus sign ("+TT:MM:SS", as the shift field asks) only says the value is positive.
  std::replace(copy.begin(), copy.end(), '+', ' ');
  int64_t value = 0;
  int tokens = 0;
  size_t pos = 0;
  while (pos < copy.size() && tokens < 3) {
    const size_t end = copy.find_first_of(".,:/)", pos);
    const size_t stop = end == std::string::npos ? copy.size() : end;
    if (stop > pos) {
      const int64_t token = ReadField(copy.substr(pos, stop - pos).c_str());
      value = tokens == 0 ? token : value * 60 + token;
      ++tokens;
    }
    pos = stop + 1;
  }
  return ClampToTime(negative ? -value : value);
}

// The flag covers both start and finish; the thousandths digit is cut, not rounded.
TimeValue StartTimeOf(const Competitor& c) { return (c.flags & kFlagThousandths) ? c.startTime / 10 : c.startTime; }

TimeValue GetStartTime(int index) { return StartTimeOf(CompetitorAt(index)); }

TimeValue GetFinishTime(int index) {
  const Competitor& c = CompetitorAt(index);
  return (c.flags & kFlagThousandths) ? c.finishTime / 10 : c.finishTime;
}

// With first bib 1, two in parallel and interval 30, bibs 7 and 8 share slot 3 and start 9000
// hundredths after the first.
TimeValue CalcStartTime(int32_t bib, int32_t firstBib, int32_t firstStart, int32_t parallel,
                        int32_t interval) {
  if (parallel < 1) return firstStart;
  const int64_t slot = (static_cast<int64_t>(bib) - firstBib) / parallel;
  const int64_t start = slot * interval * 100 + firstStart;
  return static_cast<TimeValue>(std::clamp<int64_t>(start, INT32_MIN, INT32_MAX));
}

}  // namespace tikora
