/*
 * Checks how times are written, read, rounded and taken from the clock. A time is an integer in
 * hundredths of a second, or in thousandths with precision '@'; '=', '>' and '?' stand for
 * seconds, tenths and hundredths. Several functions depend on process-wide state, namely the clock
 * settings, the replaceable system clock and the event tables, which the fixture resets around
 * each test. The readers treat the same text differently, so each has its own table of cases.
 */
#include "core/time_value.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/event_data.h"
#include "core/work_folder.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/ini.h"
#include "platform/tests/temp_dir.h"

namespace tikora {
namespace {

platform::LocalTime At(int h, int m, int s, int ms) {
  platform::LocalTime t;
  t.year = 2024;
  t.month = 2;
  t.day = 17;
  t.hour = h;
  t.minute = m;
  t.second = s;
  t.millisecond = ms;
  return t;
}

class TimeValueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Clock().Reset();
    Event().Reset(16, 4);
  }
  // The test clock is process-wide, so the real one must be put back or later tests would see a
  // fixed time.
  void TearDown() override {
    platform::UseSystemClock();
    Clock().Reset();
  }
};

// Takes the formatter as a pointer so that both forms share the same checks. The returned length
// must agree with the terminator, and the 'Z' filling keeps an old zero byte in the buffer from
// passing for it.
std::string Formatted(int (*format)(char*, TimeValue, TimePrecision), TimeValue t, char p) {
  char buffer[kTimeTextSize];
  memset(buffer, 'Z', sizeof buffer);
  const int n = format(buffer, t, p);
  EXPECT_EQ(n, static_cast<int>(strlen(buffer))) << t << p;
  return buffer;
}

// Digits beyond the precision are cut, not rounded: 345 in tenths is 0.03,4. Positive times are
// padded on the left so that columns line up, while negative ones are not padded and drop their
// empty leading fields. NoTime is formatted like any other value, as one hundredth past 24 hours.
TEST_F(TimeValueTest, FormatTimeForms) {
  struct Case {
    TimeValue t;
    char precision;
    const char* text;
  } cases[] = {
      {3723450, '?', "10.20.34,50"}, {345, '>', "    0.03,4"},   {0, '?', "    0.00,00"},
      {3723450, '=', "10.20.34"},    {372345, '>', " 1.02.03,4"}, {37234567, '@', "10.20.34,567"},
      {-345, '?', "-3,45"},          {-6345, '?', "-1.03,45"},    {-3723450, '?', "-10.20.34,50"},
      {-345, '=', "-3"},             {NoTime, '?', "24.00.00,01"},
  };
  for (const Case& c : cases) EXPECT_EQ(Formatted(FormatTime, c.t, c.precision), c.text) << c.t;
}

// Leading zero fields are left out and nothing is padded. Zero gives "0", but a nonzero time below
// one second gives an empty text when only seconds are shown.
TEST_F(TimeValueTest, FormatCompactTimeForms) {
  struct Case {
    TimeValue t;
    char precision;
    const char* text;
  } cases[] = {
      {372345, '?', "1:02:03.45"}, {345, '?', "3.45"},  {45, '?', "0.45"},    {60000, '=', "10:00"},
      {345, '>', "3.4"},           {0, '=', "0"},       {0, '@', "0"},        {30, '=', ""},
      {-345, '?', "-3.45"},        {1234, '@', "1.234"}, {360000, '=', "1:00:00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Formatted(FormatCompactTime, c.t, c.precision), c.text) << c.t << c.precision;
}

// Without '=' the last field is the fraction and the others count backwards from it: 12.34,56 is
// 12 * 6000 + 34 * 100 + 56 = 75456. A single fraction digit means tenths, so "5" is 50. A minus
// sign counts only before the number. Values too large stop at the 32-bit limit with their sign
// instead of wrapping.
TEST_F(TimeValueTest, ParseTimeFields) {
  struct Case {
    const char* text;
    char precision;
    TimeValue value;
  } cases[] = {
      {"-1.05", '?', -105},
      {"1.05-", '?', 105},               // the '-' follows a nonzero field
      {"10.00.00", '?', 60000},          // the last field is the fraction
      {"10.00.00,0", '?', 3600000},
      {"12.34,56", '?', 75456},
      {"12.34.56", '?', 75456},
      {"5", '?', 50},                    // a lone number is a fraction
      {"1,234", '?', 123},
      {"1,234", '@', 1234},
      {"1,5", '@', 1500},
      {"1,05", '@', 1050},
      {"1,5", '>', 150},
      {"12:34", '=', 75400},             // '=' ends at the seconds
      {"1.2.3.4", '=', 372300},          // the fraction is dropped
      {"1.2.3.4.5", '?', 372340},        // a fifth field is not read
      {"  12.5 9", '?', 1250},           // a blank after digits ends the scan
      {"12a5", '?', 12},
      {"1.2\t3", '?', 120},
      {"", '?', 0},
      {"99999999999999999999999,5", '?', 2147483647},
      {"-99999999999999999.99999999999999.99", '@', -2147483647},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseTime(c.text, c.precision), c.value) << c.text;
}

// A time of day typed without a fraction is read from the hour; with a comma as ParseTime.
TEST_F(TimeValueTest, ParseTimeOfDayReadsFromTheHour) {
  // The first field decides when there is no comma: 11 can be an hour, so "11.00.00" is eleven
  // o'clock, while 45 cannot, so "45.00.00" is 45 minutes. With a comma the fields are placed from
  // the right, and "0.11.00,00" is eleven minutes.
  const struct Case {
    const char* text;
    TimePrecision precision;
    TimeValue value;
  } cases[] = {
      {"11.00.00", kPrecisionHundredths, 11 * 360000},
      {"11:00:00", kPrecisionHundredths, 11 * 360000},
      {"11.00", kPrecisionHundredths, 11 * 360000},
      {"11.00 ", kPrecisionTenths, 11 * 360000},
      {"11.00.30", kPrecisionSeconds, 11 * 360000 + 3000},
      {"11.00.00,50", kPrecisionHundredths, 11 * 360000 + 50},
      {"0.11.00,00", kPrecisionHundredths, 11 * 6000},
      {"30.15", kPrecisionHundredths, 3015},  // no hour of a day: read as ParseTime does
      {"45.00.00", kPrecisionHundredths, 45 * 6000},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseTimeOfDay(c.text, c.precision), c.value) << c.text;
}

// The dialogs' start and finish fields: the same reading, and a fraction of three digits
// gives thousandths.
TEST_F(TimeValueTest, ReadTimeOfDayReadsFromTheHourWithTheThousandthsFlag) {
  const struct Case {
    const char* text;
    TimeValue value;
    bool thousandths;
  } cases[] = {
      {"12.04.00", 12 * 360000 + 4 * 6000, false},
      {"12:04", 12 * 360000 + 4 * 6000, false},
      {"12.04.00,5", 12 * 360000 + 4 * 6000 + 50, false},
      {"10.02.03,456", (10 * 3600 + 2 * 60 + 3) * 1000 + 456, true},
      {"30.15", 3015, false},
      {"", 0, false},
      {"abc", 0, false},
  };
  for (const Case& c : cases) {
    // Starts as the opposite of the expected answer, so the test fails if the function leaves the
    // flag unset, also for empty or unreadable text.
    bool thousandths = !c.thousandths;
    EXPECT_EQ(ReadTimeOfDay(c.text, &thousandths), c.value) << c.text;
    EXPECT_EQ(thousandths, c.thousandths) << c.text;
  }
}

// Halves round up: 12315 becomes 12320 in tenths, and 12350 becomes 12400 in seconds. Hundredths
// pass unchanged. Truncation with '@' drops the last digit, which turns thousandths into whole
// hundredths.
TEST_F(TimeValueTest, RoundAndTruncate) {
  EXPECT_EQ(RoundTime(12313, '>'), 12310);
  EXPECT_EQ(RoundTime(12315, '>'), 12320);
  EXPECT_EQ(RoundTime(12350, '='), 12400);
  EXPECT_EQ(RoundTime(12349, '='), 12300);
  EXPECT_EQ(RoundTime(12347, '?'), 12347);
  EXPECT_EQ(RoundTime(-12355, '>'), -12350);  // negatives are only cut toward zero
  EXPECT_EQ(TruncateTime(12345, '@'), 12340);
  EXPECT_EQ(TruncateTime(12399, '='), 12300);
  EXPECT_EQ(TruncateTime(12399, '>'), 12390);
  EXPECT_EQ(TruncateTime(12399, '?'), 12399);
}

TEST_F(TimeValueTest, SplitAndCombineFields) {
  struct Case {
    const char* text;
    int fields;
    TimeValue value;
    int thousandths;
  } cases[] = {
      {"1:02:03,45", 4, 372345, 0},
      {"1:02:03,456", 4, 3723456, 1},
      {"2.3", 2, 230, 0},
      {"12,345", 2, 12345, 1},
      {"3.05.2", 3, 18520, 0},
      {"5", 1, 50, 0},
      {"45", 1, 45, 0},
      {"456", 1, 456, 1},
      {" x 12 : 30 ", 2, 1230, 0},
      {"1.2.3.4.5", 5, 0, 0},          // more than four fields gives nothing
      {"1.2.3.4.5.6", 5, 0, 0},
      {"", 0, 0, 0},
      {"99999999999999999999999.99", 2, 2147483647, 0},
  };
  for (const Case& c : cases) {
    // The splitter works in the buffer itself and the fields point into it, so each case needs its
    // own writable copy that lives until the fields have been combined.
    char text[64];
    snprintf(text, sizeof text, "%s", c.text);
    char* fields[kMaxTimeFields] = {};
    int n = SplitTimeFields(text, fields, static_cast<int>(sizeof text));
    EXPECT_EQ(n, c.fields) << c.text;
    // Here n goes in as the number of fields and comes back as 1 if the value is in thousandths,
    // otherwise 0. The field count must therefore be checked before this call.
    EXPECT_EQ(CombineTimeFields(fields, &n), c.value) << c.text;
    EXPECT_EQ(n, c.thousandths) << c.text;
  }
}

TEST_F(TimeValueTest, SplitStopsAtTheMaximumLength) {
  char text[] = "12.34.56";
  char* fields[kMaxTimeFields] = {};
  EXPECT_EQ(SplitTimeFields(text, fields, 4), 2);  // "12.3" walked
  EXPECT_STREQ(fields[0], "12");
}

// Unlike ParseTime, the last field is seconds, so "45" is 45 seconds, and a minus sign works at
// either end. A fourth field is ignored, and even ')' separates fields.
TEST_F(TimeValueTest, ParseSignedSecondsForms) {
  struct Case {
    const char* text;
    int32_t seconds;
  } cases[] = {
      {"1.02.03", 3723}, {"-1.30", -90}, {"1:30-", -90}, {"45", 45}, {"", 0},
      {"1.2.3.4", 3723}, {"2)30", 150},  {"..", 0},
      // A leading plus sign is the sign of the value, not part of the hours.
      {"+1:30", 90},     {"+1:00:00", 3600}, {"+ 0:02:05", 125}, {"+45", 45}, {"+", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseSignedSeconds(c.text), c.seconds) << c.text;
}

// Only '=' rounds, so in the last half second it can return 8640000, a full 24 hours, and callers
// must accept that. '>' still gives hundredths.
TEST_F(TimeValueTest, ClockReadsThePcClockPlusTheOffset) {
  platform::SetTestClock(At(23, 59, 59, 600));
  EXPECT_EQ(GetClockTime('='), 8640000);  // rounds past midnight, no wrap
  EXPECT_EQ(GetClockTime('?'), 8639960);
  EXPECT_EQ(GetClockTime('>'), 8639960);
  EXPECT_EQ(GetClockTime('@'), 86399600);

  platform::SetTestClock(At(0, 0, 10, 0));
  // The offset is in hundredths. Ten seconds past midnight is 1000, minus 2000 gives -1000, and
  // adding a day of 8640000 gives 8639000.
  Clock().clockOffset = -2000;  // more than the time of day: one day is added
  EXPECT_EQ(GetClockTime('?'), 8639000);
  Clock().clockOffset = 500;
  EXPECT_EQ(GetClockTime('?'), 1500);
}

TEST_F(TimeValueTest, FormatClockTimeSleepsToTheEndOfTheSecond) {
  platform::SetTestClock(At(12, 0, 0, 500));
  char text[kTimeTextSize];
  EXPECT_EQ(FormatClockTime(text, true), 11);
  EXPECT_STREQ(text, "12:00:00:50");
  // The short form returns late in the same second, at 970 ms or after, so the text is still true
  // when the caller gets it.
  EXPECT_EQ(FormatClockTime(text, false), 8);
  EXPECT_STREQ(text, "12:00:00");
  const platform::LocalTime now = platform::NowLocal();
  EXPECT_EQ(now.second, 0);
  EXPECT_GE(now.millisecond, 970);
}

TEST_F(TimeValueTest, SetProgramClockSavesAndLogsTheOffset) {
  testing::TempDir dir;
  // The setting and the log are both written to the work folder, so it must point at the temporary
  // folder before the clock is set. The saved offset is the given time minus the PC clock: 3600500
  // - 3600000 = 500.
  SetWorkFolder(dir.path().string());
  platform::SetTestClock(At(10, 0, 0, 0));
  EXPECT_EQ(SetProgramClock("10.00.05,00"), 3600500);
  EXPECT_EQ(Clock().clockOffset, 500);
  EXPECT_EQ(GetClockTime('?'), 3600500);
  EXPECT_EQ(platform::ProfileGetString("Oletus", "AIKAERO", "", WorkFilePath("Tikora.ini")), "500");
  std::string log;
  ASSERT_TRUE(platform::ReadWholeFile(WorkFilePath("Tikora.log"), &log));
  EXPECT_EQ(log,
            "Tikora asetettu uuteen aikaan 10.00.05,00\n"
            "Eroa PC:n kelloon sekunteina  500\n");
  SetWorkFolder("");
}

// A record flagged as thousandths is divided by ten and cut: 36123459 gives 3612345, not 3612346.
// Callers can thus compare records of either unit.
TEST_F(TimeValueTest, StartAndFinishInHundredthsWhateverTheUnit) {
  Competitor& fine = CompetitorAt(0);
  fine.flags = kFlagThousandths;
  fine.startTime = 36000000;
  fine.finishTime = 36123459;
  Competitor& plain = CompetitorAt(1);
  plain.startTime = 3600000;
  plain.finishTime = 3612345;
  EXPECT_EQ(GetStartTime(0), 3600000);
  EXPECT_EQ(GetFinishTime(0), 3612345);
  EXPECT_EQ(GetStartTime(1), 3600000);
  EXPECT_EQ(GetFinishTime(1), 3612345);
}

// Pins the steps between the settings: 9 still means seconds, 10 tenths and 11 hundredths.
TEST_F(TimeValueTest, PrecisionFromTheSetting) {
  EXPECT_EQ(PrecisionFromSetting(9), '=');
  EXPECT_EQ(PrecisionFromSetting(10), '>');
  EXPECT_EQ(PrecisionFromSetting(11), '?');
}

}  // namespace
}  // namespace tikora
