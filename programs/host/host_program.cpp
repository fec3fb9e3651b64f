#include "programs/host/host_program.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "demo/driver.h"
#include "display/host/host_display.h"
#include "display/host/program_exit.h"
#include "display/host/saver_command_line.h"
#include "display/host/saver_list_entry.h"
#include "display/host/settings.h"
#include "display/host/standard_descriptors.h"
#include "numeric/coprocessor.h"

namespace {

// Where a hack's command line changes the settings; null for the programs, which answer --help
// and --version instead.
using SettingsCommandLine = bool (*)(int argc, const char* const* argv, host::HostSettings&,
                                     std::string& error);

[[noreturn]] void RunWith(const host::ProgramDescription& program, bool (*prepareArithmetic)(),
                          int argc, char** argv, SettingsCommandLine commandLine) {
  host::NameProgram(program.name);
  std::string error;
  if (!host::FillStandardDescriptors(error)) {
    host::FailProgram(error);
  }
  if (commandLine == nullptr) {
    host::AnswerCommandLine(program, argc, argv);
  }
  host::HostSettings settings;
  if (!host::CheckSettingNames(environ, error) ||
      !host::ReadHostSettings([](const char* variable) { return std::getenv(variable); }, settings,
                              error) ||
      (commandLine != nullptr && !commandLine(argc, argv, settings, error))) {
    host::FailProgram(error);
  }
  if (prepareArithmetic != nullptr && !prepareArithmetic()) {
    // The line a DOS program writes, CR LF and all, so the two builds say it alike.
    std::fputs(CoprocessorRequiredNotice, stdout);
    std::fputs("\r\n", stdout);
    host::EndProgram(CoprocessorRequiredExitCode);
  }
  if (!host::OpenHostDisplay(settings, error)) {
    host::FailProgram(error);
  }
  RunDotCloud();
  host::EndProgram(0);
}

}  // namespace

void RunHostProgram(const host::ProgramDescription& program, bool (*prepareArithmetic)(), int argc,
                    char** argv) {
  RunWith(program, prepareArithmetic, argc, argv, nullptr);
}

void RunScreensaverHack(const host::ProgramDescription& program, int argc, char** argv) {
  if (argc == 2 && host::IsAddToListOption(argv[1])) {
    host::NameProgram(program.name);
    std::string said;
    std::string error;
    if (!host::AddToXScreenSaverFile(said, error)) {
      host::FailProgram(error);
    }
    std::puts(said.c_str());
    host::EndProgram(0);
  }
  RunWith(
      program, nullptr, argc, argv,
      [](int count, const char* const* words, host::HostSettings& settings, std::string& error) {
        return host::ReadSaverCommandLine(
            count, words, [](const char* variable) { return std::getenv(variable); }, settings,
            error);
      });
}
