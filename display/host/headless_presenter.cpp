#include <algorithm>

#include "display/host/presenter.h"
#include "display/host/retrace_schedule.h"

namespace host {
namespace {

// No device: every retrace comes as soon as it is waited for.
class HeadlessPresenter final : public Presenter {
 public:
  void ChangeMode(const Machine&) override {}
  void AwaitRetrace(Machine&) override {}
  void PollInput(Machine&) override {}
  void Shut() override {}
};

// No device, but retraces at the VGA's pace, as a window keeps them: for checking the pacing
// itself without a display.
class PacedHeadlessPresenter final : public Presenter {
 public:
  void ChangeMode(const Machine&) override {}
  void AwaitRetrace(Machine&) override {
    const uint64_t next = std::max(lastRetrace_ + 1, schedule_.NextAfter(MonotonicNanos()));
    const int64_t due = schedule_.Due(next);
    SleepUntil(due);
    statistics_.Record(next, due, MonotonicNanos());
    lastRetrace_ = next;
  }
  void PollInput(Machine&) override {}
  void Shut() override {}
  std::string Statistics() const override { return statistics_.Summary(); }

 private:
  RetraceSchedule schedule_{MonotonicNanos()};
  uint64_t lastRetrace_ = 0;
  PacingStatistics statistics_;
};

}  // namespace

std::unique_ptr<Presenter> MakeHeadlessPresenter(bool paced) {
  if (paced) {
    return std::make_unique<PacedHeadlessPresenter>();
  }
  return std::make_unique<HeadlessPresenter>();
}

}  // namespace host
