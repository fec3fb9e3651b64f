// The window system's connection, which becomes readable when input comes: the window's waits for
// the retrace sleep on it rather than waking every few milliseconds to look for input.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace host {

// The X server's connection of the window, or -1 where the window is not on X11.
int ConnectionOf(SDL_Window* window);

// Whether the connection has something to read now.
bool IsReadable(int connection);

// Whether input waits for the window anywhere SDL would find it: read by Xlib or XCB and not
// yet taken, on the X connection, or among SDL's own events. True where the window is not on
// X11.
bool InputWaits(SDL_Window* window);

// Returns at the CLOCK_MONOTONIC moment wakeBy, or earlier once the connection is readable.
// Whatever was already read from it must have been taken first. False when the wait ran its
// whole time with nothing to read.
bool AwaitConnection(int connection, int64_t wakeBy);

}  // namespace host
