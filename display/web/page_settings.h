// What the page takes from its address (?clock=12:34:56.78&key-after=720): the clock, the build
// and the test controls of the host programs, checked as strictly as the host checks its
// environment.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "display/display.h"

namespace web {

struct PageParameter {
  std::string name;
  std::string value;
};

struct PageSettings {
  std::optional<TimeOfDay> clock;      // clock, instead of the local clock
  std::optional<uint64_t> keyAfter;    // key-after: a keystroke after that many retraces
  std::optional<uint64_t> breakAfter;  // break-after: a Ctrl-Break after that many retraces
  bool unpaced = false;                // unpaced=1: every retrace as soon as it is waited for
};

// The one build a browser runs: it needs no floating-point hardware.
inline constexpr const char* PageBuild = "dotcloud";

// Reads the parameters in their order, passing over any it does not know; on a repeated or
// malformed one of its own, fills in one line saying what is wrong and what would be right, and
// returns false.
bool ReadPageSettings(const std::vector<PageParameter>& parameters, PageSettings& settings,
                      std::string& error);

}  // namespace web
