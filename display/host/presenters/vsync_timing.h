// When a present that waits for the monitor's refresh may go ahead without running into the next
// retrace, and when such waiting should stop altogether. Every moment is handed in
// (CLOCK_MONOTONIC nanoseconds), so the decisions follow whatever clock the caller reads.
#pragma once

#include <cstdint>

namespace host {

class VsyncTiming {
 public:
  // A present that took at least this long waited for a refresh and returned at one.
  static constexpr int64_t WaitedNanos = 1'000'000;
  // Refresh periods believed when measured: 250 Hz down to 20 Hz.
  static constexpr int64_t ShortestPeriodNanos = 4'000'000;
  static constexpr int64_t LongestPeriodNanos = 50'000'000;
  // A refresh lands a little late now and then; a present needs this much room before the retrace.
  static constexpr int64_t MarginNanos = 1'000'000;
  // Presents judged together, and how many of them may run past their retrace.
  static constexpr int JudgedPresents = 128;
  static constexpr int TolerableOverruns = JudgedPresents / 10;

  explicit VsyncTiming(bool vsync) : vsync_(vsync) {}

  bool Vsync() const { return vsync_; }
  // Presents no longer wait for the refresh.
  void StopVsync() { vsync_ = false; }
  // The period the display mode gives; 0 when it does not say, and then the presents tell.
  void SetRefreshPeriod(int64_t nanos) { refreshNanos_ = nanos; }
  int64_t RefreshPeriod() const { return refreshNanos_ != 0 ? refreshNanos_ : measuredNanos_; }

  // Whether a present made now returns before the retrace due: a waiting present blocks until
  // the first refresh after now, and when that falls after the retrace, a newer frame will be
  // ready for it and this one is better skipped.
  bool ShouldPresent(int64_t now, int64_t due) const;
  // A present for the retrace due ran from started to returned. True when presents have so
  // often run past their retrace that waiting for the refresh should stop: some vsync, such as
  // a software renderer's under a virtual X server, blocks for most of a refresh at no steady
  // rate, and no prediction keeps it clear of the retraces.
  bool NotePresent(int64_t started, int64_t returned, int64_t due);

 private:
  bool vsync_;
  int64_t refreshNanos_ = 0;
  int64_t measuredNanos_ = 0;
  int64_t lastRefresh_ = 0;
  int judged_ = 0;
  int overruns_ = 0;
};

}  // namespace host
