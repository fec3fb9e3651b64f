// No device: nothing shown and no input. Paced, for checking the pacing itself without a
// display, and for a run nobody watches, which need not spin; unpaced, its waits are never
// asked for a moment still to come.
#include "display/host/presenters/presenter_table.h"
#include "display/standin/retrace_schedule.h"

namespace host {
namespace {

class HeadlessPresenter final : public Presenter {
 public:
  explicit HeadlessPresenter(bool paced) : paced_(paced) {}

  void ChangeShownMode(const standin::Machine&) override {}
  void ShowFrame(const standin::Machine&, int64_t) override {}
  bool InputWhileWaiting() const override { return false; }
  void WaitUntil(int64_t nanos) override { standin::SleepUntil(nanos); }
  void PollInput(standin::Machine&) override {}
  bool Paced() const override { return paced_; }
  void Shut() override {}

 private:
  bool paced_;
};

}  // namespace

std::unique_ptr<Presenter> MakeHeadlessPresenter(const HostSettings& settings, std::string&) {
  return std::make_unique<HeadlessPresenter>(settings.pacedHeadless);
}

}  // namespace host
