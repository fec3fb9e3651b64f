// No device: nothing shown and no input. Paced, for checking the pacing itself without a
// display, and for a run nobody watches, which need not spin; unpaced, its waits are never
// asked for a moment still to come.
#include "display/host/presenters/presenter.h"
#include "display/standin/retrace_schedule.h"

namespace host {
namespace {

class HeadlessPresenter final : public Presenter {
 public:
  void ChangeMode(const standin::Machine&) override {}
  void ShowFrame(const standin::Machine&, int64_t) override {}
  bool InputWhileWaiting() const override { return false; }
  void WaitUntil(int64_t nanos) override { standin::SleepUntil(nanos); }
  void PollInput(standin::Machine&) override {}
  void Shut() override {}
};

}  // namespace

std::unique_ptr<Presenter> MakeHeadlessPresenter() {
  return std::make_unique<HeadlessPresenter>();
}

}  // namespace host
