#include "display/host/presenter.h"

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

}  // namespace

std::unique_ptr<Presenter> MakeHeadlessPresenter() {
  return std::make_unique<HeadlessPresenter>();
}

}  // namespace host
