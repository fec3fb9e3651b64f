#include "programs/host/command_line.h"

#include <cstdio>
#include <cstring>

#include "display/host/presenters/presenters_built.h"
#include "display/host/program_exit.h"
#include "display/host/settings.h"

namespace host {

std::string HelpText(const ProgramDescription& program) {
  const std::string name = program.name;
  std::string text = "Usage: " + name + " [--help | --version]\n" +
                     "A rotating, depth-shaded 3-D dot cloud on a 320x200 VGA screen, until a "
                     "key.\n"
                     "Its steps are computed " +
                     program.arithmetic +
                     ".\n"
                     "It opens a window, draws on the Linux console from a virtual terminal with\n"
                     "no window system, or in the terminal when no window can be opened.\n"
                     "\n"
                     "Keys: any key ends the demo; Ctrl+C is a Ctrl-Break (^C, exit code 255).\n"
                     "In the window: Alt+Enter or F11 for fullscreen, Ctrl+F5 for a "
                     "screenshot.\n"
                     "\n"
                     "Settings, from the environment:\n";
  for (const SettingName& setting : SettingNames()) {
    char line[160];
    std::snprintf(line, sizeof line, "  %-24s %s\n", setting.name, setting.values);
    text += line;
  }
  if (program.readsVariable87) {
    text +=
        "  87                       Y or N, a coprocessor or none (env 87=N ...);\n"
        "                           unset, the processor is asked\n";
  }
  if (!LeftOutPresenters.empty()) {
    text += "\nLeft out of this build, with the packages that would build them:\n";
    for (const LeftOutPresenter& presenter : LeftOutPresenters) {
      char line[160];
      std::snprintf(line, sizeof line, "  %-9s %s\n", presenter.name, presenter.packages);
      text += line;
    }
  }
  text += "\nOther arguments are ignored. The manual: man " + name + "\n";
  return text;
}

std::string VersionText(const ProgramDescription& program) {
  return std::string(program.name) + " " + DOTCLOUD_VERSION + "\n";
}

void AnswerCommandLine(const ProgramDescription& program, int argc, const char* const* argv) {
  for (int i = 1; i < argc; ++i) {
    const char* argument = argv[i];
    std::string answer;
    if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
      answer = HelpText(program);
    } else if (std::strcmp(argument, "--version") == 0) {
      answer = VersionText(program);
    } else {
      continue;
    }
    std::fputs(answer.c_str(), stdout);
    EndProgram(0);
  }
}

}  // namespace host
