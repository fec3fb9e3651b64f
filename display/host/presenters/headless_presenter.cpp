#include "display/host/presenters/presenter.h"
#include "display/standin/retrace_schedule.h"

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
// itself without a display, and for a run nobody watches, which need not spin.
class PacedHeadlessPresenter final : public Presenter {
 public:
  void ChangeMode(const Machine&) override {}
  void AwaitRetrace(Machine&) override {
    pacer_.Next();
    pacer_.AwaitAsleep();
  }
  void PollInput(Machine&) override {}
  void Shut() override {}
  std::string Statistics() const override { return pacer_.Statistics().Summary(); }

 private:
  RetracePacer pacer_;
};

}  // namespace

std::unique_ptr<Presenter> MakeHeadlessPresenter(bool paced) {
  if (paced) {
    return std::make_unique<PacedHeadlessPresenter>();
  }
  return std::make_unique<HeadlessPresenter>();
}

}  // namespace host
