// The presenters this build has, one row each, in the order the program tries them when the
// choice is left to it. A presenter's own file defines the functions its row names.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "display/host/presenters/presenter.h"
#include "display/host/presenters/presenters_built.h"
#include "display/host/settings.h"

namespace host {

std::unique_ptr<Presenter> MakeConsolePresenter(const HostSettings& settings, std::string& whyNot);
bool SuitsConsole(const HostSettings& settings);
std::unique_ptr<Presenter> MakeWindowPresenter(const HostSettings& settings, std::string& whyNot);
std::unique_ptr<Presenter> MakeTerminalPresenter(const HostSettings& settings, std::string& whyNot);
bool SuitsTerminal(const HostSettings& settings);
std::unique_ptr<Presenter> MakeHeadlessPresenter(const HostSettings& settings, std::string& whyNot);
std::unique_ptr<Presenter> MakeSaverPresenter(const HostSettings& settings, std::string& whyNot);

// Any window system SDL finds.
constexpr bool AlwaysSuits(const HostSettings&) {
  return true;
}

// Each row under #if DOTCLOUD_<NAME>_BUILT, which presenters_built.h sets for this build.
inline constexpr PresenterRow PresenterTable[] = {
#if DOTCLOUD_CONSOLE_BUILT
    {"console", true, SuitsConsole, "the console", MakeConsolePresenter,
     "cannot show the dots on the console: ", ""},
#endif
#if DOTCLOUD_WINDOW_BUILT
    {"window", true, AlwaysSuits, "a window", MakeWindowPresenter, "", ""},
#endif
#if DOTCLOUD_TERMINAL_BUILT
    {"terminal", true, SuitsTerminal, "the terminal", MakeTerminalPresenter,
     "cannot show the dots in the terminal (", ")"},
#endif
#if DOTCLOUD_HEADLESS_BUILT
    {"headless", true, nullptr, "nothing", MakeHeadlessPresenter, "", ""},
#endif
#if DOTCLOUD_SAVER_BUILT
    {"saver", false, nullptr, "the screensaver's window", MakeSaverPresenter,
     "cannot draw as a screensaver: ", ""},
#endif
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
