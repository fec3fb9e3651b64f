// Whether a Wayland display can be reached and has a seat. SDL 2.26's Wayland driver crashes
// while starting on a compositor without one (a headless compositor, a kiosk with no input
// device), so the question is asked before SDL is.
#pragma once

#include <string>

namespace host {

// Empty when the named display answers and offers a seat; else why not, in a few words.
std::string AskWaylandForSeat(const char* name);

}  // namespace host
