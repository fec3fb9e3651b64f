// The presenters, one row each, in the order the program tries them when the choice is left to
// it. A presenter's own file defines the functions its row names.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "display/host/presenters/presenter.h"
#include "display/host/settings.h"

namespace host {

std::unique_ptr<Presenter> MakeWindowPresenter(const HostSettings& settings, std::string& whyNot);
std::unique_ptr<Presenter> MakeTerminalPresenter(const HostSettings& settings, std::string& whyNot);
bool SuitsTerminal(const HostSettings& settings);
std::unique_ptr<Presenter> MakeHeadlessPresenter(const HostSettings& settings, std::string& whyNot);
std::unique_ptr<Presenter> MakeSaverPresenter(const HostSettings& settings, std::string& whyNot);

// Any window system SDL finds.
constexpr bool AlwaysSuits(const HostSettings&) {
  return true;
}

inline constexpr PresenterRow PresenterTable[] = {
    {"window", true, AlwaysSuits, "a window", MakeWindowPresenter, "", ""},
    {"terminal", true, SuitsTerminal, "the terminal", MakeTerminalPresenter,
     "cannot show the dots in the terminal (", ")"},
    {"headless", true, nullptr, "nothing", MakeHeadlessPresenter, "", ""},
    {"saver", false, nullptr, "the screensaver's window", MakeSaverPresenter,
     "cannot draw as a screensaver: ", ""},
};

// The names DOTCLOUD_DISPLAY takes, taken from the table as the program is compiled: reading
// them links no presenter.
struct PresenterName {
  const char* name;
  bool named;
};
consteval std::array<PresenterName, std::size(PresenterTable)> PresenterNames() {
  std::array<PresenterName, std::size(PresenterTable)> names{};
  for (size_t i = 0; i < names.size(); ++i) {
    names[i] = {PresenterTable[i].name, PresenterTable[i].named};
  }
  return names;
}

// Opens the presenter the settings name, or the first that suits and opens when they name
// none. Null with one line saying why when there is none to open.
std::unique_ptr<Presenter> OpenPresenter(const HostSettings& settings, std::string& error);

}  // namespace host
