// A screensaver hack's command line, as XScreenSaver gives it: where to draw, and whether to
// report the frame rate.
#pragma once

#include <string>

#include "display/host/environment_lookup.h"
#include "display/host/settings.h"

namespace host {

// What the hack takes, for the line that names a word it does not.
inline constexpr const char* SaverOptions =
    "-root, -window, -window-id ID and -fps, or --add-to-xscreensaver alone";

// Whether the word asks to add the hack to the user's XScreenSaver list (saver_list_entry.h),
// which the hack does instead of drawing.
bool IsAddToListOption(const char* word);

// Sets where the hack draws: the window XSCREENSAVER_WINDOW names when it is set, or with
// -root, the root window when it is not; the window of -window-id ID (decimal, or hex after
// 0x, within the X protocol's 29 bits, nothing around it); with -window, or with none of these,
// a window of its own. -fps asks for the pacing
// statistics on the way out. False with one line saying why for anything else.
bool ReadSaverCommandLine(int argc, const char* const* argv, const EnvironmentLookup& lookup,
                          HostSettings& settings, std::string& error);

}  // namespace host
