// The clock seam: local date and time of day with milliseconds, a monotonic tick for
// timers, and sleeping. Tests freeze the clock at a set time and move it by hand;
// while it is frozen, SleepMs advances it instead of waiting.
#pragma once

#include <cstdint>

namespace tikora::platform {

struct LocalTime {
  int year = 2000;
  int month = 1;       // 1..12
  int day = 1;         // 1..31
  int dayOfWeek = 6;   // 0 = Sunday
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

LocalTime NowLocal();

// Milliseconds from an arbitrary origin; never goes back.
int64_t MonotonicMs();

void SleepMs(int64_t ms);

// Test seam. SetTestClock freezes the clock at `when`; AdvanceTestClock moves both the
// local time and the monotonic tick; UseSystemClock goes back to the real clock.
void SetTestClock(const LocalTime& when);
void AdvanceTestClock(int64_t ms);
void UseSystemClock();
bool TestClockActive();

}  // namespace tikora::platform
