#include "display/standin/retrace_schedule.h"

#include <cerrno>
#include <cstdio>
#include <ctime>

namespace standin {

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

void PacingStatistics::Record(uint64_t retrace, int64_t due, int64_t returnedAt) {
  if (frames_ > 0) {
    const int64_t interval = returnedAt - lastReturn_;
    if (interval > worstInterval_) {
      worstInterval_ = interval;
    }
  } else {
    firstReturn_ = returnedAt;
  }
  if (returnedAt - due > LateNanos || (frames_ > 0 && retrace != lastRetrace_ + 1)) {
    ++late_;
  }
  ++frames_;
  lastRetrace_ = retrace;
  lastReturn_ = returnedAt;
}

double PacingStatistics::MeanIntervalMillis() const {
  if (frames_ < 2) {
    return 0.0;
  }
  return static_cast<double>(lastReturn_ - firstReturn_) / 1e6 / static_cast<double>(frames_ - 1);
}

std::string PacingStatistics::Summary() const {
  const double period = static_cast<double>(RetraceSchedule::PeriodNanosNumerator) /
                        static_cast<double>(RetraceSchedule::PeriodDenominator) / 1e6;
  const double mean = MeanIntervalMillis();
  char line[200];
  std::snprintf(line, sizeof line,
                "frames shown %llu, late %llu; interval mean %.3f ms, worst %.3f ms, against "
                "%.3f ms; %.3f frames per second",
                static_cast<unsigned long long>(frames_), static_cast<unsigned long long>(late_),
                mean, WorstIntervalMillis(), period, mean > 0 ? 1e3 / mean : 0.0);
  return line;
}

int64_t MonotonicNanos() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void SleepUntil(int64_t nanos) {
  // A sleep until a moment already past still waits out the thread's timer slack (50 us by
  // default), which an unpaced run would pay at every retrace.
  if (MonotonicNanos() >= nanos) {
    return;
  }
  timespec until{};
  until.tv_sec = static_cast<time_t>(nanos / 1'000'000'000);
  until.tv_nsec = static_cast<long>(nanos % 1'000'000'000);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) {
  }
}

}  // namespace standin
