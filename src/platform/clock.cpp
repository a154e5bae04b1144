// Monotonic and local clocks with test seams.
#include "platform/clock.h"

#include <ctime>

namespace platform {
namespace {

struct ClockState {
  bool manual = false;
  std::uint64_t manual_ms = 0;
  bool fixed_local = false;
  LocalTime fixed{};
};

// The function-local static is built on first call, so code running during another file's static
// initialization can already use the clocks.
ClockState& State() {
  static ClockState s;
  return s;
}

}  // namespace

std::uint64_t MonotonicMs() {
  if (State().manual) return State().manual_ms;
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  // The division drops the part of a millisecond: 5 s and 1,999,999 ns give 5001.
  return static_cast<std::uint64_t>(ts.tv_sec) * 1000u + static_cast<std::uint64_t>(ts.tv_nsec) / 1000000u;
}

void UseManualMonotonicClock(std::uint64_t start_ms) {
  State().manual = true;
  State().manual_ms = start_ms;
}

// Adds to the stored count even while the real clock runs; UseManualMonotonicClock overwrites that
// count.
void AdvanceMs(std::uint64_t ms) { State().manual_ms += ms; }
void UseRealMonotonicClock() { State().manual = false; }
bool MonotonicClockIsManual() { return State().manual; }

LocalTime CurrentLocalTime() {
  if (State().fixed_local) return State().fixed;
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm tm{};
  localtime_r(&ts.tv_sec, &tm);
  LocalTime t{};
  // std::tm counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  t.year = tm.tm_year + 1900;
  t.month = tm.tm_mon + 1;
  t.day = tm.tm_mday;
  t.day_of_week = tm.tm_wday;
  t.hour = tm.tm_hour;
  t.minute = tm.tm_min;
  t.second = tm.tm_sec;
  // Taken from the same reading as the seconds, so the two belong together.
  t.millisecond = static_cast<int>(ts.tv_nsec / 1000000);
  return t;
}

void SetFixedLocalTime(const LocalTime& t) {
  State().fixed_local = true;
  State().fixed = t;
}

void UseRealLocalTime() { State().fixed_local = false; }

}  // namespace platform
