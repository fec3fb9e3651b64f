// The two arguments a Linux user tries first, --help and --version; a DOS program takes no
// command line, so every other argument is ignored.
#pragma once

#include <string>

namespace host {

// How a program describes itself.
struct ProgramDescription {
  const char* name;
  const char* arithmetic;        // where its real-valued steps are done, as a phrase
  bool readsVariable87 = false;  // asks 87 whether there is a coprocessor, as on DOS
};

// What --help prints: what the program is, its keys, its settings and where the manual is.
std::string HelpText(const ProgramDescription& program);
// What --version prints.
std::string VersionText(const ProgramDescription& program);

// With --help (or -h) or --version among the arguments, prints the answer on standard output
// and ends the program with exit code 0; otherwise returns.
void AnswerCommandLine(const ProgramDescription& program, int argc, const char* const* argv);

}  // namespace host
