#include "display/host/presenters/vsync_timing.h"

namespace host {

bool VsyncTiming::ShouldPresent(int64_t now, int64_t due) const {
  const int64_t period = RefreshPeriod();
  if (!vsync_ || period == 0 || lastRefresh_ == 0) {
    return true;
  }
  // A present made at the very moment of a refresh waits for the one after it.
  const int64_t elapsed = now > lastRefresh_ ? now - lastRefresh_ : 0;
  const int64_t nextRefresh = lastRefresh_ + (elapsed / period + 1) * period;
  return nextRefresh + MarginNanos <= due;
}

bool VsyncTiming::NotePresent(int64_t started, int64_t returned, int64_t due) {
  if (!vsync_) {
    return false;
  }
  if (returned - started >= WaitedNanos) {
    // The shortest gap between two presents that waited is the refresh period.
    const int64_t gap = returned - lastRefresh_;
    if (lastRefresh_ != 0 && gap >= ShortestPeriodNanos && gap <= LongestPeriodNanos &&
        (measuredNanos_ == 0 || gap < measuredNanos_)) {
      measuredNanos_ = gap;
    }
    lastRefresh_ = returned;
  }
  overruns_ += returned > due ? 1 : 0;
  if (++judged_ < JudgedPresents) {
    return false;
  }
  const bool tooOften = overruns_ > TolerableOverruns;
  judged_ = 0;
  overruns_ = 0;
  return tooOften;
}

}  // namespace host
