// The program's clocks: a monotonic millisecond clock for waits and deadlines, and
// local wall-clock time. Tests replace both through the seams below.
#pragma once

#include <cstdint>

namespace platform {

// Milliseconds on a monotonic clock.
std::uint64_t MonotonicMs();

// Tests: freeze the monotonic clock at `start_ms` and move it only by AdvanceMs.
void UseManualMonotonicClock(std::uint64_t start_ms);
void AdvanceMs(std::uint64_t ms);
void UseRealMonotonicClock();
bool MonotonicClockIsManual();

struct LocalTime {
  int year, month, day, day_of_week;  // month 1-12, day_of_week 0 = Sunday
  int hour, minute, second, millisecond;
};

// The current local time from the C library, or the fixed time a test set.
LocalTime CurrentLocalTime();
void SetFixedLocalTime(const LocalTime& t);
void UseRealLocalTime();

}  // namespace platform
