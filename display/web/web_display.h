// The web page's side of the display interface: the program's start and end, as the page sees
// them.
#pragma once

#include <string>
#include <vector>

#include "display/web/page_settings.h"

namespace web {

// The parameters of the page's address, in order.
std::vector<PageParameter> ReadPageParameters();

// Takes the settings; a key-after of 0 leaves a keystroke waiting from the start.
void OpenPageDisplay(const PageSettings& settings);

// Tells the page the program has ended with this exit code and suspends it for good: in a page
// there is no process to end, and nothing of the program may run after its end.
[[noreturn]] void EndPageProgram(int exitCode);

// A malformed parameter: the page shows the line and nothing runs.
[[noreturn]] void RefusePageParameters(const std::string& line);

}  // namespace web
