// When the emulated VGA's vertical retraces begin: 25.175 MHz / (800 x 449) = 70.086 Hz, the
// n-th at start + n x 1796/125875 s. Deadlines are absolute, so the schedule never drifts.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

namespace standin {

class RetraceSchedule {
 public:
  static constexpr int64_t PeriodNanosNumerator = 1'796'000'000'000;  // ns x 125875
  static constexpr int64_t PeriodDenominator = 125'875;

  explicit RetraceSchedule(int64_t startNanos = 0) : start_(startNanos) {}

  int64_t Start() const { return start_; }
  // The moment the n-th retrace begins.
  int64_t Due(uint64_t n) const;
  // The first retrace that begins strictly after the given moment: one already under way does
  // not count.
  uint64_t NextAfter(int64_t nowNanos) const;

 private:
  int64_t start_;
};

// How well the retrace waits kept the schedule: a frame is late when its wait returned more
// than LateNanos after the retrace began, or when retraces were missed before it.
class PacingStatistics {
 public:
  static constexpr int64_t LateNanos = 2'000'000;

  void Record(uint64_t retrace, int64_t due, int64_t returnedAt);
  uint64_t Frames() const { return frames_; }
  uint64_t Late() const { return late_; }
  double MeanIntervalMillis() const;
  double WorstIntervalMillis() const { return static_cast<double>(worstInterval_) / 1e6; }
  // One line for standard error.
  std::string Summary() const;

 private:
  uint64_t frames_ = 0;
  uint64_t late_ = 0;
  uint64_t lastRetrace_ = 0;
  int64_t firstReturn_ = 0;
  int64_t lastReturn_ = 0;
  int64_t worstInterval_ = 0;
};

// CLOCK_MONOTONIC in nanoseconds.
int64_t MonotonicNanos();
// Sleeps until the given CLOCK_MONOTONIC moment; returns at once for one already past.
void SleepUntil(int64_t nanos);

// What a paced WaitRetrace does: pick the first retrace that begins after now (never one
// already shown), wait for it while the front end does its own work, keep the statistics.
class RetracePacer {
 public:
  // How often a waiting front end gets to read input.
  static constexpr int64_t PollNanos = 4'000'000;

  // Starts the schedule now.
  void Start() { schedule_ = RetraceSchedule(MonotonicNanos()); }
  // Chooses the retrace to wait for and returns when it begins.
  int64_t Next() {
    next_ = std::max(last_ + 1, schedule_.NextAfter(MonotonicNanos()));
    due_ = schedule_.Due(next_);
    return due_;
  }
  // Returns once that retrace has begun. idle(wakeBy) runs at least once, and again at least
  // every PollNanos; it must return by wakeBy, a moment that may already have passed.
  template <typename Idle>
  void Await(Idle&& idle) {
    for (;;) {
      idle(std::min(due_, MonotonicNanos() + PollNanos));
      if (MonotonicNanos() >= due_) {
        break;
      }
    }
    Reached();
  }
  // Returns once that retrace has begun. idle(wakeBy) runs at least once, each time with the
  // retrace's own moment: for a front end whose idle wakes early by itself when input comes.
  template <typename Idle>
  void AwaitWoken(Idle&& idle) {
    do {
      idle(due_);
    } while (MonotonicNanos() < due_);
    Reached();
  }
  const PacingStatistics& Statistics() const { return statistics_; }

 private:
  void Reached() {
    statistics_.Record(next_, due_, MonotonicNanos());
    last_ = next_;
  }

  RetraceSchedule schedule_{MonotonicNanos()};
  uint64_t last_ = 0;
  uint64_t next_ = 0;
  int64_t due_ = 0;
  PacingStatistics statistics_;
};

}  // namespace standin
