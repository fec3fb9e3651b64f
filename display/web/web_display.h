// The web page's side of the display interface: the program's start and end, as the page sees
// them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/host/machine.h"
#include "display/web/page_settings.h"

namespace web {

// The parameters of the page's address, in order.
std::vector<PageParameter> ReadPageParameters();

// Paced, retraces come at the VGA's 70.086 Hz; unpaced, as soon as they are waited for.
void OpenPageDisplay(bool paced);

// The stand-in PC the demo's calls act on, and the retraces seen so far.
host::Machine& PageMachine();
uint64_t PageRetraceCount();

// How a run ended, which decides its exit code and the page's last line.
enum class PageEnding { Key, CtrlBreak, NoCoprocessor };

// Tells the page the program has ended and suspends it for good: in a page there is no process
// to end, and nothing of the program may run after its end.
[[noreturn]] void EndPageProgram(PageEnding ending);

// A malformed parameter: the page shows the line and nothing runs.
[[noreturn]] void RefusePageParameters(const std::string& line);

}  // namespace web
