// What the page takes from its address (?clock=12:34:56.78&key-after=720): the clock, the build
// and the test controls of the host programs, read and checked as strictly as the host reads
// its environment.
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

enum class PageBuild { Float48, Coprocessor };

struct PageSettings {
  PageBuild build = PageBuild::Float48;   // build: dotcloud or dotcloud87
  std::optional<std::string> variable87;  // 87: what dotcloud87's environment variable would say
  std::optional<TimeOfDay> clock;         // clock, instead of the local clock
  std::optional<uint64_t> keyAfter;       // key-after: a keystroke after that many retraces
  std::optional<uint64_t> breakAfter;     // break-after: a Ctrl-Break after that many retraces
  bool unpaced = false;                   // unpaced=1: every retrace as soon as it is waited for
};

// The programs the page runs, as the build parameter names them.
inline constexpr const char* Float48BuildName = "dotcloud";
inline constexpr const char* CoprocessorBuildName = "dotcloud87";

// The page's address as the program reaches it (page_bridge.h): how many parameters it has, and
// part 0 (the name) or 1 (the value) of one copied into text, returning its length in UTF-8
// bytes, which may exceed the capacity (nothing is copied with none).
struct PageAddress {
  int (*countParameters)();
  int (*copyParameter)(int index, int part, char* text, int capacity);
};

// The address's parameters, in order, each name and value whole, NUL bytes included; false
// with one line when there are more of them, or one is longer, than the page reads.
bool ReadPageParameters(const PageAddress& address, std::vector<PageParameter>& parameters,
                        std::string& error);

// Reads the parameters in their order, passing over any it does not know; on a repeated or
// malformed one of its own, fills in one line saying what is wrong and what would be right, and
// returns false.
bool ReadPageSettings(const std::vector<PageParameter>& parameters, PageSettings& settings,
                      std::string& error);

// Whether dotcloud87 takes the coprocessor to be there: the page's stands in for one unless the
// 87 parameter says otherwise, by its first character as the variable does.
bool CoprocessorCounts(const PageSettings& settings);

}  // namespace web
