#include "display/host/retrace_schedule.h"

#include <cerrno>
#include <ctime>

namespace host {

int64_t RetraceSchedule::Due(uint64_t n) const {
  // Split so that no product overflows 64 bits, however long the run.
  const auto whole = static_cast<int64_t>(n / PeriodDenominator);
  const auto part = static_cast<int64_t>(n % PeriodDenominator);
  return start_ + whole * PeriodNanosNumerator + part * PeriodNanosNumerator / PeriodDenominator;
}

uint64_t RetraceSchedule::NextAfter(int64_t nowNanos) const {
  if (nowNanos < start_) {
    return 0;
  }
  const int64_t elapsed = nowNanos - start_;
  // The last retrace that began at or before now, give or take the rounding of Due(); the loop
  // settles it.
  auto n = static_cast<uint64_t>((elapsed / PeriodNanosNumerator) * PeriodDenominator +
                                 (elapsed % PeriodNanosNumerator) * PeriodDenominator /
                                     PeriodNanosNumerator);
  while (Due(n) <= nowNanos) {
    ++n;
  }
  return n;
}

int64_t MonotonicNanos() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void SleepUntil(int64_t nanos) {
  timespec until{};
  until.tv_sec = static_cast<time_t>(nanos / 1'000'000'000);
  until.tv_nsec = static_cast<long>(nanos % 1'000'000'000);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

}  // namespace host
