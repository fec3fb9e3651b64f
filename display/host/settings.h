// What the host build takes from its environment: the presenter, and controls for tests and
// capture. The programs take no command line.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "display/display.h"
#include "display/host/environment_lookup.h"
#include "display/host/scaling.h"
#include "display/host/terminal_choice.h"
#include "display/standin/picture_fit.h"

namespace host {

struct HostSettings {
  // DOTCLOUD_DISPLAY: the name of a presenter's row (presenter_table.h); empty for the program
  // to choose.
  std::string presenter;
  std::optional<TimeOfDay> clock;         // DOTCLOUD_CLOCK, instead of the local clock
  std::optional<uint64_t> keyAfter;       // DOTCLOUD_KEY_AFTER
  std::optional<uint64_t> breakAfter;     // DOTCLOUD_BREAK_AFTER
  std::string captureDirectory;           // DOTCLOUD_CAPTURE; empty for none
  std::optional<uint64_t> captureFrames;  // DOTCLOUD_CAPTURE_FRAMES: the most frames written
  // DOTCLOUD_CAPTURE_SIZE: the captured pictures scaled sharply to this size, in 24-bit colour;
  // none for the frame itself, exactly.
  std::optional<standin::Size> captureSize;
  bool statistics = false;  // DOTCLOUD_STATS
  // DOTCLOUD_HEADLESS_PACED: headless at the VGA's pace; by default unless the run is bounded
  // (a key or break after some retraces) or captured.
  bool pacedHeadless = false;
  TerminalChoice terminal;           // DOTCLOUD_TERMINAL
  Scaling scaling = Scaling::Sharp;  // DOTCLOUD_SCALING: sharp, or whole blocks with borders
  bool fullscreen = false;           // DOTCLOUD_FULLSCREEN: the window starts fullscreen
  // Saver: the X window a screensaver hack draws into, the root window for 0. Set by the hack's
  // command line, never by the environment.
  unsigned long saverWindow = 0;
};

// A variable the settings read, and the values it takes, as the programs' --help lists them.
struct SettingName {
  const char* name;
  const char* values;
};

// Every variable ReadHostSettings reads, in the order --help lists them.
std::span<const SettingName> SettingNames();

// Whatever begins with this is taken for one of ours: a name of that form that is none of
// SettingNames() is a mistyped one.
inline constexpr std::string_view SettingPrefix = "DOTCLOUD_";

// Reads every variable; on a malformed value, fills in one line saying what is wrong and what
// would be right, and returns false. Touches nothing on disk.
bool ReadHostSettings(const EnvironmentLookup& lookup, HostSettings& settings, std::string& error);

// Looks at the name of every entry of the environment (NAME=value, as environ holds them; the
// list ends with a null pointer). On one that begins with SettingPrefix but is not a setting,
// fills in one line naming the nearest setting and returns false.
bool CheckSettingNames(const char* const* entries, std::string& error);

// The setting whose name is fewest single-character edits (a swap of neighbours counted as one)
// away from the name given; of equally near ones, the first in SettingNames().
const char* NearestSettingName(std::string_view name);

}  // namespace host
