// Standard input, output and error as a host program must find them: open. One the parent left
// closed would be taken by the next file opened, and then a capture, a screenshot or the
// terminal would receive what was meant for standard output or error.
#pragma once

#include <string>

namespace host {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed; must run before anything
// else is opened. False with why when /dev/null cannot be opened.
bool FillStandardDescriptors(std::string& error);

}  // namespace host
