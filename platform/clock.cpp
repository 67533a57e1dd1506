/*
 * Answers from one mutex-guarded state while a test holds the time, and from the C library clocks
 * otherwise. NowLocal, MonotonicMs and SleepMs finish under the lock when the clock is frozen and
 * let it go before they turn to the system. Frozen local time is one millisecond count:
 * SetTestClock makes it from calendar fields and NowLocal splits it again, so moving it is plain
 * addition.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <mutex>
#include <thread>

namespace tikora::platform {

namespace {

struct TestClock {
  std::mutex mutex;
  bool active = false;
  int64_t localMs = 0;      // milliseconds since 1970-01-01 00:00 local
  int64_t monotonicMs = 0;
};

TestClock& Test() {
  static TestClock clock;
  return clock;
}

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int y, int m, int d) {
  // January and February count as months of the year before, which puts the leap day last in the
  // year. For 1970-01-01 y becomes 1969, era 4 and doe 135080: 4 * 146097 + 135080 - 719468 = 0.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

LocalTime FromLocalMs(int64_t ms) {
  // Rounds down, also before 1970: for -1 days is -1 and rest 86399999, which is 23:59:59.999 of
  // 1969-12-31.
  int64_t days = ms >= 0 ? ms / 86400000 : (ms - 86399999) / 86400000;
  int64_t rest = ms - days * 86400000;
  LocalTime t;
  t.millisecond = static_cast<int>(rest % 1000);
  rest /= 1000;
  t.second = static_cast<int>(rest % 60);
  rest /= 60;
  t.minute = static_cast<int>(rest % 60);
  t.hour = static_cast<int>(rest / 60);
  // days % 7 can be as low as -6, so 11 keeps the sum positive: day 0 gives 4, day -1 gives 3.
  t.dayOfWeek = static_cast<int>(((days % 7) + 11) % 7);  // 1970-01-01 was a Thursday
  const int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  t.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  t.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  t.year = static_cast<int>(yoe + era * 400 + (t.month <= 2));
  return t;
}

// dayOfWeek is not read; FromLocalMs works it out from the date.
int64_t ToLocalMs(const LocalTime& t) {
  return ((DaysFromCivil(t.year, t.month, t.day) * 24 + t.hour) * 60 + t.minute) * 60000LL +
         t.second * 1000LL + t.millisecond;
}

}  // namespace

LocalTime NowLocal() {
  {
    TestClock& tc = Test();
    std::lock_guard<std::mutex> lock(tc.mutex);
    if (tc.active) return FromLocalMs(tc.localMs);
  }
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  tm parts;
  localtime_r(&ts.tv_sec, &parts);
  LocalTime t;
  t.year = parts.tm_year + 1900;
  t.month = parts.tm_mon + 1;
  t.day = parts.tm_mday;
  t.dayOfWeek = parts.tm_wday;
  t.hour = parts.tm_hour;
  t.minute = parts.tm_min;
  t.second = parts.tm_sec > 59 ? 59 : parts.tm_sec;  // a leap second stays in its minute
  t.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
  return t;
}

int64_t MonotonicMs() {
  {
    TestClock& tc = Test();
    std::lock_guard<std::mutex> lock(tc.mutex);
    if (tc.active) return tc.monotonicMs;
  }
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void SleepMs(int64_t ms) {
  if (ms <= 0) return;
  {
    TestClock& tc = Test();
    std::lock_guard<std::mutex> lock(tc.mutex);
    if (tc.active) {
      tc.localMs += ms;
      tc.monotonicMs += ms;
      return;
    }
  }
  // Outside the lock, so other threads can read the clock meanwhile.
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void SetTestClock(const LocalTime& when) {
  TestClock& tc = Test();
  std::lock_guard<std::mutex> lock(tc.mutex);
  // A new time set while frozen leaves the tick as it is, so timers see no jump.
  if (!tc.active) tc.monotonicMs = 1000000;
  tc.active = true;
  tc.localMs = ToLocalMs(when);
}

void AdvanceTestClock(int64_t ms) {
  TestClock& tc = Test();
  std::lock_guard<std::mutex> lock(tc.mutex);
  tc.localMs += ms;
  // A negative step turns back the local time only; the tick must not go back.
  if (ms > 0) tc.monotonicMs += ms;
}

void UseSystemClock() {
  TestClock& tc = Test();
  std::lock_guard<std::mutex> lock(tc.mutex);
  tc.active = false;
}

bool TestClockActive() {
  TestClock& tc = Test();
  std::lock_guard<std::mutex> lock(tc.mutex);
  return tc.active;
}

}  // namespace tikora::platform
