#include "display/host/presenters/presenter_table.h"

#include <unistd.h>

namespace host {
namespace {

std::unique_ptr<Presenter> ChooseForUser(const HostSettings& settings, std::string& error) {
  for (const PresenterRow& row : PresenterTable) {
    if (row.suits == nullptr || !row.suits(settings)) {
      continue;
    }
    std::string whyNot;
    if (auto presenter = row.make(settings, whyNot)) {
      return presenter;
    }
    error += error.empty() ? whyNot : " nor use " + std::string(row.shownOn) + " (" + whyNot + ")";
  }
  // A headless run alone shows nothing; what is worth running without a screen is a
  // recording.
  error +=
      "; set DOTCLOUD_DISPLAY=headless DOTCLOUD_CAPTURE=FOLDER DOTCLOUD_KEY_AFTER=720 to "
      "record one turn as PNG frames";
  if (isatty(STDOUT_FILENO) == 0) {
    error += ", or run it in a terminal";
  }
  return nullptr;
}

}  // namespace

std::unique_ptr<Presenter> OpenPresenter(const HostSettings& settings, std::string& error) {
  if (settings.presenter.empty()) {
    return ChooseForUser(settings, error);
  }
  for (const PresenterRow& row : PresenterTable) {
    if (settings.presenter == row.name) {
      std::string whyNot;
      auto presenter = row.make(settings, whyNot);
      if (!presenter) {
        error = row.refusedBefore + whyNot + row.refusedAfter;
      }
      return presenter;
    }
  }
  error = "no presenter is called " + settings.presenter;
  return nullptr;
}

}  // namespace host
