// What the host build takes from its environment: the presenter, and controls for tests and
// capture. The programs take no command line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "display/display.h"
#include "display/host/environment_lookup.h"
#include "display/host/scaling.h"
#include "display/host/terminal_choice.h"

namespace host {

enum class PresenterKind { Automatic, Window, Terminal, Headless };

struct HostSettings {
  PresenterKind presenter = PresenterKind::Automatic;
  std::optional<TimeOfDay> clock;         // DOTCLOUD_CLOCK, instead of the local clock
  std::optional<uint64_t> keyAfter;       // DOTCLOUD_KEY_AFTER
  std::optional<uint64_t> breakAfter;     // DOTCLOUD_BREAK_AFTER
  std::string captureDirectory;           // DOTCLOUD_CAPTURE; empty for none
  std::optional<uint64_t> captureFrames;  // DOTCLOUD_CAPTURE_FRAMES: the most frames written
  bool statistics = false;                // DOTCLOUD_STATS
  // DOTCLOUD_HEADLESS_PACED: headless at the VGA's pace; by default unless the run is bounded
  // (a key or break after some retraces) or captured.
  bool pacedHeadless = false;
  TerminalChoice terminal;           // DOTCLOUD_TERMINAL
  Scaling scaling = Scaling::Sharp;  // DOTCLOUD_SCALING: sharp, or whole blocks with borders
};

// Reads every variable; on a malformed value, fills in one line saying what is wrong and what
// would be right, and returns false. Touches nothing on disk.
bool ReadHostSettings(const EnvironmentLookup& lookup, HostSettings& settings, std::string& error);

}  // namespace host
