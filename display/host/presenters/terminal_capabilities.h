// What the terminal can show, decided once before the first frame from what the environment
// says. Never from a query: its reply would arrive as input, where the key that ends the demo
// and any key typed ahead must stay untouched for the shell.
#pragma once

#include <optional>
#include <string>

#include "display/host/environment_lookup.h"
#include "display/host/presenters/terminal_tmux.h"
#include "display/host/terminal_choice.h"

namespace host {

// What the terminfo entry that TERM names says; found false when there is none.
struct TerminfoFacts {
  bool found = false;
  int colours = -1;     // the colors number; -1 when absent
  bool direct = false;  // the RGB or Tc flag: 24-bit colour sequences are understood
  bool sixel = false;   // the Sxl flag
  bool operator==(const TerminfoFacts&) const = default;
};

// Looks the entry up in the terminfo database; writes nothing to the terminal.
TerminfoFacts ReadTerminfo(const char* term);

// Under tmux, tmux's facts and the terminfo entry of the terminal it runs in say whether a
// picture can go through to that terminal.
TerminalCapabilities DetectCapabilities(const EnvironmentLookup& lookup,
                                        const TerminfoFacts& terminfo, const TerminalChoice& choice,
                                        const TmuxFacts& tmux = {},
                                        const TerminfoFacts& outerTerminfo = {});

// "kitty graphics", "256 colours, ASCII" and so on, for the statistics line.
std::string DescribeCapabilities(const TerminalCapabilities& capabilities);

}  // namespace host
