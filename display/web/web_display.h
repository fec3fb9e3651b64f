// The stand-in PC in a web page: the program's start and end, as the page sees them.
#pragma once

#include <string>

namespace web {

// From here on the page shows the stand-in. Paced, retraces come at the VGA's 70.086 Hz;
// unpaced, as soon as they are waited for.
void OpenPageDisplay(bool paced);

// How a run ended, for the page's last line.
enum class PageEnding { Key, CtrlBreak, NoCoprocessor };

// Tells the page the program has ended with this exit code and suspends it for good: in a page
// there is no process to end, and nothing of the program may run after its end.
[[noreturn]] void EndPageProgram(int exitCode, PageEnding ending);

// A malformed parameter: the page shows the line and nothing runs.
[[noreturn]] void RefusePageParameters(const std::string& line);

}  // namespace web
